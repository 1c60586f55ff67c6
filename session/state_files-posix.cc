// The game's state on a POSIX system: $XDG_STATE_HOME/pobeg, by default
// ~/.local/state/pobeg, for the player's eyes only. Every file in it is
// reached through the folder opened once and checked, so that nobody who
// can write a folder above it can slip another folder in its place.
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "session/state_files.h"

namespace {

FileStatus Failure(int error, std::string* err) {
  *err = std::strerror(error);
  switch (error) {
    case ENOENT:
      return FileStatus::kMissing;
    case ELOOP:  // O_NOFOLLOW met a link
      return FileStatus::kLink;
    case EISDIR:
      return FileStatus::kNotRegular;
    default:
      return FileStatus::kFailed;
  }
}

// Makes every missing folder of |path|, as XDG asks: mode 0700.
FileStatus MakeFolders(const std::string& path, std::string* err) {
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at < path.size() && path[at] != '/') continue;
    std::string folder = path.substr(0, at);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      return Failure(errno, err);
    }
  }
  return FileStatus::kDone;
}

// A regular file; with |own|, one of the player's.
FileStatus CheckFile(int fd, bool own, struct stat* info, std::string* err) {
  if (fstat(fd, info) != 0) return Failure(errno, err);
  if (!S_ISREG(info->st_mode)) return FileStatus::kNotRegular;
  if (own && info->st_uid != geteuid()) return FileStatus::kForeign;
  return FileStatus::kDone;
}

FileStatus ReadAll(int fd, const struct stat& info, std::string* bytes,
                   std::string* err) {
  if (static_cast<unsigned long long>(info.st_size) > kLargestJournal) {
    return FileStatus::kTooLarge;
  }
  bytes->clear();
  // Grown once: a journal is taken up in no more memory than its own size.
  bytes->reserve(static_cast<size_t>(info.st_size));
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Failure(errno, err);
    }
    if (n == 0) return FileStatus::kDone;
    // It may have grown since it was measured.
    if (bytes->size() + n > kLargestJournal) return FileStatus::kTooLarge;
    bytes->append(buffer, n);
  }
}

FileStatus WriteAll(int fd, std::string_view bytes, std::string* err) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return Failure(errno, err);
    }
    bytes.remove_prefix(n);
  }
  return FileStatus::kDone;
}

// Writes to |fd| wait again, as usual, once it is open.
bool Blocking(int fd) {
  int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

FileStatus Appender(int fd, std::FILE** file, std::string* err) {
  *file = fdopen(fd, "ab");
  if (*file != nullptr) return FileStatus::kDone;
  FileStatus status = Failure(errno, err);
  close(fd);
  return status;
}

}  // namespace

FileStatus OpenStateFolder(bool make, StateFolder* folder, std::string* err) {
  // A relative XDG_STATE_HOME is to be ignored.
  const char* state = std::getenv("XDG_STATE_HOME");
  std::string base;
  if (state != nullptr && state[0] == '/') {
    base = state;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
      *err = "HOME is not set";
      return FileStatus::kFailed;
    }
    base = std::string(home) + "/.local/state";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  folder->path = base + "/pobeg";
  if (make) {
    FileStatus made = MakeFolders(folder->path, err);
    if (made != FileStatus::kDone) return made;
  }
  int fd = open(folder->path.c_str(),
                O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    int error = errno;
    struct stat info;
    if (lstat(folder->path.c_str(), &info) == 0) {
      if (S_ISLNK(info.st_mode)) return FileStatus::kLink;
      if (!S_ISDIR(info.st_mode)) return FileStatus::kNotRegular;
    }
    return Failure(error, err);
  }
  struct stat info;
  FileStatus status = FileStatus::kDone;
  if (fstat(fd, &info) != 0) {
    status = Failure(errno, err);
  } else if (info.st_uid != geteuid()) {
    status = FileStatus::kForeign;
  } else if (make && ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0 ||
                      (info.st_mode & S_IRWXU) != S_IRWXU) &&
             fchmod(fd, 0700) != 0) {
    status = Failure(errno, err);
  }
  if (status != FileStatus::kDone) {
    close(fd);
    return status;
  }
  folder->handle = fd;
  folder->made = make;
  return FileStatus::kDone;
}

FileStatus LockStateFolder(const StateFolder& folder, const std::string& name,
                           std::string* err) {
  int fd = openat(folder.handle, name.c_str(),
                  O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                  0600);
  if (fd < 0) return Failure(errno, err);
  struct stat info;
  FileStatus status = CheckFile(fd, true, &info, err);
  if (status == FileStatus::kDone && flock(fd, LOCK_EX | LOCK_NB) != 0) {
    status = errno == EWOULDBLOCK ? FileStatus::kBusy : Failure(errno, err);
  }
  // Held open, and so locked, until the process ends.
  if (status != FileStatus::kDone) close(fd);
  return status;
}

