/*
 * Checks attacks against exact numbers by restarting the random sequence before each one, so that
 * hits, damage and wording are all predictable. The first test pins the sequence itself, and the
 * expected values in the others are worked out from its first draws. The table tests build new
 * fighters for each row, so damage does not carry over from one row to the next.
 */
#include "combat/attacks.h"

#include <gtest/gtest.h>

#include "combat/random.h"
#include "tests/game_fixture.h"
#include "world/world.h"

namespace {

// If this fails, the hits and damage expected below fail with it, so look here first.
TEST(RandomTest, FixedSequenceFromTheStart) {
  RestartRandom();
  for (int32_t expected : {41, 18467, 6334, 26500, 19169, 15724}) {
    EXPECT_EQ(NextRandom(), expected);
  }
}

TEST(RandomTest, DamageRolls) {
  // The second draw from the start is 18467.
  struct Case {
    int32_t range, damage;
  };
  // 18467 % 2 is 1, a low roll, so half the range is added and gives 2. Range 1 can only give 0,
  // while 18467 % 10 is 7 and stays as it is.
  const Case cases[] = {{1, 0}, {2, 2}, {3, 2}, {4, 3}, {6, 5}, {10, 7}};
  for (const Case& c : cases) {
    RestartRandom();
    // Drops 41, the draw an attack spends on the hit, so that RollDamage gets the same number as
    // in a real attack.
    NextRandom();
    EXPECT_EQ(RollDamage(c.range), c.damage) << c.range;
  }
}

class AttacksTest : public GameTest {
 protected:
  // The draws are 41 and 18467 for the attack, then 6334.
  std::wstring Attack(AttackRoutine routine, Fighter& attacker,
                      Fighter& defender) {
    RestartRandom();
    routine(attacker, defender);
    // A third draw of 6334 proves the count on a miss as well as on a hit.
    EXPECT_EQ(NextRandom(), 6334) << "an attack draws exactly twice";
    return Output();
  }
};

TEST_F(AttacksTest, MeleeHitsAndMisses) {
  // The first number is the damage range, the second the cartridges, which melee attacks do not
  // touch.
  Weapon claws(L"клыки", L"", L"", 4, 0, false, 0);
  Weapon shiv(L"заточка", L"", L"", 6, 0, false, 1);
  struct Case {
    AttackRoutine routine;
    Weapon* weapon;
    int32_t attackerSkill, defenderSkill;
    const wchar_t* line;
    int32_t health;
  };
  const Case cases[] = {
      // margin 6: 41 % 6 lands; 18467 % 4 = 3
      {PunchAttack, Fists, 10, 4,
       L"Сторвен бьёт Охранника кулаком и наносит ему 3 единиц урона.\n", 12},
      // margin raised to 1: never lands
      {PunchAttack, Fists, 2, 10,
       L"Сторвен пытается ударить Охранника, но тот блокирует удар.\n", 15},
      {BiteAttack, &claws, 10, 2,
       L"Сторвен кусает Охранника и наносит ему 3 единиц урона.\n", 12},
      // margin 41: 41 % 41 = 0 misses
      {BiteAttack, &claws, 43, 2,
       L"Сторвен пытается укусить Охранника, но тот отбрасывает его от себя.\n",
       15},
      // 18467 % 6 = 5
      {ShivAttack, &shiv, 10, 4,
       L"Сторвен бьёт Охранника заточкой и наносит ему 5 единиц урона.\n", 10},
      {ShivAttack, &shiv, 5, 4,
       L"Сторвен пытается ударить Охранника заточкой, но тот блокирует удар.\n",
       15},
      // the kick's range is 4 whatever is in hand
      {KickAttack, PatrolPistol, 10, 4,
       L"Сторвен бьёт Охранника ногой и наносит ему 3 единиц урона.\n", 12},
      {KickAttack, Fists, 4, 4,
       L"Сторвен пытается ударить Охранника ногой, но тот блокирует удар.\n",
       15},
  };
  for (const Case& c : cases) {
    // The numbers are health, skill and accuracy. The accuracy of 10 plays no part in a melee
    // attack.
    Fighter attacker(L"Сторвен", L"", L"", 60, c.attackerSkill, 10, c.weapon);
    Fighter defender(L"Охранник", L"", L"", 15, c.defenderSkill, 6, Fists);
    EXPECT_EQ(Attack(c.routine, attacker, defender), c.line);
    EXPECT_EQ(defender.health, c.health);
    EXPECT_EQ(attacker.health, 60);
  }
}

TEST_F(AttacksTest, ShotsSpendCartridgesOnlyWhenTheyHit) {
  struct Case {
    int32_t accuracy, ammo;
    bool burst;
    const wchar_t* line;
    int32_t health, ammoAfter;
  };
  // The rows with 0 and 3 cartridges show that a shot is not held back by a low count: a single
  // shot takes 0 to -1, and a burst, which costs 5, takes 3 to -2.
  const Case cases[] = {
      // 41 % 10 hits; 18467 % 10 = 7
      {10, 10, false,
       L"Охранник стреляет из парабеллума в Сторвена и наносит ему 7 единиц "
       L"урона.\n",
       53, 9},
      {10, 0, false,
       L"Охранник стреляет из парабеллума в Сторвена и наносит ему 7 единиц "
       L"урона.\n",
       53, -1},
      {10, 3, true,
       L"Охранник выпускает очередь из парабеллума в Сторвена и наносит ему 7 "
       L"единиц урона.\n",
       53, -2},
      // 41 % 41 = 0: a miss; accuracy 1 never hits
      {41, 10, false,
       L"Охранник стреляет из парабеллума в Сторвена, но промахивается.\n", 60,
       10},
      {1, 5, true,
       L"Охранник выпускает очередь из парабеллума в Сторвена, но "
       L"промахивается.\n",
       60, 5},
  };
  for (const Case& c : cases) {
    // Made anew for each row, because a hit changes the weapon's own cartridge count.
    Weapon pistol(L"парабеллум", L"", L"", 10, c.ammo, c.burst, 2);
    Fighter attacker(L"Охранник", L"", L"", 15, 4, c.accuracy, &pistol);
    Fighter defender(L"Сторвен", L"", L"", 60, 10, 10, Fists);
    EXPECT_EQ(Attack(GunAttack, attacker, defender), c.line);
    EXPECT_EQ(defender.health, c.health);
    EXPECT_EQ(pistol.ammo, c.ammoAfter);
  }
}

// The blow deals 3 to a defender with 2 health: the line reports the full 3, not the 2 that were
// left, and health ends at -1 instead of stopping at 0. Announcing the death is left to the
// battle.
TEST_F(AttacksTest, AKillingBlowIsWrittenLikeAnyOther) {
  Fighter attacker(L"Сторвен", L"", L"", 60, 10, 10, Fists);
  Fighter defender(L"Охранник", L"", L"", 2, 4, 6, Fists);
  EXPECT_EQ(Attack(PunchAttack, attacker, defender),
            L"Сторвен бьёт Охранника кулаком и наносит ему 3 единиц урона.\n");
  EXPECT_EQ(defender.health, -1);
}

}  // namespace
