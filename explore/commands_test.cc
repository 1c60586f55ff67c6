/*
 * Most tests hand a line straight to DispatchCommand through Dispatch and compare the whole
 * output, so a missing, extra or misplaced answer shows. Those that call Play go through the
 * command loop and see its prompts too. CommandsTest clears the enemies away first;
 * CommandLoopTest leaves them, since it is about how a game opens and ends.
 */
#include "explore/commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/codec.h"
#include "explore/words.h"
#include "tests/game_fixture.h"
#include "world/world.h"

namespace {

class CommandsTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    SendEnemiesAway();
    // The cellmate is in no room, so no battle starts, yet the cell still tells of his corpse: the
    // expected texts add that line after the scenery.
    ZombieCellmate->room = nullptr;
  }
  std::wstring Dispatch(const std::wstring& line) {
    // Run tells whether the game ended, which a line sent through here must not cause. Quitting is
    // tested with Run or Play directly.
    EXPECT_FALSE(Run("", [&] { DispatchCommand(ToUtf16(line)); }));
    return Output();
  }
  // The dispatcher's answer when no command word is in the line.
  std::wstring NotUnderstood() {
    return Scenery(HeroCell) + L"Здесь лежит труп: Зомби-сокамерник\n"
           L"Не могу понять команду. Перефразируй её.\n";
  }
};

// The lines fail in different ways: a capital letter, another language, a verb split by a space, a
// direction without a verb, and an item's name alone.
TEST_F(CommandsTest, LinesWithoutACommandWordAreNotUnderstood) {
  for (const wchar_t* line :
       {L"", L"Иди вперед", L"go north", L"ид и", L"вперед", L"ключ"}) {
    EXPECT_EQ(Dispatch(line), NotUnderstood()) << testing::PrintToString(
        std::wstring(line));
  }
}

