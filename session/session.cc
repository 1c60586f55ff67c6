#include "session/session.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "console/codec.h"
#include "console/console.h"
#include "console/device.h"
#include "session/replay.h"
#include "session/session_console.h"
#include "session/state_files.h"

namespace {

const wchar_t kFarewell[] =
    L"pobeg: игра записана, продолжить её: pobeg --continue";

std::wstring Quoted(const std::string& path) {
  return L"\"" + DecodeText(path) + L"\"";
}

std::wstring Reason(int error) {
  return DecodeText(std::strerror(error));
}

[[noreturn]] void Refuse(const std::wstring& line) {
  PrintError(L"pobeg: " + line);
  EndProgram(2);
}

// The whole file at |path|; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  bytes.clear();
  char buffer[1 << 16];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    bytes.append(buffer, n);
  }
  bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}

struct JournalFiles {
  std::string current;
  std::string previous;
  std::string next;  // the current one being written afresh
};

JournalFiles InFolder(const std::string& folder) {
  if (folder.empty()) return {};
  return {folder + "/journal.txt", folder + "/previous-journal.txt",
          folder + "/journal.txt.new"};
}

// Writes |bytes| as the current journal and opens it for what follows;
// the old one stays whole until the new one is.
std::FILE* Rewrite(const JournalFiles& files, const std::string& bytes) {
  std::FILE* next = OpenPrivateFile(files.next, "wb");
  if (next == nullptr) return nullptr;
  bool written =
      std::fwrite(bytes.data(), 1, bytes.size(), next) == bytes.size();
  if (std::fclose(next) != 0 || !written ||
      !ReplaceFile(files.next, files.current)) {
    std::remove(files.next.c_str());
    return nullptr;
  }
  return OpenPrivateFile(files.current, "ab");
}

}  // namespace

void OpenSession(const SessionOptions& options,
                 const std::function<void()>& game,
                 const std::function<void()>& forget) {
  static SessionConsole session(CurrentConsoleDevice());

  // Through pipes the input is a file already: no journal, nothing changed.
  bool keep = InputIsTerminal();
  std::string folderError;
  std::string folder = StateFolder(keep, folderError);
  JournalFiles files = InFolder(folder);

  std::string journal;
  std::string current;
  bool haveCurrent = (keep || options.resume) && !files.current.empty() &&
                     ReadWholeFile(files.current, current);
  // Whether the game taken up is the current one, named or not.
  bool sameGame = true;
  if (options.resume) {
    const std::string& source =
        options.journalNamed ? options.journal : files.current;
    if (options.journalNamed) {
      if (!ReadWholeFile(source, journal)) {
        Refuse(L"не могу прочитать журнал " + Quoted(source) + L": " +
               Reason(errno));
      }
      sameGame = haveCurrent && journal == current;
    } else {
      journal = current;  // none: a new game
    }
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
  }

  // Opened only now, so that a refused journal leaves no file behind.
  std::FILE* transcript = nullptr;
  if (options.transcriptNamed) {
    transcript = std::fopen(options.transcript.c_str(), "ab");
    if (transcript == nullptr) {
      Refuse(L"не могу открыть файл записи " + Quoted(options.transcript) +
             L": " + Reason(errno));
    }
  }

  std::FILE* file = nullptr;
  if (keep && folder.empty() && !folderError.empty()) {
    PrintError(L"pobeg: журнал игры не пишется (" + DecodeText(folderError) +
               L"), игра идёт без него");
  } else if (keep && !folder.empty()) {
    bool unchanged = options.resume && haveCurrent && journal == current;
    if (unchanged) {
      file = OpenPrivateFile(files.current, "ab");
    } else {
      // The game put aside is the previous one; an empty journal is no game.
      bool putAside = haveCurrent && !current.empty() &&
                      !(options.resume && sameGame);
      if (putAside) ReplaceFile(files.current, files.previous);
      file = Rewrite(files, journal);
    }
    if (file == nullptr) {
      PrintError(L"pobeg: журнал игры не пишется (" +
                 Quoted(files.current) + L": " + Reason(errno) +
                 L"), игра идёт без него");
    }
  }

  session.Replay(std::move(journal));
  if (file != nullptr) {
    session.KeepJournal(file, L"журнал игры " + Quoted(files.current),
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
