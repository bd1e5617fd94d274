// The plan search's results held fixed over a table of fights of several sizes, spell sets and
// sides: the orders chosen, the best plan with its score, where the search leaves the game's
// generator, and every trial's score in trial order as the plans tried one by one give it. The
// expected rows were taken from the search before it was made faster; a row that no longer
// matches is printed as it is now.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cinttypes>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "combat/fight_planner.h"
#include "combat/plan_trials.h"
#include "platform/stream.h"
#include "foundation/random.h"
#include "services/game_settings.h"
#include "support/fight_world.h"

namespace FightTest {
namespace {

using namespace GameData;

struct SpellDef {
    int16_t id, level, type;
    int32_t targets;
    std::array<int16_t, 7> params;
    int16_t experience = 0;
};

struct UnitDef {
    Numbers numbers;
    int32_t kind = kSoldier;
    uint32_t knows = ~0u;  // bit i: the unit knows the case's spell i
    int32_t effect = 0;    // an after-effect of this id without deltas
    bool dead = false;
    // The effective MORALE left lowered until the next recalculation, as a contest of kind 69
    // leaves it: the first trial sees it, the recalculation after it takes it back.
    int16_t loweredMorale = -1;
};

struct PlanCase {
    const char* name;
    bool attacker;  // the side searched
    uint32_t seed;
    std::vector<UnitDef> attackers, defenders;
    std::vector<SpellDef> spells;
    int32_t difficultyPercent = 100;
    int32_t defenceBonus = 0;
};

struct Result {
    std::array<TFightOrder, kFightSideSlots> orders;
    std::array<int32_t, kFightSideSlots> targets, spells;
    double cost, gain;
    uint64_t random;  // the generator after the search
    int trials;
    uint64_t scores;  // FNV-1a of every trial's cost and gain bits, in trial order
    bool operator==(const Result&) const = default;
};

uint64_t StateOf(const Base::TRandomState& s) { return (uint64_t(s.High) << 32) | s.Low; }

void Mix(uint64_t& hash, double value) {
    uint64_t bits = std::bit_cast<uint64_t>(value);
    for (int i = 0; i < 8; ++i) {
        hash ^= (bits >> (8 * i)) & 0xFF;
        hash *= 0x100000001B3ull;
    }
}

std::string Row(const Result& r) {
    std::string s = "{{{";
    char buffer[256];
    for (int i = 0; i < kFightSideSlots; ++i) {
        const TFightOrder& o = r.orders[size_t(i)];
        std::snprintf(buffer, sizeof buffer, "%s{%s, %d, %d, %d}", i ? ", " : "", o.Present ? "true" : "false",
                      int(o.Kind), int(o.SpellID), int(o.Target));
        s += buffer;
    }
    std::snprintf(buffer, sizeof buffer,
                  "}},\n     {%d, %d, %d}, {%d, %d, %d}, %.17g, %.17g, 0x%016" PRIX64 ", %d, 0x%016" PRIX64 "}",
                  r.targets[0], r.targets[1], r.targets[2], r.spells[0], r.spells[1], r.spells[2], r.cost, r.gain,
                  r.random, r.trials, r.scores);
    return s + buffer;
}

class PlanSearch : public FightWorld {
protected:
    void Build(const PlanCase& f) {
        spells.Clear();
        for (const SpellDef& d : f.spells) {
            TSpellPrototype& p = AddSpell(d.id, d.level, d.type, d.targets, 4, 2);
            std::copy(d.params.begin(), d.params.end(), p.Params);
            p.CastExperience = d.experience;
        }
        rules.Values[Data2::rcDifficultyPercent + Main::GameSettings.Difficulty] = f.difficultyPercent;
        auto make = [&](const std::vector<UnitDef>& defs) {
            std::vector<TUnit*> made;
            for (const UnitDef& d : defs) {
                TUnit* u = NewUnit(d.numbers, d.kind);
                for (size_t i = 0; i < f.spells.size(); ++i)
                    if (d.knows >> i & 1) Teach(u, f.spells[i].id);
                if (d.effect) {
                    auto* e = new TAfterEffect;
                    e->EffectID = d.effect;
                    u->AddEffect(e);
                }
                if (d.dead) {
                    u->BaseStats.HitPoints.Value = 0;
                    u->RecalcStats(true);
                }
                if (d.loweredMorale >= 0) u->Stats.Morale = d.loweredMorale;
                made.push_back(u);
            }
            return made;
        };
        std::vector<TUnit*> a = make(f.attackers), b = make(f.defenders);
        fight.Reset();
        fight.SetGroups(NewGroup(kHuman, a), NewGroup(kEnemy, b));
        fight.SetDefenceBonus(f.defenceBonus);
    }

