// A computer player's turn on the 128 x 128 sample map: the whole turn on its worker thread
// against a main thread that answers every action at once (so what is measured is the thinking:
// recruiting's flood fills, the threat grid, the searches), and its two costliest parts alone.
#include <benchmark/benchmark.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "ai/ai_handler.h"
#include "foundation/random.h"
#include "sample_set.h"
#include "world/group.h"
#include "world/player.h"
#include "world/scenario.h"

namespace {

using namespace GameData;

struct BenchTurn {
    std::unique_ptr<TScenario> scenario = BenchSupport::SampleSet::Get().Load("bench128.scn");
    TPlayer* player = nullptr;

    BenchTurn() {
        // The computer player with the most units, against everyone else.
        int most = 0;
        for (int i = 1; i < scenario->Players.Count(); ++i) {
            TPlayer* p = scenario->Players[i];
            p->Controller = kControllerComputer;
            if (AIHandler::HandlerOf(*p).Units.Count() > most) {
                most = AIHandler::HandlerOf(*p).Units.Count();
                player = p;
            }
        }
        if (!player) throw std::runtime_error("bench128.scn has no computer player with units");
        for (int i = 0; i < scenario->Players.Count(); ++i)
            if (scenario->Players[i] != player) {
                player->Relations[i] = kRelationEnemy;
                scenario->Players[i]->Relations[player->Index()] = kRelationEnemy;
            }
        scenario->CurrentPlayerIndex = int16_t(player->Index());
        scenario->UpdateAllFog();
    }

    // The turn on a worker; this thread selects and marks as the session would and answers 1.
    void PlayTurn() {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            player->AI->PlayTurn();
            done = true;
        });
        while (!done) {
            TPlayerAction a{};
            player->TakeAction(a);
            if (a.Kind == paNone) {
                std::this_thread::yield();
                continue;
            }
            if (a.Kind == paSelectObject) player->SelectObject(scenario->FindObjectByID(a.Args[0]));
            player->SetResult(arDone);
        }
        worker.join();
    }
};

BenchTurn& Turn() {
    static BenchTurn turn;
    return turn;
}

void BM_AITurnOnTheLargeMap(benchmark::State& state) {
    BenchTurn& t = Turn();
    Base::SeedRandom(Base::AIRandom, 7);
    for (auto _ : state) t.PlayTurn();
    state.counters["units"] = double(AIHandler::HandlerOf(*t.player).Units.Count());
    state.counters["tasks"] = double(AIHandler::HandlerOf(*t.player).Tasks.Count());
}
BENCHMARK(BM_AITurnOnTheLargeMap)->Unit(benchmark::kMillisecond);

void BM_AIThreatGridOnTheLargeMap(benchmark::State& state) {
    BenchTurn& t = Turn();
    for (auto _ : state) AIHandler::HandlerOf(*t.player).RebuildThreatGrid();
}
BENCHMARK(BM_AIThreatGridOnTheLargeMap)->Unit(benchmark::kMillisecond);

void BM_AIRecruitingOnTheLargeMap(benchmark::State& state) {
    BenchTurn& t = Turn();
    AIHandler::TAIHandler& ai = AIHandler::HandlerOf(*t.player);
    ai.RefreshUnits();
    ai.UpdateTasks();
    for (auto _ : state) {
        for (AIHandler::TAITask* task : ai.Tasks) task->ReleaseAll();
        ai.RecruitForTasks();
    }
    state.counters["tasks"] = double(ai.Tasks.Count());
}
BENCHMARK(BM_AIRecruitingOnTheLargeMap)->Unit(benchmark::kMillisecond);

}  // namespace
