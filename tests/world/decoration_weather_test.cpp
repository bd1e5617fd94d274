// Decoration objects and the weather: corpse and animation records, an animation's start delay,
// frame repeat and end, the background picture's record and tile placement, and the particle
// pools with their ramps, lifetimes, records and drawing into the weather tile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/error_message.h"
#include "engine/graphics_state.h"
#include "platform/random.h"
#include "platform/surface.h"
#include "services/game_sound.h"
#include "support/map_fixture.h"
#include "support/sound_fixture.h"
#include "world/background.h"
#include "world/decoration.h"
#include "world/unit_globals.h"
#include "world/weather.h"

using namespace GameData;
using MapTest::Load;
using MapTest::Save;

namespace {

// The units' sprites for corpses: two sprites the tests hand out and count.
class CorpseSprites : public TUnitSpriteSource {
public:
    CorpseSprites() {
        a = MapTest::SolidSprite(501, 40, 30, 20, 20, {0x8000, 0x4000});
        SetUnitSpriteSource(this);
    }
    ~CorpseSprites() override { SetUnitSpriteSource(nullptr); }
    Gfx::TSprite* Get(int32_t id) override {
        if (id == 0) return nullptr;
        if (id != 501) throw Platform::Exception("Sprite with given ID not found (" + std::to_string(id) + ").");
        ++references;
        return a.get();
    }
    void Release(Gfx::TSprite*) override { --references; }
    void MoveToSurface(Gfx::TSprite*) override {}
    int32_t GetID(const Gfx::TSprite* s) override { return s == a.get() ? 501 : 0; }

