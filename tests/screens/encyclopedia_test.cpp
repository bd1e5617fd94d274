// The creature encyclopedia over player 1's bestiary: its categories, pages, keys, statistics
// and the rest of a long description.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "common/toolkit_harness.h"
#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "engine/dx_button.h"
#include "screens/encyclopedia.h"
#include "session/hotkeys.h"
#include "world/player.h"
#include "world/support/map_fixture.h"

using Platform::TRect;
using namespace GameData;
using Main::TCreaturePediaWindow;

namespace {

// Opens the encyclopedia window on a handful of made-up creatures and checks what it shows after
// each key. Kind adds a prototype to a global data object owned by the test, Seen enters IDs into
// player 1's bestiary, and Open builds the window from both, so the tests call it last. The final
// test needs no window and checks the text helpers alone.
constexpr int kPageDown = 0x22, kPageUp = 0x21, kF1 = 0x70, kF2 = 0x71, kF3 = 0x72, kEnd = 0x23;

class Encyclopedia : public ::testing::Test {
protected:
    ToolkitTest::Harness ui;
    Data2::TGlobalData data{Data2::TGlobalData::EmptyTag{}};
    // Read while the fixture is constructed, before SetUp points the global at data, so TearDown
    // can put the former value back.
    Data2::TGlobalData* saved = Data2::GlobalData;
    std::unique_ptr<TScenario> scenario = MapTest::MakeScenario(8, 8);

    void SetUp() override {
        Data2::GlobalData = &data;
        for (int i = 0; i < 2; ++i) scenario->Players.Add(new TPlayer(scenario.get()));
    }
    void TearDown() override { Data2::GlobalData = saved; }

    void Kind(int32_t id, int16_t type, int32_t picture = 100) {
        data.UnitPrototypes.SetLength(data.UnitPrototypes.Count() + 1);
        // Taken after SetLength, since growing the array may move its elements.
        TUnitPrototype& p = data.UnitPrototypes[data.UnitPrototypes.Count() - 1];
        p = TUnitPrototype{};
        p.ID = id;
        p.UnitType = type;
        p.EncyclopediaPicture = picture;
        std::snprintf(p.Name, sizeof p.Name, "Tvor %d", int(id));
    }
    void Seen(std::initializer_list<int32_t> ids) {
        for (int32_t id : ids) scenario->Players[1]->SeenPrototypes.Add(id);
    }
    TCreaturePediaWindow* Open() {
        auto* w = new TCreaturePediaWindow(ui.system.get(), scenario.get());
        w->Show();
        ui.Tick();
        return w;
    }
};

TEST_F(Encyclopedia, OpensOnTheFirstCategoryWithCreaturesAndLeavesOutWhatItCannotShow) {
    Kind(1, 1);
    Kind(2, 4);
    Kind(3, 2, 0);  // no picture
    // ID 77 has no prototype and 3 has no picture, so both are left out. Type 2 is thereby left
    // without a creature, and the window opens on the second category.
    Seen({2, 1, 3, 77});
    TCreaturePediaWindow* w = Open();
    EXPECT_EQ(w->Current, Main::kHumans);
    EXPECT_EQ(w->Categories[Main::kAnimalsAndMonsters].Items.size(), 0u);
    EXPECT_FALSE(w->CategoryButtons[Main::kAnimalsAndMonsters]->IsEnabled());
    ui.KeyDown(kF1);
    EXPECT_EQ(w->Current, Main::kHumans);
    ui.KeyDown(kF3);
    EXPECT_EQ(w->Current, Main::kUndead);
    EXPECT_EQ(w->Shown()->ID, 2);
    // Page 1 of 1: no page buttons, and the keys do nothing.
    EXPECT_FALSE(w->NextButton->IsVisible());
    EXPECT_FALSE(w->PreviousButton->IsVisible());
    ui.KeyDown(kPageDown);
    EXPECT_EQ(w->Categories[Main::kUndead].Page, 0);
}

TEST_F(Encyclopedia, PagesTurnWithinACategoryAndEachCategoryKeepsItsPage) {
    Kind(1, 2);
    Kind(2, 2);
    Kind(3, 2);
    Kind(4, 1);
    Seen({1, 2, 3, 4});
    TCreaturePediaWindow* w = Open();
    EXPECT_EQ(w->Current, Main::kAnimalsAndMonsters);
    ui.KeyDown(kPageDown);
    EXPECT_EQ(w->Shown()->ID, 2);
    EXPECT_TRUE(w->PreviousButton->IsVisible());
    ui.KeyDown(kPageDown);
    ui.KeyDown(kPageDown);  // the last page: stays
    EXPECT_EQ(w->Shown()->ID, 3);
    EXPECT_FALSE(w->NextButton->IsVisible());
    ui.KeyDown(kF2);
    EXPECT_EQ(w->Shown()->ID, 4);
    ui.KeyDown(kF1);
    EXPECT_EQ(w->Shown()->ID, 3);  // back where it was
    ui.KeyDown(kPageUp);
    EXPECT_EQ(w->Shown()->ID, 2);
    // With Ctrl a key is not the encyclopedia's.
    uint32_t key = kEnd;
    // Without the check for Ctrl this would jump to creature 3, as the plain End key does right
    // after.
    w->OnKeyDown(key, DXWin::ssCtrl);
    EXPECT_EQ(w->Shown()->ID, 2);
    ui.KeyDown(kEnd);
    EXPECT_EQ(w->Shown()->ID, 3);
}

TEST_F(Encyclopedia, WithNothingSeenItShowsNothingAndStillCloses) {
    TCreaturePediaWindow* w = Open();
    EXPECT_EQ(w->Shown(), nullptr);
    for (auto* b : w->CategoryButtons) EXPECT_FALSE(b->IsEnabled());
    EXPECT_FALSE(w->NextButton->IsVisible());
    EXPECT_FALSE(w->PreviousButton->IsVisible());
    ui.Press(400, 300, DXWin::mbRight);
    EXPECT_EQ(w->ModalResult, 1);
}

TEST(EncyclopediaText, StatisticsAndTheRestOfALongDescription) {
    EXPECT_EQ(Main::CreatureStatValue(1, TUnitStat{0, 10, 2, 3}), "10 + 2/3");
    // The part after the plus sign needs both of its numbers; with either at zero the bare 10
    // remains.
    EXPECT_EQ(Main::CreatureStatValue(1, TUnitStat{0, 10, 2, 0}), "10");
    EXPECT_EQ(Main::CreatureStatValue(7, TUnitStat{0, 10, 2, 3}), "14 + 2/3");
    EXPECT_EQ(Main::CreatureStatValue(1, TUnitStat{0, 10, 0, 3}), "10");
    // The stub without its three dots is what already fitted on the page. The rest starts behind
    // it, with leading spaces and line breaks skipped.
    EXPECT_EQ(Main::DescriptionOverflow("Veľký vlk\r beží lesom.", "Veľký..."), "vlk\r beží lesom.");
    EXPECT_EQ(Main::DescriptionOverflow("Vlk\r\n beží", "Vlk..."), "beží");
    EXPECT_EQ(Main::DescriptionOverflow("Vlk", ".."), "Vlk");  // a stub shorter than its dots
}

}  // namespace
