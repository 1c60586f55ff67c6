/*
 * Fills in the game's records and ties a fighter to a room. Texts arrive by value and are moved
 * into the fields, while weapons and rooms are linked by plain pointers that the records never
 * free. A weapon's attack routine is settled once, at construction, from its slot and name.
 */
#include "world/entities.h"

#include <utility>

#include "combat/attacks.h"
#include "world/world.h"

namespace {

// Only slot 0 looks at the name, and the match is exact, case included. Any slot but 0 and 1, even
// -1, gives GunAttack.
AttackRoutine ChooseAttack(const std::wstring& name, int32_t slot) {
  if (slot == 0) return name == L"клыки" ? BiteAttack : PunchAttack;
  if (slot == 1) return ShivAttack;
  return GunAttack;
}

}  // namespace

// |attack| reads this->name because the parameter |name| has already been moved from.
Weapon::Weapon(std::wstring name, std::wstring description,
               std::wstring actionLabel, int32_t damage, int32_t ammo,
               bool burst, int32_t slot)
    : name(std::move(name)),
      description(std::move(description)),
      actionLabel(std::move(actionLabel)),
      damage(damage),
      ammo(ammo),
      burst(burst),
      slot(slot),
      attack(ChooseAttack(this->name, slot)) {}

Item::Item(std::wstring name, std::wstring description, std::wstring floorText)
    : name(std::move(name)),
      description(std::move(description)),
      floorText(std::move(floorText)) {}

Fighter::Fighter(std::wstring name, std::wstring battleIntro,
                 std::wstring deathText, int32_t health, int32_t skill,
                 int32_t accuracy, Weapon* startingWeapon)
    : name(std::move(name)),
      battleIntro(std::move(battleIntro)),
      deathText(std::move(deathText)),
      health(health),
      skill(skill),
      accuracy(accuracy) {
  // The weapon must exist and its slot must lie in 0..5. A weapon of slot 0 stays in hand but
  // gives up its place to Fists below.
  weapons[startingWeapon->slot] = startingWeapon;
  currentWeapon = startingWeapon;
  // After the starting weapon: slot 0 is always the fists.
  weapons[0] = Fists;
}

Room::Room(std::wstring title, std::wstring description, std::wstring picture)
    : title(std::move(title)),
      description(std::move(description)),
      picture(std::move(picture)) {}

// The name is copied, so it outlasts the deletion of the fighter.
void PlaceOccupant(Fighter* fighter, Room* room) {
  fighter->room = room;
  room->occupant = fighter;
  room->corpseName = fighter->name;
}
