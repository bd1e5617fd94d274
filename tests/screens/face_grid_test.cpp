// The face grid's geometry and scrolling, and what the offer list box makes of its offers: the
// school frames, the skill titles, the row colours and the pulse of a hovered row's outline.
#include <gtest/gtest.h>

#include <vector>

#include "common/toolkit_harness.h"
#include "engine/scroll_bar.h"
#include "platform/codepage.h"
#include "screens/face_grid.h"
#include "screens/merchant_offer_list.h"
#include "widgets/sprite_button.h"
#include "world/unit.h"
#include "world/unit_globals.h"

using Main::TFaceControl;
using Platform::TRect;

namespace {

// A cell is 94 wide and 130 high. Its width counts all columns, while its height counts at most
// MaxVisibleRows rows, so nine rows still give a grid four cells high.
TEST(FaceGrid, OnlyTheFaceSquaresAnswerAndOnlyVisibleRowsAreDrawn) {
    TFaceControl grid(nullptr, nullptr);
    grid.Columns = 3;
    grid.RowCount = 0;
    grid.MaxVisibleRows = 4;
    grid.UpdateSize();
    EXPECT_EQ(grid.Height, 0);
    std::vector<std::pair<int, int>> drawn;
    // The callback appends to one list across both Draw calls. The later count of 12 (4 rows by 3
    // columns) therefore also relies on the empty grid having drawn nothing.
    grid.OnDrawCell = [&](int row, int column, const TRect&, Platform::Surface*) { drawn.push_back({row, column}); };
    grid.Draw(nullptr, TRect{});
    EXPECT_TRUE(drawn.empty());

    grid.RowCount = 9;
    grid.UpdateSize();
    EXPECT_EQ(grid.Width, 3 * 94);
    EXPECT_EQ(grid.Height, 4 * 130);
    grid.Draw(nullptr, TRect{100, 50, 0, 0});
    ASSERT_EQ(drawn.size(), 12u);
    EXPECT_EQ(drawn.back(), (std::pair<int, int>{3, 2}));

    struct Case {
        int x, y, firstRow, column, row;
    };
    // The hits put the face at x 9 to 88 and y 11 to 90 of its cell, 80 pixels each way. In the
    // scrolled case, 238 / 94 gives column 2, and 440 / 130 gives shown row 3, which plus first
    // row 5 is row 8.
    const Case cases[] = {
        {9, 11, 0, 0, 0},       // the face square's corner
        {88, 90, 0, 0, 0},      // its last pixel
        {89, 50, 0, -1, -1},    // the margin to its right
        {50, 8, 0, -1, -1},     // above it
        {50, 100, 0, -1, -1},   // below it, where the name goes
        {94 + 9, 130 + 11, 0, 1, 1},
        {2 * 94 + 50, 3 * 130 + 50, 5, 2, 8},  // scrolled by five rows
        {50, 4 * 130 + 50, 0, -1, -1},         // a fifth row is not shown
    };
    for (const Case& c : cases) {
        // Left uninitialised on purpose: CellAt has to write both, with -1 in each on a miss.
        int column, row;
        grid.CellAt(c.x, c.y, c.firstRow, column, row);
        EXPECT_EQ(column, c.column) << c.x << "," << c.y;
        EXPECT_EQ(row, c.row) << c.x << "," << c.y;
    }
}

TEST(FaceGrid, TheWheelMovesItsShownBarByOneRow) {
    ToolkitTest::Harness ui;
    auto* window = new DXWin::TDXWindow(ui.system.get(), DXWin::cfVisible, 0);
    window->SetBounds(TRect{0, 0, 800, 600});
    auto* grid = new TFaceControl(window, window);
    grid->Columns = 1;
    grid->RowCount = 6;
    grid->MaxVisibleRows = 4;
    grid->UpdateSize();
    auto* bar = new Main::TSpriteScrollBar(window, true, 15, 30);
    bar->SetBounds(TRect{100, 0, 115, 400});
    // Six rows less the four visible leave two steps of scrolling.
    bar->Maximum = 2;
    grid->ScrollBar = bar;
    // This point lies inside the single 94-pixel column and left of the bar at x 100, so the wheel
    // turns over the grid and not over the bar.
    ui.MoveMouse(40, 40);
    ui.Wheel(40, 40, -120);
    ui.Wheel(40, 40, -120);
    ui.Wheel(40, 40, -120);
    EXPECT_EQ(bar->Position, 2);  // held at its end
    EXPECT_EQ(grid->FirstRow(), 2);
    ui.Wheel(40, 40, 120);
    EXPECT_EQ(bar->Position, 1);
    // The hidden bar keeps its position of 1, yet FirstRow falls back to 0, so a grid without a
    // shown bar starts at its top.
    bar->Hide();
    ui.Wheel(40, 40, 120);
    EXPECT_EQ(bar->Position, 1);  // a hidden bar is not moved
    EXPECT_EQ(grid->FirstRow(), 0);
}

TEST(OfferList, SchoolFramesTitlesAndPulse) {
    // Each pair brackets a school's first and last index. The first three schools take 12 slots
    // each; the last takes the remaining 28, so a plain division by 12 would be wrong from 48 on.
    const std::pair<int, int> frames[] = {{0, 0}, {11, 0}, {12, 1}, {23, 1}, {24, 2}, {35, 2}, {36, 3}, {63, 3}};
    for (auto [index, frame] : frames) EXPECT_EQ(Main::SchoolFrameOfOffer(index), frame) << index;

    // Titles are compared byte for byte in code page 1250, so the UTF-8 literal has to be
    // converted first.
    const std::string level = Platform::Utf8ToCp1250("Úroveň");
    EXPECT_EQ(Main::SkillOfferTitle("Strelba", 2, 3), "Strelba(" + level + ": 2 AB: 3)");
    EXPECT_EQ(Main::SkillOfferTitle("Strelba", 0, 3), "Strelba(AB: 3)");
    EXPECT_EQ(Main::SkillOfferTitle("Strelba", 2, 0), "Strelba(" + level + ": 2)");
    EXPECT_EQ(Main::SkillOfferTitle("Strelba", 0, 0), "Strelba");

    // k = 255 - |tick mod 150 - 75|: 180 at tick 0, 255 at tick 75.
    EXPECT_EQ(Main::PulsedColor(0x0083E9, 0), uint32_t((0x83 * 180 / 170) << 8 | std::min(255, 0xE9 * 180 / 170)));
    // At the peak each channel is 128 * 255 / 170 = 192, which is 0xC0.
    EXPECT_EQ(Main::PulsedColor(0x808080, 75), 0xC0C0C0u);
    EXPECT_EQ(Main::PulsedColor(0x808080, 150), Main::PulsedColor(0x808080, 0));

    // Only positive prices become offers: the zeros and the -5 are skipped, and the entry for 7
    // keeps its slot number 40 although it is second in the list.
    int32_t prices[Main::kOfferSlots] = {};
    prices[3] = 10;
    prices[40] = 7;
    prices[41] = -5;
    Main::TOfferList offers;
    offers.FillFrom(prices);
    ASSERT_EQ(offers.Count, 2);
    EXPECT_EQ(offers.Entries[1].Index, 40);
    EXPECT_EQ(offers.Entries[1].Price, 7);
}

TEST(OfferList, RowColoursSayWhatTheUnitMakesOfAnOffer) {
    Data::TDynamicArray<GameData::TSpellPrototype> spells;
    spells.SetLength(1);
    spells[0] = GameData::TSpellPrototype{};
    spells[0].ID = 5;
    spells[0].Level = 2;
    GameData::TUnitDefinitions definitions;
    definitions.Spells = &spells;
    GameData::SetUnitDefinitions(&definitions);
    GameData::TUnit unit;
    // Spell IDs count down from the top bit, so ID 1 would be bit 63 and ID 5 is bit 59.
    const uint64_t bit = uint64_t(1) << (64 - 5);
    struct Case {
        uint64_t learnable, known;
        int16_t level;
        uint32_t color;
    };
    const Case cases[] = {
        {bit, 0, 2, Main::kOfferLearnable},
        {bit, 0, 1, Main::kOfferLevelTooLow},
        {0, 0, 2, Main::kOfferNotLearnable},
        {bit, bit, 1, Main::kOfferKnown},  // known comes first, whatever the level
        {0, bit, 1, Main::kOfferKnown},
    };
    // One unit serves all cases, so each must set all three values.
    for (const Case& c : cases) {
        unit.Stats.LearnableSpells = c.learnable;
        unit.Stats.KnownSpells = c.known;
        unit.Stats.Level = c.level;
        EXPECT_EQ(Main::SpellOfferColor(unit, 5), c.color);
    }
    // The global points at a local of this test and must be cleared before that local goes out of
    // scope.
    GameData::SetUnitDefinitions(nullptr);
}

}  // namespace