TEST_F(CommandsTest, ACommandWordOneLetterShortIsNoCommand) {
  for (const CommandWords& command : kCommandWords) {
    for (std::wstring_view word : command.words) {
      // Each word loses its last letter, then its first. This also means that no word in the table
      // may be another one with an end letter cut off, or the shorter would still be found.
      for (std::wstring_view line :
           {word.substr(0, word.size() - 1), word.substr(1)}) {
        EXPECT_EQ(Dispatch(std::wstring(line)), NotUnderstood())
            << testing::PrintToString(std::wstring(line));
      }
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
  // The line holds both "иди" and "выход". The answer about the direction shows that go ran, and
  // the true result that quit ran after it.
  EXPECT_TRUE(Run("", [] { DispatchCommand(u"иди к выходу"); }));
  EXPECT_EQ(Output(), Scenery(HeroCell) +
                          L"Здесь лежит труп: Зомби-сокамерник\n"
                          L"Не знаю я такого направления для ходьбы.\n");
}

// Were drop to run first, it would answer that the hero has no such thing, and the key would end
// up in the inventory.
TEST_F(CommandsTest, HandlersRunInTableOrderWhateverTheWordOrder) {
  Hero->room = TortureRoom;
  // Drop comes before take in the line, but take runs first.
  std::wstring out = Dispatch(L"брось ключ и возьми ключ");
  EXPECT_EQ(out, Scenery(TortureRoom) + L"Ты взял предмет: ключ\n"
                                        L"Ты бросил предмет: ключ\n");
  // Taking emptied the slot, so the drop finds it free again and the key is back where it lay.
  EXPECT_EQ(TortureRoom->items[0], Key);
  EXPECT_EQ(Hero->inventory[0], nullptr);
}

// The key is named once but serves both commands. By the time look runs the key is in the
// inventory, and its description is found there.
TEST_F(CommandsTest, TakeThenLook) {
  Hero->room = TortureRoom;
  EXPECT_EQ(Dispatch(L"подбери ключ и посмотри на него"),
            Scenery(TortureRoom) + L"Ты взял предмет: ключ\n"
                                   L"На брелке надпись: \"Камера №1\".\n");
}

// "видишь" has "иди" inside it, and words are matched anywhere in the line, so go runs as well.
// Look answers without showing the room, which is why its answer stands before the scenery.
TEST_F(CommandsTest, LookThenGoBecauseSeeingHoldsTheVerb) {
  EXPECT_EQ(Dispatch(L"посмотри, что ты видишь"),
            L"Здесь этого нет.\n" + Scenery(HeroCell) +
                L"Здесь лежит труп: Зомби-сокамерник\n"
                L"Не знаю я такого направления для ходьбы.\n");
}

TEST_F(CommandsTest, AWordTwiceRunsItsHandlerOnce) {
  EXPECT_EQ(Dispatch(L"брось брось"), L"У тебя этого нет.\n");
}

// The words themselves: words_test.cc.
TEST_F(CommandsTest, HelpNamesTheKeysBelowTheCommandLine) {
  for (const wchar_t* line : {L"help", L"помощь", L"дай справка"}) {
    std::wstring out = Dispatch(line);
    EXPECT_EQ(out.find(L'\f'), std::wstring::npos);  // no screen clear
    for (const wchar_t* word :
         {L"а -", L"б -", L"в -", L"0", L"5", L"маленькими буквами"}) {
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
  std::vector<std::wstring> firstColumn;
  // Walks the output line by line, relying on a line feed at its very end, which the test above
  // checks for.
  for (size_t start = 0, end; start < out.size(); start = end + 1) {
    end = out.find(L'\n', start);
    std::wstring line = out.substr(start, end - start);
    EXPECT_LE(line.size(), 80u) << line;
    if (line.rfind(L"  ", 0) != 0) continue;
    // Text in the third column means a row with words; a space there means a description carried
    // on from the row before.
    if (line[2] != L' ') {
      size_t at = line.find(L" - ");
      ASSERT_NE(at, std::wstring::npos) << line;
      std::wstring words = line.substr(2, at - 2);
      // The padding before the dash is cut off, leaving just the words to compare with the table.
      firstColumn.push_back(words.substr(0, words.find_last_not_of(L' ') + 1));
      if (dash == std::wstring::npos) dash = at;
      EXPECT_EQ(at, dash) << line;
    } else {
      // The dash position is that of the space before it, so a description starts three further
      // on: with 24, at 27.
      EXPECT_EQ(line.find_first_not_of(L' '), dash + 3) << line;
    }
  }
  // A line for each command, its words, and only they, in the first column.
  for (const CommandWords& command : kCommandWords) {
    std::wstring listed;
    for (std::wstring_view word : command.words) {
      listed += (listed.empty() ? L"" : L", ") + std::wstring(word);
    }
    // The joined list must equal a whole first column, so a word too many in the help fails as
    // much as one left out.
    EXPECT_NE(std::find(firstColumn.begin(), firstColumn.end(), listed),
              firstColumn.end())
        << testing::PrintToString(listed);
  }
}

TEST_F(CommandsTest, EachLineIsPromptedAndFollowedByAnEmptyLine) {
  // Without a name there is no corpse line, and the scenery runs straight into the prompt.
  HeroCell->corpseName.clear();
  EXPECT_TRUE(Play("брось ключ\n"));
  // The line feed after the first prompt is the loop's own, printed before the command answers;
  // drop does not show the room again.
  EXPECT_EQ(Output(), Scenery(HeroCell) + kPrompt + L"\nУ тебя этого нет.\n" +
                          kPrompt + L"\n");
}

class CommandLoopTest : public GameTest {};

// With no input at all, the game gets as far as the first read in the battle, so the output stops
// after the choice of blows.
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
  // This input is used up by the battle, so the command prompt is the first to meet the end.
  EXPECT_TRUE(Play(kWinOpening));
  std::wstring out = Output();
  EXPECT_EQ(out.substr(out.size() - kPrompt.size() - 1), kPrompt + L"\n");
  EXPECT_TRUE(console_.ended());
}

}  // namespace
