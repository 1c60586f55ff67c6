#include "console/codec.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <string_view>

namespace {

std::wstring DecodeAll(std::string_view bytes) {
  return DecodeAll(Charset::kUtf8, bytes);
}

// A command line is kept in UTF-16: a character beyond the Basic
// Multilingual Plane as its two surrogates, every other as itself.
TEST(CodecTest, Utf16KeepsEveryCharacter) {
  if (sizeof(wchar_t) == 2) GTEST_SKIP() << "wide text is UTF-16 already";
  struct Case {
    char32_t c;
    std::u16string units;
  };
  const Case cases[] = {
      {U'и', u"\u0438"},          {0xFFFF, std::u16string(1, 0xFFFF)},
      {0x10000, u"\xD800\xDC00"}, {0x1F600, u"\xD83D\xDE00"},
      {0x10FFFF, u"\xDBFF\xDFFF"},
  };
  for (const Case& c : cases) {
    std::u16string out = u"x";
    AppendUtf16(out, static_cast<wchar_t>(c.c));
    EXPECT_EQ(out, u"x" + c.units) << static_cast<uint32_t>(c.c);
    EXPECT_EQ(ToUtf16(std::wstring(2, static_cast<wchar_t>(c.c))),
              c.units + c.units);
  }
}

TEST(CodecTest, Utf8RoundTrip) {
  const std::wstring text = L"Ты ЗДЕСЬ ёЁ №1 \t\n\"a\" €𝄞";
  std::string bytes;
  Encode(Charset::kUtf8, text, bytes);
  EXPECT_EQ(bytes, "Ты ЗДЕСЬ ёЁ №1 \t\n\"a\" €𝄞");
  EXPECT_EQ(DecodeAll(bytes), text);
}

// Each character at an edge of a UTF-8 length, of a lead byte's allowed
// second bytes, of the surrogates or of the code space: its bytes, and the
// bytes read back as that one character.
TEST(CodecTest, Utf8EncodesEachRangeToItsBytes) {
  struct Case {
    unsigned long code;
    std::string bytes;
  };
  const Case cases[] = {
      {0x00, std::string("\0", 1)},
      {0x7F, "\x7f"},
      {0x80, "\xc2\x80"},
      {0x44F, "\xd1\x8f"},                 // я
      {0x7FF, "\xdf\xbf"},
      {0x800, "\xe0\xa0\x80"},
      {0x905, "\xe0\xa4\x85"},             // अ
      {0xFFF, "\xe0\xbf\xbf"},
      {0x1000, "\xe1\x80\x80"},
      {0xD7FF, "\xed\x9f\xbf"},            // just below the surrogates
      {0xE000, "\xee\x80\x80"},            // just above them
      {0xFFFD, "\xef\xbf\xbd"},
      {0xFFFF, "\xef\xbf\xbf"},
      {0x10000, "\xf0\x90\x80\x80"},
      {0x1F601, "\xf0\x9f\x98\x81"},       // 😁
      {0x3FFFF, "\xf0\xbf\xbf\xbf"},
      {0x40000, "\xf1\x80\x80\x80"},
      {0x100000, "\xf4\x80\x80\x80"},
      {0x10FFFF, "\xf4\x8f\xbf\xbf"},      // the last character there is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::wstring text(1, static_cast<wchar_t>(c.code));
    std::string bytes = "a";
    Encode(Charset::kUtf8, text, bytes);
    EXPECT_EQ(bytes, "a" + c.bytes);
    wchar_t decoded = L'x';
    EXPECT_EQ(Decode(Charset::kUtf8, c.bytes.data(), c.bytes.size(), false,
                     decoded),
              c.bytes.size());
    EXPECT_EQ(static_cast<unsigned long>(decoded), c.code);
    EXPECT_EQ(DecodeAll(c.bytes + "b"), text + L"b");
    EXPECT_TRUE(IsUtf8(c.bytes));
  }
}

TEST(CodecTest, InvalidUtf8BecomesReplacement) {
  const std::wstring R = L"\xFFFD";
  struct Case {
    std::string bytes;
    std::wstring text;
  };
  const Case cases[] = {
      {"\x80", R},                              // stray continuation
      {"\xbf" "a", R + L"a"},
      {"\xd0", R},                              // cut short at the end
      {"\xd0" "a", R + L"a"},                   // cut short by a letter
      {"\xe2\x82", R},
      {"\xc0\xaf", R + R},                      // overlong '/'
      {"\xe0\x80\xaf", R + R + R},              // overlong, three bytes
      {"\xf0\x80\x80\xaf", R + R + R + R},      // overlong, four bytes
      {"\xed\xa0\x80", R + R + R},              // encoded surrogate
      {"\xf4\x90\x80\x80", R + R + R + R},      // above U+10FFFF
      {"\xfe\xff", R + R},
      {"\xc1\xa8" "elp", R + R + L"elp"},      // overlong 'h': no "help"
      {"\xc1\xbf", R + R},
      {"\xc2\x7f", R + L"\x7f"},              // a second byte too low
      {"\xc2\xc0", R + R},                    // and too high
      {"\xdf\xc0", R + R},
      {"\xe0\x9f\xbf", R + R + R},            // overlong U+07FF
      {"\xe0\xa0\x7f", R + L"\x7f"},          // a third byte too low
      {"\xe0\xa0\xc0", R + R},                // and too high
      {"\xed\xbf\xbf", R + R + R},            // the last surrogate
      {"\xef\xbf\xc0", R + R},
      {"\xf0\x8f\xbf\xbf", R + R + R + R},    // overlong U+FFFF
      {"\xf0\x90\x80\x7f", R + L"\x7f"},      // a fourth byte too low
      {"\xf0\x90\x80\xc0", R + R},            // and too high
      {"\xf1\xc0\x80\x80", R + R + R + R},
      {"\xf5\x80\x80\x80", R + R + R + R},    // no lead byte above 0xF4
      {"\xf8\x88\x80\x80\x80", R + R + R + R + R},
      {std::string("\0", 1), std::wstring(1, L'\0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(DecodeAll(c.bytes), c.text);
  }
}

TEST(CodecTest, OnlyTheBytesGivenAreRead) {
  // Views into a longer text: what follows them is no part of them.
  const std::string text = "а\xd0\x96\xff";
  EXPECT_EQ(DecodeAll(std::string_view(text).substr(0, 3)),
            L"а" + std::wstring(1, kReplacement));
  EXPECT_EQ(DecodeAll(Charset::kUtf8, std::string_view(text).substr(0, 4)),
            L"аЖ");
  EXPECT_FALSE(IsUtf8(std::string_view(text).substr(0, 3)));
  EXPECT_TRUE(IsUtf8(std::string_view(text).substr(0, 4)));
}

TEST(CodecTest, IncompleteSequenceWaitsForMoreBytes) {
  // Every character of two, three and four bytes, cut after each of its
  // bytes: what has been read so far, with more to come or not.
  const std::wstring characters[] = {L"Ж", L"ё", L"№", L"€", L"𝄞"};
  for (const std::wstring& character : characters) {
    std::string bytes;
    Encode(Charset::kUtf8, character, bytes);
    ASSERT_GE(bytes.size(), 2u);
    for (size_t cut = 1; cut < bytes.size(); ++cut) {
      SCOPED_TRACE(testing::PrintToString(bytes.substr(0, cut)));
      wchar_t c = L'x';
      // More may come: nothing is taken yet.
      EXPECT_EQ(Decode(Charset::kUtf8, bytes.data(), cut, false, c), 0u);
      // The input ends here: the cut character is one replacement.
      EXPECT_EQ(Decode(Charset::kUtf8, bytes.data(), cut, true, c), cut);
      EXPECT_EQ(c, kReplacement);
      EXPECT_EQ(DecodeAll(bytes.substr(0, cut) + "a"),
                std::wstring(1, kReplacement) + L"a");
    }
    // The rest arrives: the character whole, with nothing after it read.
    wchar_t c = L'x';
    std::string more = bytes + "\xd0";
    EXPECT_EQ(Decode(Charset::kUtf8, more.data(), more.size(), false, c),
              bytes.size());
    EXPECT_EQ(std::wstring(1, c), character);
  }
}

TEST(CodecTest, UnencodableCharactersBecomeQuestionMarks) {
  // The surrogates at both ends and past the code space.
  for (unsigned long code : {0xD800ul, 0xDBFFul, 0xDC00ul, 0xDFFFul,
                             0x110000ul, 0x7FFFFFFFul}) {
    SCOPED_TRACE(code);
    std::string bytes;
    Encode(Charset::kUtf8,
           L"а" + std::wstring(1, static_cast<wchar_t>(code)) + L"a", bytes);
    EXPECT_EQ(bytes, "а?a");
  }
}

// The locale's set is the C library's: under C.UTF-8 it must read and write
// what our own UTF-8 does, cut characters and bad bytes included.
class LocaleCodecTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = std::setlocale(LC_CTYPE, nullptr);
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
      GTEST_SKIP() << "no C.UTF-8 locale here";
    }
  }
  void TearDown() override { std::setlocale(LC_CTYPE, saved_.c_str()); }

