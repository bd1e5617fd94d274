// Map objects, doodles, locations and areas: the stored records, the facings, what doodles stamp
// into the working layers, how they animate and how loud their sounds play, and the cells of
// buildings and areas.
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/error_message.h"
#include "support/map_fixture.h"
#include "support/sound_fixture.h"
#include "world/doodle.h"
#include "world/location.h"

using namespace GameData;
using MapTest::Load;
using MapTest::Save;

namespace {

TEST(Directions, ByAngleAndBySign) {
    struct Case {
        int x2, y2, angle;
    } cases[] = {{1, 0, kDirEast},  {0, 1, kDirSouth},  {1, -1, kDirNorthEast}, {-5, -1, kDirWest},
                 {0, 0, kDirSouth}, {0, -3, kDirNorth}, {-2, 2, kDirSouthWest}, {-1, -1, kDirNorthWest},
                 {4, 1, kDirEast},  {1, 3, kDirSouth}};
    for (const Case& c : cases) EXPECT_EQ(GetDirection(0, 0, c.x2, c.y2), c.angle) << c.x2 << "," << c.y2;
    // The eight neighbour steps agree with the angle, and the table of steps names them.
    for (int d = 0; d < kDirectionCount; ++d) {
        int x = 10 + kDirColumnStep[d], y = 10 + kDirRowStep[d];
        EXPECT_EQ(GetStepDirection(10, 10, x, y), d);
        EXPECT_EQ(GetDirection(10, 10, x, y), d);
    }
    EXPECT_EQ(GetStepDirection(3, 3, 3, 3), kDirSouth);
    EXPECT_EQ(GetStepDirection(0, 0, 9, 1), kDirSouthEast);  // signs only
}

class Doodles : public ::testing::Test {
protected:
    Doodles() : scenario(MapTest::MakeScenario(8, 8)) {
        std::vector<std::unique_ptr<Gfx::TSprite>> sprites;
        sprites.push_back(MapTest::SolidSprite(1, 80, 80, 40, 60, {0x07E0}));
        sprites.push_back(MapTest::SolidSprite(2, 40, 40, 20, 20, {0x001F, 0x07E0, 0xF800, 0xFFFF}));
        sprites.push_back(MapTest::SolidSprite(3, 40, 40, 20, 20, {0x001F, 0x07E0, 0x0000}, Gfx::compBaseLast));
        MapTest::OpenSpriteList(*scenario->ObjectSprites, std::move(sprites));
        TDoodlePrototype tree = MapTest::Prototype(7, 1);
        tree.FootprintMode = kFootprintSpriteCells;
        tree.Height = 30;
        tree.MovementCost = 200;
        tree.DrawLayer = 12;
        scenario->DoodlePrototypes.Add(tree);
        TDoodlePrototype flag = MapTest::Prototype(8, 2);
        flag.AnimationMode = kDoodleLoop;
        flag.TicksPerFrame = 2;
        flag.FootprintMode = kFootprintOwnCell;
        flag.MovementCost = -50;
        scenario->DoodlePrototypes.Add(flag);
    }
    TDoodle& Add(int prototype, int x, int y) {
        auto* d = new TDoodle(scenario.get());
        d->SetPrototype(&scenario->DoodlePrototypes[prototype]);
        d->X = int16_t(x);
        d->Y = int16_t(y);
        scenario->Objects.Add(d);
        return *d;
    }
    uint8_t Cost(int c, int r) const { return scenario->Costs[size_t(scenario->CellIndex(c, r))]; }
    int16_t Height(int c, int r) const { return scenario->Heights[size_t(scenario->CellIndex(c, r))]; }

