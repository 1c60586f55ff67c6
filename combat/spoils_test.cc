/*
 * Plays the looting of a beaten guard against a scripted console and checks both the text printed
 * and the world left behind. The fixture puts the hero in the guard's corridor and runs the loot;
 * each test first arranges the hero's slot 2 and the pistol's cartridges, which together decide
 * the branch taken. Most of the expected text ends with the same pause and redrawn room.
 */
#include "combat/spoils.h"

#include <gtest/gtest.h>

#include "tests/game_fixture.h"
#include "world/world.h"

namespace {

class SpoilsTest : public GameTest {
 protected:
  // Loots the patrolling guard in its corridor.
  std::wstring LootPatrolGuard() {
    Hero->room = DraughtyCorridorEast;
    // The input is empty because looting reads no answer; false means the run did not finish by
    // ending the game.
    EXPECT_FALSE(Run("", [] { CollectSpoils(*Hero, *PatrolGuard); }));
    return Output();
  }
  // The pause, then the corridor drawn again with its corpse.
  std::wstring After() {
    return kPause + Scenery(DraughtyCorridorEast) +
           L"Здесь лежит труп: Охранник\n";
  }
};

TEST_F(SpoilsTest, AnEmptySlotTakesTheVeryWeapon) {
  // Ammo is not looked at when the slot is free, so even an overdrawn pistol passes.
  for (int32_t ammo : {10, 0, -1}) {
    // Looting destroys the guard, so each pass needs the world built anew.
    SetUp();
    PatrolPistol->ammo = ammo;
    Weapon* pistol = PatrolPistol;
    EXPECT_EQ(LootPatrolGuard(),
              L"Ты забрал с тела Охранника: парабеллум\n" + After());
    EXPECT_EQ(Hero->weapons[2], pistol);
    EXPECT_EQ(pistol->ammo, ammo);
    EXPECT_EQ(pistol->actionLabel, L"Выстрелить из парабеллума");
    EXPECT_EQ(Hero->currentWeapon, Fists);  // loot never goes into the hand
    EXPECT_EQ(PatrolGuard, nullptr);       // the guard is gone
    EXPECT_EQ(DraughtyCorridorEast->occupant, nullptr);
    EXPECT_EQ(DraughtyCorridorEast->corpseName, L"Охранник");
    TearDown();
  }
}

TEST_F(SpoilsTest, AFilledSlotTakesTheCartridgesAndDestroysTheWeapon) {
  struct Case {
    int32_t left;
    const wchar_t* line;
  };
  const Case cases[] = {
      {7, L"Ты забрал с тела Охранника 7 патронов для парабеллума\n"},
      // The last cartridge is still one to take.
      {1, L"Ты забрал с тела Охранника 1 патронов для парабеллума\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left);
    SetUp();
    Hero->weapons[2] = SleeperPistol;
    // With 4 here and 7 left in the guard's pistol the hero ends with 11.
    SleeperPistol->ammo = 4;
    PatrolPistol->ammo = c.left;
    EXPECT_EQ(LootPatrolGuard(), c.line + After());
    EXPECT_EQ(SleeperPistol->ammo, 4 + c.left);
    EXPECT_EQ(PatrolPistol, nullptr);
    EXPECT_EQ(Hero->currentWeapon, Fists);
    TearDown();
  }
}

TEST_F(SpoilsTest, NothingPassesFromAnEmptyOrOverdrawnWeapon) {
  for (int32_t ammo : {0, -1, -5}) {
    SetUp();
    Hero->weapons[2] = SleeperPistol;
    PatrolPistol->ammo = ammo;
    EXPECT_EQ(LootPatrolGuard(), After());  // the screen stays empty
    EXPECT_NE(PatrolPistol, nullptr);      // not destroyed
    EXPECT_EQ(PatrolPistol->ammo, ammo);
    // Still the starting 10: adding the -5 would have left 5.
    EXPECT_EQ(SleeperPistol->ammo, 10);
    EXPECT_EQ(PatrolGuard, nullptr);
    TearDown();
  }
}

TEST_F(SpoilsTest, AGuardBackOnItsFistsLeavesItsPistolBehind) {
  // Only the weapon in hand is looted. Fists belong to slot 0, which the hero already fills with
  // the same record, and their 0 ammo keeps that shared record from being destroyed.
  PatrolGuard->currentWeapon = Fists;
  PatrolPistol->ammo = -1;
  EXPECT_EQ(LootPatrolGuard(), After());
  EXPECT_EQ(Hero->weapons[2], nullptr);
  EXPECT_EQ(Hero->weapons[0], Fists);
  EXPECT_EQ(Fists->ammo, 0);
}

TEST_F(SpoilsTest, GoingBackIntoALootedRoomStartsNoBattle) {
  LootPatrolGuard();
  Hero->room = HeroCell;
  HeroCell->occupant = nullptr;
  EXPECT_TRUE(Play("иди вперед\n"));
  std::wstring out = Output();
  EXPECT_EQ(out.find(L"ЕЗ"), std::wstring::npos);
  // The prompt right after the corpse line shows the game waiting for an ordinary command.
  EXPECT_NE(out.find(Scenery(DraughtyCorridorEast) +
                     L"Здесь лежит труп: Охранник\n" + kPrompt),
            std::wstring::npos);
}

}  // namespace
