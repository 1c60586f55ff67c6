#include "console/console.h"
#include "explore/commands.h"
#include "explore/room_view.h"
#include "world/world.h"

namespace {

struct DirectionWords {
  Direction exit;
  std::wstring_view words[4];
  size_t count;
};

// Tested in this order, all of them, whatever the order of the words typed.
const DirectionWords kDirections[] = {
    {North, {L"вперед", L"вперёд", L"верх", L"север"}, 4},
    {South, {L"назад", L"вниз", L"юг"}, 3},
    {East, {L"право", L"восток"}, 2},
    {West, {L"лево", L"запад"}, 2},
};

}  // namespace

void GoCommand(std::u16string_view line) {
  bool matched = false;
  for (const DirectionWords& direction : kDirections) {
    if (!ContainsAny(line, std::span(direction.words, direction.count))) {
      continue;
    }
    matched = true;
    // Read now: an earlier direction of this line may have moved the hero.
    Room* neighbour = Hero->room->exits[direction.exit];
    if (neighbour == nullptr) {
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
  if (!matched) {
    ShowRoom(*Hero);
    PrintLine(L"Не знаю я такого направления для ходьбы.");
  }
}
