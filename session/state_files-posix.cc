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
#include <vector>

#include "session/reason.h"
#include "session/state_files.h"

namespace {

FileStatus Failure(int error, std::string* err) {
  *err = SystemReason(error);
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

// Makes every missing folder of |path|, as XDG asks: mode 0700 whatever the
// umask, set after mkdir, which the umask narrows. |made| gets those it
// made, from the top down; |fault| the one that failed.
FileStatus MakeFolders(const std::string& path, std::vector<std::string>* made,
                       std::string* fault, std::string* err) {
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at < path.size() && path[at] != '/') continue;
    std::string folder = path.substr(0, at);
    if (mkdir(folder.c_str(), 0700) == 0) {
      made->push_back(folder);
      if (chmod(folder.c_str(), 0700) == 0) continue;
    } else if (errno == EEXIST) {
      continue;
    }
    if (folder != path) *fault = folder;
    return Failure(errno, err);
  }
  return FileStatus::kDone;
}

// Folders made for a state folder that could not be used are taken away
// again, the deepest first (only while they are empty).
void RemoveFolders(const std::vector<std::string>& made) {
  for (auto folder = made.rbegin(); folder != made.rend(); ++folder) {
    rmdir(folder->c_str());
  }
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
    if (n == 0) {
      *err = kNothingWritten;
      return FileStatus::kFailed;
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

// The folder |path| names, and its last name.
std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "."
         : slash == 0               ? "/"
                                    : path.substr(0, slash);
}

bool Place(const std::string& path, struct stat* folder, std::string* name) {
  size_t slash = path.rfind('/');
  *name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  return stat(FolderOf(path).c_str(), folder) == 0;
}

// Whether |path|, which is not there, names the same place as one of |kept|.
// That one goes to |which|.
bool NamesOneOf(const std::string& path, const std::vector<std::string>& kept,
                std::string* which) {
  struct stat folder;
  std::string name;
  if (!Place(path, &folder, &name)) return false;
  for (const std::string& other : kept) {
    struct stat otherFolder;
    std::string otherName;
    if (Place(other, &otherFolder, &otherName) && otherName == name &&
        otherFolder.st_dev == folder.st_dev &&
        otherFolder.st_ino == folder.st_ino) {
      *which = other;
      return true;
    }
  }
  return false;
}

// Opens the folder at |folder|'s path, the player's own, closed to others
// when it is to be written.
FileStatus OpenFolder(bool make, StateFolder* folder, std::string* err) {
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

// kMissing when a file |path| names could be made in its folder, as far as
// can be told without making it.
FileStatus CanMakeIn(const std::string& path, std::string* err) {
  std::string folder = FolderOf(path);
  struct stat info;
  int error = 0;
  if (stat(folder.c_str(), &info) != 0) {
    error = errno;
  } else if (!S_ISDIR(info.st_mode)) {
    error = ENOTDIR;
  } else if (access(folder.c_str(), W_OK | X_OK) != 0) {
    error = errno;
  }
  if (error == 0) return FileStatus::kMissing;
  *err = SystemReason(error);
  return FileStatus::kFailed;
}

}  // namespace

FileStatus FindStateFolder(StateFolder* folder, std::string* err) {
  // A relative XDG_STATE_HOME is to be ignored.
  const char* state = std::getenv("XDG_STATE_HOME");
  std::string base;
  if (state != nullptr && state[0] == '/') {
    base = state;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
      *err = "HOME не задан";
      return FileStatus::kFailed;
    }
    if (home[0] != '/') {
      *err = "HOME — не абсолютный путь";
      return FileStatus::kFailed;
    }
    base = std::string(home) + "/.local/state";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  folder->path = base + "/pobeg";
  return FileStatus::kDone;
}

FileStatus OpenStateFolder(bool make, StateFolder* folder, std::string* err) {
  FileStatus status = FindStateFolder(folder, err);
  if (status != FileStatus::kDone) return status;
  std::vector<std::string> made;
  if (make) status = MakeFolders(folder->path, &made, &folder->fault, err);
  if (status == FileStatus::kDone) status = OpenFolder(make, folder, err);
  if (status != FileStatus::kDone) RemoveFolders(made);
  return status;
}

FileStatus LockStateFolder(const StateFolder& folder, const std::string& name,
                           std::string* err) {
  int fd = openat(folder.handle, name.c_str(),
                  O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                  0600);
  if (fd < 0) return Failure(errno, err);
  struct stat info;
  FileStatus status = CheckFile(fd, true, &info, err);
  // Made 0600 whatever the umask, or the next game could not open it.
  if (status == FileStatus::kDone && (info.st_mode & 07777) != 0600 &&
      fchmod(fd, 0600) != 0) {
    status = Failure(errno, err);
  }
  if (status == FileStatus::kDone && flock(fd, LOCK_EX | LOCK_NB) != 0) {
    status = errno == EWOULDBLOCK ? FileStatus::kBusy : Failure(errno, err);
  }
  // The folder itself is held as well, so that a game whose file was
  // deleted still keeps the next one out; a file system that locks no
  // folders leaves that to the file.
  if (status == FileStatus::kDone &&
      flock(folder.handle, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    status = FileStatus::kBusy;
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

bool SharedStateFile(const StateFolder& folder, const std::string& name) {
  struct stat info;
  return fstatat(folder.handle, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) ==
             0 &&
         info.st_nlink > 1;
}

bool SameStateFile(const StateFolder& folder, const std::string& a,
                   const std::string& b) {
  struct stat infoA, infoB;
  return fstatat(folder.handle, a.c_str(), &infoA, AT_SYMLINK_NOFOLLOW) == 0 &&
         fstatat(folder.handle, b.c_str(), &infoB, AT_SYMLINK_NOFOLLOW) == 0 &&
         infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
}

namespace {

FileStatus Transcript(const std::string& path,
                      const std::vector<std::string>& kept, bool make,
                      std::FILE** file, std::string* err) {
  // Never waits for a FIFO's reader: without one it is refused.
  const int flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC;
  // One that is there is judged as it is; one that is not is made only
  // once its name is judged, so that a refused one leaves nothing behind.
  bool made = false;
  int fd = open(path.c_str(), flags);
  if (fd < 0 && errno == ENOENT) {
    if (NamesOneOf(path, kept, err)) return FileStatus::kSameFile;
    if (!make) return CanMakeIn(path, err);
    fd = open(path.c_str(), flags | O_CREAT | O_EXCL, 0600);
    made = fd >= 0;
    // A link to nowhere is not followed to make its file.
    if (fd < 0 && errno == EEXIST) errno = ENOENT;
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
      *err = other;
    }
  }
  if (status == FileStatus::kDone &&
      ((made && fchmod(fd, 0600) != 0) || !Blocking(fd))) {
    status = Failure(errno, err);
  }
  if (status != FileStatus::kDone) {
    close(fd);
    if (made) unlink(path.c_str());
    return status;
  }
  return Appender(fd, file, err);
}

}  // namespace

FileStatus OpenTranscriptFile(const std::string& path,
                              const std::vector<std::string>& kept,
                              std::FILE** file, std::string* err) {
  return Transcript(path, kept, true, file, err);
}

FileStatus JudgeTranscriptFile(const std::string& path,
                               const std::vector<std::string>& kept,
                               std::FILE** file, std::string* err) {
  return Transcript(path, kept, false, file, err);
}
