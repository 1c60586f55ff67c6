#include "session/session_console.h"

#include <gtest/gtest.h>

#include <string>

#include "explore/commands.h"
#include "tests/game_fixture.h"

namespace {

// A console that replays a journal and then hands over to the player.
class SessionTest : public GameTest {
 protected:
  // Plays |journal| and then |typed| through a session around the memory
  // console, and returns what the player saw.
  std::wstring Resume(const std::string& journal, const std::string& typed) {
    SessionConsole session(&console_);
    session.Replay(journal);
    console_.Reset(typed);
    UseConsoleDevice(&session);
    try {
      RunCommandLoop();
    } catch (const GameOver&) {
    }
    UseConsoleDevice(&console_);
    return Output();
  }
};

TEST_F(SessionTest, ShowsTheLastScreenThenPlaysOn) {
  const std::string journal = kWinOpening + "иди вперёд\nа\n";
  const std::string typed = "а\nа\nа\nа\nиди налево\n";
  std::wstring resumed = Resume(journal, typed);
  int waited = console_.pauses();

  // The same game played in one go, for comparison.
  StartFreshGame(console_);
  Play(journal + typed);
  std::wstring whole = Output();
  // Everything since the last clear before the player took over.
  // The journal ran out at the battle menu.
  EXPECT_EQ(resumed.substr(0, 10), L"\fСторвен: ");
  ASSERT_GT(whole.size(), resumed.size());
  EXPECT_EQ(whole.substr(whole.size() - resumed.size()), resumed);
  // Only the player's own pauses waited.
  size_t shown = 0;
  for (size_t at = resumed.find(kPause); at != std::wstring::npos;
       at = resumed.find(kPause, at + 1)) {
    ++shown;
  }
  EXPECT_GT(shown, 0u);
  EXPECT_EQ(waited, static_cast<int>(shown));
}

TEST_F(SessionTest, NoJournalIsANewGame) {
  std::wstring resumed = Resume("", kWinOpening);
  StartFreshGame(console_);
  Play(kWinOpening);
  EXPECT_EQ(resumed, Output());
}

}  // namespace
