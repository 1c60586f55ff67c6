// Faults planted in the game's own file operations, for the tests: loaded
// with LD_PRELOAD, it makes one call inside a folder fail, or kills the
// game just before it, as a full disk, a failing disk or a kill -9 would.
//
//   POBEG_FAULT_DIR   the folder whose files count (an absolute path)
//   POBEG_FAULT       CALL:N:ACTION  the Nth CALL inside that folder, CALL
//                     one of open, read, write, chmod, fsync, link, rename,
//                     unlink, mkdir or any; ACTION an errno name (ENOSPC, EIO) or KILL
//   POBEG_FAULT_HIT   a file made when the fault is planted, so that a test
//                     knows it came
//   POBEG_FAULT_LOG   a file that gets a line for each call inside the
//                     folder, "CALL PATH", in the order they come
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string FdPath(int fd) {
  char link[64], path[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, path, sizeof path - 1);
  return n > 0 ? std::string(path, n) : std::string();
}

std::string PathAt(int dirfd, const char* name) {
  if (name == nullptr) return "";
  if (name[0] == '/') return name;
  if (dirfd == AT_FDCWD) {
    char cwd[4096];
    return getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + name : name;
  }
  return FdPath(dirfd) + "/" + name;
}

bool Inside(const std::string& path) {
  const char* dir = std::getenv("POBEG_FAULT_DIR");
  if (dir == nullptr || dir[0] == '\0') return false;
  size_t n = std::strlen(dir);
  return path.compare(0, n, dir) == 0 && (path.size() == n || path[n] == '/');
}

// Not an errno: the write returns 0.
constexpr int kZero = -1;

int ErrnoNamed(const char* name) {
  static const struct { const char* name; int value; } kNames[] = {
      {"ENOSPC", ENOSPC}, {"EIO", EIO}, {"EDQUOT", EDQUOT}, {"EACCES", EACCES},
      {"EPERM", EPERM}, {"EROFS", EROFS}, {"ENOENT", ENOENT},
      {"EEXIST", EEXIST}, {"ENOTDIR", ENOTDIR}, {"EISDIR", EISDIR},
      {"ENAMETOOLONG", ENAMETOOLONG}, {"EFBIG", EFBIG}, {"ELOOP", ELOOP},
      {"EMLINK", EMLINK}, {"ENOMEM", ENOMEM}, {"EPIPE", EPIPE},
      {"EBUSY", EBUSY}, {"ZERO", kZero}};
  for (const auto& entry : kNames) {
    if (std::strcmp(entry.name, name) == 0) return entry.value;
  }
  return EIO;
}

void Note(const char* file, const char* call, const std::string& path) {
  if (file == nullptr) return;
  if (std::FILE* f = std::fopen(file, "a")) {
    std::fprintf(f, "%s %s\n", call, path.c_str());
    std::fclose(f);
  }
}

// 0: go on with the call; otherwise the errno it fails with.
int Planted(const char* call, const std::string& path) {
  static int seen = 0;
  if (!Inside(path)) return 0;
  Note(std::getenv("POBEG_FAULT_LOG"), call, path);
  const char* fault = std::getenv("POBEG_FAULT");
  if (fault == nullptr) return 0;
  char wanted[32] = {}, action[32] = {};
  int n = 0;
  if (std::sscanf(fault, "%31[a-z]:%d:%31s", wanted, &n, action) != 3) return 0;
  if (std::strcmp(wanted, "any") != 0 && std::strcmp(wanted, call) != 0) {
    return 0;
  }
  if (++seen != n) return 0;
  Note(std::getenv("POBEG_FAULT_HIT"), call, path);
  if (std::strcmp(action, "KILL") == 0) raise(SIGKILL);
  return ErrnoNamed(action);
}

template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = va_arg(args, mode_t);
  va_end(args);
  if (int e = Planted("open", PathAt(AT_FDCWD, path))) return errno = e, -1;
  return Next<int (*)(const char*, int, ...)>("open")(path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = va_arg(args, mode_t);
  va_end(args);
  if (int e = Planted("open", PathAt(dirfd, path))) return errno = e, -1;
  return Next<int (*)(int, const char*, int, ...)>("openat")(dirfd, path,
                                                             flags, mode);
}

ssize_t read(int fd, void* bytes, size_t size) {
  if (int e = Planted("read", FdPath(fd))) return errno = e, -1;
  return Next<ssize_t (*)(int, void*, size_t)>("read")(fd, bytes, size);
}

ssize_t write(int fd, const void* bytes, size_t size) {
  if (int e = Planted("write", FdPath(fd))) {
    if (e == kZero) return 0;
    return errno = e, -1;
  }
  return Next<ssize_t (*)(int, const void*, size_t)>("write")(fd, bytes, size);
}

int fchmod(int fd, mode_t mode) {
  if (int e = Planted("chmod", FdPath(fd))) return errno = e, -1;
  return Next<int (*)(int, mode_t)>("fchmod")(fd, mode);
}

int fsync(int fd) {
  if (int e = Planted("fsync", FdPath(fd))) return errno = e, -1;
  return Next<int (*)(int)>("fsync")(fd);
}

int linkat(int fromDir, const char* from, int toDir, const char* to,
           int flags) {
  if (int e = Planted("link", PathAt(fromDir, from))) return errno = e, -1;
  return Next<int (*)(int, const char*, int, const char*, int)>("linkat")(
      fromDir, from, toDir, to, flags);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
  if (int e = Planted("rename", PathAt(fromDir, from))) return errno = e, -1;
  return Next<int (*)(int, const char*, int, const char*)>("renameat")(
      fromDir, from, toDir, to);
}

int rename(const char* from, const char* to) {
  if (int e = Planted("rename", PathAt(AT_FDCWD, from))) return errno = e, -1;
  return Next<int (*)(const char*, const char*)>("rename")(from, to);
}

int mkdir(const char* path, mode_t mode) {
  if (int e = Planted("mkdir", PathAt(AT_FDCWD, path))) return errno = e, -1;
  return Next<int (*)(const char*, mode_t)>("mkdir")(path, mode);
}

int unlinkat(int dirfd, const char* path, int flags) {
  if (int e = Planted("unlink", PathAt(dirfd, path))) return errno = e, -1;
  return Next<int (*)(int, const char*, int)>("unlinkat")(dirfd, path, flags);
}

}  // extern "C"