 private:
  std::string saved_;
};

TEST_F(LocaleCodecTest, EncodesWhatTheSetHolds) {
  std::string bytes = "a";
  Encode(Charset::kLocale,
         L"Жё€😁" + std::wstring(1, static_cast<wchar_t>(0xD800)) + L"z",
         bytes);
  EXPECT_EQ(bytes, "aЖё€😁?z");
}

TEST_F(LocaleCodecTest, DecodesOneCharacterAtATime) {
  const wchar_t R = kReplacement;
  struct Case {
    std::string bytes;
    bool atEnd;
    size_t used;
    wchar_t c;
  };
  const Case cases[] = {
      {"a", false, 1, L'a'},
      {std::string("\0a", 2), false, 1, L'\0'},  // NUL is a character too
      {"Жa", false, 2, L'Ж'},
      {"€", false, 3, L'€'},
      {"😁", true, 4, static_cast<wchar_t>(0x1F601)},
      {"\xd0", false, 0, 0},                      // more may come
      {"\xf0\x9f\x98", false, 0, 0},
      {"\xd0", true, 1, R},                       // none will
      {"\xf0\x9f\x98", true, 1, R},
      {"\xff" "a", false, 1, R},
      {"\xd0" "a", false, 1, R},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes) + (c.atEnd ? " at end" : ""));
    wchar_t out = L'x';
    EXPECT_EQ(Decode(Charset::kLocale, c.bytes.data(), c.bytes.size(),
                     c.atEnd, out),
              c.used);
    if (c.used > 0) {
      EXPECT_EQ(out, c.c);
    }
  }
  EXPECT_EQ(DecodeAll(Charset::kLocale, "иди\xff\xd0"),
            std::wstring(L"иди") + R + R);
}

TEST(CodecTest, IsUtf8OnlyForWholeUtf8) {
  struct Case {
    std::string bytes;
    bool utf8;
  };
  const Case cases[] = {
      {"", true},
      {"иди вперёд\n", true},
      {"\xEF\xBF\xBD\n", true},  // a replacement character the player typed
      {"\xFF\n", false},
      {"\xD0\n", false},          // a letter cut short
      {"\xC0\xAF", false},        // an overlong slash
      {"\xED\xA0\x80", false},    // a surrogate
      {"а\n\xD0", false},         // cut at the very end
      {"\xC1\xA8" "elp\n", false},  // an overlong 'h'
      {"\xF5\x80\x80\x80", false},
      {"अ\n😁\n", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsUtf8(c.bytes), c.utf8) << c.bytes;
}

}  // namespace