    std::unique_ptr<Gfx::TSprite> a;
    int references = 0;
};

TEST(Corpses, RecordsRoundTripAndGiveTheirSpriteBack) {
    CorpseSprites sprites;
    {
        TNaturalCorpse c(nullptr);
        c.Setup(501, 1, -1, kCorpseDrawLayer, 300, 260);
        c.ID = 1500;
        EXPECT_EQ(sprites.references, 1);
        std::vector<uint8_t> bytes = Save(c);
        EXPECT_EQ(bytes.size(), 12u + 1 + 4 + 4 + 4);
        TNaturalCorpse copy(nullptr);
        Load(copy, bytes);
        EXPECT_EQ(copy.GetSprite(), sprites.a.get());
        EXPECT_EQ(copy.DaysLeft, -1);
        EXPECT_EQ(Save(copy), bytes);
        EXPECT_EQ(sprites.references, 2);

        // Sprite ID 0 loads without a picture and draws nothing.
        TCorpse plain(nullptr);
        plain.Setup(501, 0, 9, 40, 40);
        std::vector<uint8_t> none = Save(plain);
        std::memset(none.data() + 17, 0, 4);
        Load(plain, none);
        EXPECT_EQ(plain.GetSprite(), nullptr);
        EXPECT_TRUE(plain.GetSpriteRect().IsEmpty());
        // A natural corpse's record in a corpse's place has the wrong kind.
        EXPECT_EQ(TestSupport::MessageOf([&] { Load(plain, bytes); }), "Invalid data.");
    }
    EXPECT_EQ(sprites.references, 0);
}

class Animations : public ::testing::Test {
protected:
    Animations() : scenario(MapTest::MakeScenario(4, 4)) {
        std::vector<std::unique_ptr<Gfx::TSprite>> sprites;
        sprites.push_back(MapTest::SolidSprite(30, 20, 20, 10, 10, {1, 2, 3, 4, 5}));
        MapTest::OpenSpriteList(*scenario->ObjectSprites, std::move(sprites));
    }
    // The ticks at which the frame moved, until the animation finished.
    std::vector<int> Run(TAnimation& a, int limit = 100) {
        std::vector<int> moved;
        for (int t = 1; t <= limit && !a.Finished; ++t) {
            int before = a.Frame;
            a.Tick();
            if (a.Frame != before) moved.push_back(t);
        }
        return moved;
    }
    std::unique_ptr<TScenario> scenario;
};

TEST_F(Animations, StartDelayFrameRepeatAndEnd) {
    TAnimation delayed(scenario.get());
    delayed.Setup(30, 60, 60, 10, 0, 10);
    for (int t = 1; t <= 9; ++t) {
        delayed.Tick();
        EXPECT_EQ(delayed.GetSprite(), nullptr) << t;
    }
    delayed.Tick();
    EXPECT_NE(delayed.GetSprite(), nullptr);
    EXPECT_EQ(delayed.Frame, 1);

    TAnimation repeat(scenario.get());
    repeat.Setup(30, 60, 60, 10, 3, 4);
    EXPECT_EQ(Run(repeat), (std::vector<int>{4, 7, 10, 13, 16}));
    EXPECT_TRUE(repeat.Finished);
    EXPECT_EQ(repeat.GetSprite(), nullptr);  // given back on the tick it reached frame 5

    TAnimation everyTick(scenario.get());
    everyTick.Setup(30, 60, 60, 10, 0, 0);
    EXPECT_EQ(Run(everyTick), (std::vector<int>{1, 2, 3, 4, 5}));

    // A sprite the list does not hold leaves nothing to play, and the animation still ends.
    TAnimation missing(scenario.get());
    missing.Setup(99, 60, 60, 10, 1, 0);
    missing.Tick();
    EXPECT_TRUE(missing.Finished);
}

TEST_F(Animations, RecordRoundTrip) {
    TAnimation a(scenario.get());
    a.Setup(30, 100, 80, 11, 2, 5);
    for (int t = 0; t < 7; ++t) a.Tick();
    a.ID = 1200;
    std::vector<uint8_t> bytes = Save(a);
    EXPECT_EQ(bytes.size(), 12u + 1 + 5 * 4);
    TAnimation copy(scenario.get());
    Load(copy, bytes);
    EXPECT_EQ(copy.Frame, a.Frame);
    EXPECT_EQ(copy.TickCounter, 7);
    EXPECT_EQ(copy.GetSprite(), a.GetSprite());
    EXPECT_EQ(Save(copy), bytes);
}

TEST(Background, RecordChecksAndTilePlacement) {
    TBackground b(0);
    b.TilesAcross = 3;
    b.TilesDown = 1;
    const uint16_t colors[3] = {0xF800, 0x07E0, 0x001F};
    for (uint16_t c : colors) b.Tiles.push_back(MapTest::SolidSprite(0, 160, 160, 0, 0, {c}).release());
    b.ID = 5;
    std::vector<uint8_t> bytes = Save(b);
    TBackground copy(0);
    Load(copy, bytes);
    EXPECT_EQ(Save(copy), bytes);

    // With the view at map pixel (200, 0) tile 1 starts 40 pixels left of the clip, tile 2 120
    // pixels right of it, and tile 0 is cut away.
    auto surface = Platform::Surface::Create(320, 40, Platform::FormatRGB565);
    Platform::TRect clip{0, 0, 320, 40};
    copy.Draw(surface.get(), 200, clip, 0);
    auto at = [&](int x) {
        uint16_t v;
        std::memcpy(&v, surface->PixelAt(x, 10), 2);
        return v;
    };
    EXPECT_EQ(at(0), 0x07E0);
    EXPECT_EQ(at(119), 0x07E0);
    EXPECT_EQ(at(120), 0x001F);
    EXPECT_EQ(at(279), 0x001F);
    EXPECT_EQ(at(280), 0);  // past the last tile

    struct Damage {
        const char* what;
        size_t offset;
        std::vector<uint8_t> bytes;
    } damage[] = {
        {"signature", 4, {'B', 'C', 'K', 'X'}},
        {"no tiles across", 8, {0, 0}},
        {"negative tiles down", 10, {0xFF, 0xFF}},
        {"more tiles than the largest map", 8, {33, 0}},
        {"a second tile of 8 bits", 20 + (bytes.size() - 20) / 3 + 12, {8}},
        {"a tile cut short", bytes.size() - 1, {}},
    };
    for (const Damage& d : damage) {
        std::vector<uint8_t> broken = bytes;
        if (d.bytes.empty())
            broken.resize(d.offset);
        else
            std::copy(d.bytes.begin(), d.bytes.end(), broken.begin() + long(d.offset));
        EXPECT_EQ(TestSupport::MessageOf([&] { Load(copy, broken); }), "Invalid data.") << d.what;
    }
}

// Whether the ground hides a clip must agree with what drawing it does: drawn over a surface of a
// colour no tile holds, a clip said to be hidden keeps none of that colour. A keyed tile is never
// taken to hide anything, even where the clip misses its holes.
TEST(Background, HidesTheClipOnlyWhereItsTilesSetEveryPixel) {
    auto tile = [](int w, int h, bool keyedHole) {
        std::vector<uint16_t> pixels(size_t(w * h), 0x07E0);
        auto s = std::make_unique<Gfx::TSprite>(0);
        SpriteFixtures::Layout(*s, Gfx::encRaw, 0, 16, 0, w, h);
        if (keyedHole) {
            s->ColorKey = 0xF81F;
            pixels[size_t(100 * w + 100)] = 0xF81F;
        }
        SpriteFixtures::AddFrame(*s, pixels);
        return s.release();
    };
    struct Case {
        const char* what;
        int x, y, w, h;  // the clip's map position and size
        bool keyedSecond, shortSecond, missingSecond;
        bool hides, allSet;
    } cases[] = {
        {"within plain tiles", 100, 20, 300, 120, false, false, false, true, true},
        {"to the map's right edge", 180, 0, 300, 160, false, false, false, true, true},
        {"past the right edge", 200, 0, 300, 160, false, false, false, false, false},
        {"left of the map", -1, 0, 100, 100, false, false, false, false, false},
        {"below the map", 0, 100, 100, 100, false, false, false, false, false},
        {"over a keyed hole", 200, 60, 100, 100, true, false, false, false, false},
        {"beside a keyed hole", 200, 0, 100, 90, true, false, false, false, true},
        {"over a short tile's gap", 250, 0, 100, 100, false, true, false, false, false},
        {"over its short part only", 160, 0, 100, 100, false, true, false, true, true},
        {"over a missing tile", 150, 0, 20, 20, false, false, true, false, false},
    };
    for (const Case& c : cases) {
        TBackground b(0);
        b.TilesAcross = 3;
        b.TilesDown = 1;
        b.Tiles = {tile(160, 160, false), c.missingSecond ? nullptr : tile(c.shortSecond ? 120 : 160, 160, c.keyedSecond),
                   tile(160, 160, false)};
        const Platform::TRect clip{0, 0, c.w, c.h};
        auto surface = Platform::Surface::Create(c.w, c.h, Platform::FormatRGB565);
        Platform::BltFx fx;
        fx.fillColor = 0x1234;
        surface->Blt(&clip, nullptr, nullptr, Platform::BLT_COLORFILL | Platform::BLT_WAIT, &fx);
        b.Draw(surface.get(), c.x, clip, c.y);
        bool left = false;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                uint16_t v;
                std::memcpy(&v, surface->PixelAt(x, y), 2);
                left = left || v == 0x1234;
            }
        EXPECT_EQ(!left, c.allSet) << c.what;
        EXPECT_EQ(b.HidesWholly(c.x, clip, c.y), c.hides) << c.what;
        EXPECT_EQ(b.HidesWholly(c.x, clip, c.y), c.hides) << c.what << " (judged before)";
    }
}

