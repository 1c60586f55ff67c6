// One whole game on arbitrary input bytes, in memory, and what must hold of
// it whatever the bytes were. Shared by the fuzzer and by the replay of the
// inputs it once broke.
#ifndef POBEG_FUZZ_PLAY_GAME_H_
#define POBEG_FUZZ_PLAY_GAME_H_

#include <cstdio>
#include <string>
#include <utility>

#include "console/console.h"
#include "console/memory_console.h"
#include "explore/commands.h"
#include "tests/fresh_game.h"
#include "world/world.h"

namespace fuzz {

// The characters of the game's own texts. The game never writes back what
// it reads, so nothing else may show up, least of all a replacement
// character or a control byte that came in.
inline bool InRepertoire(wchar_t c) {
  return c == L'\t' || c == L'\n' || c == L'\f' || (c >= 0x20 && c <= 0x7E) ||
         (c >= 0x400 && c <= 0x4FF) || c == L'№';
}

// Plays a fresh game on |input| until it ends. Returns what went wrong, or
// an empty text. The game has no other way out than ProgramEnd: end of input
// ends it too, so a game that returns or hangs here is broken.
inline std::string PlayWholeGame(MemoryConsole& console, std::string input) {
  StartFreshGame(console, std::move(input));
  try {
    RunCommandLoop();
  } catch (const ProgramEnd& end) {
    CloseConsole(end);
  }
  std::wstring output = console.TakeOutput();
  // Later games must not see this one's records, even in a leak report.
  ReleaseWorld();
  if (!console.ended()) return "the game did not end";
  // Quit word, lost battle and end of input all leave with status 0.
  if (console.status() != 0) {
    return "the game ended with status " + std::to_string(console.status());
  }
  for (size_t i = 0; i < output.size(); ++i) {
    if (!InRepertoire(output[i])) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X",
                    static_cast<unsigned>(output[i]));
      return std::string("character ") + code + " at output position " +
             std::to_string(i) + " is none of the game's own";
    }
  }
  return {};
}

}  // namespace fuzz

#endif  // POBEG_FUZZ_PLAY_GAME_H_
