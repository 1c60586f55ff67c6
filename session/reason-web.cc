// The page's reasons: its storage is all the game keeps there, and full or
// off is what it meets (the other failures are the C library's, which has
// no locale for its messages here).
#include <cerrno>
#include <cstring>

#include "session/reason.h"

const char kNothingWritten[] = "хранилище браузера не приняло ни одного байта";

std::string SystemReason(int error) {
  switch (error) {
    case ENOSPC:
      return "хранилище браузера заполнено или закрыто";
    case ENOENT:
      return "такой записи в хранилище браузера нет";
    default:
      return LibraryReason(error);
  }
}

std::string LibraryReason(int error) { return std::strerror(error); }