class Weather : public ::testing::Test {
protected:
    Weather() : scenario(MapTest::MakeScenario(4, 4)) { Platform::RandomSeed(7); }
    // One tick of the scenario's weather.
    void Tick() {
        ++scenario->TickCounter;
        scenario->StepRain();
        scenario->StepSnow();
        scenario->StepSand();
    }
    std::unique_ptr<TScenario> scenario;
};

TEST_F(Weather, AFreshScenarioHasFullFreePools) {
    EXPECT_EQ(scenario->RainDrops.Count(), 300);
    EXPECT_EQ(scenario->SnowFlakes.Count(), 500);
    EXPECT_EQ(scenario->SandSeeds.Count(), 800);
    EXPECT_EQ(scenario->RainDrops[299]->State, kRainFree);
    EXPECT_EQ(scenario->SnowFlakes[0]->State, kSnowFree);
    EXPECT_EQ(scenario->SandSeeds[0]->State, kSandFree);
}

TEST_F(Weather, TargetsRampUpAndDown) {
    scenario->SetWeather(kWeatherRain);
    for (int t = 0; t < 400; ++t) Tick();
    EXPECT_EQ(scenario->RainTarget, 100);
    EXPECT_EQ(scenario->RainActive, 100);
    scenario->SetWeather(kWeatherSand);
    for (int t = 0; t < 5; ++t) Tick();
    EXPECT_EQ(scenario->SandTarget, 5);
    EXPECT_EQ(scenario->RainTarget, 100 - 2);  // one less every second tick
    scenario->SetWeather(kWeatherNone);
    std::vector<int> sand;
    for (int t = 0; t < 4; ++t) {
        Tick();
        sand.push_back(scenario->SandTarget);
    }
    EXPECT_EQ(sand, (std::vector<int>{3, 1, 0, 0}));
    for (int t = 0; t < 1000; ++t) Tick();
    EXPECT_EQ(scenario->RainTarget, 0);
    EXPECT_EQ(scenario->RainActive, 0);
    EXPECT_EQ(scenario->SandActive, 0);
    // Once target and count are 0 the step leaves the pool alone.
    int32_t tick = scenario->TickCounter;
    scenario->TickCounter = tick + 1;
    scenario->StepRain();
    EXPECT_EQ(scenario->RainTarget, 0);

    scenario->SetWeather(17);  // no such weather: none
    EXPECT_EQ(scenario->WeatherKind, kWeatherNone);
}

