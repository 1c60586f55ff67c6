// The game's state in a web page: the journals are kept by the page (in its
// local storage), so that a game outlives the page. The page hands them over
// when the game starts, into the module's own copy where the game reads
// them; what the game writes goes to the page as it is flushed, and to the
// copy while the game starts, so that what it reads agrees. The module has
// no other files: it is linked without a file system, which would be most
// of its script.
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

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "session/reason.h"
#include "session/state_files.h"

namespace {

const char kFolder[] = "/pobeg";

EM_JS(int, HostKeepsState, (), { return Module["storage"] ? 1 : 0; });

// Every kept file in one malloc'ed buffer: the number of files, the sizes of
// each one's name and bytes (four bytes each, as the module's own numbers
// are, so that the page can write them where they align), then each name
// and its bytes, in UTF-8.
EM_JS(char*, HostLoadState, (), {
  const files = Module["storage"].load();
  const encoder = new TextEncoder();
  const parts = [];
  for (const name in files) parts.push(encoder.encode(name), encoder.encode(files[name]));
  const table = 4 + 4 * parts.length;
  const buffer = _malloc(parts.reduce((total, part) => total + part.length, table));
  HEAPU32[buffer >> 2] = parts.length / 2;
  let at = buffer + table;
  parts.forEach((part, i) => {
    HEAPU32[(buffer >> 2) + 1 + i] = part.length;
    HEAPU8.set(part, at);
    at += part.length;
  });
  return buffer;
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
  *err = SystemReason(error);
  return error == ENOENT ? FileStatus::kMissing : FileStatus::kFailed;
}

// The module's copy of the page's files, by name.
std::map<std::string, std::string> copies;

// The page's files open for appending, by name, so that a move renames them.
std::vector<std::string*> openFiles;

ssize_t WriteToPage(void* cookie, const char* bytes, size_t size) {
  auto* name = static_cast<std::string*>(cookie);
  if (!HostSaveState(name->c_str(), bytes, size, 1)) {
    errno = ENOSPC;  // the page's storage is full or off
    return -1;
  }
  return ssize_t(size);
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

uint32_t TakeSize(const char*& at) {
  uint32_t size;
  std::memcpy(&size, at, sizeof size);
  at += sizeof size;
  return size;
}

FileStatus ReadCopy(const std::string& name, std::string* bytes,
                    std::string* err) {
  auto copy = copies.find(name);
  if (copy == copies.end()) return Failure(ENOENT, err);
  if (copy->second.size() > kLargestJournal) return FileStatus::kTooLarge;
  *bytes = copy->second;
  return FileStatus::kDone;
}

// A file of the page, with something in it.
const std::string* Kept(const std::string& name) {
  auto copy = copies.find(name);
  return copy != copies.end() && !copy->second.empty() ? &copy->second
                                                        : nullptr;
}

FileStatus Refused(std::string* err) {
  return Failure(ENOSPC, err);  // the page's storage is full or off
}

}  // namespace

FileStatus FindStateFolder(StateFolder* folder, std::string*) {
  folder->path.clear();
  return FileStatus::kDone;
}

FileStatus OpenStateFolder(bool, StateFolder* folder, std::string*) {
  folder->path.clear();
  if (!HostKeepsState()) return FileStatus::kDone;
  char* buffer = HostLoadState();
  copies.clear();
  const char* sizes = buffer;
  uint32_t count = TakeSize(sizes);
  const char* at = sizes + 8 * size_t{count};
  for (uint32_t i = 0; i < count; i++) {
    uint32_t nameSize = TakeSize(sizes);
    uint32_t bytesSize = TakeSize(sizes);
    std::string name(at, nameSize);
    copies[name].assign(at + nameSize, bytesSize);
    at += nameSize + bytesSize;
  }
  std::free(buffer);
  folder->path = kFolder;
  return FileStatus::kDone;
}

FileStatus LockStateFolder(const StateFolder&, const std::string&,
                           std::string*) {
  return FileStatus::kDone;
}

FileStatus ReadStateFile(const StateFolder&, const std::string& name,
                         std::string* bytes, std::string* err) {
  return ReadCopy(name, bytes, err);
}

// The module has no files but the page's: a journal is named as the page
// keeps it, in the state folder or by its name alone.
FileStatus ReadJournalFile(const std::string& path, std::string* bytes,
                           std::string* err) {
  const std::string folder = std::string(kFolder) + "/";
  std::string name = path.rfind(folder, 0) == 0 ? path.substr(folder.size())
                                                : path;
  if (name.find('/') != std::string::npos) return Failure(ENOENT, err);
  return ReadCopy(name, bytes, err);
}

FileStatus WriteAndSyncStateFile(const StateFolder&, const std::string& name,
                                 std::string_view bytes, std::FILE** file,
                                 std::string* err) {
  if (!HostSaveState(name.c_str(), bytes.data(), bytes.size(), 0)) {
    return Refused(err);
  }
  copies[name] = bytes;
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
  const std::string* bytes = Kept(from);
  if (bytes == nullptr) return Failure(ENOENT, err);
  if (!HostSaveState(to.c_str(), bytes->data(), bytes->size(), 0)) {
    return Refused(err);
  }
  copies[to] = *bytes;
  return FileStatus::kDone;
}

FileStatus MoveStateFile(const StateFolder&, const std::string& from,
                         const std::string& to, std::string* err) {
  if (!HostMoveState(from.c_str(), to.c_str())) return Refused(err);
  auto copy = copies.find(from);
  if (copy != copies.end()) {
    std::string bytes = std::move(copy->second);
    copies.erase(copy);
    copies[to] = std::move(bytes);
  }
  for (std::string* name : openFiles) {
    if (*name == from) *name = to;
  }
  return FileStatus::kDone;
}

// The page keeps each change as it is made.
void SyncStateFolder(const StateFolder&) {}

void RemoveStateFile(const StateFolder&, const std::string& name) {
  if (HostSaveState(name.c_str(), "", 0, 0)) copies.erase(name);
}

// A copy in the page's storage has one name.
bool SharedStateFile(const StateFolder&, const std::string&) { return false; }

bool SameStateFile(const StateFolder&, const std::string& a,
                   const std::string& b) {
  const std::string* bytesA = Kept(a);
  const std::string* bytesB = Kept(b);
  return bytesA != nullptr && bytesB != nullptr && *bytesA == *bytesB;
}

// The page keeps no file but its journals.
FileStatus OpenTranscriptFile(const std::string&,
                              const std::vector<std::string>&,
                              std::FILE**, std::string* err) {
  return Failure(ENOTSUP, err);
}

FileStatus JudgeTranscriptFile(const std::string&,
                               const std::vector<std::string>&, std::FILE**,
                               std::string* err) {
  return Failure(ENOTSUP, err);
}
