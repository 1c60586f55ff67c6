/*
 * Checks what ShowRoom writes in both the normal and the plain view, including the battle it may
 * start. View puts the hero in a room and returns the text of one drawing, with the enemies sent
 * away so that no fight interrupts it. The battle tests put an enemy back and feed winning input,
 * then compare only the start or end of the output. The plain view test reads the exits line back
 * and walks each way it names.
 */
#include "explore/room_view.h"

#include <gtest/gtest.h>

#include "console/codec.h"
#include "explore/movement.h"
#include "tests/game_fixture.h"
#include "world/world.h"

namespace {

class RoomViewTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    SendEnemiesAway();
  }
  std::wstring View(Room* room) {
    Hero->room = room;
    // Run gets no input here, so a view that started a battle and ran out of keys would end the
    // program and fail.
    EXPECT_FALSE(Run("", [] { ShowRoom(*Hero); }));
    return Output();
  }
};

TEST_F(RoomViewTest, PictureEmptyLineTitleDescription) {
  EXPECT_EQ(View(SecondCell),
            kCls + SecondCell->picture +
                L"\nКамера.\nЗдесь темно и сыро, как и в твоей камере.\n");
}

TEST_F(RoomViewTest, CorpseLineOnceTheEnemyIsGone) {
  EXPECT_EQ(View(HeroCell), Scenery(HeroCell) +
                                L"Здесь лежит труп: Зомби-сокамерник\n");
  EXPECT_EQ(View(LampCorridor),
            Scenery(LampCorridor) + L"Здесь лежит труп: Охранник\n");
}

// The key is placed first but in slot 2, so the spoon in slot 0 must still be listed before it.
TEST_F(RoomViewTest, ItemLinesInSlotOrderAfterTheCorpse) {
  Item spoon(L"ложка", L"", L"Здесь лежит ложка.\n");
  BloodCorridor->items[2] = Key;
  BloodCorridor->items[0] = &spoon;
  EXPECT_EQ(View(BloodCorridor), Scenery(BloodCorridor) +
                                     L"Здесь лежит труп: Охранник\n"
                                     L"Здесь лежит ложка.\nЗдесь лежит ключ.\n");
  // The spoon is a local of this test, so the room must not keep a pointer to it. The key was
  // never taken out of the torture room's own slot, which is why the next view lists it there.
  BloodCorridor->items[0] = nullptr;
  EXPECT_EQ(View(TortureRoom), Scenery(TortureRoom) + L"Здесь лежит ключ.\n");
}

TEST_F(RoomViewTest, AnOccupantStartsABattleAndHidesTheCorpseLine) {
  HeroCell->occupant = ZombieCellmate;
  Hero->room = HeroCell;
  // The input wins the battle, so ShowRoom returns and the program goes on.
  EXPECT_FALSE(Run(kWinOpening, [] { ShowRoom(*Hero); }));
  std::wstring out = Output();
  std::wstring start =
      Scenery(HeroCell) +
      L"Зомби издаёт рёв и бросается на тебя, вытянув вперёд руки.\n";
  EXPECT_EQ(out.substr(0, start.size()), start);
  // The spoils step draws the room again, now with the corpse line, and the
  // view that started the battle adds nothing after it.
  std::wstring end = Scenery(HeroCell) + L"Здесь лежит труп: Зомби-сокамерник\n";
  // Guards the subtraction below, which is unsigned and would wrap around if the output were
  // shorter than the expected end.
  ASSERT_GE(out.size(), end.size());
  EXPECT_EQ(out.substr(out.size() - end.size()), end);
  EXPECT_EQ(HeroCell->occupant, nullptr);
}

// The key's line is expected twice: once from the view the battle draws after the win, and once
// from the view that started it, which lists the items when the battle returns.
TEST_F(RoomViewTest, ItemsAreListedAgainAfterABattleInTheirRoom) {
  HeroCell->occupant = ZombieCellmate;
  HeroCell->items[0] = Key;
  Hero->room = HeroCell;
  EXPECT_FALSE(Run(kWinOpening, [] { ShowRoom(*Hero); }));
  std::wstring end = Scenery(HeroCell) +
                     L"Здесь лежит труп: Зомби-сокамерник\n"
                     L"Здесь лежит ключ.\nЗдесь лежит ключ.\n";
  std::wstring out = Output();
  EXPECT_EQ(out.substr(out.size() - end.size()), end);
}

// The plain view names the ways out below the description, without the
// floor plan, and each way it names is a word that takes the hero there.
TEST_F(RoomViewTest, PlainViewNamesEveryDoorWithAWordThatGoesThere) {
  // The setting outlives the test's fixture, so it is turned off again at the end to give later
  // tests the normal view.
  UsePlainRoomView(true);
  Room* const rooms[] = {GratingCorridor, DraughtyCorridorWest,
                         DraughtyCorridorEast, StairsUpCorridor, LockedCell,
                         HeroCell, SecondCell, StairsDownCorridor,
                         BloodCorridor, LampCorridor, TortureRoom, ExitRoom};
  int locked = 0;
  for (Room* room : rooms) {
    std::wstring exits = ExitsLine(*room);
    // Corpse and item lines, if any, follow as usual.
    std::wstring view = L"\f" + room->title + L"\n" + room->description +
                        L"\n" + exits + L"\n";
    // Only the beginning is compared, as the room may add corpse and item lines below the exits.
    EXPECT_EQ(View(room).substr(0, view.size()), view);
    const std::wstring head = L"Выходы: ";
    ASSERT_EQ(exits.substr(0, head.size()), head);
    ASSERT_EQ(exits.back(), L'.');
    // The heading and full stop are cut off and a separator is added, so that each name ends in
    // one: "Выходы: вперёд, налево (заперто)." becomes "вперёд, налево (заперто), ".
    std::wstring rest = exits.substr(head.size());
    rest.pop_back();
    rest += L", ";
    // Every named way, in the order the game tests them.
    int way = 0;
    // Each pass takes the text up to the next separator and steps over its two characters. For
    // "назад, " the separator is at 5 and the next start is 7, the length, so the loop ends.
    for (size_t at = 0; at < rest.size();) {
      size_t end = rest.find(L", ", at);
      std::wstring name = rest.substr(at, end - at);
      at = end + 2;
      const std::wstring lockedMark = L" (заперто)";
      // The length is tested first because the subtraction in substr would wrap around for a
      // shorter name.
      bool saysLocked = name.size() > lockedMark.size() &&
                        name.substr(name.size() - lockedMark.size()) ==
                            lockedMark;
      if (saysLocked) name.resize(name.size() - lockedMark.size());
      while (way < 4 && room->exits[way] == nullptr) ++way;
      // Exits the room lacks have been skipped, so running out of them means the line names more
      // ways than there are.
      ASSERT_LT(way, 4) << name;
      Room* neighbour = room->exits[way++];
      EXPECT_EQ(saysLocked, !neighbour->isOpen) << name;
      // Adds 1 for a locked way and 0 for an open one.
      locked += saysLocked;
      // The previous name may have moved the hero, so he is put back before each walk.
      Hero->room = room;
      EXPECT_FALSE(Run("", [&] { GoCommand(ToUtf16(L"иди " + name)); }));
      // An open way must lead to the neighbour, and a locked one must leave the hero where he was.
      EXPECT_EQ(Hero->room, neighbour->isOpen ? neighbour : room) << name;
    }
    while (way < 4) EXPECT_EQ(room->exits[way++], nullptr);
  }
  EXPECT_EQ(locked, 1);  // the locked cell, from its corridor
  UsePlainRoomView(false);
}

}  // namespace
