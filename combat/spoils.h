// The loot of a won battle: the enemy's weapon in hand, or its cartridges.
#ifndef POBEG_COMBAT_SPOILS_H_
#define POBEG_COMBAT_SPOILS_H_

struct Fighter;

// Destroys the enemy, empties the room's occupant and draws the room again.
void CollectSpoils(Fighter& hero, Fighter& enemy);

#endif  // POBEG_COMBAT_SPOILS_H_