    // Two units against three, all of one kind, the first knowing the combat spell (level 2, on
    // anyone) with a spread of parameters; a weak target has 3 hit points left.
    void SpellFight(int16_t id, int32_t kind, int target, bool weak) {
        spells.Clear();
        TSpellPrototype& p = AddSpell(id, 2, stOffensive, stgEnemies | stgFriends | stgCaster);
        const int16_t params[] = {150, 50, int16_t(id == 87 ? kDragonForm : 3), 100, 2, 120, 60};
        std::copy(std::begin(params), std::end(params), p.Params);
        std::vector<TUnit*> a, d;
        a.push_back(NewUnit({.level = 3, .mana = 40, .attack = 30}, kind));
        a.push_back(NewUnit({.level = 2}, kind));
        d.push_back(NewUnit({.level = 2}, kind));
        d.push_back(NewUnit({}, kind));
        d.push_back(NewUnit({.level = 4}, kind));
        fight.Reset();
        fight.SetGroups(NewGroup(kHuman, a), NewGroup(kEnemy, d));
        Teach(U(0), id);
        if (weak) {
            U(target)->BaseStats.HitPoints.Value = 3;
            U(target)->RecalcStats(true);
        }
    }

    TPlayer& SideOf(bool attacker) { return *(attacker ? fight.Attacker : fight.Defender)->GetPlayer(); }

    // Every plan of the side in the search's order, on one scratch fight after the other side's
    // predicted reply, each given to score(fight, plan), which returns its score.
    template <typename Score>
    void EveryTrial(bool attacker, Score score) {
        TPlayer& player = SideOf(attacker);
        TScratchFight scratch(fight);
        TFightState& f = scratch.Fight;
        if (attacker)
            ChooseDefenderOrders(player, f, true);
        else
            ChooseAttackerOrders(player, f, true);
        int first = attacker ? 0 : kFightSideSlots;
        int count = attacker ? f.AttackerCount() : f.DefenderCount();
        std::vector<std::pair<int, int>> legal[kFightSideSlots];
        for (int k = 0; k < kFightSideSlots; ++k) {
            if (k >= count || (k == 2 && !f.IsUnitAlive(first + 2))) {
                legal[k] = {{-1, -1}};
                continue;
            }
            int last = f.IsUnitAlive(first + k) ? 63 : -1;
            for (int t = -1; t < kFightSlots; ++t)
                for (int s = -1; s <= last; ++s)
                    if (attacker ? IsLegalAttackerChoice(player, f, k, s, t) : IsLegalDefenderChoice(player, f, k, s, t))
                        legal[k].push_back({t, s});
        }
        auto trials = score.Start(player, f);
        for (auto [t0, s0] : legal[0])
            for (auto [t1, s1] : legal[1])
                for (auto [t2, s2] : legal[2]) {
                    TFightPlanScore plan;
                    plan.Targets[0] = t0, plan.Targets[1] = t1, plan.Targets[2] = t2;
                    plan.Spells[0] = s0, plan.Spells[1] = s1, plan.Spells[2] = s2;
                    // Any score beats this one, so it comes back as the trial's own.
                    TFightPlanScore s;
                    s.Cost = std::numeric_limits<double>::infinity();
                    s.Gain = -std::numeric_limits<double>::infinity();
                    score.Try(*trials, player, f, plan, s);
                }
    }

