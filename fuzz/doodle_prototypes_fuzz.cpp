// The doodle prototype table on hostile text: counts, numbers and names are checked; a table that
// reads writes back to text that reads as the same records.
#include <cstdint>
#include <cstring>
#include <vector>

#include "world/doodle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Platform::MemoryStream in(std::vector<uint8_t>(data, data + size));
    Data::TDynamicArray<GameData::TDoodlePrototype> table;
    try {
        GameData::ReadDoodlePrototypes(in, table);
    } catch (const Platform::Exception&) {
        return 0;
    }
    Platform::MemoryStream out;
    try {
        GameData::WriteDoodlePrototypes(out, table);
    } catch (const Platform::Exception&) {
        return 0;  // a name holding '"' cannot be written back
    }
    out.SetPosition(0);
    Data::TDynamicArray<GameData::TDoodlePrototype> again;
    GameData::ReadDoodlePrototypes(out, again);
    if (again.Count() != table.Count()) __builtin_trap();
    for (int i = 0; i < table.Count(); ++i)
        if (std::memcmp(&again[i], &table[i], sizeof table[i]) != 0) __builtin_trap();
    return 0;
}
