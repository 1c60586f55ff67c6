/*
 * Checks the go command by starting the hero in a chosen room, running one line and comparing both
 * the text written and the room he ends in. Go does the first two steps and returns the output;
 * Scenery supplies the bare view of a room. The tables cover single moves, refusals, near misses
 * of the direction words and lines naming several directions, and the last test lets a move run
 * into a battle.
 */
#include <gtest/gtest.h>

#include "console/codec.h"
#include "explore/movement.h"
#include "tests/game_fixture.h"
#include "world/world.h"

namespace {

class MovementTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    SendEnemiesAway();
    // With the enemies away, ShowRoom would write a corpse line in these rooms. Clearing the
    // names, and the key's floor slot below, lets the tests expect the scenery alone.
    for (Room* room : {HeroCell, DraughtyCorridorEast, BloodCorridor, LampCorridor}) {
      room->corpseName.clear();
    }
    TortureRoom->items[0] = nullptr;
  }
  std::wstring Go(Room* from, const std::wstring& line) {
    // Set on each call, so a case does not depend on where the one before it left the hero.
    Hero->room = from;
    EXPECT_FALSE(Run("", [&] { GoCommand(ToUtf16(line)); }));
    return Output();
  }
};

// The words are found inside longer ones: наверх holds верх, правой holds право and внизу holds
// вниз. The spellings вперед and вперёд are separate entries in the table, so both are tried.
TEST_F(MovementTest, DirectionWordsFollowTheirExit) {
  struct Case {
    Room* from;
    const wchar_t* line;
    Room* to;
  };
  const Case cases[] = {
      {HeroCell, L"иди вперед", DraughtyCorridorEast},
      {HeroCell, L"иди вперёд", DraughtyCorridorEast},
      {StairsUpCorridor, L"иди наверх", StairsDownCorridor},
      {StairsUpCorridor, L"иди на север", StairsDownCorridor},
      {DraughtyCorridorEast, L"иди назад", HeroCell},
      {StairsDownCorridor, L"иди вниз", StairsUpCorridor},
      {LampCorridor, L"иди на юг", ExitRoom},
      {DraughtyCorridorEast, L"иди направо", StairsUpCorridor},
      {DraughtyCorridorEast, L"иди на восток", StairsUpCorridor},
      {DraughtyCorridorEast, L"иди налево", DraughtyCorridorWest},
      {DraughtyCorridorEast, L"иди на запад", DraughtyCorridorWest},
      {DraughtyCorridorEast, L"иди правой", StairsUpCorridor},
      {BloodCorridor, L"иди внизу", TortureRoom},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.line)));
    EXPECT_EQ(Go(c.from, c.line), Scenery(c.to));  // nothing more is written
    EXPECT_EQ(Hero->room, c.to);
  }
}

