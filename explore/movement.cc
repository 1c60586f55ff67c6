/*
 * Moves the hero through the exits a line names, testing the directions in table order and showing
 * a room for each one matched. A refused direction does not stop the later ones.
 */
#include "explore/movement.h"

#include "console/console.h"
#include "explore/room_view.h"
#include "explore/words.h"
#include "world/world.h"

void GoCommand(std::u16string_view line) {
  bool matched = false;
  for (const DirectionWords& direction : kDirectionWords) {
    if (!ContainsAny(line, direction.words)) continue;
    matched = true;
    // Read now: an earlier direction of this line may have moved the hero.
    Room* neighbour = Hero->room->exits[direction.exit];
    if (neighbour == nullptr) {
      // The view comes before the message because ShowRoom clears the screen first.
      ShowRoom(*Hero);
      PrintLine(L"Дальше некуда идти.");
    } else if (!neighbour->isOpen) {
      ShowRoom(*Hero);
      PrintLine(L"Не могу - дверь заперта.");
    } else {
      Hero->room = neighbour;
      ShowRoom(*Hero);
    }
  }
  // A refused direction still counts as matched, so this reply is kept for lines without a
  // direction word.
  if (!matched) {
    ShowRoom(*Hero);
    PrintLine(L"Не знаю я такого направления для ходьбы.");
  }
}
