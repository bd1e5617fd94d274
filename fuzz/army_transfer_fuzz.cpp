// The army transfer of a saved game on hostile bytes: its two unit lists and the flags that name
// their units by ID. A count or ID that does not fit must raise; a record that loads saves and
// loads again unchanged.
#include <cstdint>
#include <vector>

#include "fuzz_unit_definitions.h"
#include "world/army_transfer.h"

namespace {

std::vector<uint8_t> Save(const GameData::TTransfer& t) {
    Platform::MemoryStream out;
    t.SaveToStream(out);
    return out.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzSupport::TUnitDefinitionsFixture definitions;
    Platform::MemoryStream in(std::vector<uint8_t>(data, data + size));
    GameData::TTransfer transfer;
    try {
        transfer.LoadFromStream(in);
    } catch (const Platform::Exception&) {
        return 0;
    }
    const std::vector<uint8_t> once = Save(transfer);
    GameData::TTransfer again;
    Platform::MemoryStream back(once);
    again.LoadFromStream(back);
    if (Save(again) != once) __builtin_trap();
    return 0;
}
