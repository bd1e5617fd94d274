// The city screen driven by the pointer and keys through the window system, on a small city: what
// its grids and buttons post, what its merchants refuse and say, and what the dispatch of its
// actions does on a viewing and on another machine.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/game_screens.h"
#include "common/toolkit_harness.h"
#include "engine/scroll_bar.h"
#include "platform/codepage.h"
#include "screens/city_screen.h"
#include "screens/face_grid.h"
#include "world/conversation.h"
#include "session/game.h"
#include "widgets/sprite_button.h"
#include "world/merchant.h"
#include "world/support/city_fixture.h"

using Platform::TRect;
using namespace GameData;
using Main::TCityWindow;

namespace {

// Plays pointer and key input to a TCityWindow laid over a small fixture city and looks at both
// halves of its work. Input makes the screen post an action into player 1's mailbox, which Posted
// empties. The tests then play the dispatcher: they pass the action's arguments to MoveUnit,
// SelectMerchant, ExecuteMerchantAction or LeaveCity and check the world afterwards. A unit has to
// be in the standing group and selected before a building opens or a deal is posted, so most tests
// begin with Enter. CityMerchants adds priced goods and a buyer to the same fixture.
constexpr int kEscape = 27;

// The centre of a face square: grid position, column and visible row, cells 94 x 130.
DXWin::TPoint FaceCentre(const Main::TFaceControl& grid, int column, int row) {
    // The picture is inset by 9 and 11 pixels, and 40 more reaches its middle. Column 2 of row 1
    // in 94 x 130 cells gives 2 * 94 + 49 = 237 and 130 + 51 = 181 inside the grid, which
    // ClientToScreen turns into the screen coordinates the harness wants. Since the row is a
    // visible one, the same point means another unit once the grid is scrolled.
    return grid.ClientToScreen({column * grid.CellWidth + 9 + 40, row * grid.CellHeight + 11 + 40});
}

class CityScreen : public CityTest::CityFixture {
protected:
    // Declared before game and so destroyed after it: windows still owned by the window system
    // outlive game, by which time TearDown has cleared Main::Game and taken the scenario from the
    // current window.
    ToolkitTest::Harness ui;
    Main::TGame game{TestSupport::GameScreens()};
    TCityWindow* window = nullptr;  // owned by the window system
    TGroup* entering = nullptr;

    // The base fixture goes first because the scenario, the city and the players used here come
    // from it. Main::Game is set before the window exists. Player 1 is both the viewer and the one
    // who walks in, and two defender rows give the drops a row 0 and a row 1.
    void SetUp() override {
        CityFixture::SetUp();
        Main::Game = &game;
        game.MaximumLines = Main::kMaximumMessageLines;
        scenario->ViewingPlayer = &P(1);
        city->SetDefenderRowCount(2);
        window = new TCityWindow(ui.system.get());
        window->SetScenario(scenario.get());
    }
    // The window lets go of the scenario while the base fixture still has it. The pointer may be
    // null here, because the drop test deletes its windows itself and calls this between cases.
    void TearDown() override {
        Main::Game = nullptr;
        if (window) window->SetScenario(nullptr);
        CityFixture::TearDown();
    }

