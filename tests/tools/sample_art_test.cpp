// The sample set's pictures as the game reads them: the ground of every sample map joins without
// seams between its tiles, neighbouring fog edges meet, and the sprites that the map's rules
// count frames of have the frames the rules need.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/sample_pictures.h"
#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "definitions/main_data.h"
#include "engine/sprite.h"
#include "engine/sprite_list.h"
#include "foundation/archive.h"
#include "platform/bitmap.h"
#include "platform/pixel_format.h"
#include "world/background.h"
#include "platform/surface.h"
#include "engine/font.h"
#include "world/group.h"

namespace {

class SampleArt : public TestSupport::SampleDataSuite {};

// Every "BCKG" record of the scenario archive.
std::vector<std::pair<std::string, std::unique_ptr<GameData::TBackground>>> Backgrounds() {
    std::vector<std::pair<std::string, std::unique_ptr<GameData::TBackground>>> out;
    Data::TArchive& archive = *Data2::ScenarioArchive;
    for (int i = 0; i < archive.FileCount(); ++i) {
        std::unique_ptr<Data::TCryptoStream> s(archive.OpenEntry(i));
        uint32_t head[2] = {};
        if (s->GetSize() < 8) continue;
        s->ReadBuffer(head, 8);
        if (head[1] != GameData::BckgSignature) continue;
        s->Seek(0, Platform::SeekOrigin::Begin);
        auto background = std::make_unique<GameData::TBackground>(0);
        background->LoadFromStream(*s);
        out.emplace_back(archive.GetFileName(i), std::move(background));
    }
    return out;
}

int Difference(uint32_t a, uint32_t b) {
    int d = 0;
    for (int s : {0, 8, 16}) d += std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF));
    return d;
}

TEST_F(SampleArt, MapGroundsJoinWithoutSeamsBetweenTheirTiles) {
    auto grounds = Backgrounds();
    ASSERT_FALSE(grounds.empty());
    for (const auto& [name, ground] : grounds) {
        const int w = ground->TilesAcross * GameData::kBackgroundTileSize, h = ground->TilesDown * GameData::kBackgroundTileSize;
        Platform::Bitmap map(w, h);
        for (int ty = 0; ty < ground->TilesDown; ++ty)
            for (int tx = 0; tx < ground->TilesAcross; ++tx)
                ground->Tiles[size_t(ty * ground->TilesAcross + tx)]->DrawToBitmap(
                    map, 0, tx * GameData::kBackgroundTileSize, ty * GameData::kBackgroundTileSize, nullptr);
        auto px = [&](int x, int y) { return Platform::UnpackRGB565Pixel(uint16_t(map.GetPixel(x, y))); };
        // Across a border neighbouring pixels differ no more than they do one step inside a tile.
        for (int b = GameData::kBackgroundTileSize; b < w; b += GameData::kBackgroundTileSize) {
            long across = 0, inside = 0;
            for (int y = 0; y < h; ++y) across += Difference(px(b - 1, y), px(b, y)), inside += Difference(px(b - 2, y), px(b - 1, y));
            EXPECT_LT(across, inside * 3 / 2 + h * 4) << name << ": the border at x " << b;
        }
        for (int b = GameData::kBackgroundTileSize; b < h; b += GameData::kBackgroundTileSize) {
            long across = 0, inside = 0;
            for (int x = 0; x < w; ++x) across += Difference(px(x, b - 1), px(x, b)), inside += Difference(px(x, b - 2), px(x, b - 1));
            EXPECT_LT(across, inside * 3 / 2 + w * 4) << name << ": the border at y " << b;
        }
    }
}

// Alpha of an interface sprite's pixel: of a blended one's 32-bit B, G, R, A, or of a plain raw
// one's 16-bit pixel (solid unless it is the key).
int AlphaAt(const Gfx::TSprite& s, int x, int y) {
    const auto& f = s.Frames[0].PixelData;
    const size_t i = size_t(y) * size_t(s.Width) + size_t(x);
    if (!s.IsBlended()) return s.HasColorKey() && (f[2 * i] | f[2 * i + 1] << 8) == int(s.ColorKey & 0xFFFF) ? 0 : 255;
    return f[i * 4 + 3];
}

