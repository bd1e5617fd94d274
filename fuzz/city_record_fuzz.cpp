// The city record on hostile bytes, with its six merchants: unit IDs the scenario lacks, counts
// past the record, defender slots that disagree with the rows and merchants of the wrong kind
// must raise; a city that loads must save and load again unchanged.
#include <cstdint>
#include <memory>
#include <vector>

#include "ai/ai_handler_maker.h"
#include "world/city.h"
#include "world/player.h"
#include "world/scenario.h"

namespace {

std::unique_ptr<GameData::TScenario> MakeScenario() {
    auto s = std::make_unique<GameData::TScenario>(0, AIHandler::MakeAIHandler);
    s->Width = s->Height = 16;
    for (int i = 0; i < 3; ++i) s->Players.Add(new GameData::TPlayer(s.get()));
    for (int32_t id = 1001; id <= 1006; ++id) {
        auto* u = new GameData::TUnit;
        u->ID = id;
        s->Units.Add(u);
    }
    return s;
}

std::vector<uint8_t> Save(const GameData::TCity& c) {
    Platform::MemoryStream out;
    c.SaveToStream(out);
    return out.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::unique_ptr<GameData::TScenario> scenario = MakeScenario();
    Platform::MemoryStream in(std::vector<uint8_t>(data, data + size));
    GameData::TCity city(scenario.get());
    try {
        city.LoadFromStream(in);
    } catch (const Platform::Exception&) {
        for (GameData::TUnit* u : scenario->Units) u->Owner = nullptr;
        return 0;
    }
    std::vector<uint8_t> once = Save(city);
    GameData::TCity again(scenario.get());
    Platform::MemoryStream back(once);
    again.LoadFromStream(back);
    if (Save(again) != once) __builtin_trap();
    for (GameData::TUnit* u : scenario->Units) u->Owner = nullptr;
    return 0;
}
