// Map spells by family: each row casts one kind with its parameters on a small fixture and names
// the state it must leave (statistics, after-effects and their turns, cells, fog, units made or
// moved), worked out from the effect rules by hand. Contests are made certain (a value of 0 on the
// unit's side always loses to a positive one on the caster's) except where a row is about them;
// where a row depends on a draw, its expected value comes from the game generator's seed.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

#include "world/map_spell_kinds.h"
#include "support/map_spell_world.h"
#include "world/rule_helpers.h"

namespace FightTest {
namespace {

using namespace GameData;

constexpr int kAny = INT_MIN;     // not looked at
constexpr int kNoEffect = -1;     // the unit carries no after-effect of the spell
constexpr uint32_t kSeed = 77;    // the game generator before every row

// A unit's effective statistics after the cast, and the turns left of the spell's after-effect.
struct After {
    int hp = kAny, ap = kAny, mana = kAny, morale = kAny, attack = kAny, counter = kAny, defence = kAny,
        sight = kAny, level = kAny, turns = kAny;
};

Base::TRandomState Seeded() {
    Base::TRandomState s;
    Base::SeedRandom(s, kSeed);
    return s;
}

class MapSpellFamilies : public MapSpellWorld {
protected:
    static void SetCurrent(TUnit* unit, TUnitStat TUnitStats::*stat, int16_t value) {
        (unit->BaseStats.*stat).Value = value;
        unit->RecalcStats(true);
    }
    static void MakeImmune(TUnit* unit) { GiveAbility(unit, 48); }
    static const TAfterEffect* NewestEffect(const TUnit* unit, int32_t id) {
        for (int i = unit->Effects.Count() - 1; i >= 0; --i)
            if (unit->Effects[i]->EffectID == id) return unit->Effects[i];
        return nullptr;
    }
    static void Expect(const TUnit* u, const After& want, int32_t id) {
        const TUnitStats& s = u->Stats;
        const struct {
            int want, have;
            const char* name;
        } checks[] = {{want.hp, s.HitPoints.Value, "hit points"},   {want.ap, s.ActionPoints.Value, "action points"},
                      {want.mana, s.Mana.Value, "mana"},            {want.morale, s.Morale, "morale"},
                      {want.attack, s.Attack.Value, "attack"},      {want.counter, s.CounterAttack.Value, "counter-attack"},
                      {want.defence, s.Defence.Value, "defence"},   {want.sight, s.Sight.Value, "sight"},
                      {want.level, s.Level, "level"}};
        for (const auto& c : checks) {
            if (c.want != kAny) {
                EXPECT_EQ(c.have, c.want) << c.name;
            }
        }
        if (want.turns != kAny) {
            const TAfterEffect* e = NewestEffect(u, id);
            EXPECT_EQ(e ? e->TurnsLeft : kNoEffect, want.turns) << "after-effect turns";
        }
    }
    // Before each row: a fresh map, seen by everybody.
    void Fresh() {
        spells.Clear();
        // The objects go as the game removes them: their units leave with them.
        while (scenario->Objects.Count() > 0) scenario->RemoveObject(scenario->Objects.Count() - 1, false);
        scenario->Costs.assign(size_t(kMapWidth * kMapHeight), 10);
        for (int p = 0; p < 3; ++p) FogAll(p, kFogVisible);
        scenario->ViewingPlayer = Player(kHuman);
        sounds.effects.clear();
    }
    // The cast from the seed: what draws before it (a group's camp picture) does not count.
    void CastSeeded(int16_t id, int column, int row) {
        Base::SeedRandom(Base::GameRandom, kSeed);
        Cast(id, column, row);
    }
};

// ---- Single-group families: damage, restoration and timed changes ------------------------------

struct GroupRow {
    int16_t id;
    std::vector<int16_t> P;
    Numbers caster;
    std::vector<Numbers> targets;
    std::vector<int32_t> kinds;
    std::vector<After> after;  // per target unit
    After casterAfter;
    bool tookEffect;
    std::function<void(TGroup& caster, TGroup& target)> setup = {};
    std::function<void(TGroup& caster, TGroup& target)> check = {};
    int owner = kEnemy;
    int experienceGain = kAny;  // the caster's, for the damage that counts
};

class GroupSpells : public MapSpellFamilies {
protected:
    void Play(std::vector<GroupRow>& rows) {
        for (GroupRow& r : rows) {
            SCOPED_TRACE("spell " + std::to_string(r.id));
            Fresh();
            MapSpell(r.id, r.P);
            TGroup* caster = CasterAt(2, 2, r.caster);
            TGroup* target = GroupAt(6, 5, r.owner, r.targets, r.kinds);
            if (r.setup) r.setup(*caster, *target);
            const int experience = caster->Units[0]->Stats.Experiences;
            CastSeeded(r.id, 6, 5);
            if (r.experienceGain != kAny) {
                EXPECT_EQ(caster->Units[0]->Stats.Experiences - experience, r.experienceGain) << "experience";
            }
            for (size_t i = 0; i < r.after.size(); ++i) {
                SCOPED_TRACE("unit " + std::to_string(i));
                Expect(target->Units[i], r.after[i], r.id);
            }
            {
                SCOPED_TRACE("caster");
                Expect(caster->Units[0], r.casterAfter, r.id);
            }
            EXPECT_EQ(sounds.effects.empty(), r.tookEffect) << "took effect";
            if (r.check) r.check(*caster, *target);
        }
    }
    // The generator's first Gaussian draw around the value, from the seed.
    static int FirstGauss(int value) {
        Base::TRandomState s = Seeded();
        return RandomGauss(s, value);
    }
};

TEST_F(GroupSpells, DamageKindsHurtByTheirFormulas) {
    // The melee-style roll: (P0 / 100) x ATTACK + (MORALE + 5) / 10 - 5 = 12 for the default
    // caster with P0 = 150 (whole hundreds only), against (P1 / 100) x DEFENCE = 4.
    const int strike = FirstGauss(12) - 4;
    ASSERT_GT(strike, 0);
    std::vector<GroupRow> rows = {
        // 10 raises an undead unit below P2 up to P2.
        {10, {100, 0, 25, 5}, {.level = 3}, {{}}, {kUndead}, {{.hp = 25}}, {.mana = 5}, true,
         [](TGroup&, TGroup& t) { SetCurrent(t.Units[0], &TUnitStats::HitPoints, 10); }},
        // 17: rnd(L x P4 / 100) + P3 x L / 100 + P2 = 0 + 2 + 5; DEFENCE - L x P5 / 100 for L / 4 + 1 turns.
        {17, {100, 1, 5, 50, 0, 100}, {.level = 4}, {{}}, {}, {{.hp = 33, .defence = 0, .turns = 2}}, {}, true},
        // ... and nothing when the caster's share is 0.
        {17, {100, 1, 5, 50, 0, 100}, {.level = 4, .attack = 0}, {{}}, {}, {{.hp = 40, .defence = 4, .turns = kNoEffect}},
         {}, false},
        // 20 drains L x P0 / 100 from the living only; morale - L x P3 / 100; for L x P4 / 100 + 1
        // turns ATTACK - P1 x L / 100, COUNTERATTACK - P2 x L / 100.
        {20, {500, 100, 50, 500, 100}, {.level = 2}, {{}, {}}, {kSoldier, kUndead},
         {{.hp = 30, .morale = 40, .attack = 10, .counter = 7, .turns = 3}, {.hp = 40, .morale = 50, .turns = kNoEffect}},
         {.hp = 30}, true, [](TGroup& c, TGroup&) { SetCurrent(c.Units[0], &TUnitStats::HitPoints, 20); }},
        // 24: P0 x DEFENCE x (4 - n) / 100 on two units, not on the undead; ATTACK and
        // COUNTERATTACK to P1 % for L / 4 + 1 turns.
        {24, {150, 50}, {}, {{}, {}}, {kSoldier, kUndead},
         {{.hp = 28, .attack = 6, .counter = 4, .turns = 1}, {.hp = 40, .attack = 12, .turns = kNoEffect}}, {}, true},
        // 29: ACTIONPOINTS - L x P2 / 100, damage L x P3 / 100, which counts for the caster.
        {29, {1, 0, 250, 300}, {}, {{}}, {}, {{.hp = 37, .ap = 18}}, {}, true, {}, {}, kEnemy, 3},
        // 31: L x P2 / 100 + L x (MORALE - 50) x P3 / 100, which does not.
        {31, {100, 0, 300, 10}, {.morale = 80}, {{}}, {}, {{.hp = 34}}, {}, true, {}, {}, kEnemy, 0},
        // 40 with P0 = 150 and P1 = 100: the roll minus the defence.
        {40, {150, 100}, {}, {{}}, {}, {{.hp = 40 - strike}}, {}, true},
        // 41 then DEFENCE - P2 x L / 100 for L x P4 / 100 + P3 turns.
        {41, {100, 100, 200, 2, 0}, {}, {{}}, {}, {{.hp = 40 - strike, .defence = 2, .turns = 2}}, {}, true},
        // 42 then ATTACK - P2 x L / 100, COUNTERATTACK - P3 x L / 100 for L x P5 / 100 + P4 turns.
        {42, {100, 100, 200, 300, 3, 0}, {}, {{}}, {}, {{.hp = 40 - strike, .attack = 10, .counter = 5, .turns = 3}},
         {}, true},
        // 40 against a defence the roll cannot pass: nothing, and no effect.
        {40, {100, 100}, {}, {{.defence = 100}}, {}, {{.hp = 40}}, {}, false},
        // 43: the mates' ATTACK o, x = rnd(o x P1) / 100 + P0 x o x MORALE / 5000 - P2 x DEFENCE / 100:
        // attacks 12, 6 and 9 give o = 15, 21, 18; the third unit's defence keeps x below 1.
        {43, {100, 0, 100}, {}, {{.attack = 12}, {.attack = 6}, {.attack = 9, .defence = 100}}, {},
         {{.hp = 29}, {.hp = 23}, {.hp = 40}}, {}, true,
         {}, [](TGroup&, TGroup&) { EXPECT_EQ(Base::GameRandom, Seeded()) << "rnd(0) draws nothing"; }},
    };
    Play(rows);
}

TEST_F(GroupSpells, RestorationKindsRestoreWithinTheMaximum) {
    auto tired = [](TGroup&, TGroup& t) {
        for (TUnit* u : t.Units) {
            if (!u) continue;
            SetCurrent(u, &TUnitStats::HitPoints, 30);
            SetCurrent(u, &TUnitStats::Mana, 5);
            SetCurrent(u, &TUnitStats::ActionPoints, 10);
        }
    };
    std::vector<GroupRow> rows = {
        // 3: morale + (L x P1 / 100 + P0) for the living; the undead take P1 x L / 100, which does
        // not count for the caster.
        {3, {5, 100}, {.level = 2}, {{}, {}}, {kSoldier, kUndead}, {{.hp = 40, .morale = 57}, {.hp = 38, .morale = 50}},
         {}, true, {}, {}, kHuman, 0},
        // 12: full healing, also of a unit that was whole.
        {12, {}, {}, {{}, {}}, {}, {{.hp = 40}, {.hp = 40}}, {}, true,
         [](TGroup&, TGroup& t) { SetCurrent(t.Units[0], &TUnitStats::HitPoints, 25); }},
        {12, {}, {}, {{}}, {}, {{.hp = 40}}, {}, true},
        // 22: full mana, no action points left.
        {22, {}, {}, {{}}, {}, {{.ap = 0, .mana = 30}}, {}, true, tired},
        // 30 (contest ATTACK x P0 vs MORALE x P1): action points to P2 %, mana + P3 % of its
        // maximum, hit points + L x P4 / 100, morale + LEVEL x P5 / 100.
        {30, {1, 0, 50, 50, 300, 200}, {}, {{}}, {}, {{.hp = 33, .ap = 5, .mana = 20, .morale = 52}}, {}, true, tired},
        // 32: action points + LEVEL x P0 / 100, mana + P1 % of the maximum, hit points + L x P2 / 100,
        // morale + P3 x (50 - MORALE) / 100.
        {32, {200, 50, 300, 50}, {}, {{.morale = 20}}, {}, {{.hp = 33, .ap = 12, .mana = 20, .morale = 35}}, {}, true,
         tired},
        // 34 (contest P0 x ATTACK / 100 vs P1 x MORALE / 100): MANA x L x P2 / 100 moves to the
        // caster; a unit without mana gives nothing and still counts.
        {34, {100, 0, 25}, {.level = 2}, {{.mana = 30}, {.mana = 0}}, {}, {{.mana = 15}, {.mana = 0}}, {.mana = 25}, true,
         [](TGroup& c, TGroup&) { SetCurrent(c.Units[0], &TUnitStats::Mana, 10); }},
        {34, {100, 0, 25}, {.level = 2}, {{.mana = 0}}, {}, {{.mana = 0}}, {.mana = 10}, true,
         [](TGroup& c, TGroup&) { SetCurrent(c.Units[0], &TUnitStats::Mana, 10); }},
    };
    for (GroupRow& r : rows) r.owner = kHuman;
    Play(rows);
}

TEST_F(GroupSpells, TimedKindsGiveAfterEffectsOfTheirTurns) {
    auto immune = [](TGroup&, TGroup& t) { MakeImmune(t.Units[0]); };
    auto apTen = [](TGroup&, TGroup& t) { SetCurrent(t.Units[0], &TUnitStats::ActionPoints, 10); };
    std::vector<GroupRow> rows = {
        // 2: DEFENCE + (L x P1 / 100 + P0), COUNTERATTACK + (P3 x L / 100 + P2), one turn.
        {2, {1, 100, 3, 50}, {.level = 2}, {{}}, {}, {{.counter = 12, .defence = 7, .turns = 1}}, {}, true},
        // 4: the maximum and the current action points both + (L x P1 / 100 + P0).
        {4, {2, 300}, {}, {{}}, {}, {{.ap = 25, .turns = 1}}, {}, true},
        // 6: ATTACK + (P1 x L / 100 + P0), DEFENCE to P2 %, for L x P3 / 100 turns.
        {6, {1, 100, 50, 150}, {.level = 2}, {{}}, {}, {{.attack = 15, .defence = 2, .turns = 3}}, {}, true},
        // 9 (contest L x P0 / 100 vs DEFENCE x P1 / 100), the living only: ATTACK set to P2,
        // COUNTERATTACK to P3, for L x P4 / 100 + 1 turns.
        {9, {100, 0, 3, 1, 100}, {.level = 2}, {{}, {}}, {kSoldier, kUndead},
         {{.attack = 3, .counter = 1, .turns = 3}, {.attack = 12, .turns = kNoEffect}}, {}, true},
        {9, {100, 0, 3, 1, 100}, {.level = 2}, {{}}, {kUndead}, {{.attack = 12, .turns = kNoEffect}}, {}, false},
        // 11 and 49 reach a unit immune to spells.
        {11, {}, {}, {{}}, {}, {{.turns = 1}}, {}, true, immune},
        {49, {}, {}, {{}}, {}, {{.turns = 1}}, {}, true, immune},
        // 13 (contest L x P0 / 100 vs LEVEL x P1 / 100): SIGHT, ATTACK, COUNTERATTACK to P2, P3, P4 %.
        {13, {100, 0, 200, 50, 25}, {.level = 2}, {{}}, {}, {{.attack = 6, .counter = 2, .sight = 6, .turns = 1}}, {},
         true},
        // 15: DEFENCE + (L x P0 / 100 + P1).
        {15, {100, 2}, {.level = 2}, {{}}, {}, {{.defence = 8, .turns = 1}}, {}, true},
        // 16 (contest): SIGHT set to P2 for L turns, and the target's side sees no further at once.
        {16, {100, 0, 1}, {.level = 3}, {{}}, {}, {{.sight = 1, .turns = 3}}, {}, true, {},
         [this](TGroup&, TGroup&) {
             EXPECT_EQ(Player(kEnemy)->Fog->Cells[size_t(5 * kMapWidth + 7)], kFogVisible);
             EXPECT_EQ(Player(kEnemy)->Fog->Cells[size_t(5 * kMapWidth + 8)], kFogExplored);
         }},
        // 25: SIGHT + L x P0 / 100 for L turns.
        {25, {100}, {.level = 2}, {{}}, {}, {{.sight = 5, .turns = 2}}, {}, true},
        // 27: morale - L x P0 / 100 at once; ATTACK - (L x P2 / 100) - P1, COUNTERATTACK
        // - (P4 x L / 100) - P3, ACTIONPOINTS + P5 x L / 100 for a turn.
        {27, {500, 1, 100, 2, 50, 300}, {.level = 2}, {{}}, {},
         {{.ap = 16, .morale = 40, .attack = 9, .counter = 5, .turns = 1}}, {}, true, apTen},
        // 35: action points to P2 % at once; DEFENCE + (L x P1 / 100 + P0) for L / 4 + 1 turns.
        {35, {1, 100, 50}, {.level = 4}, {{}}, {}, {{.ap = 10, .defence = 9, .turns = 2}}, {}, true},
        // 38: SIGHT + (P1 x L / 100 + P0) for P2 turns.
        {38, {1, 100, 3}, {.level = 2}, {{}}, {}, {{.sight = 6, .turns = 3}}, {}, true},
        // 39 for L x P4 / 100 turns: ATTACK and COUNTERATTACK + 3, ACTIONPOINTS + P0, SIGHT set to
        // P1, hit points to P2 %, morale to P3 %.
        {39, {5, 2, 50, 200, 150}, {.level = 2}, {{}}, {},
         {{.hp = 20, .ap = 15, .morale = 100, .attack = 15, .counter = 11, .sight = 2, .turns = 3}}, {}, true, apTen},
        // 44: the caster's mana set to P0; ACTIONPOINTS + (P1 - maximum), DEFENCE set to P2.
        {44, {7, 12, 9}, {}, {{}}, {}, {{.ap = 12, .defence = 9, .turns = 1}}, {.mana = 7}, true},
        // ... the mana also when every target is immune.
        {44, {7, 12, 9}, {}, {{}}, {}, {{.ap = 20, .turns = kNoEffect}}, {.mana = 7}, false, immune},
        // 51 (contest): ATTACK, COUNTERATTACK and DEFENCE + (n - 3) for L x P0 / 100 + 1 turns.
        {51, {100, 0}, {}, {{}, {}}, {}, {{.attack = 11, .counter = 7, .defence = 3, .turns = 2}, {.defence = 3}}, {},
         true},
        // 52 (contest): action points set to P2 at once, then to P3 % for L x P4 / 100 + 1 turns.
        {52, {100, 0, 10, 50, 100}, {}, {{}}, {}, {{.ap = 5, .turns = 2}}, {}, true},
        // 58: SIGHT set to P0, DEFENCE + P1 for L x P2 / 100 + 1 turns.
        {58, {1, 3, 100}, {.level = 2}, {{}}, {}, {{.defence = 7, .sight = 1, .turns = 3}}, {}, true},
    };
    Play(rows);
}

TEST_F(GroupSpells, ASecondCastOfTheSameKindCountsAloneWhileBothLast) {
    MapSpell(2, {1, 0, 0, 0});
    CasterAt(2, 2, {.level = 1});
    TGroup* target = GroupAt(6, 5, kEnemy, {{}});
    Cast(2, 6, 5);
    spells[0].Params[0] = 5;
    Cast(2, 6, 5);
    EXPECT_EQ(target->Units[0]->Effects.Count(), 2);
    EXPECT_EQ(target->Units[0]->Stats.Defence.Value, 4 + 5);
}

// ---- Area spells --------------------------------------------------------------------------------

// A group standing at an offset from the target cell, and what its units are left with.
struct Placed {
    int dx, dy, owner;
    std::vector<Numbers> units;
    std::vector<After> after;
    std::vector<int32_t> kinds = {};
    bool immune = false;
};

struct AreaRow {
    int16_t id;
    std::vector<int16_t> P;
    Numbers caster;
    int casterDx, casterDy;  // the caster's cell from the target cell
    std::vector<Placed> groups;
    After casterAfter = {};
};

class AreaSpells : public MapSpellFamilies {
protected:
    static constexpr int kColumn = 5, kRow = 4;
    void Play(const std::vector<AreaRow>& rows) {
        for (const AreaRow& r : rows) {
            SCOPED_TRACE("spell " + std::to_string(r.id));
            Fresh();
            MapSpell(r.id, r.P);
            TGroup* caster = CasterAt(kColumn + r.casterDx, kRow + r.casterDy, r.caster);
            std::vector<TGroup*> groups;
            for (const Placed& g : r.groups) {
                groups.push_back(GroupAt(kColumn + g.dx, kRow + g.dy, g.owner, g.units, g.kinds));
                if (g.immune)
                    for (TUnit* u : groups.back()->Units)
                        if (u) MakeImmune(u);
            }
            CastSeeded(r.id, kColumn, kRow);
            for (size_t i = 0; i < r.groups.size(); ++i)
                for (size_t k = 0; k < r.groups[i].after.size(); ++k) {
                    SCOPED_TRACE("group at " + std::to_string(r.groups[i].dx) + "," + std::to_string(r.groups[i].dy) +
                                 ", unit " + std::to_string(k));
                    Expect(groups[i]->Units[k], r.groups[i].after[k], r.id);
                }
            SCOPED_TRACE("caster");
            Expect(caster->Units[0], r.casterAfter, r.id);
        }
    }
};

TEST_F(AreaSpells, EveryGroupInTheSquareGetsTheWeightOfItsCell) {
    // Spell 19: per unit in walk order (rows from the top, cells from the left) the contest of
    // power weight x L against DEFENCE, then rnd(2 x L); the damage adds the cross's addend and L.
    Base::TRandomState s = Seeded();
    auto storm = [&s](int power, int addend) {
        RandomGauss(s, power);
        RandomGauss(s, 0);
        return 40 - (Base::NextRandom(s) % 2 + addend + 1);
    };
    const int corner = storm(2, 2), centre = storm(8, 10), orthogonal = storm(5, 6), diagonal = storm(5, 8),
              outer = storm(2, 4);
    const std::vector<AreaRow> rows = {
        // 8: action points to the ring's A %, damage B x (L + 3 - n) / 100; the caster's own
        // group on ring 2 is struck too; a group outside the square is not.
        {8, {50, 75, 90, 300, 200, 100}, {}, 2, 0,
         {{0, 0, kEnemy, {{}}, {{.hp = 31, .ap = 10}}},
          {1, -1, kEnemy, {{}, {}}, {{.hp = 36, .ap = 15}, {.hp = 36, .ap = 15}}},
          {-2, 2, kNeutral, {{}}, {{.hp = 37, .ap = 18}}},
          {3, 0, kEnemy, {{}}, {{.hp = 40, .ap = 20}}}},
         {.hp = 37, .ap = 18}},
        // 45 is 8 under another number.
        {45, {50, 75, 90, 300, 200, 100}, {}, 3, 3, {{0, 0, kEnemy, {{}}, {{.hp = 31, .ap = 10}}}}},
        // 7: morale up by n x L x w / 100 for the caster's side, down for enemies; neutrals are left.
        {7, {100, 50, 20}, {.level = 2, .morale = 100}, 4, 0,
         {{0, 0, kEnemy, {{.morale = 40}}, {{.morale = 38}}},
          {1, 0, kHuman, {{.morale = 0}, {.morale = 0}}, {{.morale = 2}, {.morale = 2}}},
          {0, 2, kNeutral, {{.morale = 0}}, {{.morale = 0}}}}},
        // 18, without immunity test: action points to D %, hit points to A %, DEFENCE - B and
        // COUNTERATTACK to D % for a turn.
        {18, {50, 75, 100, 3, 2, 1, 50, 75, 100}, {}, 4, 0,
         {{0, 0, kEnemy, {{}}, {{.hp = 20, .ap = 10, .counter = 4, .defence = 1, .turns = 1}}, {}, true},
          {-1, 1, kEnemy, {{}}, {{.hp = 30, .ap = 15, .counter = 6, .defence = 2, .turns = 1}}}}},
        // 19 on every class of the cross: COUNTERATTACK to the class's percentage for a turn.
        {19, {10, 8, 2, 6, 4, 50, 60, 70, 80, 90}, {}, 4, 4,
         {{-2, -2, kEnemy, {{.defence = 0}}, {{.hp = corner, .counter = 5, .turns = 1}}},
          {0, 0, kEnemy, {{.defence = 0}}, {{.hp = centre, .counter = 4, .turns = 1}}},
          {0, 1, kEnemy, {{.defence = 0}}, {{.hp = orthogonal, .counter = 6, .turns = 1}}},
          {1, 1, kEnemy, {{.defence = 0}}, {{.hp = diagonal, .counter = 4, .turns = 1}}},
          {2, 1, kEnemy, {{.defence = 0}}, {{.hp = outer, .counter = 7, .turns = 1}}}}},
        // 26: DEFENCE + (L x P0 / 100 + addend), ATTACK and COUNTERATTACK - loss, by the small cross.
        {26, {100, 1, 2, 3, 4, 5, 6}, {}, 4, 0,
         {{0, 0, kEnemy, {{}}, {{.attack = 6, .counter = 2, .defence = 8, .turns = 1}}},
          {1, 0, kEnemy, {{}}, {{.attack = 7, .counter = 3, .defence = 7, .turns = 1}}},
          {-1, 1, kEnemy, {{}}, {{.attack = 8, .counter = 4, .defence = 6, .turns = 1}}},
          {2, 0, kEnemy, {{}}, {{.attack = 12, .defence = 4, .turns = kNoEffect}}}}},
        // 37: MORALE + w x (n x P0 / 100 + MORALE - 50) / 100 for P4 turns, negated for enemies;
        // the neutral side is left alone.
        {37, {100, 100, 50, 20, 3}, {.morale = 70}, 4, 0,
         {{0, 0, kEnemy, {{}}, {{.morale = 29, .turns = 3}}},
          {0, 1, kHuman, {{}, {}}, {{.morale = 61, .turns = 3}, {.morale = 61, .turns = 3}}},
          {1, 1, kNeutral, {{}}, {{.morale = 50, .turns = kNoEffect}}}}},
        // 46: morale + P0 in the 3 x 3 square.
        {46, {7}, {}, 4, 0,
         {{0, 0, kEnemy, {{}}, {{.morale = 57}}}, {-1, -1, kNeutral, {{}}, {{.morale = 57}}},
          {0, 2, kEnemy, {{}}, {{.morale = 50}}}}},
        // 55: ATTACK to (9 - P0 x L / 100) tenths, COUNTERATTACK likewise with P1, then hit points
        // to (9 - L x P2 / 100) tenths; not the undead. The power and resistance tables are not
        // mirrored: one column right of the target the weights are 2 and 4, one left 5 and 2, so
        // against ATTACK 10 and DEFENCE 10 the contest is lost on the right and won on the left.
        {55, {100, 200, 300}, {.level = 2, .attack = 10}, 4, 0,
         {{0, 0, kEnemy, {{.defence = 0}, {.defence = 0}}, {{.hp = 12, .attack = 8, .counter = 4, .turns = 1},
                                                            {.hp = 40, .turns = kNoEffect}}, {kSoldier, kUndead}},
          {1, 0, kEnemy, {{.defence = 10}}, {{.hp = 40, .turns = kNoEffect}}},
          {-1, 0, kEnemy, {{.defence = 10}}, {{.hp = 12, .turns = 1}}}}},
    };
    Play(rows);
}

TEST_F(AreaSpells, AnAreaAtTheMapsEdgeActsOnTheCellsInside) {
    MapSpell(46, {7});
    CasterAt(6, 6);
    TGroup* corner = GroupAt(0, 0, kEnemy, {{}});
    TGroup* beside = GroupAt(1, 0, kEnemy, {{}});
    Cast(46, 0, 0);
    EXPECT_EQ(corner->Units[0]->Stats.Morale, 57);
    EXPECT_EQ(beside->Units[0]->Stats.Morale, 57);
}

// ---- Summons ------------------------------------------------------------------------------------

struct SummonRow {
    int16_t id;
    std::vector<int16_t> P;
    int16_t spellLevel;
    Numbers caster;
    int standing;        // units of a group of the enemy on the target cell, 0 for a free cell
    int wantUnits;       // units on the target cell afterwards
    int32_t wantKind;    // the prototype of the unit made; 0: the caster's
    After want;          // the unit made
    bool tookEffect;
};

class Summons : public MapSpellFamilies {};

TEST_F(Summons, SummonsMakeUnitsOnTheCellThatLiveAsLongAsTheirEffect) {
    // 23 takes P0 on an even first draw, P1 on an odd one.
    Base::TRandomState s = Seeded();
    const int32_t drawn = Base::NextRandom(s) % 2 == 0 ? kBeast : kDragonForm;
    const std::vector<SummonRow> rows = {
        // 23: a permanent unit at LEVEL L / 2.
        {23, {kBeast, kDragonForm}, 1, {.level = 4}, 0, 1, drawn, {.level = 2, .turns = kNoEffect}, true},
        // 47 and 50: prototype P1 at LEVEL L x P0 / 100 with the hit points of the prototype at its
        // own level (the beast's 30 at level 1, not the 35 of level 2), for L - Level + 1 turns.
        {47, {50, kBeast}, 2, {.level = 4}, 0, 1, kBeast, {.hp = 30, .level = 2, .turns = 3}, true},
        {50, {50, kBeast}, 1, {.level = 4}, 0, 1, kBeast, {.hp = 30, .level = 2, .turns = 4}, true},
        // 59 and 61: prototype P1 at LEVEL P0.
        {59, {3, kBeast}, 1, {.level = 2}, 0, 1, kBeast, {.hp = 30, .level = 3, .turns = 2}, true},
        {61, {2, kBeast}, 2, {.level = 2}, 0, 1, kBeast, {.hp = 30, .level = 2, .turns = 1}, true},
        // 28: the caster as it is now, without mana, for L - Level + 1 turns.
        {28, {}, 1, {.level = 3, .attack = 15}, 0, 1, 0, {.hp = 30, .mana = 0, .attack = 15, .level = 3, .turns = 3},
         true},
        // 56 fills the group on the cell up to three with copies for four turns; a full group
        // gets none.
        {56, {}, 1, {.attack = 15}, 2, 3, 0, {.hp = 30, .turns = 4}, true},
        {56, {}, 1, {.attack = 15}, 3, 3, kSoldier, {.turns = kNoEffect}, false},
    };
    for (const SummonRow& r : rows) {
        SCOPED_TRACE("spell " + std::to_string(r.id));
        Fresh();
        MapSpell(r.id, r.P, r.spellLevel);
        TGroup* caster = CasterAt(2, 2, r.caster);
        SetCurrent(caster->Units[0], &TUnitStats::HitPoints, 30);
        if (r.standing) GroupAt(6, 5, kEnemy, std::vector<Numbers>(size_t(r.standing)));
        const int before = scenario->Units.Count();
        CastSeeded(r.id, 6, 5);
        TGroup* there = scenario->GroupAtCell(6, 5, nullptr);
        ASSERT_NE(there, nullptr);
        EXPECT_EQ(there->GetUnitCount(), r.wantUnits);
        EXPECT_EQ(there->PlayerIndex, r.standing ? kEnemy : kHuman) << "the copies belong to the group's owner";
        EXPECT_EQ(scenario->Units.Count() - before, r.tookEffect ? 1 : 0);
        TUnit* made = there->Units[there->GetUnitCount() - 1];
        EXPECT_EQ(made->Prototype->ID, r.wantKind ? r.wantKind : kSoldier);
        Expect(made, r.want, r.id);
        if (r.id == 28) {
            EXPECT_EQ(made->Stats.KnownSpells, 0u);
            EXPECT_EQ(made->Hero, 0);
        }
        EXPECT_EQ(sounds.effects.empty(), r.tookEffect);
    }
}

TEST_F(Summons, ATemporaryUnitDiesAtItsOwnersTurnStartWhenItsEffectRunsOut) {
    // A copy made by a caster of the spell's own level lasts exactly one turn.
    MapSpell(28, {}, 2);
    CasterAt(2, 2, {.level = 2});
    Cast(28, 6, 5);
    TGroup* copies = scenario->GroupAtCell(6, 5, nullptr);
    ASSERT_NE(copies, nullptr);
    TUnit* copy = copies->Units[0];
    EXPECT_FALSE(copy->IsDead());
    copies->NewTurn();
    EXPECT_TRUE(copy->IsDead());
}

// ---- Moves, conversion and revealing ------------------------------------------------------------

struct MoveRow {
    int16_t id;
    std::vector<int16_t> P;
    Numbers caster;
    int casterColumn, casterRow;
    std::vector<Numbers> targets;  // a group of the enemy on the target cell (6, 5); none when empty
    std::vector<int32_t> kinds;
    bool tookEffect;
    std::function<void()> setup;
    // The caster's group, the target group (or null), after the cast.
    std::function<void(TGroup&, TGroup*)> check;
};

class MapChanges : public MapSpellFamilies {
protected:
    static int Column(const TGroup& g) { return g.X / 40; }
    static int Row(const TGroup& g) { return g.Y / 40; }
    void Block(int column, int row) { SetCost(column, row, 255); }
};

TEST_F(MapChanges, MovesConversionAndRevealingChangeTheMap) {
    // 48 with L = 1: the free cells within 1.5 of the target in rows from the top, the target's
    // own (taken) cell left out; the k-th of them with k = rnd(8).
    Base::TRandomState s = Seeded();
    const int k = Base::NextRandom(s) % 8;
    const int jumpColumn = 5 + (k + (k >= 4)) % 3, jumpRow = 4 + (k + (k >= 4)) / 3;
    const std::vector<MoveRow> rows = {
        // 21: the caster's group stands on the target cell.
        {21, {}, {}, 1, 1, {}, {}, true, {},
         [](TGroup& c, TGroup*) {
             EXPECT_EQ(Column(c), 6);
             EXPECT_EQ(Row(c), 5);
         }},
        // 48: DEFENCE x P0 / 100 damage without immunity test, then the jump; unseen by the viewer
        // where it lands, the group is no longer marked seen.
        {48, {150}, {}, 1, 1, {{}}, {}, true,
         [this] {
             MakeImmune(scenario->GroupAtCell(6, 5, nullptr)->Units[0]);
             FogAll(kHuman, kFogExplored);
         },
         [&](TGroup&, TGroup* t) {
             EXPECT_EQ(t->Units[0]->Stats.HitPoints.Value, 34);
             EXPECT_EQ(Column(*t), jumpColumn);
             EXPECT_EQ(Row(*t), jumpRow);
             EXPECT_EQ(t->SeenMark, 0);
         }},
        // ... and with no free cell in reach it stays, hurt, and draws nothing.
        {48, {150}, {}, 1, 1, {{}}, {}, true,
         [this] {
             for (int dy = -1; dy <= 1; ++dy)
                 for (int dx = -1; dx <= 1; ++dx) Block(6 + dx, 5 + dy);
         },
         [](TGroup&, TGroup* t) {
             EXPECT_EQ(t->Units[0]->Stats.HitPoints.Value, 34);
             EXPECT_EQ(Column(*t), 6);
             EXPECT_EQ(Row(*t), 5);
             EXPECT_EQ(Base::GameRandom, Seeded());
         }},
        // 57 from the west: damage rnd(L x P4 / 100) + P3 x L / 100 + P2, ATTACK - L x P5 / 100 and
        // COUNTERATTACK - P6 x L / 100 for L / 4 + 1 turns, and one cell east.
        {57, {100, 0, 5, 0, 0, 100, 100, 3}, {}, 2, 5, {{}}, {}, true, {},
         [this](TGroup&, TGroup* t) {
             Expect(t->Units[0], {.hp = 35, .attack = 11, .counter = 7, .turns = 1}, 57);
             EXPECT_EQ(Column(*t), 7);
             EXPECT_EQ(Row(*t), 5);
         }},
        // ... from the north-east against a blocked cell south-west: crushed for P7 more.
        {57, {100, 0, 5, 0, 0, 100, 100, 3}, {}, 9, 2, {{}}, {}, true, [this] { Block(5, 6); },
         [](TGroup&, TGroup* t) {
             EXPECT_EQ(t->Units[0]->Stats.HitPoints.Value, 32);
             EXPECT_EQ(Column(*t), 6);
             EXPECT_EQ(Row(*t), 5);
         }},
        // ... and when every contest fails, nothing at all.
        {57, {100, 0, 5, 0, 0, 100, 100, 3}, {.attack = 0}, 2, 5, {{}}, {}, false, {},
         [](TGroup&, TGroup* t) {
             EXPECT_EQ(t->Units[0]->Stats.HitPoints.Value, 40);
             EXPECT_EQ(Column(*t), 6);
         }},
        // 36: power MORALE x P0 / 100 against the summed morale 40 + 50 + 60 times P1 / 100: won.
        {36, {1000, 100}, {.morale = 100}, 1, 1, {{.morale = 40}, {.morale = 50}, {.morale = 60}}, {}, true, {},
         [](TGroup&, TGroup* t) { EXPECT_EQ(t->PlayerIndex, kHuman); }},
        // ... a hero among them makes the resistance 10000 and more: lost.
        {36, {1000, 100}, {.morale = 100}, 1, 1, {{.morale = 40}, {.morale = 50}}, {kHeroKind, kSoldier}, false, {},
         [](TGroup&, TGroup* t) { EXPECT_EQ(t->PlayerIndex, kEnemy); }},
        // 33 at L = 4 with P0 = 10, P1 = 50: r = (10 - 2) / 2 = 4, the cells within 4.5 explored.
        {33, {10, 50}, {.level = 4}, 0, 0, {}, {}, true, [this] { FogAll(kHuman, kFogUnexplored); },
         [this](TGroup&, TGroup*) {
             auto fog = [this](int c, int r) { return Player(kHuman)->Fog->Cells[size_t(r * kMapWidth + c)]; };
             EXPECT_EQ(fog(10, 5), kFogExplored);
             EXPECT_EQ(fog(9, 8), kFogExplored);
             EXPECT_EQ(fog(10, 7), kFogExplored);
             EXPECT_EQ(fog(11, 5), kFogUnexplored);
             EXPECT_EQ(fog(10, 8), kFogUnexplored);
         }},
        // ... a negative radius explores nothing and still takes effect.
        {33, {2, 100}, {.level = 1}, 0, 0, {}, {}, true, [this] { FogAll(kHuman, kFogUnexplored); },
         [this](TGroup&, TGroup*) { EXPECT_EQ(Player(kHuman)->Fog->Cells[size_t(5 * kMapWidth + 6)], kFogUnexplored); }},
    };
    for (const MoveRow& r : rows) {
        SCOPED_TRACE("spell " + std::to_string(r.id) + " from " + std::to_string(r.casterColumn) + "," +
                     std::to_string(r.casterRow));
        Fresh();
        MapSpell(r.id, r.P);
        TGroup* caster = CasterAt(r.casterColumn, r.casterRow, r.caster);
        TGroup* target = r.targets.empty() ? nullptr : GroupAt(6, 5, kEnemy, r.targets, r.kinds);
        if (r.setup) r.setup();
        CastSeeded(r.id, 6, 5);
        r.check(*caster, target);
        EXPECT_EQ(sounds.effects.empty(), r.tookEffect);
    }
}

}  // namespace
}  // namespace FightTest
