/*
 * Checks that a text is found only when it matches whole, and that a full cache drops the entry
 * used longest ago.
 */
#include "console/text_cache.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// 257 characters that differ only in the last, so comparing lengths or beginnings alone would mix
// them up.
std::wstring Long(wchar_t last) {
  return std::wstring(TextCache::kShortest, L'ж') + last;
}

TEST(TextCacheTest, FindsOnlyTheWholeSameText) {
  TextCache cache;
  EXPECT_EQ(cache.Find(Long(L'a')), nullptr);
  EXPECT_EQ(cache.Add(Long(L'a'), "bytes of a"), "bytes of a");
  cache.Add(Long(L'b'), "bytes of b");
  ASSERT_NE(cache.Find(Long(L'a')), nullptr);
  EXPECT_EQ(*cache.Find(Long(L'a')), "bytes of a");
  EXPECT_EQ(*cache.Find(Long(L'b')), "bytes of b");
  EXPECT_EQ(cache.Find(Long(L'c')), nullptr);         // same length, other end
  EXPECT_EQ(cache.Find(Long(L'a') + L'a'), nullptr);  // longer
}

TEST(TextCacheTest, ForgetsTheTextUnusedLongest) {
  TextCache cache;
  for (wchar_t c = L'A'; c < L'A' + 16; ++c) cache.Add(Long(c), {1, char(c)});
  // The 16 texts fill the cache with stamps 1 to 16; this lifts A from 1 to 17 and leaves B lowest
  // with 2.
  ASSERT_NE(cache.Find(Long(L'A')), nullptr);  // used again: B is now oldest
  cache.Add(Long(L'z'), "z");
  EXPECT_EQ(cache.Find(Long(L'B')), nullptr);
  EXPECT_NE(cache.Find(Long(L'A')), nullptr);
  EXPECT_NE(cache.Find(Long(L'C')), nullptr);
  EXPECT_EQ(*cache.Find(Long(L'z')), "z");
}

}  // namespace
