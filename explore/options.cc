/*
 * Answers --help and --version on the normal output and ends the program with status 0. With no
 * arguments it simply returns, and what it does not accept gets one line on the error stream and
 * status 2. An option is answered only when it stands alone.
 */
#include "explore/options.h"

#include <string_view>

#include "console/console.h"

#ifndef POBEG_VERSION
#define POBEG_VERSION "0"
#endif

namespace {

// The last line has no newline, as PrintLine adds it.
const wchar_t kUsage[] =
    L"Использование: pobeg [--help | --version]\n"
    L"\n"
    L"Побег - текстовое приключение на русском языке. Сторвен приходит в себя\n"
    L"в тюремной камере рядом с сокамерником-зомби. Выберись из камеры, пройди\n"
    L"тюремный блок и одолей зомби и трёх охранников.\n"
    L"\n"
    L"Команды пишутся свободной фразой, в ней ищутся слова:\n"
    L"  иди и направление: вперед, вперёд, верх, север; назад, вниз, юг;\n"
    L"    право, восток; лево, запад;\n"
    L"  возьми, подбери; брось, выброси; посмотри, погляди (например:\n"
    L"    возьми ключ);\n"
    L"  help, помощь, справка - подсказка; выход, выйди - конец игры.\n"
    L"\n"
    L"В бою: а - удар или выстрел оружием в руках, б - удар ногой,\n"
    L"в - сменить оружие (затем номер слота от 0 до 5). После клавиши\n"
    L"нажимай Enter.\n"
    L"\n"
    L"Игра кончается словом выхода, поражением в бою или концом ввода\n"
    L"(Ctrl-D); код выхода 0. Ctrl-C прерывает игру сразу.";

// Used only to choose which argument a refusal names.
bool Known(std::string_view argument) {
  return argument == "--help" || argument == "--version";
}

}  // namespace

void HandleArguments(int argc, const char* const* argv) {
  // Must come before argv[1] is read.
  if (argc <= 1) return;
  std::string_view first = argv[1];
  if (argc == 2 && first == "--help") {
    PrintLine(kUsage);
    // The code relies on EndProgram not returning; otherwise an answered option would run on into
    // the refusal below.
    EndProgram(0);
  }
  if (argc == 2 && first == "--version") {
    PrintLine(L"pobeg ", DecodeText(POBEG_VERSION));
    EndProgram(0);
  }
  // After a known first argument the second is to blame: --help x names x, while --versions --help
  // names --versions.
  const char* refused = argc > 2 && Known(first) ? argv[2] : argv[1];
  PrintError(L"pobeg: неизвестный аргумент \"" + DecodeText(refused) +
             L"\" (справка: pobeg --help)");
  EndProgram(2);
}
