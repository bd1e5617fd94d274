// The adventure-map window: its scrolling arithmetic, what a click on each kind of map situation
// does for the selected group, and the input rules (whose turn, a busy scenario, a spell being
// aimed, keys by game mode).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/pixel_rows.h"
#include "engine/sprite.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "platform/surface.h"
#include "session/panel_sprites.h"
#include "support/map_fixture.h"
#include "support/session_world.h"
#include "world/unit.h"
#include "world/unit_globals.h"

using namespace Main;
using namespace GameData;

namespace {

// Checks the map window at two levels. Plain functions for scrolling, path arrows and the click
// marker are compared with tables of expected values. The window itself runs in a small world
// where side 1 is the human viewer, driven by direct calls or by simulated mouse, keys and ticks.
// A click or command key does not change the world here: it posts an action to the human player,
// and the test takes that action off again to inspect it. An action left waiting would block later
// clicks, so each one is taken before the next click that should count.
std::string Cp(const char* utf8) { return Platform::Utf8ToCp1250(utf8); }

// Directions 1 to 4 are top, right, bottom and left, 5 to 8 the corners from top left to bottom
// right, and 0 means no scrolling. The zone is narrow: 3 and 797 still scroll, while 5 and 794 do
// not.
TEST(MapWindowArithmetic, EdgeDirectionsAndTheirCursors) {
    struct Case {
        int x, y, direction, cursor;
        int32_t dx, dy;
    } cases[] = {
        {2, 2, 5, 17, -5, -5},  {797, 2, 6, 18, 5, -5},  {3, 598, 7, 19, -5, 5}, {797, 597, 8, 20, 5, 5},
        {2, 300, 4, 15, -5, 0}, {797, 300, 2, 16, 5, 0}, {400, 2, 1, 14, 0, -5}, {400, 597, 3, 13, 0, 5},
        {5, 5, 0, 1, 0, 0},     {794, 594, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(EdgeScrollDirection(c.x, c.y), c.direction);
        EXPECT_EQ(EdgeScrollCursor(c.direction), c.cursor);
        // Starting from 9 proves that direction 0 writes zeros to both outputs and does not just
        // leave them alone.
        int32_t dx = 9, dy = 9;
        EdgeScrollOffset(c.direction, dx, dy);
        EXPECT_EQ(dx, c.dx);
        EXPECT_EQ(dy, c.dy);
    }
}

// The gain starts at 20 pixels, where 20 becomes 22, and stops growing at 20 extra pixels: 200
// becomes 220, but 250 becomes 270 and not 275. Negative offsets mirror the positive ones.
TEST(MapWindowArithmetic, DragFollowsThePointerAndGainsATenthOnFastMoves) {
    struct Case {
        int32_t offset, moved;
    } cases[] = {{0, 0}, {10, 10}, {19, 19}, {20, 22}, {50, 55}, {-50, -55}, {200, 220}, {250, 270}, {-250, -270}};
    for (const Case& c : cases) EXPECT_EQ(DragScrollDistance(c.offset), c.moved) << c.offset;
}

TEST(MapWindowArithmetic, PathArrowsTurnTowardsEachStepAndShowWhatThePointsAllow) {
    struct Step {
        int dc, dr, angle;
    } steps[] = {{0, -1, 0}, {1, -1, 45}, {1, 0, 90}, {1, 1, 135}, {0, 1, 180}, {-1, 1, 225}, {-1, 0, 270}, {-1, -1, 315}};
    // Angles run clockwise from straight up in steps of 45 degrees. Rows grow downwards, so a step
    // to row - 1 is 0 and a step to row + 1 is 180.
    for (const Step& s : steps) EXPECT_EQ(StepAngle(5, 5, 5 + s.dc, 5 + s.dr), s.angle) << s.dc << "," << s.dr;
    // Action points 20, an attack costs 5: up to 15 reachable with an attack to spare, up to 20
    // reachable; beyond wins over too-far-to-attack.
    struct Arrow {
        int32_t cost;
        int sprite;
    } arrows[] = {{15, kPathArrowReachable}, {16, kPathArrowNoAttack}, {20, kPathArrowNoAttack}, {21, kPathArrowBeyond}};
    for (const Arrow& a : arrows) EXPECT_EQ(PathArrowSprite(20, 5, a.cost), a.sprite) << a.cost;
}

TEST(MapWindowArithmetic, TheClickMarkerPlaysItsDrawableFrames) {
    Gfx::TSprite eight;
    eight.Frames.resize(8);
    EXPECT_EQ(ClickMarkerFrames(&eight), 8);
    eight.EncodingWord = 2 << 8;  // the last frame is the base picture
    EXPECT_EQ(ClickMarkerFrames(&eight), 7);
    Gfx::TSprite lone;
    lone.Frames.resize(1);
    lone.EncodingWord = 2 << 8;
    // Leaving out the base picture would give zero frames here. The count never drops below 1 in
    // these cases, and a missing sprite also counts as one frame.
    EXPECT_EQ(ClickMarkerFrames(&lone), 1);
    EXPECT_EQ(ClickMarkerFrames(nullptr), 1);
}

class MapWindowTest : public ::testing::Test {
protected:
    // 20 by 20 cells of 40 pixels make a map of 800 by 800. This member must stay above the
    // reference below, which is bound to the scenario inside it; members are initialised in the
    // order they are declared.
    SessionTest::SessionWorld w{20, 20};
    TScenario& s = w.Scenario();
};

TEST_F(MapWindowTest, ScrollingIsClampedAndCentringLeavesRoomForThePanels) {
    w.map->ScrollTo(-100, -100);
    EXPECT_EQ(s.ScrollX, 0);
    EXPECT_EQ(s.ScrollY, 0);
    w.map->ScrollTo(5000, 5000);
    EXPECT_EQ(s.ScrollX, 230);  // 20 x 40 - 800 + 230
    // The vertical limit has no allowance for panels: 20 x 40 - 600 = 200.
    EXPECT_EQ(s.ScrollY, 200);
    w.map->CentreOn(500, 400, 10, false);
    // Centring sets a target for the camera to travel to. The point goes 327 pixels from the left
    // edge, not the 400 of the screen's middle, and vertically to the middle at 300.
    EXPECT_EQ(s.ScrollTargetX, 500 - 327);
    EXPECT_EQ(s.ScrollTargetY, 400 - 300);
    EXPECT_TRUE(w.map->WaitingForScroll);
    int32_t column = 0, row = 0;
    // The camera has not moved yet: 200 + 599 = 799 gives row 19, whereas the target of 100 would
    // give row 17. Horizontally the pixel lies past the map's 800, so the column is cut back to
    // the last one.
    w.map->ScreenToTile(799, 599, column, row);
    EXPECT_EQ(column, 19);  // limited to the map
    EXPECT_EQ(row, 19);

    // A map narrower than the view: the camera stands at its negative upper limit.
    std::unique_ptr<TScenario> tiny = MapTest::MakeScenario(4, 4);
    w.map->SetScenario(tiny.get());
    w.map->ScrollTo(0, 0);
    // The limits work out at 160 - 570 = -410 and 160 - 600 = -440, so even a request for 0, 0 is
    // pulled back to them.
    EXPECT_EQ(tiny->ScrollX, 4 * 40 - 800 + 230);
    EXPECT_EQ(tiny->ScrollY, 4 * 40 - 600);
    // The small scenario is destroyed at the end of this test, before the fixture's window, so the
    // window must be pointed back at the fixture's scenario first.
    w.map->SetScenario(&s);
}

TEST_F(MapWindowTest, AFinishedCentringDeliversTheResultWhenAsked) {
    // The last argument asks for the result: the player's pending action is to be answered once
    // the camera arrives.
    w.map->CentreOn(400, 400, 3, true);
    w.Human().PostAction(false, MakeAction(paSelectObject, {0}));
    w.h.Tick(2);
    EXPECT_EQ(w.Human().GetResult(), arPending);
    // The scenario moves the camera, and the test steps it by hand. The window notices the arrival
    // on its own tick, so the tick after this loop is what clears the wait and delivers the
    // result.
    for (int i = 0; i < 5; ++i) s.StepScroll();
    w.h.Tick(1);
    EXPECT_FALSE(w.map->WaitingForScroll);
    EXPECT_EQ(w.Human().GetResult(), arDone);
}

TEST_F(MapWindowTest, EdgesScrollOnlyOnTheViewersTurn) {
    w.map->ScrollTo(100, 100);
    // This is the bottom left corner, which moves the view by -5, 5 a tick: two ticks take 100,
    // 100 to 90, 110.
    w.h.MoveMouse(3, 598);
    w.h.Tick(2);
    EXPECT_EQ(s.ScrollX, 90);
    EXPECT_EQ(s.ScrollY, 110);
    s.CurrentPlayerIndex = 2;  // a computer player moves
    w.h.Tick(2);
    EXPECT_EQ(s.ScrollX, 90);
}

// What a left click on each kind of map situation posts, and its cursor and message.
TEST_F(MapWindowTest, ClickClassesOfMapSituations) {
    WorldTest::SmallWorld& world = w.world;
    TGroup* own = world.AddGroup(1, 5, 5, {world.NewUnit(), world.NewUnit()});
    own->Units[0]->Hero = 1;
    TGroup* friendOfTwo = world.AddGroup(1, 8, 5, {world.NewUnit(), world.NewUnit()});
    TGroup* joinable = world.AddGroup(1, 5, 8);
    TGroup* otherHero = world.AddGroup(1, 3, 3);
    otherHero->Units[0]->Hero = 1;
    TGroup* enemy = world.AddGroup(2, 10, 10);
    TGroup* neutral = world.AddGroup(0, 12, 5);
    TGroup* talker = world.AddGroup(0, 12, 9);
    auto* talk = new TConversation();
    talk->OwnerType = 2;
    talk->OwnerID = talker->Units[0]->ID;
    // The target players are a bit mask, one bit for each player index; this sets the bit of
    // player 1, the viewer.
    talk->TargetPlayers = 1 << 1;
    s.Conversations.Add(talk);
    // A walled-in cell: every neighbour impassable.
    for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc)
            if (dc || dr) s.Costs[size_t(s.CellIndex(16 + dc, 16 + dr))] = kImpassableCost;
    s.RebuildOccupancy();
    // The cast relies on the map holding nothing but groups. The marks are set before the fog is
    // brought up to date for sides 0 to 2, and the selection comes last, when the map is complete.
    for (TMapObject* o : s.Objects) static_cast<TGroup*>(o)->SeenMark = 1;
    for (int i = 0; i < 3; ++i) s.UpdatePlayerFogAt(i);
    w.Human().SelectObject(own);

    // The expected action has mode 0 for walking or joining, 1 for attacking and 2 for talking.
    // Joining is a walk with the join flag set and the other group's ID as target. A null message
    // means that the click must add no line at all.
    struct Case {
        const char* what;
        int column, row;
        int32_t cls;
        int32_t kind, mode, join, target;
        const char* message;
    } cases[] = {
        {"its own cell", 5, 5, ccNothing, paNone, 0, 0, 0, nullptr},
        {"a free cell", 6, 6, ccWalk, paMoveGroup, 0, 0, 0, nullptr},
        {"an own group", 5, 8, ccJoin, paMoveGroup, 0, 1, joinable->ID, nullptr},
        {"an own group of two more", 8, 5, ccTooManyUnits, paNone, 0, 0, 0,
         "Nemôžeš sa spojiť - príliš veľa jednotiek v skupinách."},
        {"another hero's group", 3, 3, ccTwoHeroes, paNone, 0, 0, 0, "Nemôžeš sa spojiť - v oboch skupinách sú hrdinovia."},
        {"an enemy", 10, 10, ccAttack, paMoveGroup, 1, 0, enemy->ID, nullptr},
        {"a neutral without a word to say", 12, 5, ccNothing, paNone, 0, 0, 0, nullptr},
        {"a neutral with a conversation", 12, 9, ccTalk, paMoveGroup, 2, 0, talker->ID, nullptr},
        {"a walled-in cell", 16, 16, ccBlocked, paNone, 0, 0, 0, "Cesta je blokovaná."},
    };
    (void)friendOfTwo;
    (void)neutral;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> before = w.game.MessageLines;
        const DXWin::TPoint p = w.Cell(c.column, c.row);
        int32_t row = 0, column = 0;
        TMapObject* object = nullptr;
        // The outputs come as row before column, the reverse of the order in the table.
        EXPECT_EQ(w.map->ClassifyTarget(p.x, p.y, row, column, object), c.cls);
        w.map->LeftClick(p.x, p.y);
        // Taking the action also clears the way for the next case, since clicks are ignored while
        // one waits.
        const TPlayerAction posted = w.TakePosted();
        EXPECT_EQ(posted.Kind, c.kind);
        if (c.kind == paMoveGroup) {
            EXPECT_EQ(posted.Args[2], c.mode);
            EXPECT_EQ(GetActionByte(posted, kMoveJoinFlagOffset), c.join);
            EXPECT_EQ(posted.Args[5], c.target);
            EXPECT_EQ(posted.Args[4], 0);  // no points kept
            EXPECT_EQ(GetActionByte(posted, kMoveRefreshFlagOffset), 1);
            if (c.cls == ccWalk) {
                EXPECT_EQ(posted.Args[0], c.column);
            }
            EXPECT_TRUE(w.map->MarkerShown);
        }
        if (c.message) {
            ASSERT_FALSE(w.game.MessageLines.empty());
            EXPECT_EQ(w.game.MessageLines.back(), Cp(c.message));
        } else {
            EXPECT_EQ(w.game.MessageLines, before);
        }
        // Without this, a marker left from one case would satisfy the marker check of the next.
        w.map->StopClickMarker();
    }
}

