// The adventure-map screen on the sample data, drawn headless as the player sees it: the map
// window with a selected group, the path to the hovered cell and the click marker, the minimap,
// the group panel and the command pad; then the spell book, the diary and a talk page over it. The
// pictures go beside the build as PNG files for looking at; the checks read where each window must
// have painted. A group is walked across the map by clicks as the player would.
#include "../../tools/mkdata/draw/image_file.cpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ai/ai_handler_maker.h"
#include "common/game_screens.h"
#include "common/headless_display.h"
#include "common/sample_data.h"
#include "common/toolkit_harness.h"
#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "definitions/main_data.h"
#include "foundation/archive.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "session/command_pad.h"
#include "session/diary.h"
#include "session/game.h"
#include "session/group_panel.h"
#include "session/map_window.h"
#include "session/minimap_window.h"
#include "session/spell_book.h"
#include "session/talk_dialog.h"
#include "session/unit_panel.h"
#include "screens/fight_dialog.h"
#include "screens/unit_detail.h"
#include "widgets/game_choice.h"
#include "world/fog.h"
#include "world/group.h"
#include "world/player.h"
#include "world/scenario.h"
#include "world/unit.h"

using namespace Main;
using namespace GameData;

namespace {

std::string Cp(const char* utf8) { return Platform::Utf8ToCp1250(utf8); }

class MapScreen : public ::testing::Test {
protected:
    void SetUp() override {
        display = std::make_unique<TestSupport::HeadlessDisplay>(Platform::DefaultDisplayDrivers(), true);
        savedPath_ = Data::DataPath;
        Data::DataPath = TestSupport::SampleDataFolder();
        Data2::OpenArchives();
        Data2::CreateMainData();
        Data2::CreateGlobalData();
        Game = &game;
        SetCurrentPlayerColorSource([this]() -> std::optional<uint32_t> { return game.GetCurrentPlayerColor(); });
        InitHotKeys(game.HotKeys);
        scenario = new TScenario(0, AIHandler::MakeAIHandler);
        scenario->LoadFromArchive(*Data2::ScenarioArchive, "standalone.scn");
        game.Scenario.reset(scenario);
        for (int i = 0; i < scenario->Players.Count(); ++i)
            scenario->Players[i]->Controller = i == 1 ? kControllerHuman : kControllerComputer;
        scenario->ViewingPlayer = scenario->Players[1];
        scenario->CurrentPlayerIndex = 1;
        scenario->Day = 3;
        scenario->UpdateAllFog();
        game.MapWindow.Reset(new TMapWindow(h.system.get()));
        game.MiniMap.Reset(new TSmallMapWindow(h.system.get()));
        game.CommandPad.Reset(new TButtonWindow(h.system.get()));
        game.GroupPanel.Reset(new TGroupInfoWindow(h.system.get()));
        game.AttachScenario(scenario);
        game.ShowWindows();
        group = FirstOwnGroup();
        ASSERT_NE(group, nullptr);
        // The player's turn has begun: its groups have their action points.
        for (TMapObject* o : scenario->Objects)
            if (o->Kind == kMapObjectGroup && static_cast<TGroup*>(o)->PlayerIndex == 1) static_cast<TGroup*>(o)->NewTurn();
        Player().SelectObject(group);
        game.MapWindow->CentreOn(group->X, group->Y, 0, false);
        // Away from the screen's edges, which scroll the view.
        h.MoveMouse(300, 300);
    }
    void TearDown() override {
        game.Done();
        SetCurrentPlayerColorSource(nullptr);
        Game = nullptr;
        Data2::FreeGlobalData();
        Data2::FreeMainData();
        Data2::CloseArchives();
        Data::DataPath = savedPath_;
        display.reset();
    }

