#include "console/console.h"

#include "console/codec.h"
#include "console/device.h"

namespace {

ConsoleDevice* device = nullptr;

// Up to two characters read ahead: the one that ended a number, and the one
// looked at after a carriage return.
int pushed[2];
int pushedCount = 0;

// Lines longer than this are rare enough to take their largest size.
constexpr size_t kGrowsAtOnce = size_t{1} << 16;

const wchar_t kPausePrompt[] = L"Для продолжения нажмите любую клавишу . . . ";

int Take() {
  if (pushedCount > 0) return pushed[--pushedCount];
  return device->ReadChar();
}

void Unget(int c) {
  if (c >= 0) pushed[pushedCount++] = c;
}

// A carriage return right before a line feed is dropped, so CR LF scripts
// play like LF ones.
int NextChar() {
  int c = Take();
  if (c == L'\r') {
    int next = Take();
    if (next == L'\n') return next;
    Unget(next);
  }
  return c;
}

void EndOfInput() {
  device->Write(L"\n");
  EndGame();
}

// Reads one character that must be there: the game ends if input has ended.
int NeedChar() {
  device->FlushToScreen();
  int c = NextChar();
  if (c < 0) EndOfInput();
  return c;
}

bool IsSpace(int c) {
  return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\v' ||
         c == L'\f';
}

bool IsDigit(int c) { return c >= L'0' && c <= L'9'; }

}  // namespace

void UseConsoleDevice(ConsoleDevice* d) {
  device = d;
  pushedCount = 0;
}

ConsoleDevice* CurrentConsoleDevice() { return device; }

void AppendPiece(std::wstring& out, std::wstring_view text) {
  out.append(text);
}

void AppendPiece(std::wstring& out, int32_t number) {
  // Widened first so that the most negative value negates safely.
  int64_t value = number;
  if (value < 0) {
    out.push_back(L'-');
    value = -value;
  }
  wchar_t digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<wchar_t>(L'0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) out.push_back(digits[--count]);
}

void WriteText(std::wstring_view text) { device->Write(text); }

void WriteLine(std::wstring_view text) {
  device->Write(text);
  device->Write(L"\n");
  device->FlushToScreen();
}

void ClearScreen() { device->Clear(); }

bool InputIsTerminal() { return device->InputIsTerminal(); }

std::wstring_view HowGamesEnd() { return device->HowGamesEnd(); }

void Pause() {
  bool ownPrompt = !device->WritesPausePrompt();
  if (ownPrompt) device->Write(kPausePrompt);
  device->WaitForKey();
  if (device->EndedAtPause()) EndOfInput();
  if (ownPrompt) {
    device->Write(L"\n");
    device->FlushToScreen();
  }
}

std::u16string ReadCommandLine() {
  device->Expect(Reading::kCommandLine);
  if (pushedCount == 0) {
    std::wstring edited;
    bool ended = false;
    if (device->ReadEditedLine(edited, ended)) {
      if (ended) EndOfInput();
      std::u16string line;
      for (wchar_t c : edited) AppendUtf16(line, c);
      return line;
    }
  }
  std::u16string line;
  int c = NeedChar();
  while (c >= 0 && c != L'\n') {
    if (line.size() < kLongestLine) {
      // A long line gets its largest size at once: the system hands out
      // its pages as they are written, and the line is never copied to
      // grow, which would need the memory of both.
      if (line.size() == kGrowsAtOnce) line.reserve(kLongestLine + 1);
      AppendUtf16(line, static_cast<wchar_t>(c));
    }
    c = NextChar();
  }
  return line;
}

wchar_t ReadMenuKey() {
  device->Expect(Reading::kMenuKey);
  return static_cast<wchar_t>(NeedChar());
}

int ReadKey() {
  if (pushedCount > 0) return Take();
  device->FlushToScreen();
  return device->ReadKey();
}

std::optional<int32_t> ReadNumber() {
  device->Expect(Reading::kNumber);
  int c = NeedChar();
  while (IsSpace(c)) c = NeedChar();
  bool negative = false;
  if (c == L'+' || c == L'-') {
    negative = c == L'-';
    c = NextChar();
  }
  if (!IsDigit(c)) {
    Unget(c);
    return std::nullopt;
  }
  // Kept just above the 32-bit range, so overflow is seen without wrapping.
  const int64_t limit = int64_t{INT32_MAX} + 1;
  int64_t value = 0;
  while (IsDigit(c)) {
    value = value * 10 + (c - L'0');
    if (value > limit) value = limit + 1;
    c = NextChar();
  }
  Unget(c);
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

void SkipLine() {
  while (NeedChar() != L'\n') {
  }
}

void EndProgram(ProgramEnd end) { throw end; }

void Refuse(std::wstring_view line) {
  PrintError(L"pobeg: " + std::wstring(line));
  EndProgram({2, false});
}

int CloseConsole(const ProgramEnd& end) {
  device->Close(end);
  return end.status;
}

void PrintError(std::wstring_view line) { device->WriteError(line); }

std::wstring WithDetail(std::wstring_view head, std::wstring_view detail) {
  std::wstring message(head);
  message += L":\n       ";  // under the text after "pobeg: "
  message += detail;
  return message;
}

void WarnWhenNarrow() { device->WarnWhenNarrow(); }

std::wstring DecodeText(std::string_view bytes) { return device->Decode(bytes); }
