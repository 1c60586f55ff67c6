/*
 * Runs an action on scripted console input over a fresh world, giving true when it ends in a
 * ProgramEnd and false when it simply returns, and builds room and tab text for comparison.
 */
#include "tests/game_fixture.h"

#include "console/console.h"
#include "console/device.h"
#include "explore/commands.h"
#include "world/entities.h"
#include "world/world.h"

void GameTest::SetUp() { StartFreshGame(console_); }

void GameTest::TearDown() { ReleaseWorld(); }

bool GameTest::Run(const std::string& input,
                   const std::function<void()>& action) {
  console_.Reset(input);
  UseConsoleDevice(&console_);
  try {
    action();
  } catch (const ProgramEnd& end) {
    CloseConsole(end);
    return true;
  }
  return false;
}

bool GameTest::Play(const std::string& input) {
  return Run(input, [] { RunCommandLoop(); });
}

std::wstring Scenery(const Room* room) {
  return kCls + room->picture + L"\n" + room->title + L"\n" +
         room->description + L"\n";
}

std::wstring ExpandTabs(const std::wstring& line) {
  std::wstring shown;
  for (wchar_t c : line) {
    // At least one space, then on to the next multiple of 8: after 2 characters a tab adds 6,
    // after 8 it adds 8.
    if (c == L'\t') {
      do shown.push_back(L' ');
      while (shown.size() % 8 != 0);
    } else {
      shown.push_back(c);
    }
  }
  return shown;
}
