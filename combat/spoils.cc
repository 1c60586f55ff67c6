#include "combat/spoils.h"

#include "console/console.h"
#include "explore/room_view.h"
#include "world/entities.h"
#include "world/world.h"

void CollectSpoils(Fighter& hero, Fighter& enemy) {
  Weapon* weapon = enemy.currentWeapon;
  int32_t slot = weapon->slot;
  if (hero.weapons[slot] == nullptr) {
    // The very record passes, with its cartridges as they stand; the hand
    // stays as it was.
    hero.weapons[slot] = weapon;
    PrintLine(L"Ты забрал с тела ", enemy.name, L"а: ", weapon->name);
    enemy.weapons[slot] = nullptr;
    enemy.currentWeapon = nullptr;
  } else if (weapon->ammo > 0) {
    hero.weapons[slot]->ammo += weapon->ammo;
    PrintLine(L"Ты забрал с тела ", enemy.name, L"а ", weapon->ammo,
              L" патронов для ", weapon->name, L"а");
    enemy.weapons[slot] = nullptr;
    DestroyWeapon(weapon);
    enemy.currentWeapon = nullptr;
  }
  // An empty or overdrawn weapon gives nothing and stays where it is.
  DestroyFighter(&enemy);
  hero.room->occupant = nullptr;
  Pause();
  ShowRoom(hero);
}
