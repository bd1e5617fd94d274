// The plan search's trial rounds: their score, and the runner that starts each trial where the
// one before it parted from it.
#include "combat/plan_trials.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>

#include "definitions/rule_ids.h"
#include "world/after_effect.h"
#include "world/group.h"
#include "world/player.h"
#include "world/unit.h"
#include "world/unit_globals.h"

namespace GameData {

namespace {

constexpr double kFailedPlanCost = 1000000.0;

double MaxHitPoints(const TUnit& unit) { return unit.Stats.GetMax(unit.Stats.HitPoints); }

// trunc(lost / maximum x share); a unit without hit points to lose scores nothing.
double LostShare(int32_t before, int32_t now, double maximum, double share) {
    if (maximum <= 0) return 0.0;
    return std::trunc(double(before - now) / maximum * share);
}

TGroup* SideGroup(const TFightState& fight, int side) { return side == 0 ? fight.Attacker : fight.Defender; }

}  // namespace

bool SpellTouchesOnlyUnits(int32_t spellID) {
    switch (spellID) {
        case 87:   // a change of form: another definition and name
        case 88:   // redirects orders
        case 94:   // reads and clears the target's order
        case 120:  // adds units to a group
        case 122:  // gives the target a new order
            return false;
        default:
            return true;
    }
}

bool SpellMayDraw(int32_t spellID) {
    switch (spellID) {
        case 74: case 77: case 78: case 81: case 83: case 104: case 105: case 106: case 121: case 122: case 124:
        case 120:  // the copies' spread, and the look of the group's camp as each joins and leaves
            return true;
        default:
            return false;
    }
}

bool TPlanTrials::TKnownScores::Pack(const TFightOrder orders[kFightSlots], uint64_t key[2]) {
    key[0] = key[1] = 0;
    for (int slot = 0; slot < kFightSlots; ++slot) {
        const TFightOrder& o = orders[slot];
        // Fifteen bits an order: present, kind (2), spell + 1 (8), target + 1 (4).
        uint32_t kind = uint32_t(o.Kind), spell = uint32_t(o.SpellID + 1), target = uint32_t(o.Target + 1);
        if (kind > 3 || spell > 255 || target > 15) return false;
        uint64_t bits = uint64_t(o.Present) | kind << 1 | spell << 3 | target << 11;
        key[slot / 3] |= bits << (15 * (slot % 3));
    }
    return true;
}

size_t TPlanTrials::TKnownScores::Index(const uint64_t key[2]) const {
    uint64_t h = (key[0] ^ (key[1] * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
    return size_t(h >> (64 - bits_));
}

const TPlanTrials::TKnownScores::TEntry* TPlanTrials::TKnownScores::Find(const uint64_t key[2]) const {
    if (count_ == 0) return nullptr;
    const size_t mask = entries_.size() - 1;
    for (size_t i = Index(key);; i = (i + 1) & mask) {
        const TEntry& e = entries_[i];
        if (e.Key[0] == key[0] && e.Key[1] == key[1]) return &e;
        if (e.Key[0] == ~0ull) return nullptr;
    }
}

void TPlanTrials::TKnownScores::Add(const uint64_t key[2], double cost, double gain) {
    if (2 * (count_ + 1) > entries_.size()) Grow();
    const size_t mask = entries_.size() - 1;
    for (size_t i = Index(key);; i = (i + 1) & mask) {
        TEntry& e = entries_[i];
        if (e.Key[0] == key[0] && e.Key[1] == key[1]) return;
        if (e.Key[0] != ~0ull) continue;
        e = TEntry{{key[0], key[1]}, cost, gain};
        ++count_;
        return;
    }
}

void TPlanTrials::TKnownScores::Grow() {
    // A packed key never has every bit set: that marks an empty entry.
    std::vector<TEntry> old = std::move(entries_);
    bits_ = bits_ ? bits_ + 1 : 12;
    entries_.assign(size_t(1) << bits_, TEntry{{~0ull, ~0ull}, 0.0, 0.0});
    count_ = 0;
    for (const TEntry& e : old)
        if (e.Key[0] != ~0ull) Add(e.Key, e.Cost, e.Gain);
}

namespace {

constexpr size_t kPointEntries = 1024;

// The key of the first spells of a trial, one spell more.
uint64_t NextPointKey(uint64_t key, int slot, int32_t spellID, int32_t target) {
    uint64_t x = key ^ (uint64_t(uint32_t(slot)) | uint64_t(uint32_t(target)) << 8 | uint64_t(uint32_t(spellID)) << 32);
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// A block of integers without padding: equal bytes are equal fields.
static_assert(sizeof(TUnitStats) == 128 && std::has_unique_object_representations_v<TUnitStats>);

bool SameEffect(const TAfterEffect& a, const TAfterEffect& b) {
    return std::memcmp(&a.Delta, &b.Delta, sizeof(TUnitStats)) == 0 && a.TurnsLeft == b.TurnsLeft && a.Reserved == b.Reserved && a.EffectID == b.EffectID &&
           a.Kept == b.Kept && a.Icon == b.Icon;
}

}  // namespace

TTrialStart::TTrialStart(const TFightState& fight) {
    for (int slot = 0; slot < kFightSlots; ++slot)
        if (TUnit* unit = fight.GetUnit(slot)) {
            HitPoints[slot] = unit->Stats.HitPoints.Value;
            Alive[slot] = HitPoints[slot] > 0;
            Dead[slot] = !Alive[slot];
        }
}

TFightPlanScore FailedPlanScore() {
    TFightPlanScore result;
    result.Cost = kFailedPlanCost;
    std::fill(std::begin(result.Targets), std::end(result.Targets), 0);
    std::fill(std::begin(result.Spells), std::end(result.Spells), 0);
    return result;
}

TFightPlanScore ScoreTrialRound(const TTrialStart& start, const TFightState& fight, bool attacker, int32_t sideMana) {
    TFightPlanScore result;
    double gain = 0.0, cost = 0.0;
    for (int slot = 0; slot < kFightSlots; ++slot) {
        TUnit* unit = fight.GetUnit(slot);
        if (!unit) continue;
        int32_t now = unit->Stats.HitPoints.Value;
        double hero = unit->Hero ? 2.0 : 1.0;
        bool defending = slot >= kFightSideSlots;
        if (!attacker && defending && start.Dead[slot] && now > 0) gain += 10.0;
        if (!start.Alive[slot]) continue;
        double maximum = MaxHitPoints(*unit);
        if (attacker) {
            if (defending)
                gain += hero * (now <= 0 ? 100.0 : LostShare(start.HitPoints[slot], now, maximum, 100.0));
            else
                cost += hero * (now <= 0 ? 50.0 : LostShare(start.HitPoints[slot], now, maximum, 50.0));
        } else if (defending) {
            double kept = maximum <= 0 ? 0.0 : std::trunc((1.0 - double(start.HitPoints[slot] - now) / maximum) * 100.0);
            gain += hero * (now <= 0 ? 0.0 : kept);
        } else {
            gain += hero * (now <= 0 ? 30.0 : LostShare(start.HitPoints[slot], now, maximum, 30.0));
        }
    }
    result.Gain = gain;
    result.Cost = cost + sideMana * 0.1;
    return result;
}

void KeepBetterPlan(const TFightPlanScore& score, const TFightPlanScore& plan, TFightPlanScore& best) {
    if (!IsBetterScore(score, best)) return;
    best = score;
    std::copy(std::begin(plan.Targets), std::end(plan.Targets), std::begin(best.Targets));
    std::copy(std::begin(plan.Spells), std::end(plan.Spells), std::begin(best.Spells));
}

struct TPlanTrials::TUnitsState {
    struct TUnitState {
        const TUnit* Unit = nullptr;
        TUnitStats Base, Stats;
        std::vector<const TAfterEffect*> Effects;
        const TUnitPrototype* Prototype = nullptr;
        const TUnitPrototype* SavedPrototype = nullptr;
        std::string Name;
        bool operator==(const TUnitState&) const = default;
    };
    TUnitState Units[kFightSlots];
    const TUnit* Groups[2][kGroupSlots] = {};
    uint8_t SplitMarks[2][kGroupSlots] = {};

    explicit TUnitsState(const TFightState& fight) {
        for (int side = 0; side < 2; ++side)
            if (const TGroup* group = SideGroup(fight, side)) {
                std::copy(std::begin(group->Units), std::end(group->Units), Groups[side]);
                std::copy(std::begin(group->SplitMarks), std::end(group->SplitMarks), SplitMarks[side]);
            }
        for (int slot = 0; slot < kFightSlots; ++slot) {
            const TUnit* unit = fight.GetUnit(slot);
            if (!unit) continue;
            TUnitState& u = Units[slot];
            u.Unit = unit;
            u.Base = unit->BaseStats;
            u.Stats = unit->Stats;
            u.Effects.assign(unit->Effects.begin(), unit->Effects.end());
            u.Prototype = unit->Prototype;
            u.SavedPrototype = unit->SavedPrototype;
            u.Name = unit->Name;
        }
    }
    bool operator==(const TUnitsState& other) const {
        return std::equal(std::begin(Units), std::end(Units), std::begin(other.Units)) &&
               std::equal(&Groups[0][0], &Groups[0][0] + 2 * kGroupSlots, &other.Groups[0][0]) &&
               std::equal(&SplitMarks[0][0], &SplitMarks[0][0] + 2 * kGroupSlots, &other.SplitMarks[0][0]);
    }
};

TPlanTrials::TPlanTrials(TPlayer& player, TFightState& fight, bool attacker)
    : player_(player), fight_(fight), attacker_(attacker) {}

TPlanTrials::~TPlanTrials() = default;

void TPlanTrials::Try(const TFightPlanScore& plan, TFightPlanScore& best) {
    if (!settled_) {
        if (attacker_)
            TryAttackerPlan(player_, fight_, plan, best);
        else
            TryDefenderPlan(player_, fight_, plan, best);
        settled_ = Settled();
        return;
    }
    KeepBetterPlan(Evaluate(plan), plan, best);
}

bool TPlanTrials::Settled() {
    auto now = std::make_unique<TUnitsState>(fight_);
    bool same = last_ && *last_ == *now;
    last_ = std::move(now);
    if (!same) return false;
    // The undoing changes nothing more: every later trial starts from these units.
    root_ = std::move(last_);
    for (int side = 0; side < 2; ++side)
        if (TGroup* group = SideGroup(fight_, side)) std::copy(std::begin(group->Units), std::end(group->Units), groups_[side]);
    for (int slot = 0; slot < kFightSlots; ++slot) units_[slot] = fight_.GetUnit(slot);
    std::copy(std::begin(fight_.Orders), std::end(fight_.Orders), std::begin(orders_));
    for (int slot = 0; slot < kFightSlots; ++slot) ownEffects_[slot] = units_[slot] ? units_[slot]->Effects.Count() : 0;
    start_ = std::make_unique<TTrialStart>(fight_);
    origin_ = std::make_unique<TPoint>();
    Save(*origin_, 0, nullptr, TSpellPhase{}, 0);
    points_.assign(kPointEntries, TPoint{});
    return true;
}

bool TPlanTrials::Save(TPoint& point, int depth, const TCast* casts, const TSpellPhase& phase, uint64_t key) const {
    point.Depth = -1;
    int added = 0;
    for (int slot = 0; slot < kFightSlots; ++slot) {
        point.Added[slot] = added;
        const TUnit* unit = units_[slot];
        if (!unit) continue;
        const TPoint::TUnitState* origin = &point == origin_.get() ? nullptr : &origin_->Units[slot];
        if (origin && std::memcmp(&origin->Base, &unit->BaseStats, sizeof(TUnitStats)) == 0 &&
            std::memcmp(&origin->Stats, &unit->Stats, sizeof(TUnitStats)) == 0) {
            point.Kept &= ~(1u << slot);
        } else {
            TPoint::TUnitState& u = point.Units[slot];
            u.Base = unit->BaseStats;
            u.Stats = unit->Stats;
            point.Kept |= 1u << slot;
        }
        int count = unit->Effects.Count();
        if (count < ownEffects_[slot] || count - ownEffects_[slot] > kFightSlots - added) return false;
        for (int i = ownEffects_[slot]; i < count; ++i) point.Effects[added++] = *unit->Effects[i];
    }
    point.Added[kFightSlots] = added;
    point.Phase = phase;
    std::copy(casts, casts + depth, point.Casts);
    point.Key = key;
    point.Depth = depth;
    return true;
}

void TPlanTrials::RemoveTrialUnits() {
    // From the defending side's last slot down, as RestoreStats goes: taking a unit out of a
    // group may draw from the generator (the look of the group's camp).
    for (int side = 1; side >= 0; --side) {
        TGroup* group = SideGroup(fight_, side);
        if (!group) continue;
        // Mostly the trial made no unit: the group holds its own units in their slots.
        if (std::equal(std::begin(groups_[side]), std::end(groups_[side]), group->Units)) {
            std::copy(std::begin(root_->SplitMarks[side]), std::end(root_->SplitMarks[side]), group->SplitMarks);
            continue;
        }
        for (int i = group->GetUnitCount() - 1; i >= 0; --i) {
            TUnit* unit = group->Units[i];
            if (std::find(std::begin(units_), std::end(units_), unit) != std::end(units_)) continue;
            group->RemoveUnit(i, false, false);
            delete unit;
        }
        std::copy(std::begin(groups_[side]), std::end(groups_[side]), group->Units);
        std::copy(std::begin(root_->SplitMarks[side]), std::end(root_->SplitMarks[side]), group->SplitMarks);
    }
}

void TPlanTrials::Restore(const TPoint& point) {
    for (int slot = 0; slot < kFightSlots; ++slot) {
        TUnit* unit = units_[slot];
        if (!unit) continue;
        const TPoint::TUnitState& u = point.Kept >> slot & 1 ? point.Units[slot] : origin_->Units[slot];
        unit->BaseStats = u.Base;
        unit->Stats = u.Stats;
        // The unit's own after-effects stay; of those the spells added, the ones the point holds
        // too stay, the others go and the point's missing ones come as copies.
        const TAfterEffect* want = point.Effects + point.Added[slot];
        const int wanted = point.Added[slot + 1] - point.Added[slot];
        const int own = ownEffects_[slot], held = unit->Effects.Count();
        int same = 0;
        while (same < wanted && own + same < held && SameEffect(*unit->Effects[own + same], want[same])) ++same;
        for (int i = held - 1; i >= own + same; --i) delete unit->Effects[i];
        unit->Effects.SetLength(own + same);
        for (int i = same; i < wanted; ++i) unit->Effects.Add(new TAfterEffect(want[i]));
        // A change of form in the trial before.
        const TUnitsState::TUnitState& who = root_->Units[slot];
        if (formChanged_ && (unit->Prototype != who.Prototype || unit->SavedPrototype != who.SavedPrototype ||
                             unit->Name != who.Name)) {
            unit->Prototype = who.Prototype;
            unit->SavedPrototype = who.SavedPrototype;
            unit->Name = who.Name;
        }
    }
    formChanged_ = false;
}

const TSpellPrototype* TPlanTrials::SpellOf(int32_t spellID) {
    if (spellID < 0 || spellID >= kSpellIDs) return FindSpellPrototype(spellID);
    if (!spellKnown_[spellID]) {
        spells_[spellID] = FindSpellPrototype(spellID);
        spellKnown_[spellID] = true;
    }
    return spells_[spellID];
}

TFightPlanScore TPlanTrials::Evaluate(const TFightPlanScore& plan) {
    // The plan's orders are decided on the units as every trial starts.
    for (int slot = 0; slot < kFightSlots; ++slot)
        if (TUnit* unit = units_[slot]) unit->Stats = origin_->Units[slot].Stats;
    std::copy(std::begin(orders_), std::end(orders_), std::begin(fight_.Orders));
    if (attacker_) {
        ApplyAttackerPlan(player_, fight_, plan);
    } else {
        ApplyDefenderPlan(player_, fight_, plan);
        fight_.ResolveDefendOrders();
    }
    // A trial that drew nothing is decided by its orders alone: another plan that comes to the
    // same orders (a guard where no blow comes is no order) scores alike.
    // The attacking side's plans all come to orders of their own: only the defending side's
    // guards make two plans alike.
    uint64_t orders[2];
    const bool packed = !attacker_ && TKnownScores::Pack(fight_.Orders, orders);
    if (const TKnownScores::TEntry* known = packed ? known_.Find(orders) : nullptr) {
        TFightPlanScore score;
        score.Cost = known->Cost;
        score.Gain = known->Gain;
        return score;
    }

    const TSpellPrototype* spells[kFightSlots] = {};
    for (int slot = 0; slot < kFightSlots; ++slot) {
        const TFightOrder& o = fight_.Orders[slot];
        if (o.Present && o.Kind == foSpell) spells[slot] = SpellOf(o.SpellID);
    }
    const TSpellCastingOrder order = fight_.SpellCastingOrder(spells);
    TCast casts[kFightSlots];
    for (int i = 0; i < order.Count; ++i)
        casts[i] = TCast{order.Slots[i], order.Spells[i], fight_.Orders[order.Slots[i]].Target};
    // Whether a spell from the i-th on may still draw from the generator.
    bool drawsFrom[kFightSlots + 1] = {};
    for (int i = order.Count - 1; i >= 0; --i) drawsFrom[i] = drawsFrom[i + 1] || SpellMayDraw(casts[i].Spell->ID);

    // The deepest point of this trial's first spells that an earlier trial left.
    uint64_t keys[kFightSlots + 1] = {};
    for (int i = 0; i < order.Count; ++i)
        keys[i + 1] = NextPointKey(keys[i], casts[i].Slot, casts[i].Spell->ID, casts[i].Target);
    auto entry = [&](int depth) -> TPoint& { return points_[keys[depth] & (kPointEntries - 1)]; };
    auto holds = [&](const TPoint& p, int depth) {
        return p.Depth == depth && p.Key == keys[depth] && std::equal(casts, casts + depth, p.Casts);
    };
    int from = order.Count;
    while (from > 0 && !holds(entry(from), from)) --from;
    const TPoint& point = from > 0 ? entry(from) : *origin_;
    Restore(point);
    TSpellPhase phase = point.Phase;

    const Base::TRandomState random = Base::GameRandom;
    const int side = attacker_ ? 0 : 1;
    bool shared = true;
    for (int i = from; i < order.Count; ++i) {
        int32_t spellID = fight_.Orders[casts[i].Slot].SpellID;
        if (spellID == csTransformation) formChanged_ = true;
        fight_.CastListedSpell(casts[i].Slot, casts[i].Spell, true, phase);
        // A later trial may start after this spell only when it came out alike whatever the
        // generator and the other slots' orders held.
        shared = shared && SpellTouchesOnlyUnits(spellID) && Base::GameRandom == random;
        if (shared && !holds(entry(i + 1), i + 1)) Save(entry(i + 1), i + 1, casts, phase, keys[i + 1]);
        // A spell of the side failed: the plan scores as failed whatever follows, and what
        // follows can change nothing but the generator.
        if (!phase.TookEffect[side] && !drawsFrom[i + 1]) break;
    }

    TFightPlanScore score = FailedPlanScore();
    if (phase.TookEffect[side]) {
        fight_.SimulateAttackersStrike();
        fight_.SimulateDefendersStrike();
        score = ScoreTrialRound(*start_, fight_, attacker_, phase.Mana[side]);
    }
    RemoveTrialUnits();
    if (packed && Base::GameRandom == random) known_.Add(orders, score.Cost, score.Gain);
    return score;
}

}  // namespace GameData
