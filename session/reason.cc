/*
 * Puts an errno value into words by a switch over the codes listed here, and passes any other to
 * LibraryReason. reason-web.cc defines SystemReason and kNothingWritten too, so a program links
 * one of the two files.
 */
#include "session/reason.h"

#include <cerrno>

const char kNothingWritten[] = "система не записала ни одного байта";

// The texts must stay distinct and free of Latin letters, which reason_test.cc checks.
std::string SystemReason(int error) {
  switch (error) {
    case ENOENT:
      return "нет такого файла или папки";
    case EACCES:
      return "нет прав доступа";
    case EPERM:
      return "действие не разрешено";
    case EEXIST:
      return "такой файл уже есть";
    case ENOTDIR:
      return "часть пути — не папка";
    case EISDIR:
      return "это папка";
    case ENAMETOOLONG:
      return "слишком длинное имя";
    case ENOSPC:
      return "на диске нет места";
#ifdef EDQUOT
    // Not every platform defines EDQUOT, hence the guard.
    case EDQUOT:
      return "квота на диске исчерпана";
#endif
    case EROFS:
      return "файловая система только для чтения";
    case EIO:
      return "ошибка ввода-вывода";
    case EFBIG:
      return "файл больше, чем разрешено";
    case ELOOP:
      return "слишком много символьных ссылок";
    case EMLINK:
      return "слишком много ссылок на файл";
    case ENOMEM:
      return "не хватает памяти";
    case EPIPE:
      return "из канала больше никто не читает";
    default:
      return LibraryReason(error);
  }
}