    TPlayer& Player() { return *scenario->Players[1]; }
    TGroup* FirstOwnGroup() {
        for (TMapObject* o : scenario->Objects)
            if (o->Kind == kMapObjectGroup && static_cast<TGroup*>(o)->PlayerIndex == 1) return static_cast<TGroup*>(o);
        return nullptr;
    }
    // Where on the screen a map cell's centre stands.
    DXWin::TPoint CellOnScreen(int column, int row) {
        return {column * 40 + 20 - scenario->ScrollX, row * 40 + 20 - scenario->ScrollY};
    }
    // A free cell a few steps from the group that its path reaches.
    bool FindWalkTarget(int& column, int& row) {
        for (int d = 4; d >= 1; --d)
            for (int dy = -d; dy <= d; ++dy)
                for (int dx = -d; dx <= d; ++dx) {
                    const int c = group->Column() + dx, r = group->Row() + dy;
                    if (std::abs(dx) != d && std::abs(dy) != d) continue;
                    if (!scenario->IsOnMap(c, r) || !scenario->IsCellFree(c, r)) continue;
                    const DXWin::TPoint p = CellOnScreen(c, r);
                    if (p.x < 40 || p.y < 40 || p.x > 560 || p.y > 560) continue;
                    if (scenario->ObjectAtCellCentre(c, r) >= 0) continue;
                    // Within this turn's action points.
                    if (scenario->RangeLayer[size_t(scenario->CellIndex(c, r))] > group->GetActionPoints()) continue;
                    if (scenario->BuildPathBetween(group->Column(), group->Row(), c, r, group) < 1) continue;
                    column = c, row = r;
                    return true;
                }
        return false;
    }
    // The frame as the player sees it, written as a PNG beside the build.
    std::set<uint16_t> Shot(const std::string& name, const TRect& area) {
        Platform::Surface& back = DrawFrame();
        const std::string folder = std::string(THORNVALE_BINARY_DIR) + "/test-pictures/";
        std::filesystem::create_directories(folder);
        MkData::Image image(800, 600);
        std::set<uint16_t> colours;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                uint16_t p;
                std::memcpy(&p, back.PixelAt(x, y), 2);
                image.at(x, y) = 0xFF000000 | Platform::UnpackRGB565Pixel(p);
                if (x >= area.left && x < area.right && y >= area.top && y < area.bottom) colours.insert(p);
            }
        MkData::SaveImage(image, folder + name + ".png");
        return colours;
    }
    // The back buffer cleared and drawn by the window system.
    Platform::Surface& DrawFrame() {
        Platform::Surface& back = *display->Framework().GetBackBuffer();
        Platform::BltFx fx;
        back.Blt(nullptr, nullptr, nullptr, Platform::BLT_COLORFILL | Platform::BLT_WAIT, &fx);
        display->Framework().GetDevice()->BeginScene();
        h.system->Draw(&back);
        display->Framework().GetDevice()->EndScene();
        return back;
    }
    // The pixels of an area of the frame, without the cursor.
    std::vector<uint16_t> Pixels(const TRect& area) {
        h.system->CursorShown = false;
        Platform::Surface& back = DrawFrame();
        h.system->CursorShown = true;
        std::vector<uint16_t> pixels;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) {
                uint16_t p;
                std::memcpy(&p, back.PixelAt(x, y), 2);
                pixels.push_back(p);
            }
        return pixels;
    }

    ToolkitTest::Harness h;
    std::unique_ptr<TestSupport::HeadlessDisplay> display;
    TGame game{TestSupport::GameScreens()};
    TScenario* scenario = nullptr;
    TGroup* group = nullptr;
    std::string savedPath_;
};

TEST_F(MapScreen, TheMapWithItsPanelsAsThePlayerSeesIt) {
    // Points for a long walk, so that the path shows its arrows.
    for (TUnit* unit : group->Units)
        if (unit) unit->Stats.ActionPoints.Value = 60;
    Player().SelectObject(group);
    int column = 0, row = 0;
    ASSERT_TRUE(FindWalkTarget(column, row));
    const DXWin::TPoint target = CellOnScreen(column, row);
    h.MoveMouse(target.x, target.y);
    h.Tick(30);  // the group panel slides in; the hover finds the path
    EXPECT_EQ(game.GroupPanel->X, 800 - kGroupPanelWidth);
    EXPECT_EQ(game.GroupPanel->Height, kGroupPanelRowHeight * group->GetUnitCount());
    EXPECT_GE(game.MapWindow->PathLength, 1);
    const auto colours = Shot("map-screen", TRect{0, 0, 560, 600});
    EXPECT_GT(colours.size(), 200u);
    // Each panel painted its picture.
    EXPECT_GT(Shot("map-screen", TRect{617, 0, 800, 153}).size(), 50u);
    EXPECT_GT(Shot("map-screen", TRect{655, 455, 800, 600}).size(), 50u);
    EXPECT_GT(Shot("map-screen", TRect{562, 140, 800, 244}).size(), 50u);
}

TEST_F(MapScreen, ClicksWalkAGroupToTheClickedCell) {
    int column = 0, row = 0;
    ASSERT_TRUE(FindWalkTarget(column, row));
    const DXWin::TPoint target = CellOnScreen(column, row);
    h.Tick(15);
    h.MoveMouse(target.x, target.y);
    h.Tick(1);
    h.ClickAt(target.x, target.y);
    // The click posted the walk; the session's dispatch carries it out, and the world walks it.
    EXPECT_TRUE(game.MapWindow->MarkerShown);
    EXPECT_EQ(Player().GetResult(), arPending);
    game.ProcessPlayerAction();
    for (int tick = 0; tick < 3000 && !(group->State == kGroupIdle && group->Column() == column && group->Row() == row);
         ++tick)
        scenario->Tick();
    EXPECT_EQ(group->State, kGroupIdle);
    EXPECT_EQ(group->Column(), column);
    EXPECT_EQ(group->Row(), row);
    Shot("map-screen-walked", TRect{0, 0, 560, 600});
}

