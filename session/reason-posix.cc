// The C library's text in the player's language (LC_MESSAGES), written in
// UTF-8 whatever the locale's own character set, so that it reads the same
// as the game's words around it.
#include <locale.h>
#include <string.h>

#include "session/reason.h"

namespace {

locale_t ReasonLocale() {
  locale_t utf8 = nullptr;
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
    utf8 = newlocale(LC_CTYPE_MASK, name, nullptr);
    if (utf8 != nullptr) break;
  }
  locale_t messages = newlocale(LC_MESSAGES_MASK, "", utf8);
  return messages != nullptr ? messages : utf8;
}

}  // namespace

std::string LibraryReason(int error) {
  static locale_t locale = ReasonLocale();
  if (locale == nullptr) return strerror(error);
  return strerror_l(error, locale);
}
