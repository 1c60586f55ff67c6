// Conversion between the game's wide text and the bytes of the console.
#ifndef POBEG_CONSOLE_CODEC_H_
#define POBEG_CONSOLE_CODEC_H_

#include <cstddef>
#include <string>
#include <string_view>

enum class Charset {
  kUtf8,    // our own strict UTF-8, whatever the locale says
  kLocale,  // the process locale's multibyte set (KOI8-R, CP1251, ...)
};

inline constexpr wchar_t kReplacement = 0xFFFD;

// Appends |text| in |charset|; a character the set lacks becomes '?'.
void Encode(Charset charset, std::wstring_view text, std::string& out);

// Decodes one character from the |size| bytes at |bytes| (size >= 1) into
// |out| and returns how many bytes it took. Returns 0 when the bytes begin a
// character that more bytes could complete, unless |atEnd| says no more come.
// A sequence that is not a character gives kReplacement.
size_t Decode(Charset charset, const char* bytes, size_t size, bool atEnd,
              wchar_t& out);

// Decodes all of |bytes|.
std::wstring DecodeAll(Charset charset, std::string_view bytes);

// Appends |c| to |out| in UTF-16: a character beyond the Basic Multilingual
// Plane as its two surrogates.
void AppendUtf16(std::u16string& out, wchar_t c);

// |text| in UTF-16.
std::u16string ToUtf16(std::wstring_view text);

// True when |bytes| are UTF-8 throughout.
bool IsUtf8(std::string_view bytes);

#endif  // POBEG_CONSOLE_CODEC_H_
