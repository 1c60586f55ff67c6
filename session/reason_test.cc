#include "session/reason.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>

#include "console/codec.h"

namespace {

// What the game's files commonly meet is told in the game's own words:
// Russian, one reason each, none of them the C library's English.
TEST(ReasonTest, CommonErrorsHaveRussianWordsOfTheirOwn) {
  const int common[] = {ENOENT, EACCES, EPERM,  EEXIST, ENOTDIR,
                        EISDIR, ENAMETOOLONG,   ENOSPC, EDQUOT,
                        EROFS,  EIO,    EFBIG,  ELOOP,  EMLINK,
                        ENOMEM, EPIPE};
  std::set<std::string> seen;
  for (int error : common) {
    SCOPED_TRACE(std::strerror(error));
    std::string reason = SystemReason(error);
    std::wstring text = DecodeAll(Charset::kUtf8, reason);
    ASSERT_TRUE(IsUtf8(reason));
    bool cyrillic = false;
    for (wchar_t c : text) {
      EXPECT_FALSE((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'));
      cyrillic = cyrillic || (c >= L'а' && c <= L'я');
    }
    EXPECT_TRUE(cyrillic) << reason;
    EXPECT_TRUE(seen.insert(reason).second) << reason;
  }
  std::wstring nothing = DecodeAll(Charset::kUtf8, kNothingWritten);
  EXPECT_FALSE(seen.count(kNothingWritten));
  EXPECT_NE(nothing.find(L"байт"), std::wstring::npos);
}

// Any other is the C library's, in UTF-8.
TEST(ReasonTest, OthersAreTheLibrarysOwnText) {
  for (int error : {EBUSY, ETXTBSY, EOVERFLOW}) {
    std::string reason = SystemReason(error);
    EXPECT_EQ(reason, LibraryReason(error));
    EXPECT_FALSE(reason.empty());
    EXPECT_TRUE(IsUtf8(reason));
  }
  EXPECT_NE(LibraryReason(EBUSY), LibraryReason(ETXTBSY));
}

}  // namespace
