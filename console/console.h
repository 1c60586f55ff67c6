// The console: the only way the game talks to the player.
#ifndef POBEG_CONSOLE_CONSOLE_H_
#define POBEG_CONSOLE_CONSOLE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Sets the locale and picks the real console for this process. Must be the
// very first thing the program does.
void OpenConsole();

// A message is built from pieces: texts and decimal integers.
void AppendPiece(std::wstring& out, std::wstring_view text);
void AppendPiece(std::wstring& out, int32_t number);

void WriteText(std::wstring_view text);
void WriteLine(std::wstring_view text);

template <typename... Pieces>
void PrintText(const Pieces&... pieces) {
  std::wstring text;
  (AppendPiece(text, pieces), ...);
  WriteText(text);
}

template <typename... Pieces>
void PrintLine(const Pieces&... pieces) {
  std::wstring line;
  (AppendPiece(line, pieces), ...);
  WriteLine(line);
}

void ClearScreen();
// Waits for a key; the game ends there, as at any read, when the player
// ends the input instead.
void Pause();
// True when the player types at a terminal rather than through a pipe.
bool InputIsTerminal();
// What ends a game where the player plays, besides the quit word and a
// defeat, in lines for the help; empty where the help's own words hold.
std::wstring_view HowGamesEnd();

// Every read below first puts all pending output on the screen. When the
// input has ended with nothing read, the game writes a line feed and ends.
// A command line is kept in UTF-16, half the memory of a wide string for
// the longest, at most kLongestLine units of it; the rest of it is read and
// dropped, so that an endless line cannot eat all memory.
inline constexpr size_t kLongestLine = size_t{1} << 24;
std::u16string ReadCommandLine();
wchar_t ReadMenuKey();
// One key press, read as a pause reads one; -1 when the input has ended.
int ReadKey();
// Empty when the answer is not a number that fits in 32 bits.
std::optional<int32_t> ReadNumber();
// Discards everything up to and including the next line feed.
void SkipLine();

// How the program ends. Thrown by EndProgram through the game to main (or
// to whatever plays a game in its place: the replay's check, the tests),
// which closes the console with it.
struct ProgramEnd {
  int status = 0;
  // A game was played: a session that keeps its journal says so.
  bool farewell = false;
};

// Said on the error stream, and status 2, when memory runs out: each front
// end has it ready beforehand, as nothing more can be had then, and ends
// the program at once (no end can be thrown without memory).
inline constexpr wchar_t kOutOfMemoryLine[] =
    L"pobeg: не хватает памяти, игра прервана";
inline constexpr int kOutOfMemoryStatus = 2;

// The one way out of the program, from anywhere: throws |end|.
[[noreturn]] void EndProgram(ProgramEnd end);
// The end of a game: a quit word, a lost battle, the end of input.
[[noreturn]] inline void EndGame() { EndProgram({0, true}); }
// Says "pobeg: |line|" on the error stream and leaves with status 2: the
// program will not go on as it was asked to.
[[noreturn]] void Refuse(std::wstring_view line);
// Puts out all that is still to go as the program ends, the session's files
// before the live console, and returns the status to leave with. Called
// once, where ProgramEnd is caught.
int CloseConsole(const ProgramEnd& end);
void PrintError(std::wstring_view line);
// A message too long for one line: what happened, and under it, where the
// first line's text begins, the file and why; each fits 80 columns.
std::wstring WithDetail(std::wstring_view head, std::wstring_view detail);
// A window narrower than the game's lines (the plan's, the texts') is told,
// once, that --plain leaves the plan out: now or when it becomes so.
void WarnWhenNarrow();
// Bytes from outside (an argument) as text, in the console's character set.
std::wstring DecodeText(std::string_view bytes);

#endif  // POBEG_CONSOLE_CONSOLE_H_
