// The data tool's sprite gallery reads back through the game's list, and its export writes one
// picture per drawable frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/sprite_list.h"
#include "platform/stream.h"

namespace fs = std::filesystem;

namespace {

int RunTool(const std::string& args) {
    const char* tool = std::getenv("THORNVALE_MKDATA");
    if (!tool) return -1;
    return std::system((std::string(tool) + " " + args + " > /dev/null").c_str());
}

}  // namespace

TEST(GfxMkdata, GalleryLoadsAndExports) {
    if (!std::getenv("THORNVALE_MKDATA")) GTEST_SKIP() << "THORNVALE_MKDATA not set";
    fs::path dir = fs::path(THORNVALE_BINARY_DIR) / "gfx_mkdata_test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string list = (dir / "gallery.gfl").string();
    ASSERT_EQ(RunTool("sprite-sample " + list), 0);

    // Every sprite of the gallery reads back through the game's checks.
    Gfx::TSpriteList lazy;
    lazy.OpenFromStream(new Platform::FileStream(list, Platform::FileMode::OpenRead));
    ASSERT_GE(lazy.Directory.size(), 20u);
    for (const auto& e : lazy.Directory) {
        Gfx::TSprite* s = lazy.Get(e.ID);
        EXPECT_EQ(uint32_t(s->ID), e.ID);
        lazy.Release(s);
    }

    // Composition 2 of four frames: three pictures; one frame: a single file without number.
    ASSERT_EQ(RunTool("sprite-export " + list + " 112 " + (dir / "s112").string()), 0);
    EXPECT_TRUE(fs::exists(dir / "s112-002.png"));
    EXPECT_FALSE(fs::exists(dir / "s112-003.png"));
    ASSERT_EQ(RunTool("sprite-export " + list + " 301 " + (dir / "glow").string() + " --bmp"), 0);
    ASSERT_TRUE(fs::exists(dir / "glow.bmp"));
    EXPECT_EQ(fs::file_size(dir / "glow.bmp"), 14u + 108 + 48 * 48 * 4);

    // PNG is the default format.
    ASSERT_EQ(RunTool("sprite-export " + list + " 100 " + (dir / "badge").string()), 0);
    std::ifstream png(dir / "badge-000.png", std::ios::binary);
    char sig[8];
    png.read(sig, 8);
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");

    EXPECT_NE(RunTool("sprite-export " + list + " 999 " + (dir / "none").string()), 0);
    fs::remove_all(dir);
}
