// Where the journal is no file of the system's (a page's storage) or the
// system has no write(): the buffer is empty before the piece goes in, so
// that the flush hands it on whole.
#include <cerrno>

#include "session/append.h"
#include "session/reason.h"

bool AppendAll(std::FILE* file, std::string_view bytes, std::string* err) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
      std::fflush(file) != 0) {
    *err = SystemReason(errno);
    return false;
  }
  return true;
}

bool AppendWhole(std::FILE* file, std::string_view bytes, std::string* err) {
  return AppendAll(file, bytes, err);
}
