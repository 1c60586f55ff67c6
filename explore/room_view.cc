#include "explore/room_view.h"

#include "combat/battle.h"
#include "console/console.h"
#include "world/entities.h"

void ShowRoom(Fighter& hero) {
  ClearScreen();
  Room* room = hero.room;
  PrintLine(room->picture);
  PrintLine(room->title);
  PrintLine(room->description);
  if (room->occupant != nullptr) {
    RunBattle(hero, *room->occupant);
  } else if (!room->corpseName.empty()) {
    PrintLine(L"Здесь лежит труп: ", room->corpseName);
  }
  for (int slot = 0; slot < kItemSlots; ++slot) {
    // Taken afresh: a battle may have redrawn the room meanwhile.
    if (Item* item = hero.room->items[slot]) PrintText(item->floorText);
  }
}
