// A timed modifier of a unit: a statistics delta, the turns it has left and what made it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "definitions/rule_ids.h"
#include "platform/stream.h"
#include "definitions/unit_stats.h"

namespace Gfx {
class TSprite;
}

namespace GameData {

// Effect ids with a meaning of their own.
constexpr int32_t kFirstSpellEffect = 1, kLastSpellEffect = 128;  // only the newest of an id counts
constexpr int32_t kFirstCombatEffect = 65, kLastCombatEffect = 128;  // end with the fight

struct TAfterEffect {
    static constexpr int kStoredSize = 148;

    TUnitStats Delta;  // 48 int16 added to the unit, four sets OR-ed
    int32_t TurnsLeft = 0;
    int32_t Reserved = 0;
    int32_t EffectID = 0;
    int32_t Kept = 0;  // the fight planner's mark around a trial round
    Gfx::TSprite* Icon = nullptr;  // the game makes none; stored as 0, ignored when read

    void LoadFromStream(Platform::Stream& stream);
    void SaveToStream(Platform::Stream& stream) const;

    // The fight planner's trials make and delete after-effects by the ten thousand: a thread
    // keeps a few hundred freed ones for its next.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
};

}  // namespace GameData
