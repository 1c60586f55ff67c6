// The four kinds of record that hold the whole game state.
#ifndef POBEG_WORLD_ENTITIES_H_
#define POBEG_WORLD_ENTITIES_H_

#include <cstdint>
#include <string>

struct Fighter;
struct Room;

using AttackRoutine = void (*)(Fighter& attacker, Fighter& defender);

struct Weapon {
  Weapon(std::wstring name, std::wstring description, std::wstring actionLabel,
         int32_t damage, int32_t ammo, bool burst, int32_t slot);

  std::wstring name;
  std::wstring description;  // kept, never shown
  std::wstring actionLabel;
  int32_t damage;
  int32_t ammo;
  bool burst;
  int32_t slot;
  // Must stay declared after |name|: members are initialised in declaration order, and the
  // constructor reads |name| to choose the routine.
  AttackRoutine attack;
};

struct Item {
  Item(std::wstring name, std::wstring description, std::wstring floorText);

  std::wstring name;
  std::wstring description;
  std::wstring floorText;  // carries its own line feed
  int32_t state = 0;
};

inline constexpr int kWeaponSlots = 6;
inline constexpr int kItemSlots = 3;

struct Fighter {
  // Reads Fists, which must exist already.
  Fighter(std::wstring name, std::wstring battleIntro, std::wstring deathText,
          int32_t health, int32_t skill, int32_t accuracy,
          Weapon* startingWeapon);

  std::wstring name;
  std::wstring battleIntro;
  std::wstring deathText;
  int32_t health;
  int32_t skill;
  int32_t accuracy;
  // Indexed by Weapon::slot, null where empty. Deleting a fighter does not free its weapons.
  Weapon* weapons[kWeaponSlots] = {};
  // May be absent from |weapons|: a starting weapon of slot 0 is in hand while that slot holds
  // Fists.
  Weapon* currentWeapon = nullptr;
  Item* inventory[kItemSlots] = {};
  Room* room = nullptr;
};

// The values are the indices into Room::exits.
enum Direction { North = 0, South = 1, East = 2, West = 3 };

struct Room {
  Room(std::wstring title, std::wstring description, std::wstring picture);

  std::wstring title;
  std::wstring description;
  std::wstring picture;
  bool isOpen = true;
  Fighter* occupant = nullptr;
  // Set while the occupant still lives, so a name here does not by itself mean a corpse.
  std::wstring corpseName;
  Item* items[kItemSlots] = {};
  // Null where there is no way. Each exit is one-way, so the neighbour needs its own exit back.
  Room* exits[4] = {};
};

// Links both sides, but does not unlink the fighter's earlier room or the room's earlier occupant.
void PlaceOccupant(Fighter* fighter, Room* room);

#endif  // POBEG_WORLD_ENTITIES_H_
