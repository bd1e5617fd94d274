// The background picture on hostile bytes: a bad signature, tile count or tile raises; a picture
// that loads saves back to a record that loads again alike.
#include <cstdint>
#include <vector>

#include "world/background.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Platform::MemoryStream in(std::vector<uint8_t>(data, data + size));
    GameData::TBackground background(0);
    try {
        background.LoadFromStream(in);
    } catch (const Platform::Exception&) {
        return 0;
    }
    Platform::MemoryStream out;
    background.SaveToStream(out);
    out.SetPosition(0);
    GameData::TBackground again(0);
    again.LoadFromStream(out);
    if (again.Tiles.size() != background.Tiles.size()) __builtin_trap();
    return 0;
}