// The three refusals are a missing exit, a neighbour that is not open, and a line with no
// direction word. The capital in Вперед puts that line in the last group, as case is not folded.
TEST_F(MovementTest, RefusalsComeBelowAViewOfTheRoomTheHeroIsStillIn) {
  struct Case {
    Room* from;
    const wchar_t* line;
    const wchar_t* message;
  };
  const Case cases[] = {
      {HeroCell, L"иди назад", L"Дальше некуда идти.\n"},
      {GratingCorridor, L"иди налево", L"Дальше некуда идти.\n"},
      {DraughtyCorridorWest, L"иди назад", L"Не могу - дверь заперта.\n"},
      {HeroCell, L"иди", L"Не знаю я такого направления для ходьбы.\n"},
      {HeroCell, L"иди Вперед", L"Не знаю я такого направления для ходьбы.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.line)));
    EXPECT_EQ(Go(c.from, c.line), Scenery(c.from) + c.message);
    EXPECT_EQ(Hero->room, c.from);
  }
}

TEST_F(MovementTest, OnlyWholeDirectionWordsMatch) {
  // From the cell every direction word would move or be refused.
  std::vector<std::wstring> lines = {L"иди ю", L"иди юла", L"иди Юг"};
  // Each word loses its last letter, then its first: север gives севе and евер. Neither remainder
  // may match, which shows that the table holds no shorter stems.
  for (std::wstring word :
       {L"вперед", L"вперёд", L"верх", L"север", L"назад", L"вниз", L"юг",
        L"право", L"восток", L"лево", L"запад"}) {
    lines.push_back(L"иди " + word.substr(0, word.size() - 1));
    lines.push_back(L"иди " + word.substr(1));
  }
  for (const std::wstring& line : lines) {
    SCOPED_TRACE(testing::PrintToString(line));
    EXPECT_EQ(Go(HeroCell, line),
              Scenery(HeroCell) + L"Не знаю я такого направления для ходьбы.\n");
    EXPECT_EQ(Hero->room, HeroCell);
  }
}

// Movement asks only whether the neighbour is open and does not look at the inventory, so carrying
// the key changes nothing.
TEST_F(MovementTest, TheLockedDoorStaysLockedWhateverTheHeroCarries) {
  Hero->inventory[0] = Key;
  EXPECT_EQ(Go(DraughtyCorridorWest, L"иди на юг"),
            Scenery(DraughtyCorridorWest) + L"Не могу - дверь заперта.\n");
  Hero->inventory[0] = nullptr;
}

TEST_F(MovementTest, EveryMatchedGroupActsInTableOrder) {
  // The views are the rooms entered, in order. An empty lastMessage means the last direction moved
  // the hero; otherwise one more view of the end room comes before the message.
  struct Case {
    Room* from;
    const wchar_t* line;
    std::vector<Room*> views;
    const wchar_t* lastMessage;
    Room* end;
  };
  // On северо-запад the hero goes north, then west from the room he has reached. On юго-восток he
  // goes south to StairsUpCorridor, where east has no exit, so the room is shown a second time
  // with the refusal.
  const Case cases[] = {
      // North before South, whatever the order typed.
      {HeroCell, L"иди вперед назад", {DraughtyCorridorEast, HeroCell}, L"", HeroCell},
      {HeroCell, L"иди назад вперед", {DraughtyCorridorEast, HeroCell}, L"", HeroCell},
      // East before West.
      {DraughtyCorridorWest, L"иди влево вправо",
       {DraughtyCorridorEast, DraughtyCorridorWest}, L"", DraughtyCorridorWest},
      // Several words of one group move once.
      {HeroCell, L"иди север вперёд", {DraughtyCorridorEast}, L"",
       DraughtyCorridorEast},
      {StairsUpCorridor, L"иди на северо-запад",
       {StairsDownCorridor, BloodCorridor}, L"", BloodCorridor},
      {StairsDownCorridor, L"иди на юго-восток", {StairsUpCorridor}, L"Дальше некуда идти.\n",
       StairsUpCorridor},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.line)));
    std::wstring expected;
    for (Room* room : c.views) expected += Scenery(room);
    if (*c.lastMessage) expected += Scenery(c.end) + c.lastMessage;
    EXPECT_EQ(Go(c.from, c.line), expected);
    EXPECT_EQ(Hero->room, c.end);
  }
}

// A refusal leaves the remaining directions in force: from DraughtyCorridorWest the way south is
// locked, yet the hero still goes east. When both directions are refused, as in GratingCorridor,
// each one writes its own view and message.
TEST_F(MovementTest, ARefusalThenAMove) {
  EXPECT_EQ(Go(HeroCell, L"иди вперед направо"),
            Scenery(DraughtyCorridorEast) + Scenery(StairsUpCorridor));
  EXPECT_EQ(Go(DraughtyCorridorWest, L"иди вниз направо"),
            Scenery(DraughtyCorridorWest) + L"Не могу - дверь заперта.\n" +
                Scenery(DraughtyCorridorEast));
  EXPECT_EQ(Go(HeroCell, L"иди на север и на восток"),
            Scenery(DraughtyCorridorEast) + Scenery(StairsUpCorridor));
  EXPECT_EQ(Go(GratingCorridor, L"иди на север и на запад"),
            Scenery(GratingCorridor) + L"Дальше некуда идти.\n" +
                Scenery(GratingCorridor) + L"Дальше некуда идти.\n");
}

TEST_F(MovementTest, EnteringARoomWithAnEnemyStartsTheBattle) {
  // Put back by hand, since SetUp sent the enemies away.
  DraughtyCorridorEast->occupant = PatrolGuard;
  Hero->room = HeroCell;
  EXPECT_TRUE(Run("", [] { GoCommand(u"иди вперед"); }));  // ends at the key
  // The hero's room changes before it is shown, so he is already in the corridor when the program
  // ends during the battle.
  EXPECT_EQ(Hero->room, DraughtyCorridorEast);
  std::wstring expected =
      Scenery(DraughtyCorridorEast) +
      L"Тебя замечает обходящий коридор охранник. Он кричит: \"Halt,\n"
      L"Haeftling!\" и хватается за кобуру.\nСторвен готовится к бою.\n" +
      kPause + kCls;
  // Only the opening is compared, which leaves whatever follows the first pause out of this test.
  EXPECT_EQ(Output().substr(0, expected.size()), expected);
}

}  // namespace
