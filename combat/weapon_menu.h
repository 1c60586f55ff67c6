// Option в of a battle: put another of the hero's weapons in hand.
#ifndef POBEG_COMBAT_WEAPON_MENU_H_
#define POBEG_COMBAT_WEAPON_MENU_H_

struct Fighter;

void ChooseWeapon(Fighter& hero);

#endif  // POBEG_COMBAT_WEAPON_MENU_H_
