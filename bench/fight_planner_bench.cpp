// The fight-round planner at its worst: three against three, every unit alive, able to strike
// and knowing every combat spell of a set like the sample one, so that the plan search tries
// every combination the legality rules leave. One run is one computer side's round of orders.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstring>
#include <limits>
#include <memory>

#include "../tests/combat/support/fight_definitions.h"
#include "ai/ai_handler_maker.h"
#include "combat/fight_state.h"
#include "foundation/random.h"
#include "world/group.h"
#include "world/player.h"
#include "world/scenario.h"
#include "world/unit.h"
#include "world/unit_globals.h"

namespace {

using namespace GameData;

struct BenchFight : FightSupport::TFightDefinitions {
    std::unique_ptr<TScenario> scenario = std::make_unique<TScenario>(0, AIHandler::MakeAIHandler);
    TFightState fight;

    BenchFight() : TFightDefinitions(8, 60, 200, 40, 14, 9, 5) {
        // The sample set's ten combat spells: heals and guards on friends, strikes on enemies,
        // mirror images on the caster.
        struct Spell {
            int16_t id, level, type;
            int32_t targets;
            int16_t params[5];
        };
        const Spell set[] = {
            {65, 1, 3, stgFriends | stgCaster, {8, 40}},       {67, 3, 1, stgFriends | stgCaster, {2, 20, 30}},
            {78, 2, 2, stgEnemies, {5, 40}},                   {66, 4, 3, stgFriends | stgCaster, {3, 20, 2, 20}},
            {83, 4, 2, stgEnemies, {6, 40, 30, 20}},           {85, 5, 1, stgEnemies, {100, 100}},
            {93, 6, 2, stgEnemies, {100, 100, 50, 300, 50}},   {76, 7, 2, stgEnemies, {100, 100, 1}},
            {99, 8, 3, stgFriends | stgCaster, {4, 30, 100}}, {120, 8, 1, stgCaster, {}},
        };
        for (const Spell& x : set) {
            TSpellPrototype& sp = AddSpell(x.id, x.level, x.type, x.targets);
            std::copy(std::begin(x.params), std::end(x.params), sp.Params);
        }
        for (int i = 0; i < 3; ++i) scenario->Players.Add(new TPlayer(scenario.get()));
        scenario->Players[2]->Controller = kControllerComputer;
        scenario->Players[1]->Controller = kControllerComputer;
        TGroup* groups[2];
        for (int side = 0; side < 2; ++side) {
            groups[side] = new TGroup(scenario.get());
            groups[side]->PlayerIndex = uint8_t(side + 1);
            scenario->Objects.Add(groups[side]);
            for (int i = 0; i < 3; ++i) {
                auto* unit = new TUnit;
                unit->InitFromPrototype(units[0]);
                scenario->RegisterUnit(unit, true);
                groups[side]->AddUnit(unit, false, false, false);
            }
        }
        fight.SetGroups(groups[0], groups[1]);
        Base::SeedRandom(Base::GameRandom, 3);
    }
};

void Plan(benchmark::State& state, bool attacker) {
    BenchFight bench;
    for (auto _ : state) {
        if (attacker)
            bench.fight.PlanAttackerOrders();
        else
            bench.fight.PlanDefenderOrders();
        benchmark::DoNotOptimize(bench.fight.Orders);
    }
}

void BM_PlanThreeAgainstThreeAttacker(benchmark::State& state) { Plan(state, true); }
void BM_PlanThreeAgainstThreeDefender(benchmark::State& state) { Plan(state, false); }

// Both sides in turn; the counters are the best processor time of each side's search over the
// iterations and the worse of the two (the goal: 25 ms at most on one core).
void BM_PlanWorstCase(benchmark::State& state) {
    BenchFight bench;
    double best[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    for (auto _ : state)
        for (int side = 0; side < 2; ++side) {
            std::clock_t start = std::clock();
            if (side == 0)
                bench.fight.PlanAttackerOrders();
            else
                bench.fight.PlanDefenderOrders();
            benchmark::DoNotOptimize(bench.fight.Orders);
            best[side] = std::min(best[side], double(std::clock() - start) * 1000.0 / CLOCKS_PER_SEC);
        }
    state.counters["attacker_ms"] = best[0];
    state.counters["defender_ms"] = best[1];
    state.counters["worst_ms"] = std::max(best[0], best[1]);
}

BENCHMARK(BM_PlanThreeAgainstThreeAttacker)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanThreeAgainstThreeDefender)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanWorstCase)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
