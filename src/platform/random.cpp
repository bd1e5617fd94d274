/*
 * Steps one 64-bit state under a mutex, so concurrent callers each take their own step. Seeding
 * replaces the whole state, so equal seeds repeat the same sequence.
 */
#include "platform/random.h"

#include <ctime>
#include <mutex>

namespace Platform {

namespace {
std::mutex randomLock;
uint64_t randomState = 0x853C49E6748FEA9Bull;
}  // namespace

void RandomSeed(uint32_t seed) {
    std::lock_guard<std::mutex> guard(randomLock);
    randomState = seed;
}

void RandomSeedFromClock() { RandomSeed(uint32_t(std::time(nullptr))); }

int32_t RandomNext() {
    std::lock_guard<std::mutex> guard(randomLock);
    // splitmix64: good spread even from small consecutive seeds.
    uint64_t z = (randomState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Keeping the top 31 bits means the result cannot be negative.
    return int32_t(z >> 33);
}

}  // namespace Platform
