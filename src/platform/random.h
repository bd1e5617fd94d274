// The seedable generator for cosmetic randomness (animation phases, weather, idle turns, sound
// delays). It is never synchronised between machines and never touches the game's generator.
// Safe to call from any thread.
#pragma once

#include <cstdint>

namespace Platform {

void RandomSeed(uint32_t seed);
// Seeds from the wall clock (seconds).
void RandomSeedFromClock();
// The next value, 0 .. 2^31 - 1; callers take it modulo their range.
int32_t RandomNext();

}  // namespace Platform
