// The console in a web page (or in node), for the WebAssembly build.
//
// The module is made with a host object that the page or a script passes in:
//   terminal        true for the page's terminal, false for a pipe
//   write(bytes)    shows UTF-8 output
//   read()          a promise of the next input bytes (a string or a
//                   Uint8Array; at a terminal, one typed line and its line
//                   feed), or of null once the input has ended
//   readLine()      at a terminal: a promise of one command line, without
//                   its line feed, kept in the line history
//   waitForKey()    at a terminal: a promise kept by the next key press
// Blocking reads become awaits through Asyncify, so the game code stays as
// it is.
//   onExit(status)  the game is over; at a terminal the player has heard that
//                   a key starts another and pressed one, and the page starts
//                   the new game in a fresh module
// Nothing of a game outlives it: the finished module waits for good.
#include <emscripten.h>

#include <cstdlib>
#include <cstring>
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

// Input the host gave that did not fit into the caller's buffer waits here.
// Returns how many bytes were put at |buffer|, 0 at the end of input.
EM_ASYNC_JS(int, HostRead, (char* buffer, int size), {
  let pending = Module.pendingInput;
  if (!pending || pending.length == 0) {
    pending = await Module["read"]();
    if (pending == null) return 0;
    if (typeof pending == "string") pending = new TextEncoder().encode(pending);
  }
  const n = Math.min(size, pending.length);
  HEAPU8.set(pending.subarray(0, n), buffer);
  Module.pendingInput = pending.subarray(n);
  return n;
});

// A malloc'ed UTF-8 line, or null at the end of input.
EM_ASYNC_JS(char*, HostReadLine, (), {
  const line = await Module["readLine"]();
  if (line == null) return 0;
  const size = lengthBytesUTF8(line) + 1;
  const bytes = _malloc(size);
  stringToUTF8(line, bytes, size);
  return bytes;
});

EM_ASYNC_JS(void, HostWaitForKey, (), { await Module["waitForKey"](); });

// Tells the host and never comes back: the game waits for nothing, for
// good, and the module is dropped once the host lets go of it.
EM_ASYNC_JS(void, HostExit, (int status), {
  Module["onExit"](status);
  await new Promise(() => {});
});

const wchar_t kGameOver[] =
    L"Игра окончена. Нажмите любую клавишу, чтобы начать новую.";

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

  int ReadChar() override {
    for (;;) {
      if (inPos_ < inLen_) {
        wchar_t c;
        size_t used =
            ::Decode(Charset::kUtf8, in_ + inPos_, inLen_ - inPos_, inEnded_, c);
        if (used > 0) {
          inPos_ += used;
          return c;
        }
      } else if (inEnded_) {
        return -1;
      }
      if (inEnded_) continue;
      FlushAll();
      std::memmove(in_, in_ + inPos_, inLen_ - inPos_);
      inLen_ -= inPos_;
      inPos_ = 0;
      int n = HostRead(in_ + inLen_, static_cast<int>(sizeof in_ - inLen_));
      if (n > 0) {
        inLen_ += static_cast<size_t>(n);
      } else {
        inEnded_ = true;
      }
    }
  }

  // The page edits command lines itself and keeps their history.
  bool ReadEditedLine(std::wstring& line, bool& ended) override {
    if (!terminal_ || inPos_ < inLen_ || inEnded_) return false;
    FlushAll();
    char* bytes = HostReadLine();
    if (bytes == nullptr) {
      inEnded_ = true;
      ended = true;
    } else {
      line = DecodeAll(Charset::kUtf8, bytes);
      std::free(bytes);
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

  void Exit(int status) override {
    if (terminal_) {
      Write(kGameOver);
      WaitForKey();
    }
    FlushAll();
    HostExit(status);
    std::abort();  // HostExit never comes back
  }

 private:
  bool terminal_ = false;
  std::string out_;
  char in_[1 << 12];
  size_t inPos_ = 0;
  size_t inLen_ = 0;
  bool inEnded_ = false;
};

WebConsole webConsole;

}  // namespace

void OpenConsole() {
  webConsole.Open();
  UseConsoleDevice(&webConsole);
}
