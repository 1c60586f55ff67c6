// The console on a POSIX terminal or pipe.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/select.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/charset.h"
#include "console/codec.h"
#include "console/console.h"
#include "console/device.h"
#include "console/kept_screen.h"
#include "console/line_editor.h"

namespace {

// The terminal as the player had it, restored by any signal that ends or
// stops the game while a pause or the line editor has changed it.
struct termios savedTerminal;
volatile sig_atomic_t terminalChanged = 0;

void RestoreTerminal() {
  if (terminalChanged) tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
}

// sigaction throughout: signal() would add SA_RESTART on glibc, and a read
// that a stop interrupted must come back to our loops.
void SetHandler(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
}

// Said on the error stream when a signal ends the game.
char signalLine[512];
volatile sig_atomic_t signalLineLength = 0;

// Whether the cursor stands at the start of a line, as far as the game can
// know: not after a prompt, nor while the player may be typing. A message
// of the game's own then begins on a line of its own.
volatile sig_atomic_t cursorAtLineStart = 1;
// Whether the error stream goes to the terminal the game is shown on.
volatile sig_atomic_t errorsOnScreen = 0;
// Set when the game goes on after a stop, or its window changes size: the
// screen, which the shell or the terminal has written over meanwhile, is
// drawn again at the next wait, once for any number of them.
volatile sig_atomic_t continued = 0;
volatile sig_atomic_t resized = 0;

void OnFatalSignal(int sig) {
  RestoreTerminal();
  if (signalLineLength > 0) {
    if (errorsOnScreen && !cursorAtLineStart) {
      ssize_t ignored = write(STDERR_FILENO, "\n", 1);
      (void)ignored;
    }
    ssize_t ignored = write(STDERR_FILENO, signalLine, signalLineLength);
    (void)ignored;
  }
  SetHandler(sig, SIG_DFL);
  raise(sig);
}

// Memory has run out: the player is told, and the farewell said as for a
// signal, since every line typed is in the journal already.
char memoryLine[256];
size_t memoryLineLength = 0;

void OnOutOfMemory() {
  RestoreTerminal();
  if (errorsOnScreen && !cursorAtLineStart) {
    ssize_t ignored = write(STDERR_FILENO, "\n", 1);
    (void)ignored;
  }
  ssize_t ignored = write(STDERR_FILENO, memoryLine, memoryLineLength);
  if (signalLineLength > 0) {
    ignored = write(STDERR_FILENO, signalLine, signalLineLength);
  }
  (void)ignored;
  std::_Exit(kOutOfMemoryStatus);
}

void OnContinue(int) { continued = 1; }

void OnResize(int) { resized = 1; }

void OnStop(int sig) {
  int errorNumber = errno;
  bool changed = terminalChanged;
  struct termios changedTerminal;
  if (changed) tcgetattr(STDIN_FILENO, &changedTerminal);
  RestoreTerminal();
  SetHandler(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);  // stops here until the shell continues us
  SetHandler(sig, OnStop);
  if (changed) tcsetattr(STDIN_FILENO, TCSANOW, &changedTerminal);
  continued = 1;
  errno = errorNumber;
}

// Marks the terminal as changed from here on, noting how it was.
bool SaveTerminal() {
  if (tcgetattr(STDIN_FILENO, &savedTerminal) != 0) return false;
  terminalChanged = 1;
  return true;
}

void TerminalRestored() { terminalChanged = 0; }

// Only signals left at their default: one that whoever started us ignores
// (nohup, a background job without job control, trap '' INT) stays ignored.
void CatchSignals() {
  for (int sig :
       {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH}) {
    struct sigaction old;
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) {
      continue;
    }
    SetHandler(sig, sig == SIGTSTP    ? OnStop
                    : sig == SIGCONT  ? OnContinue
                    : sig == SIGWINCH ? OnResize
                                      : OnFatalSignal);
  }
}

