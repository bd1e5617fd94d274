/*
 * Reaches the fields of a statistics block by stored position, by statistic or by script name,
 * through three tables that have to agree on order. Loading, saving and the property functions go
 * through Field, so index 4 means the live hit points in each of them. Live values follow from
 * Base, Delta, Every and Level through GetMax. After a change to any of these, CalcLevelValues has
 * to run before Value shows it.
 */
#include "definitions/unit_stats.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "foundation/random.h"

namespace GameData {

namespace {

// Where each of the 48 int16 fields lives: either a plain member or one part of a statistic.
struct TFieldRef {
    // An entry fills either direct, or stat and part together. Field tests only direct, so an
    // entry with direct null must have both others set.
    int16_t TUnitStats::*direct;
    TUnitStat TUnitStats::*stat;
    int16_t TUnitStat::*part;
};

#define STAT_FIELDS(s)                                                                     \
    {nullptr, &TUnitStats::s, &TUnitStat::Value}, {nullptr, &TUnitStats::s, &TUnitStat::Base}, \
        {nullptr, &TUnitStats::s, &TUnitStat::Delta}, {nullptr, &TUnitStats::s, &TUnitStat::Every}

// The order here is the stored order: 4 plain fields, 10 statistics of 4 parts each, then 4 plain
// fields, which makes 48. Moving a row changes the stream format and pairs script names with other
// fields.
const TFieldRef kFields[TUnitStats::kFieldCount] = {
    {&TUnitStats::Level, nullptr, nullptr},
    {&TUnitStats::Experiences, nullptr, nullptr},
    {&TUnitStats::Morale, nullptr, nullptr},
    {&TUnitStats::HirePrice, nullptr, nullptr},
    STAT_FIELDS(HitPoints),
    STAT_FIELDS(HPRegenerate),
    STAT_FIELDS(Mana),
    STAT_FIELDS(ManaRegenerate),
    STAT_FIELDS(ActionPoints),
    STAT_FIELDS(MoraleRegenerate),
    STAT_FIELDS(Attack),
    STAT_FIELDS(CounterAttack),
    STAT_FIELDS(Defence),
    STAT_FIELDS(Sight),
    {&TUnitStats::ExperienceBase, nullptr, nullptr},
    {&TUnitStats::ExperienceDelta, nullptr, nullptr},
    {&TUnitStats::Reserved1, nullptr, nullptr},
    {&TUnitStats::Reserved2, nullptr, nullptr},
};
#undef STAT_FIELDS

// Same order as the STAT_FIELDS rows above: statistic s owns fields 4 + 4s to 7 + 4s, so Attack,
// number 6, owns 28 to 31.
TUnitStat TUnitStats::*const kStats[TUnitStats::kStatCount] = {
    &TUnitStats::HitPoints,    &TUnitStats::HPRegenerate,     &TUnitStats::Mana,
    &TUnitStats::ManaRegenerate, &TUnitStats::ActionPoints,   &TUnitStats::MoraleRegenerate,
    &TUnitStats::Attack,       &TUnitStats::CounterAttack,    &TUnitStats::Defence,
    &TUnitStats::Sight,
};

// Parallel to kFields. A nullptr (indexes 3, 46 and 47) keeps that field out of reach by name,
// though it is still stored and added.
const char* const kPropertyNames[TUnitStats::kFieldCount] = {
    "LEVEL", "EXPERIENCES", "MORALE", nullptr,
    "HITPOINTS", "HITPOINTSBASE", "HITPOINTSDELTA", "HITPOINTSEVERY",
    "HPREGENERATE", "HPREGENERATEBASE", "HPREGENERATEDELTA", "HPREGENERATEEVERY",
    "MANA", "MANABASE", "MANADELTA", "MANAEVERY",
    "MANAREGENERATE", "MANAREGENERATEBASE", "MANAREGENERATEDELTA", "MANAREGENERATEEVERY",
    "ACTIONPOINTS", "ACTIONPOINTSBASE", "ACTIONPOINTSDELTA", "ACTIONPOINTSEVERY",
    "MORALEREGENERATE", "MORALEREGENERATEBASE", "MORALEREGENERATEDELTA", "MORALEREGENERATEEVERY",
    "ATTACK", "ATTACKBASE", "ATTACKDELTA", "ATTACKEVERY",
    "COUNTERATTACK", "COUNTERATTACKBASE", "COUNTERATTACKDELTA", "COUNTERATTACKEVERY",
    "DEFENCE", "DEFENCEBASE", "DEFENCEDELTA", "DEFENCEEVERY",
    "SIGHT", "SIGHTBASE", "SIGHTDELTA", "SIGHTEVERY",
    "EXPERIENCEBASE", "EXPERIENCEDELTA", nullptr, nullptr,
};

}  // namespace

int16_t& TUnitStats::Field(int index) {
    // The index is not checked; callers keep it within 0 .. 47.
    const TFieldRef& f = kFields[index];
    return f.direct ? this->*f.direct : (this->*f.stat).*f.part;
}

// The cast only lets the lookup be shared; the value is copied out and nothing is written.
int16_t TUnitStats::Field(int index) const { return const_cast<TUnitStats*>(this)->Field(index); }

TUnitStat& TUnitStats::Stat(int index) { return this->*kStats[index]; }
const TUnitStat& TUnitStats::Stat(int index) const { return this->*kStats[index]; }

void TUnitStats::CalcLevelValues() {
    // Sets each live value to its maximum, so spent hit points and mana are full again afterwards.
    // With Base 20, Delta 5, Every 2 at Level 5, there are (5 - 1) / 2 = 2 steps and Value becomes
    // 30.
    for (int i = 0; i < kStatCount; ++i) Stat(i).Value = GetMax(Stat(i));
}

int16_t TUnitStats::GetLevelForExperience(int32_t experience) const {
    // Searching from the top finds the highest level reached even when a negative ExperienceDelta
    // makes the thresholds fall. With ExperienceBase 100 and ExperienceDelta 50, level 2 needs 150
    // and level 3 needs 350, so 200 gives level 2.
    for (int n = kMaxLevel; n >= 1; --n)
        if (experience >= GetExperienceForLevel(n)) return int16_t(n);
    // Only negative experience gets here, since level 1 needs 0.
    return 1;
}

bool TUnitStats::IsAnyLevelAbove(int32_t experience, int32_t level) const {
    // Checks every level above the given one, because on a curve with shrinking steps a later
    // level may be reached while the next one is not.
    for (int n = kMaxLevel; n > level; --n)
        if (experience >= GetExperienceForLevel(n)) return true;
    return false;
}

void TUnitStats::SetExperienceForLevel() { Experiences = int16_t(GetExperienceForLevel(Level)); }

int16_t RandomizeStatValue(int16_t value) {
    int32_t v = value;
    // Integer division: 25 gives d = 2, so a draw of 0 to 4 ends in 23 to 27. Values 0 to 9 give d
    // = 0 and stay as they are, but still use up a draw.
    int32_t d = (v * 10) / 100;
    int32_t r = 0;
    if (2 * d + 1 > 0) r = Base::NextRandom(Base::GameRandom) % (2 * d + 1);
    // A negative value comes out as 0.
    return int16_t(std::max(0, v + r - d));
}

void TUnitStats::Randomize() {
    // The draws are taken in kStats order, so reordering that table would hand each draw to
    // another statistic. Delta and Every are not spread.
    for (int i = 0; i < kStatCount; ++i) Stat(i).Base = RandomizeStatValue(Stat(i).Base);
    CalcLevelValues();
}

// The 48 fields lie one after the other from the start of the block, so that blocks add as
// arrays of int16, which the compiler turns into a few vector additions.
static_assert(offsetof(TUnitStats, Reserved2) == sizeof(int16_t) * (TUnitStats::kFieldCount - 1));
// The sets start at byte 96, straight after the fields, so SetSum's six groups of 16 bytes end
// exactly before them.
static_assert(offsetof(TUnitStats, LearnableSkills) == sizeof(int16_t) * TUnitStats::kFieldCount);

namespace {
void Regenerate(const TUnitStats& stats, TUnitStat& current, const TUnitStat& regen,
                int32_t divisor) {
    if (divisor == 0) divisor = 1;
    // Summed in 32 bits so that two large int16 values cannot wrap before the cap. The division
    // drops the remainder: 5 with divisor 2 adds 2, and 3 with divisor 4 adds nothing.
    int32_t v = int32_t(current.Value) + int32_t(regen.Value) / divisor;
    current.Value = int16_t(std::min<int32_t>(v, stats.GetMax(current)));
}
}  // namespace

void TUnitStats::RegenerateHitPoints(int32_t divisor) {
    Regenerate(*this, HitPoints, HPRegenerate, divisor);
}

void TUnitStats::RegenerateMana(int32_t divisor) { Regenerate(*this, Mana, ManaRegenerate, divisor); }

void TUnitStats::LoadFromStream(Platform::Stream& stream) {
    uint8_t bytes[kStoredSize];
    stream.ReadBuffer(bytes, kStoredSize);
    int at = 0;
    auto get = [&](int width) {
        uint64_t v = 0;
        // Built byte by byte, lowest first, so the result does not depend on the machine's byte
        // order: 0x34, 0x12 gives 0x1234.
        for (int b = 0; b < width; ++b) v |= uint64_t(bytes[at++]) << (8 * b);
        return v;
    };
    for (int i = 0; i < kFieldCount; ++i) Field(i) = int16_t(uint16_t(get(2)));
    LearnableSkills = get(8);
    Skills = get(8);
    LearnableSpells = get(8);
    KnownSpells = get(8);
}

void TUnitStats::SaveToStream(Platform::Stream& stream) const {
    uint8_t bytes[kStoredSize];
    int at = 0;
    auto put = [&](uint64_t v, int width) {
        for (int b = 0; b < width; ++b) bytes[at++] = uint8_t(v >> (8 * b));
    };
    for (int i = 0; i < kFieldCount; ++i) put(uint16_t(Field(i)), 2);
    put(LearnableSkills, 8);
    put(Skills, 8);
    put(LearnableSpells, 8);
    put(KnownSpells, 8);
    stream.WriteBuffer(bytes, kStoredSize);
}

const char* StatPropertyName(int index) {
    return index >= 0 && index < TUnitStats::kFieldCount ? kPropertyNames[index] : nullptr;
}

int FindStatProperty(const std::string& name) {
    // The match is exact and case-sensitive. Null names are skipped first, as a string must not be
    // compared with a null pointer.
    for (int i = 0; i < TUnitStats::kFieldCount; ++i)
        if (kPropertyNames[i] && name == kPropertyNames[i]) return i;
    return -1;
}

bool GetStatProperty(const TUnitStats& stats, const std::string& name, int32_t& value) {
    // The three maximum names are computed and absent from the name table, which is why
    // SetStatProperty refuses them.
    if (name == "HITPOINTSMAX") {
        value = stats.GetMax(stats.HitPoints);
    } else if (name == "MANAMAX") {
        value = stats.GetMax(stats.Mana);
    } else if (name == "ACTIONPOINTSMAX") {
        value = stats.GetMax(stats.ActionPoints);
    } else {
        int i = FindStatProperty(name);
        if (i < 0) return false;
        value = stats.Field(i);
    }
    return true;
}

bool SetStatProperty(TUnitStats& stats, const std::string& name, int16_t value) {
    int i = FindStatProperty(name);
    if (i < 0) return false;
    // Writes just this one field. A new LEVEL or HITPOINTSBASE leaves the live values alone until
    // CalcLevelValues runs.
    stats.Field(i) = value;
    return true;
}

}  // namespace GameData