// The pools as a saved game holds them, after every kind of weather came and went with the
// cosmetic generator seeded: falling, splashing and lying particles, and the ramps in between.
TEST_F(Weather, SeededWeatherSavesTheBytesItAlwaysSaved) {
    auto digest = [&] {
        uint64_t h = 0xCBF29CE484222325ull;
        for (const std::vector<uint8_t>& bytes :
             {Save(scenario->RainDrops), Save(scenario->SnowFlakes), Save(scenario->SandSeeds)})
            for (uint8_t b : bytes) h = (h ^ b) * 0x100000001B3ull;
        return h;
    };
    std::vector<uint64_t> digests;
    for (int32_t kind : {kWeatherRain, kWeatherSnow, kWeatherSand, kWeatherRain, kWeatherNone}) {
        scenario->SetWeather(kind);
        for (int t = 0; t < 250; ++t) Tick();
        digests.push_back(digest());
    }
    EXPECT_EQ(digests, (std::vector<uint64_t>{8841624938481459466ull, 12820445393773637750ull, 13970022392431705969ull,
                                            12819296260360496402ull, 7475209001122794805ull}));
}

// The weather's ambient loop and the thunder in rain.
class WeatherSounds : public Weather, public WorldTest::SoundFixture {
protected:
    WeatherSounds() {
        data->WeatherSounds[Data2::wtRain] = {EffectID(1), 60};
        data->WeatherSounds[Data2::wtThunder] = {EffectID(2), 80};
        data->WeatherSounds[Data2::wtSnow] = {EffectID(3), 50};
    }
    // What the ambient track plays after the mixer's next pass (a queued sound starts there).
    uint32_t Ambient() {
        Pass(10);
        return IsAmbientSoundPlaying() ? sound->Track(kAmbientTrack).CurrentAudioID : 0;
    }
};

