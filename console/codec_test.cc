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
  std::string bytes;
  Encode(Charset::kUtf8, std::wstring(1, static_cast<wchar_t>(0xD800)) + L"a",
         bytes);
  EXPECT_EQ(bytes, "?a");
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
  };
  for (const Case& c : cases) EXPECT_EQ(IsUtf8(c.bytes), c.utf8) << c.bytes;
}

}  // namespace
