#include "console/codec.h"

#include <climits>
#include <cstdint>
#include <cwchar>

namespace {

// Writes |text| from |p|, which has room for four bytes a character, and
// returns the end: the output buffer grows once for a whole text.
char* EncodeUtf8(std::wstring_view text, char* p) {
  for (wchar_t c : text) {
    unsigned long code = static_cast<unsigned long>(c);
    if (code < 0x80) {
      *p++ = static_cast<char>(code);
    } else if (code < 0x800) {
      *p++ = static_cast<char>(0xC0 | (code >> 6));
      *p++ = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000 && (code < 0xD800 || code > 0xDFFF)) {
      *p++ = static_cast<char>(0xE0 | (code >> 12));
      *p++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      *p++ = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code >= 0x10000 && code < 0x110000) {
      *p++ = static_cast<char>(0xF0 | (code >> 18));
      *p++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      *p++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      *p++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
      *p++ = '?';  // a lone surrogate or no character at all
    }
  }
  return p;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF. A
// bad sequence is replaced as a whole up to the byte that broke it.
size_t DecodeUtf8(const unsigned char* b, size_t size, bool atEnd,
                  wchar_t& out) {
  unsigned lead = b[0];
  if (lead < 0x80) {
    out = static_cast<wchar_t>(lead);
    return 1;
  }
  size_t length;
  unsigned long value;
  unsigned low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    out = kReplacement;
    return 1;
  }
  for (size_t i = 1; i < length; ++i) {
    if (i >= size) {
      if (!atEnd) return 0;
      out = kReplacement;
      return i;
    }
    unsigned next = b[i];
    unsigned lo = i == 1 ? low : 0x80, hi = i == 1 ? high : 0xBF;
    if (next < lo || next > hi) {
      out = kReplacement;
      return i;
    }
    value = (value << 6) | (next & 0x3F);
  }
  out = static_cast<wchar_t>(value);
  return length;
}

void EncodeLocale(std::wstring_view text, std::string& out) {
  char bytes[MB_LEN_MAX];
  for (wchar_t wc : text) {
    std::mbstate_t state{};
    size_t n = std::wcrtomb(bytes, wc, &state);
    if (n == static_cast<size_t>(-1)) {
      out.push_back('?');
    } else {
      out.append(bytes, n);
    }
  }
}

size_t DecodeLocale(const char* bytes, size_t size, bool atEnd,
                    wchar_t& out) {
  std::mbstate_t state{};
  size_t n = std::mbrtowc(&out, bytes, size, &state);
  if (n == static_cast<size_t>(-2)) {
    if (!atEnd && size < MB_LEN_MAX) return 0;
    n = static_cast<size_t>(-1);
  }
  if (n == static_cast<size_t>(-1)) {
    out = kReplacement;
    return 1;
  }
  return n == 0 ? 1 : n;  // a NUL byte is a character like any other
}

}  // namespace

void Encode(Charset charset, std::wstring_view text, std::string& out) {
  if (charset == Charset::kUtf8) {
    size_t start = out.size();
    out.resize(start + 4 * text.size());
    char* end = EncodeUtf8(text, out.data() + start);
    out.resize(static_cast<size_t>(end - out.data()));
  } else {
    EncodeLocale(text, out);
  }
}

size_t Decode(Charset charset, const char* bytes, size_t size, bool atEnd,
              wchar_t& out) {
  if (charset == Charset::kUtf8) {
    return DecodeUtf8(reinterpret_cast<const unsigned char*>(bytes), size,
                      atEnd, out);
  }
  return DecodeLocale(bytes, size, atEnd, out);
}

std::wstring DecodeAll(Charset charset, std::string_view bytes) {
  std::wstring text;
  for (size_t at = 0; at < bytes.size();) {
    wchar_t c;
    at += Decode(charset, bytes.data() + at, bytes.size() - at, true, c);
    text.push_back(c);
  }
  return text;
}

bool IsUtf8(std::string_view bytes) {
  // The decoder gives the replacement character for a bad sequence; a
  // replacement character written out in UTF-8 is fine.
  static const std::string_view kReplacementBytes = "\xEF\xBF\xBD";
  size_t at = 0;
  while (at < bytes.size()) {
    wchar_t c;
    size_t used =
        Decode(Charset::kUtf8, bytes.data() + at, bytes.size() - at, true, c);
    if (c == kReplacement && bytes.substr(at, used) != kReplacementBytes) {
      return false;
    }
    at += used;
  }
  return true;
}

void AppendUtf16(std::u16string& out, wchar_t c) {
  auto code = static_cast<uint32_t>(c);
  if (code < 0x10000) {
    out.push_back(static_cast<char16_t>(code));
    return;
  }
  code -= 0x10000;
  out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
  out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
}

std::u16string ToUtf16(std::wstring_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (wchar_t c : text) AppendUtf16(out, c);
  return out;
}
