// A piece of map drawn headless as the map view would: background tiles, doodles, corpses and
// an animation, then rain from the weather tile repeated over the view. Written as a PNG beside
// the build for looking at; the checks read where each layer must have painted.
#include "../../tools/mkdata/draw/image_file.cpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/graphics_state.h"
#include "platform/random.h"
#include "platform/surface.h"
#include "support/map_fixture.h"
#include "world/background.h"
#include "world/decoration.h"
#include "world/doodle.h"
#include "world/unit_globals.h"

using namespace GameData;

namespace {

// Clamps each channel to 0..255 before dropping its low bits, since shading can push a value out
// of range and an unclamped one would spill into the neighbouring channel. Pack(255, 240, 80)
// gives 31, 60 and 10, packed as 0xFF8A.
uint16_t Pack(int r, int g, int b) {
    auto c = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
    return uint16_t((c(r) >> 3) << 11 | (c(g) >> 2) << 5 | (c(b) >> 3));
}

// Small pictures drawn from shapes, lit from the upper left, with a dark outline.
using Shader = uint16_t (*)(double u, double v, int x, int y);  // u, v in -1..1; 0 = transparent

// Samples the shader once per pixel. u and v start at -1 and stop just short of 1, so the middle
// pixel of an even size gets exactly 0.
std::unique_ptr<Gfx::TSprite> Picture(uint32_t id, int w, int h, int hotX, int hotY, Shader shade) {
    std::vector<uint16_t> pixels(size_t(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixels[size_t(y * w + x)] = shade(2.0 * x / w - 1, 2.0 * y / h - 1, x, y);
    auto s = std::make_unique<Gfx::TSprite>(0);
    SpriteFixtures::Layout(*s, Gfx::encRaw, 0, 16, 0, w, h, 0);
    s->HotX = int16_t(hotX);
    s->HotY = int16_t(hotY);
    SpriteFixtures::AddFrame(*s, pixels);
    s->ID = int32_t(id);
    return s;
}

// The canopy squeezes v from -1..0.5 onto a unit disc. It is tested before the trunk, so it hides
// the trunk's top between v 0.3 and 0.5.
uint16_t Tree(double u, double v, int x, int y) {
    double cu = u, cv = (v + 0.25) / 0.75;  // canopy in the upper part
    double d = cu * cu + cv * cv;
    if (d < 1.0) {
        if (d > 0.85) return Pack(20, 45, 15);
        double light = 0.55 - 0.45 * (cu + cv) / 1.4 + 0.08 * std::sin(x * 1.7) * std::cos(y * 1.3);
        return Pack(int(40 * light + 20), int(150 * light + 40), int(30 * light + 10));
    }
    // Bark edges are dark; between them red falls from about 130 on the left to 90 on the right,
    // matching the light.
    if (v > 0.3 && std::fabs(u) < 0.14) return std::fabs(u) > 0.1 ? Pack(40, 25, 10) : Pack(110 - int(u * 200), 70, 35);
    return 0;
}

uint16_t Rock(double u, double v, int, int) {
    double d = u * u + v * v * 1.6;
    if (d >= 1.0) return 0;
    if (d > 0.82) return Pack(35, 35, 40);
    double light = 0.7 - 0.35 * (u + v);
    return Pack(int(130 * light), int(128 * light), int(120 * light));
}

// The head, a circle of radius 1/3 around u 0.75, is tested first and so lies over the torso. The
// torso keeps red well above green, which the corpse check depends on.
uint16_t Body(double u, double v, int, int) {
    double d = u * u + (v * 2.2) * (v * 2.2);
    double head = (u - 0.75) * (u - 0.75) * 9 + v * v * 9;
    if (head < 1.0) return head > 0.7 ? Pack(40, 20, 15) : Pack(200, 160, 120);
    if (d >= 1.0) return 0;
    if (d > 0.78) return Pack(40, 15, 10);
    return Pack(int(120 - 50 * v), 30, 25);
}

uint16_t Sparkle(double u, double v, int, int) {
    double d = u * u + v * v;
    return d < 1.0 ? Pack(255, 240 - int(120 * d), int(80 * (1 - d))) : 0;
}

// Grass with patches of darker and lighter green, and a dirt path across.
std::unique_ptr<Gfx::TSprite> GrassTile(int i, int j) {
    std::vector<uint16_t> pixels(160 * 160);
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 160; ++x) {
            // Positions are taken over the whole ground, i being the row and j the column, so the
            // pattern and the path run on across tile seams.
            int mx = j * 160 + x, my = i * 160 + y;
            double n = std::sin(mx * 0.045) * std::cos(my * 0.05) + 0.5 * std::sin((mx + my) * 0.13) +
                       0.3 * std::sin(mx * 0.9 + my * 1.7);
            // Distance from a centre line that swings between y 160 and 240; the path reaches 14
            // pixels either side of it.
            double path = std::fabs(my - 200 - 40 * std::sin(mx / 70.0));
            if (path < 14)
                pixels[size_t(y * 160 + x)] = Pack(int(150 + 12 * n), int(120 + 10 * n), int(75 + 8 * n));
            else
                pixels[size_t(y * 160 + x)] = Pack(int(60 + 12 * n), int(120 + 22 * n), int(40 + 8 * n));
        }
    auto s = std::make_unique<Gfx::TSprite>(0);
    SpriteFixtures::Layout(*s, Gfx::encRaw, 0, 16, 0, 160, 160);
    SpriteFixtures::AddFrame(*s, pixels);
    return s;
}

// Registers itself as the unit sprite source for as long as it lives. It keeps ownership of the
// one picture, so Get lends a plain pointer and Release has nothing to do.
class CorpseSprites : public TUnitSpriteSource {
public:
    CorpseSprites() : body(Picture(700, 46, 22, 23, 11, Body)) { SetUnitSpriteSource(this); }
    ~CorpseSprites() override { SetUnitSpriteSource(nullptr); }
    Gfx::TSprite* Get(int32_t id) override { return id == 700 ? body.get() : nullptr; }
    void Release(Gfx::TSprite*) override {}
    void MoveToSurface(Gfx::TSprite*) override {}
    int32_t GetID(const Gfx::TSprite*) override { return 700; }
    std::unique_ptr<Gfx::TSprite> body;
};

TEST(MapPicture, BackgroundDoodlesCorpsesAndRain) {
    Platform::RandomSeed(11);
    // Declared before the scenario so that it is destroyed after it: the corpse object never
    // outlives its sprite source.
    CorpseSprites corpses;
    auto scenario = MapTest::MakeScenario(8, 8);
    std::vector<std::unique_ptr<Gfx::TSprite>> sprites;
    sprites.push_back(Picture(1, 60, 80, 30, 70, Tree));
    sprites.push_back(Picture(2, 40, 28, 20, 18, Rock));
    sprites.push_back(Picture(3, 18, 18, 9, 9, Sparkle));
    MapTest::OpenSpriteList(*scenario->ObjectSprites, std::move(sprites));
    scenario->DoodlePrototypes.Add(MapTest::Prototype(1, 1));
    scenario->DoodlePrototypes.Add(MapTest::Prototype(2, 2));

    TBackground& ground = *scenario->Background;
    // Two by two tiles of 160 pixels cover the 320 pixel view exactly; they are pushed row by row.
    ground.TilesAcross = ground.TilesDown = 2;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) ground.Tiles.push_back(GrassTile(i, j).release());

    // Sorted insertion lets the plain loop over Objects further down paint in draw order.
    auto add = [&](TMapObject* o) { scenario->Objects.AddSorted(o, CompareDrawOrder); };
    const int trees[][2] = {{60, 110}, {250, 90}, {150, 300}, {40, 290}, {280, 250}};
    for (auto [x, y] : trees) {
        auto* d = new TDoodle(scenario.get());
        d->SetPrototype(&scenario->DoodlePrototypes[0]);
        d->X = int16_t(x), d->Y = int16_t(y);
        add(d);
    }
    auto* rock = new TDoodle(scenario.get());
    rock->SetPrototype(&scenario->DoodlePrototypes[1]);
    rock->X = 190, rock->Y = 140;
    add(rock);
    auto* fallen = new TNaturalCorpse(scenario.get());
    // The vertical position comes before the horizontal one: the corpse lies at x 120, y 200.
    fallen->Setup(700, 0, 3, kCorpseDrawLayer, 200, 120);
    add(fallen);
    auto* sparkle = new TAnimation(scenario.get());
    sparkle->Setup(3, 120, 180, 11, 1, 0);
    add(sparkle);

    auto view = Platform::Surface::Create(320, 320, Platform::FormatRGB565);
    Platform::TRect clip{0, 0, 320, 320};
    // The ground has to come first, as it would paint over the objects.
    ground.Draw(view.get(), 0, clip, 0);
    for (TMapObject* o : scenario->Objects) o->DrawOnSurface(view.get(), 0, clip, 0);

    // Rain for a while, drawn into the tile and laid over the view with black left out.
    scenario->WeatherSurface = Platform::Surface::Create(256, 256, Platform::FormatRGB565);
    Platform::ColorKey black{0, 0};
    scenario->WeatherSurface->SetColorKey(Platform::CKEY_SRCBLT, &black);
    scenario->SetWeather(kWeatherRain);
    for (int t = 0; t < 1200; ++t) {
        ++scenario->TickCounter;
        scenario->StepRain();
    }
    // Stops here if too few drops are active, since the streak count at the end would then mean
    // little.
    ASSERT_GT(scenario->RainActive, 250);
    // The tile is cleared to black, its colour key, so that only the drops are copied onto the
    // view.
    Platform::BltFx fill{};
    scenario->WeatherSurface->Blt(nullptr, nullptr, nullptr, Platform::BLT_COLORFILL, &fill);
    scenario->DrawRain();
    for (int y = 0; y < 320; y += 256)
        for (int x = 0; x < 320; x += 256) {
            // The last column and row are cut to what is left of the view, and the source is cut
            // to match so nothing is stretched: at x 256 both are 64 wide.
            Platform::TRect to{x, y, std::min(x + 256, 320), std::min(y + 256, 320)};
            Platform::TRect from{0, 0, to.Width(), to.Height()};
            view->Blt(&to, scenario->WeatherSurface.get(), &from, Platform::BLT_KEYSRC, nullptr);
        }

    auto at = [&](int x, int y) {
        uint16_t v;
        std::memcpy(&v, view->PixelAt(x, y), 2);
        return v;
    };
    MkData::Image image(320, 320);
    int rain = 0;
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 320; ++x) {
            uint32_t rgb = Platform::UnpackRGB565Pixel(at(x, y));
            image.at(x, y) = 0xFF000000 | rgb;
            int r = rgb >> 16 & 255, g = rgb >> 8 & 255, b = rgb & 255;
            // Nothing else painted here has blue above 150 (the brightest rock stays near 130), so
            // the ground and objects add nothing to the count.
            rain += b > 150 && b >= g && g >= r && r > 60;  // the pale blue streaks
        }
    // Saved ahead of the checks below, so the picture is there to look at when one of them fails.
    MkData::SaveImage(image, std::string(THORNVALE_BINARY_DIR "/") + "world_map_decorations.png");

    auto greenish = [&](int x, int y) {
        uint32_t rgb = Platform::UnpackRGB565Pixel(at(x, y));
        return (rgb >> 8 & 255) > (rgb >> 16 & 255);
    };
    EXPECT_TRUE(greenish(5, 5));                        // grass
    EXPECT_NE(at(190, 136), at(190, 180)) << "the rock stands out from the grass";
    // This is column 15, row 11 of the corpse picture: u is about -0.35 and v is 0, inside the
    // torso and clear of the head, giving Pack(120, 30, 25).
    uint32_t body = Platform::UnpackRGB565Pixel(at(112, 200));
    EXPECT_GT(body >> 16 & 255, body >> 8 & 255) << "the corpse lies there, reddish";
    EXPECT_GT(rain, 300);
}

}  // namespace
