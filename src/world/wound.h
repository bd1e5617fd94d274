// A floating damage number above a unit that was hit; never stored.
#pragma once

#include <cstdint>

namespace GameData {

struct TWoundInfo {
    int32_t Damage = 0;
    int32_t Age = 0;  // ticks
};

// Wounds older than this many ticks are dropped (about two seconds at 100 ticks a second).
constexpr int32_t kWoundLifetime = 199;

}  // namespace GameData
