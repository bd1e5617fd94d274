// The plan search's trial rounds: their score, and the runner that casts a trial's spells only
// where no earlier trial cast them from the same units.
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

bool SpellReadsOnlyCasterAndTarget(int32_t spellID) {
    // The stop of time reads every other unit's action points.
    return SpellTouchesOnlyUnits(spellID) && spellID != csTimeStop;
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

namespace {

// A block of integers without padding: equal bytes are equal fields.
static_assert(sizeof(TUnitStats) == 128 && std::has_unique_object_representations_v<TUnitStats>);

bool SameEffect(const TAfterEffect& a, const TAfterEffect& b) {
    return std::memcmp(&a.Delta, &b.Delta, sizeof(TUnitStats)) == 0 && a.TurnsLeft == b.TurnsLeft && a.Reserved == b.Reserved && a.EffectID == b.EffectID &&
           a.Kept == b.Kept && a.Icon == b.Icon;
}

uint64_t Mix(uint64_t x) {
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// A hash of whole 64-bit words: their products are independent of each other, so they are
// made side by side.
uint64_t HashWords(uint64_t h, const void* data, size_t words) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    uint64_t sum = h * 0xD6E8FEB86659FD93ull;
    for (size_t i = 0; i < words; ++i) {
        uint64_t w;
        std::memcpy(&w, p + 8 * i, 8);
        sum += (w ^ ((i + 1) * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
    }
    return Mix(sum);
}

// A map's keys never have every bit set: that marks an empty entry.
uint64_t HashKey(uint64_t h) { return h == ~0ull ? 0 : h; }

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
    const TUnitStats* stats[kFightSlots] = {};
    bool heroes[kFightSlots] = {};
    for (int slot = 0; slot < kFightSlots; ++slot)
        if (const TUnit* unit = fight.GetUnit(slot)) stats[slot] = &unit->Stats, heroes[slot] = unit->Hero != 0;
    return ScoreTrialRound(start, stats, heroes, attacker, sideMana);
}

TFightPlanScore ScoreTrialRound(const TTrialStart& start, const TUnitStats* const stats[kFightSlots],
                                const bool heroes[kFightSlots], bool attacker, int32_t sideMana) {
    TFightPlanScore result;
    double gain = 0.0, cost = 0.0;
    for (int slot = 0; slot < kFightSlots; ++slot) {
        const TUnitStats* unit = stats[slot];
        if (!unit) continue;
        int32_t now = unit->HitPoints.Value;
        double hero = heroes[slot] ? 2.0 : 1.0;
        bool defending = slot >= kFightSideSlots;
        if (!attacker && defending && start.Dead[slot] && now > 0) gain += 10.0;
        if (!start.Alive[slot]) continue;
        double maximum = unit->GetMax(unit->HitPoints);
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
    for (int slot = 0; slot < kFightSlots; ++slot) heroes_[slot] = units_[slot] && units_[slot]->Hero != 0;
    std::copy(std::begin(fight_.Orders), std::end(fight_.Orders), std::begin(orders_));
    for (int slot = 0; slot < kFightSlots; ++slot) ownEffects_[slot] = units_[slot] ? units_[slot]->Effects.Count() : 0;
    start_ = std::make_unique<TTrialStart>(fight_);
    std::fill(std::begin(live_), std::end(live_), kNoUnit);
    TState origin;
    StateOfUnits(TSpellPhase{}, origin);
    origin_ = AddState(origin);
    return true;
}

size_t TPlanTrials::TKeyMap::Index(uint64_t key) const { return size_t((key * 0x9E3779B97F4A7C15ull) >> (64 - bits_)); }

uint32_t TPlanTrials::TKeyMap::Find(uint64_t key) const {
    if (count_ == 0) return kNone;
    const size_t mask = entries_.size() - 1;
    for (size_t i = Index(key);; i = (i + 1) & mask) {
        const TEntry& e = entries_[i];
        if (e.Key == key) return e.Value;
        if (e.Key == ~0ull) return kNone;
    }
}

void TPlanTrials::TKeyMap::Set(uint64_t key, uint32_t value) {
    if (2 * (count_ + 1) > entries_.size()) Grow();
    const size_t mask = entries_.size() - 1;
    for (size_t i = Index(key);; i = (i + 1) & mask) {
        TEntry& e = entries_[i];
        if (e.Key == key) {
            e.Value = value;
            return;
        }
        if (e.Key != ~0ull) continue;
        e = TEntry{key, value};
        ++count_;
        return;
    }
}

void TPlanTrials::TKeyMap::Grow() {
    std::vector<TEntry> old = std::move(entries_);
    bits_ = bits_ ? bits_ + 1 : 10;
    entries_.assign(size_t(1) << bits_, TEntry{});
    count_ = 0;
    for (const TEntry& e : old)
        if (e.Key != ~0ull) Set(e.Key, e.Value);
}

namespace {

// Two blocks of 128 bytes alike, compared word by word without a call.
bool SameBlock(const TUnitStats& a, const TUnitStats& b) {
    const unsigned char* x = reinterpret_cast<const unsigned char*>(&a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(&b);
    uint64_t differ = 0;
    for (size_t i = 0; i < sizeof(TUnitStats); i += 8) {
        uint64_t u, v;
        std::memcpy(&u, x + i, 8);
        std::memcpy(&v, y + i, 8);
        differ |= u ^ v;
    }
    return differ == 0;
}

}  // namespace

bool TPlanTrials::UnitIsSnap(const TUnit& unit, int slot, uint32_t snap) const {
    const TUnitSnap& u = snaps_[snap];
    const int own = ownEffects_[slot];
    if (unit.Effects.Count() - own != int(u.EffectCount)) return false;
    if (!SameBlock(u.Base, unit.BaseStats) || !SameBlock(u.Stats, unit.Stats)) return false;
    for (uint32_t i = 0; i < u.EffectCount; ++i)
        if (!SameEffect(*unit.Effects[own + int(i)], snapEffects_[u.FirstEffect + i])) return false;
    return true;
}

uint32_t TPlanTrials::SnapOf(const TUnit& unit, int slot) {
    const int own = ownEffects_[slot], count = unit.Effects.Count();
    // A spell that took one of the unit's own after-effects away: nothing to keep it by.
    if (count < own) return kNoUnit;
    // The two blocks and which after-effects were added tell snaps apart well enough; the
    // comparison decides.
    uint64_t h = HashWords(uint64_t(slot) << 32 | uint32_t(count - own), &unit.BaseStats, sizeof(TUnitStats) / 8);
    h = HashWords(h, &unit.Stats, sizeof(TUnitStats) / 8);
    for (int i = own; i < count; ++i) {
        const TAfterEffect& e = *unit.Effects[i];
        h = Mix(h ^ (uint64_t(uint32_t(e.EffectID)) | uint64_t(uint32_t(e.TurnsLeft)) << 32));
    }
    h = HashKey(h);
    const uint32_t first = snapIndex_.Find(h);
    for (uint32_t at = first; at != TKeyMap::kNone; at = snapNext_[at])
        if (UnitIsSnap(unit, slot, at)) return at;
    TUnitSnap snap;
    snap.Base = unit.BaseStats;
    snap.Stats = unit.Stats;
    snap.FirstEffect = uint32_t(snapEffects_.size());
    snap.EffectCount = uint32_t(count - own);
    for (int i = own; i < count; ++i) snapEffects_.push_back(*unit.Effects[i]);
    const uint32_t id = uint32_t(snaps_.size());
    snaps_.push_back(snap);
    snapNext_.push_back(first);
    snapIndex_.Set(h, id);
    return id;
}

uint32_t TPlanTrials::AddState(const TState& state) {
    uint64_t h = HashWords(0, state.Units, sizeof state.Units / 8);
    h = Mix(h ^ (uint64_t(uint32_t(state.Phase.Mana[0])) | uint64_t(uint32_t(state.Phase.Mana[1])) << 32));
    h = HashKey(Mix(h ^ (uint64_t(state.Phase.TookEffect[0]) | uint64_t(state.Phase.TookEffect[1]) << 1)));
    auto same = [&](const TState& other) {
        return std::equal(std::begin(state.Units), std::end(state.Units), std::begin(other.Units)) &&
               state.Phase.Mana[0] == other.Phase.Mana[0] && state.Phase.Mana[1] == other.Phase.Mana[1] &&
               state.Phase.TookEffect[0] == other.Phase.TookEffect[0] && state.Phase.TookEffect[1] == other.Phase.TookEffect[1];
    };
    const uint32_t first = stateIndex_.Find(h);
    for (uint32_t at = first; at != TKeyMap::kNone; at = stateNext_[at])
        if (same(states_[at])) return at;
    const uint32_t id = uint32_t(states_.size());
    states_.push_back(state);
    stateNext_.push_back(first);
    stateIndex_.Set(h, id);
    return id;
}

bool TPlanTrials::StateOfUnits(const TSpellPhase& phase, TState& state) {
    static_assert(sizeof(TState::Units) % 8 == 0);
    state.Phase = phase;
    for (int slot = 0; slot < kFightSlots; ++slot) {
        const TUnit* unit = units_[slot];
        if (!unit) {
            state.Units[slot] = kNoUnit;
            continue;
        }
        // Mostly a spell changes one or two units: the others are still the snaps they were.
        if (live_[slot] == kNoUnit || !UnitIsSnap(*unit, slot, live_[slot])) live_[slot] = SnapOf(*unit, slot);
        if (live_[slot] == kNoUnit) return false;
        state.Units[slot] = live_[slot];
    }
    return true;
}

uint64_t TPlanTrials::CastKey(uint32_t state, const TCast& cast) const {
    return uint64_t(state) << 32 | uint64_t(uint32_t(cast.Slot) & 0xF) << 28 |
           uint64_t(uint32_t(cast.Target + 1) & 0xF) << 24 | uint64_t(uint32_t(cast.SpellID) & 0xFFFFFF);
}

bool TPlanTrials::CastKeyFits(const TCast& cast) {
    return cast.Slot >= 0 && cast.Slot < kFightSlots && cast.Target >= -1 && cast.Target < 15 && cast.SpellID >= 0 &&
           cast.SpellID < (1 << 24);
}

uint32_t TPlanTrials::NewNode() {
    nodes_.emplace_back();
    return uint32_t(nodes_.size() - 1);
}

uint32_t TPlanTrials::WalkDraws(uint32_t n) {
    const Base::TRandomState before = Base::GameRandom;
    while (nodes_[n].Kind == TNode::kDraw) {
        const TNode& node = nodes_[n];
        const int32_t value = DrawForCast(Base::GameRandom, node.Draw, node.Param);
        n = draws_.Find(uint64_t(n) << 32 | uint32_t(value));
        if (n == TKeyMap::kNone) break;
    }
    if (n != TKeyMap::kNone && (nodes_[n].Kind == TNode::kResult || nodes_[n].Kind == TNode::kPart)) return n;
    // Drawn so for the first time: the cast makes these draws again.
    Base::GameRandom = before;
    return TKeyMap::kNone;
}

uint32_t TPlanTrials::AddDraws(uint32_t n) {
    for (const TCastDraw& d : drawn_) {
        TNode& node = nodes_[n];
        if (node.Kind == TNode::kNew) {
            node.Kind = TNode::kDraw;
            node.Draw = d.Kind;
            node.Param = d.Param;
        } else if (node.Kind != TNode::kDraw || node.Draw != d.Kind || node.Param != d.Param) {
            return TKeyMap::kNone;
        }
        const uint64_t drawKey = uint64_t(n) << 32 | uint32_t(d.Value);
        uint32_t child = draws_.Find(drawKey);
        if (child == TKeyMap::kNone) {
            child = NewNode();
            draws_.Set(drawKey, child);
        }
        n = child;
    }
    return n;
}

bool TPlanTrials::PartKey(const TState& state, const TCast& cast, int wide, bool create, uint64_t& key) {
    if (!SpellReadsOnlyCasterAndTarget(cast.SpellID) || cast.SpellID < 0 || cast.SpellID >= kSpellIDs) return false;
    if (cast.Target < 0 || cast.Target >= kFightSlots) return false;
    const uint32_t caster = state.Units[cast.Slot];
    uint32_t other = state.Units[cast.Target];
    if (wide) {
        // The target's side by its three snaps, 21 bits each.
        const int first = IsAttackerSlot(cast.Target) ? 0 : kFightSideSlots;
        uint64_t sideKey = 0;
        for (int i = 0; i < kFightSideSlots; ++i) {
            const uint32_t snap = state.Units[first + i];
            if (snap != kNoUnit && snap >= kSideSnaps) return false;
            sideKey |= uint64_t(snap == kNoUnit ? kSideSnaps : snap) << (21 * i);
        }
        other = sideIndex_.Find(sideKey);
        if (other == TKeyMap::kNone) {
            if (!create || sideCount_ >= kPartSnaps) return false;
            other = sideCount_++;
            sideIndex_.Set(sideKey, other);
        }
    }
    if (caster >= kPartSnaps || other >= kPartSnaps) return false;
    const bool took = state.Phase.TookEffect[IsAttackerSlot(cast.Slot) ? 0 : 1];
    key = uint64_t(caster) | uint64_t(other) << 24 | uint64_t(cast.Slot) << 48 | uint64_t(cast.Target) << 51 |
          uint64_t(took) << 54 | uint64_t(cast.SpellID) << 55;
    return true;
}

TPlanTrials::TFollow TPlanTrials::Follow(TState& state, const TCast& cast) {
    // By the caster and the target alone first: most casts are kept so; then by the caster and
    // the target's side, as a cast that kills is.
    for (int wide = 0; wide < 2; ++wide) {
        partRoot_[wide] = TKeyMap::kNone;
        partKeyed_[wide] = PartKey(state, cast, wide, false, partKey_[wide]);
        if (!partKeyed_[wide]) continue;
        const uint32_t root = partRoot_[wide] = parts_[wide].Find(partKey_[wide]);
        if (root == TKeyMap::kNone || nodes_[root].Kind == TNode::kOpaque) continue;
        if (const uint32_t n = WalkDraws(root); n != TKeyMap::kNone) {
            const TPartResult& part = partResults_[nodes_[n].Result];
            for (int slot = 0; slot < kFightSlots; ++slot)
                if (part.Units[slot] != kNoUnit) state.Units[slot] = part.Units[slot];
            const int side = IsAttackerSlot(cast.Slot) ? 0 : 1;
            state.Phase.Mana[side] += part.Mana;
            state.Phase.TookEffect[side] = part.TookEffect;
            return TFollow::kKnown;
        }
    }
    // Only a cast once kept by the whole state can be found by it.
    followed_ = TKeyMap::kNone;
    stateKnown_ = fullCasts_.Find(CastKey(0, cast)) != TKeyMap::kNone;
    if (!stateKnown_) return TFollow::kUnknown;
    stateID_ = AddState(state);
    followed_ = casts_.Find(CastKey(stateID_, cast));
    if (followed_ != TKeyMap::kNone) {
        if (nodes_[followed_].Kind == TNode::kOpaque) return TFollow::kOpaque;
        if (const uint32_t n = WalkDraws(followed_); n != TKeyMap::kNone) {
            state = states_[nodes_[n].Result];
            return TFollow::kKnown;
        }
    }
    return TFollow::kUnknown;
}

bool TPlanTrials::KeepPart(int wide, const TState& from, const TCast& cast, TPartResult result) {
    if (!partKeyed_[wide]) {
        // A side met for the first time.
        if (!PartKey(from, cast, wide, true, partKey_[wide])) return false;
        partRoot_[wide] = TKeyMap::kNone;
    }
    const int side = IsAttackerSlot(cast.Slot) ? 0 : 1;
    result.Mana = result.Mana - from.Phase.Mana[side];
    uint32_t root = partRoot_[wide];
    if (root == TKeyMap::kNone) {
        root = NewNode();
        parts_[wide].Set(partKey_[wide], root);
    }
    const uint32_t at = nodes_[root].Kind == TNode::kOpaque ? TKeyMap::kNone : AddDraws(root);
    if (at != TKeyMap::kNone && nodes_[at].Kind == TNode::kNew) {
        nodes_[at].Kind = TNode::kPart;
        nodes_[at].Result = uint32_t(partResults_.size());
        partResults_.push_back(result);
        return true;
    }
    if (at != TKeyMap::kNone && nodes_[at].Kind == TNode::kPart && partResults_[nodes_[at].Result] == result) return true;
    // Another outcome from the same units: this cast is not kept by them.
    nodes_[root].Kind = TNode::kOpaque;
    return false;
}

void TPlanTrials::CastAndKeep(TState& state, const TCast& cast, bool& live) {
    TSpellPhase phase = state.Phase;
    bool alive[kFightSlots] = {};
    for (int slot = 0; slot < kFightSlots; ++slot) alive[slot] = units_[slot] && !units_[slot]->IsDead();
    const Base::TRandomState before = Base::GameRandom;
    drawn_.clear();
    fight_.CastDraws = &drawn_;
    fight_.CastListedSpell(cast.Slot, cast.Spell, true, phase);
    fight_.CastDraws = nullptr;
    // Kept only when the draws told are every step the generator took.
    Base::TRandomState again = before;
    bool told = true;
    for (const TCastDraw& d : drawn_) told = told && DrawForCast(again, d.Kind, d.Param) == d.Value;
    TState to;
    const bool kept = told && again == Base::GameRandom && StateOfUnits(phase, to);

    // Kept by caster and target alone when it changed no other unit and killed none; by the
    // caster and the target's side when it changed and killed none but those.
    bool byPart = false;
    if (kept && SpellReadsOnlyCasterAndTarget(cast.SpellID)) {
        const int first = IsAttackerSlot(cast.Target) ? 0 : kFightSideSlots;
        bool narrow = true, wide = true;
        for (int slot = 0; slot < kFightSlots; ++slot) {
            const bool ours = slot == cast.Slot || slot == cast.Target;
            const bool onSide = slot >= first && slot < first + kFightSideSlots;
            const bool changed = state.Units[slot] != to.Units[slot];
            const bool died = alive[slot] && units_[slot]->IsDead();
            narrow = narrow && !died && (ours || !changed);
            wide = wide && (onSide || (!died && (slot == cast.Slot || !changed)));
        }
        TPartResult result;
        std::fill(std::begin(result.Units), std::end(result.Units), kNoUnit);
        result.Mana = to.Phase.Mana[IsAttackerSlot(cast.Slot) ? 0 : 1];
        result.TookEffect = to.Phase.TookEffect[IsAttackerSlot(cast.Slot) ? 0 : 1];
        result.Units[cast.Slot] = to.Units[cast.Slot];
        if (narrow) {
            result.Units[cast.Target] = to.Units[cast.Target];
            byPart = KeepPart(0, state, cast, result);
        } else if (wide) {
            for (int slot = first; slot < first + kFightSideSlots; ++slot) result.Units[slot] = to.Units[slot];
            byPart = KeepPart(1, state, cast, result);
        }
    }
    if (!byPart) {
        // Kept by the whole state: Follow looks such casts up from then on.
        if (!stateKnown_) {
            stateID_ = AddState(state);
            followed_ = casts_.Find(CastKey(stateID_, cast));
        }
        fullCasts_.Set(CastKey(0, cast), 1);
        uint32_t root = followed_;
        if (root == TKeyMap::kNone) {
            root = NewNode();
            casts_.Set(CastKey(stateID_, cast), root);
        }
        if (!kept) {
            nodes_[root].Kind = TNode::kOpaque;
            live = true;
            std::fill(std::begin(live_), std::end(live_), kNoUnit);
            state.Phase = phase;
            return;
        }
        const uint32_t next = AddState(to);
        const uint32_t last = AddDraws(root);
        if (last == TKeyMap::kNone) {
            nodes_[root].Kind = TNode::kOpaque;  // not the draws of the cast before: not a cast to keep
        } else if (nodes_[last].Kind == TNode::kNew) {
            nodes_[last].Kind = TNode::kResult;
            nodes_[last].Result = next;
        } else if (nodes_[last].Kind != TNode::kResult || nodes_[last].Result != next) {
            nodes_[root].Kind = TNode::kOpaque;
        }
    }
    state = to;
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

void TPlanTrials::Restore(const TState& to) {
    for (int slot = 0; slot < kFightSlots; ++slot) {
        TUnit* unit = units_[slot];
        if (!unit || (live_[slot] == to.Units[slot] && !formChanged_)) continue;
        const TUnitSnap& u = snaps_[to.Units[slot]];
        unit->BaseStats = u.Base;
        unit->Stats = u.Stats;
        // The unit's own after-effects stay; of those the spells added, the ones the snap holds
        // too stay, the others go and the snap's missing ones come as copies.
        const TAfterEffect* want = snapEffects_.data() + u.FirstEffect;
        const int wanted = int(u.EffectCount);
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
        live_[slot] = to.Units[slot];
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

namespace {

// The orders the blows read (each attack order's target), four bits a slot; false when a target
// does not pack.
bool PackAttackOrders(const TFightOrder orders[kFightSlots], uint32_t& packed) {
    packed = 0;
    for (int slot = 0; slot < kFightSlots; ++slot) {
        const TFightOrder& o = orders[slot];
        if (o.Kind != foAttack) continue;
        if (o.Target < -1 || o.Target > 6) return false;
        packed |= uint32_t(8 | (o.Target + 1)) << (4 * slot);
    }
    return true;
}

}  // namespace

TFightPlanScore TPlanTrials::Evaluate(const TFightPlanScore& plan) {
    // The plan's orders are decided on the units as every trial starts; a unit that holds a snap
    // gets the snap's numbers back after.
    const TState origin = states_[origin_];
    uint32_t held[kFightSlots];
    for (int slot = 0; slot < kFightSlots; ++slot) {
        held[slot] = kNoUnit;
        TUnit* unit = units_[slot];
        if (!unit || live_[slot] == origin.Units[slot]) continue;
        unit->Stats = snaps_[origin.Units[slot]].Stats;
        std::swap(held[slot], live_[slot]);
    }
    std::copy(std::begin(orders_), std::end(orders_), std::begin(fight_.Orders));
    if (attacker_) {
        ApplyAttackerPlan(player_, fight_, plan);
    } else {
        ApplyDefenderPlan(player_, fight_, plan);
        fight_.ResolveDefendOrders();
    }
    for (int slot = 0; slot < kFightSlots; ++slot)
        if (held[slot] != kNoUnit) {
            units_[slot]->Stats = snaps_[held[slot]].Stats;
            live_[slot] = held[slot];
        }

    const TSpellPrototype* spells[kFightSlots] = {};
    for (int slot = 0; slot < kFightSlots; ++slot) {
        const TFightOrder& o = fight_.Orders[slot];
        if (o.Present && o.Kind == foSpell) spells[slot] = SpellOf(o.SpellID);
    }
    const TSpellCastingOrder order = fight_.SpellCastingOrder(spells);
    TCast casts[kFightSlots];
    for (int i = 0; i < order.Count; ++i)
        casts[i] = TCast{order.Slots[i], order.Spells[i], fight_.Orders[order.Slots[i]].SpellID,
                         fight_.Orders[order.Slots[i]].Target};
    // Whether a spell from the i-th on may still draw from the generator.
    bool drawsFrom[kFightSlots + 1] = {};
    for (int i = order.Count - 1; i >= 0; --i) drawsFrom[i] = drawsFrom[i + 1] || SpellMayDraw(casts[i].SpellID);

    const int side = attacker_ ? 0 : 1;
    // The state the spells have come to, while it is kept; live once the units alone hold it.
    TState state = origin;
    bool live = false;
    // The phase of the state; once live, the phase of the units.
    TSpellPhase& phase = state.Phase;
    for (int i = 0; i < order.Count; ++i) {
        const TCast& cast = casts[i];
        const int32_t spellID = cast.SpellID;
        if (!live) {
            const TFollow follow = SpellTouchesOnlyUnits(spellID) && CastKeyFits(cast) ? Follow(state, cast) : TFollow::kOpaque;
            if (follow != TFollow::kKnown) Restore(state);
            if (follow == TFollow::kUnknown) CastAndKeep(state, cast, live);
            if (follow != TFollow::kOpaque) {
                // A spell of the side failed: the plan scores as failed whatever follows, and
                // what follows can change nothing but the generator.
                if (!phase.TookEffect[side] && !drawsFrom[i + 1]) break;
                continue;
            }
            live = true;
            std::fill(std::begin(live_), std::end(live_), kNoUnit);
        }
        if (spellID == csTransformation) formChanged_ = true;
        fight_.CastListedSpell(cast.Slot, cast.Spell, true, phase);
        if (!phase.TookEffect[side] && !drawsFrom[i + 1]) break;
    }

    TFightPlanScore score = FailedPlanScore();
    if (phase.TookEffect[side]) {
        // The blows and the score come out of the units and the attack orders alone.
        uint32_t attacks = 0;
        const bool keep = !live && PackAttackOrders(fight_.Orders, attacks);
        if (keep && attacks == 0) {
            // No blow: the score of the snaps as they stand.
            const TUnitStats* stats[kFightSlots] = {};
            for (int slot = 0; slot < kFightSlots; ++slot)
                if (state.Units[slot] != kNoUnit) stats[slot] = &snaps_[state.Units[slot]].Stats;
            score = ScoreTrialRound(*start_, stats, heroes_, attacker_, phase.Mana[side]);
            RemoveTrialUnits();
            return score;
        }
        const uint64_t key = keep ? uint64_t(AddState(state)) << 32 | attacks : 0;
        if (const uint32_t known = keep ? scores_.Find(key) : TKeyMap::kNone; known != TKeyMap::kNone) {
            score = scoreValues_[known];
        } else {
            if (!live) Restore(state);
            const Base::TRandomState before = Base::GameRandom;
            fight_.SimulateAttackersStrike();
            fight_.SimulateDefendersStrike();
            score = ScoreTrialRound(*start_, fight_, attacker_, phase.Mana[side]);
            std::fill(std::begin(live_), std::end(live_), kNoUnit);
            if (keep && Base::GameRandom == before) {
                scores_.Set(key, uint32_t(scoreValues_.size()));
                scoreValues_.push_back(score);
            }
        }
    }
    RemoveTrialUnits();
    return score;
}

}  // namespace GameData
