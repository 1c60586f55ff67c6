/*
 * Resolves one attack between two fighters, from the random draws to the printed line and the lost
 * health. The melee routines differ in their damage range and wording and share MeleeAttack, where
 * skill decides the hit; GunAttack rolls against the shooter's accuracy instead. Draws come from
 * one shared sequence, so an extra or missing draw changes every later outcome. Health may drop
 * below 0 here, and the battle loop checks for death.
 */
#include "combat/attacks.h"

#include "combat/random.h"
#include "console/console.h"
#include "world/entities.h"

namespace {

// What a melee blow says when it lands and when it misses.
struct BlowTexts {
  const wchar_t* hit1;
  // The second part opens with а, the case ending that completes the defender's name: Охранник is
  // printed as Охранника.
  const wchar_t* hit2;
  const wchar_t* miss1;
  const wchar_t* miss2;
};

const BlowTexts kPunch = {L" бьёт ", L"а кулаком и наносит ему ",
                          L" пытается ударить ", L"а, но тот блокирует удар."};
const BlowTexts kBite = {L" кусает ", L"а и наносит ему ", L" пытается укусить ",
                         L"а, но тот отбрасывает его от себя."};
const BlowTexts kShiv = {L" бьёт ", L"а заточкой и наносит ему ",
                         L" пытается ударить ",
                         L"а заточкой, но тот блокирует удар."};
const BlowTexts kKick = {L" бьёт ", L"а ногой и наносит ему ",
                         L" пытается ударить ",
                         L"а ногой, но тот блокирует удар."};

void MeleeAttack(Fighter& attacker, Fighter& defender, int32_t range,
                 const BlowTexts& texts) {
  int32_t margin = attacker.skill - defender.skill;
  // Without this floor the remainder below could divide by 0. A margin of 1 always rolls 0, so an
  // attacker less than two points ahead in skill never lands a blow.
  if (margin < 1) margin = 1;
  // Both draws come first, whatever the outcome.
  int32_t hitRoll = NextRandom() % margin;
  int32_t damage = RollDamage(range);
  if (hitRoll != 0) {
    PrintLine(attacker.name, texts.hit1, defender.name, texts.hit2, damage,
              L" единиц урона.");
    defender.health -= damage;
  } else {
    PrintLine(attacker.name, texts.miss1, defender.name, texts.miss2);
  }
}

}  // namespace

int32_t RollDamage(int32_t range) {
  int32_t damage = NextRandom() % range;
  // Lifts the weakest rolls: for range 10, a 0 becomes 5 and a 1 becomes 6, while 2 to 9 stay.
  if (damage <= 1) damage += range / 2;
  return damage;
}

void PunchAttack(Fighter& attacker, Fighter& defender) {
  MeleeAttack(attacker, defender, attacker.currentWeapon->damage, kPunch);
}

void BiteAttack(Fighter& attacker, Fighter& defender) {
  MeleeAttack(attacker, defender, attacker.currentWeapon->damage, kBite);
}

void ShivAttack(Fighter& attacker, Fighter& defender) {
  MeleeAttack(attacker, defender, attacker.currentWeapon->damage, kShiv);
}

void KickAttack(Fighter& attacker, Fighter& defender) {
  MeleeAttack(attacker, defender, 4, kKick);
}

void GunAttack(Fighter& attacker, Fighter& defender) {
  Weapon& weapon = *attacker.currentWeapon;
  int32_t hitRoll = NextRandom() % attacker.accuracy;
  int32_t damage = RollDamage(weapon.damage);
  const wchar_t* shot = weapon.burst ? L" выпускает очередь из " : L" стреляет из ";
  int32_t cartridges = weapon.burst ? 5 : 1;
  if (hitRoll != 0) {
    PrintLine(attacker.name, shot, weapon.name, L"а в ", defender.name,
              L"а и наносит ему ", damage, L" единиц урона.");
    defender.health -= damage;
    // Can go below 0, which EnemyTurn takes as out of cartridges.
    weapon.ammo -= cartridges;
  } else {
    PrintLine(attacker.name, shot, weapon.name, L"а в ", defender.name,
              L"а, но промахивается.");
  }
}
