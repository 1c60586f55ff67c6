#include "console/charset.h"

#include <langinfo.h>

#include <cctype>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

// The name of the locale the environment asks for, as setlocale reads it.
std::string_view LocaleName() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "";
}

bool CodesetIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

}  // namespace

bool NamesUtf8(std::string_view name) {
  size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  std::string_view codeset = name.substr(dot + 1, name.find('@') - dot - 1);
  std::string lower;
  for (char c : codeset) {
    if (c != '-') {
      lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
  }
  return lower == "utf8";
}

// Only the character set matters to the game: it formats its numbers itself
// and sorts nothing. A UTF-8 or C locale needs nothing of the C library (the
// game has its own UTF-8), so the locale is only loaded for other sets, or
// later for the line editor.
Charset ChooseCharset() {
  std::string_view name = LocaleName();
  if (name.empty() || name == "C" || name == "POSIX" || NamesUtf8(name)) {
    return Charset::kUtf8;
  }
  if (std::setlocale(LC_CTYPE, "") == nullptr) std::setlocale(LC_CTYPE, "C");
  if (CodesetIsUtf8()) return Charset::kUtf8;
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  if (std::wcrtomb(bytes, L'Ж', &state) == static_cast<size_t>(-1)) {
    return Charset::kUtf8;
  }
  return Charset::kLocale;
}

// The line editor counts and moves over characters by the C library's
// locale, so it must be UTF-8 whenever the game is. readline also sets the
// locale again from the environment when it starts: where the environment
// names no usable UTF-8 locale (C, POSIX, unknown, not installed, 8-bit
// without Cyrillic), it is told the one found here. The game runs no other
// programs that could inherit it.
void UseUtf8Locale() {
  if (std::setlocale(LC_CTYPE, "") != nullptr && CodesetIsUtf8()) return;
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
    if (std::setlocale(LC_CTYPE, name) != nullptr && CodesetIsUtf8()) {
      setenv("LC_ALL", name, 1);
      return;
    }
  }
}
