#include "explore/words.h"

#include <gtest/gtest.h>

#include "console/codec.h"
#include "explore/commands.h"
#include "session/options.h"
#include "tests/game_fixture.h"
#include "world/world.h"

namespace {

TEST(ContainsAnyTest, ExactSubstringOfAnyWord) {
  struct Case {
    const wchar_t* line;
    std::initializer_list<std::wstring_view> words;
    bool found;
  };
  const Case cases[] = {
      {L"иди вперед", {L"иди"}, true},
      {L"что ты видишь", {L"иди"}, true},  // inside a longer word
      {L"Иди вперед", {L"иди"}, false},    // case counts
      {L"иди к выходу", {L"выход", L"выйди"}, true},
      {L"выйди", {L"выход", L"выйди"}, true},
      {L"вперёд", {L"вперед"}, false},     // е is not ё
      {L"иди", {L"иди "}, false},
      {L"", {L"иди"}, false},
      {L"take the ключ", {L"a", L"b", L"c", L"ключ"}, true},
      {L"ключ", {L"ключи"}, false},
      {L"kлюч", {L"ключ"}, false},         // Latin k
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ContainsAny(ToUtf16(c.line), c.words), c.found)
        << testing::PrintToString(std::wstring(c.line));
  }
}

bool IsLetter(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') ||
         (c >= L'а' && c <= L'я') || (c >= L'А' && c <= L'Я') || c == L'ё' ||
         c == L'Ё';
}

// |word| stands in |text| as a word of its own, not inside another one.
bool Names(const std::wstring& text, std::wstring_view word) {
  for (size_t at = text.find(word); at != std::wstring::npos;
       at = text.find(word, at + 1)) {
    size_t end = at + word.size();
    if ((at == 0 || !IsLetter(text[at - 1])) &&
        (end == text.size() || !IsLetter(text[end]))) {
      return true;
    }
  }
  return false;
}

class WordsTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    SendEnemiesAway();
    inGameHelp_ = Dispatch(L"help");
    const char* argv[] = {"pobeg", "--help"};
    EXPECT_TRUE(Run("", [&] { HandleArguments(2, argv); }));
    usage_ = Output();
  }

  std::wstring Dispatch(const std::wstring& line) {
    EXPECT_FALSE(Run("", [&] { DispatchCommand(ToUtf16(line)); }));
    return Output();
  }

  std::wstring inGameHelp_, usage_;
};

// Each command word is named by the in-game help and by --help, and a line
// with it runs its command: here on the key, which lies in the torture room.
TEST_F(WordsTest, EveryCommandWordIsInBothHelpsAndRunsItsCommand) {
  for (const CommandWords& command : kCommandWords) {
    for (std::wstring_view word : command.words) {
      const std::wstring line = std::wstring(word) + L" ключ";
      SCOPED_TRACE(testing::PrintToString(line));
      EXPECT_TRUE(Names(inGameHelp_, word));
      EXPECT_TRUE(Names(usage_, word));
      StartFreshGame(console_);
      SendEnemiesAway();
      Hero->room = TortureRoom;
      if (command.command == Command::kDrop) {
        TortureRoom->items[0] = nullptr;
        Hero->inventory[0] = Key;
      }
      if (command.command == Command::kQuit) {
        EXPECT_TRUE(Run("", [&] { DispatchCommand(ToUtf16(line)); }));
        EXPECT_EQ(console_.status(), 0);
        continue;
      }
      std::wstring out = Dispatch(line);
      switch (command.command) {
        case Command::kTake:
          EXPECT_EQ(Hero->inventory[0], Key);
          break;
        case Command::kDrop:
          EXPECT_EQ(TortureRoom->items[0], Key);
          break;
        case Command::kLook:
          EXPECT_EQ(out, Key->description + L"\n");
          break;
        case Command::kGo:
          EXPECT_TRUE(out.ends_with(
              L"\nНе знаю я такого направления для ходьбы.\n"));
          break;
        case Command::kHelp:
          EXPECT_EQ(out, inGameHelp_);
          break;
        case Command::kQuit:
          break;
      }
    }
  }
}

// Each direction word is named by both helps, and the hero who is told to
// go there takes that way out of a room that has it.
TEST_F(WordsTest, EveryDirectionWordIsInBothHelpsAndTakesItsWay) {
  Room* const rooms[] = {GratingCorridor, DraughtyCorridorWest,
                         DraughtyCorridorEast, StairsUpCorridor, LockedCell,
                         HeroCell, SecondCell, StairsDownCorridor,
                         BloodCorridor, LampCorridor, TortureRoom, ExitRoom};
  std::wstring go;
  for (const CommandWords& command : kCommandWords) {
    if (command.command == Command::kGo) go = command.words[0];
  }
  for (const DirectionWords& way : kDirectionWords) {
    Room* from = nullptr;
    for (Room* room : rooms) {
      Room* to = room->exits[way.exit];
      if (to != nullptr && to->isOpen) from = room;
    }
    ASSERT_NE(from, nullptr);
    for (std::wstring_view word : way.words) {
      SCOPED_TRACE(testing::PrintToString(std::wstring(word)));
      EXPECT_TRUE(Names(inGameHelp_, word));
      EXPECT_TRUE(Names(usage_, word));
      Hero->room = from;
      Dispatch(go + L" " + std::wstring(word));
      EXPECT_EQ(Hero->room, from->exits[way.exit]);
    }
  }
}

// The quit word does not end a battle: both helps say how one is left, in
// the same words.
TEST_F(WordsTest, BothHelpsTellHowABattleIsLeft) {
  auto sentence = [](std::wstring text) {
    for (wchar_t& c : text) {
      if (c == L'\n') c = L' ';
    }
    size_t at = text.find(L"Слово выхода бой не прерывает");
    if (at == std::wstring::npos) return std::wstring();
    return text.substr(at, text.find(L'.', at) - at);
  };
  const std::wstring inGame = sentence(inGameHelp_);
  EXPECT_NE(inGame.find(L"Ctrl-D"), std::wstring::npos) << inGame;
  EXPECT_NE(inGame.find(L"Ctrl-C"), std::wstring::npos) << inGame;
  EXPECT_EQ(sentence(usage_), inGame);
}

}  // namespace
