// The game's only source of chance: a fixed sequence, so the same inputs
// always play the same game.
#ifndef POBEG_COMBAT_RANDOM_H_
#define POBEG_COMBAT_RANDOM_H_

#include <cstdint>

// 0 to 32767.
int32_t NextRandom();

// Back to the state the process starts in; for tests that play a new game.
void RestartRandom();

#endif  // POBEG_COMBAT_RANDOM_H_
