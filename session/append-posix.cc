// One write() of the file's own descriptor: stdio would cut a long piece
// where its buffer ends, and that may be inside a character.
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include "session/append.h"
#include "session/reason.h"

namespace {

bool Append(std::FILE* file, std::string_view bytes, bool takeBack,
            std::string* err) {
  int fd = fileno(file);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    *err = n < 0 ? SystemReason(errno) : kNothingWritten;
    struct stat info;
    if (takeBack && done > 0 && fstat(fd, &info) == 0 &&
        S_ISREG(info.st_mode) && info.st_size >= static_cast<off_t>(done)) {
      // Shrinking needs no room, and goes under a file-size limit too.
      int ignored = ftruncate(fd, info.st_size - static_cast<off_t>(done));
      (void)ignored;
    }
    return false;
  }
  return true;
}

}  // namespace

bool AppendAll(std::FILE* file, std::string_view bytes, std::string* err) {
  return Append(file, bytes, false, err);
}

bool AppendWhole(std::FILE* file, std::string_view bytes, std::string* err) {
  return Append(file, bytes, true, err);
}
