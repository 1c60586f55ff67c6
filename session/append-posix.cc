// One write() of the file's own descriptor: stdio would cut a long piece
// where its buffer ends, and that may be inside a character.
#include <errno.h>
#include <unistd.h>

#include <cstring>

#include "session/append.h"

bool AppendWhole(std::FILE* file, std::string_view bytes, std::string* err) {
  int fd = fileno(file);
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *err = std::strerror(n < 0 ? errno : EIO);
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}
