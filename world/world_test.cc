/*
 * Checks the freshly built world as a whole: its map, floor plans, enemies and items. The map is
 * tested as a graph through the exits, first for ways back and then for what can be reached from
 * the start. The plans are then held against the same exits by finding the marker in each picture.
 * The remaining tests cover who holds what, and that destroying a record clears its global.
 */
#include "world/world.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/game_fixture.h"

namespace {

using WorldTest = GameTest;

// Built on each call because the globals get their values only when the world is built; a constant
// filled at program start would hold nulls.
std::vector<Room*> AllRooms() {
  return {GratingCorridor, DraughtyCorridorWest, DraughtyCorridorEast,
          StairsUpCorridor, LockedCell,          HeroCell,
          SecondCell,      StairsDownCorridor,   BloodCorridor,
          LampCorridor,    TortureRoom,          ExitRoom};
}

// Leaves out the hero, who is not the occupant of any room at the start.
std::vector<Fighter*> Enemies() {
  return {ZombieCellmate, PatrolGuard, SleepingGuard, DoorGuard};
}

Direction Opposite(Direction d) {
  switch (d) {
    case North: return South;
    case South: return North;
    case East: return West;
    case West: return East;
  }
  // Reached only for a value outside the four directions.
  return d;
}

const wchar_t kMarker[] = L"ТЫ ЗДЕСЬ";

// Where the marker stands as the plan is shown, tabs expanded: each time it
// is found, its line and column (both from 1) are added.
struct Place {
  int line, column;
};
// Each line is expanded before the search, so columns are those on the screen. In BloodCorridor's
// line the marker is at position 3 of the raw text, but the leading tab fills eight columns, so it
// is found at position 10 and reported as column 11.
std::vector<Place> MarkerPlaces(const std::wstring& picture) {
  std::vector<Place> places;
  int line = 1;
  size_t start = 0;
  for (size_t end; (end = picture.find(L'\n', start)) != std::wstring::npos;
       start = end + 1, ++line) {
    std::wstring shown = ExpandTabs(picture.substr(start, end - start));
    for (size_t at = shown.find(kMarker); at != std::wstring::npos;
         at = shown.find(kMarker, at + 1)) {
      places.push_back({line, static_cast<int>(at) + 1});
    }
  }
  return places;
}

// Link sets one direction at a time, so a forgotten or mistyped return link would show up here.
TEST_F(WorldTest, EveryExitLeadsBack) {
  for (Room* room : AllRooms()) {
    for (Direction d : {North, South, East, West}) {
      Room* next = room->exits[d];
      if (next == nullptr) continue;
      SCOPED_TRACE(testing::Message() << room->description << " " << d);
      EXPECT_EQ(next->exits[Opposite(d)], room);
    }
  }
}

TEST_F(WorldTest, EveryRoomButTheLockedCellIsReachableFromTheStart) {
  EXPECT_EQ(Hero->room, HeroCell);
  std::set<Room*> reached = {Hero->room};
  std::vector<Room*> todo = {Hero->room};
  while (!todo.empty()) {
    Room* room = todo.back();
    todo.pop_back();
    for (Room* next : room->exits) {
      // The order matters: null is ruled out before |isOpen| is read, and a closed room is never
      // inserted. |second| is true only for a room not seen before.
      if (next != nullptr && next->isOpen && reached.insert(next).second) {
        todo.push_back(next);
      }
    }
  }
  for (Room* room : AllRooms()) {
    SCOPED_TRACE(room->description);
    EXPECT_EQ(reached.count(room), room == LockedCell ? 0u : 1u);
    EXPECT_EQ(room->isOpen, room != LockedCell);
  }
  // Locked, but behind a door the hero can walk up to.
  bool door = false;
  // LockedCell itself is not in |reached|, so a hit means that an open, reachable room has an exit
  // to it; DraughtyCorridorWest does, to the south.
  for (Room* room : reached) {
    for (Room* next : room->exits) door = door || next == LockedCell;
  }
  EXPECT_TRUE(door);
}

TEST_F(WorldTest, EachPlanHasOneMarkerInItsRoomsPlace) {
  for (Room* room : AllRooms()) {
    SCOPED_TRACE(room->description);
    if (room == LockedCell) {
      EXPECT_EQ(room->picture, L"");  // never shown
      continue;
    }
    // Settled for all rooms before the next loop, which takes element 0 of each result.
    ASSERT_EQ(MarkerPlaces(room->picture).size(), 1u);
  }
  // Neighbours on the plan stand as their exits say: east is to the right on
  // the same line, north is straight up (the stairs included).
  for (Room* room : AllRooms()) {
    if (room == LockedCell) continue;
    Place here = MarkerPlaces(room->picture)[0];
    // Two directions are enough, since EveryExitLeadsBack ties each south or west exit to its
    // opposite.
    for (Direction d : {North, East}) {
      Room* next = room->exits[d];
      if (next == nullptr || next == LockedCell) continue;
      SCOPED_TRACE(testing::Message() << room->description << " " << d);
      Place there = MarkerPlaces(next->picture)[0];
      if (d == East) {
        EXPECT_EQ(there.line, here.line);
        EXPECT_GT(there.column, here.column);
      } else {
        EXPECT_LT(there.line, here.line);
        EXPECT_EQ(there.column, here.column);
      }
    }
  }
}

TEST_F(WorldTest, EachEnemyWaitsInItsRoomWithItsWeaponInItsOwnSlot) {
  std::set<Weapon*> held;
  std::set<Room*> rooms;
  for (Fighter* enemy : Enemies()) {
    SCOPED_TRACE(enemy->battleIntro);
    ASSERT_NE(enemy->room, nullptr);
    EXPECT_EQ(enemy->room->occupant, enemy);
    EXPECT_EQ(enemy->room->corpseName, enemy->name);
    EXPECT_TRUE(rooms.insert(enemy->room).second) << "two enemies in a room";
    Weapon* weapon = enemy->currentWeapon;
    ASSERT_NE(weapon, nullptr);
    EXPECT_NE(weapon, Fists);
    EXPECT_TRUE(held.insert(weapon).second) << "a weapon held twice";
    // Slot 0 belongs to the fists, so an enemy's own weapon must sit above it; with both bounds
    // checked, the loop below is sure to meet that slot.
    ASSERT_GT(weapon->slot, 0);
    ASSERT_LT(weapon->slot, kWeaponSlots);
    for (int slot = 0; slot < kWeaponSlots; ++slot) {
      Weapon* expected = slot == 0 ? Fists
                         : slot == weapon->slot ? weapon
                                                : nullptr;
      EXPECT_EQ(enemy->weapons[slot], expected) << "slot " << slot;
    }
  }
  // The hero starts with bare fists, face to face with the cellmate.
  EXPECT_EQ(Hero->currentWeapon, Fists);
  EXPECT_EQ(HeroCell->occupant, ZombieCellmate);
  EXPECT_EQ(Fists->slot, 0);
}

TEST_F(WorldTest, TheKeyLiesInTheTortureRoomAlone) {
  for (Room* room : AllRooms()) {
    for (int i = 0; i < kItemSlots; ++i) {
      // The key is the only item, so every other place must be null.
      EXPECT_EQ(room->items[i], room == TortureRoom && i == 0 ? Key : nullptr)
          << room->description << " " << i;
    }
  }
  for (Fighter* fighter : {ZombieCellmate, PatrolGuard, SleepingGuard,
                           DoorGuard, Hero}) {
    for (Item* item : fighter->inventory) EXPECT_EQ(item, nullptr);
  }
}

TEST_F(WorldTest, DestroyedRecordsAreForgotten) {
  DestroyFighter(PatrolGuard);
  DestroyWeapon(DoorPistol);
  EXPECT_EQ(PatrolGuard, nullptr);
  EXPECT_EQ(DoorPistol, nullptr);
  // SleeperPistol is built with the same values as DoorPistol, so this shows that records are
  // matched by address and not by content.
  EXPECT_NE(SleeperPistol, nullptr);
}

}  // namespace