// Waits until |fd| has input, or a stop or resize asks for the screen to be
// drawn again; true for input. The two signals are let in only while it
// waits, so that none comes between the look at their flags and the wait.
bool WaitForInput(int fd) {
  sigset_t redraws, old;
  sigemptyset(&redraws);
  sigaddset(&redraws, SIGCONT);
  sigaddset(&redraws, SIGWINCH);
  sigprocmask(SIG_BLOCK, &redraws, &old);
  int ready = 0;
  if (!continued && !resized) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd, &readable);
    ready = pselect(fd + 1, &readable, nullptr, nullptr, nullptr, &old);
    // A failure other than a signal: the read that follows tells.
    if (ready < 0 && errno != EINTR) ready = 1;
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
  return ready > 0;
}

// Waits until |fd| is ready for |events|, at most |ms| milliseconds (-1: for
// as long as it takes). A descriptor that has ended or failed counts as
// ready: the read or write that follows tells what happened.
bool WaitFor(int fd, short events, int ms) {
  struct pollfd p = {fd, events, 0};
  for (;;) {
    int n = poll(&p, 1, ms);
    if (n >= 0) return n > 0;
    if (errno != EINTR) return false;
  }
}

// A descriptor left non-blocking by whoever started us has nothing yet,
// which is not its end.
bool NothingYet() { return errno == EAGAIN || errno == EWOULDBLOCK; }

// Draws the screen again after a stop or a resize, or as the player
// |asked|; true when there was one to draw.
bool DrawAgain(bool asked);

// Reads what there is, waiting for it; at most 0 at the end of input or on a
// read error.
ssize_t ReadSome(int fd, void* bytes, size_t size) {
  for (;;) {
    DrawAgain(false);
    if (!WaitForInput(fd)) continue;
    ssize_t n = read(fd, bytes, size);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (!NothingYet() || !WaitFor(fd, POLLIN, -1)) return -1;
  }
}

// Writes all of |bytes|: 0, or EPIPE when the reader has gone away, or
// EFBIG past a limit on the size of files. Other errors are ignored.
int WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && NothingYet() && WaitFor(fd, POLLOUT, -1)) {
      continue;  // a slow reader: nothing may be lost
    } else {
      return n < 0 && (errno == EPIPE || errno == EFBIG) ? errno : 0;
    }
  }
  return 0;
}

// SIGPIPE and SIGXFSZ are taken as write errors, so that the journal or a
// transcript that fails is said and play goes on; what they did to
// standard output, where whoever started us left them at their default,
// is done by hand (|pipeKills|, |sizeKills|).
bool pipeKills = false;
bool sizeKills = false;

bool IgnoreIfDefault(int sig) {
  struct sigaction old;
  if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) {
    return false;
  }
  SetHandler(sig, SIG_IGN);
  return true;
}

[[noreturn]] void DieOf(int sig) {
  RestoreTerminal();
  SetHandler(sig, SIG_DFL);
  raise(sig);
  std::_Exit(128 + sig);
}

// No file the game opens may take the number of a standard stream that
// whoever started us left closed: a message would land in it.
void OpenClosedStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    // The lowest free number is this one, those below it being open.
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) open("/dev/null", O_RDWR);
  }
}

const wchar_t kNarrow[] =
    L"pobeg: окно уже 80 колонок; pobeg --plain показывает игру без плана блока";

// Bytes still to come after |lead| in the same UTF-8 character.
int ContinuationBytes(unsigned char lead) {
  if (lead >= 0xF0) return 3;
  if (lead >= 0xE0) return 2;
  if (lead >= 0xC0) return 1;
  return 0;
}

