// A platform where the game keeps no state of its own: no journal, though a
// journal file named on the command line can still be continued.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "session/state_files.h"

namespace {

// Only ENOENT becomes kMissing, so a file that is not there can be told from one that cannot be
// opened: EACCES, say, gives kFailed.
FileStatus Failure(int error, std::string* err) {
  *err = std::strerror(error);
  return error == ENOENT ? FileStatus::kMissing : FileStatus::kFailed;
}

}  // namespace

FileStatus OpenStateFolder(bool, StateFolder* folder, std::string*) {
  // Success with an empty path is how the absence of a folder is reported; it is not an error.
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
  // Measured through the open stream, not by path, so that the file judged is the one read below.
  if (fstat(fileno(file), &info) != 0) {
    status = Failure(errno, err);
  } else if ((info.st_mode & S_IFMT) != S_IFREG) {
    // This refusal and kTooLarge leave |err| as it was: the status alone tells the reason.
    status = FileStatus::kNotRegular;
  } else if (static_cast<unsigned long long>(info.st_size) > kLargestJournal) {
    status = FileStatus::kTooLarge;
  }
  // Emptied even for a file already refused; a failure during the loop leaves what was read so
  // far.
  bytes->clear();
  char buffer[1 << 16];
  size_t n;
  // The status is tested first, so a refused file is never read.
  while (status == FileStatus::kDone &&
         (n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    bytes->append(buffer, n);
    // The file may grow after it was measured. Exactly kLargestJournal bytes still pass, and the
    // excess held is at most one buffer, 65536 bytes.
    if (bytes->size() > kLargestJournal) status = FileStatus::kTooLarge;
  }
  // fread returns 0 both at the end and on an error; only ferror tells them apart.
  if (status == FileStatus::kDone && std::ferror(file)) {
    status = Failure(EIO, err);
  }
  std::fclose(file);
  return status;
}

FileStatus OpenTranscriptFile(const std::string& path,
                              const std::vector<std::string>&,
                              std::FILE** file, std::string* err) {
  *file = std::fopen(path.c_str(), "ab");
  // Append mode creates a missing file, so kMissing here points to a missing folder in |path|.
  return *file != nullptr ? FileStatus::kDone : Failure(errno, err);
}