TEST_F(MapWindowTest, ClicksCountOnlyOnTheViewersTurnAndNotWhileAnActionWaits) {
    TGroup* own = w.world.AddGroup(1, 5, 5);
    s.RebuildOccupancy();
    w.Human().SelectObject(own);
    const DXWin::TPoint p = w.Cell(7, 7);
    // Another side's turn, played here by the computer or on another machine.
    s.CurrentPlayerIndex = 2;
    for (int32_t controller : {kControllerComputer, kControllerRemote}) {
        s.Players[2]->Controller = controller;
        w.h.ClickAt(p.x, p.y);
        EXPECT_EQ(w.TakePosted().Kind, paNone) << controller;
        // Both players are checked, so the click can neither act for the viewer nor slip an action
        // to the side whose turn it is.
        TPlayerAction theirs{};
        s.Players[2]->TakeAction(theirs);
        EXPECT_EQ(theirs.Kind, paNone) << controller;
    }
    s.CurrentPlayerIndex = 1;
    w.Human().PostAction(false, MakeAction(paSelectObject, {own->ID}));  // still waiting
    w.h.ClickAt(p.x, p.y);
    TPlayerAction waiting{};
    w.Human().TakeAction(waiting);
    // The click must not have replaced the waiting action. Only after its result has been set does
    // the next click post a move.
    EXPECT_EQ(waiting.Kind, paSelectObject);
    w.Human().SetResult(arDone);
    w.h.ClickAt(p.x, p.y);
    EXPECT_EQ(w.TakePosted().Kind, paMoveGroup);
}

