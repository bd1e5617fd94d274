// A saved game on hostile bytes, read as loading reads it: the header, the army transfer when
// the header says one follows, then the scenario state. Anything malformed must raise; a game
// that reads writes the same parts back and reads again to the same bytes.
#include <cstdint>
#include <vector>

#include "ai/ai_handler_maker.h"
#include "fuzz_unit_definitions.h"
#include "session/save_header.h"
#include "session/saved_games.h"
#include "world/army_transfer.h"
#include "world/scenario.h"

namespace {

std::vector<uint8_t> Save(const Main::TSaveHeader& header, const GameData::TTransfer& transfer,
                          const GameData::TScenario& scenario) {
    Platform::MemoryStream out;
    header.SaveToStream(out);
    if (header.Transfer) transfer.SaveToStream(out);
    scenario.SaveToStream(out);
    return out.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzSupport::TUnitDefinitionsFixture definitions;
    Platform::MemoryStream in(std::vector<uint8_t>(data, data + size));
    Main::TSaveHeader header;
    GameData::TTransfer transfer;
    GameData::TScenario scenario(0, AIHandler::MakeAIHandler);
    try {
        Main::ReadSavedGame(in, header, transfer, scenario);
    } catch (const Platform::Exception&) {
        return 0;
    }
    const std::vector<uint8_t> once = Save(header, transfer, scenario);
    Main::TSaveHeader header2;
    GameData::TTransfer transfer2;
    GameData::TScenario scenario2(0, AIHandler::MakeAIHandler);
    Platform::MemoryStream back(once);
    Main::ReadSavedGame(back, header2, transfer2, scenario2);
    if (Save(header2, transfer2, scenario2) != once) __builtin_trap();
    return 0;
}
