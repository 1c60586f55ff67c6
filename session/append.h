// Appending to a file the game keeps as it goes (the journal), a whole piece
// at a time: a kill or a full disk then leaves that piece whole or cut at
// its end, never cut up in the middle.
#ifndef POBEG_SESSION_APPEND_H_
#define POBEG_SESSION_APPEND_H_

#include <cstdio>
#include <string>
#include <string_view>

// Appends |bytes| to |file|, which is written by this alone, in one write
// (the rest only if the system took part of it); false, with the reason in
// |err|, when that fails.
bool AppendWhole(std::FILE* file, std::string_view bytes, std::string* err);

#endif  // POBEG_SESSION_APPEND_H_