TEST_F(MapWindowTest, RightClickDeselectsOrCancelsTheAimedSpellKeepingTheSelection) {
    TGroup* own = w.world.AddGroup(1, 5, 5);
    w.Human().SelectObject(own);
    // With a spell aimed, the first right click only clears it and posts nothing. The second, with
    // no spell left, posts a selection of object 0, which deselects.
    w.game.PendingSpell = 7;
    w.game.PendingCasterSlot = 0;
    const DXWin::TPoint p = w.Cell(7, 7);
    w.h.Press(p.x, p.y, DXWin::mbRight);
    w.h.Release(p.x, p.y, DXWin::mbRight);
    EXPECT_EQ(w.game.PendingSpell, 0);
    EXPECT_EQ(w.TakePosted().Kind, paNone);
    w.h.Press(p.x, p.y, DXWin::mbRight);
    w.h.Release(p.x, p.y, DXWin::mbRight);
    const TPlayerAction deselect = w.TakePosted();
    EXPECT_EQ(deselect.Kind, paSelectObject);
    EXPECT_EQ(deselect.Args[0], 0);
}

TEST_F(MapWindowTest, APendingSpellStaysWithTheGroupItWasChosenFor) {
    TGroup* first = w.world.AddGroup(1, 5, 5);
    TGroup* second = w.world.AddGroup(1, 9, 9);
    w.Human().SelectObject(first);
    w.game.PendingSpell = 7;
    w.h.Tick(1);
    EXPECT_EQ(w.game.PendingSpell, 7);
    // The tick before this shows that time alone does not drop the spell; only the change of
    // selection may do so.
    w.Human().SelectObject(second);  // a hotkey selected another group
    w.h.Tick(1);
    EXPECT_EQ(w.game.PendingSpell, 0);
}