    std::unique_ptr<TScenario> scenario;
};

TEST_F(Doodles, RecordRoundTripAndItsChecks) {
    TDoodle& d = Add(1, 60, 100);
    d.Frame = 3;
    d.TickCounter = 17;
    d.Enabled = 0;
    d.ID = 1234;
    std::vector<uint8_t> bytes = Save(d);
    ASSERT_EQ(bytes.size(), 27u);

    TDoodle copy(scenario.get());
    EXPECT_EQ(copy.DisplayName, "\xC8" "arbanica");
    Load(copy, bytes);
    EXPECT_EQ(copy.Prototype, d.Prototype);
    EXPECT_EQ(copy.DisplayName, "Strom");
    EXPECT_EQ(copy.Sprite, d.Sprite);
    EXPECT_EQ(copy.GetFrame(), 3);
    EXPECT_EQ(Save(copy), bytes);

    // A record of another kind, and one naming a prototype that the map does not have.
    std::vector<uint8_t> building = bytes;
    building[4] = kMapObjectBuilding;
    EXPECT_EQ(TestSupport::MessageOf([&] { Load(copy, building); }), "Invalid data.");
    std::vector<uint8_t> unknown = bytes;
    unknown[12] = 99;
    EXPECT_EQ(TestSupport::MessageOf([&] { Load(copy, unknown); }), "Prototype not found.");
}

TEST_F(Doodles, StampHeightAndCostIntoTheWorkingLayers) {
    // A tree whose sprite covers (20, 20) - (100, 100) stamps the four cells whose centres lie
    // under it, twice over one of them: its cost stops at 255.
    Add(0, 60, 80);
    Add(0, 100, 80);  // (60, 20) - (140, 100): columns 2 and 3
    TDoodle& off = Add(1, -30, 100);  // its own cell is off the map
    TDoodle& flag = Add(1, 180, 140);  // cost -50 on ground of 10 stops at 0
    TDoodle& sleeping = Add(0, 260, 260);
    sleeping.Enabled = 0;
    (void)off;
    (void)flag;
    for (TMapObject* o : scenario->Objects) o->ApplyToMap();

    struct Case {
        int c, r;
        uint8_t cost;
        int16_t height;
    } cases[] = {{1, 1, 210, 30}, {2, 1, 255, 60}, {3, 1, 210, 30}, {1, 2, 210, 30}, {2, 2, 255, 60},
                 {0, 1, 10, 0},   {1, 0, 10, 0},   {1, 3, 10, 0},   {4, 3, 0, 0},    {6, 6, 10, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(Cost(c.c, c.r), c.cost) << c.c << "," << c.r;
        EXPECT_EQ(Height(c.c, c.r), c.height) << c.c << "," << c.r;
    }
}

TEST_F(Doodles, AnimationLoopsRunsOnceOrStandsStill) {
    // A looping doodle advances every second tick and wraps.
    TDoodle& flag = Add(1, 20, 20);
    flag.Frame = 0;
    std::vector<int> frames;
    for (int t = 0; t < 8; ++t) {
        flag.Tick();
        frames.push_back(flag.GetFrame());
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 1, 2, 2, 3, 3, 0}));

    // The same prototype on a one-frame sprite never changes frame.
    TDoodlePrototype still = scenario->DoodlePrototypes[1];
    still.SpriteID = 1;
    TDoodle one(scenario.get());
    one.SetPrototype(&still);
    for (int t = 0; t < 10; ++t) one.Tick();
    EXPECT_EQ(one.Frame, 0);

    // A random start with chance 1 starts at once, runs through its frames once and stops; the
    // base frame of a composition-2 sprite is never shown.
    TDoodlePrototype blink = scenario->DoodlePrototypes[1];
    blink.SpriteID = 3;
    blink.AnimationMode = kDoodleRandomStart;
    blink.TicksPerFrame = 1;
    blink.Chance = 1;
    TDoodle b(scenario.get());
    b.SetPrototype(&blink);
    frames.clear();
    for (int t = 0; t < 4; ++t) {
        b.Tick();
        frames.push_back(b.Frame);
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 0, 1, 0}));
    b.Frame = 2;  // the base frame, or a frame from a damaged record: drawn as 0
    EXPECT_EQ(b.GetFrame(), 0);
}

// Ambient doodle sounds fade with the distance from the view's centre.
class DoodleSounds : public Doodles, public WorldTest::SoundFixture {
protected:
    DoodleSounds() : soundID(EffectID(0)) {}
    // The volume of a doodle whose centre lies that far right of the view's centre (285, 300).
    int32_t VolumeAt(int distance, int32_t volume) {
        TDoodlePrototype p = scenario->DoodlePrototypes[0];
        p.SoundID = soundID;
        p.SoundVolume = volume;
        TDoodle d(scenario.get());
        d.SetPrototype(&p);
        d.X = int16_t(285 + distance);
        d.Y = int16_t(300 + 20);  // the sprite's centre lies 20 pixels above its hot spot
        d.Tick();
        if (d.SoundTrack < 0) return -1;
        int32_t v = sound->Track(d.SoundTrack).Volume;
        sound->StopTrack(d.SoundTrack);
        return v;
    }

    int32_t soundID = 0;
};

TEST_F(DoodleSounds, VolumeFallsOffBeyond150Pixels) {
    EXPECT_EQ(VolumeAt(400, 80), 30);
    EXPECT_EQ(VolumeAt(1000, 80), 0);
    EXPECT_EQ(VolumeAt(100, 120), 120);
    Main::GameSettings.SFXVolume = 50;
    EXPECT_EQ(VolumeAt(0, 80), 40);
    // An SFXVolume from the settings file far past 100: the product does not wrap round.
    Main::GameSettings.SFXVolume = 1 << 30;
    EXPECT_EQ(VolumeAt(100, 80), 858993459);
    EXPECT_EQ(VolumeAt(400, 80), 100);
    Main::GameSettings.SFXVolume = 0;
    EXPECT_EQ(VolumeAt(0, 80), -1);
    Main::GameSettings.SFXVolume = 100;
    scenario->FightRunning = true;
    EXPECT_EQ(VolumeAt(0, 80), -1);
}

