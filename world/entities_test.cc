#include "world/entities.h"

#include <gtest/gtest.h>

#include "console/codec.h"
#include "combat/attacks.h"
#include "combat/battle.h"
#include "combat/weapon_menu.h"
#include "explore/movement.h"
#include "explore/room_view.h"
#include "tests/game_fixture.h"
#include "world/world.h"

namespace {

// A fresh game: the Fighter constructor needs Fists, and the battle and the
// room view a hero.
using EntitiesTest = GameTest;

TEST(WeaponTest, AttackIsChosenBySlotAndForSlotZeroByName) {
  struct Case {
    const wchar_t* name;
    int32_t slot;
    AttackRoutine attack;
  };
  const Case cases[] = {
      {L"клыки", 0, BiteAttack},  {L"клыки", 1, ShivAttack},
      {L"клыки", 2, GunAttack},   {L"Клыки", 0, PunchAttack},
      {L"клыки ", 0, PunchAttack}, {L"клык", 0, PunchAttack},
      {L"кулаки", 0, PunchAttack}, {L"заточка", 1, ShivAttack},
      {L"x", 6, GunAttack},       {L"x", 100, GunAttack},
      {L"x", -1, GunAttack},
  };
  for (const Case& c : cases) {
    Weapon weapon(c.name, L"d", L"a", 4, 0, false, c.slot);
    EXPECT_EQ(weapon.attack, c.attack) << c.slot;
  }
}

// What the battle shows of the weapon in hand: its action in the battle
// menu, its slot and name in the weapon menu, never its description. Its
// damage, cartridges and burst show in the attack lines (attacks_test.cc).
TEST_F(EntitiesTest, TheBattleShowsTheWeaponInHandByLabelSlotAndName) {
  Weapon crowbar(L"лом", L"тяжёлый и ржавый", L"ударить ломом", 7, -3, true,
                 4);
  Hero->weapons[4] = &crowbar;
  Hero->currentWeapon = &crowbar;
  EXPECT_TRUE(Run("в\n4\n", [] { RunBattle(*Hero, *ZombieCellmate); }));
  const std::wstring out = Output();
  EXPECT_NE(out.find(L"\na) ударить ломом\nб) "), std::wstring::npos) << out;
  EXPECT_NE(out.find(L"\n3) -Пусто-\n4) лом\n5) -Пусто-\n"),
            std::wstring::npos);
  EXPECT_NE(out.find(L"Теперь ты вооружён: лом\n"), std::wstring::npos);
  EXPECT_EQ(out.find(L"тяжёлый"), std::wstring::npos);
  Hero->weapons[4] = nullptr;
}

// A new fighter, as the weapon menu shows its slots: the fists in slot 0,
// the starting weapon in its own slot unless that is 0 (a beast's claws are
// its fists), nothing else; in hand, the starting weapon.
TEST_F(EntitiesTest, ANewFighterHoldsItsFistsAndItsStartingWeapon) {
  Weapon knife(L"нож", L"", L"", 6, 0, false, 1);
  Weapon claws(L"когти", L"", L"", 4, 0, false, 0);
  struct Case {
    Weapon* starting;
    const wchar_t* slot1;
  };
  for (const Case& c : {Case{Fists, L"1) -Пусто-"}, Case{&knife, L"1) нож"},
                        Case{&claws, L"1) -Пусто-"}}) {
    SCOPED_TRACE(testing::PrintToString(c.starting->name));
    Fighter fighter(L"f", L"i", L"d", 5, 2, 3, c.starting);
    EXPECT_FALSE(Run("9\n", [&] { ChooseWeapon(fighter); }));
    EXPECT_NE(Output().find(L"\n0) кулаки\n" + std::wstring(c.slot1) +
                            L"\n2) -Пусто-\n3) -Пусто-\n4) -Пусто-\n"
                            L"5) -Пусто-\n"),
              std::wstring::npos);
    EXPECT_EQ(fighter.currentWeapon, c.starting);
  }
}

// A room made from its texts alone shows them and nothing more, has no way
// out, and lets the hero in once a way leads there.
TEST_F(EntitiesTest, ANewRoomShowsItsTextsAloneAndIsOpen) {
  Room closet(L"Чулан.", L"Пыльно.", L"план");
  const std::wstring view = kCls + L"план\nЧулан.\nПыльно.\n";
  Hero->room = &closet;
  EXPECT_FALSE(Run("", [] { ShowRoom(*Hero); }));
  EXPECT_EQ(Output(), view);
  EXPECT_EQ(ExitsLine(closet), L"Выходов нет.");
  for (const wchar_t* line :
       {L"иди вперед", L"иди назад", L"иди направо", L"иди налево"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(line)));
    EXPECT_FALSE(Run("", [&] { GoCommand(ToUtf16(line)); }));
    EXPECT_EQ(Output(), view + L"Дальше некуда идти.\n");
  }
  Hero->room = HeroCell;
  HeroCell->exits[South] = &closet;
  EXPECT_FALSE(Run("", [] { GoCommand(u"иди назад"); }));
  EXPECT_EQ(Output(), view);
  EXPECT_EQ(Hero->room, &closet);
  HeroCell->exits[South] = nullptr;
  Hero->room = HeroCell;
}

TEST_F(EntitiesTest, PlaceOccupantPreparesACorpseNameThatOutlivesTheEnemy) {
  Room room(L"t", L"d", L"p");
  auto* enemy = new Fighter(L"Враг", L"", L"", 1, 1, 1, Fists);
  PlaceOccupant(enemy, &room);
  EXPECT_EQ(room.occupant, enemy);
  EXPECT_EQ(enemy->room, &room);
  delete enemy;
  EXPECT_EQ(room.corpseName, L"Враг");
}

}  // namespace
