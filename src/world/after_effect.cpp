#include "world/after_effect.h"

#include <algorithm>
#include <cstring>

#include "world/services_unit_world.h"
#include "world/unit.h"
#include "world/unit_globals.h"

namespace GameData {

void TAfterEffect::LoadFromStream(Platform::Stream& stream) {
    Delta.LoadFromStream(stream);
    TurnsLeft = stream.ReadValue<int32_t>();
    Reserved = stream.ReadValue<int32_t>();
    EffectID = stream.ReadValue<int32_t>();
    Kept = stream.ReadValue<int32_t>();
    stream.ReadValue<int32_t>();  // the icon slot: no stored effect carries an icon
    Icon = nullptr;
}

void TAfterEffect::SaveToStream(Platform::Stream& stream) const {
    Delta.SaveToStream(stream);
    stream.WriteValue<int32_t>(TurnsLeft);
    stream.WriteValue<int32_t>(Reserved);
    stream.WriteValue<int32_t>(EffectID);
    stream.WriteValue<int32_t>(Kept);
    stream.WriteValue<int32_t>(0);
}

namespace {

// Under the address sanitizer every effect goes to the allocator, so that a use after delete
// is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeepFreedEffects = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kKeepFreedEffects = false;
#else
constexpr bool kKeepFreedEffects = true;
#endif
#else
constexpr bool kKeepFreedEffects = true;
#endif
constexpr int kMaxFreedEffects = 256;

// A thread's freed effects, each block's first word linking to the next. Plain data, so that it
// can still be read after the thread's objects are destroyed; the drain below empties it then and
// marks it closed, and what is deleted later goes to the allocator.
struct TFreedEffects {
    void* First;
    int Count;
    bool Closed;
};
thread_local TFreedEffects freedEffects{nullptr, 0, false};

struct TFreedEffectsDrain {
    bool Armed = false;
    ~TFreedEffectsDrain() {
        TFreedEffects& f = freedEffects;
        while (f.First) {
            void* next = *static_cast<void**>(f.First);
            ::operator delete(f.First);
            f.First = next;
        }
        f.Count = 0;
        f.Closed = true;
    }
};
thread_local TFreedEffectsDrain freedEffectsDrain;

}  // namespace

void* TAfterEffect::operator new(std::size_t size) {
    TFreedEffects& f = freedEffects;
    if (kKeepFreedEffects && size == sizeof(TAfterEffect) && f.First) {
        void* p = f.First;
        f.First = *static_cast<void**>(p);
        --f.Count;
        return p;
    }
    return ::operator new(size);
}

void TAfterEffect::operator delete(void* p, std::size_t size) noexcept {
    if (!p) return;
    TFreedEffects& f = freedEffects;
    if (kKeepFreedEffects && size == sizeof(TAfterEffect) && !f.Closed && f.Count < kMaxFreedEffects) {
        freedEffectsDrain.Armed = true;  // constructs the drain, so that the thread's exit empties the list
        *static_cast<void**>(p) = f.First;
        f.First = p;
        ++f.Count;
        return;
    }
    ::operator delete(p);
}

namespace {
bool IsSpellEffect(int32_t id) { return id >= kFirstSpellEffect && id <= kLastSpellEffect; }
bool IsCombatEffect(int32_t id) { return id >= kFirstCombatEffect && id <= kLastCombatEffect; }

// Lowers the base value by whatever the effective value holds above its maximum, so that the
// next recalculation brings it down.
// A maximum below 0 (damaged data) counts as 0, and the lowered base stays within 16 bits, so that
// correcting twice changes nothing more than correcting once.
// False when there was an excess to take off.
inline bool CorrectExcess(const TUnitStats& effective, TUnitStat& base, const TUnitStat& current) {
    int32_t max = std::max<int32_t>(0, effective.GetMax(current));
    if (current.Value <= max) return true;
    base.Value = int16_t(std::max<int32_t>(INT16_MIN, base.Value - (current.Value - max)));
    return false;
}
}  // namespace

void TUnit::RecalcStats(bool clamp) {
    // Only the newest effect of a spell id counts; every other effect counts each time. The
    // sums wrap and the sets are ORed, so the order of adding changes nothing: the first delta
    // is added as the base is copied.
    static_assert(kFirstSpellEffect == 1 && kLastSpellEffect == 128);
    const int count = Effects.Count();
    if (count == 0) {
        Stats = BaseStats;
    } else if (count == 1) {
        Stats.SetSum(BaseStats, Effects[0]->Delta);
    } else {
        uint64_t seen[2] = {};
        bool first = true;
        for (int i = count - 1; i >= 0; --i) {
            const TAfterEffect& e = *Effects[i];
            if (IsSpellEffect(e.EffectID)) {
                int bit = e.EffectID - kFirstSpellEffect;
                uint64_t mask = uint64_t(1) << (bit & 63);
                if (seen[bit >> 6] & mask) continue;
                seen[bit >> 6] |= mask;
            }
            if (first)
                Stats.SetSum(BaseStats, e.Delta);
            else
                Stats.Add(e.Delta);
            first = false;
        }
    }
    RecalcSettled = 0;
    if (!clamp) return;

    auto notBelowZero = [](TUnitStat& s) {
        if (s.Value < 0) s.Value = 0;
    };
    notBelowZero(Stats.ActionPoints);
    notBelowZero(Stats.HitPoints);
    notBelowZero(Stats.Mana);
    notBelowZero(Stats.Attack);
    notBelowZero(Stats.CounterAttack);
    notBelowZero(Stats.Defence);
    notBelowZero(Stats.Sight);
    Stats.Morale = std::clamp<int16_t>(Stats.Morale, 0, 100);

    bool settled = CorrectExcess(Stats, BaseStats.HitPoints, Stats.HitPoints);
    settled &= CorrectExcess(Stats, BaseStats.Mana, Stats.Mana);
    settled &= CorrectExcess(Stats, BaseStats.ActionPoints, Stats.ActionPoints);
    RecalcSettled = settled;

    if (Prototype && Prototype->UnitType == utUndead) Stats.Morale = int16_t(RuleConstant(Data2::rcDefaultMorale));
}

void TUnit::RecalcAfterHitPointChange(int32_t delta) {
    // The base's hit points alone changed since a clamped recalculation that took no excess off:
    // every other field, and the mana's and action points' excess, are what that one left. A
    // current value above 0 was not clamped, so it is the sum itself (sums wrap, so adding the
    // change to it gives the sum of the changed base); at 0 the sum is not known.
    if (!RecalcSettled || Stats.HitPoints.Value <= 0) {
        RecalcStats(true);
        return;
    }
    int16_t hp = int16_t(Stats.HitPoints.Value + delta);
    Stats.HitPoints.Value = hp < 0 ? int16_t(0) : hp;
    RecalcSettled = CorrectExcess(Stats, BaseStats.HitPoints, Stats.HitPoints);
}

void TUnit::AddEffect(TAfterEffect* effect) {
    Effects.Add(effect);
    RecalcStats(true);
}

void TUnit::RemoveEffect(int32_t effectID) {
    for (int i = Effects.Count() - 1; i >= 0; --i) {
        if (Effects[i]->EffectID != effectID) continue;
        delete Effects[i];
        Effects.Delete(i);
    }
    RecalcStats(true);
}

void TUnit::DeleteEffects() {
    for (TAfterEffect* e : Effects) delete e;
    Effects.Clear();
}

void TUnit::RemoveAllEffects() {
    DeleteEffects();
    RecalcStats(true);
}

void TUnit::AgeEffects() {
    for (int i = Effects.Count() - 1; i >= 0; --i) {
        if (--Effects[i]->TurnsLeft > 0) continue;
        delete Effects[i];
        Effects.Delete(i);
    }
}

bool TUnit::HasEffect(int32_t effectID) const {
    for (const TAfterEffect* e : Effects)
        if (e->EffectID == effectID) return true;
    return false;
}

void TUnit::MarkEffects() {
    for (TAfterEffect* e : Effects) e->Kept = 1;
}

bool TUnit::RemoveUnmarkedEffects() {
    for (int i = Effects.Count() - 1; i >= 0; --i) {
        TAfterEffect* e = Effects[i];
        if (e->Kept) {
            e->Kept = 0;
            continue;
        }
        if (e->EffectID == kEffectOneFightUnit) {
            UnitWorld().RemoveFromScenario(*this);  // may delete this unit
            return false;
        }
        delete e;
        Effects.Delete(i);
    }
    return true;
}

bool TUnit::RemoveCombatEffects() {
    for (int i = Effects.Count() - 1; i >= 0; --i) {
        TAfterEffect* e = Effects[i];
        if (!IsCombatEffect(e->EffectID)) continue;
        if (e->EffectID == kEffectOneFightUnit) {
            UnitWorld().RemoveFromScenario(*this);  // may delete this unit
            return false;
        }
        if (e->EffectID == kEffectTransformation && SavedPrototype) {
            Prototype = SavedPrototype;
            SavedPrototype = nullptr;
            Name.assign(Prototype->Name, strnlen(Prototype->Name, sizeof Prototype->Name));
        }
        delete e;
        Effects.Delete(i);
    }
    RecalcStats(true);
    return true;
}

}  // namespace GameData
