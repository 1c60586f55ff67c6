// A fresh game in memory, as at start-up: the world built anew, the random
// sequence from its start, the console scripted. Shared by the unit tests,
// the fuzzer and the benchmarks.
#ifndef POBEG_TESTS_FRESH_GAME_H_
#define POBEG_TESTS_FRESH_GAME_H_

#include <string>
#include <utility>

#include "combat/random.h"
#include "console/device.h"
#include "console/memory_console.h"
#include "world/world.h"

// The world and the random sequence alone, on whatever console is in use.
inline void StartFreshWorld() {
  ReleaseWorld();
  RestartRandom();
  BuildWorld();
}

inline void StartFreshGame(MemoryConsole& console, std::string input = "") {
  StartFreshWorld();
  console.Reset(std::move(input));
  UseConsoleDevice(&console);
}

// Empties every room of its enemy, so views draw no battle.
inline void SendEnemiesAway() {
  for (Room* room : {HeroCell, DraughtyCorridorEast, BloodCorridor,
                     LampCorridor}) {
    room->occupant = nullptr;
  }
}

#endif  // POBEG_TESTS_FRESH_GAME_H_
