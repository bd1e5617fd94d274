// The player record on hostile bytes, with the computer player's record inside it: counts of
// areas, strings, AI units, tasks, armies and queued orders must be checked against what is
// there, unknown IDs must raise, and a record that loads must save and load again unchanged.
#include <cstdint>
#include <memory>
#include <vector>

#include "ai/ai_handler.h"
#include "ai/ai_handler_maker.h"
#include "world/player.h"
#include "world/scenario.h"

namespace {

std::unique_ptr<GameData::TScenario> MakeScenario() {
    auto s = std::make_unique<GameData::TScenario>(0, AIHandler::MakeAIHandler);
    for (int32_t id : {31, 32}) {
        auto* area = new GameData::TArea;
        area->ID = id;
        s->Areas.Add(area);
    }
    for (int i = 0; i < 3; ++i) s->Players.Add(new GameData::TPlayer(s.get()));
    return s;
}

std::vector<uint8_t> Save(const GameData::TPlayer& p) {
    Platform::MemoryStream out;
    p.SaveToStream(out);
    return out.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::unique_ptr<GameData::TScenario> scenario = MakeScenario();
    Platform::MemoryStream in(std::vector<uint8_t>(data, data + size));
    GameData::TPlayer player(scenario.get());
    try {
        player.LoadFromStream(in);
    } catch (const Platform::Exception&) {
        return 0;
    }
    std::vector<uint8_t> once = Save(player);
    GameData::TPlayer again(scenario.get());
    Platform::MemoryStream back(once);
    again.LoadFromStream(back);
    if (Save(again) != once) __builtin_trap();
    return 0;
}
