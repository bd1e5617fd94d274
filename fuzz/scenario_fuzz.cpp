// The scenario reader on hostile bytes: every count, index and ID of the file is checked, so a
// damaged file raises and never reads or writes past what it holds. A file that loads saves, and
// what it saved loads again to the same bytes.
#include <cstdint>
#include <vector>

#include "ai/ai_handler_maker.h"
#include "fuzz_unit_definitions.h"
#include "world/scenario.h"

namespace {

std::vector<uint8_t> Save(const GameData::TScenario& s) {
    Platform::MemoryStream out;
    s.SaveToStream(out);
    return out.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzSupport::TUnitDefinitionsFixture definitions;
    Platform::MemoryStream in(std::vector<uint8_t>(data, data + size));
    GameData::TScenario scenario(0, AIHandler::MakeAIHandler);
    try {
        scenario.LoadFromStream(in);
    } catch (const Platform::Exception&) {
        return 0;
    }
    std::vector<uint8_t> first = Save(scenario);
    GameData::TScenario again(0, AIHandler::MakeAIHandler);
    Platform::MemoryStream saved(first);
    again.LoadFromStream(saved);
    if (Save(again) != first) __builtin_trap();
    return 0;
}
