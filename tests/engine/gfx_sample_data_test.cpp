// Every sprite list of the sample data set opens from its archive, and every sprite in it reads
// through the game's checks and draws in software.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>

#include "common/sample_data.h"
#include "engine/sprite_list.h"
#include "foundation/archive.h"
#include "platform/bitmap.h"


TEST(GfxSampleData, EverySpriteListLoadsAndDraws) {
    // The data path is a global that other tests read too, so it is put back at the end. The inner
    // block closes the archive before that happens.
    const std::string saved = Data::DataPath;
    Data::DataPath = TestSupport::SampleDataFolder();
    {
        Data::TArchive graphics("graphics");
        int lists = 0;
        std::set<std::pair<bool, int>> encodings;  // (blended, encoding) of every sprite
        for (int i = 0; i < graphics.FileCount(); ++i) {
            std::string name = graphics.GetFileName(i);
            // The length test comes first because size() - 4 would wrap around for a shorter name.
            if (name.size() < 4 || name.substr(name.size() - 4) != ".gfl") continue;
            ++lists;
            Gfx::TSpriteList list;
            list.Open(graphics, name);
            EXPECT_FALSE(list.Directory.empty()) << name;
            for (const auto& entry : list.Directory) {
                Gfx::TSprite* s = nullptr;
                ASSERT_NO_THROW(s = list.Get(entry.ID)) << name << " sprite " << entry.ID;
                EXPECT_EQ(uint32_t(s->ID), entry.ID) << name;
                // Collected over all lists, since a single list need not use each encoding.
                encodings.insert({s->IsBlended(), s->Encoding()});
                // Unblended 32-bit sprites get a 32-bit target; the others, blended ones included,
                // are drawn on 16 bits.
                const bool wide = !s->IsBlended() && s->BitsPerPixel() == 32;
                // Two extra pixels each way leave a one-pixel border around a frame drawn at 1, 1.
                Platform::Bitmap target(s->Width + 2, s->Height + 2,
                                        wide ? Platform::BitmapFormat::Bits32 : Platform::BitmapFormat::Bits16);
                for (int f = 0; f < s->DrawableFrames(); ++f) {
                    s->DrawToBitmap(target, f, 1, 1, nullptr);
                    // Cuts three columns and three rows off the top left, which takes the decoders
                    // through clipping; a sprite of 3 by 3 or less falls wholly outside.
                    s->DrawToBitmap(target, f, -3, -3, nullptr);
                }
                // Pairs with the Get above, so sprites are handed back one by one.
                list.Release(s);
            }
        }
        EXPECT_GE(lists, 1);
        // The set goes through every decoder the game's lists use.
        const std::set<std::pair<bool, int>> expected = {{false, Gfx::encRaw},      {false, Gfx::encByteRun},
                                                         {false, Gfx::encWordRun},  {false, Gfx::encLZRW1KH},
                                                         {true, Gfx::encRaw},       {true, Gfx::encLZRW1KH}};
        // Equality works both ways: the test fails when a pair is missing and also when the data
        // brings in a new one, so changes to the sample set may need a change here.
        EXPECT_EQ(encodings, expected);
    }
    Data::DataPath = saved;
}
