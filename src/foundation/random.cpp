#include "foundation/random.h"

namespace Base {

TRandomState GameRandom;
TRandomState AIRandom;
TRandomState SpareRandom;

int32_t NextRandom(TRandomState& state) {
    // The multiplier is the full 64-bit value 0x0000015A00004E35, not 0x015A4E35.
    uint64_t v = (uint64_t(state.High) << 32) | state.Low;
    v = v * 0x0000015A00004E35ull + 1;
    state.Low = uint32_t(v);
    state.High = uint32_t(v >> 32);
    return int32_t(state.High & 0x7FFFFFFFu);
}

double RandomReal(TRandomState& state) {
    int32_t r;
    do r = NextRandom(state);
    while (r == 0);
    // Exactly 2^-31 in double: the largest draw stays below 1 (in single precision it would not).
    return double(r) * 0x1p-31;
}

void SeedRandom(TRandomState& state, uint32_t seed) {
    state.Low = seed;
    state.High = 0;
    NextRandom(state);
}

}  // namespace Base
