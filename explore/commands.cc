#include "explore/commands.h"

#include "console/console.h"
#include "explore/items.h"
#include "explore/movement.h"
#include "explore/room_view.h"
#include "explore/words.h"
#include "world/world.h"

namespace {

// What ends a game at a terminal; a console that plays elsewhere says its own.
const wchar_t kHowGamesEnd[] =
    L"Слово выхода бой не прерывает: Ctrl-D (или Ctrl-C) кончает игру, а в\n"
    L"терминале игра остаётся в журнале.";

// A command's words, then what it does, in the help's second column.
std::wstring HelpLine(Command command, std::wstring_view does) {
  std::wstring line = L"  " + Listed(WordsOf(command));
  line.resize(25, L' ');
  return line + L"- " + std::wstring(does) + L"\n";
}

void RunCommand(Command command, const std::wstring& line) {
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
      PrintLine(HelpText());
      break;
    case Command::kQuit:
      EndGame();
  }
}

}  // namespace

std::wstring HelpText() {
  const std::wstring under = std::wstring(27, L' ');
  std::wstring_view ends = HowGamesEnd();
  return L"Пиши, что делать, своими словами и маленькими буквами (Иди или ИДИ "
         L"игра\nне узнает); игра ищет в строке такие слова:\n" +
         HelpLine(Command::kGo, L"идти, и направление:") + under +
         Listed({North, South}) + L";\n" + under + Listed({East, West}) +
         L"\n" +
         HelpLine(Command::kTake, L"взять предмет (" +
                                      std::wstring(WordsOf(Command::kTake)[0]) +
                                      L" ключ)") +
         HelpLine(Command::kDrop, L"бросить предмет") +
         HelpLine(Command::kLook, L"осмотреть предмет") +
         HelpLine(Command::kHelp, L"эта справка") +
         HelpLine(Command::kQuit, L"конец игры") +
         L"В бою нажми клавишу и Enter: а - ударить оружием в руках, б - "
         L"ударить ногой,\nв - сменить оружие (затем номер слота от 0 до 5 и "
         L"Enter).\n" +
         std::wstring(ends.empty() ? kHowGamesEnd : ends);
}

void RunCommandLoop() {
  ShowRoom(*Hero);
  for (;;) {
    PrintText(L"Введи команду (help для справки)------> ");
    std::wstring line = ReadCommandLine();
    PrintLine();
    DispatchCommand(std::move(line));
  }
}

void DispatchCommand(std::wstring line) {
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