    // The plans scored one by one with TryAttackerPlan or TryDefenderPlan.
    struct TryEach {
        bool attacker;
        std::vector<TFightPlanScore>& scores;
        std::unique_ptr<int> Start(TPlayer&, TFightState&) { return std::make_unique<int>(0); }
        void Try(int&, TPlayer& player, TFightState& f, const TFightPlanScore& plan, TFightPlanScore& s) {
            if (attacker)
                TryAttackerPlan(player, f, plan, s);
            else
                TryDefenderPlan(player, f, plan, s);
            scores.push_back(s);
        }
    };
    // The plans scored by the search's runner, one after the other.
    struct RunEach {
        bool attacker;
        std::vector<TFightPlanScore>& scores;
        std::unique_ptr<TPlanTrials> Start(TPlayer& player, TFightState& f) {
            return std::make_unique<TPlanTrials>(player, f, attacker);
        }
        void Try(TPlanTrials& trials, TPlayer&, TFightState&, const TFightPlanScore& plan, TFightPlanScore& s) {
            trials.Try(plan, s);
            scores.push_back(s);
        }
    };

    void ReferenceTrials(bool attacker, Result& r, TFightPlanScore& best) {
        std::vector<TFightPlanScore> scores;
        EveryTrial(attacker, TryEach{attacker, scores});
        r.trials = int(scores.size());
        r.scores = 0xCBF29CE484222325ull;
        for (const TFightPlanScore& score : scores) {
            Mix(r.scores, score.Cost);
            Mix(r.scores, score.Gain);
            if (IsBetterScore(score, best)) best = score;
        }
    }

