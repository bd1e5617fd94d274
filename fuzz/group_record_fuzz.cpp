// The group record on hostile bytes: a bad unit count, unit ID, facing, state, path index or camp
// variant must raise, never write past the slots or leave the group in a state it cannot leave.
// A loaded group saves and loads again to the same fields.
#include <cstdint>
#include <vector>

#include "ai/ai_handler_maker.h"
#include "platform/stream.h"
#include "world/group.h"
#include "world/scenario.h"
#include "world/unit.h"

namespace {

struct TWorld {
    GameData::TScenario scenario{0, AIHandler::MakeAIHandler};
    TWorld() {
        for (int32_t id : {1000, 1001, 1002, 1003}) {
            auto* unit = new GameData::TUnit;
            unit->ID = id;
            scenario.RegisterUnit(unit, false);
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TWorld world;
    Platform::MemoryStream in(std::vector<uint8_t>(data, data + size));
    GameData::TGroup group(&world.scenario);
    try {
        group.LoadFromStream(in);
    } catch (const Platform::Exception&) {
        return 0;
    }
    if (group.GetUnitCount() > GameData::kGroupSlots || group.Facing >= 8 || group.CampVariant > 4 ||
        group.PathIndex < 0 || group.PathIndex >= GameData::kPathLength)
        __builtin_trap();
    Platform::MemoryStream out;
    group.SaveToStream(out);
    out.SetPosition(0);
    GameData::TGroup again(&world.scenario);
    again.LoadFromStream(out);
    if (again.GetUnitCount() != group.GetUnitCount() || again.State != group.State ||
        again.DeploymentState != group.DeploymentState || again.StopCell.Row != group.StopCell.Row)
        __builtin_trap();
    return 0;
}
