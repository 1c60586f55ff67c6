// The game's state on a POSIX system: $XDG_STATE_HOME/pobeg, by default
// ~/.local/state/pobeg, for the player's eyes only.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "session/state_files.h"

namespace {

// Makes every missing folder of |path|, as XDG asks: mode 0700.
bool MakeFolders(const std::string& path, std::string& error) {
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at < path.size() && path[at] != '/') continue;
    std::string folder = path.substr(0, at);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      error = folder + ": " + std::strerror(errno);
      return false;
    }
  }
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    error = path + ": " + std::strerror(ENOTDIR);
    return false;
  }
  return true;
}

}  // namespace

std::string StateFolder(bool make, std::string& error) {
  // A relative XDG_STATE_HOME is to be ignored.
  const char* state = std::getenv("XDG_STATE_HOME");
  std::string base;
  if (state != nullptr && state[0] == '/') {
    base = state;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
      error = "HOME is not set";
      return "";
    }
    base = std::string(home) + "/.local/state";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  std::string folder = base + "/pobeg";
  if (make && !MakeFolders(folder, error)) return "";
  return folder;
}

std::FILE* OpenPrivateFile(const std::string& path, const char* mode) {
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
  flags |= mode[0] == 'a' ? O_APPEND : O_TRUNC;
  int fd = open(path.c_str(), flags, 0600);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, mode);
  if (file == nullptr) close(fd);
  return file;
}

bool ReplaceFile(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}
