#include "explore/room_view.h"

#include <gtest/gtest.h>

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

TEST_F(RoomViewTest, ItemLinesInSlotOrderAfterTheCorpse) {
  Item spoon(L"ложка", L"", L"Здесь лежит ложка.\n");
  BloodCorridor->items[2] = Key;
  BloodCorridor->items[0] = &spoon;
  EXPECT_EQ(View(BloodCorridor), Scenery(BloodCorridor) +
                                     L"Здесь лежит труп: Охранник\n"
                                     L"Здесь лежит ложка.\nЗдесь лежит ключ.\n");
  BloodCorridor->items[0] = nullptr;
  EXPECT_EQ(View(TortureRoom), Scenery(TortureRoom) + L"Здесь лежит ключ.\n");
}

TEST_F(RoomViewTest, AnOccupantStartsABattleAndHidesTheCorpseLine) {
  HeroCell->occupant = ZombieCellmate;
  Hero->room = HeroCell;
  EXPECT_FALSE(Run(kWinOpening, [] { ShowRoom(*Hero); }));
  std::wstring out = Output();
  std::wstring start =
      Scenery(HeroCell) +
      L"Зомби издаёт рёв и бросается на тебя, вытянув вперёд руки.\n";
  EXPECT_EQ(out.substr(0, start.size()), start);
  // The spoils step draws the room again, now with the corpse line, and the
  // view that started the battle adds nothing after it.
  std::wstring end = Scenery(HeroCell) + L"Здесь лежит труп: Зомби-сокамерник\n";
  ASSERT_GE(out.size(), end.size());
  EXPECT_EQ(out.substr(out.size() - end.size()), end);
  EXPECT_EQ(HeroCell->occupant, nullptr);
}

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

}  // namespace
