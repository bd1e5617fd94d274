// The WAV reader on hostile files: open, read everything in pieces, seek and read again.
#include <cstdint>
#include <vector>

#include "platform/stream.h"
#include "sound/wav_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Astreams::TWAVStream s;
    try {
        s.Open(new Platform::MemoryStream(std::vector<uint8_t>(data, data + size)), Astreams::afRead, {});
        std::vector<uint8_t> buffer(size_t(512) * size_t(s.BytesPerFrame()));
        while (s.Position() < s.Length()) s.Read(buffer.data(), std::min(512, s.Length() - s.Position()));
        s.Seek(s.Length() / 2);
        s.Read(buffer.data(), std::min(1, s.Length() - s.Position()));
    } catch (const Platform::Exception&) {
    }
    return 0;
}
