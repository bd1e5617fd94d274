// The map screen's panels: the gauges' arithmetic, a unit panel's hints and marks, the group
// panel sliding in and out with the selection, every command of the pad, and the minimap's fit,
// view rectangle and clicks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "platform/codepage.h"
#include "session/command_pad.h"
#include "services/game_settings.h"
#include "session/group_panel.h"
#include "session/minimap_window.h"
#include "session/panel_draw.h"
#include "screens/unit_detail.h"
#include "session/unit_panel.h"
#include "widgets/message_dialog.h"
#include "widgets/text_button.h"
#include "support/session_world.h"
#include "world/unit.h"

using namespace Main;
using namespace GameData;

namespace {

// Expected texts are written in UTF-8 here, while the strings they are compared with are CP1250,
// so each Slovak literal has to pass through this first.
std::string Cp(const char* utf8) { return Platform::Utf8ToCp1250(utf8); }

// 30 of 60, and 150 on a scale from 100 to 200, are both half way, which gives 46 / 2 = 23 rows.
// Values beyond an end are held to 0 or 46, and a maximum that is zero, negative or equal to the
// minimum gives an empty gauge instead of a division that has no meaning.
TEST(PanelDrawing, GaugesFillFromTheBottomInRowsOfFortySix) {
    struct Case {
        int32_t minimum, value, maximum, filled;
    } cases[] = {
        {-1, 30, 60, 23}, {-1, 30, 0, 0},    {-1, 30, -5, 0},   {100, 150, 200, 23}, {-1, 90, 60, 46},
        {100, 90, 200, 0}, {100, 150, 100, 0}, {-1, -10, 60, 0}, {0, 0, 100, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GaugeFill(c.minimum, c.value, c.maximum), c.filled) << c.minimum << " " << c.value << " " << c.maximum;
    // The second number picks the form, not the first: 1500 becomes "1K" beside 2500 but stays
    // "1500" beside 999. Thousands are cut off, not rounded, so 2500 reads "2K".
    EXPECT_EQ(GaugeNumber(2500, 2500), "2K");
    EXPECT_EQ(GaugeNumber(1500, 2500), "1K");
    EXPECT_EQ(GaugeNumber(999, 999), "999");
    EXPECT_EQ(GaugeNumber(1500, 999), "1500");
}

// The gauge's sprite shows from its filled height down to row 53, the band under the gauge
// included: an empty gauge still draws that band.
TEST(PanelDrawing, AGaugeDrawsItsBandUnderTheFillEvenWhenEmpty) {
    const uint16_t red = 0xF800;
    // One flat colour over the whole sprite lets a single column of pixels tell which rows were
    // drawn.
    auto gauge = WorldTest::MakeSprite(8, 60, [&](int, int) { return red; });
    auto surface = Platform::Surface::Create(40, 80, Platform::FormatRGB565);
    constexpr int kX = 10, kY = 10;
    for (int32_t value : {0, 30, 60}) {
        SCOPED_TRACE(value);
        Platform::BltFx fx;
        // The surface is reused for the three values, so it is wiped first; otherwise rows left by
        // a fuller gauge would be counted for the next one.
        surface->Blt(nullptr, nullptr, nullptr, Platform::BLT_COLORFILL, &fx);
        DrawValueGauge(surface.get(), gauge.get(), kX, -1, value, 60, kY);
        // The fill grows upwards, so the first red row moves up by the filled count: value 30
        // fills 23 rows and starts 23 rows above where the empty gauge starts. The lower end stays
        // at kY + 53 for all three values.
        const int top = kY + kGaugeHeight - GaugeFill(-1, value, 60);
        for (int y = 0; y < 80; ++y) {
            uint16_t p;
            // A pixel of this format is two bytes, copied out as they lie. The column kX + 3 is
            // well inside the sprite's width of 8.
            std::memcpy(&p, surface->PixelAt(kX + 3, y), 2);
            EXPECT_EQ(p == red, y >= top && y < kY + 53) << "row " << y;
        }
    }
}

// The accented letters matter here: an upper-casing that knew only ASCII would leave ť, ž and ý
// small. Level 0 adds nothing to the name, not even "(0)".
TEST(PanelDrawing, NamesAreUpperCaseWithTheirLevelAboveZero) {
    TUnit unit;
    unit.Name = Cp("Ťažký žoldnier");
    unit.Stats.Level = 0;
    EXPECT_EQ(UnitNameLine(unit), Cp("ŤAŽKÝ ŽOLDNIER"));
    unit.Stats.Level = 4;
    EXPECT_EQ(UnitNameLine(unit), Cp("ŤAŽKÝ ŽOLDNIER (4)"));
}

// Morale is not set in this test, so its 50/100 rests on what NewUnit gives a unit. Experience is
// worded differently from the rest: the value comes first and the base follows in brackets, "0
// (100)".
TEST(UnitPanel, HintsNameEachNumberWithItsMaximum) {
    WorldTest::SmallWorld world(8, 8);
    TUnit* unit = world.NewUnit(3, 12, 10, 4);
    unit->Stats.HitPoints = {12, 20, 5, 0};  // EVERY 0: the maximum is BASE
    unit->Stats.Level = 1;
    unit->Stats.Experiences = 0;
    unit->Stats.ExperienceBase = 100;
    unit->Stats.Attack.Value = 7;
    struct Case {
        int area;
        const char* text;
    } cases[] = {
        {uhHealth, "Zdravie: 12/20"},       {uhActionPoints, "Akčné body: 10/10"}, {uhMana, "Mana: 4/4"},
        {uhExperience, "Skúsenosti: 0 (100)"}, {uhMorale, "Morálka: 50/100"},   {uhSight, "Dohľad: 3"},
        {uhAttack, "Útok: 7"},               {uhLevel, "Úroveň: 1"},
    };
    for (const Case& c : cases) EXPECT_EQ(UnitHintText(*unit, c.area), Cp(c.text)) << c.area;
}

// Setting the unit again is not a change and must leave both flags alone; only a different unit
// resets them. A panel that cleared them on every SetUnit would lose the player's marks whenever
// it was refreshed.
TEST(UnitPanel, AnotherUnitClearsTheMarksTheSameUnitKeepsThem) {
    SessionTest::SessionWorld w;
    auto* window = new TGameWindow(w.h.system.get(), 0);
    auto* panel = new TUnitInfoControl(window, window, kUnitPanelSideMap, DXWin::cfEnabled | DXWin::cfVisible);
    TUnit* a = w.world.NewUnit();
    TUnit* b = w.world.NewUnit();
    panel->SetUnit(a);
    panel->Marked = panel->ActiveFrame = true;
    panel->SetUnit(a);
    EXPECT_TRUE(panel->Marked);
    EXPECT_TRUE(panel->ActiveFrame);
    panel->SetUnit(b);
    EXPECT_FALSE(panel->Marked);
    EXPECT_FALSE(panel->ActiveFrame);
    EXPECT_FALSE(panel->SpellBookButton->IsVisible());  // b knows no spell
    EXPECT_EQ(panel->PortraitButton->Hint, Cp("Odznač/Zaznač jednotku"));
    // The panel was built on this window and gets no delete of its own. The window has to go while
    // the session's window system, which it was created with, is still alive.
    delete window;
}

// Puts a group panel into a small session the way the game holds it: registered in the game, given
// the scenario, then shown. The tests then change the selection and let time pass, because the
// panel picks up a new selection during ticks and not at the call itself.
class GroupPanelTest : public ::testing::Test {
protected:
    GroupPanelTest() {
        panel = new TGroupInfoWindow(w.h.system.get());
        w.game.GroupPanel.Reset(panel);
        panel->SetScenario(&w.Scenario());
        panel->Show();
    }
    SessionTest::SessionWorld w;
    TGroupInfoWindow* panel = nullptr;
};

TEST_F(GroupPanelTest, SlidesInWithOnePanelPerUnitAndOutWhenTheSelectionGoes) {
    TGroup* two = w.world.AddGroup(1, 4, 4, {w.world.NewUnit(), w.world.NewUnit()});
    w.h.Tick(2);
    // With nothing selected the panel waits just past the right edge of a screen 800 wide.
    EXPECT_EQ(panel->X, 800);
    w.Human().SelectObject(two);
    w.h.Tick(11);  // 110 ms of game time
    // Fully in, the panel stands its own width of 238 left of the edge, at 562. Its height is one
    // row of 104 for each unit, so two units make 208.
    EXPECT_EQ(panel->X, 800 - 238);
    EXPECT_EQ(panel->Height, 208);
    EXPECT_EQ(panel->Panels[0]->Unit, two->Units[0]);
    EXPECT_EQ(panel->Panels[2]->Unit, nullptr);
    // A unit leaves the group: its panel slides out, the others stay.
    two->Units[1] = nullptr;
    w.h.Tick(3);
    EXPECT_TRUE(panel->Panels[1]->Slide.Active);
    EXPECT_EQ(panel->Height, 208);  // while it slides
    w.h.Tick(10);
    // Inside the group panel a row that has slid out rests at X 238, just past the panel's width.
    // Only then does the height fall from 208 to 104; shrinking earlier would cut off the row
    // while it still moves.
    EXPECT_EQ(panel->Panels[1]->X, 238);
    EXPECT_EQ(panel->Height, 104);
    w.Human().SelectObject(nullptr);
    w.h.Tick(12);
    EXPECT_EQ(panel->X, 800);
}

// Both players have a group selected, so an empty panel shows that neither the human's nor the
// computer's selection is used on this turn. The 15 ticks are more than the 11 in which a panel
// slides in above.
TEST_F(GroupPanelTest, ShowsNothingOnAComputerPlayersTurn) {
    TGroup* own = w.world.AddGroup(1, 4, 4);
    w.Human().SelectObject(own);
    w.Scenario().Players[2]->SelectObject(w.world.AddGroup(2, 8, 8));
    w.Scenario().CurrentPlayerIndex = 2;
    w.h.Tick(15);
    EXPECT_EQ(panel->Group, nullptr);
    EXPECT_EQ(panel->X, 800);
}

TEST_F(GroupPanelTest, APortraitClickPostsTheMarksWithThatOneTurned) {
    TGroup* own = w.world.AddGroup(1, 4, 4, {w.world.NewUnit(), w.world.NewUnit()});
    w.Human().SelectObject(own);
    w.h.Tick(15);
    panel->ToggleUnitMark(1);
    const TPlayerAction marks = w.TakePosted();
    EXPECT_EQ(marks.Kind, paMarkUnits);
    // The action carries one byte for each unit from kMarkUnitsOffset on, so it states the whole
    // set of marks and not just the one that was turned.
    EXPECT_EQ(GetActionByte(marks, kMarkUnitsOffset), 0);
    EXPECT_EQ(GetActionByte(marks, kMarkUnitsOffset + 1), 1);
    // Posting again before the first is answered would be a second broadcast: nothing.
    panel->ToggleUnitMark(0);
    panel->ToggleUnitMark(0);
    TPlayerAction first{};
    w.Human().TakeAction(first);
    EXPECT_EQ(first.Kind, paMarkUnits);
    // The first toggle and the first of the later pair make two posts; a third would mean that the
    // repeated call got through while an action was still waiting.
    EXPECT_EQ(w.Scenario().ActionSequence, 2u);
    w.Human().SetResult(arDone);
}

TEST_F(GroupPanelTest, ARightClickOnAPortraitShowsTheUnitAtThePanelsDetailPosition) {
    auto* detail = new TUnitDetailWindow(w.h.system.get(), 0);
    w.game.UnitDetailWindow.Reset(detail);
    TGroup* own = w.world.AddGroup(1, 4, 4);
    w.Human().SelectObject(own);
    w.h.Tick(15);
    const TRect portrait = panel->Panels[0]->PortraitButton->GetScreenRect();
    // Queued before the press, since it is the press that opens the detail window and this step
    // that closes it again.
    w.h.script.push_back([detail] { detail->Close(); });
    w.h.Press(portrait.left + 10, portrait.top + 10, DXWin::mbRight);
    EXPECT_EQ(detail->OriginX, 20);
    EXPECT_EQ(detail->OriginY, 20);
    w.h.Release(portrait.left + 10, portrait.top + 10, DXWin::mbRight);
    w.game.UnitDetailWindow.Reset();
}

TEST_F(GroupPanelTest, TheSpellBookOfAUnitWithoutSpellsDoesNotOpen) {
    TGroup* own = w.world.AddGroup(1, 4, 4);
    w.Human().SelectObject(own);
    w.h.Tick(15);
    w.h.KeyDown('Q');
    EXPECT_EQ(w.game.PendingSpell, 0);
    EXPECT_EQ(w.h.system->Windows.Count(), 2);  // no book was opened
}

class CommandPadTest : public ::testing::Test {
protected:
    CommandPadTest() {
        pad = new TButtonWindow(w.h.system.get());
        w.game.CommandPad.Reset(pad);
        pad->SetScenario(&w.Scenario());
        pad->Show();
        // A global setting, switched off so that EndTurn posts at once instead of asking. The
        // destructor puts it back to true for the tests that run afterwards.
        GameSettings.ConfirmEndTurn = false;
    }
    ~CommandPadTest() override { GameSettings.ConfirmEndTurn = true; }
    // Runs one command and plays the game's part: the posted selection is taken and applied, so
    // the next call starts from the new group. Returns the chosen object's ID, or -1 when no
    // selection was posted.
    int32_t SelectedAfter(void (TButtonWindow::*command)()) {
        (pad->*command)();
        const TPlayerAction a = w.TakePosted();
        if (a.Kind != paSelectObject) return -1;
        w.Human().SelectObject(w.Scenario().FindObjectByID(a.Args[0]));
        return a.Args[0];
    }
    SessionTest::SessionWorld w;
    TButtonWindow* pad = nullptr;
};

TEST_F(CommandPadTest, NextGroupWalksTheObjectListRoundFromTheSelection) {
    TGroup* a = w.world.AddGroup(1, 2, 2);
    w.world.AddGroup(2, 3, 3);
    TGroup* b = w.world.AddGroup(1, 4, 4);
    TGroup* c = w.world.AddGroup(1, 6, 6);
    w.Human().SelectObject(b);
    EXPECT_EQ(SelectedAfter(&TButtonWindow::NextGroup), c->ID);
    // The list runs a, player 2's group, b, c. From c the walk wraps round to a, and from a it
    // passes over the other player's group to b.
    EXPECT_EQ(SelectedAfter(&TButtonWindow::NextGroup), a->ID);
    EXPECT_EQ(SelectedAfter(&TButtonWindow::NextGroup), b->ID);
    // Only groups that can still pay a step.
    a->Units[0]->Stats.ActionPoints.Value = 0;
    c->Units[0]->Stats.ActionPoints.Value = 0;
    // b is selected and is now the only group with action points left, so there is nowhere to go
    // and nothing is posted.
    EXPECT_EQ(SelectedAfter(&TButtonWindow::NextGroupWithAP), -1);
}

TEST_F(CommandPadTest, NextGroupWithoutSelectionAndWithTheOnlyGroupSelected) {
    w.world.AddGroup(2, 3, 3);
    TGroup* only = w.world.AddGroup(1, 4, 4);
    EXPECT_EQ(SelectedAfter(&TButtonWindow::NextGroup), only->ID);
    EXPECT_EQ(SelectedAfter(&TButtonWindow::NextGroup), -1);
}

TEST_F(CommandPadTest, EveryButtonsCommand) {
    TGroup* own = w.world.AddGroup(1, 4, 4);
    w.Human().SelectObject(own);
    pad->EndTurn();
    EXPECT_EQ(w.TakePosted().Kind, paEndTurn);
    struct Camp {
        int32_t state, kind;
    } camps[] = {{kDeploymentCamp, paFoldGroup}, {kDeploymentPacked, paUnfoldGroup}, {kDeploymentUnfolding, paNone},
                 {kDeploymentFolding, paNone}};
    // A standing camp can be folded and a packed one unfolded; while either change is under way
    // the command posts nothing.
    for (const Camp& c : camps) {
        own->DeploymentState = c.state;
        pad->ToggleCamp();
        const TPlayerAction a = w.TakePosted();
        EXPECT_EQ(a.Kind, c.kind) << c.state;
        if (c.kind) {
            EXPECT_EQ(a.Args[0], own->ID);
        }
    }
    // The loop left the group in the middle of folding, where T would post nothing, so it is set
    // back to packed.
    own->DeploymentState = kDeploymentPacked;
    // The same through the keys of the map window: Enter ends the turn, T folds the camp.
    w.h.KeyDown(Platform::VK_RETURN);
    EXPECT_EQ(w.TakePosted().Kind, paEndTurn);
    w.h.KeyDown('T');
    EXPECT_EQ(w.TakePosted().Kind, paUnfoldGroup);
    // Nothing on another player's turn; the buttons are hidden then.
    w.Scenario().CurrentPlayerIndex = 2;
    pad->EndTurn();
    EXPECT_EQ(w.TakePosted().Kind, paNone);
    // The buttons follow the turn during a tick, so their visibility is read only after one has
    // passed.
    w.h.Tick(1);
    EXPECT_FALSE(pad->Buttons[pbEndTurn]->IsVisible());
}

TEST_F(CommandPadTest, EndTurnAsksFirstWhenConfirmationIsOn) {
    GameSettings.ConfirmEndTurn = true;
    // The answer is queued before EndTurn is called, because the question runs its own loop inside
    // that call.
    w.h.script.push_back([&] { w.h.PostChar(27); });  // "no"
    pad->EndTurn();
    EXPECT_EQ(w.TakePosted().Kind, paNone);
    w.h.script.push_back([&] { w.h.PostChar(13); });  // "yes"
    pad->EndTurn();
    EXPECT_EQ(w.TakePosted().Kind, paEndTurn);
}

// The press that opens "Ukončiť kolo?" (Enter, Num7 or the hourglass) does not answer it, and the
// press that answers it reaches nothing below it: only the answer's end of the turn is posted.
TEST_F(CommandPadTest, TheQuestionWaitsForItsOwnAnswerAndTheAnswerGoesNoFurther) {
    GameSettings.ConfirmEndTurn = true;
    TGroup* own = w.world.AddGroup(1, 1, 1);
    w.Scenario().RebuildOccupancy();
    w.Human().SelectObject(own);
    auto question = [&] { return dynamic_cast<THorizYesNoDialog*>(w.h.system->ActiveWindow); };
    // A key that types a character arrives as two events, the key and then its text. Num7 sends
    // both, so neither half may answer the question it has just opened.
    auto press = [&](uint32_t vk, const char* text) {
        w.h.PressKey(vk);
        if (text) {
            Platform::InputEvent typed;
            typed.kind = Platform::InputEvent::Kind::Text;
            typed.text = text;
            w.h.Inject(typed);
        }
    };
    auto clickOn = [&](DXWin::TDXControl* c) {
        const TRect r = c->GetScreenRect();
        w.h.ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    auto postClickOn = [&](DXWin::TDXControl* c) {
        const TRect r = c->GetScreenRect();
        w.h.PostClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    auto answerButton = [&](bool yes) {
        THorizYesNoDialog* d = question();
        TTextButton* b = yes ? d->YesButton : d->NoButton;
        b->SetSize(60, 24);  // no fonts here to size the captions
        return b;
    };
    struct Opening {
        const char* name;
        std::function<void()> open;
    } openings[] = {
        {"Enter", [&] { press(Platform::VK_RETURN, nullptr); }},
        {"Num7", [&] { press(Platform::VK_NUMPAD0 + 7, "7"); }},
        {"hourglass", [&] { clickOn(pad->Buttons[pbEndTurn]); }},
    };
    struct Answer {
        const char* name;
        std::function<void()> give;
        int32_t posted;
    } answers[] = {
        {"Enter", [&] { press(Platform::VK_RETURN, nullptr); }, paEndTurn},
        {"Esc", [&] { press(Platform::VK_ESCAPE, nullptr); }, paNone},
        {"click on yes", [&] { clickOn(answerButton(true)); }, paEndTurn},
        {"click on no", [&] { clickOn(answerButton(false)); }, paNone},
        // The press and release wait in the queue, as the player's do, and the question's own
        // loop takes them one at a time.
        {"queued click on yes", [&] { postClickOn(answerButton(true)); }, paEndTurn},
        {"queued click on no", [&] { postClickOn(answerButton(false)); }, paNone},
    };
    w.h.Watch(w.map, "map");
    for (const Opening& o : openings)
        for (const Answer& a : answers) {
            SCOPED_TRACE(std::string(o.name) + " answered by " + a.name);
            // The sequence number keeps growing over all 18 rounds, so each round measures its own
            // difference. This also catches a second post that a look at the one mailbox would
            // miss.
            const uint32_t sequence = w.Scenario().ActionSequence;
            bool asked = false;
            w.h.At(500, [&] {
                // Runs while open() is still inside the question. The question must still be up
                // and the mailbox empty at this point, which shows that the opening press did not
                // also answer it.
                asked = question() != nullptr && w.Human().Mailbox.Kind == paNone;
                if (question()) a.give();
            });
            o.open();
            w.h.script.clear();
            EXPECT_TRUE(asked);
            EXPECT_EQ(w.TakePosted().Kind, a.posted);
            EXPECT_EQ(w.Scenario().ActionSequence - sequence, a.posted == paNone ? 0u : 1u);
            EXPECT_FALSE(w.map->MarkerShown);
            // The answer lies over a cell the group could walk to: the map heard no press.
            EXPECT_EQ(std::count_if(w.h.log.begin(), w.h.log.end(),
                                    [](const std::string& e) { return e.rfind("map.MouseDown", 0) == 0; }),
                      0);
            EXPECT_EQ(own->State, kGroupIdle);
            w.h.log.clear();
            // At 10 ms a tick this is a second of game time, enough for the old question to be
            // gone before the next round opens one.
            w.h.Tick(100);  // the parchment rolls up
        }
}

// The three pictures measure 137 by 68, 55 by 110 and 110 by 110, all centred near the point (90,
// 73).
TEST(Minimap, ThePictureKeepsTheMapsProportions) {
    struct Case {
        int w, h;
        TRect bounds;
    } cases[] = {
        {128, 64, {22, 39, 159, 107}},
        {64, 128, {63, 18, 118, 128}},
        {64, 64, {35, 18, 145, 128}},
    };
    for (const Case& c : cases) EXPECT_EQ(MinimapPictureBounds(c.w, c.h), c.bounds) << c.w << "x" << c.h;
    // The whole map in view covers the whole picture; a part is cut to the picture.
    EXPECT_EQ(MinimapViewRect(0, 0, 800, 600, 4, 4, 110, 110), (TRect{0, 0, 110, 110}));
    // The map is 64 * 40 = 2560 pixels wide, so a view of 800 by 600 takes 34.4 by 25.8 picture
    // pixels, widened to 35 by 26. A scroll of 2000 would start it at 85 and run over the edge; it
    // is held at 110 - 35 = 75 instead.
    EXPECT_EQ(MinimapViewRect(2000, 0, 800, 600, 64, 64, 110, 110), (TRect{75, 0, 110, 26}));
}

TEST(Minimap, AClickScrollsTheMapThereOnlyOnTheViewersFreeTurn) {
    SessionTest::SessionWorld w(64, 64);
    auto* minimap = new TSmallMapWindow(w.h.system.get());
    w.game.MiniMap.Reset(minimap);
    minimap->SetScenario(&w.Scenario());
    minimap->Show();
    const TRect picture = minimap->Picture->GetScreenRect();
    // The middle of the picture: the map's middle comes to the middle of the view.
    w.h.ClickAt(picture.left + 55, picture.top + 55);
    // 55 of 110 picture pixels is the map's pixel 55 * 2560 / 110 = 1280. Taking off half the
    // view, 400 across and 300 down, leaves a scroll of 880 and 980.
    EXPECT_EQ(w.Scenario().ScrollX, 55 * 64 * 40 / 110 - 400);
    EXPECT_EQ(w.Scenario().ScrollY, 55 * 64 * 40 / 110 - 300);
    w.Scenario().CurrentPlayerIndex = 2;
    // This click aims near the map's top left corner, so had it been obeyed on player 2's turn,
    // the scroll would have left 980.
    w.h.ClickAt(picture.left + 5, picture.top + 5);
    EXPECT_EQ(w.Scenario().ScrollY, 55 * 64 * 40 / 110 - 300);
}

// The group panel's top row lies under the minimap's gold, day and player row: the minimap stays
// in front at the start, after clicks on the panel and when the screen is shown again.
TEST(Minimap, StaysInFrontOfTheGroupPanelAtEveryRedraw) {
    SessionTest::SessionWorld w;
    auto* minimap = new TSmallMapWindow(w.h.system.get());
    w.game.MiniMap.Reset(minimap);
    w.game.CommandPad.Reset(new TButtonWindow(w.h.system.get()));
    auto* panel = new TGroupInfoWindow(w.h.system.get());
    w.game.GroupPanel.Reset(panel);
    w.game.AttachScenario(&w.Scenario());
    w.game.ShowWindows();
    TGroup* group = w.world.AddGroup(1, 4, 4, {w.world.NewUnit(), w.world.NewUnit()});
    w.Human().SelectObject(group);
    w.h.Tick(30);
    ASSERT_EQ(panel->X, 800 - kGroupPanelWidth);
    // A lower index in the window list means nearer the front.
    auto inFront = [&] { return w.h.system->Windows.IndexOf(minimap) < w.h.system->Windows.IndexOf(panel); };
    EXPECT_TRUE(inFront());
    const TRect portrait = panel->Panels[1]->PortraitButton->GetScreenRect();
    for (int button : {0, 1}) {
        w.h.MoveMouse(portrait.left + 10, portrait.top + 10);
        w.h.Press(portrait.left + 10, portrait.top + 10, button);
        w.h.Release(portrait.left + 10, portrait.top + 10, button);
        // A click on a portrait can post an action; it is taken out here so that it does not block
        // what the next click does.
        w.TakePosted();
        w.h.Tick(1);
        EXPECT_TRUE(inFront()) << "after a click of button " << button;
    }
    // Back from a fight or a city.
    w.game.HideWindows();
    w.h.Tick(1);
    w.game.ShowWindows();
    w.h.Tick(1);
    EXPECT_TRUE(inFront());
}

}  // namespace