class PosixConsole final : public ConsoleDevice {
 public:
  void Open(Charset charset, bool outputTerminal, bool smartTerminal,
            bool inputTerminal, bool errorTerminal, bool editing) {
    charset_ = charset;
    outputTerminal_ = outputTerminal;
    smartTerminal_ = smartTerminal;
    inputTerminal_ = inputTerminal;
    errorsOnScreen = errorTerminal;
    editing_ = editing;
    screen_.SetClear(smartTerminal ? "\033[H\033[2J" : "\f");
    std::string line;
    Encode(charset_, kOutOfMemoryLine, line);
    line.push_back('\n');
    memoryLineLength = std::min(line.size(), sizeof memoryLine);
    std::memcpy(memoryLine, line.data(), memoryLineLength);
    std::set_new_handler(OnOutOfMemory);
  }

  void Write(std::wstring_view text) override {
    Encode(charset_, text, out_);
    if (out_.size() >= kFlushAt) FlushAll();
  }

  void FlushToScreen() override {
    if (outputTerminal_) FlushAll();
  }

  void FlushAll() override {
    if (outputTerminal_ && !out_.empty()) {
      screen_.Remember(out_);
      cursorAtLineStart = out_.back() == '\n';
    }
    // Nobody reads any more: the game ends at its next wait for the player
    // (FlushBeforeWait), since playing on would only spin on the input.
    // Other write errors are ignored and the game goes on.
    int failed = outGone_ ? 0 : WriteAll(STDOUT_FILENO, out_);
    if (failed == EPIPE) {
      // As SIGPIPE would have, where whoever started us left it so.
      if (pipeKills) DieOf(SIGPIPE);
      outGone_ = true;
    }
    if (failed == EFBIG && sizeKills) DieOf(SIGXFSZ);
    out_.clear();
  }

  void Clear() override {
    out_ += screen_.clear();
    if (!unseen_.empty()) wiped_ = true;
    FlushToScreen();
  }

  void WaitForKey() override {
    endedAtPause_ = false;
    if (!inputTerminal_ || inEnded_) return;
    std::optional<int> key = TakeKeyPress();
    // The player's end-of-input key ends the input here as at a prompt.
    cc_t eof = savedTerminal.c_cc[VEOF];
    if (key && eof != _POSIX_VDISABLE && *key == eof) {
      inEnded_ = true;
      endedAtPause_ = true;
    }
  }

  int ReadKey() override {
    if (!inputTerminal_ || inPos_ < inLen_) return ReadChar();
    if (inEnded_) return -1;
    std::optional<int> key = TakeKeyPress();
    return key ? *key : ReadChar();
  }

  int ReadChar() override {
    for (;;) {
      if (inPos_ < inLen_) {
        wchar_t c;
        size_t used =
            ::Decode(charset_, in_ + inPos_, inLen_ - inPos_, inEnded_, c);
        if (used > 0) {
          inPos_ += used;
          return c;
        }
      } else if (inEnded_) {
        return -1;
      }
      if (editing_ && inPos_ == inLen_) {
        // A battle key's line, a weapon's number: edited as a command line
        // is, with no history, and read a character at a time. However
        // long, it ends with its line feed, which ends the game's read.
        std::string bytes;
        inPos_ = inLen_ = 0;
        if (EditLine(bytes, false)) {
          bytes.resize(std::min(bytes.size(), sizeof in_ - 1));
          bytes.push_back('\n');
          std::memcpy(in_, bytes.data(), bytes.size());
          inLen_ = bytes.size();
        }
        continue;
      }
      // About to wait for input: whoever drives the game must see all of
      // its answer first.
      if (inputTerminal_) BeforeWait();
      FlushBeforeWait();
      std::memmove(in_, in_ + inPos_, inLen_ - inPos_);
      inLen_ -= inPos_;
      inPos_ = 0;
      // What the player types shows after the cursor, until Enter.
      if (inputTerminal_) cursorAtLineStart = 0;
      ssize_t n = ReadSome(STDIN_FILENO, in_ + inLen_, sizeof in_ - inLen_);
      if (n > 0) {
        if (inputTerminal_) {
          // The terminal has echoed it.
          if (outputTerminal_) screen_.Remember({in_ + inLen_, static_cast<size_t>(n)});
          cursorAtLineStart = in_[inLen_ + n - 1] == '\n';
        }
        inLen_ += static_cast<size_t>(n);
      } else {
        inEnded_ = true;  // a read error counts as the end of input
      }
    }
  }

