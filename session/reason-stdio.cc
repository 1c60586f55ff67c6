// Where the C library has no locale of its own for its messages (Windows,
// a page), its text as it stands.
#include <cstring>

#include "session/reason.h"

std::string LibraryReason(int error) { return std::strerror(error); }
