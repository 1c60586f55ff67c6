// Windows, where the game keeps no state of its own: no journal, though a
// journal file named on the command line can still be continued, and is
// never written over by the transcript.
#include <windows.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "session/reason.h"
#include "session/state_files.h"

namespace {

FileStatus Failure(int error, std::string* err) {
  *err = SystemReason(error);
  return error == ENOENT ? FileStatus::kMissing : FileStatus::kFailed;
}

// Which file a handle is open on, as Windows tells files apart (the POSIX
// device and inode): the volume's serial number and the file's index there.
// False for what has no such identity, a console or NUL.
bool Identify(HANDLE handle, BY_HANDLE_FILE_INFORMATION* info) {
  return handle != INVALID_HANDLE_VALUE &&
         GetFileInformationByHandle(handle, info) != 0;
}

bool SameIdentity(const BY_HANDLE_FILE_INFORMATION& a,
                  const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
         a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

// Whether |path| is there and is the file of |info|, under whatever name:
// another case, a short name, a hard link, a path through another folder.
bool IsFile(const std::string& path, const BY_HANDLE_FILE_INFORMATION& info) {
  // No access asked, and every sharing allowed: only the identity is read,
  // even of a file another program has open.
  HANDLE handle = CreateFileA(
      path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  BY_HANDLE_FILE_INFORMATION other;
  bool same = Identify(handle, &other) && SameIdentity(info, other);
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  return same;
}

}  // namespace

FileStatus FindStateFolder(StateFolder* folder, std::string*) {
  folder->path.clear();
  return FileStatus::kDone;
}

FileStatus OpenStateFolder(bool, StateFolder* folder, std::string*) {
  folder->path.clear();
  return FileStatus::kDone;
}

// With no folder, none of these is ever asked for.
FileStatus LockStateFolder(const StateFolder&, const std::string&,
                           std::string*) {
  return FileStatus::kFailed;
}

FileStatus ReadStateFile(const StateFolder&, const std::string&, std::string*,
                         std::string*) {
  return FileStatus::kMissing;
}

FileStatus WriteAndSyncStateFile(const StateFolder&, const std::string&,
                                 std::string_view, std::FILE**, std::string*) {
  return FileStatus::kFailed;
}

FileStatus AppendToStateFile(const StateFolder&, const std::string&,
                             std::FILE**, std::string*) {
  return FileStatus::kFailed;
}

FileStatus LinkStateFile(const StateFolder&, const std::string&,
                         const std::string&, std::string*) {
  return FileStatus::kFailed;
}

FileStatus MoveStateFile(const StateFolder&, const std::string&,
                         const std::string&, std::string*) {
  return FileStatus::kFailed;
}

void SyncStateFolder(const StateFolder&) {}

void RemoveStateFile(const StateFolder&, const std::string&) {}

bool SharedStateFile(const StateFolder&, const std::string&) { return false; }

bool SameStateFile(const StateFolder&, const std::string&,
                   const std::string&) {
  return false;
}

FileStatus ReadJournalFile(const std::string& path, std::string* bytes,
                           std::string* err) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return Failure(errno, err);
  struct stat info;
  FileStatus status = FileStatus::kDone;
  if (fstat(fileno(file), &info) != 0) {
    status = Failure(errno, err);
  } else if ((info.st_mode & S_IFMT) != S_IFREG) {
    status = FileStatus::kNotRegular;
  } else if (static_cast<unsigned long long>(info.st_size) > kLargestJournal) {
    status = FileStatus::kTooLarge;
  }
  bytes->clear();
  char buffer[1 << 16];
  size_t n;
  while (status == FileStatus::kDone &&
         (n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    bytes->append(buffer, n);
    if (bytes->size() > kLargestJournal) status = FileStatus::kTooLarge;
  }
  if (status == FileStatus::kDone && std::ferror(file)) {
    status = Failure(EIO, err);
  }
  std::fclose(file);
  return status;
}

FileStatus OpenTranscriptFile(const std::string& path,
                              const std::vector<std::string>& kept,
                              std::FILE** file, std::string* err) {
  std::FILE* opened = std::fopen(path.c_str(), "ab");
  if (opened == nullptr) return Failure(errno, err);
  // Nothing is written before it is known not to be one of |kept|; a
  // device is none of them.
  BY_HANDLE_FILE_INFORMATION info;
  if (Identify(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(opened))),
               &info)) {
    for (const std::string& other : kept) {
      if (IsFile(other, info)) {
        std::fclose(opened);
        return FileStatus::kSameFile;
      }
    }
  }
  *file = opened;
  return FileStatus::kDone;
}

FileStatus JudgeTranscriptFile(const std::string& path,
                               const std::vector<std::string>& kept,
                               std::FILE** file, std::string* err) {
  // One that is not there is made only once the game is sure to start.
  std::FILE* there = std::fopen(path.c_str(), "rb");
  if (there == nullptr) {
    return errno == ENOENT ? FileStatus::kMissing : Failure(errno, err);
  }
  std::fclose(there);
  return OpenTranscriptFile(path, kept, file, err);
}