// Two spells with the same kind of target are aimed in turn by one level 3 unit. Spell 7 must draw
// the circle and spell 33 none, so the target kind alone does not decide it.
TEST_F(MapWindowTest, TheReachOfAnAimedSpellIsADottedCircleInThePlayersColour) {
    TSpellPrototype spells[2] = {};
    spells[0].ID = 7;
    spells[0].Targets = stgAnyCell;
    spells[1].ID = 33;
    spells[1].Targets = stgAnyCell;
    Data::TDynamicArray<TSpellPrototype> table;
    table.SetLength(2);
    table[0] = spells[0];
    table[1] = spells[1];
    TUnitDefinitions definitions;
    definitions.Rules = &w.world.Rules();
    definitions.Spells = &table;
    // The definitions are installed globally but live in this test's locals, so they must be taken
    // out again before the test ends.
    SetUnitDefinitions(&definitions);
    TGroup* own = w.world.AddGroup(1, 10, 7);
    own->Units[0]->Stats.Level = 3;
    w.Human().SelectObject(own);
    // With the camera at 0, 0 the group's map position is also its screen position, which the
    // sampling below relies on.
    w.map->ScrollTo(0, 0);
    auto ringPixels = [&](int32_t spell) {
        w.game.PendingSpell = spell;
        Platform::SurfacePtr screen = Platform::Surface::Create(800, 600, Platform::FormatRGB565);
        w.map->Draw(screen.get(), TRect{0, 0, 800, 600});
        // On the circle of radius 220 round the group, and nowhere near half of it.
        const uint16_t blue = Gfx::PackRGB565(PlayerIndexColor(1));
        int on = 0, inside = 0;
        for (int a = 0; a < 360; ++a) {
            // Three neighbouring radii allow for rounding in how the circle is drawn. That makes
            // up to 1080 samples, and as the circle is dotted only a part of them can match.
            for (int r : {219, 220, 221}) {
                const int x = own->X + int(std::lround(r * std::cos(a * M_PI / 180))), y = own->Y + int(std::lround(r * std::sin(a * M_PI / 180)));
                if (x < 0 || y < 0 || x >= 800 || y >= 600) continue;
                uint16_t v;
                std::memcpy(&v, screen->PixelAt(x, y), 2);
                on += v == blue;
            }
            // This inner ring has no bounds test, unlike the outer one: the group must stand more
            // than 110 pixels from each edge of the picture.
            const int x = own->X + int(110 * std::cos(a * M_PI / 180)), y = own->Y + int(110 * std::sin(a * M_PI / 180));
            uint16_t v;
            std::memcpy(&v, screen->PixelAt(x, y), 2);
            inside += v == blue;
        }
        EXPECT_EQ(inside, 0);
        return on;
    };
    EXPECT_GT(ringPixels(7), 100);
    EXPECT_EQ(ringPixels(33), 0);
    w.game.PendingSpell = 0;
    SetUnitDefinitions(nullptr);
}

