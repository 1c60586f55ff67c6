/*
 * Turns the command line into a SessionOptions, or ends the program from here with an answer or a
 * refusal. HandleArguments reads the arguments twice: first for a question such as --help, then
 * left to right for the options, where an option that takes a value steps the index past it.
 * EndProgram and Refuse do not come back, so the code after each call relies on its condition
 * being false.
 */
#include "session/options.h"

#include <string_view>

#include "console/console.h"
#include "explore/words.h"

#ifndef POBEG_VERSION
#define POBEG_VERSION "0"
#endif

namespace {

// The help is printed as three pieces, head, commands and tail, so the line feeds at their edges
// make the blank lines between them; the tail ends without one because PrintLine adds it.
const wchar_t kUsageHead[] =
    L"Использование: pobeg [--continue [ФАЙЛ] | --new] [--transcript ФАЙЛ] "
    L"[--plain]\n"
    L"               pobeg -h | --help | --version\n"
    L"\n"
    L"Побег - текстовое приключение на русском языке. Сторвен приходит в себя\n"
    L"в тюремной камере рядом с сокамерником-зомби. Выберись из камеры, пройди\n"
    L"тюремный блок и одолей зомби и трёх охранников.\n"
    L"\n";

// Descriptions start 21 columns in, two spaces after the longest option (2 + 17 + 2), and the
// lines that go on are indented alike; options_test.cc checks this and the 80-column limit.
const wchar_t kUsageTail[] =
    L"\n"
    L"В бою: а - удар или выстрел оружием в руках, б - удар ногой,\n"
    L"в - сменить оружие (затем номер слота от 0 до 5). После клавиши\n"
    L"нажимай Enter.\n"
    L"\n"
    L"Игра кончается словом выхода, поражением в бою или концом ввода\n"
    L"(Ctrl-D); код выхода 0. Ctrl-C прерывает игру сразу. Слово выхода бой\n"
    L"не прерывает: Ctrl-D (или Ctrl-C) кончает игру, а в терминале игра\n"
    L"остаётся в журнале.\n"
    L"\n"
    L"В терминале игра пишет всё введённое в журнал\n"
    L"($XDG_STATE_HOME/pobeg/journal.txt, обычно ~/.local/state/pobeg/),\n"
    L"так что ни одна игра не пропадает. Если в журнале есть игра, pobeg\n"
    L"сначала говорит, где она остановилась, и ждёт клавишу: Enter\n"
    L"продолжает её, н (или n) начинает новую, а прежний журнал откладывает\n"
    L"в previous-journal.txt.\n"
    L"  --continue [ФАЙЛ]  продолжить игру журнала (или журнала ФАЙЛ) с того\n"
    L"                     места, где она прервалась; после слова выхода -\n"
    L"                     до этой строки, после поражения - до хода в\n"
    L"                     комнату того боя;\n"
    L"  --new              сразу новая игра, без вопроса о записанной;\n"
    L"  --transcript ФАЙЛ  дописывать в ФАЙЛ всё, что видно на экране и что\n"
    L"                     введено;\n"
    L"  --plain            для программ чтения с экрана и узких терминалов:\n"
    L"                     без очистки экрана и плана, с выходами из комнаты.";

// How to play, its words filled in from their table as the game is
// compiled.
constexpr std::wstring_view kUsagePattern =
    L"Команды пишутся свободной фразой и маленькими буквами (Иди или ИДИ игра\n"
    L"не узнает), в ней ищутся слова:\n"
    L"  %g и направление: %N; %S;\n"
    L"    %E; %W;\n"
    L"  %t; %d; %l (например:\n"
    L"    %^t ключ);\n"
    L"  %h - подсказка; %q - конец игры.\n";
// The pattern is passed twice: FillInto with a null destination yields the constant that FillWords
// needs as its template argument, and FillWords then does the filling.
constexpr auto kUsageCommands =
    FillWords<FillInto(kUsagePattern, nullptr)>(kUsagePattern);

bool IsHelp(std::string_view argument) {
  return argument == "--help" || argument == "-h";
}

// A refusal of an argument, with where to read more.
std::wstring WithHelp(std::wstring_view line) {
  std::wstring text(line);
  text += L" (справка: pobeg --help)";
  return text;
}

}  // namespace

SessionOptions HandleArguments(int argc, const char* const* argv) {
  // A question is answered whatever stands beside it, the first one asked.
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (IsHelp(argument)) {
      PrintLine(kUsageHead, kUsageCommands.view(), kUsageTail);
      EndProgram({0, false});
    }
    if (argument == "--version") {
      PrintLine(L"pobeg ", DecodeText(POBEG_VERSION));
      EndProgram({0, false});
    }
  }
  SessionOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    bool hasNext = i + 1 < argc;
    if (argument == "--continue") {
      // The journal file is optional: what follows is one unless it is the
      // next option. Two journals, or a journal and the current one, cannot
      // both be taken up.
      bool named =
          hasNext && std::string_view(argv[i + 1]).substr(0, 2) != "--";
      // A bare --continue may be repeated, but "--continue a --continue" is refused: the second
      // names nothing, yet journalNamed is already set.
      if (options.resume && (named || options.journalNamed)) {
        Refuse(WithHelp(L"--continue указан дважды"));
      }
      options.resume = true;
      if (named) {
        options.journalNamed = true;
        options.journal = argv[++i];
      }
    } else if (argument == "--new") {
      options.fresh = true;
    } else if (argument == "--transcript") {
      // This has to come before the value is read: with nothing following, argv[++i] would be the
      // null pointer that ends argv.
      if (!hasNext) Refuse(WithHelp(L"после --transcript нужно имя файла"));
      if (options.transcriptNamed) {
        Refuse(WithHelp(L"--transcript указан дважды"));
      }
      options.transcriptNamed = true;
      // The next argument is the file whatever it looks like, so "--transcript --new" names a file
      // --new and leaves fresh false.
      options.transcript = argv[++i];
    } else if (argument == "--plain") {
      options.plain = true;
    } else {
      Refuse(WithHelp(L"неизвестный аргумент \"" + DecodeText(argument) +
                      L"\""));
    }
  }
  // A new game and the kept one cannot both be played.
  if (options.fresh && options.resume) {
    // Checked after the loop, so either order is caught, and "--new --continue x y" is refused for
    // the unknown y first.
    Refuse(WithHelp(L"--new и --continue исключают друг друга"));
  }
  return options;
}
