// A platform where the game keeps no state of its own: no journal, though a
// journal file named on the command line can still be continued.
#include <cstdio>
#include <string>

#include "session/state_files.h"

std::string StateFolder(bool, std::string& error) {
  error.clear();
  return "";
}

std::FILE* OpenPrivateFile(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

bool ReplaceFile(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}
