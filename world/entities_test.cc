#include "world/entities.h"

#include <gtest/gtest.h>

#include "combat/attacks.h"
#include "tests/game_fixture.h"
#include "world/world.h"

namespace {

using EntitiesTest = GameTest;  // the Fighter constructor needs Fists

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

TEST(WeaponTest, ConstructorStoresEveryField) {
  Weapon weapon(L"n", L"d", L"a", 7, -3, true, 4);
  EXPECT_EQ(weapon.name, L"n");
  EXPECT_EQ(weapon.description, L"d");
  EXPECT_EQ(weapon.actionLabel, L"a");
  EXPECT_EQ(weapon.damage, 7);
  EXPECT_EQ(weapon.ammo, -3);
  EXPECT_TRUE(weapon.burst);
  EXPECT_EQ(weapon.slot, 4);
}

TEST_F(EntitiesTest, FighterSlotLayout) {
  Weapon shiv(L"s", L"", L"", 6, 0, false, 1);
  Weapon claws(L"когти", L"", L"", 4, 0, false, 0);
  struct Case {
    Weapon* starting;
    Weapon* slot1;
  };
  for (const Case& c : {Case{Fists, nullptr}, Case{&shiv, &shiv},
                        Case{&claws, nullptr}}) {
    Fighter fighter(L"f", L"i", L"d", 5, 2, 3, c.starting);
    EXPECT_EQ(fighter.weapons[0], Fists);
    EXPECT_EQ(fighter.weapons[1], c.slot1);
    EXPECT_EQ(fighter.currentWeapon, c.starting);
    for (int i = 2; i < kWeaponSlots; ++i) EXPECT_EQ(fighter.weapons[i], nullptr);
    for (Item* item : fighter.inventory) EXPECT_EQ(item, nullptr);
    EXPECT_EQ(fighter.room, nullptr);
    EXPECT_EQ(fighter.health, 5);
    EXPECT_EQ(fighter.skill, 2);
    EXPECT_EQ(fighter.accuracy, 3);
  }
}

TEST(RoomTest, NewRoomIsOpenAndEmpty) {
  Room room(L"t", L"d", L"p");
  EXPECT_TRUE(room.isOpen);
  EXPECT_EQ(room.occupant, nullptr);
  EXPECT_EQ(room.corpseName, L"");
  for (Item* item : room.items) EXPECT_EQ(item, nullptr);
  for (Room* exit : room.exits) EXPECT_EQ(exit, nullptr);
}

TEST(ItemTest, NewItemHasStateZero) {
  Item item(L"n", L"d", L"f\n");
  EXPECT_EQ(item.state, 0);
  EXPECT_EQ(item.floorText, L"f\n");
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
