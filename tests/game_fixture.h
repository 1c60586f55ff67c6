// A fresh game in memory: the world and the random sequence as at start-up,
// the console scripted.
#ifndef POBEG_TESTS_GAME_FIXTURE_H_
#define POBEG_TESTS_GAME_FIXTURE_H_

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "console/memory_console.h"
#include "tests/fresh_game.h"

// How the screen looks on a console in memory.
inline const std::wstring kCls = L"\f";
inline const std::wstring kPause =
    L"Для продолжения нажмите любую клавишу . . . \n";
inline const std::wstring kPrompt = L"Введи команду (help для справки)------> ";

class GameTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs |action| with |input| as the console input; true when the game
  // ended inside it.
  bool Run(const std::string& input, const std::function<void()>& action);
  // Plays a whole game from its first room view on |input|.
  bool Play(const std::string& input);
  std::wstring Output() { return console_.TakeOutput(); }

  MemoryConsole console_;
};

// The first of the opening battle's rounds, ending with the zombie's death:
// four punches win it (the sequence of draws is fixed).
inline const std::string kWinOpening = "а\nа\nа\nа\n";

#endif  // POBEG_TESTS_GAME_FIXTURE_H_

struct Room;

// The screen a room view draws when nobody waits there: what the room shows
// of itself, without corpse or item lines.
std::wstring Scenery(const Room* room);

// A line as a console with tab stops every 8 columns shows it.
std::wstring ExpandTabs(const std::wstring& line);
