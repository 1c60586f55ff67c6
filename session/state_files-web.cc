// The game's state in a web page: the journals are kept by the page (in its
// local storage), so that a game outlives the page. The page hands them over
// when the game starts, into the module's own files where the game reads
// them; what the game writes goes to the page as it is flushed.
//
// The page passes, beside the console's host functions:
//   storage.load()                   the kept files, an object of name: text
//   storage.save(name, bytes, append) appends UTF-8 |bytes| to the file
//                                    |name| (or starts it afresh); false
//                                    when the page cannot keep them
//   storage.move(from, to)           puts |from| in the place of |to|
// Without it the game keeps no state, as on a platform without a place.
#define _GNU_SOURCE 1
#include <emscripten.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <cstdlib>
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

// The page's name of the file at |path|, one of the folder's.
std::string NameOf(const std::string& path) {
  std::string prefix = std::string(kFolder) + "/";
  if (path.compare(0, prefix.size(), prefix) != 0) return "";
  return path.substr(prefix.size());
}

ssize_t WriteToPage(void* cookie, const char* bytes, size_t size) {
  auto* name = static_cast<std::string*>(cookie);
  return HostSaveState(name->c_str(), bytes, size, 1) ? ssize_t(size) : -1;
}

int ClosePageFile(void* cookie) {
  delete static_cast<std::string*>(cookie);
  return 0;
}

}  // namespace

std::string StateFolder(bool, std::string& error) {
  error.clear();
  if (!HostKeepsState()) return "";
  mkdir(kFolder, 0700);
  HostLoadState(kFolder);
  return kFolder;
}

std::FILE* OpenPrivateFile(const std::string& path, const char* mode) {
  std::string name = NameOf(path);
  // A journal named on the command line is one of the module's own files.
  if (name.empty() || !HostKeepsState()) return std::fopen(path.c_str(), mode);
  if (mode[0] != 'a' && !HostSaveState(name.c_str(), "", 0, 0)) return nullptr;
  auto* cookie = new std::string(name);
  std::FILE* file = fopencookie(cookie, "a", {nullptr, WriteToPage, nullptr,
                                              ClosePageFile});
  if (file == nullptr) delete cookie;
  return file;
}

bool ReplaceFile(const std::string& from, const std::string& to) {
  std::string fromName = NameOf(from);
  std::string toName = NameOf(to);
  if (fromName.empty() || toName.empty() || !HostKeepsState()) {
    return std::rename(from.c_str(), to.c_str()) == 0;
  }
  std::rename(from.c_str(), to.c_str());  // the copy the game reads, if any
  return HostMoveState(fromName.c_str(), toName.c_str()) != 0;
}
