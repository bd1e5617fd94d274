// The "AUDL" reader on hostile lists: the first input byte says whether the list preloads; then
// every entry is opened and read a little, as the mixer would.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/stream.h"
#include "sound/audio_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    bool preload = data[0] & 1;
    Astreams::TAudioList list;
    try {
        list.OpenFromStream(new Platform::MemoryStream(std::vector<uint8_t>(data + 1, data + size)), preload);
    } catch (const Platform::Exception&) {
        return 0;
    }
    std::vector<uint8_t> buffer(4096 * 4);
    for (int i = 0; i < list.Count() && i < 64; ++i) {
        try {
            Astreams::TAudioStream* s = list.FindStream(list.Entry(i).ID);
            std::unique_ptr<Astreams::TAudioStream> owned(preload ? nullptr : s);
            if (!s) continue;
            s->Seek(0);
            s->Read(buffer.data(), std::min(4096, s->Length() - s->Position()));
            std::unique_ptr<Astreams::TAudioStream> next(list.GetStream(list.Entry(i).ID + 1));
            if (preload) next.release();  // the list's own
        } catch (const Platform::Exception&) {
        }
    }
    return 0;
}