TEST_F(MapScreen, TheBooksAndATalkPageOverTheMap) {
    h.Tick(15);
    TUnit* unit = group->Units[0];
    ASSERT_NE(unit, nullptr);
    // A spell book with every map spell the unit could know.
    unit->Stats.LearnableSpells = unit->Stats.KnownSpells = ~uint64_t(0);
    unit->Stats.Level = 8;
    auto* book = new TSpellSelectDialog(h.system.get());
    book->SetUnit(unit, kSpellBookMapMode);
    book->Show();
    h.Tick(40);
    h.MoveMouse(book->X + 70, book->Y + 110);
    h.Tick(2);
    const auto spells = Shot("spell-book", book->GetScreenRect());
    EXPECT_GT(spells.size(), 100u);
    book->Cancel();
    h.Tick(40);

    Player().Notes = {Cp("Pri studni na juhu stojí stará veža."), Cp("Kováč v meste predáva meče.")};
    Player().ConversationTexts = {Cp("Starec: Vitaj, pútnik. Cesta na sever je nebezpečná.")};
    auto* diary = new TDiaryDialog(h.system.get());
    diary->Build(scenario);
    diary->SelectTab(2);
    diary->Show();
    h.Tick(40);
    EXPECT_GT(Shot("diary", diary->GetScreenRect()).size(), 100u);
    diary->CloseDiary();
    h.Tick(40);

    auto* talk = new TTalkDialog(h.system.get());
    talk->SetText(nullptr, "", Cp("<2>Kto ste a čo tu hľadáte?<CHOICE>Hľadáme cestu do hôr.<ENDCHOICE><CHOICE>Nič, len prechádzame.<ENDCHOICE>"),
                  unit->Name, unit->Sprites.Icon);
    talk->Show();
    h.Tick(120);
    EXPECT_EQ(talk->ChoiceCount, 2);
    EXPECT_GT(Shot("talk-page", talk->GetScreenRect()).size(), 100u);
}

// The group panel's top row lies under the minimap's gold, day and player row. Whatever shows the
// panel again (the end of a fight, another selection, the unit detail window closing), the row
// stays as it was drawn at the start.
TEST_F(MapScreen, TheMinimapsNumberRowStaysInFrontOfTheGroupPanel) {
    auto* fight = new TFightDialog(h.system.get());
    game.FightScreen.Reset(fight);
    game.UnitDetailWindow.Reset(new TUnitDetailWindow(h.system.get(), 0));
    TGroup* other = nullptr;
    for (TMapObject* o : scenario->Objects)
        if (o->Kind == kMapObjectGroup && o != group && static_cast<TGroup*>(o)->PlayerIndex == 1)
            other = static_cast<TGroup*>(o);
    ASSERT_NE(other, nullptr);
    h.Tick(30);  // the panel slides in
    ASSERT_EQ(game.GroupPanel->X, 800 - kGroupPanelWidth);
    const TRect row{617, 128, 800, 153};
    const std::vector<uint16_t> start = Pixels(row);
    Shot("minimap-over-group-panel", row);
    struct Case {
        const char* name;
        std::function<void()> redraw;
    } cases[] = {
        {"a fight ends",
         [&] {
             h.At(300, [&] { fight->Finish(); });
             fight->Open();
         }},
        {"another group is selected",
         [&] {
             Player().SelectObject(other);
             h.Tick(30);
             Player().SelectObject(group);
         }},
        {"the unit detail window closes",
         [&] {
             const TRect portrait = game.GroupPanel->Panels[0]->PortraitButton->GetScreenRect();
             h.At(300, [&] { h.PostClick(400, 300); });
             h.MoveMouse(portrait.left + 10, portrait.top + 10);
             h.Press(portrait.left + 10, portrait.top + 10, 1);
             h.Release(portrait.left + 10, portrait.top + 10, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.redraw();
        h.MoveMouse(300, 300);
        h.Tick(30);
        ASSERT_EQ(game.GroupPanel->X, 800 - kGroupPanelWidth);
        const std::vector<uint16_t> now = Pixels(row);
        size_t changed = 0;
        for (size_t i = 0; i < now.size(); ++i) changed += now[i] != start[i];
        EXPECT_EQ(changed, 0u);
        if (changed) Shot("minimap-over-group-panel-" + std::to_string(&c - cases), row);
    }
}

}  // namespace
