// The save header reader, as the save list reads it, on hostile files.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/stream.h"
#include "session/save_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Platform::MemoryStream s(std::vector<uint8_t>(data, data + size));
    auto header = std::make_unique<Main::TSaveHeader>();
    try {
        header->LoadFromStream(s);
    } catch (const Platform::Exception&) {
    }
    return 0;
}