  bool EndedAtPause() const override { return endedAtPause_; }

  bool ReadEditedLine(std::wstring& line, bool& ended) override {
    // Bytes already read belong to the next line: they come first.
    if (!editing_ || inPos_ < inLen_ || inEnded_) return false;
    std::string bytes;
    if (EditLine(bytes, true)) {
      line = DecodeAll(charset_, bytes);
    } else {
      ended = true;
    }
    return true;
  }

  void WriteError(std::wstring_view line) override {
    ShowWiped();
    // What the game wrote before comes first on the screen.
    FlushAll();
    std::string bytes;
    if (errorsOnScreen && !cursorAtLineStart) bytes.push_back('\n');
    Encode(charset_, line, bytes);
    bytes.push_back('\n');
    WriteAll(STDERR_FILENO, bytes);
    if (!errorsOnScreen) return;
    cursorAtLineStart = 1;
    if (outputTerminal_) screen_.Remember(bytes);
    // The next clear would take it off the screen before it could be read.
    if (smartTerminal_) unseen_.emplace_back(line);
  }

  std::wstring Decode(std::string_view bytes) override {
    return DecodeAll(charset_, bytes);
  }

  void Close(const ProgramEnd&) override {
    ShowWiped();
    FlushAll();
  }

  bool InputIsTerminal() const override { return inputTerminal_; }

  void Recall(std::string_view line) override {
    if (!editing_) return;
    std::string bytes;
    Encode(charset_, DecodeAll(Charset::kUtf8, line), bytes);
    RecallLine(bytes);
  }

  void WarnWhenNarrow() override {
    warnNarrow_ = true;
    if (Narrow()) {
      narrowSaid_ = true;
      WriteError(kNarrow);
    }
  }

  void SayOnSignal(std::wstring_view line) override {
    signalLineLength = 0;
    if (line.empty()) return;  // nothing to say any more
    std::string bytes;
    Encode(charset_, line, bytes);
    bytes.push_back('\n');
    if (bytes.size() > sizeof signalLine) return;
    std::memcpy(signalLine, bytes.data(), bytes.size());
    signalLineLength = static_cast<sig_atomic_t>(bytes.size());
  }

  // Draws the screen since the last clear again, as much of it as the
  // terminal shows, after the shell has written over it during a stop, the
  // terminal has wrapped it anew for a resized window, or the player asked.
  bool DrawAgain(bool asked) {
    bool resize = resized;
    if (!continued && !resize && !asked) return false;
    continued = 0;
    resized = 0;
    if (!outputTerminal_) return false;
    std::string said;
    if (resize && warnNarrow_ && !narrowSaid_ && Narrow()) {
      narrowSaid_ = true;
      Encode(charset_, kNarrow, said);
      said.push_back('\n');
      if (errorsOnScreen) {
        // Drawn with the screen, above the line the player is at.
        std::string cursorLine = screen_.TakeCursorLine();
        screen_.Remember(said);
        screen_.Remember(cursorLine);
        said.clear();
      }
    }
    std::string bytes = smartTerminal_ ? screen_.clear() : "";
    if (!smartTerminal_ && !cursorAtLineStart) bytes.push_back('\n');
    struct winsize size {};
    int rows = ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0
                   ? size.ws_row
                   : 24;
    bytes += screen_.LastLines(rows);
    WriteAll(STDOUT_FILENO, bytes);
    if (!said.empty()) WriteAll(STDERR_FILENO, said);
    // The game waits for the player again: after a prompt, or for a line
    // the player may have begun.
    cursorAtLineStart = 0;
    return true;
  }

