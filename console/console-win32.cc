// The console on Windows: code page 866 text, with the command processor's
// cls and PAUSE.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <new>
#include <string>

#include "console/console.h"
#include "console/device.h"

namespace {

constexpr UINT kCodePage = 866;

// Converted with code page 866 itself rather than the CRT's wcrtomb, which
// may put a look-alike where the page lacks a character; here it is '?'.
std::string ToCodePage(std::wstring_view text) {
  std::string bytes;
  if (text.empty()) return bytes;
  int size = static_cast<int>(text.size());
  bytes.resize(text.size() * 2);
  int n = WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, text.data(),
                              size, bytes.data(),
                              static_cast<int>(bytes.size()), "?", nullptr);
  bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return bytes;
}

std::wstring FromCodePage(std::string_view bytes, UINT codePage = kCodePage) {
  std::wstring text;
  if (bytes.empty()) return text;
  text.resize(bytes.size());
  int n = MultiByteToWideChar(codePage, 0, bytes.data(),
                              static_cast<int>(bytes.size()), text.data(),
                              static_cast<int>(text.size()));
  text.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return text;
}

bool IsConsole(HANDLE handle) {
  DWORD mode;
  return GetConsoleMode(handle, &mode) != 0;
}

// Writes |text| to a console window or a pipe or file. A console gets it
// as characters, so that it reads right whatever the window's code page is;
// anything else gets the bytes of code page 866.
void WriteTo(HANDLE handle, bool console, std::wstring_view text) {
  std::string bytes = ToCodePage(text);
  if (console) {
    // Through code page 866 and back: what the page lacks shows as '?'.
    std::wstring shown = FromCodePage(bytes);
    size_t done = 0;
    while (done < shown.size()) {
      DWORD n = 0;
      DWORD chunk = static_cast<DWORD>(
          std::min<size_t>(shown.size() - done, 1 << 14));
      if (!WriteConsoleW(handle, shown.data() + done, chunk, &n, nullptr) ||
          n == 0) {
        break;  // write errors are ignored, the game goes on
      }
      done += n;
    }
    return;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD n = 0;
    if (!WriteFile(handle, bytes.data() + done,
                   static_cast<DWORD>(bytes.size() - done), &n, nullptr) ||
        n == 0) {
      break;
    }
    done += n;
  }
}

// Lines end in CR LF, as from any text-mode stream on Windows.
void AppendText(std::wstring& out, std::wstring_view text) {
  for (wchar_t c : text) {
    if (c == L'\n') out.push_back(L'\r');
    out.push_back(c);
  }
}

// Said when memory runs out, made ready beforehand: nothing more can be
// had then.
HANDLE memoryHandle = INVALID_HANDLE_VALUE;
bool memoryConsole = false;
std::wstring memoryText;
std::string memoryBytes;

void OnOutOfMemory() {
  DWORD n = 0;
  if (memoryConsole) {
    WriteConsoleW(memoryHandle, memoryText.data(),
                  static_cast<DWORD>(memoryText.size()), &n, nullptr);
  } else {
    WriteFile(memoryHandle, memoryBytes.data(),
              static_cast<DWORD>(memoryBytes.size()), &n, nullptr);
  }
  std::_Exit(kOutOfMemoryStatus);
}

class Win32Console final : public ConsoleDevice {
 public:
  void Open() {
    output_ = GetStdHandle(STD_OUTPUT_HANDLE);
    error_ = GetStdHandle(STD_ERROR_HANDLE);
    input_ = GetStdHandle(STD_INPUT_HANDLE);
    outputConsole_ = IsConsole(output_);
    errorConsole_ = IsConsole(error_);
    inputConsole_ = IsConsole(input_);
    memoryHandle = error_;
    memoryConsole = errorConsole_;
    AppendText(memoryText, kOutOfMemoryLine);
    AppendText(memoryText, L"\n");
    memoryBytes = ToCodePage(memoryText);
    std::set_new_handler(OnOutOfMemory);
  }

  void Write(std::wstring_view text) override {
    AppendText(out_, text);
    if (out_.size() >= kOutputLimit) FlushAll();
  }

  void FlushToScreen() override { FlushAll(); }

  void FlushAll() override {
    if (out_.empty()) return;
    WriteTo(output_, outputConsole_, out_);
    out_.clear();
  }

  void Clear() override {
    FlushAll();
    std::system("cls");
  }

  // PAUSE writes its own prompt and waits for a key on our standard input.
  void WaitForKey() override {
    FlushAll();
    std::system("PAUSE");
  }

  bool WritesPausePrompt() const override { return true; }

  // One byte or console character per call and nothing read ahead: PAUSE
  // takes its key from the same input, so whatever we buffered it would
  // never see.
  int ReadChar() override {
    if (inEnded_) return -1;
    wchar_t c = 0;
    DWORD n = 0;
    if (inputConsole_) {
      if (!ReadConsoleW(input_, &c, 1, &n, nullptr) || n == 0) {
        inEnded_ = true;
        return -1;
      }
      // Typed text comes through code page 866 like the rest.
      std::wstring through = FromCodePage(ToCodePage(std::wstring(1, c)));
      c = through.empty() ? L'?' : through[0];
    } else {
      char byte;
      if (!ReadFile(input_, &byte, 1, &n, nullptr) || n == 0) {
        inEnded_ = true;  // a broken pipe or a read error ends the input too
        return -1;
      }
      std::wstring text = FromCodePage(std::string_view(&byte, 1));
      c = text.empty() ? L'?' : text[0];
    }
    // Ctrl-Z ends the input, as in every text-mode stream on Windows.
    if (c == 0x1A) {
      inEnded_ = true;
      return -1;
    }
    return c;
  }

  void WriteError(std::wstring_view line) override {
    FlushAll();
    std::wstring text;
    AppendText(text, line);
    AppendText(text, L"\n");
    WriteTo(error_, errorConsole_, text);
  }

  // The command line comes in the system's ANSI code page.
  std::wstring Decode(std::string_view bytes) override {
    return FromCodePage(bytes, CP_ACP);
  }

  void Close(const ProgramEnd&) override { FlushAll(); }

  bool InputIsTerminal() const override { return inputConsole_; }

 private:
  static constexpr size_t kOutputLimit = 1 << 14;

  HANDLE output_ = INVALID_HANDLE_VALUE;
  HANDLE error_ = INVALID_HANDLE_VALUE;
  HANDLE input_ = INVALID_HANDLE_VALUE;
  bool outputConsole_ = false;
  bool errorConsole_ = false;
  bool inputConsole_ = false;
  bool inEnded_ = false;
  std::wstring out_;
};

Win32Console win32Console;

}  // namespace

void OpenConsole() {
  // The CRT's own conversions go through code page 866 as ours do.
  std::setlocale(LC_ALL, ".866");
  win32Console.Open();
  UseConsoleDevice(&win32Console);
}