    // The current player's group of the given units walks in; the screen opens on the overview.
    void Enter(std::initializer_list<TUnit*> units) {
        // An empty list still makes a group, which is how a test opens the city with no unit
        // selected.
        entering = NewGroup(1, 5, 6, units);
        window->EnterCity(city, entering);
        ui.Tick();
    }
    void Drag(DXWin::TPoint from, DXWin::TPoint to) {
        ui.Press(from.x, from.y);
        // A first step of 20 pixels takes the pointer past the distance at which a press becomes a
        // drag, so the move to the target is made with the drag already under way.
        ui.MoveMouse(from.x + 20, from.y - 20, Platform::MK_LBUTTON);
        ui.MoveMouse(to.x, to.y, Platform::MK_LBUTTON);
        ui.Release(to.x, to.y);
    }
    void Click(const DXWin::TDXControl& c) {
        const Platform::TRect r = c.GetScreenRect();
        ui.ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // The action the screen posted, emptying the mailbox (kind 0: none).
    TPlayerAction Posted() {
        // Zeroed first, so an empty mailbox yields kind 0 and four zero arguments. Setting the
        // result to arDone marks the action as finished although nothing has been carried out; a
        // test that wants its effect calls the window's method itself.
        TPlayerAction a{};
        P(1).TakeAction(a);
        P(1).SetResult(arDone);
        return a;
    }
    // The log's lines, oldest first (the log keeps its last four, empty ones too).
    std::vector<std::string> Log() const {
        // An empty log is returned as one empty line, so Log().back() is valid even before the
        // first message.
        return game.MessageLines.empty() ? std::vector<std::string>{""} : game.MessageLines;
    }
    bool NoMessages() const {
        for (const std::string& line : game.MessageLines)
            if (!line.empty()) return false;
        return true;
    }
    // The expected texts are UTF-8 in this source while the log holds code page 1250, so they have
    // to be converted before they can be compared.
    static std::string Cp(const char* text) { return Platform::Utf8ToCp1250(text); }
};

TEST_F(CityScreen, BuildingButtonsSpreadOverTheEnabledMerchants) {
    Enter({NewUnit(10, 1)});
    for (int n = 0; n <= 6; ++n) {
        for (int i = 0; i < 6; ++i) city->Merchants[i]->Enabled = i < n;
        window->LayoutBuildings();
        for (int i = 0; i < 6; ++i) {
            const Main::TMenuButton* b = window->BuildingButtons[i];
            EXPECT_EQ(b->IsVisible(), i < n) << n << " " << i;
            // Also keeps the division below from running with n = 0, where no button is visible.
            if (i >= n) continue;
            // The row is 740 wide from x = 30 and is cut into n equal places, rounded down, with
            // each button centred in its own. Four merchants get 185 each, so the places begin at
            // 30, 215, 400 and 585.
            const int span = 740 / n;
            EXPECT_EQ(b->X, 30 + i * span + (span - b->Width) / 2) << n << " " << i;
            EXPECT_EQ(b->Y, 86);
        }
    }
    // The third of three merchants enabled in slots 1, 3 and 5 stands in the third place.
    for (int i = 0; i < 6; ++i) city->Merchants[i]->Enabled = i % 2;
    window->LayoutBuildings();
    // 246 is 740 / 3 rounded down. The place is counted among the enabled merchants and not by
    // slot, so slot 5 begins at 30 + 492 = 522.
    EXPECT_EQ(window->BuildingButtons[5]->X, 30 + 2 * 246 + (246 - window->BuildingButtons[5]->Width) / 2);
}

TEST_F(CityScreen, ListGridsShowOneRowUntilOpenedThenGrowUpwardAndScroll) {
    Enter({NewUnit(10, 1)});
    EXPECT_EQ(window->InsideGrid->VisibleRows(), 1);  // empty, collapsed: one row all the same
    EXPECT_EQ(window->InsideGrid->Y, 470);
    for (int i = 0; i < 7; ++i) Inside(20 + i, kNoPlayer);
    Click(*window->InsideToggle);
    EXPECT_TRUE(window->InsideExpanded);
    EXPECT_EQ(window->InsideGrid->VisibleRows(), 4);
    // Three more rows of 130 lift the top edge from 470 to 80, so the bottom edge stays where it
    // was.
    EXPECT_EQ(window->InsideGrid->Y, 80);
    EXPECT_TRUE(window->InsideScrollBar->IsVisible());
    EXPECT_EQ(window->InsideScrollBar->Minimum, 0);
    // With one unit to a row, seven units less the four visible rows leave 3 as the last position.
    EXPECT_EQ(window->InsideScrollBar->Maximum, 3);
    // Scrolled by the wheel over the grid, it shows the rows below; a press takes the unit there.
    const DXWin::TPoint p = FaceCentre(*window->InsideGrid, 0, 0);
    ui.MoveMouse(p.x, p.y);
    // -120 is one notch of the wheel towards the user, and it moves the list by a single row.
    ui.Wheel(p.x, p.y, -120);
    EXPECT_EQ(window->InsideScrollBar->Position, 1);
    int column, row;
    EXPECT_EQ(window->GridAt(p.x, p.y, column, row), window->InsideGrid);
    // The point has not moved, yet it now answers with row 1: GridAt gives the row in the list,
    // with the scroll position counted in.
    EXPECT_EQ(row, 1);
    Click(*window->InsideToggle);
    EXPECT_EQ(window->InsideGrid->VisibleRows(), 1);
    EXPECT_FALSE(window->InsideScrollBar->IsVisible());
}

TEST_F(CityScreen, ADragStartsOnlyPastFivePixels) {
    TUnit* a = NewUnit(10, 1);
    Enter({a});
    const DXWin::TPoint p = FaceCentre(*window->GroupGrid, 0, 0);
    ui.Press(p.x, p.y);
    EXPECT_TRUE(window->Drag.Armed);
    // Each axis is measured on its own. This point is about 7 pixels away in a straight line but 5
    // on either axis, so the drag does not start; 6 on one axis is enough.
    ui.MoveMouse(p.x + 5, p.y - 5, Platform::MK_LBUTTON);
    EXPECT_FALSE(window->Drag.Dragging);
    ui.MoveMouse(p.x + 6, p.y, Platform::MK_LBUTTON);
    EXPECT_TRUE(window->Drag.Dragging);
    EXPECT_EQ(window->Drag.Unit, a);
    ui.Release(p.x + 6, p.y);
    EXPECT_FALSE(window->Drag.Dragging);
    EXPECT_EQ(Posted().Kind, paNone);  // back onto its own grid
}

TEST_F(CityScreen, DropsPostOnlyTheMovesTheRulesAllow) {
    struct Case {
        const char* what;
        // Builds the case's world and then fills in both points. They can't be constants in the
        // table, because the grids have to be open, and sometimes expanded, before a face has its
        // place on the screen.
        std::function<void(DXWin::TPoint& from, DXWin::TPoint& to)> setUp;
        TPlayerAction expected;  // kind 0: nothing posted
    };
    // The lambdas capture this and not the window or the scenario, since both are replaced before
    // each lambda runs.
    const std::vector<Case> cases = {
        {"a defender onto its own row",
         [this](DXWin::TPoint& from, DXWin::TPoint& to) {
             Defender(0, 30, kNoPlayer);
             Enter({NewUnit(10, 1)});
             from = FaceCentre(*window->DefendersGrid, 0, 0);
             to = FaceCentre(*window->DefendersGrid, 2, 0);
         },
         {}},
        {"a defender onto another row",
         [this](DXWin::TPoint& from, DXWin::TPoint& to) {
             Defender(0, 30, kNoPlayer);
             Enter({NewUnit(10, 1)});
             // Opens the collapsed grid, so that its second row is on screen to be dropped on.
             Click(*window->DefendersToggle);
             from = FaceCentre(*window->DefendersGrid, 0, 0);
             // The column is not part of the action. Its arguments are the source list, the unit's
             // ID, the target list and the row there, here 1.
             to = FaceCentre(*window->DefendersGrid, 1, 1);
         },
         MakeAction(paMoveCityUnit, {kCityListDefenders, 30, kCityListDefenders, 1})},
        {"a hero onto a row that has one",
         [this](DXWin::TPoint& from, DXWin::TPoint& to) {
             // One hero in row 0 leaves two squares free, so the second hero is the sole reason
             // for the refusal.
             Defender(0, 30, kNoPlayer, 50, CityTest::kHeroKind);
             Enter({NewUnit(10, 1, 50, CityTest::kHeroKind)});
             from = FaceCentre(*window->GroupGrid, 0, 0);
             to = FaceCentre(*window->DefendersGrid, 1, 0);
         },
         {}},
        {"a unit onto a full row",
         [this](DXWin::TPoint& from, DXWin::TPoint& to) {
             // Three units fill a row. The drop lands on an occupied square, and it is refused
             // rather than exchanging the two units.
             for (int i = 0; i < 3; ++i) Defender(0, 30 + i, kNoPlayer);
             Enter({NewUnit(10, 1)});
             from = FaceCentre(*window->GroupGrid, 0, 0);
             to = FaceCentre(*window->DefendersGrid, 1, 0);
         },
         {}},
        {"a unit of too little morale",
         [this](DXWin::TPoint& from, DXWin::TPoint& to) {
             // The same drag as the one onto a defender row further down, which does post; the 20
             // for morale makes the difference.
             Enter({NewUnit(10, 1, 20)});
             from = FaceCentre(*window->GroupGrid, 0, 0);
             to = FaceCentre(*window->DefendersGrid, 1, 0);
         },
         {}},
        {"a unit onto the defenders of a city without defender rows",
         [this](DXWin::TPoint& from, DXWin::TPoint& to) {
             city->SetDefenderRowCount(0);
             Enter({NewUnit(10, 1)});
             from = FaceCentre(*window->GroupGrid, 0, 0);
             to = FaceCentre(*window->DefendersGrid, 0, 0);
         },
         {}},
        {"a unit onto a defender row",
         [this](DXWin::TPoint& from, DXWin::TPoint& to) {
             Enter({NewUnit(10, 1)});
             from = FaceCentre(*window->GroupGrid, 0, 0);
             to = FaceCentre(*window->DefendersGrid, 1, 0);
         },
         MakeAction(paMoveCityUnit, {kCityListStandingGroup, 10, kCityListDefenders, 0})},
        {"a unit into the city",
         [this](DXWin::TPoint& from, DXWin::TPoint& to) {
             Enter({NewUnit(10, 1)});
             from = FaceCentre(*window->GroupGrid, 0, 0);
             // The inside list has no rows to choose from, so the action carries -1 in place of a
             // row. The standing group does the same.
             to = FaceCentre(*window->InsideGrid, 0, 0);
         },
         MakeAction(paMoveCityUnit, {kCityListStandingGroup, 10, kCityListInside, -1})},
        {"a garrison unit into the group",
         [this](DXWin::TPoint& from, DXWin::TPoint& to) {
             Inside(40, 1);
             Enter({NewUnit(10, 1)});
             from = FaceCentre(*window->InsideGrid, 0, 0);
             to = FaceCentre(*window->GroupGrid, 2, 0);
         },
         MakeAction(paMoveCityUnit, {kCityListInside, 40, kCityListStandingGroup, -1})},
        {"another player's garrison unit",
         [this](DXWin::TPoint& from, DXWin::TPoint& to) {
             // Differs from the case before in the owner alone: unit 40 belongs to player 2, so
             // player 1 cannot take it out.
             Inside(40, 2);
             Enter({NewUnit(10, 1)});
             from = FaceCentre(*window->InsideGrid, 0, 0);
             to = FaceCentre(*window->GroupGrid, 2, 0);
         },
         {}},
        {"a unit dropped beside every grid",
         [this](DXWin::TPoint& from, DXWin::TPoint& to) {
             Enter({NewUnit(10, 1)});
             from = FaceCentre(*window->GroupGrid, 0, 0);
             to = {300, 300};
         },
         {}},
    };
    for (const Case& c : cases) {
        // gtest has already run SetUp once, so every case starts by taking the fixture down. The
        // scenario is exchanged between the two calls: after the window has dropped the old one
        // and before SetUp reads the new one.
        TearDown();
        scenario = MapTest::MakeScenario(16, 16);
        SetUp();
        DXWin::TPoint from, to;
        c.setUp(from, to);
        Drag(from, to);
        const TPlayerAction got = Posted();
        EXPECT_EQ(got.Kind, c.expected.Kind) << c.what;
        // Compared for refused drops too, where all four arguments have to be zero.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(got.Args[i], c.expected.Args[i]) << c.what << " argument " << i + 1;
        EXPECT_FALSE(window->Drag.Dragging || window->Drag.Armed) << c.what;
        // The window of a finished case must not stay on screen to receive the next case's input.
        // Clearing the pointer tells the next TearDown that there is nothing to detach.
        delete window;
        window = nullptr;
    }
    window = new TCityWindow(ui.system.get());
}

TEST_F(CityScreen, TheSelectionStaysInTheGroup) {
    TUnit* a = NewUnit(10, 1);
    TUnit* b = NewUnit(11, 1);
    TUnit* c = NewUnit(12, 1);
    Enter({a, b, c});
    EXPECT_EQ(window->SelectedUnit, entering ? city->StandingGroup->Units[0] : nullptr);
    TUnit* first = city->StandingGroup->Units[0];
    Drag(FaceCentre(*window->GroupGrid, 0, 0), FaceCentre(*window->InsideGrid, 0, 0));
    const TPlayerAction move = Posted();
    EXPECT_EQ(move.Args[1], first->ID);
    // The selection moves on as soon as the action is posted. The first unit still stands in the
    // group at this point, so the next one is found at index 1.
    EXPECT_EQ(window->SelectedUnit, city->StandingGroup->Units[1]);
    // Dispatched, the unit goes; a unit that vanishes from the group another way is let go too.
    window->MoveUnit(move.Args[0], move.Args[1], move.Args[2], move.Args[3]);
    EXPECT_TRUE(city->IsUnitInside(first));
    TUnit* selected = window->SelectedUnit;
    // Takes the unit out without the screen's help; the tick that follows is when the window
    // notices. One unit is still left in the group, but the selection becomes null instead of
    // passing to it.
    city->StandingGroup->RemoveUnitByPointer(selected, false, false);
    ui.Tick();
    EXPECT_EQ(window->SelectedUnit, nullptr);
}

// A city of the player's own opens again with no group walking in (a click on the selected city,
// or a computer player going in): the units left inside can be taken out in the standing group.
TEST_F(CityScreen, AnOwnCityOpensWithNoGroupEnteringAndItsUnitsGoOut) {
    TUnit* left = Inside(20, 1);
    // Opening the city puts its standing group in place of the city as the selected object, and
    // leaving puts the city back; both are checked below.
    P(1).SelectObject(city);
    window->EnterCity(city, nullptr);
    ui.Tick();
    EXPECT_TRUE(window->IsVisible());
    EXPECT_EQ(window->City, city);
    EXPECT_TRUE(scenario->CityScreenOpen);
    EXPECT_EQ(P(1).SelectedObject, city->StandingGroup.get());
    EXPECT_EQ(city->StandingGroup->PlayerIndex, 1);
    ui.DoubleClick(FaceCentre(*window->InsideGrid, 0, 0).x, FaceCentre(*window->InsideGrid, 0, 0).y);
    const TPlayerAction out = Posted();
    ASSERT_EQ(out.Kind, paMoveCityUnit);
    window->MoveUnit(out.Args[0], out.Args[1], out.Args[2], out.Args[3]);
    EXPECT_EQ(city->StandingGroup->Units[0], left);
    ui.KeyDown(kEscape);
    ASSERT_EQ(Posted().Kind, paLeaveCity);
    window->LeaveCity();
    EXPECT_FALSE(scenario->CityScreenOpen);
    EXPECT_EQ(P(1).SelectedObject, city);
    EXPECT_EQ(city->StandingGroup->Units[0], left) << "the group stands ready to be placed";
}

TEST_F(CityScreen, ABuildingOpensOnlyForAChosenUnitAndEscapeWalksBackOut) {
    city->Merchants[1]->Enabled = 1;
    // No unit comes in, so none is selected: the click is answered with a message in the log and
    // no action.
    Enter({});
    window->LayoutBuildings();
    Click(*window->BuildingButtons[1]);
    EXPECT_EQ(Posted().Kind, paNone);
    EXPECT_EQ(Log().back(), Cp("Musí byť zvolená nejaká jednotka"));

    TUnit* a = NewUnit(10, 1);
    // Added directly to the group, so the unit has to be selected by hand before the building will
    // open.
    city->StandingGroup->AddUnit(a, false, false, false);
    window->SelectUnit(a);
    Click(*window->BuildingButtons[1]);
    const TPlayerAction select = Posted();
    EXPECT_EQ(select.Kind, paSelectMerchant);
    EXPECT_EQ(select.Args[0], 1);
    window->SelectMerchant(select.Args[0]);
    EXPECT_EQ(window->Building, 1);
    EXPECT_FALSE(window->DefendersPanel->IsVisible());
    EXPECT_TRUE(window->MerchantPanels[1]->IsVisible());
    // Going back to the overview concerns this screen alone and posts nothing. Leaving the city
    // changes the world, so the second Escape posts an action.
    ui.KeyDown(kEscape);
    EXPECT_EQ(window->Building, Main::kBuildingOverview);
    EXPECT_EQ(Posted().Kind, paNone);
    EXPECT_TRUE(window->DefendersPanel->IsVisible());
    ui.KeyDown(kEscape);
    EXPECT_EQ(Posted().Kind, paLeaveCity);
}

TEST_F(CityScreen, EachChoiceOfAMerchantRunsItsScriptsOnEveryMachine) {
    for (TMerchant* m : {city->Merchants[1].get(), city->Merchants[4].get()}) {
        m->Enabled = 1;
        m->ID = m == city->Merchants[1].get() ? 2001 : 2004;
    }
    auto* talk = new TConversation;
    talk->ID = 1;
    talk->OwnerType = 8;
    // The ID given to merchant 4 above ties this conversation to that merchant, so choosing the
    // merchant queues it.
    talk->OwnerID = 2004;
    talk->TargetPlayers = 0xFFFF;
    scenario->Conversations.List().Add(talk);
    Enter({NewUnit(10, 1)});
    // The second round shows that the conversation is queued again on a repeated choice, not just
    // on the first.
    for (int time = 0; time < 2; ++time) {
        window->SelectMerchant(4);  // a house: no panel, the overview stays
        EXPECT_EQ(window->Building, Main::kBuildingOverview);
        EXPECT_EQ(scenario->PopConversation(), talk) << time;
    }
    // A merchant that is closed, or no merchant at all, is not chosen by a posted action either.
    city->Merchants[4]->Enabled = 0;
    window->SelectMerchant(4);
    window->SelectMerchant(9);
    // One empty answer covers both calls above, as the loop has already taken out what it queued.
    EXPECT_EQ(scenario->PopConversation(), nullptr);
}

// --- Merchants ---------------------------------------------------------------------------------

class CityMerchants : public CityScreen {
protected:
    // Unit 10 of player 1. Enter makes it the selected unit, so the deals posted in these tests
    // are made for it.
    TUnit* buyer = nullptr;