TEST_F(MapWindowTest, KeysScrollAndRunTheMapCommandsByGameMode) {
    TGroup* own = w.world.AddGroup(1, 5, 5);
    TUnit* hero = own->Units[0];
    hero->ID = 500;  // the first hero key's unit
    w.map->ScrollTo(100, 100);
    // Each arrow key moves the view by one cell of 40 pixels, so 100 becomes 140 in both
    // directions.
    w.h.KeyDown(Platform::VK_RIGHT);
    w.h.KeyDown(Platform::VK_DOWN);
    EXPECT_EQ(s.ScrollX, 140);
    EXPECT_EQ(s.ScrollY, 140);
    w.game.Mode = gmNetworkPlayer;
    // The same key is pressed in two modes: as a network player it posts nothing, in single player
    // it selects the group that holds the hero.
    w.h.KeyDown('1');
    EXPECT_EQ(w.TakePosted().Kind, paNone);
    w.game.Mode = gmSinglePlayer;
    w.h.KeyDown('1');
    const TPlayerAction select = w.TakePosted();
    EXPECT_EQ(select.Kind, paSelectObject);
    EXPECT_EQ(select.Args[0], own->ID);
    // Not while a computer player moves.
    s.CurrentPlayerIndex = 2;
    w.h.KeyDown(Platform::VK_LEFT);
    EXPECT_EQ(s.ScrollX, 140);
}

}  // namespace
