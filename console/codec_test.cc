#include "console/codec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring DecodeAll(const std::string& bytes) {
  return DecodeAll(Charset::kUtf8, bytes);
}

TEST(CodecTest, Utf8RoundTrip) {
  const std::wstring text = L"Ты ЗДЕСЬ ёЁ №1 \t\n\"a\" €𝄞";
  std::string bytes;
  Encode(Charset::kUtf8, text, bytes);
  EXPECT_EQ(bytes, "Ты ЗДЕСЬ ёЁ №1 \t\n\"a\" €𝄞");
  EXPECT_EQ(DecodeAll(bytes), text);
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
      {std::string("\0", 1), std::wstring(1, L'\0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(DecodeAll(c.bytes), c.text);
  }
}

TEST(CodecTest, IncompleteSequenceWaitsForMoreBytes) {
  wchar_t c;
  EXPECT_EQ(Decode(Charset::kUtf8, "\xd0", 1, false, c), 0u);
  EXPECT_EQ(Decode(Charset::kUtf8, "\xd0\x96", 2, false, c), 2u);
  EXPECT_EQ(c, L'Ж');
}

TEST(CodecTest, UnencodableCharactersBecomeQuestionMarks) {
  std::string bytes;
  Encode(Charset::kUtf8, std::wstring(1, static_cast<wchar_t>(0xD800)) + L"a",
         bytes);
  EXPECT_EQ(bytes, "?a");
}

}  // namespace
