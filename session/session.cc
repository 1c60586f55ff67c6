#include "session/session.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "console/codec.h"
#include "console/console.h"
#include "console/device.h"
#include "session/journals.h"
#include "session/kept_game.h"
#include "session/session_console.h"
#include "session/state_files.h"

namespace {

const wchar_t kFarewell[] =
    L"pobeg: игра записана, продолжить её: pobeg --continue";
// Once the journal is full.
const wchar_t kFullFarewell[] =
    L"pobeg: игра записана до заполнения журнала, продолжить её: pobeg "
    L"--continue";

std::wstring Quoted(const std::string& path) {
  return L"\"" + DecodeText(path) + L"\"";
}

// Why a file is not used, as the player is told.
std::wstring Reason(FileStatus status, const std::string& err) {
  switch (status) {
    case FileStatus::kLink:
      return L"это символьная ссылка";
    case FileStatus::kNotRegular:
      return L"это не обычный файл";
    case FileStatus::kTooLarge:
      return L"больше 16 МиБ, не журнал";
    case FileStatus::kForeign:
      return L"принадлежит не тебе";
    case FileStatus::kBusy:
      return L"там уже идёт другая игра";
    case FileStatus::kSameFile:
      return L"в нём игра хранит журнал";
    case FileStatus::kNotText:
      return L"не UTF-8, не журнал";
    default:
      return DecodeAll(Charset::kUtf8, err);
  }
}

std::wstring Told(const FileProblem& problem) {
  std::wstring reason = Reason(problem.status, problem.err);
  if (problem.where.empty()) return reason;
  return Quoted(problem.where) + L": " + reason;
}

std::wstring NotContinued(const FileProblem& problem) {
  return WithDetail(
      L"игру не продолжить: журнал игры не пишется, журналы не тронуты",
      Told(problem));
}

// What the start of a session has found so far.
struct Opening {
  // At a terminal the game keeps a journal. Through pipes the input is a
  // file already: no journal, nothing changed.
  bool keep = false;
  StateFolder folder;
  bool inFolder = false;  // the folder is there, and open
  // Why no journal can be kept at a terminal, or the current one not read.
  FileProblem problem;
  std::string current;  // the current game's journal
  bool haveCurrent = false;
  bool noCurrentGame = true;  // none, or an empty journal
  // A game is taken up: --continue, or the kept game offered.
  bool resume = false;
  std::string journal;        // the one taken up
  // Whether the game taken up is the current one, named or not, and whether
  // its journal is taken up as the current one stands.
  bool sameGame = true;
  bool unchanged = false;
};

// The folder, held for this game and made whole after a game killed in it.
void OpenFolder(Opening& at) {
  std::string err;
  FileStatus status = OpenStateFolder(at.keep, &at.folder, &err);
  if (status != FileStatus::kDone &&
      !(status == FileStatus::kMissing && !at.keep)) {
    // A folder above it that could not be made is the one at fault.
    at.problem = {at.folder.fault.empty() ? at.folder.path : at.folder.fault,
                  status, err};
  }
  at.inFolder = status == FileStatus::kDone && !at.folder.path.empty();
  if (!at.keep || !at.inFolder) return;
  Journals journals(at.folder);
  status = LockStateFolder(at.folder, kLockFile, &err);
  if (status == FileStatus::kBusy) {
    at.problem = {at.folder.path, status, err};
  } else if (status != FileStatus::kDone) {
    at.problem = {journals.Path(kLockFile), status, err};
  } else {
    at.problem = journals.FinishPuttingAside();
  }
}

// The current game's journal, at a terminal or to continue it.
void ReadCurrentGame(const SessionOptions& options, Opening& at) {
  if (at.problem || !at.inFolder || !(at.keep || options.resume)) return;
  std::string err;
  FileStatus status =
      ReadStateFile(at.folder, kCurrentJournal, &at.current, &err);
  at.haveCurrent = status == FileStatus::kDone;
  if (!at.haveCurrent && status != FileStatus::kMissing) {
    at.problem = {Journals(at.folder).Path(kCurrentJournal), status, err};
  }
  at.noCurrentGame = at.current.empty();
}

// The journal of the game to continue, the named one or the current one;
// returns where it was read.
std::string ChooseWhatToContinue(const SessionOptions& options, Opening& at) {
  if (at.keep && at.problem) Refuse(NotContinued(at.problem));
  if (!options.journalNamed) {
    if (at.problem) Refuse(WithDetail(L"не могу прочитать журнал", Told(at.problem)));
    at.journal = std::move(at.current);  // none: a new game
    return Journals(at.folder).Path(kCurrentJournal);
  }
  std::string err;
  FileStatus status = ReadJournalFile(options.journal, &at.journal, &err);
  if (status != FileStatus::kDone) {
    Refuse(WithDetail(L"не могу прочитать журнал",
                      Quoted(options.journal) + L": " + Reason(status, err)));
  }
  at.sameGame = at.haveCurrent && at.journal == at.current;
  return options.journal;
}

// The game of the journal read at |source|, |taken| bytes of it, as it is
// taken up: whole lines, and before the command line that quit or led into
// a lost battle.
void TakeUp(const std::string& source, size_t taken, KeptGame& kept,
            Opening& at) {
  if (kept.cut) {
    PrintError(L"pobeg: " +
               WithDetail(L"последняя строка журнала оборвана и отброшена, "
                          L"игра продолжается без неё",
                          Quoted(source)));
  }
  at.journal = std::move(kept.journal);
  at.unchanged = at.haveCurrent && at.sameGame && at.journal.size() == taken;
}

// Refuses the journal read at |source| unless it is a game's, played on
// |game|, and takes it up.
void CheckJournal(const std::string& source, const std::function<void()>& game,
                  const std::function<void()>& forget, Opening& at) {
  // One game in memory is enough, however long its journal.
  at.current = std::string();
  const size_t taken = at.journal.size();
  KeptGame kept;
  std::string err;
  if (!FindKeptGame(std::move(at.journal), game, forget, &kept, &err)) {
    Refuse(WithDetail(L"журнал не годится: " + DecodeAll(Charset::kUtf8, err) +
                          L"; он не тронут",
                      Quoted(source)));
  }
  TakeUp(source, taken, kept, at);
}

// At a terminal, a plain start offers the current game, if it is one that
// can be taken up: Enter takes it up as --continue does, н starts anew.
void OfferCurrentGame(const SessionOptions& options,
                      const std::function<void()>& game,
                      const std::function<void()>& forget, Opening& at) {
  if (!at.keep || at.problem || at.noCurrentGame || options.fresh) return;
  const size_t taken = at.current.size();
  KeptGame kept;
  std::string err;
  // A journal that cannot be taken up is no game to offer: it is put aside
  // as ever.
  if (!FindKeptGame(std::move(at.current), game, forget, &kept, &err)) return;
  if (OfferKeptGame(kept, options.plain, kFarewell) ==
      KeptGameAnswer::kNewGame) {
    return;
  }
  at.resume = true;
  TakeUp(Journals(at.folder).Path(kCurrentJournal), taken, kept, at);
}

// The files a transcript may not be written into, |folder|'s and the named
// journal: one written into a journal would ruin its game.
std::vector<std::string> KeptFiles(const SessionOptions& options,
                                   const StateFolder& folder) {
  std::vector<std::string> kept = Journals(folder).KeptFiles();
  if (options.journalNamed) kept.push_back(options.journal);
  return kept;
}

[[noreturn]] void RefuseTranscript(const SessionOptions& options,
                                   const StateFolder& folder, FileStatus status,
                                   const std::string& err) {
  Refuse(WithDetail(
      L"не могу открыть файл записи",
      Quoted(options.transcript) + L": " +
          (status == FileStatus::kBusy ? L"из этого канала никто не читает"
           : status == FileStatus::kSameFile &&
                   err == Journals(folder).Path(kLockFile)
               ? L"им игра держит папку за собой"
               : Reason(status, err))));
}

// The transcript is judged before anything is made, the state folder
// included, so that a refused one leaves nothing behind: one that is there
// is opened now, one that is not only once the journal is taken (sets
// |toMake|).
std::FILE* JudgeTranscript(const SessionOptions& options, bool* toMake) {
  *toMake = false;
  if (!options.transcriptNamed) return nullptr;
  StateFolder folder;
  std::string err;
  FindStateFolder(&folder, &err);  // no place for it: no files of its own
  std::FILE* transcript = nullptr;
  FileStatus status = JudgeTranscriptFile(
      options.transcript, KeptFiles(options, folder), &transcript, &err);
  if (status == FileStatus::kMissing) {
    *toMake = true;
  } else if (status != FileStatus::kDone) {
    RefuseTranscript(options, folder, status, err);
  }
  return transcript;
}

// Made only once the journal is taken, so that a refused journal leaves no
// file behind.
std::FILE* MakeTranscript(const SessionOptions& options, const Opening& at) {
  std::FILE* transcript = nullptr;
  std::string err;
  FileStatus status = OpenTranscriptFile(
      options.transcript, KeptFiles(options, at.folder), &transcript, &err);
  if (status != FileStatus::kDone) {
    RefuseTranscript(options, at.folder, status, err);
  }
  return transcript;
}

// The journal this game is kept in, or null when none is: the player is
// told why, and a game to continue is refused.
std::FILE* StartJournal(Opening& at) {
  if (!at.keep) return nullptr;
  Journals journals(at.folder);
  std::FILE* file = nullptr;
  if (at.inFolder && !at.problem) {
    // A journal that has other names too (hard links) is written afresh,
    // into a file of its own: appended to, it would change theirs.
    if (at.unchanged && !SharedStateFile(at.folder, kCurrentJournal)) {
      std::string err;
      FileStatus status =
          AppendToStateFile(at.folder, kCurrentJournal, &file, &err);
      if (status != FileStatus::kDone) {
        at.problem = {journals.Path(kCurrentJournal), status, err};
      }
    } else {
      // The game put aside is the previous one; an empty journal is no game.
      bool putAside = at.haveCurrent && !at.noCurrentGame &&
                      !(at.resume && at.sameGame);
      at.problem = journals.Start(at.journal, putAside, &file);
    }
  }
  if (at.problem) {
    if (at.resume) Refuse(NotContinued(at.problem));
    PrintError(L"pobeg: " + WithDetail(L"журнал игры не пишется, игра идёт без него",
                                       Told(at.problem)));
  }
  return file;
}

}  // namespace

