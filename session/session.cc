#include "session/session.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "console/codec.h"
#include "console/console.h"
#include "console/device.h"
#include "session/replay.h"
#include "session/session_console.h"
#include "session/state_files.h"

namespace {

const wchar_t kFarewell[] =
    L"pobeg: игра записана, продолжить её: pobeg --continue";

// The files of the state folder.
const char kCurrent[] = "journal.txt";
const char kPrevious[] = "previous-journal.txt";
const char kNext[] = "journal.txt.new";   // the current one written afresh
const char kAside[] = "journal.txt.old";  // the current one being put aside
const char kLock[] = "lock";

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
      return L"больше 16 МиБ, это не журнал игры";
    case FileStatus::kForeign:
      return L"принадлежит другому пользователю";
    case FileStatus::kBusy:
      return L"там уже идёт другая игра";
    case FileStatus::kSameFile:
      return L"в нём игра хранит журнал";
    default:
      return DecodeAll(Charset::kUtf8, err);
  }
}

// Why no journal can be kept: the file and what is wrong with it.
struct Problem {
  std::string where;
  FileStatus status = FileStatus::kDone;
  std::string err;

  explicit operator bool() const { return status != FileStatus::kDone; }
  std::wstring Told() const {
    std::wstring reason = Reason(status, err);
    return where.empty() ? reason : Quoted(where) + L": " + reason;
  }
};

[[noreturn]] void Refuse(const std::wstring& line) {
  PrintError(L"pobeg: " + line);
  EndProgram(2);
}

class Journals {
 public:
  explicit Journals(const StateFolder& folder) : folder_(folder) {}

  std::string Path(const char* name) const {
    return folder_.path + "/" + name;
  }

  bool Has(const char* name) const {
    return SameStateFile(folder_, name, name);
  }

  // A game killed while it put the current game aside left that game under
  // kAside: the put-aside is finished, or forgotten when the new journal
  // had not taken its place yet.
  Problem FinishPuttingAside() {
    if (!Has(kAside)) return {};
    if (SameStateFile(folder_, kCurrent, kAside)) {
      RemoveStateFile(folder_, kAside);
      return {};
    }
    Problem problem = Move(kAside, kPrevious);
    if (!problem) SyncStateFolder(folder_);  // as at the end of Start
    return problem;
  }

  // Writes |bytes| as the current journal and leaves |file| open on it; with
  // |putAside| the current one becomes the previous one. The new journal is
  // on the disk before anything is renamed, and the current game keeps a
  // name at every step (a game killed meanwhile loses nothing); after a
  // failure both games are as they were.
  Problem Start(const std::string& bytes, bool putAside, std::FILE** file) {
    std::string err;
    FileStatus status = WriteStateFile(folder_, kNext, bytes, file, &err);
    if (status != FileStatus::kDone) return {Path(kNext), status, err};
    Problem problem;
    if (putAside) {
      status = LinkStateFile(folder_, kCurrent, kAside, &err);
      if (status != FileStatus::kDone) problem = {Path(kCurrent), status, err};
    }
    if (!problem) problem = Move(kNext, kCurrent);
    if (!problem && putAside) problem = Move(kAside, kPrevious);
    if (problem) {
      std::fclose(*file);
      *file = nullptr;
      Undo();
      return problem;
    }
    // Every game is in its place now. Should a power cut undo any of the
    // renames, the next game still finds every game (FinishPuttingAside),
    // so a folder that cannot be synced here loses none.
    SyncStateFolder(folder_);
    return {};
  }

 private:
  Problem Move(const char* from, const char* to) {
    std::string err;
    FileStatus status = MoveStateFile(folder_, from, to, &err);
    if (status == FileStatus::kDone) return {};
    return {Path(to), status, err};
  }

  // Back to the games as they were, whichever step of Start failed.
  void Undo() {
    if (Has(kNext)) {
      RemoveStateFile(folder_, kNext);
      if (SameStateFile(folder_, kCurrent, kAside)) {
        RemoveStateFile(folder_, kAside);
      }
    } else if (Has(kAside)) {
      // Should this fail, the next game finishes putting it aside.
      std::string err;
      MoveStateFile(folder_, kAside, kCurrent, &err);
    }
  }

  const StateFolder& folder_;
};

}  // namespace

