// Sprite lists from a damaged archive, lazily and in full: every failure is a clean error.
#include <cstdint>
#include <vector>

#include "engine/sprite_list.h"
#include "platform/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Each pass opens its own stream over this one copy, so the full load starts at the first byte
    // whatever the lazy pass did.
    std::vector<uint8_t> bytes(data, data + size);
    {
        Gfx::TSpriteList lazy;
        try {
            lazy.OpenFromStream(new Platform::MemoryStream(bytes));
            // At most 16 entries are tried, so a long directory cannot stretch the run. An entry
            // that throws is caught inside the loop, and the next one still gets its turn.
            for (size_t i = 0; i < lazy.Directory.size() && i < 16; ++i) {
                uint32_t id = lazy.Directory[i].ID;
                try {
                    Gfx::TSprite* s = lazy.TryGet(id);
                    lazy.TryPreload(id);
                    lazy.Release(s);
                } catch (const Platform::Exception&) {
                }
            }
        } catch (const Platform::Exception&) {
        }
    }
    {
        Gfx::TSpriteList full(0);
        Platform::MemoryStream in(bytes);
        try {
            full.LoadFromStream(in);
        } catch (const Platform::Exception&) {
        }
    }
    return 0;
}
