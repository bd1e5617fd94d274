// Members read through the real archive path: the input (after a first byte that picks the
// reader) becomes a member of a scrambled ".dat" file, which is opened as an archive; the member
// is then read as the game reads its kind: a sprite list lazily or in full, a font, or an audio
// list preloaded or streamed, whose sounds are read through sub-streams of the member.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../tests/common/temp_folder.h"
#include "engine/font.h"
#include "engine/sprite_list.h"
#include "foundation/archive.h"
#include "foundation/archive_writer.h"
#include "platform/surface.h"
#include "sound/audio_list.h"

namespace {

void ReadSounds(Astreams::TAudioList& list, bool preload) {
    std::vector<uint8_t> buffer(4096 * 4);
    for (int i = 0; i < list.Count() && i < 32; ++i) {
        try {
            Astreams::TAudioStream* s = list.FindStream(list.Entry(i).ID);
            std::unique_ptr<Astreams::TAudioStream> owned(preload ? nullptr : s);
            if (!s) continue;
            s->Seek(0);
            s->Read(buffer.data(), 4096);
        } catch (const Platform::Exception&) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const TestSupport::TempFolder temp;
    static const std::string folder = temp.Path();
    Data::DataPath = folder;
    const Data::TMemberBytes member(data + 1, data + size);
    Data::WriteDatArchive(folder + "fuzz.dat", {{"before.bin", {1, 2, 3}}, {"member.bin", member}});
    Gfx::FontDisplay().exists = true;
    Gfx::FontDisplay().createOffscreenSurface = [](int w, int h) {
        return Platform::Surface::Create(w, h, Platform::FormatRGB565);
    };
    try {
        Data::TArchive archive("fuzz", Data::TArchive::ModeDat);
        switch (data[0] % 5) {
            case 0: {
                Gfx::TSpriteList lazy;
                lazy.Open(archive, "member.bin");
                for (size_t i = 0; i < lazy.Directory.size() && i < 16; ++i) {
                    try {
                        lazy.Release(lazy.TryGet(lazy.Directory[i].ID));
                    } catch (const Platform::Exception&) {
                    }
                }
                break;
            }
            case 1: {
                Gfx::TSpriteList full(0);
                full.LoadFromArchive(archive, "member.bin");
                break;
            }
            case 2: {
                Gfx::TFont font;
                font.LoadFromArchive(archive, "member.bin");
                font.CreateCache(0x1234, 0);
                break;
            }
            default: {
                const bool preload = data[0] % 5 == 3;
                Astreams::TAudioList list;
                list.Open(archive, "member.bin", preload);
                ReadSounds(list, preload);
                break;
            }
        }
    } catch (const Platform::Exception&) {
    }
    return 0;
}