 private:
  // One line through the line editor, after the prompt written so far; with
  // |remember| it is kept for recall. False at the end of input.
  bool EditLine(std::string& bytes, bool remember) {
    BeforeWait();
    // The prompt is handed to the editor, which redraws it with the line.
    std::string_view written(out_);
    size_t cut = written.rfind('\n');
    cut = cut == std::string_view::npos ? 0 : cut + 1;
    std::string prompt(written.substr(cut));
    out_.resize(cut);
    FlushBeforeWait();
    // The editor puts the terminal in a mode of its own; a signal that ends
    // the game meanwhile must put it back.
    bool saved = SaveTerminal();
    // The editor reads the terminal itself, and libedit takes "nothing yet"
    // for the end of input: it reads it blocking, and a non-blocking flag
    // that whoever started us set is put back afterwards.
    int flags = fcntl(STDIN_FILENO, F_GETFL);
    bool nonblocking = flags != -1 && (flags & O_NONBLOCK) != 0;
    if (nonblocking) fcntl(STDIN_FILENO, F_SETFL, flags & ~O_NONBLOCK);
    DrawAgain(false);
    cursorAtLineStart = 0;
    bool edited = EditCommandLine(prompt, bytes, remember, ::DrawAgain);
    // The editor ends its line with Enter, and nothing at the end of input.
    cursorAtLineStart = edited;
    if (nonblocking) fcntl(STDIN_FILENO, F_SETFL, flags);
    if (saved) TerminalRestored();
    if (edited) {
      if (outputTerminal_) screen_.Remember(prompt + bytes + "\n");  // as it shows
    } else {
      inEnded_ = true;
    }
    return edited;
  }

  // Whether the window is narrower than the game's widest lines.
  bool Narrow() const {
    struct winsize size {};
    return outputTerminal_ && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 &&
           size.ws_col > 0 && size.ws_col < kWidest;
  }

  // Messages that a clear took off the screen before the player could read
  // them are shown again, under the lines written so far and above the
  // prompt being written.
  void ShowWiped() {
    if (!wiped_) return;
    wiped_ = false;
    std::vector<std::wstring> lines = std::move(unseen_);
    unseen_.clear();
    size_t cut = out_.rfind('\n');
    cut = cut == std::string::npos ? 0 : cut + 1;
    std::string prompt = out_.substr(cut);
    out_.resize(cut);
    if (cut == 0 && !cursorAtLineStart) {
      // The prompt is on the screen already: it is taken off its line and
      // drawn again under the messages.
      prompt.insert(0, screen_.TakeCursorLine());
      WriteAll(STDOUT_FILENO, "\r\033[K");
      cursorAtLineStart = 1;
    }
    for (const std::wstring& line : lines) WriteError(line);
    out_ += prompt;
  }

  void FlushBeforeWait() {
    FlushAll();
    if (outGone_) EndProgram({0, true});
  }

  // Once the game has waited for the player with them on the screen, the
  // messages have been seen.
  void BeforeWait() {
    ShowWiped();
    unseen_.clear();
  }

