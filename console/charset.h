// The character set of a POSIX console, chosen from the locale.
#ifndef POBEG_CONSOLE_CHARSET_H_
#define POBEG_CONSOLE_CHARSET_H_

#include <string_view>

#include "console/codec.h"

// The locale's own set when it can hold Russian, else UTF-8, so that a bare
// C locale still shows and reads Cyrillic. May set the C library's LC_CTYPE
// from the environment.
Charset ChooseCharset();

// "ru_RU.UTF-8", "C.utf8@euro" and the like.
bool NamesUtf8(std::string_view localeName);

// Makes the C library's LC_CTYPE a UTF-8 one, for the line editor: the
// environment's when it names one that is installed, else the first of
// C.UTF-8, C.utf8 and en_US.UTF-8 that is, which LC_ALL is then set to.
// Nothing changes when none is installed.
void UseUtf8Locale();

#endif  // POBEG_CONSOLE_CHARSET_H_
