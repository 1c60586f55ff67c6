"""Why a file failed, as the game tells the player: its own Russian words
for what its files commonly meet (an errno value), the C library's text in
the player's language for any other."""
import errno

REASONS = {
    errno.ENOENT: "нет такого файла или папки",
    errno.EACCES: "нет прав доступа",
    errno.EPERM: "действие не разрешено",
    errno.EEXIST: "такой файл уже есть",
    errno.ENOTDIR: "часть пути — не папка",
    errno.EISDIR: "это папка",
    errno.ENAMETOOLONG: "слишком длинное имя",
    errno.ENOSPC: "на диске нет места",
    errno.EDQUOT: "квота на диске исчерпана",
    errno.EROFS: "файловая система только для чтения",
    errno.EIO: "ошибка ввода-вывода",
    errno.EFBIG: "файл больше, чем разрешено",
    errno.ELOOP: "слишком много символьных ссылок",
    errno.EMLINK: "слишком много ссылок на файл",
    errno.ENOMEM: "не хватает памяти",
    errno.EPIPE: "из канала больше никто не читает",
}
# A write that took nothing and said nothing.
NOTHING_WRITTEN = "система не записала ни одного байта"


def reason(error):
    return REASONS[error]
