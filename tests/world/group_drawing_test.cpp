/*
 * Checks how a group of units is turned into pictures: the sprite and frame its state selects, the
 * rectangles it covers, the numbers made from its wounds, and what its marker and overlay passes
 * paint. Each test builds a small world, and those that touch interface art fill the sprite table
 * with flat sprites whose colour encodes their position. The drawing tests then read single pixels
 * back from an offscreen surface, so one value tells which sprite, frame or badge cell landed
 * there. The table holds bare pointers, so the art has to stay alive for as long as the group is
 * asked to draw.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "common/headless_display.h"
#include "engine/pixel_rows.h"
#include "support/small_world.h"

using namespace GameData;
using Platform::TRect;
using WorldTest::MakeSprite;
using WorldTest::SmallWorld;
using WorldTest::StandInDefinitions;

namespace {

// The marker sprites' transparent colour. No marker is painted in it, so a marker pixel cannot
// vanish by accident.
constexpr uint16_t Key = 0xF81F;
constexpr int BadgeW = 12, BadgeH = 10;

// Copies the two bytes of one 16-bit pixel, so neither the type nor the alignment of the surface
// memory matters. Coordinates are not checked here; callers keep them inside the surface they
// created.
uint16_t Pixel(Platform::Surface& s, int x, int y) {
    uint16_t v;
    std::memcpy(&v, s.PixelAt(x, y), 2);
    return v;
}

// Gives each badge cell its own colour: column 2 of row 0 is 0x1002, column 0 of row 4 is 0x1040.
// Codes stay distinct as long as there are at most 16 columns.
uint16_t BadgeColor(int column, int row) { return uint16_t(0x1000 + row * 16 + column); }

// Interface sprites the overlay uses: corners, markers, camps and the badge sheet.
struct OverlayArt {
    OverlayArt() {
        // The cell size must agree with the sheet built at 1111 below, 3 x 5 cells or 36 x 50
        // pixels; otherwise a badge would be cut across two colours.
        definitions.Get().BadgeCellWidth = BadgeW;
        definitions.Get().BadgeCellHeight = BadgeH;
        // Positions 1 to 4 are top left, top right, bottom left and bottom right, in colours
        // 0x2001 to 0x2004.
        for (int corner = 1; corner <= 4; ++corner)
            Set(corner, MakeSprite(6, 6, [corner](int, int) { return uint16_t(0x2000 + corner); }));
        // One marker for each player index 0 to 4, at positions 5 to 9. The hot spot is the middle
        // of the 48 x 24 picture, which centres the marker on the group's position.
        for (int p = 0; p < 5; ++p) {
            auto marker = MakeSprite(48, 24, [p](int, int) { return uint16_t(0x3000 + p * 0x100); }, Key, 4);
            marker->HotX = 24;
            marker->HotY = 12;
            Set(5 + p, std::move(marker));
        }
        // Two runs of five camp variants: the standing camp from 1034, and from 1039 a six-frame
        // animation used both for unfolding and for folding.
        for (int v = 0; v < 5; ++v) {
            Set(1034 + v, MakeSprite(40, 40, [v](int, int) { return uint16_t(0x4000 + v); }));
            Set(1039 + v, MakeSprite(40, 40, [v](int, int) { return uint16_t(0x4100 + v); }, Gfx::NoColorKey, 6));
        }
        Set(1111, MakeSprite(3 * BadgeW, 5 * BadgeH, [](int x, int y) { return BadgeColor(x / BadgeW, y / BadgeH); }));
    }
    // The pointer is stored before the sprite is moved into the list. Moving a unique_ptr leaves
    // the sprite itself in place, so the table entry stays good even when the vector grows.
    void Set(int position, std::unique_ptr<Gfx::TSprite> sprite) {
        definitions.Get().InterfaceSprites[position] = sprite.get();
        sprites.push_back(std::move(sprite));
    }
    Gfx::TSprite* At(int position) { return definitions.Get().InterfaceSprites[position]; }
    StandInDefinitions definitions;
    std::vector<std::unique_ptr<Gfx::TSprite>> sprites;
};

// Distinct stand-ins for a unit's map sprites by set and facing; never drawn.
struct UnitArt {
    // Fills every facing of the four map sets with an empty sprite of its own. Tests compare
    // addresses only, so this object must outlive the calls that return them.
    explicit UnitArt(TUnit& unit) {
        for (int set : {ussMapStanding, ussMapDying, ussMapWalking, ussMapCasting})
            for (int facing = 0; facing < 8; ++facing) {
                sprites.push_back(std::make_unique<Gfx::TSprite>(0));
                unit.Sprites.Sets[set][facing] = sprites.back().get();
            }
    }
    std::vector<std::unique_ptr<Gfx::TSprite>> sprites;
};

}  // namespace

TEST(GroupDrawing, SpriteAndFrameByState) {
    SmallWorld world(8, 8);
    OverlayArt art;
    TUnit* unit = world.NewUnit();
    UnitArt unitArt(*unit);
    TGroup* group = world.AddGroup(1, 2, 2, {unit});
    // Facing picks the entry within a unit's set. The camp variant is an offset into the camp
    // runs: 1034 + 2 = 1036 standing, 1039 + 2 = 1041 unfolding or folding.
    group->Facing = 3;
    group->CampVariant = 2;
    const auto& sets = unit->Sprites.Sets;
    struct Case {
        uint8_t state, command;
        int32_t deployment;
        int16_t hitPoints;
        Gfx::TSprite* expected;
        int32_t frame;  // of a group whose own frame is 3
    };
    // The dying set wins over walking and camp art: the dying state, a die command or a leader at
    // 0 hit points each select it. A first turning step still shows the standing set, the next
    // step the walking one.
    const Case cases[] = {
        {kGroupIdle, kGroupCommandNone, kDeploymentPacked, 10, sets[ussMapStanding][3], 3},
        {kGroupTurningFirstStep, kGroupCommandNone, kDeploymentPacked, 10, sets[ussMapStanding][3], 3},
        {kGroupTurningNextStep, kGroupCommandNone, kDeploymentPacked, 10, sets[ussMapWalking][3], 3},
        {kGroupWalking, kGroupCommandNone, kDeploymentPacked, 10, sets[ussMapWalking][3], 3},
        {kGroupCasting, kGroupCommandNone, kDeploymentPacked, 10, sets[ussMapCasting][3], 3},
        {kGroupIdle, kGroupCommandNone, kDeploymentCamp, 10, art.At(1036), 3},
        {kGroupIdle, kGroupCommandNone, kDeploymentUnfolding, 10, art.At(1041), 3},
        {kGroupIdle, kGroupCommandNone, kDeploymentFolding, 10, art.At(1041), 3},
        // Dying: while the leader still lives and the group stands packed, the first frame.
        {kGroupDying, kGroupCommandNone, kDeploymentPacked, 10, sets[ussMapDying][3], 0},
        {kGroupIdle, kGroupCommandDie, kDeploymentPacked, 10, sets[ussMapDying][3], 0},
        {kGroupWalking, kGroupCommandDie, kDeploymentPacked, 10, sets[ussMapDying][3], 3},
        {kGroupDying, kGroupCommandNone, kDeploymentCamp, 10, sets[ussMapDying][3], 3},
        {kGroupDying, kGroupCommandNone, kDeploymentPacked, 0, sets[ussMapDying][3], 3},
        {kGroupIdle, kGroupCommandNone, kDeploymentCamp, 0, sets[ussMapDying][3], 3},
    };
    for (const Case& c : cases) {
        group->State = c.state;
        group->Command = c.command;
        group->DeploymentState = c.deployment;
        unit->Stats.HitPoints.Value = c.hitPoints;
        // Set anew for every case, so an expected 0 can only come from GetFrame choosing the first
        // frame itself.
        group->Frame = 3;
        EXPECT_EQ(group->GetSprite(), c.expected) << int(c.state) << " " << int(c.command) << " " << c.deployment;
        EXPECT_EQ(group->GetFrame(), c.frame) << int(c.state) << " " << int(c.command) << " " << c.deployment;
    }
    group->Units[0] = nullptr;  // no leader: nothing to draw
    EXPECT_EQ(group->GetSprite(), nullptr);
    group->Units[0] = unit;
}

TEST(GroupDrawing, BoundsAndMarker) {
    SmallWorld world(8, 8, 5);
    OverlayArt art;
    TGroup* group = world.AddGroup(3, 2, 3);  // at (100, 140)
    // A packed group reaches 20 pixels to each side of its centre. Right and bottom are exclusive,
    // hence 121 and not 120.
    EXPECT_EQ(group->GetBounds(), (TRect{80, 120, 121, 161}));
    EXPECT_EQ(group->GetSelectionBounds(), (TRect{76, 128, 124, 152}));  // the marker round its hot spot
    EXPECT_EQ(group->GetMarkerSprite(), art.At(8));
    group->PlayerIndex = 9;  // no such player: the first marker
    EXPECT_EQ(group->GetMarkerSprite(), art.At(5));
    group->PlayerIndex = 3;
    group->DeploymentState = kDeploymentCamp;
    // A camp reaches 60 pixels each way, three cells across, and is selected by these bounds
    // instead of by a marker.
    EXPECT_EQ(group->GetBounds(), (TRect{40, 80, 161, 201}));
    EXPECT_EQ(group->GetSelectionBounds(), group->GetBounds());
    group->DeploymentState = kDeploymentPacked;
    // With no marker sprite there is nothing to measure, and the selection rectangle comes back
    // empty.
    art.definitions.Get().InterfaceSprites[8] = nullptr;
    EXPECT_EQ(group->GetSelectionBounds(), TRect{});
}

TEST(GroupDrawing, MarkerUnderASelectedPackedGroupCornersRoundASelectedCamp) {
    TestSupport::HeadlessDisplay display;
    SmallWorld world(8, 8);
    OverlayArt art;
    TGroup* group = world.AddGroup(0, 2, 2, {world.NewUnit(), world.NewUnit(), world.NewUnit()});  // at (100, 100)
    auto target = display.Framework().CreateOffscreenSurface(400, 300);
    const TRect clip{0, 0, 400, 300};
    // Clears the surface first, so no pixel of an earlier state survives into the next check, then
    // paints the marker and the overlay over it.
    auto draw = [&] {
        D3DFrame::ClearSurface(target.get());
        group->DrawMarkerOnSurface(target.get(), 0, clip, 0);
        group->DrawOverlayOnSurface(target.get(), 0, clip, 0);
    };

    draw();  // not selected: the badge only
    EXPECT_EQ(Pixel(*target, 100, 100), 0);
    // The neutral side's three units: column 2, row 0, at the bottom-left corner of the bounds.
    EXPECT_EQ(Pixel(*target, 80, 120), BadgeColor(2, 0));
    // The 12 x 10 badge covers x 80 to 91 and y 111 to 120, so this is its top right pixel and
    // (80, 110) lies just above it.
    EXPECT_EQ(Pixel(*target, 91, 111), BadgeColor(2, 0));
    EXPECT_EQ(Pixel(*target, 80, 110), 0);

    group->Selected = 1;
    world.Scenario().TickCounter = 25;  // frame 2 of 4
    draw();
    // Player 0's marker starts at 0x3000 and each frame adds 0x0841, so frame 2 reads 0x4082.
    EXPECT_EQ(Pixel(*target, 100, 100), uint16_t(0x3000 + 2 * 0x0841));
    EXPECT_EQ(Pixel(*target, 80, 80), 0);  // no corners

    group->DeploymentState = kDeploymentCamp;
    draw();
    EXPECT_EQ(Pixel(*target, 100, 100), 0);  // no marker under a camp
    EXPECT_EQ(Pixel(*target, 40, 40), 0x2001);
    EXPECT_EQ(Pixel(*target, 160, 40), 0x2002);
    EXPECT_EQ(Pixel(*target, 160, 160), 0x2004);
    EXPECT_EQ(Pixel(*target, 40, 160), BadgeColor(2, 0));  // the badge over the bottom-left corner
    Gfx::TSprite* sheet = art.At(1111);
    // Taking the sheet away drops the badge and uncovers the corner that was painted beneath it.
    art.definitions.Get().InterfaceSprites[1111] = nullptr;
    draw();
    EXPECT_EQ(Pixel(*target, 40, 160), 0x2003);
    art.definitions.Get().InterfaceSprites[1111] = sheet;

    // The owner's colour chooses the row; the unit count the column.
    group->DeploymentState = kDeploymentPacked;
    group->Selected = 0;
    group->PlayerIndex = 2;
    world.Player(2).Color = 4;
    // One unit is left, which selects column 0, as three units selected column 2.
    group->Units[1] = group->Units[2] = nullptr;
    draw();
    EXPECT_EQ(Pixel(*target, 85, 115), BadgeColor(0, 4));
}

TEST(GroupDrawing, BarsOfTheViewersOwnGroups) {
    TestSupport::HeadlessDisplay display;
    SmallWorld world(8, 8);
    OverlayArt art;
    // The maxima combine differently: hit points add up, 10 + 30 = 40, while action points take
    // the smaller of 8 and 4.
    TUnit* a = world.NewUnit(2, 10, 8, 0);
    TUnit* b = world.NewUnit(2, 30, 4, 0);
    TGroup* group = world.AddGroup(1, 2, 2, {a, b});  // bounds (80, 80) - (121, 121)
    a->Stats.HitPoints.Value = 4;                    // 4 + 16 of 40: half
    b->Stats.HitPoints.Value = 16;
    a->Stats.ActionPoints.Value = 2;                 // the fewest of the fewest maxima: 2 of 4
    auto target = display.Framework().CreateOffscreenSurface(400, 300);
    const TRect clip{0, 0, 400, 300};
    const uint16_t black = 0, hpBack = Gfx::PackRGB565(0x7B504B), hpFill = Gfx::PackRGB565(0xF7A096);
    const uint16_t apBack = Gfx::PackRGB565(0x5B7F4F), apFill = Gfx::PackRGB565(0xB6FF9F);
    const uint16_t manaBack = Gfx::PackRGB565(0x4E537E), manaFill = Gfx::PackRGB565(0x9DA7FC);
    auto draw = [&] {
        Platform::BltFx fx;
        // A background that is not black, so a black frame pixel can be told from one that was
        // never painted.
        fx.fillColor = 0x1111;
        target->Blt(nullptr, nullptr, nullptr, Platform::BLT_COLORFILL, &fx);
        group->DrawOverlayOnSurface(target.get(), 0, clip, 0);
    };
    // Bars from x = 80 + 12 to 121: 29 wide, fills of up to 28; rows from the bottom 121.
    draw();
    EXPECT_EQ(Pixel(*target, 100, 112), 0x1111) << "another player's group shows no bars";

    world.Scenario().ViewingPlayer = &world.Player(1);
    draw();
    EXPECT_EQ(Pixel(*target, 100, 111), black);    // hit points: frame row 111
    EXPECT_EQ(Pixel(*target, 105, 112), hpFill);   // 28 x 1/2 = 14: x 92 .. 105
    EXPECT_EQ(Pixel(*target, 106, 112), hpBack);
    EXPECT_EQ(Pixel(*target, 120, 112), black);    // the frame's right edge
    // The bars overlap by one row: frames at 111 and 114 enclose the hit points, and the action
    // points begin at 115.
    EXPECT_EQ(Pixel(*target, 100, 114), black);    // shared by both frames
    EXPECT_EQ(Pixel(*target, 105, 115), apFill);   // action points: 2 of 4
    EXPECT_EQ(Pixel(*target, 106, 115), apBack);
    EXPECT_EQ(Pixel(*target, 100, 118), 0x1111);   // no mana among them: no third bar

    // Only this unit has mana. The other one's maximum of 0 does not pull the bar down, and the
    // third bar appears.
    b->Stats.Mana = {3, 12, 0, 0};
    draw();
    EXPECT_EQ(Pixel(*target, 98, 118), manaFill);  // 28 x 3/12 = 7: x 92 .. 98
    EXPECT_EQ(Pixel(*target, 99, 118), manaBack);

    // Every unit marked to stay: nothing to measure, the bars stand empty.
    group->SplitMarks[0] = group->SplitMarks[1] = 1;
    draw();
    EXPECT_EQ(Pixel(*target, 92, 112), hpBack);
    EXPECT_EQ(Pixel(*target, 92, 115), apBack);
    EXPECT_EQ(Pixel(*target, 100, 111), black);
    EXPECT_EQ(Pixel(*target, 100, 118), 0x1111);
    // A unit whose maximum is 0 measures nothing either.
    group->SplitMarks[0] = group->SplitMarks[1] = 0;
    a->Stats.ActionPoints = {0, 0, 0, 0};
    b->Stats.ActionPoints = {0, 0, 0, 0};
    draw();
    EXPECT_EQ(Pixel(*target, 92, 115), apBack);
}

TEST(GroupDrawing, WoundsOfOneAgeMakeOneNumber) {
    SmallWorld world(8, 8);
    TUnit* a = world.NewUnit();
    TUnit* b = world.NewUnit();
    TGroup* group = world.AddGroup(1, 2, 2, {a, b});
    auto wounds = [](TUnit* u, std::vector<TWoundInfo> list) {
        u->Wounds.SetLength(int(list.size()));
        for (size_t i = 0; i < list.size(); ++i) u->Wounds[int(i)] = list[i];
    };
    // Oldest first in each unit's list.
    wounds(a, {{5, 30}, {7, 10}});
    wounds(b, {{4, 50}, {3, 10}, {2, 10}});
    auto numbers = group->GetDamageNumbers();
    ASSERT_EQ(numbers.size(), 3u);
    // The numbers come out with ages 10, 50, 30, which is neither age order nor the order of the
    // units. It fits a walk from the last unit to the first, newest wound first, adding to a
    // number whose age is already listed.
    EXPECT_EQ(numbers[0].Damage, 12);  // one blow on both: 7 + 3 + 2
    EXPECT_EQ(numbers[0].Age, 10);
    EXPECT_EQ(numbers[1].Damage, 4);
    EXPECT_EQ(numbers[1].Age, 50);
    EXPECT_EQ(numbers[2].Damage, 5);
    EXPECT_EQ(numbers[2].Age, 30);
    wounds(a, {});
    wounds(b, {});
    EXPECT_TRUE(group->GetDamageNumbers().empty());
}
