// The game's state in a web page: the journals are kept by the page (in its
// local storage), so that a game outlives the page. The page hands them over
// when the game starts, into the module's own files where the game reads
// them; what the game writes goes to the page as it is flushed, and to the
// module's copy while the game starts, so that what it reads agrees.
//
// The page passes, beside the console's host functions:
//   storage.load()                   the kept files, an object of name: text
//   storage.save(name, bytes, append) appends UTF-8 |bytes| to the file
//                                    |name| (or starts it afresh); false
//                                    when the page cannot keep them
//   storage.move(from, to)           puts |from| in the place of |to|
// Without it the game keeps no state, as on a platform without a place.
// The page cannot remove a file: an empty one counts as none. One page runs
// one game at a time, so the folder needs no lock, and the page runs the
// game's steps one after another, so no step is ever cut off halfway.
#define _GNU_SOURCE 1
#include <emscripten.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "session/state_files.h"

namespace {

const char kFolder[] = "/pobeg";

EM_JS(int, HostKeepsState, (), { return Module["storage"] ? 1 : 0; });

// Writes every kept file into |folder| of the module's files.
EM_JS(void, HostLoadState, (const char* folder), {
  const files = Module["storage"].load();
  const dir = UTF8ToString(folder);
  for (const name in files) FS.writeFile(dir + "/" + name, files[name]);
});

EM_JS(int, HostSaveState, (const char* name, const char* bytes, size_t size,
                           int append), {
  return Module["storage"].save(UTF8ToString(name),
                                HEAPU8.slice(bytes, bytes + size), !!append)
             ? 1 : 0;
});

EM_JS(int, HostMoveState, (const char* from, const char* to), {
  return Module["storage"].move(UTF8ToString(from), UTF8ToString(to)) ? 1 : 0;
});

FileStatus Failure(int error, std::string* err) {
  *err = std::strerror(error);
  return error == ENOENT ? FileStatus::kMissing : FileStatus::kFailed;
}

// The page's files open for appending, by name, so that a move renames them.
std::vector<std::string*> openFiles;

ssize_t WriteToPage(void* cookie, const char* bytes, size_t size) {
  auto* name = static_cast<std::string*>(cookie);
  return HostSaveState(name->c_str(), bytes, size, 1) ? ssize_t(size) : -1;
}

int ClosePageFile(void* cookie) {
  auto* name = static_cast<std::string*>(cookie);
  openFiles.erase(std::remove(openFiles.begin(), openFiles.end(), name),
                   openFiles.end());
  delete name;
  return 0;
}

std::FILE* PageFile(const std::string& name) {
  auto* cookie = new std::string(name);
  std::FILE* file = fopencookie(cookie, "a", {nullptr, WriteToPage, nullptr,
                                              ClosePageFile});
  if (file == nullptr) {
    delete cookie;
  } else {
    openFiles.push_back(cookie);
  }
  return file;
}

std::string In(const std::string& name) {
  return std::string(kFolder) + "/" + name;
}

// The module's copy of a file: only a regular one, no larger than a
// journal.
FileStatus ReadCopy(const std::string& path, std::string* bytes,
                    std::string* err) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return Failure(errno, err);
  struct stat info;
  FileStatus status = FileStatus::kDone;
  if (fstat(fd, &info) != 0) {
    status = Failure(errno, err);
  } else if (!S_ISREG(info.st_mode)) {
    status = FileStatus::kNotRegular;
  } else if (static_cast<unsigned long long>(info.st_size) > kLargestJournal) {
    status = FileStatus::kTooLarge;
  }
  bytes->clear();
  char buffer[1 << 16];
  while (status == FileStatus::kDone) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0) status = Failure(errno, err);
    if (n <= 0) break;
    bytes->append(buffer, n);
    if (bytes->size() > kLargestJournal) status = FileStatus::kTooLarge;
  }
  close(fd);
  return status;
}

bool WriteCopy(const std::string& name, std::string_view bytes) {
  std::FILE* copy = std::fopen(In(name).c_str(), "wb");
  if (copy == nullptr) return false;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), copy) ==
                 bytes.size();
  return std::fclose(copy) == 0 && written;
}

// A file of the page, with something in it.
bool Kept(const std::string& name, std::string* bytes) {
  std::string err;
  return ReadCopy(In(name), bytes, &err) == FileStatus::kDone &&
         !bytes->empty();
}

FileStatus Refused(std::string* err) {
  return Failure(ENOSPC, err);  // the page's storage is full or off
}

}  // namespace

FileStatus OpenStateFolder(bool, StateFolder* folder, std::string*) {
  folder->path.clear();
  if (!HostKeepsState()) return FileStatus::kDone;
  mkdir(kFolder, 0700);
  HostLoadState(kFolder);
  folder->path = kFolder;
  return FileStatus::kDone;
}

FileStatus LockStateFolder(const StateFolder&, const std::string&,
                           std::string*) {
  return FileStatus::kDone;
}

FileStatus ReadStateFile(const StateFolder&, const std::string& name,
                         std::string* bytes, std::string* err) {
  return ReadCopy(In(name), bytes, err);
}

// A journal named on the command line is one of the module's own files.
FileStatus ReadJournalFile(const std::string& path, std::string* bytes,
                           std::string* err) {
  return ReadCopy(path, bytes, err);
}

FileStatus WriteStateFile(const StateFolder&, const std::string& name,
                          std::string_view bytes, std::FILE** file,
                          std::string* err) {
  if (!HostSaveState(name.c_str(), bytes.data(), bytes.size(), 0)) {
    return Refused(err);
  }
  if (!WriteCopy(name, bytes)) return Failure(errno, err);
  *file = PageFile(name);
  return *file != nullptr ? FileStatus::kDone : Failure(errno, err);
}

FileStatus AppendToStateFile(const StateFolder&, const std::string& name,
                             std::FILE** file, std::string* err) {
  *file = PageFile(name);
  return *file != nullptr ? FileStatus::kDone : Failure(errno, err);
}

FileStatus LinkStateFile(const StateFolder&, const std::string& from,
                         const std::string& to, std::string* err) {
  std::string bytes;
  if (!Kept(from, &bytes)) return Failure(ENOENT, err);
  if (!HostSaveState(to.c_str(), bytes.data(), bytes.size(), 0)) {
    return Refused(err);
  }
  return WriteCopy(to, bytes) ? FileStatus::kDone : Failure(errno, err);
}

FileStatus MoveStateFile(const StateFolder&, const std::string& from,
                         const std::string& to, std::string* err) {
  if (!HostMoveState(from.c_str(), to.c_str())) return Refused(err);
  std::rename(In(from).c_str(), In(to).c_str());
  for (std::string* name : openFiles) {
    if (*name == from) *name = to;
  }
  return FileStatus::kDone;
}

// The page keeps each change as it is made.
void SyncStateFolder(const StateFolder&) {}

void RemoveStateFile(const StateFolder&, const std::string& name) {
  if (HostSaveState(name.c_str(), "", 0, 0)) unlink(In(name).c_str());
}

bool SameStateFile(const StateFolder&, const std::string& a,
                   const std::string& b) {
  std::string bytesA, bytesB;
  return Kept(a, &bytesA) && Kept(b, &bytesB) && bytesA == bytesB;
}

FileStatus OpenTranscriptFile(const std::string& path,
                              const std::vector<std::string>&,
                              std::FILE** file, std::string* err) {
  *file = std::fopen(path.c_str(), "ab");
  return *file != nullptr ? FileStatus::kDone : Failure(errno, err);
}
