// The console in a web page (or in node), for the WebAssembly build.
//
// The module is made with a host object that the page or a script passes in:
//   terminal        true for the page's terminal, false for a pipe
//   write(bytes)    shows UTF-8 output
//   read(kind)      a promise of the next input, whole characters (a string
//                   or UTF-8 bytes; at a terminal, one typed line and its
//                   line feed), or of null once the input has ended; |kind|
//                   is what the line answers: "battle" (the battle menu's
//                   key), "slot" (the weapon menu's), "command" or "line"
//   readLine()      at a terminal: a promise of one command line, without
//                   its line feed, kept in the line history
//   waitForKey()    at a terminal: a promise kept by the next key press
//   readKey()       at a terminal: a promise of the next key press, a string
//                   of its character ("\r" for Enter; more than one for a
//                   key of an escape sequence), or of null once the input
//                   has ended; the game reads keys so only at its offer of a
//                   kept game
//   newScreen()     at a terminal, with --plain: a new screen starts after
//                   all written so far (optional)
//   onExit(status)  the game is over (a quit word, a lost battle, the end of
//                   input: status 0), or was refused before it began and
//                   has said why on its error lines; the page says so in its
//                   own words and starts the next game in a fresh module
// Blocking reads become awaits through Asyncify, so the game code stays as
// it is. Nothing of a game outlives it: the finished module waits for good.
#include <emscripten.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "console/codec.h"
#include "console/console.h"
#include "console/device.h"

namespace {

EM_JS(int, HostIsTerminal, (), { return Module["terminal"] ? 1 : 0; });

EM_JS(void, HostWrite, (const char* bytes, size_t size), {
  Module["write"](HEAPU8.slice(bytes, bytes + size));
});

EM_JS(void, HostWriteError, (const char* line), {
  err(UTF8ToString(line));
});

// The host's next input, a command line (|kind| 0) or a line of the kind
// named by |kind|, in a malloc'ed buffer whose size goes to |size|; null
// once the input has ended.
EM_ASYNC_JS(char*, HostRead, (const char* kind, size_t* size), {
  let input = await (kind ? Module["read"](UTF8ToString(kind)) : Module["readLine"]());
  if (input == null) return 0;
  if (typeof input == "string") input = new TextEncoder().encode(input);
  const bytes = _malloc(input.length + 1);
  HEAPU8.set(input, bytes);
  HEAPU32[size >> 2] = input.length;
  return bytes;
});

EM_ASYNC_JS(void, HostWaitForKey, (), { await Module["waitForKey"](); });

// The next key press as a character, Escape for an escape sequence, or -1
// once the input has ended.
EM_ASYNC_JS(int, HostReadKey, (), {
  const key = await Module["readKey"]();
  return key == null || key == "" ? -1 : [...key].length > 1 ? 0x1b : key.codePointAt(0);
});

EM_JS(void, HostNewScreen, (), {
  if (Module["newScreen"]) Module["newScreen"]();
});

// Tells the host and never comes back: the game waits for nothing, for
// good, and the module is dropped once the host lets go of it.
EM_ASYNC_JS(void, HostExit, (int status), {
  Module["onExit"](status);
  await new Promise(() => {});
});

// The page has no keys that end a game: a game is left by leaving the page.
const wchar_t kHowGamesEnd[] =
    L"Слово выхода бой не прерывает. Закрытая или обновлённая страница игру не\n"
    L"кончает: она предложит продолжить эту игру или начать новую.";

class WebConsole final : public ConsoleDevice {
 public:
  void Open() { terminal_ = HostIsTerminal() != 0; }

  void Write(std::wstring_view text) override {
    Encode(Charset::kUtf8, text, out_);
  }

  // Nothing is drawn before the page gets control back, at the next read,
  // so output waits until then.
  void FlushToScreen() override {}

  void FlushAll() override {
    if (out_.empty()) return;
    HostWrite(out_.data(), out_.size());
    out_.clear();
  }

  void Clear() override { Write(terminal_ ? L"\033[H\033[2J" : L"\f"); }

  void WaitForKey() override {
    if (!terminal_) return;
    FlushAll();
    HostWaitForKey();
  }

  // One key, unless a line read before has characters left.
  int ReadKey() override {
    if (!terminal_ || inPos_ < in_.size()) return ReadChar();
    if (inEnded_) return -1;
    FlushAll();
    int key = HostReadKey();
    if (key < 0) inEnded_ = true;
    return key;
  }

  int ReadChar() override {
    while (inPos_ == in_.size()) {
      if (inEnded_) return -1;
      FlushAll();
      in_.clear();
      inPos_ = 0;
      inEnded_ = !TakeInput(Kind(), in_);
      reading_.reset();
    }
    wchar_t c;
    inPos_ += ::Decode(Charset::kUtf8, in_.data() + inPos_, in_.size() - inPos_,
                       true, c);
    return c;
  }

  // The page edits command lines itself and keeps their history.
  bool ReadEditedLine(std::wstring& line, bool& ended) override {
    if (!terminal_ || inPos_ < in_.size() || inEnded_) return false;
    FlushAll();
    std::string bytes;
    reading_.reset();
    if (TakeInput(nullptr, bytes)) {
      line = DecodeAll(Charset::kUtf8, bytes);
    } else {
      inEnded_ = true;
      ended = true;
    }
    return true;
  }

  void WriteError(std::wstring_view line) override {
    std::string bytes;
    Encode(Charset::kUtf8, line, bytes);
    HostWriteError(bytes.c_str());
  }

  std::wstring Decode(std::string_view bytes) override {
    return DecodeAll(Charset::kUtf8, bytes);
  }

  // The page's terminal is the player's: the game keeps its journal.
  bool InputIsTerminal() const override { return terminal_; }

  void Expect(Reading what) override { reading_ = what; }

  void MarkScreen() override {
    if (!terminal_) return;
    FlushAll();
    HostNewScreen();
  }

  std::wstring_view HowGamesEnd() const override {
    return terminal_ ? kHowGamesEnd : std::wstring_view();
  }

  // The page tells the player that the game is over, and what next.
  void Close(const ProgramEnd& end) override {
    FlushAll();
    HostExit(end.status);
  }

 private:
  // What the line read now answers, as the page names it.
  const char* Kind() const {
    if (!reading_) return "line";
    switch (*reading_) {
      case Reading::kMenuKey:
        return "battle";
      case Reading::kNumber:
        return "slot";
      case Reading::kCommandLine:
        return "command";
    }
    return "line";
  }

  // Fills |bytes| with the host's next input, a command line when |kind| is
  // null; false once it has ended.
  static bool TakeInput(const char* kind, std::string& bytes) {
    size_t size = 0;
    char* data = HostRead(kind, &size);
    if (data == nullptr) return false;
    bytes.assign(data, size);
    std::free(data);
    return true;
  }

  bool terminal_ = false;
  std::optional<Reading> reading_;  // what the game said it reads next
  std::string out_;
  // Each piece of input holds whole characters: one typed line, or all that
  // a pipe gives.
  std::string in_;
  size_t inPos_ = 0;
  bool inEnded_ = false;
};

WebConsole webConsole;

}  // namespace

void OpenConsole() {
  webConsole.Open();
  UseConsoleDevice(&webConsole);
}
