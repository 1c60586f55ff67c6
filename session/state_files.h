// Where the game keeps the player's state between runs: the journals of the
// current and the previous game. Each platform has its own place for it.
#ifndef POBEG_SESSION_STATE_FILES_H_
#define POBEG_SESSION_STATE_FILES_H_

#include <cstdio>
#include <string>

// The folder for the game's state; with |make|, made if need be so that
// only the player may enter it. Empty when this platform keeps no state, or
// when the folder cannot be made; then |error| names what failed.
std::string StateFolder(bool make, std::string& error);

// Opens |path| as fopen does with |mode| ("ab" or "wb"); a file it creates
// only the player may read.
std::FILE* OpenPrivateFile(const std::string& path, const char* mode);

// Puts the file |from| in the place of |to|; false when it cannot.
bool ReplaceFile(const std::string& from, const std::string& to);

#endif  // POBEG_SESSION_STATE_FILES_H_