FileStatus ReadStateFile(const StateFolder& folder, const std::string& name,
                         std::string* bytes, std::string* err) {
  int fd = openat(folder.handle, name.c_str(),
                  O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Failure(errno, err);
  struct stat info;
  FileStatus status = CheckFile(fd, true, &info, err);
  if (status == FileStatus::kDone) status = ReadAll(fd, info, bytes, err);
  // A journal is the player's alone, even one made by hand.
  if (status == FileStatus::kDone && folder.made &&
      (info.st_mode & 07777) != 0600 && fchmod(fd, 0600) != 0) {
    status = Failure(errno, err);
  }
  close(fd);
  return status;
}

FileStatus ReadJournalFile(const std::string& path, std::string* bytes,
                           std::string* err) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Failure(errno, err);
  struct stat info;
  FileStatus status = CheckFile(fd, false, &info, err);
  if (status == FileStatus::kDone) status = ReadAll(fd, info, bytes, err);
  close(fd);
  return status;
}

FileStatus WriteAndSyncStateFile(const StateFolder& folder,
                                 const std::string& name,
                                 std::string_view bytes, std::FILE** file,
                                 std::string* err) {
  // A stale one was left by a game that ended before it was in place.
  if (unlinkat(folder.handle, name.c_str(), 0) != 0 && errno != ENOENT) {
    return Failure(errno, err);
  }
  int fd = openat(folder.handle, name.c_str(),
                  O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW |
                      O_CLOEXEC,
                  0600);
  if (fd < 0) return Failure(errno, err);
  FileStatus status = FileStatus::kDone;
  if (fchmod(fd, 0600) != 0) status = Failure(errno, err);
  if (status == FileStatus::kDone) status = WriteAll(fd, bytes, err);
  if (status == FileStatus::kDone &&
      (fsync(fd) != 0 || fsync(folder.handle) != 0)) {
    status = Failure(errno, err);
  }
  if (status == FileStatus::kDone) status = Appender(fd, file, err);
  else close(fd);
  if (status != FileStatus::kDone) unlinkat(folder.handle, name.c_str(), 0);
  return status;
}

FileStatus AppendToStateFile(const StateFolder& folder,
                             const std::string& name, std::FILE** file,
                             std::string* err) {
  int fd = openat(folder.handle, name.c_str(),
                  O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Failure(errno, err);
  // Opened without waiting, should it be a FIFO; a regular file, as it must
  // be, never waits anyway.
  struct stat info;
  FileStatus status = CheckFile(fd, true, &info, err);
  if (status != FileStatus::kDone) {
    close(fd);
    return status;
  }
  return Appender(fd, file, err);
}

FileStatus LinkStateFile(const StateFolder& folder, const std::string& from,
                         const std::string& to, std::string* err) {
  if (linkat(folder.handle, from.c_str(), folder.handle, to.c_str(), 0) != 0) {
    return Failure(errno, err);
  }
  return FileStatus::kDone;
}

FileStatus MoveStateFile(const StateFolder& folder, const std::string& from,
                         const std::string& to, std::string* err) {
  if (renameat(folder.handle, from.c_str(), folder.handle, to.c_str()) != 0) {
    return Failure(errno, err);
  }
  return FileStatus::kDone;
}

void SyncStateFolder(const StateFolder& folder) { fsync(folder.handle); }

void RemoveStateFile(const StateFolder& folder, const std::string& name) {
  unlinkat(folder.handle, name.c_str(), 0);
}

bool SameStateFile(const StateFolder& folder, const std::string& a,
                   const std::string& b) {
  struct stat infoA, infoB;
  return fstatat(folder.handle, a.c_str(), &infoA, AT_SYMLINK_NOFOLLOW) == 0 &&
         fstatat(folder.handle, b.c_str(), &infoB, AT_SYMLINK_NOFOLLOW) == 0 &&
         infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
}

FileStatus OpenTranscriptFile(const std::string& path,
                              const std::vector<std::string>& kept,
                              std::FILE** file, std::string* err) {
  // Never waits for a FIFO's reader: without one it is refused.
  const int flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC;
  bool made = true;
  int fd = open(path.c_str(), flags | O_CREAT | O_EXCL, 0600);
  if (fd < 0 && errno == EEXIST) {
    made = false;
    fd = open(path.c_str(), flags);
  }
  if (fd < 0) {
    return errno == ENXIO ? FileStatus::kBusy : Failure(errno, err);
  }
  struct stat info;
  FileStatus status = FileStatus::kDone;
  if (fstat(fd, &info) != 0) status = Failure(errno, err);
  for (const std::string& other : kept) {
    struct stat otherInfo;
    if (status == FileStatus::kDone && stat(other.c_str(), &otherInfo) == 0 &&
        otherInfo.st_dev == info.st_dev && otherInfo.st_ino == info.st_ino) {
      status = FileStatus::kSameFile;
    }
  }
  if (status == FileStatus::kDone &&
      ((made && fchmod(fd, 0600) != 0) || !Blocking(fd))) {
    status = Failure(errno, err);
  }
  if (status != FileStatus::kDone) {
    close(fd);
    return status;
  }
  return Appender(fd, file, err);
}