TEST_F(SampleArt, FogEdgesOfNeighbouringCellsMeet) {
    // Random fog around two neighbouring cells; each cell's tile comes from its own 3 x 3 block.
    std::mt19937 rng(7);
    Data2::TGlobalData& g = *Data2::GlobalData;
    for (int trial = 0; trial < 300; ++trial) {
        int state[3][4];  // rows, columns: 0 never seen, 1 seen before, 2 in sight
        for (auto& row : state)
            for (int& s : row) s = int(rng() % 3);
        for (bool black : {false, true}) {
            auto tile = [&](int column) -> const Gfx::TSprite* {
                int mask = black ? 0x200 : 0;
                for (int b = 0; b < 9; ++b) {
                    int s = state[b / 3][column + b % 3];
                    if (black ? s >= 1 : s == 2) mask |= 1 << b;
                }
                if (!black && mask == 0x1FF) return nullptr;  // fully in sight: no shade tile
                return g.InterfaceSprites[10 + mask];
            };
            const Gfx::TSprite* left = tile(0);
            const Gfx::TSprite* right = tile(1);
            auto alpha = [](const Gfx::TSprite* s, int x, int y) { return s ? AlphaAt(*s, x, y) : 0; };
            for (int y = 0; y < 40; ++y)
                ASSERT_LE(std::abs(alpha(left, 39, y) - alpha(right, 0, y)), 48)
                    << "trial " << trial << (black ? " black" : " shade") << " row " << y;
        }
    }
}

TEST_F(SampleArt, SpritesWhoseFramesTheRulesCountHaveEnough) {
    Data2::TGlobalData& g = *Data2::GlobalData;
    // Walking pays each step at a frame of the walk, so it needs 3 to 10 frames; camps unfold
    // through at least two frames.
    for (const auto& unit : g.UnitPrototypes)
        for (int set : {2, 7})
            for (int d = 0; d < 8; ++d) {
                Gfx::TSprite* s = g.UnitSpriteList().Get(uint32_t(unit.Sprites[set][d]));
                EXPECT_GE(s->DrawableFrames(), 3) << unit.ID << " set " << set;
                EXPECT_LE(s->DrawableFrames(), 10) << unit.ID << " set " << set;
                g.UnitSpriteList().Release(s);
            }
    for (int v = 0; v < 5; ++v) {
        ASSERT_NE(g.InterfaceSprites[1034 + v], nullptr);
        ASSERT_NE(g.InterfaceSprites[1039 + v], nullptr);
        EXPECT_GE(g.InterfaceSprites[1034 + v]->DrawableFrames(), 1) << v;
        EXPECT_GE(g.InterfaceSprites[1039 + v]->DrawableFrames(), 2) << v;
    }
}

class SampleFonts : public TestSupport::SampleDataDisplaySuite {};

// The unit panels write their numbers in the message font centred on gauge columns 16 pixels
// apart: any two three-digit numbers side by side keep a clear column between them.
TEST_F(SampleFonts, ThreeDigitNumbersOnNeighbouringGaugesStayApart) {
    Gfx::TFont* font = Data2::GlobalData->AcquireFont(3);
    ASSERT_NE(font, nullptr);
    auto surface = Platform::Surface::Create(200, 40, Platform::FormatRGB565);
    // The first and last columns with ink of a number drawn centred on x.
    auto extent = [&](const std::string& text, int x) {
        Platform::BltFx fx;
        surface->Blt(nullptr, nullptr, nullptr, Platform::BLT_COLORFILL, &fx);
        GameData::DrawTextCentered(font, surface.get(), x, nullptr, 0xFFFF, text, 10);
        std::pair<int, int> e{200, -1};
        for (int y = 0; y < 40; ++y)
            for (int c = 0; c < 200; ++c) {
                uint16_t p;
                std::memcpy(&p, surface->PixelAt(c, y), 2);
                if (p != 0) e = {std::min(e.first, c), std::max(e.second, c)};
            }
        return e;
    };
    for (char left = '0'; left <= '9'; ++left)
        for (char right = '0'; right <= '9'; ++right) {
            const std::string a(3, left), b = std::string(1, right) + "00";
            const int aEnd = extent(a, 80).second, bStart = extent(b, 96).first;
            EXPECT_LT(aEnd + 1, bStart) << a << " beside " << b;
        }
    Data2::GlobalData->ReleaseFont(font);
}

}  // namespace
