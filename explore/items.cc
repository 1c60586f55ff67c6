/*
 * An item is named by having its name anywhere in the line, and it lies in a fixed array of slots,
 * the room's or the hero's, where null is an empty one. Taking and dropping move the pointer from
 * one array to the other, so an item is in one place at a time. Take shows the room before its
 * answers; drop and look only print.
 */
#include "explore/items.h"

#include "console/console.h"
#include "explore/room_view.h"
#include "explore/words.h"
#include "world/world.h"

namespace {

// The first item in |slots| whose name the line holds, or -1.
int FindNamed(std::u16string_view line, Item* const (&slots)[kItemSlots]) {
  for (int i = 0; i < kItemSlots; ++i) {
    if (slots[i] != nullptr && ContainsAny(line, {slots[i]->name})) return i;
  }
  return -1;
}

int FindEmpty(Item* const (&slots)[kItemSlots]) {
  for (int i = 0; i < kItemSlots; ++i) {
    if (slots[i] == nullptr) return i;
  }
  return -1;
}

}  // namespace

void TakeCommand(std::u16string_view line) {
  bool carried = FindNamed(line, Hero->inventory) >= 0;
  if (carried) {
    ShowRoom(*Hero);
    PrintLine(L"У тебя уже это есть.");
  }
  // The room is searched even after that: the line may name another item.
  Room* room = Hero->room;
  int found = FindNamed(line, room->items);
  if (found >= 0) {
    // A free slot is looked for before anything moves, so a full inventory leaves the item where
    // it lies.
    int free = FindEmpty(Hero->inventory);
    if (free < 0) {
      ShowRoom(*Hero);
      PrintLine(L"У тебя нет места в инвентаре.");
      return;
    }
    Item* item = room->items[found];
    Hero->inventory[free] = item;
    room->items[found] = nullptr;
    ShowRoom(*Hero);
    PrintLine(L"Ты взял предмет: ", item->name);
    return;
  }
  // An item already carried has had its answer above, so this is said only when the line names
  // nothing in either place.
  if (!carried) {
    ShowRoom(*Hero);
    PrintLine(L"Здесь этого нет.");
  }
}

void DropCommand(std::u16string_view line) {
  int found = FindNamed(line, Hero->inventory);
  if (found < 0) {
    PrintLine(L"У тебя этого нет.");
    return;
  }
  Room* room = Hero->room;
  // As with taking, a full room stops the command before the inventory is touched.
  int free = FindEmpty(room->items);
  if (free < 0) {
    PrintLine(L"Здесь уже нет места.");
    return;
  }
  Item* item = Hero->inventory[found];
  PrintLine(L"Ты бросил предмет: ", item->name);
  room->items[free] = item;
  Hero->inventory[found] = nullptr;
}

// Both places are searched, so a line naming one carried item and one lying here gets two
// descriptions, the carried one first.
void LookCommand(std::u16string_view line) {
  int carried = FindNamed(line, Hero->inventory);
  if (carried >= 0) PrintLine(Hero->inventory[carried]->description);
  int lying = FindNamed(line, Hero->room->items);
  if (lying >= 0) {
    PrintLine(Hero->room->items[lying]->description);
  } else if (carried < 0) {
    PrintLine(L"Здесь этого нет.");
  }
}
