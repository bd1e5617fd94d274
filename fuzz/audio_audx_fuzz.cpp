// The "AUDX" reader on hostile files: the first input byte picks the open flags (piecewise or whole,
// with or without the seek table); then reads, seeks through the table, reads again.
#include <cstdint>
#include <vector>

#include "platform/stream.h"
#include "sound/ax_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    uint32_t flags = Astreams::afRead | ((data[0] & 1) ? Astreams::axWholeData : 0) |
                     ((data[0] & 2) ? Astreams::axNoSeekTable : 0);
    Astreams::TAXStream s;
    try {
        s.Open(new Platform::MemoryStream(std::vector<uint8_t>(data + 1, data + size)), flags, {});
        std::vector<uint8_t> buffer(size_t(1024) * size_t(s.BytesPerFrame()));
        int32_t length = s.Length();
        for (int32_t target : {length / 3, length, 0, length - 1, length / 2 + 65536, 65536})
            if (target >= 0 && target <= length) {
                s.Seek(target);
                s.Read(buffer.data(), std::min(1024, length - s.Position()));
            }
        s.Seek(0);
        while (s.Position() < length) s.Read(buffer.data(), std::min(1024, length - s.Position()));
    } catch (const Platform::Exception&) {
    }
    return 0;
}