void OpenSession(const SessionOptions& options,
                 const std::function<void()>& game,
                 const std::function<void()>& forget) {
  static SessionConsole session(CurrentConsoleDevice());

  // Through pipes the input is a file already: no journal, nothing changed.
  bool keep = InputIsTerminal();
  std::string err;
  StateFolder folder;
  FileStatus status = OpenStateFolder(keep, &folder, &err);
  // Why no journal can be kept at a terminal, or the current one not read.
  Problem problem;
  if (status != FileStatus::kDone && !(status == FileStatus::kMissing && !keep)) {
    problem = {folder.fault.empty() ? folder.path : folder.fault, status, err};
  }
  bool inFolder = status == FileStatus::kDone && !folder.path.empty();
  Journals journals(folder);

  if (keep && inFolder) {
    status = LockStateFolder(folder, kLock, &err);
    if (status == FileStatus::kBusy) {
      problem = {folder.path, status, err};
    } else if (status != FileStatus::kDone) {
      problem = {journals.Path(kLock), status, err};
    } else {
      problem = journals.FinishPuttingAside();
    }
  }

  std::string current;
  bool haveCurrent = false;
  if (!problem && inFolder && (keep || options.resume)) {
    status = ReadStateFile(folder, kCurrent, &current, &err);
    haveCurrent = status == FileStatus::kDone;
    if (!haveCurrent && status != FileStatus::kMissing) {
      problem = {journals.Path(kCurrent), status, err};
    }
  }
  const std::wstring notContinued =
      L"игру не продолжить: журнал игры не пишется (";

  bool noCurrentGame = current.empty();
  std::string journal;
  // Whether the game taken up is the current one, named or not, and whether
  // its journal is taken up as the current one stands.
  bool sameGame = true;
  bool unchanged = false;
  if (options.resume) {
    if (keep && problem) {
      Refuse(notContinued + problem.Told() + L"); журналы не тронуты");
    }
    std::string source = journals.Path(kCurrent);
    if (options.journalNamed) {
      source = options.journal;
      status = ReadJournalFile(source, &journal, &err);
      if (status != FileStatus::kDone) {
        Refuse(L"не могу прочитать журнал " + Quoted(source) + L": " +
               Reason(status, err));
      }
      sameGame = haveCurrent && journal == current;
    } else if (problem) {
      Refuse(L"не могу прочитать журнал " + problem.Told());
    } else {
      journal = std::move(current);  // none: a new game
    }
    // One game in memory is enough, however long its journal.
    current = std::string();
    const size_t taken = journal.size();
    bool cut = false;
    if (!KeepWholeLines(journal, cut)) {
      Refuse(L"журнал " + Quoted(source) +
             L" не годится: это не текст в UTF-8; он не тронут");
    }
    ReplayCheck check = CheckReplay(journal, game);
    forget();
    if (check.endsEarly) {
      Refuse(L"журнал " + Quoted(source) +
             L" не годится: игра в нём кончается раньше, чем он сам; "
             L"он не тронут");
    }
    if (cut) {
      PrintError(L"pobeg: последняя строка журнала " + Quoted(source) +
                 L" оборвана и отброшена, игра продолжается без неё");
    }
    // A game that ended by a quit word or a lost battle is taken up before
    // the command line that quit or led into that battle.
    if (check.ended) journal.resize(check.lastCommandLine);
    unchanged = haveCurrent && sameGame && journal.size() == taken;
  }

  // Opened only now, so that a refused journal leaves no file behind.
  std::FILE* transcript = nullptr;
  if (options.transcriptNamed) {
    // A transcript written into a journal would ruin its game.
    std::vector<std::string> kept;
    if (!folder.path.empty()) {
      for (const char* name : {kCurrent, kPrevious, kNext, kAside, kLock}) {
        kept.push_back(journals.Path(name));
      }
    }
    if (options.journalNamed) kept.push_back(options.journal);
    status = OpenTranscriptFile(options.transcript, kept, &transcript, &err);
    if (status != FileStatus::kDone) {
      Refuse(L"не могу открыть файл записи " + Quoted(options.transcript) +
             L": " +
             (status == FileStatus::kBusy ? L"из этого канала никто не читает"
              : status == FileStatus::kSameFile && err == journals.Path(kLock)
                  ? L"им игра держит папку за собой"
                  : Reason(status, err)));
    }
  }

  std::FILE* file = nullptr;
  if (keep && inFolder && !problem) {
    if (unchanged) {
      status = AppendToStateFile(folder, kCurrent, &file, &err);
      if (status != FileStatus::kDone) {
        problem = {journals.Path(kCurrent), status, err};
      }
    } else {
      // The game put aside is the previous one; an empty journal is no game.
      bool putAside = haveCurrent && !noCurrentGame &&
                      !(options.resume && sameGame);
      problem = journals.Start(journal, putAside, &file);
    }
  }
  if (keep && problem) {
    if (options.resume) {
      Refuse(notContinued + problem.Told() + L"); журналы не тронуты");
    }
    PrintError(L"pobeg: журнал игры не пишется (" + problem.Told() +
               L"), игра идёт без него");
  }

  session.Replay(std::move(journal));
  if (file != nullptr) {
    session.KeepJournal(file,
                        L"журнал игры " + Quoted(journals.Path(kCurrent)),
                        kFarewell);
    session.SayOnSignal(kFarewell);
  }
  if (transcript != nullptr) {
    session.KeepTranscript(transcript,
                           L"файл записи " + Quoted(options.transcript));
  }
  if (options.plain) session.UsePlainScreen();
  UseConsoleDevice(&session);
}
