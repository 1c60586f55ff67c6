// libFuzzer target: a whole game on arbitrary bytes as console input,
// decoded by the console layer exactly as the real console decodes them.
// Any crash, sanitizer report, hang (-timeout) or broken rule of
// fuzz/play_game.h is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/memory_console.h"
#include "fuzz/play_game.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MemoryConsole console;
  std::string problem = fuzz::PlayWholeGame(
      console, std::string(reinterpret_cast<const char*>(data), size));
  if (!problem.empty()) {
    std::fprintf(stderr, "play_fuzzer: %s\n", problem.c_str());
    std::abort();  // libFuzzer keeps the input as a crash
  }
  return 0;
}