void OpenSession(const SessionOptions& options,
                 const std::function<void()>& game,
                 const std::function<void()>& forget) {
  static SessionConsole session(CurrentConsoleDevice());
  Opening at;
  at.keep = InputIsTerminal();
  bool makeTranscript = false;
  std::FILE* transcript = JudgeTranscript(options, &makeTranscript);
  OpenFolder(at);
  ReadCurrentGame(options, at);
  at.resume = options.resume;
  if (at.resume) {
    std::string source = ChooseWhatToContinue(options, at);
    CheckJournal(source, game, forget, at);
  }
  if (makeTranscript) transcript = MakeTranscript(options, at);
  // Asked only once every argument is found good.
  if (!at.resume) OfferCurrentGame(options, game, forget, at);
  std::FILE* file = StartJournal(at);

  const size_t kept = at.journal.size();
  session.Replay(std::move(at.journal));
  if (file != nullptr) {
    std::string path = Journals(at.folder).Path(kCurrentJournal);
    // No longer than a journal --continue takes.
    session.KeepJournal(file, L"журнал игры", Quoted(path), kFarewell, kept,
                        kLargestJournal, kFullFarewell);
    session.SayOnSignal(kFarewell);
  }
  if (transcript != nullptr) {
    session.KeepTranscript(transcript, L"файл записи",
                           Quoted(options.transcript));
  }
  if (options.plain) session.UsePlainScreen();
  UseConsoleDevice(&session);
}
