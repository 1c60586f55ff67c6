#include "session/kept_game.h"

#include <utility>

#include "console/console.h"
#include "console/device.h"
#include "session/replay.h"
#include "world/entities.h"
#include "world/world.h"

namespace {

void Look(KeptGame* kept) {
  kept->room = Hero->room->title;
  kept->health = Hero->health;
  // The game stands only where it reads: never between an enemy's death
  // and its removal.
  kept->inBattle = Hero->room->occupant != nullptr;
}

}  // namespace

const wchar_t kKeptGameKeys[] = L"Нажмите Enter или н.";

bool FindKeptGame(std::string journal, const std::function<void()>& game,
                  const std::function<void()>& forget, KeptGame* kept,
                  std::string* err) {
  bool cut = false;
  if (!KeepWholeLines(journal, cut)) {
    *err = "это не текст в UTF-8";
    return false;
  }
  // A game that ended is taken up at the start of the command line that
  // quit or led into the lost battle: the world is seen there.
  KeptGame atLine;
  bool looked = false;
  ReplayCheck check = CheckReplay(journal, game, [&atLine, &looked] {
    Look(&atLine);
    looked = true;
  });
  if (check.endsEarly) {
    forget();
    *err = "игра в нём кончается раньше, чем он сам";
    return false;
  }
  if (!check.ended) {
    Look(kept);
  } else if (looked) {
    *kept = std::move(atLine);
  } else {
    // Ended before its first command line: taken up as a new game.
    forget();
    CheckReplay("", game);
    Look(kept);
  }
  forget();
  if (check.ended) journal.resize(check.lastCommandLine);
  kept->journal = std::move(journal);
  kept->cut = cut;
  kept->atPause = check.atPause;
  return true;
}

std::wstring KeptGameLine(const KeptGame& kept) {
  std::wstring line;
  AppendPiece(line, L"Помещение: ");
  AppendPiece(line, kept.room);
  AppendPiece(line, L" Здоровье Сторвена: ");
  AppendPiece(line, kept.health);
  AppendPiece(line, L" ЕЗ.");
  if (kept.inBattle) AppendPiece(line, L" Идёт бой.");
  return line;
}

std::wstring KeptGameOffer(const KeptGame& kept) {
  return L"Прошлая игра записана, её можно продолжить.\n" + KeptGameLine(kept) +
         L"\n\nEnter — продолжить её, н — новая игра (эта станет предыдущей).\n";
}

KeptGameAnswer OfferKeptGame(const KeptGame& kept, bool plain,
                             const std::wstring& farewell) {
  ConsoleDevice* console = CurrentConsoleDevice();
  console->SayOnSignal(farewell);
  if (plain) {
    PrintLine(L"");
  } else {
    ClearScreen();
  }
  PrintText(KeptGameOffer(kept));
  bool told = false;
  for (;;) {
    int key = ReadKey();
    if (key == L'\n' || key == L'\r') break;
    if (key == L'н' || key == L'Н' || key == L'n' || key == L'N') {
      console->SayOnSignal(L"");
      return KeptGameAnswer::kNewGame;
    }
    if (key < 0 || key == 0x04) {  // Ctrl-D
      PrintError(farewell);
      EndProgram({0, false});
    }
    if (!told) PrintLine(kKeptGameKeys);
    told = true;
  }
  console->SayOnSignal(L"");
  return KeptGameAnswer::kContinue;
}
