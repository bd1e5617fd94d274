// The session in play on the sample stand-alone map, started headless: the message log and its
// creeping, the lines of the result codes, the dispatch of every action kind with its checks and
// the way its answer comes back, the victory check, the lost connection, and several rounds played
// with scripted human actions against the sample computer players.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "frontend/main_menu.h"
#include "platform/bitmap.h"
#include "platform/codepage.h"
#include "screens/unit_detail.h"
#include "session/group_panel.h"
#include "session/unit_panel.h"
#include "platform/messages.h"
#include "support/game_fixture.h"
#include "world/city.h"
#include "world/group.h"
#include "world/location.h"
#include "world/player.h"
#include "world/unit.h"

using namespace Main;
using namespace GameData;
using SessionTest::GameSession;

namespace {

std::string Cp(const char* utf8) { return Platform::Utf8ToCp1250(utf8); }

// The stand-alone map loaded and shown, at player 1's turn, without starting the turn itself:
// no worker thread runs, and each test hands actions to the dispatch itself.
class Play : public GameSession {
protected:
    void SetUp() override {
        GameSession::SetUp();
        Game->LoadScenario("standalone.scn", 1);
        Game->Mode = gmSinglePlayer;
        Game->Active = true;
        s().CurrentPlayerIndex = 1;
        s().ViewingPlayer = human();
    }
    TScenario& s() { return *Game->Scenario; }
    TPlayer* human() { return s().Players[1]; }
    std::vector<TGroup*> GroupsOf(int index) {
        std::vector<TGroup*> groups;
        for (TMapObject* object : s().Objects)
            if (object->Kind == kMapObjectGroup && static_cast<TGroup*>(object)->GetPlayer() == s().Players[index])
                groups.push_back(static_cast<TGroup*>(object));
        return groups;
    }
    template <class T>
    T* First(int16_t kind) {
        for (TMapObject* object : s().Objects)
            if (object->Kind == kind) return static_cast<T*>(object);
        return nullptr;
    }
    // Hands the action to the current player's mailbox as the interface would, and dispatches it.
    void Dispatch(const TPlayerAction& action) {
        s().GetCurrentPlayer()->PostAction(true, action);
        Game->ProcessPlayerAction();
    }
    // The answer the dispatch queued for a later tick: the code of a result action, or -1.
    int32_t Posted() {
        const TPlayerAction& box = s().GetCurrentPlayer()->Mailbox;
        return box.Kind == paResult ? box.Args[0] : -1;
    }
};

TEST_F(Play, ANewLogFillsFromTheBottomAndKeepsItsLastFourLines) {
    Game->MessageLines.clear();
    Game->AddMessage("A");
    EXPECT_EQ(Game->MessageLines, (std::vector<std::string>{"", "", "", "A"}));
    for (const char* line : {"B", "C", "D", "E"}) Game->AddMessage(line);
    EXPECT_EQ(Game->MessageLines, (std::vector<std::string>{"B", "C", "D", "E"}));
    // While the log creeps, a new line first leaves a gap under the lines that are left.
    Game->MessageLines = {"a", "b", "c"};
    Game->ScrollOffset = 2;
    Game->AddMessage("d");
    EXPECT_EQ(Game->MessageLines, (std::vector<std::string>{"b", "c", "", "d"}));
    EXPECT_EQ(Game->ScrollOffset, 0);
}

TEST_F(Play, ALineStandsForASecondThenTheLogCreepsUpOneLineAtATime) {
    const int32_t h = Game->MessageLineHeight();
    ASSERT_GT(h, 0);
    Game->MessageLines.clear();
    application_.TickCount = 1000;
    Game->AddMessage("first");
    Game->AddMessage("second");
    // 100 ticks after the message nothing moves; then a pixel on every fifth tick.
    for (int i = 0; i < 100; ++i) Tick();
    EXPECT_EQ(Game->ScrollOffset, 0);
    int ticks = 0;
    while (Game->MessageLines.size() == 4 && ticks < 1000) {
        Tick();
        ++ticks;
    }
    EXPECT_EQ(Game->MessageLines, (std::vector<std::string>{"", "first", "second"}));
    EXPECT_EQ(Game->ScrollOffset, 0);
    EXPECT_NEAR(ticks, 5 * h, 5);
}

TEST_F(Play, AResultBecomesOneLineForTheViewingPlayerWhenItArrives) {
    struct Case {
        int32_t code;
        uint8_t locationFound;
        const char* line;  // null: no line
    };
    const Case cases[] = {
        {arDone, 0, nullptr},
        {arDiscovered, 1, "Zbadal si lokáciu!"},
        {arDiscovered, 0, "Zbadal si jednotku!"},
        {arNoActionPoints, 0, "Nedostatok akčných bodov!"},
        {arCampInTheWay, 0, "Aspoň jeden musí zbaliť stan!"},
        {arBlocked, 0, "Niečo zavadzia v ceste!"},
        {arAllMarked, 0, "Aspoň jedna jednotka musí zostať zaznačená!"},
        {arCannotGo, 0, "Nemôžeš tam ísť!"},
        {arEvent, 0, ""},
        {-1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Game->MessageLines = {"x", "x", "x", "x"};
        human()->LocationDiscovered = c.locationFound;
        human()->SetResult(arPending);
        Tick();
        human()->SetResult(c.code);
        Tick();
        Tick();  // a result that stays gives no second line
        EXPECT_EQ(Game->MessageLines.back(), c.line ? Cp(c.line) : "x");
        EXPECT_EQ(Game->MessageLines[2], "x");
    }
    // Another player's results are not the viewer's business.
    s().ViewingPlayer = s().Players[2];
    Game->AddMessage("y");
    human()->SetResult(arPending);
    Tick();
    human()->SetResult(arBlocked);
    Tick();
    EXPECT_EQ(Game->MessageLines.back(), "y");
}

TEST_F(Play, EveryKindIsCheckedBeforeItIsCarriedOutAndAnsweredItsOwnWay) {
    std::vector<TGroup*> own = GroupsOf(1), enemy = GroupsOf(2);
    ASSERT_EQ(own.size(), 2u);
    TGroup* three = own[0]->GetUnitCount() == 3 ? own[0] : own[1];
    TGroup* one = three == own[0] ? own[1] : own[0];
    ASSERT_EQ(one->GetUnitCount(), 1);
    TBuilding* building = First<TBuilding>(kMapObjectBuilding);
    ASSERT_NE(building, nullptr);

    // Kinds 0 and above 18 do nothing; the poster keeps waiting.
    for (int32_t kind : {0, 19, -3}) {
        Dispatch(MakeAction(kind));
        EXPECT_EQ(human()->GetResult(), arPending) << kind;
    }

    // Selecting: the object, none for 0 or an unknown ID; the answer at once without a map window.
    Dispatch(MakeAction(paSelectObject, {three->ID}));
    EXPECT_EQ(human()->SelectedObject, three);
    EXPECT_EQ(human()->GetResult(), arDone);
    Dispatch(MakeAction(paSelectObject, {987654}));
    EXPECT_EQ(human()->SelectedObject, nullptr);
    Dispatch(MakeAction(paSelectObject, {three->ID}));

    // Marks: at least one unit stays unmarked; marks are 0 or 1.
    struct MarkCase {
        TGroup* group;
        uint8_t marks[3];
        int32_t posted;
    };
    const MarkCase marks[] = {
        {three, {1, 1, 1}, arAllMarked}, {three, {1, 0, 1}, arDone},  {one, {1, 0, 0}, arAllMarked},
        {one, {0, 1, 1}, arDone},        {three, {2, 0, 0}, arCannotGo},
    };
    for (const MarkCase& c : marks) {
        Dispatch(MakeAction(paSelectObject, {c.group->ID}));
        const std::vector<uint8_t> before(c.group->SplitMarks, c.group->SplitMarks + 3);
        Dispatch(MakeMarkUnitsAction(c.marks[0], c.marks[1], c.marks[2]));
        EXPECT_EQ(Posted(), c.posted) << int(c.marks[0]) << int(c.marks[1]) << int(c.marks[2]);
        const std::vector<uint8_t> after(c.group->SplitMarks, c.group->SplitMarks + 3);
        EXPECT_EQ(after, c.posted == arDone ? std::vector<uint8_t>(c.marks, c.marks + 3) : before);
        // The posted answer reaches the poster on the next dispatch.
        Game->ProcessPlayerAction();
        EXPECT_EQ(human()->GetResult(), c.posted);
    }

    // Orders to groups the player does not own, or to places off the map, are refused at once;
    // nothing moves.
    Dispatch(MakeAction(paSelectObject, {three->ID}));
    const int32_t x = three->X, y = three->Y;
    struct Refusal {
        const char* what;
        TPlayerAction action;
    };
    const Refusal refusals[] = {
        {"move off the map", MakeMoveGroupAction(-1, 5, 0, 0, 0, 0, 0, 1)},
        {"join an enemy", MakeMoveGroupAction(0, 0, 0, 1, 0, 0, enemy[0]->ID, 1)},
        {"meet in no known way", MakeMoveGroupAction(0, 0, 7, 0, 0, 0, enemy[0]->ID, 1)},
        {"walk into a group as if a city", MakeMoveGroupAction(0, 0, 0, 0, 1, 0, enemy[0]->ID, 1)},
        {"keep negative points", MakeMoveGroupAction(three->Column() + 1, three->Row(), 0, 0, 0, -5, 0, 1)},
        {"unfold an enemy camp", MakeAction(paUnfoldGroup, {enemy[0]->ID})},
        {"fold a missing group", MakeAction(paFoldGroup, {4242})},
        {"cast with a unit from elsewhere", MakeAction(paCastSpell, {enemy[0]->Units[0]->ID, 1, 3, 3})},
        {"cast a spell that does not exist", MakeAction(paCastSpell, {three->Units[0]->ID, 4000, 3, 3})},
        {"a deal for another buyer", MakeAction(paMerchantDeal, {0, three->Units[0]->ID, 2, 0})},
        {"a unit moved without a city", MakeAction(paMoveCityUnit, {0, three->Units[0]->ID, 1, 0})},
    };
    for (const Refusal& r : refusals) {
        Dispatch(r.action);
        EXPECT_EQ(human()->GetResult(), arCannotGo) << r.what;
        EXPECT_EQ(Posted(), -1) << r.what;
        EXPECT_EQ(three->X, x) << r.what;
        EXPECT_EQ(three->Y, y) << r.what;
    }

    // Kinds answered through a posted result refuse the same way.
    const Refusal posted[] = {
        {"attack a missing group", MakeAction(paFight, {4242})},
        {"attack an own group", MakeAction(paFight, {one->ID})},
        {"enter a missing building", MakeAction(paEnterBuilding, {4242})},
        {"enter a missing city", MakeAction(paEnterCity, {4242})},
        {"leave no city", MakeAction(paLeaveCity)},
        {"choose a merchant without a city", MakeAction(paSelectMerchant, {2})},
    };
    for (const Refusal& r : posted) {
        Dispatch(r.action);
        EXPECT_EQ(Posted(), arCannotGo) << r.what;
        Game->ProcessPlayerAction();
    }

    // Entering a building queues its conversations and is answered on a later tick.
    Dispatch(MakeAction(paEnterBuilding, {building->ID}));
    EXPECT_EQ(Posted(), arDone);

    // A talk answer without a talk page, or fight orders outside a fight, do nothing.
    for (TPlayerAction a : {MakeAction(paTalkAnswer, {2001}), MakeAction(paFightOrders, {3})}) {
        Dispatch(a);
        EXPECT_EQ(human()->GetResult(), arPending);
        EXPECT_EQ(human()->Mailbox.Kind, paNone);
    }

    // A walk is answered by the group when it ends, not by the dispatch.
    Dispatch(MakeMoveGroupAction(three->Column() + 1, three->Row(), 0, 0, 0, 0, 0, 1));
    EXPECT_EQ(human()->GetResult(), arPending);
    EXPECT_TRUE(TickUntil([&] { return human()->GetResult() != arPending; }, 2000));
    EXPECT_EQ(three->Column(), x / 40 + 1);
}

TEST_F(Play, LevelUpsOfTheViewersUnitsAreAnnouncedOnce) {
    TUnit* mine = GroupsOf(1)[0]->Units[0];
    TUnit* theirs = GroupsOf(2)[0]->Units[0];
    mine->LevelledUp = theirs->LevelledUp = 1;
    Game->MessageLines.clear();
    Tick();
    Tick();
    char line[160];
    std::snprintf(line, sizeof line, Cp("%s postupuje na úroveň %d.").c_str(), mine->Name.c_str(),
                  int(mine->Stats.Level));
    EXPECT_EQ(Game->MessageLines, (std::vector<std::string>{"", "", "", line}));
    EXPECT_EQ(mine->LevelledUp, 0);
    EXPECT_EQ(theirs->LevelledUp, 0) << "cleared, though nobody here hears of it";
}

TEST_F(Play, TheMapMusicComesBackFiveSecondsAfterAFight) {
    Game->EndFightMusic();
    EXPECT_TRUE(Game->MusicRestartPending);
    for (int i = 0; i < 500; ++i) Tick();  // 5000 ms of game time
    EXPECT_TRUE(Game->MusicRestartPending);
    Tick();
    EXPECT_FALSE(Game->MusicRestartPending);
    // A fight that starts while the restart waits lets the music on the track play on.
    Game->EndFightMusic();
    Game->StartFightMusic();
    EXPECT_FALSE(Game->MusicRestartPending);
}

TEST_F(Play, TheLogIsDrawnOnItsBackdropAtTheTopOfTheScreen) {
    MainMenu->Hide();
    Game->MessageLines.clear();
    Game->AddMessage(Cp("Začalo sa 3. kolo. Na ťahu je hráč 1."));
    Game->AddMessage(Cp("Nedostatok akčných bodov!"));
    RenderFrameHook();
    Platform::Surface& screen = *D3DFrame::D3DFramework->GetBackBuffer();
    Platform::Bitmap picture(800, 600);
    for (int y = 0; y < 600; ++y) std::memcpy(picture.ScanLine(y), screen.PixelAt(0, y), 1600);
    std::filesystem::create_directories(std::string(THORNVALE_BINARY_DIR) + "/test-pictures");
    picture.SaveToFile(std::string(THORNVALE_BINARY_DIR) + "/test-pictures/message-log.bmp");
    // The backdrop covers 620 pixels of four lines; the lines' text is white on it; below it
    // the screen stays black.
    const int32_t h = Game->MessageLineHeight();
    auto pixel = [&](int x, int y) {
        uint16_t p;
        std::memcpy(&p, screen.PixelAt(x, y), 2);
        return p;
    };
    int backdrop = 0, white = 0, below = 0;
    for (int y = 0; y < 4 * h; ++y)
        for (int x = 0; x < 620; ++x) {
            backdrop += pixel(x, y) != 0;
            white += y >= 2 * h && pixel(x, y) == 0xFFFF;
        }
    for (int y = 4 * h; y < 4 * h + 20; ++y)
        for (int x = 0; x < 800; ++x) below += pixel(x, y) != 0;
    EXPECT_GT(backdrop, 620 * 4 * h / 2);
    EXPECT_GT(white, 100);
    EXPECT_EQ(below, 0);
}

TEST_F(Play, ARightClickOnAPortraitOfTheGroupPanelShowsTheUnitsDetails) {
    MainMenu->Hide();
    Game->AttachScenario(&s());
    Game->ShowWindows();
    human()->SelectObject(GroupsOf(1).at(0));
    for (int i = 0; i < 30; ++i) Tick();  // the panel slides in
    TUnitInfoControl* panel = Game->GroupPanel->Panels[0];
    ASSERT_NE(panel->Unit, nullptr);
    const TRect r = panel->PortraitButton->GetScreenRect();
    const intptr_t at = Platform::MakeLParam(r.left + 20, r.top + 20);
    backend_->GetWindow().SetCursorPosition(r.left + 20, r.top + 20);
    // The press opens the details modally; the Esc after it closes them again.
    backend_->PostMessage(Platform::WM_MOUSEMOVE, 0, at);
    backend_->PostMessage(Platform::WM_RBUTTONDOWN, Platform::MK_RBUTTON, at);
    backend_->PostMessage(Platform::WM_RBUTTONUP, 0, at);
    backend_->PostMessage(Platform::WM_KEYDOWN, Platform::VK_ESCAPE, 1);
    Platform::Message m;
    while (backend_->PeekMessage(m, true)) backend_->DispatchMessage(m);
    ASSERT_NE(Game->UnitDetailWindow.get(), nullptr);
    EXPECT_EQ(Game->UnitDetailWindow->Unit, panel->Unit);
    EXPECT_EQ(Game->UnitDetailWindow->OriginX, 20);
}

TEST_F(Play, TheWinnerIsTheHighestPlayerWhoseGlobalIsZero) {
    struct Case {
        int32_t globals[3];
        int32_t winner;
    };
    const Case cases[] = {{{1, 1, 1}, -1}, {{0, 1, 1}, 0}, {{1, 0, 1}, 1}, {{0, 0, 1}, 1}, {{0, 0, 0}, 2}};
    for (const Case& c : cases) {
        std::copy(c.globals, c.globals + 3, s().GlobalVariables);
        EXPECT_EQ(Game->FindWinner(), c.winner);
    }
    s().GlobalVariables[0] = s().GlobalVariables[1] = s().GlobalVariables[2] = 1;
    s().GlobalVariables[3] = 0;  // no such player
    EXPECT_EQ(Game->FindWinner(), -1);

    // Without a winner the result releases the poster; with one the mission ends instead.
    Dispatch(MakeAction(paResult, {arBlocked}));
    EXPECT_EQ(human()->GetResult(), arBlocked);
    s().GlobalVariables[2] = 0;
    Dispatch(MakeAction(paResult, {arDone}));
    EXPECT_EQ(Game->Scenario, nullptr) << "a stand-alone map ends back at the menu";
    EXPECT_FALSE(Game->Active);
    EXPECT_TRUE(MainMenu->IsVisible());
}

TEST_F(Play, ALostConnectionEndsTheGameAtTheNextDispatch) {
    s().ConnectionLost = true;
    Game->ProcessPlayerAction();
    EXPECT_EQ(Game->Scenario, nullptr);
    EXPECT_FALSE(Game->Active);
    EXPECT_TRUE(MainMenu->IsVisible());
}

// A remote player's worker takes another machine's fight orders only while the fight waits for
// them: each dispatch tells it whose orders that is, as the fight stands after the last tick, and
// taking fight orders out of the mailbox ends the wait at once.
TEST_F(Play, TheDispatchTellsWhoseOrdersTheFightWaitsFor) {
    constexpr uint32_t here = 5, there = 7;
    s().LocalNetworkPlayer = here;
    TPlayer* enemy = s().Players[2];
    enemy->Controller = kControllerRemote;
    enemy->NetworkSender = there;
    ASSERT_FALSE(GroupsOf(1).empty());
    ASSERT_FALSE(GroupsOf(2).empty());
    TFightDialog& fight = *Game->FightScreen.get();
    struct Step {
        const char* what;
        std::function<void()> change;
        uint32_t awaited;
    };
    const Step steps[] = {
        {"no fight", [] {}, 0},
        {"the attackers' orders, given here", [&] { fight.StartGroupFight(GroupsOf(1)[0], GroupsOf(2)[0]); }, here},
        {"the attackers have decided", [&] { fight.Decision = fdOrdersComplete; }, 0},
        {"the defenders' orders, from their machine",
         [&] { fight.Decision = fdNone, fight.Phase = fpDefenderOrders; }, there},
        {"the spells and blows of the round", [&] { fight.Phase = fpPause; }, 0},
        {"the next round's attackers", [&] { fight.Phase = fpAttackerOrders; }, here},
        {"the attacking side played by the other machine too", [&] { human()->Controller = kControllerRemote,
                                                                     human()->NetworkSender = there; }, there},
        {"the fight over", [&] { fight.Finish(); }, 0},
    };
    for (const Step& step : steps) {
        step.change();
        Game->ProcessPlayerAction();
        EXPECT_EQ(s().FightOrdersAwaited, step.awaited) << step.what;
    }
    human()->Controller = kControllerHuman;
    fight.StartGroupFight(GroupsOf(1)[0], GroupsOf(2)[0]);
    fight.Decision = fdNone, fight.Phase = fpDefenderOrders;
    human()->PostAction(false, MakeAction(paFightOrders, {fdOrdersComplete}));
    Game->ProcessPlayerAction();
    EXPECT_EQ(s().FightOrdersAwaited, 0u) << "the orders taken: no worker may take another for them";
    EXPECT_EQ(fight.Decision, fdOrdersComplete);
    fight.Finish();
}

// The whole game: the stand-alone map started with the default players, the computer players of
// the sample data on their workers, and player 1 played by the test.
class Rounds : public GameSession {
protected:
    TScenario& s() { return *Game->Scenario; }
    // Ticks until it is player 1's turn and the game waits for its first order.
    void WaitForHumanTurn() {
        ASSERT_TRUE(TickUntil([&] {
            return s().CurrentPlayerIndex == 1 && s().Players[1]->GetResult() != arPending &&
                   s().Players[1]->Mailbox.Kind == paNone;
        }));
    }
    int32_t Order(const TPlayerAction& action) {
        TPlayer* human = s().Players[1];
        human->PostAction(true, action);
        EXPECT_TRUE(TickUntil([&] { return human->GetResult() != arPending && human->Mailbox.Kind == paNone; }));
        // The log hears of the result on the tick after it arrived.
        Tick();
        return human->GetResult();
    }
};

TEST_F(Rounds, SeveralRoundsPassWithTheirMessagesResultsAndState) {
    Game->LoadScenario("standalone.scn", 1);
    TGameParams params;
    params.SetDefaults();
    Game->StartGame(params);
    EXPECT_EQ(briefings.size(), 1u);
    TPlayer* human = s().Players[1];
    TGroup* mage = nullptr;
    for (TMapObject* object : s().Objects)
        if (object->Kind == kMapObjectGroup && static_cast<TGroup*>(object)->GetPlayer() == human &&
            static_cast<TGroup*>(object)->GetUnitCount() == 1)
            mage = static_cast<TGroup*>(object);
    ASSERT_NE(mage, nullptr);

    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        WaitForHumanTurn();
        EXPECT_EQ(s().Day, round);
        EXPECT_EQ(s().ViewingPlayer, human);
        const std::string begun = Cp(("Začalo sa " + std::to_string(round) + ". kolo. Na ťahu je hráč 1.").c_str());
        EXPECT_NE(std::find(Game->MessageLines.begin(), Game->MessageLines.end(), begun), Game->MessageLines.end());
        EXPECT_FALSE(Game->AutoSaveDue) << "written when the turn's first result came";

        EXPECT_EQ(Order(MakeAction(paSelectObject, {mage->ID})), arDone);
        EXPECT_EQ(human->SelectedObject, mage);
        // The lone mage cannot be marked away from itself.
        EXPECT_EQ(Order(MakeMarkUnitsAction(1, 0, 0)), arAllMarked);
        EXPECT_EQ(Game->MessageLines.back(), Cp("Aspoň jedna jednotka musí zostať zaznačená!"));
        // A step south and back north, on open ground.
        const int32_t column = mage->Column(), row = mage->Row() + (round % 2 ? 1 : -1);
        const int32_t points = mage->GetActionPoints();
        EXPECT_EQ(Order(MakeMoveGroupAction(column, row, 0, 0, 0, 0, 0, 1)), arDone);
        EXPECT_EQ(mage->Column(), column);
        EXPECT_EQ(mage->Row(), row);
        EXPECT_LT(mage->GetActionPoints(), points);
        // Too far for what is left: twelve cells of open ground away, west and east by turns, so
        // that the mage walks to and fro below the ridge.
        const int32_t far = round % 2 ? std::max(0, column - 12) : column + 12;
        EXPECT_EQ(Order(MakeMoveGroupAction(far, row, 0, 0, 0, 0, 0, 1)), arNoActionPoints);
        EXPECT_EQ(Game->MessageLines.back(), Cp("Nedostatok akčných bodov!"));
        EXPECT_EQ(Order(MakeAction(paEndTurn)), arDone);
        EXPECT_NE(s().CurrentPlayerIndex, 1);
    }
    WaitForHumanTurn();
    EXPECT_EQ(s().Day, 4);
    EXPECT_EQ(Game->Scenario->ConnectionLost, false);
    // The map's scripts spoke to the player: the messenger's page, answered and logged.
    EXPECT_GE(talk.answered, 1);
    EXPECT_FALSE(human->ConversationTexts.empty());
}

}  // namespace
