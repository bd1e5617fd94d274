// The 128-byte statistics block of a unit: what it is and what it can do. The same block is a
// unit definition's numbers, a unit's saved base, its effective numbers and an after-effect's
// delta, and its field names are the script language's property names.
#pragma once

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/stream.h"

namespace GameData {

// One statistic that grows with the level: the live value and its level rule.
struct TUnitStat {
    int16_t Value = 0;
    int16_t Base = 0;
    int16_t Delta = 0;
    int16_t Every = 0;
    bool operator==(const TUnitStat&) const = default;
};

// The field order is the stored order (little-endian, 128 bytes); see SaveToStream.
struct TUnitStats {
    static constexpr int kStoredSize = 128;
    // The first 96 bytes are 48 int16 fields that blocks add to each other.
    static constexpr int kFieldCount = 48;
    static constexpr int kMaxLevel = 20;

    int16_t Level = 0;
    int16_t Experiences = 0;
    int16_t Morale = 0;
    int16_t HirePrice = 0;  // gold per level
    TUnitStat HitPoints;
    TUnitStat HPRegenerate;
    TUnitStat Mana;
    TUnitStat ManaRegenerate;
    TUnitStat ActionPoints;
    TUnitStat MoraleRegenerate;
    TUnitStat Attack;
    TUnitStat CounterAttack;
    TUnitStat Defence;
    TUnitStat Sight;
    int16_t ExperienceBase = 0;
    int16_t ExperienceDelta = 0;
    int16_t Reserved1 = 0;  // stored, copied and added like the others; nothing reads them
    int16_t Reserved2 = 0;
    // 64-bit sets: id b (1 .. 64) is bit 64 - b.
    uint64_t LearnableSkills = 0;
    uint64_t Skills = 0;  // skills and abilities the unit has
    uint64_t LearnableSpells = 0;
    uint64_t KnownSpells = 0;

    bool operator==(const TUnitStats&) const = default;

    // The 48 int16 fields by stored position (0 = LEVEL, 4 = HITPOINTS, 47 = the second reserved).
    int16_t& Field(int index);
    int16_t Field(int index) const;
    // The ten statistics in block order (0 = HITPOINTS ... 9 = SIGHT).
    static constexpr int kStatCount = 10;
    TUnitStat& Stat(int index);
    const TUnitStat& Stat(int index) const;

    // Maximum of a statistic of this block at this block's LEVEL.
    int16_t GetMax(const TUnitStat& stat) const {
        if (stat.Every == 0) return stat.Base;
        int32_t steps = (int32_t(Level) - 1) / int32_t(stat.Every);
        return int16_t(int32_t(stat.Base) + steps * int32_t(stat.Delta));
    }

    void CalcLevelValues();
    int32_t GetExperienceForLevel(int32_t level) const {
        if (level <= 1) return 0;
        // The closed form of the sum over the levels; wide so that a silly level cannot overflow.
        int64_t n = level;
        int64_t x = (n - 1) * ExperienceBase + int64_t(ExperienceDelta) * n * (n - 1) / 2;
        return int32_t(x < INT32_MIN ? INT32_MIN : x > INT32_MAX ? INT32_MAX : x);
    }
    int16_t GetLevelForExperience(int32_t experience) const;
    // GetLevelForExperience(experience) > level, without finding the level itself. Inline: every
    // experience gain asks it.
    bool IsLevelAbove(int32_t experience, int32_t level) const {
        if (level < 1) return true;  // no experience gives less than level 1
        if (level >= kMaxLevel) return false;
        // A curve whose steps never shrink needs more for every level than for the one before, so
        // the next level alone decides.
        if (ExperienceBase >= 0 && ExperienceDelta >= 0) return experience >= GetExperienceForLevel(level + 1);
        return IsAnyLevelAbove(experience, level);
    }
    void SetExperienceForLevel();
    void Randomize();
    // Adds the 48 int16 fields of the other block and ORs its four sets.
    void Add(const TUnitStats& other) { SetSum(*this, other); }
    // *this := a, then Add(b), in one pass; a or b may be *this. Inline: the recalculation of a
    // unit sums into a block of its own, which then stays in registers.
    void SetSum(const TUnitStats& a, const TUnitStats& b) {
        // Eight fields at a time: each group of eight is one vector addition. Each group is read
        // before it is written, so that a or b may be this block.
        unsigned char* to = reinterpret_cast<unsigned char*>(this);
        const unsigned char* x = reinterpret_cast<const unsigned char*>(&a);
        const unsigned char* y = reinterpret_cast<const unsigned char*>(&b);
        for (int at = 0; at < kFieldCount * 2; at += 16) {
            int16_t sum[8], add[8];
            std::memcpy(sum, x + at, sizeof sum);
            std::memcpy(add, y + at, sizeof add);
            for (int i = 0; i < 8; ++i) sum[i] = int16_t(sum[i] + add[i]);
            std::memcpy(to + at, sum, sizeof sum);
        }
        LearnableSkills = a.LearnableSkills | b.LearnableSkills;
        Skills = a.Skills | b.Skills;
        LearnableSpells = a.LearnableSpells | b.LearnableSpells;
        KnownSpells = a.KnownSpells | b.KnownSpells;
    }
    void RegenerateHitPoints(int32_t divisor);
    void RegenerateMana(int32_t divisor);

    void LoadFromStream(Platform::Stream& stream);
    void SaveToStream(Platform::Stream& stream) const;

private:
    // IsLevelAbove for any curve: some level above the given one is reached.
    bool IsAnyLevelAbove(int32_t experience, int32_t level) const;
};

// Bit of id 1 .. 64 in a 64-bit set (id 1 is the top bit); 0 for an id outside 1 .. 64.
constexpr uint64_t SetBit(int32_t id) {
    return (id >= 1 && id <= 64) ? (uint64_t(1) << (64 - id)) : 0;
}
constexpr bool InSet(uint64_t set, int32_t id) { return (set & SetBit(id)) != 0; }

// One value spread by up to +-10 % with one draw of the game generator (none below -9).
int16_t RandomizeStatValue(int16_t value);

// Script property names of the block (GETPROPERTY and its relatives).
// The name of field index 0 .. 47, or nullptr for the fields without a name.
const char* StatPropertyName(int index);
// Field index of a writable property name, -1 when there is none.
int FindStatProperty(const std::string& name);
// Reads a property by name, including the read-only HITPOINTSMAX, MANAMAX and ACTIONPOINTSMAX;
// false when the block has no such property.
bool GetStatProperty(const TUnitStats& stats, const std::string& name, int32_t& value);
// Writes a property by name; false for an unknown or read-only name.
bool SetStatProperty(TUnitStats& stats, const std::string& name, int16_t value);

}  // namespace GameData
