// The computer player's queued orders on hostile text, as a damaged saved game can hold them:
// every line of the input is one queued order, run against a handler with a unit, a task and an
// army. Nothing may raise, and the queue must end empty, and tasks and armies may hold only the handler's own units.
#include <cstdint>
#include <memory>
#include <string>

#include "ai/ai_handler.h"
#include "ai/ai_handler_maker.h"
#include "world/player.h"
#include "world/scenario.h"
#include "world/unit.h"

namespace {

struct World {
    std::unique_ptr<GameData::TScenario> scenario = std::make_unique<GameData::TScenario>(0, AIHandler::MakeAIHandler);
    AIHandler::TAIHandler* ai = nullptr;

    World() {
        for (int i = 0; i < 3; ++i) scenario->Players.Add(new GameData::TPlayer(scenario.get()));
        ai = &AIHandler::HandlerOf(*scenario->Players[1]);
    }
    void Reset() {
        ai->Clear();
        ai->NextID = AIHandler::kFirstAIID;
        scenario->Units.List().Clear();
        for (int32_t id : {1001, 1002}) {
            auto* u = new GameData::TUnit;
            u->ID = id;
            scenario->Units.Add(u);
            ai->AddUnit(u);
        }
        auto* task = new AIHandler::TAITask(ai);
        task->Init(ai, true);
        task->Header->Kind = AIHandler::tkGuardArea;
        ai->Tasks.Add(task);
        auto* army = new AIHandler::TAIArmy(ai);
        army->Init(ai, true);
        ai->Armies.Add(army);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    world.Reset();
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= text.size() && world.ai->Orders.Count < AIHandler::kScriptStackSize) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        world.ai->Orders.Push(text.substr(start, end - start));
        start = end + 1;
    }
    world.ai->ExecuteScriptCommands();
    if (world.ai->Orders.Count != 0) __builtin_trap();
    for (AIHandler::TAITask* task : world.ai->Tasks)
        for (AIHandler::TAIUnit* u : task->Units)
            if (world.ai->Units.List().IndexOf(u) < 0) __builtin_trap();
    for (AIHandler::TAIArmy* army : world.ai->Armies)
        for (AIHandler::TAIUnit* u : army->Units)
            if (u->Army != army || !u->InArmy) __builtin_trap();
    return 0;
}
