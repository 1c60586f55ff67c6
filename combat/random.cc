/*
 * Steps one shared 32-bit state and returns its bits 16 to 30; from state 1 the first number is
 * 41.
 */
#include "combat/random.h"

namespace {
uint32_t randomState = 1;
}

int32_t NextRandom() {
  randomState = randomState * 214013u + 2531011u;  // wraps modulo 2^32
  return static_cast<int32_t>((randomState >> 16) & 0x7FFF);
}

void RestartRandom() { randomState = 1; }
