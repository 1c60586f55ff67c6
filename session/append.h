// Appending to a file the game keeps as it goes (the journal, the
// transcript), a whole piece at a time: a kill or a full disk then leaves
// that piece whole or cut at its end, never cut up in the middle.
#ifndef POBEG_SESSION_APPEND_H_
#define POBEG_SESSION_APPEND_H_

#include <cstdio>
#include <string>
#include <string_view>

// Appends |bytes| to |file| in one write (the rest only if the system took
// part of it); false, with the reason in |err|, when that fails.
bool AppendAll(std::FILE* file, std::string_view bytes, std::string* err);

// The same for a file written by this alone (the journal): a piece that
// failed part way is taken back where the system can, so that what the
// file holds ends with a whole piece.
bool AppendWhole(std::FILE* file, std::string_view bytes, std::string* err);

#endif  // POBEG_SESSION_APPEND_H_