TEST_F(WeatherSounds, TheLoopFollowsTheWeather) {
    Main::GameSettings.SFXVolume = 0;
    scenario->SetWeather(kWeatherRain);
    scenario->UpdateWeatherSound();
    EXPECT_EQ(Ambient(), 0u) << "silent at SFXVolume 0";

    Main::GameSettings.SFXVolume = 50;
    scenario->FightRunning = true;
    scenario->UpdateWeatherSound();
    EXPECT_EQ(Ambient(), 0u) << "silent while a fight is shown";
    scenario->FightRunning = false;
    scenario->UpdateWeatherSound();
    EXPECT_EQ(Ambient(), uint32_t(EffectID(1)));
    EXPECT_EQ(sound->Track(kAmbientTrack).Volume, 30);

    // Snow: the rain (heard in full by now) fades out first, and the snow starts once the track
    // has fallen silent.
    for (int i = 0; i < 300; ++i) Pass(10);
    scenario->SetWeather(kWeatherSnow);
    scenario->UpdateWeatherSound();
    EXPECT_EQ(Ambient(), uint32_t(EffectID(1))) << "still fading";
    for (int i = 0; i < 400 && IsAmbientSoundPlaying(); ++i) Pass(10);
    EXPECT_FALSE(IsAmbientSoundPlaying());
    scenario->UpdateWeatherSound();
    EXPECT_EQ(Ambient(), uint32_t(EffectID(3)));
    EXPECT_EQ(sound->Track(kAmbientTrack).Volume, 25);

    // An SFXVolume from the settings file far past 100: 50 x 2^30 does not wrap round.
    StopAmbientSound(false);
    Main::GameSettings.SFXVolume = 1 << 30;
    scenario->UpdateWeatherSound();
    EXPECT_EQ(Ambient(), uint32_t(EffectID(3)));
    EXPECT_EQ(sound->Track(kAmbientTrack).Volume, 536870912);
}

TEST_F(WeatherSounds, ThunderRollsNowAndThenInRain) {
    Astreams::TAudioStream* thunder = data->EffectList().FindStream(uint32_t(EffectID(2)));
    auto thunderTracks = [&] {
        int n = 0;
        for (int t = sound->FirstEffectTrack(); t < sound->TrackCount(); ++t) n += sound->Track(t).Stream == thunder;
        return n;
    };
    scenario->SetWeather(kWeatherSnow);
    for (int i = 0; i < 50; ++i) scenario->UpdateWeatherSound();
    EXPECT_EQ(thunderTracks(), 0) << "no thunder in snow";
    scenario->SetWeather(kWeatherRain);
    for (int i = 0; i < 50; ++i) scenario->UpdateWeatherSound();
    EXPECT_GT(thunderTracks(), 0);
}

TEST(Particles, LifetimesAndColours) {
    TRainDrop drop;
    drop.Start(10, 20, 300, 5, 0x1234);
    EXPECT_EQ(drop.DrawX, 10 + 30);
    EXPECT_EQ(drop.DrawY, 20 - 100);
    int falling = 0, splashing = 0;
    while (drop.State == kParticleFalling) ++falling, drop.Step();
    while (drop.State == kRainSplashing) ++splashing, drop.Step();
    EXPECT_EQ(falling, 60);
    EXPECT_EQ(splashing, 15);
    EXPECT_EQ(drop.State, kRainFree);

    TSnowFlake flake;
    flake.Start(0, 0, 2, 3, 0, 0xFFFF);
    flake.Step();
    ASSERT_EQ(flake.State, kSnowLying);
    std::vector<uint32_t> greys;
    while (flake.State == kSnowLying) {
        flake.Step();
        greys.push_back(Gfx::DisplayColorToRGB(flake.Color) & 0xFF);
    }
    ASSERT_EQ(greys.size(), 100u);  // 99 greyer ticks, gone on the 100th
    EXPECT_EQ(greys.front() >> 3, 254u >> 3);
    EXPECT_EQ(greys[98] >> 3, 156u >> 3);

    TSandSeed seed;
    seed.Start(5, 5, 3, 1, 0, 0);
    int flying = 0;
    while (seed.State == kParticleFalling) ++flying, seed.Step();
    EXPECT_EQ(flying, 3);
    EXPECT_EQ(seed.DrawX, 5);
}

