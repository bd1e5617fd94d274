// The game's deterministic random generator. Every rule draws from it, so all machines of a
// network game that seed it alike and step it alike compute the same results.
#pragma once

#include <cstdint>

namespace Base {

// The unsigned 64-bit value High * 2^32 + Low; stepped by one thread at a time.
struct TRandomState {
    uint32_t Low = 0;
    uint32_t High = 0;
    bool operator==(const TRandomState&) const = default;
};

// All rule randomness of the world, combat, scripts and session.
extern TRandomState GameRandom;
// The computer players' choices; reseeded from the game state when a turn worker starts.
extern TRandomState AIRandom;
// Where the fight planner keeps the game state while its trials borrow it.
extern TRandomState SpareRandom;

// One step of the 64-bit linear congruential generator; returns 0 .. 2^31 - 1.
int32_t NextRandom(TRandomState& state);
// A value strictly between 0 and 1: a non-zero draw times 2^-31, in double precision.
double RandomReal(TRandomState& state);
// Low word = seed, high word = 0, then one step whose value is dropped.
void SeedRandom(TRandomState& state, uint32_t seed);

}  // namespace Base
