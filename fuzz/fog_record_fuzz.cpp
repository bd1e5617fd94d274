// A player's fog record on hostile bytes, for maps of several sizes (chosen by the first byte):
// the record holds no size, so it may only be read as far as the scenario's map goes, and a state
// that is none of the three must raise. A record that loads saves and loads again unchanged.
#include <cstdint>
#include <memory>
#include <vector>

#include "ai/ai_handler_maker.h"
#include "world/fog.h"
#include "world/player.h"
#include "world/scenario.h"

namespace {

struct Map {
    explicit Map(int side) : scenario(0, AIHandler::MakeAIHandler) {
        scenario.Width = scenario.Height = int16_t(side);
        player = std::make_unique<GameData::TPlayer>(&scenario);
    }
    GameData::TScenario scenario;
    std::unique_ptr<GameData::TPlayer> player;
};

std::vector<uint8_t> Save(const GameData::TFog& fog) {
    Platform::MemoryStream out;
    fog.SaveToStream(out);
    return out.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Map maps[] = {Map(0), Map(4), Map(12), Map(128)};
    if (size == 0) return 0;
    Map& map = maps[data[0] % 4];
    GameData::TFog& fog = *map.player->Fog;
    Platform::MemoryStream in(std::vector<uint8_t>(data + 1, data + size));
    try {
        fog.LoadFromStream(in);
    } catch (const Platform::Exception&) {
        return 0;
    }
    for (uint8_t state : fog.Cells)
        if (state > GameData::kFogVisible) __builtin_trap();
    const std::vector<uint8_t> once = Save(fog);
    Platform::MemoryStream back(once);
    fog.LoadFromStream(back);
    if (Save(fog) != once) __builtin_trap();
    return 0;
}
