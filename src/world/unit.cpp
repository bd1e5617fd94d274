/*
 * Builds, copies, stores and names a unit, and finds out who holds it. Creating and loading fill
 * BaseStats first and then call RecalcStats, which derives Stats from it and the after-effects;
 * the copying paths take both blocks over as they stand. After-effects are owned, so each copy
 * gets clones of its own, while Prototype and Owner are only pointed to. The owner lookups ask the
 * unit world what kind of map object Owner is before treating it as a group or city.
 */
#include "world/unit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "world/services_unit_world.h"
#include "world/unit_globals.h"
#include "world/unit_stats_rules.h"

namespace GameData {

namespace {
// A name may fill the whole array without a terminating zero, so the length is bounded by the
// array size.
std::string PrototypeName(const TUnitPrototype& prototype) {
    return std::string(prototype.Name, strnlen(prototype.Name, sizeof prototype.Name));
}
}  // namespace

TUnit::~TUnit() {
    DeleteEffects();
    ReleaseAllSprites();
}

void TUnit::Clear() {
    Prototype = nullptr;
    SavedPrototype = nullptr;
    BaseStats = TUnitStats{};
    Stats = TUnitStats{};
    UnitType = 0;
    Hero = 0;
    Name.clear();
    Owner = nullptr;
    OwnerIndex = 0;
    DeleteEffects();
    ReleaseAllSprites();
    Wounds.Clear();
    // TakeDamage records wounds only while this is nonzero.
    RecordWounds = 1;
    TransferFlags[0] = TransferFlags[1] = 0;
    LevelledUp = 0;
    KilledByScript = 0;
}

void TUnit::Assign(const Data::TDataObject& source) {
    const TUnit* other = dynamic_cast<const TUnit*>(&source);
    if (!other) {
        TDataObject::Assign(source);
        return;
    }
    // Going on would delete the after-effects that the loop below still has to read.
    if (other == this) return;
    Prototype = other->Prototype;
    // The fight planner works on copies, and type-dependent spells read the type.
    UnitType = other->UnitType;
    Hero = other->Hero;
    Name = other->Name;
    Owner = other->Owner;
    DefenceBonus = other->DefenceBonus;
    ID = other->ID;
    BaseStats = other->BaseStats;
    DeleteEffects();
    for (const TAfterEffect* e : other->Effects) AddEffect(new TAfterEffect(*e));
    // Copied last, so the effective block equals the source's whatever adding the effects did to
    // it.
    Stats = other->Stats;
}

// Takes over only what a fight reads: name, owner, ID, Hero and sprites stay as they were. The
// clones go straight into the list, and no recalculation is needed because both blocks are copied.
void TUnit::CopyCombatState(const TUnit& other) {
    if (&other == this) return;
    Prototype = other.Prototype;
    UnitType = other.UnitType;
    BaseStats = other.BaseStats;
    DeleteEffects();
    for (const TAfterEffect* e : other.Effects) Effects.Add(new TAfterEffect(*e));
    Stats = other.Stats;
    DefenceBonus = other.DefenceBonus;
}

// Reads the fields in exactly the order SaveToStream writes them; a change to one needs the same
// change in the other. Stats is not stored.
void TUnit::LoadFromStream(Platform::Stream& stream) {
    TDataObject::LoadFromStream(stream);
    int32_t prototypeID = stream.ReadValue<int32_t>();
    const TUnitPrototype* prototype = FindUnitPrototype(prototypeID);
    // Raised before any field declared in this class has been changed.
    if (!prototype) throw Data::EInvalidData("Prototype not found.");
    BaseStats.LoadFromStream(stream);
    UnitType = stream.ReadValue<int64_t>();
    Hero = stream.ReadValue<uint8_t>();
    Data::ReadString(stream, Name);
    int32_t count = stream.ReadValue<int32_t>();
    // A count from the file is checked against what the file still holds before anything is made.
    Data::CheckData(count >= 0 && int64_t(count) * TAfterEffect::kStoredSize <= stream.Remaining());
    for (int32_t i = 0; i < count; ++i) {
        // Held by the smart pointer until it is read completely, so an exception in the middle of
        // an effect does not leak it.
        auto effect = std::make_unique<TAfterEffect>();
        effect->LoadFromStream(stream);
        Effects.Add(effect.release());
    }
    OwnerIndex = stream.ReadValue<uint8_t>();
    Prototype = prototype;
    RecalcStats(true);
    InitSprites();
}

void TUnit::SaveToStream(Platform::Stream& stream) const {
    TDataObject::SaveToStream(stream);
    // A unit without a prototype is stored with ID 0, and loading it raises unless the unit table
    // holds that ID.
    stream.WriteValue<int32_t>(Prototype ? Prototype->ID : 0);
    BaseStats.SaveToStream(stream);
    stream.WriteValue<int64_t>(UnitType);
    stream.WriteValue<uint8_t>(Hero);
    Data::WriteString(stream, Name);
    stream.WriteValue<int32_t>(Effects.Count());
    for (const TAfterEffect* e : Effects) e->SaveToStream(stream);
    stream.WriteValue<uint8_t>(OwnerIndex);
}

void TUnit::InitFromPrototype(const TUnitPrototype& prototype) {
    Prototype = &prototype;
    BaseStats = prototype.Stats;
    BaseStats.CalcLevelValues();
    BaseStats.SetExperienceForLevel();
    ResetMorale(BaseStats);
    UnitType = prototype.UnitType;
    Hero = prototype.Hero ? 1 : 0;
    Name = PrototypeName(prototype);
    RecordWounds = 1;
    RecalcStats(true);
    InitSprites();
}

// InitFromPrototype must come first because it overwrites the whole base block. The level's
// values, experience, morale and spells are then set on the base, and the last recalculation
// carries them into Stats.
void TUnit::InitAtLevel(const TUnitPrototype& prototype, int32_t level) {
    InitFromPrototype(prototype);
    // Level 0 or -3 becomes 1, and 40000 becomes 32767, the most the field holds.
    BaseStats.Level = int16_t(std::clamp<int32_t>(level, 1, INT16_MAX));
    BaseStats.CalcLevelValues();
    BaseStats.SetExperienceForLevel();
    ResetMorale(BaseStats);
    LearnSpellsUpToLevel(BaseStats);
    BaseStats.Randomize();
    RecalcStats(true);
}

TGroup* TUnit::GetGroup() const {
    if (!Owner) return nullptr;
    TUnitWorld& w = UnitWorld();
    return w.GetKind(*Owner) == kMapObjectGroup ? w.AsGroup(*Owner) : nullptr;
}

TCity* TUnit::GetCity() const {
    if (!Owner || UnitWorld().GetKind(*Owner) != kMapObjectCity) return nullptr;
    return UnitWorld().AsCity(*Owner);
}

TPlayer* TUnit::GetPlayer() const { return UnitPlayerInWorld(*this); }

bool TUnit::IsForHire() const {
    TCity* city = GetCity();
    return city && UnitWorld().IsUnitForHire(*city, *this);
}

bool TUnit::IsInCityWithoutScreen() const {
    TCity* city = GetCity();
    return city && UnitWorld().HasNoScreen(*city);
}

// Shows the effective level, so after-effects on it count: "Wolf" at level 3 gives "Wolf (3)", at
// level 0 or below just "Wolf".
std::string TUnit::GetDisplayName() const {
    if (Stats.Level <= 0) return Name;
    char level[16];
    std::snprintf(level, sizeof level, " (%d)", int(Stats.Level));
    return Name + level;
}

}  // namespace GameData
