#include "explore/commands.h"

#include "console/console.h"
#include "explore/room_view.h"
#include "world/world.h"

using namespace std::literals;

namespace {

const wchar_t kHelp[] =
    L"Пиши, что делать, своими словами и маленькими буквами (Иди или ИДИ игра\n"
    L"не узнает); игра ищет в строке такие слова:\n"
    L"  иди                    - идти, и направление:\n"
    L"                           вперед, вперёд, верх, север; назад, вниз, юг;\n"
    L"                           право, восток; лево, запад\n"
    L"  возьми, подбери        - взять предмет (возьми ключ)\n"
    L"  брось, выброси         - бросить предмет\n"
    L"  посмотри, погляди      - осмотреть предмет\n"
    L"  help, помощь, справка  - эта справка\n"
    L"  выход, выйди           - конец игры\n"
    L"В бою нажми клавишу и Enter: а - ударить оружием в руках, б - ударить "
    L"ногой,\nв - сменить оружие (затем номер слота от 0 до 5 и Enter).\n";

// What ends a game at a terminal; a console that plays elsewhere says its own.
const wchar_t kHowGamesEnd[] =
    L"Слово выхода бой не прерывает: Ctrl-D (или Ctrl-C) кончает игру, а в\n"
    L"терминале игра остаётся в журнале.";

void HelpCommand(std::u16string_view) {
  std::wstring_view ends = HowGamesEnd();
  PrintLine(kHelp, ends.empty() ? kHowGamesEnd : ends);
}

}  // namespace

// The words are the game's own, all of the Basic Multilingual Plane: each
// character is one unit of the line's UTF-16.
bool ContainsAny(std::u16string_view line,
                 std::span<const std::wstring_view> words) {
  for (std::wstring_view word : words) {
    for (size_t at = 0; at + word.size() <= line.size(); ++at) {
      size_t i = 0;
      while (i < word.size() && line[at + i] == word[i]) ++i;
      if (i == word.size()) return true;
    }
  }
  return false;
}

void RunCommandLoop() {
  ShowRoom(*Hero);
  for (;;) {
    PrintText(L"Введи команду (help для справки)------> ");
    std::u16string line = ReadCommandLine();
    PrintLine();
    DispatchCommand(line);
  }
}

void DispatchCommand(std::u16string_view line) {
  bool handled = false;
  if (ContainsAny(line, {L"возьми"sv, L"подбери"sv})) {
    TakeCommand(line);
    handled = true;
  }
  if (ContainsAny(line, {L"брось"sv, L"выброси"sv})) {
    DropCommand(line);
    handled = true;
  }
  if (ContainsAny(line, {L"посмотри"sv, L"погляди"sv})) {
    LookCommand(line);
    handled = true;
  }
  if (ContainsAny(line, {L"иди"sv})) {
    GoCommand(line);
    handled = true;
  }
  if (ContainsAny(line, {L"help"sv, L"помощь"sv, L"справка"sv})) {
    HelpCommand(line);
    handled = true;
  }
  if (ContainsAny(line, {L"выход"sv, L"выйди"sv})) EndGame();
  if (!handled) {
    ShowRoom(*Hero);
    PrintLine(L"Не могу понять команду. Перефразируй её.");
  }
}
