// Our MP3 stream over hostile bytes: opening, seeking and reading to the end (bounded), as the
// mixer does with music and speech.
#include <cstdint>
#include <vector>

#include "platform/stream.h"
#include "sound/mp3_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Mp3::TMP3Stream stream;
    try {
        stream.Open(new Platform::MemoryStream(std::vector<uint8_t>(data, data + size)), Astreams::afRead, {});
    } catch (const Platform::Exception&) {
        return 0;
    }
    std::vector<int16_t> buffer(4096 * 2);
    int32_t total = 0;
    for (int round = 0; round < 64; ++round) {
        const int32_t got = stream.Read(buffer.data(), 4096);
        total += got;
        if (got < 4096) break;
    }
    stream.Seek(total / 2);
    stream.Read(buffer.data(), 1000);
    stream.Seek(0);
    stream.Read(buffer.data(), 4096);
    stream.Seek(stream.Length() + 5000);
    stream.Read(buffer.data(), 4096);
    return 0;
}
