// The unit panels' effect icons drawn on the headless display.
#include <gtest/gtest.h>

#include <cstring>

#include "common/headless_display.h"
#include "engine/sprite_fixtures.h"
#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "platform/window.h"
#include "world/unit.h"
#include "world/unit_globals.h"

using namespace GameData;

namespace {

class EffectIcons : public ::testing::Test {
protected:
    void SetUp() override {
        spells_.SetLength(1);
        spells_[0].ID = 30;
        spells_[0].IconSprite = 0;  // no icon loaded: only the frame shows
        definitions_.Spells = &spells_;
        SetUnitDefinitions(&definitions_);
    }
    void TearDown() override {
        SetUnitDefinitions(nullptr);
        Data2::GlobalData = nullptr;
    }
    static void Solid(Gfx::TSprite& s, uint16_t colour) {
        SpriteFixtures::Layout(s, 0, 0, 16, 0, 4, 4);
        SpriteFixtures::AddFrame(s, std::vector<uint16_t>(16, colour));
        s.MoveToSurface(false);
    }
    uint16_t At(int x, int y) {
        uint16_t v;
        std::memcpy(&v, display_.Framework().GetBackBuffer()->PixelAt(x, y), 2);
        return v;
    }
    TestSupport::HeadlessDisplay display_;
    Data::TDynamicArray<TSpellPrototype> spells_;
    TUnitDefinitions definitions_;
};

}  // namespace

TEST_F(EffectIcons, OwnIconsAndSpellFramesLandInTheirSquares) {
    Gfx::TSprite own, frame;
    Solid(own, 0x1234);
    Solid(frame, 0x0F0F);
    Data2::TGlobalData global{Data2::TGlobalData::EmptyTag{}};
    global.InterfaceSprites[1134] = &frame;  // the school of spells 24 .. 35
    Data2::GlobalData = &global;

    TUnit unit;
    auto* a = new TAfterEffect;
    a->Icon = &own;
    a->TurnsLeft = 1;
    unit.AddEffect(a);
    auto* b = new TAfterEffect;
    b->EffectID = 30;
    b->TurnsLeft = 1;
    unit.AddEffect(b);

    unit.DrawEffectIcons(display_.Framework().GetBackBuffer().get(), 0, 0, nullptr);
    EXPECT_EQ(At(10, 60), 0x1234);  // first square: x 6 .. 21, y 58 .. 73
    EXPECT_EQ(At(30, 56), 0x0F0F);  // frame around the second square, 20 .. 41 by 55 .. 76
    EXPECT_EQ(At(30, 65), 0x0F0F);  // the spell's icon is not loaded: the frame shows through
    EXPECT_EQ(At(45, 60), 0);       // nothing beyond
    unit.Effects[0]->Icon = nullptr;
}
