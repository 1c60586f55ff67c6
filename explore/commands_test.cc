#include "explore/commands.h"

#include <gtest/gtest.h>

#include "console/codec.h"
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

class CommandsTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    SendEnemiesAway();
    ZombieCellmate->room = nullptr;
  }
  std::wstring Dispatch(const std::wstring& line) {
    EXPECT_FALSE(Run("", [&] { DispatchCommand(ToUtf16(line)); }));
    return Output();
  }
  // The dispatcher's answer when no command word is in the line.
  std::wstring NotUnderstood() {
    return Scenery(HeroCell) + L"Здесь лежит труп: Зомби-сокамерник\n"
           L"Не могу понять команду. Перефразируй её.\n";
  }
};

TEST_F(CommandsTest, LinesWithoutACommandWordAreNotUnderstood) {
  for (const wchar_t* line :
       {L"", L"Иди вперед", L"go north", L"ид и", L"вперед", L"ключ"}) {
    EXPECT_EQ(Dispatch(line), NotUnderstood()) << testing::PrintToString(
        std::wstring(line));
  }
}

TEST_F(CommandsTest, EveryCommandWordRunsItsHandler) {
  const std::wstring view = Scenery(HeroCell) +
                            L"Здесь лежит труп: Зомби-сокамерник\n";
  struct Case {
    const wchar_t* line;
    std::wstring answer;
  };
  const Case cases[] = {
      {L"возьми ключ", view + L"Здесь этого нет.\n"},
      {L"подбери ключ", view + L"Здесь этого нет.\n"},
      {L"брось ключ", L"У тебя этого нет.\n"},
      {L"выброси ключ", L"У тебя этого нет.\n"},
      {L"посмотри на ключ", L"Здесь этого нет.\n"},
      {L"погляди на ключ", L"Здесь этого нет.\n"},
      {L"иди", view + L"Не знаю я такого направления для ходьбы.\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Dispatch(c.line), c.answer)
        << testing::PrintToString(std::wstring(c.line));
  }
}

TEST_F(CommandsTest, ACommandWordOneLetterShortIsNoCommand) {
  for (std::wstring word :
       {L"возьми", L"подбери", L"брось", L"выброси", L"посмотри", L"погляди",
        L"иди", L"выход", L"выйди", L"help", L"помощь", L"справка"}) {
    for (const std::wstring& line :
         {word.substr(0, word.size() - 1), word.substr(1)}) {
      EXPECT_EQ(Dispatch(line), NotUnderstood())
          << testing::PrintToString(line);
    }
  }
}

TEST_F(CommandsTest, QuitWordsEndTheGameAtOnce) {
  for (const char* line : {"выход", "выйди", "пора на выход!"}) {
    EXPECT_TRUE(Play(std::string(line) + "\n"));
  }
  // The last of these plays: nothing comes after the prompt's line feed.
  std::wstring out = Output();
  EXPECT_EQ(out.substr(out.size() - kPrompt.size() - 1), kPrompt + L"\n");
}

TEST_F(CommandsTest, GoThenQuit) {
  EXPECT_TRUE(Run("", [] { DispatchCommand(u"иди к выходу"); }));
  EXPECT_EQ(Output(), Scenery(HeroCell) +
                          L"Здесь лежит труп: Зомби-сокамерник\n"
                          L"Не знаю я такого направления для ходьбы.\n");
}

TEST_F(CommandsTest, HandlersRunInTableOrderWhateverTheWordOrder) {
  Hero->room = TortureRoom;
  // Drop comes before take in the line, but take runs first.
  std::wstring out = Dispatch(L"брось ключ и возьми ключ");
  EXPECT_EQ(out, Scenery(TortureRoom) + L"Ты взял предмет: ключ\n"
                                        L"Ты бросил предмет: ключ\n");
  EXPECT_EQ(TortureRoom->items[0], Key);
  EXPECT_EQ(Hero->inventory[0], nullptr);
}

TEST_F(CommandsTest, TakeThenLook) {
  Hero->room = TortureRoom;
  EXPECT_EQ(Dispatch(L"подбери ключ и посмотри на него"),
            Scenery(TortureRoom) + L"Ты взял предмет: ключ\n"
                                   L"На брелке надпись: \"Камера №1\".\n");
}

TEST_F(CommandsTest, LookThenGoBecauseSeeingHoldsTheVerb) {
  EXPECT_EQ(Dispatch(L"посмотри, что ты видишь"),
            L"Здесь этого нет.\n" + Scenery(HeroCell) +
                L"Здесь лежит труп: Зомби-сокамерник\n"
                L"Не знаю я такого направления для ходьбы.\n");
}

TEST_F(CommandsTest, AWordTwiceRunsItsHandlerOnce) {
  EXPECT_EQ(Dispatch(L"брось брось"), L"У тебя этого нет.\n");
}

TEST_F(CommandsTest, HelpNamesTheWordsAndKeysBelowTheCommandLine) {
  for (const wchar_t* line : {L"help", L"помощь", L"дай справка"}) {
    std::wstring out = Dispatch(line);
    EXPECT_EQ(out.find(L'\f'), std::wstring::npos);  // no screen clear
    for (const wchar_t* word :
         {L"возьми", L"подбери", L"брось", L"выброси", L"посмотри", L"погляди",
          L"иди", L"вперед", L"вперёд", L"назад", L"право", L"лево", L"север",
          L"юг", L"восток", L"запад", L"выход", L"выйди", L"help", L"а -",
          L"б -", L"в -", L"0", L"5", L"маленькими буквами"}) {
      EXPECT_NE(out.find(word), std::wstring::npos) << line;
    }
    EXPECT_EQ(out.back(), L'\n');
  }
}

// The words stand in one column, what they do in the next, and the lines
// that go on with a description start under it.
TEST_F(CommandsTest, HelpColumnsLineUp) {
  std::wstring out = Dispatch(L"help");
  size_t dash = std::wstring::npos;
  int words = 0;
  for (size_t start = 0, end; start < out.size(); start = end + 1) {
    end = out.find(L'\n', start);
    std::wstring line = out.substr(start, end - start);
    EXPECT_LE(line.size(), 80u) << line;
    if (line.rfind(L"  ", 0) != 0) continue;
    if (line[2] != L' ') {
      ++words;
      size_t at = line.find(L" - ");
      ASSERT_NE(at, std::wstring::npos) << line;
      if (dash == std::wstring::npos) dash = at;
      EXPECT_EQ(at, dash) << line;
    } else {
      EXPECT_EQ(line.find_first_not_of(L' '), dash + 3) << line;
    }
  }
  EXPECT_EQ(words, 6);
}

// How a battle is left: not by the quit word.
TEST_F(CommandsTest, HelpTellsHowABattleIsLeft) {
  EXPECT_NE(Dispatch(L"help").find(
                L"\nСлово выхода бой не прерывает: Ctrl-D (или Ctrl-C) кончает "
                L"игру, а в\nтерминале игра остаётся в журнале.\n"),
            std::wstring::npos);
}

TEST_F(CommandsTest, EachLineIsPromptedAndFollowedByAnEmptyLine) {
  HeroCell->corpseName.clear();
  EXPECT_TRUE(Play("брось ключ\n"));
  EXPECT_EQ(Output(), Scenery(HeroCell) + kPrompt + L"\nУ тебя этого нет.\n" +
                          kPrompt + L"\n");
}

class CommandLoopTest : public GameTest {};

TEST_F(CommandLoopTest, TheGameOpensWithTheBattleInTheCell) {
  EXPECT_TRUE(Play(""));
  EXPECT_EQ(Output(),
            kCls + HeroCell->picture +
                L"\nКамера.\nЗдесь ты гнил последние три недели.\n"
                L"Зомби издаёт рёв и бросается на тебя, вытянув вперёд руки.\n"
                L"Сторвен готовится к бою.\n" +
                kPause + kCls +
                L"Сторвен: 60 ЕЗ\t\tЗомби-сокамерник: 10 ЕЗ\n"
                L"a) ударить кулаком\nб) Ударить ногой.\nв) Сменить оружие.\n"
                L"\n");
}

TEST_F(CommandLoopTest, EndOfInputAtThePromptEndsTheGame) {
  EXPECT_TRUE(Play(kWinOpening));
  std::wstring out = Output();
  EXPECT_EQ(out.substr(out.size() - kPrompt.size() - 1), kPrompt + L"\n");
  EXPECT_TRUE(console_.ended());
}

}  // namespace