TEST_F(DoodleSounds, ATrackFollowsTheViewAndStopsOnRequest) {
    TDoodlePrototype p = scenario->DoodlePrototypes[0];
    p.SoundID = soundID;
    p.SoundVolume = 80;
    TDoodle d(scenario.get());
    d.SetPrototype(&p);
    d.X = 285;
    d.Y = 320;
    d.Tick();
    int track = d.SoundTrack;
    ASSERT_GE(track, sound->FirstEffectTrack());
    EXPECT_EQ(sound->Track(track).Volume, 80);
    scenario->ScrollX = 400;  // the doodle is now 400 pixels left of the centre
    d.Tick();
    EXPECT_EQ(d.SoundTrack, track);
    EXPECT_EQ(sound->Track(track).Volume, 30);
    d.StopSound();
    EXPECT_EQ(d.SoundTrack, -1);
}

TEST(Buildings, CellsGiveBoundsAndHits) {
    TBuilding b(nullptr);
    EXPECT_EQ(b.DisplayName, "Budova");
    EXPECT_TRUE(b.GetBounds().IsEmpty());
    EXPECT_FALSE(b.HitTest(0, 0));
    for (auto [c, r] : {std::pair{3, 2}, {4, 2}, {3, 3}}) b.OwnCells->AddCell(c, r);
    EXPECT_EQ(b.GetBounds(), (Platform::TRect{120, 80, 200, 160}));
    EXPECT_TRUE(b.HitTest(199, 119));
    EXPECT_FALSE(b.HitTest(200, 119));
    EXPECT_FALSE(b.HitTest(170, 150));  // inside the bounds, in the missing cell (4, 3)
    EXPECT_EQ(b.GetSprite(), nullptr);
}

TEST(Buildings, RecordRoundTripTakesTheStoredName) {
    TBuilding b(nullptr);
    b.ID = 1100;
    b.X = 140;
    b.Y = 100;
    b.Name = "Veža mága";
    b.OwnCells->AddCell(3, 2);
    b.EntryCells->AddCell(3, 3);
    b.VisibilityArea->FightBackground = 9;
    std::vector<uint8_t> bytes = Save(b);
    TBuilding copy(nullptr);
    Load(copy, bytes);
    EXPECT_EQ(copy.DisplayName, "Veža mága");
    EXPECT_TRUE(copy.EntryCells->ContainsCell(3, 3));
    EXPECT_EQ(&copy.SightArea(), copy.OwnCells.get());  // an empty visibility area
    EXPECT_EQ(Save(copy), bytes);
}

TEST(Areas, CellsStaySortedAndAreFound) {
    TArea a;
    a.AddCell(3, 1);
    a.AddCell(1, 2);
    a.AddCell(2, 1);
    ASSERT_EQ(a.Cells.Count(), 3);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{a.Cells[0].Column, a.Cells[0].Row},
                                                {a.Cells[1].Column, a.Cells[1].Row},
                                                {a.Cells[2].Column, a.Cells[2].Row}}),
              (std::vector<std::pair<int, int>>{{2, 1}, {3, 1}, {1, 2}}));
    EXPECT_TRUE(a.ContainsCell(1, 2));
    EXPECT_TRUE(a.ContainsCell(3, 1));
    EXPECT_FALSE(a.ContainsCell(1, 1));  // a column of the area in another row
    EXPECT_FALSE(a.ContainsCell(2, 2));

    TArea two;
    two.AddCell(0, 0);
    two.AddCell(2, 0);
    EXPECT_EQ(two.FindNearestCell(1, 0), 0);  // equal distances: the first wins
    EXPECT_EQ(two.FindNearestCell(2, 5), 1);
    EXPECT_EQ(TArea().FindNearestCell(1, 1), -1);

    EXPECT_TRUE(a.LiesWithin(4, 3));
    EXPECT_FALSE(a.LiesWithin(3, 3));
    a.AddCell(-1, 0);
    EXPECT_FALSE(a.LiesWithin(10, 10));
}

TEST(Areas, RecordRoundTripAndDamage) {
    TArea a;
    a.ID = 42;
    a.FightBackground = 7;
    a.AddCell(5, 1);
    a.AddCell(2, 2);
    std::vector<uint8_t> bytes = Save(a);
    ASSERT_EQ(bytes.size(), 16u + 8u);
    TArea copy;
    Load(copy, bytes);
    EXPECT_EQ(copy.FightBackground, 7);
    EXPECT_EQ(Save(copy), bytes);

    std::vector<uint8_t> negative = bytes;
    negative[8] = 0xFF, negative[9] = 0xFF, negative[10] = 0xFF, negative[11] = 0xFF;
    EXPECT_EQ(TestSupport::MessageOf([&] { Load(copy, negative); }), "Invalid data.");
    std::vector<uint8_t> badTag = bytes;
    badTag[4] = 'L';
    EXPECT_EQ(TestSupport::MessageOf([&] { Load(copy, badTag); }), "Invalid data.");
    // Cells out of order would make every later search answer wrongly.
    std::vector<uint8_t> unsorted = bytes;
    std::swap_ranges(unsorted.begin() + 12, unsorted.begin() + 16, unsorted.begin() + 16);
    EXPECT_EQ(TestSupport::MessageOf([&] { Load(copy, unsorted); }), "Invalid data.");
}

}  // namespace