  // One key press read at once and unechoed, as ReadKey tells it, unless
  // the terminal's settings cannot be had. The terminal's signal keys stay
  // signals.
  std::optional<int> TakeKeyPress() {
    BeforeWait();
    FlushBeforeWait();
    if (!SaveTerminal()) return std::nullopt;
    struct termios keyTerminal = savedTerminal;
    keyTerminal.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    keyTerminal.c_cc[VMIN] = 1;
    keyTerminal.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &keyTerminal);
    int key = TakeKey();
    RestoreTerminal();
    TerminalRestored();
    return key;
  }

  // Reads one key press whole: every byte of a letter, every byte of the
  // escape sequence of an arrow or function key. What was typed after it
  // stays for the game.
  int TakeKey() {
    unsigned char byte;
    if (!ReadKeyByte(&byte)) return -1;
    if (byte != 0x1B) return TakeRestOf(byte);
    // The rest of a sequence comes at once; Escape alone comes alone.
    if (!WaitFor(STDIN_FILENO, POLLIN, 50) || !ReadKeyByte(&byte)) return 0x1B;
    if (byte == '[') {
      // Parameters and intermediates, up to the final byte.
      while (ReadKeyByte(&byte) && (byte < 0x40 || byte > 0x7E)) {
      }
    } else if (byte == 'O') {
      ReadKeyByte(&byte);
    } else {
      TakeRestOf(byte);  // Alt with a key: that key, whole
    }
    return 0x1B;
  }

  // The character that |lead| begins, all its bytes read.
  int TakeRestOf(unsigned char lead) {
    char bytes[MB_LEN_MAX];
    size_t size = 0;
    bytes[size++] = static_cast<char>(lead);
    if (charset_ == Charset::kUtf8) {
      int rest = ContinuationBytes(lead);
      while (rest-- > 0 && ReadKeyByte(&lead)) {
        bytes[size++] = static_cast<char>(lead);
      }
    } else {
      // A set such as GB18030 or EUC-JP: as many bytes as its conversion
      // still asks for.
      wchar_t c;
      while (size < sizeof bytes &&
             ::Decode(charset_, bytes, size, false, c) == 0 &&
             ReadKeyByte(&lead)) {
        bytes[size++] = static_cast<char>(lead);
      }
    }
    wchar_t c;
    ::Decode(charset_, bytes, size, true, c);
    return c;
  }

  // The end of input or a read error met here is met by the game's next
  // read too, as on a pipe, where a pause reads nothing.
  bool ReadKeyByte(unsigned char* byte) {
    if (ReadSome(STDIN_FILENO, byte, 1) == 1) return true;
    inEnded_ = true;
    return false;
  }

  Charset charset_ = Charset::kUtf8;
  bool outputTerminal_ = false;
  bool smartTerminal_ = false;
  bool inputTerminal_ = false;
  bool editing_ = false;
  KeptScreen screen_;
  // The plan and the texts take this many columns.
  static constexpr int kWidest = 80;
  bool warnNarrow_ = false;
  bool narrowSaid_ = false;
  bool endedAtPause_ = false;
  // Messages on the error stream that no wait has shown yet, and whether a
  // clear has wiped them.
  std::vector<std::wstring> unseen_;
  bool wiped_ = false;
  // Output waits here until the game waits for input (or, at a terminal,
  // a line is done), so a script gets few large writes.
  static constexpr size_t kFlushAt = 1 << 16;
  std::string out_;
  bool outGone_ = false;  // standard output has no reader any more
  char in_[1 << 16];
  size_t inPos_ = 0;
  size_t inLen_ = 0;
  bool inEnded_ = false;
};

PosixConsole posixConsole;

bool DrawAgain(bool asked) { return posixConsole.DrawAgain(asked); }

bool SmartTerminal() {
  if (!isatty(STDOUT_FILENO)) return false;
  // No TERM says as little about the terminal as TERM=dumb.
  const char* term = std::getenv("TERM");
  return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

}  // namespace

void OpenConsole() {
  OpenClosedStreams();
  pipeKills = IgnoreIfDefault(SIGPIPE);
  sizeKills = IgnoreIfDefault(SIGXFSZ);
  Charset charset = ChooseCharset();
  bool inputTerminal = isatty(STDIN_FILENO);
  bool outputTerminal = isatty(STDOUT_FILENO);
  if (inputTerminal) CatchSignals();
  bool editing = false;
  if (inputTerminal && outputTerminal) {
    if (charset == Charset::kUtf8) UseUtf8Locale();
    editing = OpenLineEditor();
  }
  posixConsole.Open(charset, outputTerminal, SmartTerminal(), inputTerminal,
                    isatty(STDERR_FILENO), editing);
  UseConsoleDevice(&posixConsole);
}