TEST(Particles, RecordsHaveNoIDAndCheckTheirState) {
    TRainDrop drop;
    drop.Start(-3, 7, 250, 4, 0xBEEF);
    std::vector<uint8_t> rain = Save(drop);
    EXPECT_EQ(rain.size(), 20u);
    TRainDrop r;
    Load(r, rain);
    EXPECT_EQ(Save(r), rain);
    TSnowFlake flake;
    flake.Start(1, 2, 300, 2, 33, 0xFFFF);
    std::vector<uint8_t> snow = Save(flake);
    EXPECT_EQ(snow.size(), 22u);
    TSandSeed seed;
    seed.Start(1, 2, 300, 1, 44, 0x1111);
    EXPECT_EQ(Save(seed).size(), 22u);
    // Record order: x, y, height, fall step, ground, state, ...
    EXPECT_EQ(rain[6], 4);
    rain[10] = 3;  // a state no drop has
    EXPECT_EQ(TestSupport::MessageOf([&] { Load(r, rain); }), "Invalid data.");
}

TEST(Particles, DrawIntoTheTileWrappingNegativePositions) {
    auto tile = Platform::Surface::Create(256, 256, Platform::FormatRGB565);
    Platform::SurfaceDesc desc;
    ASSERT_EQ(tile->Lock(nullptr, desc, 0), Platform::DD_OK);
    TRainDrop drop;
    drop.Start(-2, 1, 0, 4, 0xFFFF);  // lands at once: a streak from (-2, 1) upwards
    drop.Draw(desc);
    TSandSeed seed;
    seed.State = kParticleFalling;
    seed.DrawX = 300;
    seed.DrawY = -1;
    seed.Color = 0x1234;
    seed.Draw(desc);
    tile->Unlock();
    auto at = [&](int x, int y) {
        uint16_t v;
        std::memcpy(&v, tile->PixelAt(x, y), 2);
        return v;
    };
    EXPECT_EQ(at(254, 1), 0xFFFF);
    EXPECT_EQ(at(254, 0), 0xFFFF);
    EXPECT_EQ(at(254, 255), 0xFFFF);
    EXPECT_EQ(at(255, 254), 0xFFFF);
    EXPECT_EQ(at(44, 255), 0x1234);
}

// Frames come as fast as the machine draws them: a splash drawn twice in one tick looks the same
// and leaves the cosmetic generator, which the saved weather follows, where it was.
TEST(Particles, ASplashDrawsAlikeEveryFrameAndDrawsNothingFromTheGenerator) {
    TRainDrop drop;
    drop.Start(100, 100, 0, 4, 0xFFFF);
    drop.Step();
    for (int i = 0; i < 12 && drop.State == kRainSplashing; ++i) drop.Step();
    ASSERT_EQ(drop.State, kRainSplashing);
    auto frame = [&] {
        auto tile = Platform::Surface::Create(256, 256, Platform::FormatRGB565);
        Platform::SurfaceDesc desc;
        EXPECT_EQ(tile->Lock(nullptr, desc, 0), Platform::DD_OK);
        drop.Draw(desc);
        tile->Unlock();
        return std::vector<uint8_t>(tile->PixelAt(0, 0), tile->PixelAt(0, 0) + 256 * 256 * 2);
    };
    Platform::RandomSeed(11);
    const int32_t next = Platform::RandomNext();
    Platform::RandomSeed(11);
    const std::vector<uint8_t> first = frame();
    EXPECT_EQ(frame(), first);
    EXPECT_EQ(Platform::RandomNext(), next);
    EXPECT_NE(std::count(first.begin(), first.end(), uint8_t(0xFF)), 0);
}

}  // namespace