    void SetUp() override {
        CityScreen::SetUp();
        // The casts in the tests give the order of the slots: 0 innkeeper, 1 mage, 2 battle
        // master, 3 herbalist.
        for (int i = 0; i < 4; ++i) city->Merchants[i]->Enabled = 1;
        spells.SetLength(2);
        spells[0] = TSpellPrototype{};
        spells[0].ID = 5;
        spells[0].Level = 3;
        spells[1] = TSpellPrototype{};
        spells[1].ID = 69;
        skills.SetLength(1);
        skills[0] = TSkillPrototype{};
        skills[0].ID = 7;
        skills[0].ActionPointCost = 20;
        P(1).Gold = 500;
        buyer = NewUnit(10, 1);
        Enter({buyer});
    }
    void Open(int building) {
        window->SelectMerchant(building);
        // A failed ASSERT leaves this helper but not the test that called it, which carries on.
        ASSERT_EQ(window->Building, building);
    }
};

TEST_F(CityMerchants, ASpellOfferIsCheckedInOrderAndTheFirstRefusalSpeaks) {
    auto* mage = static_cast<TMageMerchant*>(city->Merchants[1].get());
    // Prices are indexed by ID - 1, so spell 5 has its price at 4. The offer's Index below is that
    // position too, while the posted deal names the spell by its ID.
    mage->SpellPrices[4] = 40;
    // The bits count down from the top: ID 5 is bit 59. The spell must be learnable to be offered,
    // and it is marked as known to bring on the first refusal.
    buyer->BaseStats.LearnableSpells = buyer->BaseStats.KnownSpells = uint64_t(1) << (64 - 5);
    buyer->RecalcStats(true);
    Open(1);
    ASSERT_EQ(window->MageOffers.Count, 1);
    EXPECT_EQ(window->MageOffers.Entries[0].Index, 4);
    window->SpellClick();  // known, and the level is too low as well: only the first is said
    EXPECT_EQ(Log().back(), Cp("Jednotka už pozná toto kúzlo"));
    // Forgetting the spell and reaching its level 3 remove the two earlier refusals. What remains
    // is 39 gold against a price of 40; exactly 40 is then enough.
    buyer->BaseStats.KnownSpells = 0;
    buyer->BaseStats.Level = 3;
    buyer->RecalcStats(true);
    P(1).Gold = 39;
    window->SpellClick();
    EXPECT_EQ(Log().back(), Cp("Nedostatok zlata na zakúpenie kúzla"));
    EXPECT_EQ(Posted().Kind, paNone);
    P(1).Gold = 40;
    window->SpellClick();
    const TPlayerAction deal = Posted();
    EXPECT_EQ(deal.Kind, paMerchantDeal);
    // In order: the kind of deal, the unit's ID, the player and the spell's ID.
    EXPECT_EQ((std::vector<int32_t>{deal.Args[0], deal.Args[1], deal.Args[2], deal.Args[3]}),
              (std::vector<int32_t>{kDealSpell, 10, 1, 5}));
    window->ExecuteMerchantAction(deal.Args[0], deal.Args[1], deal.Args[2], deal.Args[3]);
    EXPECT_EQ(P(1).Gold, 0);  // the price the list showed
    EXPECT_TRUE(buyer->KnowsSpell(5));
    EXPECT_EQ(Log().back(), Cp("Kúzlo kúpené"));
    EXPECT_EQ(window->GoldDisplay->MenuCaption, "0");
}

TEST_F(CityMerchants, ASkillWantsActionPointsTooAndAMasterShowsOnlyItsList) {
    auto* master = static_cast<TBattleMasterMerchant*>(city->Merchants[2].get());
    master->SkillPrices[6] = 10;
    buyer->BaseStats.LearnableSkills = uint64_t(1) << (64 - 7);
    buyer->RecalcStats(true);
    Open(2);
    EXPECT_FALSE(window->FirstServiceButton->IsVisible());
    EXPECT_FALSE(window->PriceDisplay->IsVisible());
    EXPECT_TRUE(window->SecondServiceButton->IsVisible());
    EXPECT_TRUE(window->GoldDisplay->IsVisible());
    // 500 gold covers the price of 10, so what the buyer lacks is the 20 action points the skill
    // costs.
    window->SkillClick();
    EXPECT_EQ(Log().back(), Cp("Nedostatok akčných bodov!"));
    EXPECT_EQ(Posted().Kind, paNone);
}

TEST_F(CityMerchants, ServicesThatDoNotApplyCostNothingAndCannotBeBought) {
    auto* innkeeper = static_cast<TInnkeeperMerchant*>(city->Merchants[0].get());
    auto* mage = static_cast<TMageMerchant*>(city->Merchants[1].get());
    auto* herbalist = static_cast<THerbalistMerchant*>(city->Merchants[3].get());
    innkeeper->DrinkPrice = 5;
    mage->ManaPrice = 2;
    herbalist->HealingPrice = 3;
    Open(0);  // a human drinks
    EXPECT_EQ(window->PriceDisplay->MenuCaption, "5");
    EXPECT_TRUE(window->FirstServiceButton->IsEnabled());
    // The type belongs to the prototype, which the unit reaches through a const pointer, hence the
    // cast. Nothing tells the open panel of the change, so the test fills it again.
    const_cast<TUnitPrototype*>(buyer->Prototype)->UnitType = 4;
    window->FillTavernPanel();
    EXPECT_EQ(window->PriceDisplay->MenuCaption, "0");
    EXPECT_FALSE(window->FirstServiceButton->IsEnabled());
    window->CloseBuilding();
    Open(1);  // full mana
    EXPECT_EQ(window->PriceDisplay->MenuCaption, "0");
    EXPECT_FALSE(window->FirstServiceButton->IsEnabled());
    EXPECT_FALSE(window->SecondServiceButton->IsEnabled());  // no spell on offer
    buyer->BaseStats.Mana.Value = 3;
    buyer->RecalcStats(true);
    window->FillMagePanel();
    // Seven missing points of mana at 2 gold each: the buyer has 3 of 10.
    EXPECT_EQ(window->PriceDisplay->MenuCaption, "14");
    window->CloseBuilding();
    buyer->BaseStats.HitPoints.Value = 4;
    buyer->RecalcStats(true);
    Open(3);
    // Six missing hit points at 3 gold each, from 4 up to 10. The 17 gold set next is one short.
    EXPECT_EQ(window->PriceDisplay->MenuCaption, "18");
    P(1).Gold = 17;
    window->HealClick();
    EXPECT_EQ(Log().back(), Cp("Nedostatok zlata na vyliečenie zranení"));
}

TEST_F(CityMerchants, HiringTheLastUnitEmptiesTheListAndItsButton) {
    ForHire(50);
    TUnit* last = ForHire(51);
    Open(0);
    EXPECT_TRUE(window->SecondServiceButton->IsEnabled());
    window->HireIndex = 1;
    window->HireClick();
    TPlayerAction deal = Posted();
    // The deal names the unit by its ID and not by its place in the list, which shifts as units
    // are hired.
    EXPECT_EQ(deal.Args[1], 51);
    window->ExecuteMerchantAction(deal.Args[0], deal.Args[1], deal.Args[2], deal.Args[3]);
    EXPECT_TRUE(city->IsUnitInside(last));
    // Index 1 would now be past the end of a list of one, so the choice falls back to the unit
    // that is left. With the list empty it becomes -1.
    EXPECT_EQ(window->HireIndex, 0);
    EXPECT_EQ(Log().back(), Cp("Jednotka najatá"));
    window->HireClick();
    deal = Posted();
    window->ExecuteMerchantAction(deal.Args[0], deal.Args[1], deal.Args[2], deal.Args[3]);
    EXPECT_EQ(window->HireIndex, -1);
    EXPECT_FALSE(window->SecondServiceButton->IsEnabled());
    EXPECT_EQ(P(1).Gold, 450);
    window->HireClick();  // nothing left to hire: nothing happens
    EXPECT_EQ(Posted().Kind, paNone);
}

TEST_F(CityMerchants, ADealTheScreenWouldRefuseChangesNothingWhenItArrives) {
    auto* innkeeper = static_cast<TInnkeeperMerchant*>(city->Merchants[0].get());
    innkeeper->DrinkPrice = 5;
    Open(0);
    TUnit* stranger = NewUnit(99, 2);
    // Each deal is wrong in one way: a unit of player 2, the buyer under player 2's name, a spell
    // with ID 0, and a kind of deal that does not exist. They go straight to the dispatch, past
    // the checks made on a click, so it has to refuse them itself. With the drink at 5 gold, a
    // deal let through would show in the 500.
    for (const TPlayerAction& a : {MakeAction(paMerchantDeal, {kDealDrink, stranger->ID, 1, 0}),
                                   MakeAction(paMerchantDeal, {kDealDrink, buyer->ID, 2, 0}),
                                   MakeAction(paMerchantDeal, {kDealSpell, buyer->ID, 1, 0}),
                                   MakeAction(paMerchantDeal, {42, buyer->ID, 1, 0})}) {
        window->ExecuteMerchantAction(a.Args[0], a.Args[1], a.Args[2], a.Args[3]);
        EXPECT_EQ(P(1).Gold, 500);
        EXPECT_EQ(P(2).Gold, 0);
    }
    EXPECT_TRUE(NoMessages());
}

// --- Two machines --------------------------------------------------------------------------

// The same city on two machines: on the first the current player is the viewer, on the second
// another player watches. Both dispatch the same actions; the world must end alike, whatever each
// screen showed or closed for itself.
TEST_F(CityScreen, TwoMachinesOpenUseAndLeaveTheCityAlike) {
    struct Machine {
        CityScreen* fixture;
        TCityWindow* window;
    };
    city->Merchants[1]->Enabled = 1;
    city->Merchants[1]->ID = 2001;
    auto* talk = new TConversation;
    talk->ID = 1;
    talk->OwnerType = 8;
    talk->OwnerID = 2001;
    talk->TargetPlayers = 0xFFFF;
    scenario->Conversations.List().Add(talk);
    // Captures by reference, so the second run works on the rebuilt fixture and on the
    // conversation assigned to talk by then.
    auto run = [&](bool viewing, std::vector<std::string>& trace) {
        scenario->ViewingPlayer = viewing ? &P(1) : &P(2);
        TUnit* a = NewUnit(10, 1);
        TUnit* b = NewUnit(11, 1);
        entering = NewGroup(1, 5, 6, {a, b});
        window->EnterCity(city, entering);
        trace.push_back("open " + std::to_string(scenario->CityScreenOpen) + " group " +
                        std::to_string(city->StandingGroup->GetUnitCount()));
        window->SelectMerchant(1);
        trace.push_back("talk " + std::to_string(scenario->PopConversation() == talk));
        if (viewing) window->CloseBuilding();  // the viewer's own business
        // By now the viewer is back on the overview and the watcher has closed nothing. The
        // conversation must come up again on both, whatever each screen shows.
        window->SelectMerchant(1);
        trace.push_back("talk " + std::to_string(scenario->PopConversation() == talk));
        window->MoveUnit(kCityListStandingGroup, 11, kCityListDefenders, 0);
        trace.push_back("defender " + std::to_string(city->IsDefender(b)));
        window->LeaveCity();
        // Joined with viewing, the watcher's entry is 0 in any case, so equal traces mean that the
        // viewer's window is hidden after leaving. The watcher's own window is checked at the end.
        trace.push_back("open " + std::to_string(scenario->CityScreenOpen) + " visible " +
                        std::to_string(window->IsVisible() && viewing));
    };
    std::vector<std::string> viewer, watcher;
    run(true, viewer);
    EXPECT_TRUE(NoMessages());
    TearDown();
    scenario = MapTest::MakeScenario(16, 16);
    SetUp();
    // The setup from the top is repeated value for value; a difference here would show up as a
    // difference between the machines.
    city->Merchants[1]->Enabled = 1;
    city->Merchants[1]->ID = 2001;
    talk = new TConversation;
    talk->ID = 1;
    talk->OwnerType = 8;
    talk->OwnerID = 2001;
    talk->TargetPlayers = 0xFFFF;
    scenario->Conversations.List().Add(talk);
    run(false, watcher);
    EXPECT_EQ(viewer, watcher);
    EXPECT_FALSE(window->IsVisible());  // the watcher never saw the screen
}

}  // namespace
