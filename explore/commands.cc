/*
 * RunCommandLoop prompts, reads a line and hands it to DispatchCommand, which looks in it for the
 * words of each row of kCommandWords. A row that matches goes through RunCommand to its handler,
 * and the search then goes on, so one line can run several commands. The loop has no way out of
 * its own: a game ends inside a call, such as EndGame for the quit words.
 */
#include "explore/commands.h"

#include "console/console.h"
#include "explore/items.h"
#include "explore/movement.h"
#include "explore/room_view.h"
#include "explore/words.h"
#include "world/world.h"

namespace {

// The help, its words filled in from their table as the game is compiled.
constexpr std::wstring_view kHelpPattern =
    L"Пиши, что делать, своими словами и маленькими буквами (Иди или ИДИ игра\n"
    L"не узнает); игра ищет в строке такие слова:\n"
    L"  %g%|- идти, и направление:\n"
    L"                           %N; %S;\n"
    L"                           %E; %W\n"
    L"  %t%|- взять предмет (%^t ключ)\n"
    L"  %d%|- бросить предмет\n"
    L"  %l%|- осмотреть предмет\n"
    L"  %h%|- эта справка\n"
    L"  %q%|- конец игры\n"
    L"В бою нажми клавишу и Enter: а - ударить оружием в руках, б - ударить "
    L"ногой,\nв - сменить оружие (затем номер слота от 0 до 5 и Enter).\n";
// The inner FillInto call, given no target, yields the template argument, so pattern and words
// must both be known at compile time.
constexpr auto kHelp = FillWords<FillInto(kHelpPattern, nullptr)>(kHelpPattern);

// What ends a game at a terminal; a console that plays elsewhere says its own.
const wchar_t kHowGamesEnd[] =
    L"Слово выхода бой не прерывает: Ctrl-D (или Ctrl-C) кончает игру, а в\n"
    L"терминале игра остаётся в журнале.";

void HelpCommand() {
  std::wstring_view ends = HowGamesEnd();
  PrintLine(kHelp.view(), ends.empty() ? kHowGamesEnd : ends);
}

void RunCommand(Command command, std::u16string_view line) {
  switch (command) {
    case Command::kTake:
      TakeCommand(line);
      break;
    case Command::kDrop:
      DropCommand(line);
      break;
    case Command::kLook:
      LookCommand(line);
      break;
    case Command::kGo:
      GoCommand(line);
      break;
    case Command::kHelp:
      HelpCommand();
      break;
    // Rows after this one are not reached, but those before it have already run: "иди к выходу"
    // first tries to go, then quits.
    case Command::kQuit:
      EndGame();
  }
}

}  // namespace

void RunCommandLoop() {
  ShowRoom(*Hero);
  for (;;) {
    PrintText(L"Введи команду (help для справки)------> ");
    std::u16string line = ReadCommandLine();
    PrintLine();
    DispatchCommand(line);
  }
}

// Table order decides what runs first, not the order of the words in the line, and a row runs once
// however many of its words are there.
void DispatchCommand(std::u16string_view line) {
  bool handled = false;
  for (const CommandWords& command : kCommandWords) {
    if (!ContainsAny(line, command.words)) continue;
    RunCommand(command.command, line);
    handled = true;
  }
  if (!handled) {
    ShowRoom(*Hero);
    PrintLine(L"Не могу понять команду. Перефразируй её.");
  }
}
