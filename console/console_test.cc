/*
 * Drives the console's free functions against a device in memory, so that what they read, write
 * and throw can be compared as plain values. Tests feed UTF-8 bytes through the fixture, call the
 * functions, then ask the device what came out. The end of a game is an exception, which the
 * fixture catches and closes the console with, so a test can look at the end and carry on.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include "console/device.h"
#include "console/memory_console.h"

namespace {

class ConsoleTest : public testing::Test {
 protected:
  void SetUp() override { Feed(""); }
  void Feed(const std::string& input) {
    console_.Reset(input);
    // Done at each feed, not once: it drops the characters read ahead, which would otherwise come
    // before the new input.
    UseConsoleDevice(&console_);
  }
  // True when |read| ended the game.
  template <typename Read>
  bool Ends(Read read) {
    try {
      read();
    } catch (const ProgramEnd& end) {
      // Hands the end to the device, where ended() and status() find it.
      CloseConsole(end);
      return true;
    }
    return false;
  }
  MemoryConsole console_;
};

TEST_F(ConsoleTest, PiecesAreWrittenOneAfterAnother) {
  PrintLine(L"Охранник", L": ", 15, L" ЕЗ");
  PrintText(L"a", -7, L"b");
  // 2147483648 alone does not fit an int, hence the subtraction.
  PrintLine(0, L" ", -2147483647 - 1, L" ", 2147483647);
  PrintLine();
  EXPECT_EQ(console_.TakeOutput(),
            L"Охранник: 15 ЕЗ\na-7b0 -2147483648 2147483647\n\n");
}

TEST_F(ConsoleTest, ClearAndPauseAreVisible) {
  PrintText(L"x");
  ClearScreen();
  Pause();
  // The form feed stands for the clear. Prompt and line feed come from Pause(), as this device
  // shows no prompt of its own.
  EXPECT_EQ(console_.TakeOutput(),
            L"x\fДля продолжения нажмите любую клавишу . . . \n");
  EXPECT_EQ(console_.pauses(), 1);
  EXPECT_EQ(console_.clears(), 1);
}

TEST_F(ConsoleTest, CommandLinesComeWithoutTheirLineFeed) {
  Feed("иди вперед\n\nlast");
  EXPECT_EQ(ReadCommandLine(), u"иди вперед");
  EXPECT_EQ(ReadCommandLine(), u"");
  EXPECT_EQ(ReadCommandLine(), u"last");  // no line feed, still read
  EXPECT_TRUE(Ends([] { ReadCommandLine(); }));
  // Only the read that found nothing wrote this line feed; "last" ended without one.
  EXPECT_EQ(console_.TakeOutput(), L"\n");
}

TEST_F(ConsoleTest, AnOverlongLineIsCutAndTheRestOfItDropped) {
  // The first "и" takes the last free unit, and "ди" is read but dropped.
  Feed(std::string(kLongestLine - 1, 'x') + "иди\nа");
  std::u16string line = ReadCommandLine();
  EXPECT_EQ(line.size(), kLongestLine);
  EXPECT_EQ(line.substr(line.size() - 2), u"xи");
  EXPECT_EQ(ReadMenuKey(), L'а');  // the next read starts on the next line
}

TEST_F(ConsoleTest, CarriageReturnBeforeLineFeedIsDropped) {
  Feed("иди\r\nа\r\nx\ry\r\r\n3\r\n");
  EXPECT_EQ(ReadCommandLine(), u"иди");
  EXPECT_EQ(ReadMenuKey(), L'а');
  EXPECT_EQ(ReadMenuKey(), L'\n');
  // Only the last of the two carriage returns touches the line feed, so the other stays in the
  // line.
  EXPECT_EQ(ReadCommandLine(), u"x\ry\r");
  EXPECT_EQ(ReadNumber(), 3);
  EXPECT_EQ(ReadMenuKey(), L'\n');
}

TEST_F(ConsoleTest, MenuKeyIsAnyOneCharacter) {
  Feed("а\n\n б");
  EXPECT_EQ(ReadMenuKey(), L'а');
  EXPECT_EQ(ReadMenuKey(), L'\n');
  EXPECT_EQ(ReadMenuKey(), L'\n');
  EXPECT_EQ(ReadMenuKey(), L' ');
  EXPECT_EQ(ReadMenuKey(), L'б');
  EXPECT_TRUE(Ends([] { ReadMenuKey(); }));
}

// A key comes in the order it was typed, after a character that ended a
// number; the end of input is -1, and ends nothing.
TEST_F(ConsoleTest, KeysComeInTheOrderTyped) {
  Feed("12xy");
  EXPECT_EQ(ReadNumber(), 12);
  EXPECT_EQ(ReadKey(), L'x');
  EXPECT_EQ(ReadKey(), L'y');
  // ReadKey passes the device's -1 on, where the other reads would throw.
  EXPECT_EQ(ReadKey(), -1);
  EXPECT_FALSE(console_.ended());
}

TEST_F(ConsoleTest, NumbersSkipWhiteSpaceAndStopAtTheFirstOtherCharacter) {
  struct Case {
    const char* input;
    std::optional<int32_t> number;
    wchar_t next;  // the character left pending
  };
  // 2147483648 is held exactly, so it fits once negated and is refused without the sign. The long
  // run of nines is clamped to 2147483649 at its tenth digit and again at each later one, so it
  // never wraps. A sign is used up even when no digit follows: "+-1" leaves the minus pending.
  const Case cases[] = {
      {"  3\n", 3, L'\n'},
      {"-1\n", -1, L'\n'},
      {"+5\n", 5, L'\n'},
      {"\n\t\v\f\r 2x", 2, L'x'},
      {"007\n", 7, L'\n'},
      {"2147483647\n", 2147483647, L'\n'},
      {"-2147483648\n", -2147483647 - 1, L'\n'},
      {"2147483648\n", std::nullopt, L'\n'},
      {"-2147483649\n", std::nullopt, L'\n'},
      {"99999999999999999999999\n", std::nullopt, L'\n'},
      {"x\n", std::nullopt, L'x'},
      {"-\n", std::nullopt, L'\n'},
      {"+-1\n", std::nullopt, L'-'},
      {"два\n", std::nullopt, L'д'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    Feed(c.input);
    EXPECT_EQ(ReadNumber(), c.number);
    EXPECT_EQ(ReadMenuKey(), c.next);
  }
}

TEST_F(ConsoleTest, EndOfInputWhileSkippingWhiteSpaceEndsTheGame) {
  Feed(" \n\t");
  EXPECT_TRUE(Ends([] { ReadNumber(); }));
  EXPECT_EQ(console_.TakeOutput(), L"\n");
}

TEST_F(ConsoleTest, NumberCutShortByEndOfInput) {
  Feed("4");
  // The end of input ends a number but is not pushed back; the next read meets it again.
  EXPECT_EQ(ReadNumber(), 4);
  EXPECT_TRUE(Ends([] { ReadMenuKey(); }));
  Feed("-");
  EXPECT_EQ(ReadNumber(), std::nullopt);
  EXPECT_TRUE(Ends([] { SkipLine(); }));
}

TEST_F(ConsoleTest, SkipLineDiscardsThroughTheLineFeed) {
  Feed("abc\r\nд\n");
  SkipLine();
  EXPECT_EQ(ReadMenuKey(), L'д');
  SkipLine();
  EXPECT_TRUE(Ends([] { SkipLine(); }));
  Feed("no line feed");
  EXPECT_TRUE(Ends([] { SkipLine(); }));
}

TEST_F(ConsoleTest, BadBytesBecomeReplacementCharacters) {
  // The literals are split because a hex escape would take the "a" as another digit. The lone lead
  // byte \xd0 must not swallow the line feed.
  Feed("\xff" "a\xd0\n");
  EXPECT_EQ(ReadCommandLine(), u"\xFFFD" u"a\xFFFD");
}

TEST_F(ConsoleTest, ResetForgetsAnEarlierGame) {
  Feed("x7y");
  EXPECT_EQ(ReadMenuKey(), L'x');
  EXPECT_EQ(ReadNumber(), 7);  // leaves the y pending
  PrintText(L"old");
  ClearScreen();
  Pause();
  PrintError(L"bad");
  EXPECT_TRUE(Ends([] { EndProgram({2, false}); }));
  ASSERT_TRUE(console_.ended());
  ASSERT_EQ(console_.status(), 2);

  Feed("а\n");
  EXPECT_FALSE(console_.ended());
  EXPECT_EQ(console_.status(), 0);
  EXPECT_EQ(console_.pauses(), 0);
  EXPECT_EQ(console_.clears(), 0);
  EXPECT_EQ(console_.errors(), L"");
  EXPECT_EQ(console_.TakeOutput(), L"");
  // Two bytes of "а" and the line feed.
  EXPECT_EQ(console_.unread(), 3u);
  EXPECT_EQ(ReadMenuKey(), L'а');  // not the y of the earlier game
  EXPECT_TRUE(Ends([] { EndGame(); }));
  EXPECT_TRUE(console_.ended());
  EXPECT_EQ(console_.status(), 0);
}

TEST_F(ConsoleTest, EndGameIsOneOperation) {
  PrintText(L"bye");
  EXPECT_TRUE(Ends([] { EndGame(); }));
  EXPECT_TRUE(console_.ended());
  // No line feed is added here, unlike at the end of input.
  EXPECT_EQ(console_.TakeOutput(), L"bye");
}

}  // namespace
