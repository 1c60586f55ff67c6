// The one fixed world of the game, built once at start-up.
#ifndef POBEG_WORLD_WORLD_H_
#define POBEG_WORLD_WORLD_H_

#include "world/entities.h"

extern Weapon* Fists;
extern Weapon* Shiv;
extern Weapon* PatrolPistol;
extern Weapon* SleeperPistol;
extern Weapon* DoorPistol;

extern Fighter* ZombieCellmate;
extern Fighter* PatrolGuard;
extern Fighter* SleepingGuard;
extern Fighter* DoorGuard;
extern Fighter* Hero;

extern Room* GratingCorridor;
extern Room* DraughtyCorridorWest;
extern Room* DraughtyCorridorEast;
extern Room* StairsUpCorridor;
extern Room* LockedCell;
extern Room* HeroCell;
extern Room* SecondCell;
extern Room* StairsDownCorridor;
extern Room* BloodCorridor;
extern Room* LampCorridor;
extern Room* TortureRoom;
extern Room* ExitRoom;

extern Item* Key;

// Creates every record once and puts the hero into its cell.
void BuildWorld();

// Destruction of a looted enemy or of a pistol whose cartridges were taken;
// the world forgets its reference to the record.
void DestroyWeapon(Weapon* weapon);
void DestroyFighter(Fighter* fighter);

// Frees every record that still exists, so that a test can build a fresh
// world. The game itself keeps its world until the process ends.
void ReleaseWorld();

#endif  // POBEG_WORLD_WORLD_H_