    Result Run(const PlanCase& f) {
        Result r{};
        Build(f);
        Base::SeedRandom(Base::GameRandom, f.seed);
        Base::TRandomState start = Base::GameRandom;
        TFightPlanScore best;
        ReferenceTrials(f.attacker, r, best);
        Base::TRandomState afterTrials = Base::GameRandom;

        Build(f);
        Base::GameRandom = start;
        TFightPlanScore found = SearchPlan(SideOf(f.attacker), fight, f.attacker);
        r.random = StateOf(Base::GameRandom);
        int first = f.attacker ? 0 : kFightSideSlots;
        for (int i = 0; i < kFightSideSlots; ++i) {
            r.orders[size_t(i)] = fight.Orders[first + i];
            r.targets[size_t(i)] = found.Targets[i];
            r.spells[size_t(i)] = found.Spells[i];
        }
        r.cost = found.Cost;
        r.gain = found.Gain;
        // The search and the plans tried one by one agree on the best plan and on the draws.
        EXPECT_EQ(found.Cost, best.Cost);
        EXPECT_EQ(found.Gain, best.Gain);
        for (int i = 0; i < kFightSideSlots; ++i) {
            EXPECT_EQ(found.Targets[i], best.Targets[i]);
            EXPECT_EQ(found.Spells[i], best.Spells[i]);
        }
        EXPECT_EQ(Base::GameRandom, afterTrials);
        return r;
    }
};

constexpr int32_t F = stgFriends, E = stgEnemies, C = stgCaster;
constexpr int16_t N = stNeutral, O = stOffensive, D = stDefensive;

// The benchmark's ten spells: heals and guards, strikes, a drain, copies of the caster.
const std::vector<SpellDef> kTenSpells = {
    {65, 1, D, F | C, {8, 40}},      {67, 3, N, F | C, {2, 20, 30}},         {78, 2, O, E, {5, 40}},
    {66, 4, D, F | C, {3, 20, 2, 20}}, {83, 4, O, E, {6, 40, 30, 20}},        {85, 5, N, E, {100, 100}},
    {93, 6, O, E, {100, 100, 50, 300, 50}}, {76, 7, O, E, {100, 100, 1}}, {99, 8, D, F | C, {4, 30, 100}},
    {120, 8, N, C, {}},
};

const PlanCase kFights[] = {
    {"melee only, one against one", true, 1, {{{}}}, {{{.hp = 20}}}, {}},
    {"one against three, random strikes on both sides", false, 2,
     {{{.level = 3, .mana = 40}}},
     {{{.level = 2}}, {{.level = 1, .hp = 25}}, {{.level = 3, .defence = 7}}},
     {{124, 1, O, E, {3, 200}}, {78, 2, O, E, {2, 150}}}},
    {"two against three, guards, heals and level-ups", true, 3,
     {{{.level = 3, .mana = 40}}, {{.level = 5, .hp = 30, .mana = 25}}},
     {{{.level = 2}}, {{.level = 4, .defence = 8}}, {{.level = 1, .hp = 15}}},
     {{65, 1, D, F | C, {6, 50}, 40},
      {66, 2, D, F, {2, 50, 1, 50}, 40},
      {67, 3, N, F, {3, 20, 30}, 120},
      {69, 2, O, E, {100, 100, 5, 100, 10}, 40},
      {93, 3, O, E, {100, 100, 50, 200, 50}, 60}}},
    {"three against two, defend orders and redirection", false, 4,
     {{{.level = 2}}, {{.level = 3, .hp = 22}}, {{.level = 1, .attack = 16, .morale = 70}}},
     {{{.level = 3, .morale = 30}}, {{.level = 2, .mana = 12, .defence = 6}}},
     {{79, 1, D, F, {3, 20}}, {70, 2, O, E, {2, 10, 50}}, {88, 1, N, E | F, {}}, {71, 3, O, E, {100}}}},
    {"two against three, copies, a change of form and a cut to three hit points", true, 5,
     {{{.level = 4, .mana = 50}}, {{.level = 3, .mana = 35}}},
     {{{.level = 3}}, {{.level = 2, .hp = 30}}, {{.level = 4, .defence = 6}}},
     {{120, 3, N, F | C, {}}, {87, 2, O, E, {300, 50, int16_t(kDragonForm)}}, {76, 4, O, E, {200, 100, 3}},
      {65, 1, D, F | C, {6, 50}}}},
    {"three against three, orders turned, cleared and drained", false, 6,
     {{{.level = 3}, kSoldier, 0b0110}, {{.level = 2, .morale = 80}}, {{.level = 4, .mana = 40}, kSoldier, 0b1001}},
     {{{.level = 3, .morale = 75}, kSoldier, 0b0111},
      {{.level = 2}, kSoldier, 0b1010},
      {{.level = 5}, kSoldier, 0b1100}},
     {{94, 1, N, E, {}}, {122, 2, O, E, {200, 50, 2, 1}}, {108, 5, N, E, {}}, {104, 3, O, E, {100, 100}}}},
    {"three against three with a dead unit on each side", true, 7,
     {{{.level = 3}}, {{.level = 2}, kSoldier, ~0u, 0, true}, {{.level = 4, .hp = 18}}},
     {{{.level = 2}}, {{.level = 3}, kSoldier, ~0u, 0, true}, {{.level = 5, .defence = 9}}},
     {{123, 3, O, E, {200, 50}}, {125, 2, D, F, {}}, {114, 4, D, F, {}}, {85, 1, O, E, {100, 50}},
      {86, 1, D, F, {}}}},
    {"a hero and an undead against a beast and a soldier", false, 8,
     {{{.level = 3, .hp = 35}, kHeroKind}, {{.level = 2}, kUndead}},
     {{{.level = 3}, kBeast}, {{.level = 2, .mana = 40}}},
     {{74, 1, O, E, {300, 50, 0, 5}},
      {118, 1, D, F, {200}},
      {73, 2, O, E, {300, 50, 2, 1}},
      {84, 2, O, E, {200, 2, 2, 20}},
      {92, 3, O, E, {200, 100, 2, 10, 10, 50}},
      {77, 1, O, E, {200, 50, 3, 300, 2, 200}}}},
    {"a unit that hits itself and one immune to spells", false, 9,
     {{{.level = 3}, kSoldier, ~0u, 100}, {{.level = 2}, kSoldier, ~0u, 0, false, 10}, {{.level = 4, .defence = 6}}},
     {{{.level = 3}}, {{.level = 3}, kSoldier, ~0u, 11}, {{.level = 2, .attack = 15}}},
     {{105, 2, O, E, {100, 100, 100}},
      {106, 3, O, E, {100, 50, 100, 100}},
      {121, 1, O, E, {100, 50, 3, 100, 200, 100, 100}},
      {81, 2, O, E, {100, 100, 2, 100, 200, 100}}}},
    {"harder enemies behind a defence bonus", true, 10,
     {{{.level = 3, .mana = 40}, kSoldier, 0b00000111}, {{.level = 4}, kSoldier, 0b00111000},
      {{.level = 2}, kSoldier, 0b11000001}},
     {{{.level = 3}}, {{.level = 2, .defence = 7}}, {{.level = 4}}},
     {{95, 1, O, E, {100, 100}},
      {96, 2, N, C, {50, 50, 5}},
      {97, 3, O, E, {100, 50, 4}},
      {98, 2, O, E, {100, 50, 50}},
      {72, 1, O, E, {9, 100}},
      {68, 1, D, F, {2, 50}},
      {82, 2, O, E, {400, 100, 50, 50}},
      {99, 3, D, F, {2, 100, 150}}},
     130,
     25},
    {"nobody has the action points for a blow", true, 11,
     {{{.ap = 3}}, {{.ap = 2}}}, {{{}}}, {{124, 1, O, E, {3, 200}}}},
    {"the benchmark's spells, two against three", true, 12,
     {{{.level = 8, .hp = 60, .mana = 200, .ap = 40, .attack = 14, .counter = 9, .defence = 5}},
      {{.level = 8, .hp = 60, .mana = 200, .ap = 40, .attack = 14, .counter = 9, .defence = 5}}},
     {{{.level = 8, .hp = 60, .mana = 200, .ap = 40, .attack = 14, .counter = 9, .defence = 5}},
      {{.level = 8, .hp = 60, .mana = 200, .ap = 40, .attack = 14, .counter = 9, .defence = 5}},
      {{.level = 8, .hp = 60, .mana = 200, .ap = 40, .attack = 14, .counter = 9, .defence = 5}}},
     kTenSpells},
    {"the benchmark's spells, three against two, the defending side", false, 13,
     {{{.level = 8, .hp = 60, .mana = 200, .ap = 40, .attack = 14, .counter = 9, .defence = 5}},
      {{.level = 8, .hp = 60, .mana = 200, .ap = 40, .attack = 14, .counter = 9, .defence = 5}},
      {{.level = 8, .hp = 60, .mana = 200, .ap = 40, .attack = 14, .counter = 9, .defence = 5}}},
     {{{.level = 8, .hp = 60, .mana = 200, .ap = 40, .attack = 14, .counter = 9, .defence = 5}, kSoldier, ~0u, 0,
       false, 20},
      {{.level = 8, .hp = 60, .mana = 200, .ap = 40, .attack = 14, .counter = 9, .defence = 5}}},
     kTenSpells},
};

const Result kExpected[] = {
    {{{{true, 1, -1, 3}, {false, 0, -1, -1}, {false, 0, -1, -1}}},
     {3, -1, -1}, {-1, -1, -1}, 5, 40, 0xE0AC15889CAA84BC, 2, 0x76766DD0C68E8C81},
    {{{{true, 2, 124, 0}, {true, 1, -1, 0}, {true, 1, -1, 0}}},
     {0, 0, 0}, {60, -1, -1}, 0.40000000000000002, 289, 0xAAB9D03478400761, 294, 0x5CB3225DBB8FDA74},
    {{{{true, 1, -1, 5}, {true, 1, -1, 5}, {false, 0, -1, -1}}},
     {5, 5, -1}, {-1, -1, -1}, 26, 100, 0xBECEFF54748D6C0D, 256, 0x4F0629EBE714093C},
    {{{{true, 2, 79, 3}, {true, 1, -1, 1}, {false, 0, -1, -1}}},
     {3, 1, -1}, {15, -1, -1}, 0.40000000000000002, 152, 0x85BDCC93AEC65FB6, 304, 0x30E2D939E1171D58},
    {{{{true, 2, 76, 3}, {true, 1, -1, 4}, {false, 0, -1, -1}}},
     {3, 4, -1}, {12, -1, -1}, 55.399999999999999, 118, 0xB3AA9D854496E417, 154, 0x6868C3820C41C89E},
    {{{{true, 1, -1, 0}, {true, 1, -1, 0}, {true, 2, 108, 0}}},
     {-1, -1, 0}, {-1, -1, 44}, 0.40000000000000002, 300, 0xF7AA8FE5E3D68607, 1690, 0x6D4984CEBC6B745C},
    {{{{true, 2, 123, 3}, {true, 0, -1, -1}, {true, 2, 123, 5}}},
     {3, -1, 5}, {59, -1, 59}, 0.80000000000000004, 200, 0xA596F28AD85314A6, 143, 0x7759B228E8C6F9E6},
    {{{{true, 1, -1, 0}, {true, 2, 74, 1}, {false, 0, -1, -1}}},
     {0, 1, -1}, {-1, 10, -1}, 0.40000000000000002, 216, 0xBA0BFA1C93FBC31B, 255, 0x716DDFCC2259CCFB},
    {{{{true, 1, -1, 1}, {true, 2, 105, 1}, {true, 3, -1, 3}}},
     {1, 1, 3}, {-1, 41, -1}, 0.40000000000000002, 284, 0xC002E743368D03DB, 5776, 0x06CF3BB8172F187F},
    {{{{true, 1, -1, 3}, {true, 1, -1, 3}, {true, 2, 82, 3}}},
     {3, 3, 3}, {-1, -1, 18}, 36.399999999999999, 55, 0x8E702F46106AE49D, 1430, 0x6C4CC03FA470E026},
    {{{{true, 0, -1, -1}, {true, 0, -1, -1}, {false, 0, -1, -1}}},
     {-1, -1, -1}, {-1, -1, -1}, 0, 0, 0x4352AF43EC8CEFE3, 1, 0xB0A5DABC2AF92929},
    {{{{true, 2, 93, 3}, {true, 2, 93, 3}, {false, 0, -1, -1}}},
     {3, 3, -1}, {29, 29, -1}, 50.799999999999997, 80, 0x709135B8E050640E, 784, 0xE45501BC408B6047},
    {{{{true, 2, 66, 4}, {true, 2, 99, 4}, {false, 0, -1, -1}}},
     {4, 4, -1}, {2, 35, -1}, 0.80000000000000004, 200, 0xB693814364818D33, 900, 0xF01006CC8DE0BAA0},
};

TEST_F(PlanSearch, ChoosesWhatItChoseBefore) {
    ASSERT_EQ(std::size(kExpected), std::size(kFights));
    for (size_t i = 0; i < std::size(kFights); ++i) {
        SCOPED_TRACE(kFights[i].name);
        Result r = Run(kFights[i]);
        EXPECT_EQ(r, kExpected[i]) << "now: " << Row(r) << ",";
    }
}

// The runner gives every trial of every fight of the table, not only the best, the score and
// the draws that the plans tried one by one give it: what it takes from earlier trials (what a
// spell came to from the same units or between the same caster and target, the blows and score
// after the same spells) comes out as the trial played in full.
TEST_F(PlanSearch, TheRunnerScoresEveryTrialAsTheTryDoes) {
    for (const PlanCase& f : kFights) {
        SCOPED_TRACE(f.name);
        std::vector<TFightPlanScore> expected, scores;
        Build(f);
        Base::SeedRandom(Base::GameRandom, f.seed);
        EveryTrial(f.attacker, TryEach{f.attacker, expected});
        Base::TRandomState after = Base::GameRandom;
        Build(f);
        Base::SeedRandom(Base::GameRandom, f.seed);
        EveryTrial(f.attacker, RunEach{f.attacker, scores});
        EXPECT_EQ(Base::GameRandom, after);
        ASSERT_EQ(scores.size(), expected.size());
        int wrong = 0;
        for (size_t i = 0; i < scores.size() && wrong < 5; ++i)
            if (scores[i].Cost != expected[i].Cost || scores[i].Gain != expected[i].Gain) {
                ++wrong;
                ADD_FAILURE() << "trial " << i << ": " << scores[i].Cost << ", " << scores[i].Gain << " instead of "
                              << expected[i].Cost << ", " << expected[i].Gain;
            }
    }
}

// Every combat spell cast as a trial casts it, by units of each kind on an enemy, a friend and
// itself, on a target that the spell may kill: a spell not counted among those that may draw
// never draws, and one counted among those that touch only the units leaves every order, group
// and form as it was and comes out alike whatever the other slots' orders are.
TEST_F(PlanSearch, EverySpellDoesWhatTheTrialsTakeForGranted) {
    auto unitBytes = [this] {
        Platform::MemoryStream out;
        for (int slot = 0; slot < kFightSlots; ++slot)
            if (TUnit* u = U(slot)) {
                u->BaseStats.SaveToStream(out);
                u->Stats.SaveToStream(out);
                out.WriteValue<int32_t>(u->Effects.Count());
                for (const TAfterEffect* e : u->Effects) e->SaveToStream(out);
                out.WriteValue<int32_t>(u->Prototype->ID);
                Data::WriteString(out, u->Name);
            }
        return out.Bytes();
    };
    for (int16_t id = kFirstCombatSpell; id <= kLastCombatSpell; ++id)
        for (int32_t kind : {kSoldier, kBeast, kUndead})
            for (int target : {3, 1, 0})
                for (bool weak : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "spell " << id << " kind " << kind << " on " << target
                                                    << (weak ? " weak" : ""));
                    std::vector<uint8_t> after[2];
                    for (int variant = 0; variant < 2; ++variant) {
                        SpellFight(id, kind, target, weak);
                        fight.SetSpellOrder(0, target, id);
                        if (variant == 1) {
                            fight.SetAttackOrder(1, 3);
                            fight.SetAttackOrder(3, 0);
                            fight.SetAttackOrder(4, 1);
                            fight.SetDefendOrder(5, 3);
                        }
                        TFightOrder orders[kFightSlots];
                        std::copy(std::begin(fight.Orders), std::end(fight.Orders), orders);
                        int counts[2] = {fight.AttackerCount(), fight.DefenderCount()};
                        Base::SeedRandom(Base::GameRandom, 5);
                        Base::TRandomState random = Base::GameRandom;

                        TSpellPhase phase;
                        fight.CastListedSpell(0, &Spell(id), true, phase);

                        if (!SpellMayDraw(id)) {
                            EXPECT_EQ(Base::GameRandom, random) << "drew";
                        }
                        if (!SpellTouchesOnlyUnits(id)) continue;
                        EXPECT_TRUE(std::equal(std::begin(orders), std::end(orders), std::begin(fight.Orders)));
                        EXPECT_EQ(fight.AttackerCount(), counts[0]);
                        EXPECT_EQ(fight.DefenderCount(), counts[1]);
                        for (int slot = 0; slot < kFightSlots; ++slot)
                            if (U(slot)) {
                                EXPECT_EQ(U(slot)->Prototype->ID, kind) << slot;
                            }
                        after[variant] = unitBytes();
                    }
                    EXPECT_EQ(after[0], after[1]) << "the other slots' orders changed what the spell did";
                }
}

// A spell counted among those that read no unit but the caster and the target comes out alike for
// those two whatever the other units hold, and leaves the others as they were unless it kills;
// one that kills only on the target's side comes out alike for the caster and that side whatever
// the units beyond them hold. The runner keeps such casts by those units alone.
TEST_F(PlanSearch, ASpellOfTheCasterAndTargetIgnoresTheOtherUnits) {
    auto bytesOf = [](const TUnit& u) {
        Platform::MemoryStream out;
        u.BaseStats.SaveToStream(out);
        u.Stats.SaveToStream(out);
        out.WriteValue<int32_t>(u.Effects.Count());
        for (const TAfterEffect* e : u.Effects) e->SaveToStream(out);
        return out.Bytes();
    };
    int kept = 0, kills = 0;
    for (int16_t id = kFirstCombatSpell; id <= kLastCombatSpell; ++id) {
        if (!SpellReadsOnlyCasterAndTarget(id)) continue;
        ++kept;
        for (int32_t kind : {kSoldier, kBeast, kUndead})
            for (int target : {3, 1, 0})
                for (bool wide : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "spell " << id << " kind " << kind << " on " << target
                                                    << (wide ? " beyond the target's side" : ""));
                    const int first = IsAttackerSlot(target) ? 0 : kFightSideSlots;
                    // The units that the other units must not change: the caster and the target, or
                    // the caster and the target's side.
                    auto ours = [&](int slot) {
                        return slot == 0 || slot == target || (wide && slot >= first && slot < first + kFightSideSlots);
                    };
                    std::vector<uint8_t> after[2][kFightSlots];
                    bool compare = true;
                    for (int variant = 0; variant < 2; ++variant) {
                        // A target that may be killed is, to reach its side's group mates; beyond the
                        // caster's reach the second time the units are worn out: no action points,
                        // mana or morale, few hit points, a curse on them.
                        SpellFight(id, kind, target, wide);
                        for (int slot = 1; slot < kFightSlots && variant == 1; ++slot)
                            if (TUnit* other = U(slot); other && !ours(slot)) {
                                TUnitStats& b = other->BaseStats;
                                b.ActionPoints.Value = 0, b.Mana.Value = 0, b.Morale = 0, b.HitPoints.Value = 5;
                                auto* curse = new TAfterEffect;
                                curse->EffectID = 91;
                                curse->Delta.Attack.Value = -3;
                                other->AddEffect(curse);
                            }
                        fight.SetSpellOrder(0, target, id);
                        std::vector<uint8_t> before[kFightSlots];
                        bool alive[kFightSlots] = {};
                        for (int slot = 0; slot < kFightSlots; ++slot)
                            if (TUnit* u = U(slot)) before[slot] = bytesOf(*u), alive[slot] = !u->IsDead();
                        Base::SeedRandom(Base::GameRandom, 5);

                        TSpellPhase phase;
                        fight.CastListedSpell(0, &Spell(id), true, phase);

                        // Kept by these units only when it killed none of the others (the caster
                        // counts among them when the side is kept): a death reaches the group mates.
                        bool killed = false;
                        for (int slot = 0; slot < kFightSlots; ++slot)
                            if (alive[slot] && U(slot)->IsDead()) {
                                const bool keptSide = wide && slot >= first && slot < first + kFightSideSlots;
                                compare = compare && keptSide;
                                killed = true;
                            }
                        kills += killed && compare;
                        for (int slot = 0; slot < kFightSlots; ++slot)
                            if (U(slot)) {
                                after[variant][slot] = bytesOf(*U(slot));
                                if (compare && !ours(slot)) {
                                    EXPECT_EQ(after[variant][slot], before[slot]) << "changed unit " << slot;
                                }
                            }
                    }
                    for (int slot = 0; slot < kFightSlots && compare; ++slot)
                        if (ours(slot)) {
                            EXPECT_EQ(after[0][slot], after[1][slot]) << "the other units changed unit " << slot;
                        }
                }
    }
    EXPECT_GT(kept, 40);
    EXPECT_GT(kills, 20);
}

}  // namespace
}  // namespace FightTest
