// Every sprite list of the sample data set opens from its archive, and every sprite in it reads
// through the game's checks and draws in software.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <utility>

#include "engine/sprite_list.h"
#include "foundation/archive.h"
#include "platform/bitmap.h"

namespace fs = std::filesystem;

TEST(GfxSampleData, EverySpriteListLoadsAndDraws) {
    const char* tool = std::getenv("THORNVALE_MKDATA");
    if (!tool) GTEST_SKIP() << "THORNVALE_MKDATA not set";
    fs::path dir = fs::path(THORNVALE_BINARY_DIR) / "gfx_sample_data_test";
    fs::remove_all(dir);
    ASSERT_EQ(std::system((std::string(tool) + " all " + dir.string() + " > /dev/null").c_str()), 0);

    const std::string saved = Data::DataPath;
    Data::DataPath = dir.string() + "/";
    {
        Data::TArchive graphics("graphics");
        int lists = 0;
        std::set<std::pair<bool, int>> encodings;  // (blended, encoding) of every sprite
        for (int i = 0; i < graphics.FileCount(); ++i) {
            std::string name = graphics.GetFileName(i);
            if (name.size() < 4 || name.substr(name.size() - 4) != ".gfl") continue;
            ++lists;
            Gfx::TSpriteList list;
            list.Open(graphics, name);
            EXPECT_FALSE(list.Directory.empty()) << name;
            for (const auto& entry : list.Directory) {
                Gfx::TSprite* s = nullptr;
                ASSERT_NO_THROW(s = list.Get(entry.ID)) << name << " sprite " << entry.ID;
                EXPECT_EQ(uint32_t(s->ID), entry.ID) << name;
                encodings.insert({s->IsBlended(), s->Encoding()});
                const bool wide = !s->IsBlended() && s->BitsPerPixel() == 32;
                Platform::Bitmap target(s->Width + 2, s->Height + 2,
                                        wide ? Platform::BitmapFormat::Bits32 : Platform::BitmapFormat::Bits16);
                for (int f = 0; f < s->DrawableFrames(); ++f) {
                    s->DrawToBitmap(target, f, 1, 1, nullptr);
                    s->DrawToBitmap(target, f, -3, -3, nullptr);
                }
                list.Release(s);
            }
        }
        EXPECT_GE(lists, 1);
        // The set goes through every decoder the game's lists use.
        const std::set<std::pair<bool, int>> expected = {{false, Gfx::encRaw},      {false, Gfx::encByteRun},
                                                         {false, Gfx::encWordRun},  {false, Gfx::encLZRW1KH},
                                                         {true, Gfx::encRaw},       {true, Gfx::encLZRW1KH}};
        EXPECT_EQ(encodings, expected);
    }
    Data::DataPath = saved;
    fs::remove_all(dir);
}
