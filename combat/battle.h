// A turn-based duel between the hero and the enemy in the hero's room.
#ifndef POBEG_COMBAT_BATTLE_H_
#define POBEG_COMBAT_BATTLE_H_

struct Fighter;

// Returns only after a victory, when the enemy no longer exists; a defeat
// ends the game.
void RunBattle(Fighter& hero, Fighter& enemy);

void EnemyTurn(Fighter& enemy, Fighter& hero);

#endif  // POBEG_COMBAT_BATTLE_H_
