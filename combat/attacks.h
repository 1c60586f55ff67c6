// Single blows, kicks and shots: each draws twice, writes one line and on a
// hit lowers the defender's health.
#ifndef POBEG_COMBAT_ATTACKS_H_
#define POBEG_COMBAT_ATTACKS_H_

#include <cstdint>

struct Fighter;

void BiteAttack(Fighter& attacker, Fighter& defender);
void PunchAttack(Fighter& attacker, Fighter& defender);
void ShivAttack(Fighter& attacker, Fighter& defender);
void KickAttack(Fighter& attacker, Fighter& defender);
void GunAttack(Fighter& attacker, Fighter& defender);

// A damage roll for range |range| (at least 1).
int32_t RollDamage(int32_t range);

#endif  // POBEG_COMBAT_ATTACKS_H_
