/*
 * Draws the hero's room from the top down: the floor plan or, in the plain view, a line of exits,
 * then an enemy or corpse, then the items. An enemy in the room starts a battle in the middle of
 * the drawing, so the rest is written after the fight.
 */
#include "explore/room_view.h"

#include "combat/battle.h"
#include "console/console.h"
#include "explore/words.h"
#include "world/entities.h"

namespace {

// Shared by all views until it is set again.
bool plainView = false;

}  // namespace

void UsePlainRoomView(bool plain) { plainView = plain; }

std::wstring ExitsLine(const Room& room) {
  std::wstring line;
  for (const DirectionWords& way : kDirectionWords) {
    const Room* neighbour = room.exits[way.exit];
    if (neighbour == nullptr) continue;
    // The line is empty only before the first exit, so the heading is written once and commas go
    // between the names.
    line += line.empty() ? L"Выходы: " : L", ";
    line += way.name;
    if (!neighbour->isOpen) line += L" (заперто)";
  }
  return line.empty() ? L"Выходов нет." : line + L".";
}

void ShowRoom(Fighter& hero) {
  ClearScreen();
  Room* room = hero.room;
  if (!plainView) PrintLine(room->picture);
  PrintLine(room->title);
  PrintLine(room->description);
  if (plainView) PrintLine(ExitsLine(*room));
  if (room->occupant != nullptr) {
    // The corpse line belongs to the other branch, so this call adds none after a battle.
    RunBattle(hero, *room->occupant);
  } else if (!room->corpseName.empty()) {
    PrintLine(L"Здесь лежит труп: ", room->corpseName);
  }
  for (int slot = 0; slot < kItemSlots; ++slot) {
    // Taken afresh: a battle may have redrawn the room meanwhile.
    if (Item* item = hero.room->items[slot]) PrintText(item->floorText);
  }
}
