#include "console/kept_screen.h"

#include <gtest/gtest.h>

namespace {

const char kClear[] = "\033[H\033[2J";

TEST(KeptScreenTest, KeepsWhatCameAfterTheLastClear) {
  KeptScreen screen(kClear);
  screen.Remember("old\n");
  screen.Remember(std::string("gone\n") + kClear + "gone too\n" + kClear + "ro");
  screen.Remember("om\n> ");
  EXPECT_EQ(screen.shown(), "room\n> ");
  // Another terminal's clear is just bytes here.
  screen.Remember("\f.");
  EXPECT_EQ(screen.shown(), "room\n> \f.");
}

TEST(KeptScreenTest, LastLinesEndWithTheCursorsLine) {
  KeptScreen screen;
  screen.Remember("one\ntwo\nthree\n> ");
  struct {
    int rows;
    const char* shown;
  } cases[] = {
      {0, ""},   {1, "> "}, {2, "three\n> "}, {4, "one\ntwo\nthree\n> "},
      {5, "one\ntwo\nthree\n> "}, {1000, "one\ntwo\nthree\n> "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(screen.LastLines(c.rows), c.shown) << c.rows;
  }
  // A screen ending with a line feed has the cursor on an empty line.
  KeptScreen ended;
  ended.Remember("a\nb\n");
  EXPECT_EQ(ended.LastLines(1), "");
  EXPECT_EQ(ended.LastLines(2), "b\n");
  EXPECT_EQ(KeptScreen().LastLines(3), "");
}

// However long the game writes without a clear, the screen kept is bounded
// and starts at the start of a line, with the newest bytes last.
TEST(KeptScreenTest, TheOldestLinesGoWhole) {
  KeptScreen screen;
  std::string all;
  for (int i = 0; all.size() < 5 * KeptScreen::kKept; ++i) {
    std::string line = "line " + std::to_string(i) + std::string(i % 97, 'x') + "\n";
    screen.Remember(line);
    all += line;
    ASSERT_LE(screen.shown().size(), KeptScreen::kKept);
  }
  const std::string& kept = screen.shown();
  EXPECT_GE(kept.size(), KeptScreen::kKept / 2);
  ASSERT_LT(kept.size(), all.size());
  EXPECT_EQ(all.substr(all.size() - kept.size()), kept);
  EXPECT_EQ(all[all.size() - kept.size() - 1], '\n');
  // One line longer than any screen is not kept at all.
  screen.Remember(std::string(KeptScreen::kKept + 1, 'y'));
  EXPECT_LE(screen.shown().size(), KeptScreen::kKept);
}

TEST(KeptScreenTest, TheCursorsLineIsTakenOff) {
  KeptScreen screen;
  screen.Remember("room\nprompt> half");
  EXPECT_EQ(screen.TakeCursorLine(), "prompt> half");
  EXPECT_EQ(screen.shown(), "room\n");
  EXPECT_EQ(screen.TakeCursorLine(), "");
  EXPECT_EQ(screen.shown(), "room\n");
  KeptScreen one;
  one.Remember("alone");
  EXPECT_EQ(one.TakeCursorLine(), "alone");
  EXPECT_EQ(one.shown(), "");
}

}  // namespace
