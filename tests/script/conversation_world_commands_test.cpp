// Conversation commands that change the world (units, cities, merchants, relations, fog), the
// queries that read it, and the map, view and script-state commands.
#include <gtest/gtest.h>

#include "foundation/random.h"
#include "support/script_fixture.h"
#include "world/area.h"
#include "world/city.h"
#include "world/decoration.h"
#include "world/doodle.h"
#include "world/fog.h"
#include "world/group.h"
#include "world/merchant.h"

namespace {

using namespace GameData;
using ScriptTest::ScriptFixture;

// Sets up a group of two units for player 1 on cell (10,10), an area that covers that cell, and
// fog for every player. Tests that need a conversation without a group clear it themselves.
class WorldCommands : public ScriptFixture {
protected:
    TUnit* hero = nullptr;
    TGroup* group = nullptr;
    TArea* area = nullptr;

    void SetUp() override {
        ScriptFixture::SetUp();
        hero = NewUnit(301, 1, 50, CityTest::kHeroKind);
        group = NewGroup(1, 10, 10, {hero, NewUnit(302, 1)});
        // Commands that leave out a unit or player, or give -1 as the player, fall back on this
        // group.
        talk->SetGroup(group);
        area = new TArea();
        area->ID = 30;
        // The area is three cells in row 10, from column 9 to 11, with the group standing on the
        // middle one.
        for (int c = 9; c <= 11; ++c) area->AddCell(c, 10);
        scenario->Areas.Add(area);
        const size_t cells = size_t(scenario->Width) * size_t(scenario->Height);
        // Each player's fog is sized to the map by hand, with one entry per cell in all three
        // arrays, because the fog commands index them by cell.
        for (TPlayer* p : scenario->Players) {
            TFog& fog = *p->Fog;
            fog.Scenario = scenario.get();
            fog.Width = scenario->Width;
            fog.Height = scenario->Height;
            fog.Cells.assign(cells, kFogUnexplored);
            fog.SightBudget.assign(cells, 0);
            fog.Horizon.assign(cells, 0);
        }
    }
};

TEST_F(WorldCommands, QueriesReadTheWorldIntoLocals) {
    // Quest 500 is left as created, so its state reads 0, while objective 600 is set to done and
    // reads 2.
    TQuestObjective* quest = AddQuest(500, kQuestType);
    AddQuest(600, kObjectiveType)->State = kQuestDone;
    quest->HeroName = "J\xe1n";
    TUnit* inside = Inside(401, 255);
    TUnit* offMap = NewUnit(402, 0);
    scenario->ReserveUnits.Add(offMap);
    auto merchant = std::make_unique<TMerchant>();
    merchant->ID = 77;
    merchant->Enabled = 1;
    // The merchant sits in slot 2 and is still found, because the lookup goes by its ID, 77.
    city->Merchants[2] = std::move(merchant);
    scenario->Day = 12;
    P(3).Gold = 250;
    talk->ChosenAnswer = 2;
    struct Case {
        const char* page;
        int32_t local0;
        int32_t local1;
    };
    // A unit on the map gives its column and row, here 10 and 10. One in a city gives -1 and the
    // city's ID, and one in the reserve gives -2. UNITSINCITY skips 0 and unknown IDs in its list
    // but answers 0 as soon as a known unit, such as 301, is elsewhere. An unknown unit makes
    // UNITINAREA answer 0 and is not a fault.
    const Case cases[] = {
        {"<GETCHOSEN>", 2, 0},
        {"<GETUNITSINGROUP>", 2, 0},
        {"<GETUNITID(1)>", 302, 0},
        {"<GETTURN>", 12, 0},
        {"<GETQUESTSTATE(500)>", 0, 0},
        {"<GETOBJECTIVESTATE(600)>", 2, 0},
        {"<LIVESUNIT(301)>", 1, 0},
        {"<LIVESUNIT(0)>", 0, 0},
        {"<GETUNITPOSITION(301)>", 10, 10},
        {"<GETUNITPOSITION(401)>", -1, 1100},
        {"<GETUNITPOSITION(402)>", -2, 0},
        {"<SQUAREEMPTY(10,10)>", 0, 0},
        {"<SQUAREEMPTY(12,12)>", 1, 0},
        {"<SQUAREEMPTY(5,5)>", 0, 0},  // the city's cell
        {"<MERCHANTENABLED(77)>", 1, 0},
        {"<ACTIVE(10)>", 1, 0},
        {"<GETMONEY(3)>", 250, 0},
        {"<UNITINAREA(30,301)>", 1, 0},
        {"<UNITINAREA(30,4242)>", 0, 0},
        {"<UNITSINCITY(1100)>", 1, 0},
        {"<UNITSINCITY(1100,401,0,4242)>", 1, 0},
        {"<UNITSINCITY(1100,401,301)>", 0, 0},
        {"<GETCONTROLLER(1100)>", 1, 0},
        {"<GETUNITSINAREA(30)>", 2, 0},
        {"<GETUNITSINAREA(30,2)>", 0, 0},
    };
    for (const Case& c : cases) {
        // Both locals are cleared before each page so that an answer left by the previous case
        // cannot satisfy this one. A query that writes only LOCAL0 must leave LOCAL1 at 0.
        talk->Locals[0] = talk->Locals[1] = 0;
        Page(c.page);
        EXPECT_EQ(talk->Locals[0], c.local0) << c.page;
        EXPECT_EQ(talk->Locals[1], c.local1) << c.page;
    }
    // This command adds to the page's text instead of answering in a local, so the result is what
    // Page returns.
    EXPECT_EQ(Page("<SHOWQUESTHERONAME(500)>"), "J\xe1n");
    hero->BaseStats.HitPoints.Value = 0;
    // Without the recalculation the effective block would still hold the old hit points, and the
    // hero would not yet count as dead there.
    hero->RecalcStats(true);
    Page("<LIVESUNIT(301)>");
    EXPECT_EQ(talk->Locals[0], 0) << "a dead unit";
    Page("<GETUNITSINAREA(30,1)>");
    EXPECT_EQ(talk->Locals[0], 1) << "only living units count";
    // A city without an owner is not a fault: the query answers with the value of kNoPlayer, 255.
    city->Owner = kNoPlayer;
    Page("<GETCONTROLLER(1100)>");
    EXPECT_EQ(talk->Locals[0], 255);
    (void)inside;
}

TEST_F(WorldCommands, QueryFaults) {
    AddQuest(500, kQuestType);
    AddQuest(600, kObjectiveType);
    struct Case {
        const char* page;
        const char* message;
    };
    // The group has two units, so index 2 is the first one out of range. Quests and objectives
    // share one list, and an ID of the wrong type gets a different message from an unknown ID.
    // GETUNITSINAREA(31,5) is wrong in both parameters and reports the player, so that check comes
    // before the area lookup.
    const Case cases[] = {
        {"<GETUNITID(2)>", "Bad unit index!"},
        {"<GETQUESTSTATE(501)>", "Quest with qiven ID not found! ID=501"},
        {"<GETQUESTSTATE(600)>", "TQuestObjective is not of Quest type! ID=600"},
        {"<GETOBJECTIVESTATE(601)>", "Objective with qiven ID not found! ID=601"},
        {"<GETOBJECTIVESTATE(500)>", "TQuestObjective is not of Objective type! ID=500"},
        {"<SHOWQUESTHERONAME(600)>", "TQuestObjective is not of Quest type! ID=600"},
        {"<GETUNITPOSITION(4242)>", "Unit not found: 4242."},
        {"<MERCHANTENABLED(5)>", "Merchant not found! ID=5"},
        {"<ACTIVE(99)>", "Conversation not found! ID=99"},
        {"<GETMONEY(5)>", "Invalid player index: 5."},
        {"<UNITINAREA(31,301)>", "Area not found: 31."},
        {"<UNITSINCITY(1101)>", "City object not found! ID = 1101."},
        {"<GETCONTROLLER(301)>", "City object not found! ID = 301."},
        {"<GETUNITSINAREA(31,5)>", "GetUnitsInArea: bad player index: 5."},
        {"<GETUNITSINAREA(31)>", "Area not found: 31."},
    };
    for (const Case& c : cases) {
        std::string command(c.page + 1, std::strlen(c.page) - 2);
        EXPECT_EQ(ErrorOf(c.page), Framed(c.message, command)) << c.page;
    }
    // Without a group, asking for a unit's ID or for the money of the default player is a fault,
    // but counting the units simply gives 0.
    talk->SetGroup(nullptr);
    EXPECT_EQ(ErrorOf("<GETUNITID(0)>"), Framed("No group to get UnitID from!", "GETUNITID(0)"));
    EXPECT_EQ(ErrorOf("<GETMONEY>"), Framed("No group to get PlayerIndex from!", "GETMONEY"));
    Page("<GETUNITSINGROUP>");
    EXPECT_EQ(talk->Locals[0], 0);
}

TEST_F(WorldCommands, UnitsAreMadeNearTheirCell) {
    // A fixed seed makes the random draws the same on every run.
    Base::SeedRandom(Base::GameRandom, 3);
    prototypes[0].Stats.HitPoints = {30, 30, 2, 1};
    prototypes[0].Stats.Attack = {50, 50, 0, 0};
    prototypes[0].Stats.Level = 1;
    // The parameters are player 2, prototype 1, level 3 and cell (4,4). The prototype is level 1,
    // so the unit must be raised to the level asked for.
    Page("<PLACEUNITOFPROTOTYPE(2,1,3,4,4)>");
    TUnit* first = scenario->Units.FindByID(talk->Locals[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->BaseStats.Level, 3);
    ASSERT_NE(first->GetGroup(), nullptr);
    EXPECT_EQ(first->GetGroup()->PlayerIndex, 2);
    // Groups stand at the centre of their 40-pixel cell: 4 * 40 + 20 = 180.
    EXPECT_EQ(first->GetGroup()->X, 4 * 40 + 20);
    EXPECT_EQ(talk->UnitsChanged, 1);
    // The optional last parameter sets the ID of the new unit, which is also answered in LOCAL0.
    Page("<PLACEUNITOFPROTOTYPE(2,1,3,4,4,7000)>");
    EXPECT_EQ(talk->Locals[0], 7000);
    EXPECT_EQ(scenario->Units.FindByID(7000)->GetGroup(), first->GetGroup()) << "joins the group on the cell";
    struct Case {
        const char* page;
        std::string message;
    };
    int32_t units = scenario->Units.Count();
    // The first three faults are found by the command and quote it. The duplicate ID is refused by
    // the list of objects, so its message comes without that frame.
    const Case cases[] = {
        {"<PLACEUNITOFPROTOTYPE(5,1,3,4,4)>", Framed("[PlaceUnitOfPrototype] Bad player index: 5", "PLACEUNITOFPROTOTYPE(5,1,3,4,4)")},
        {"<PLACEUNITOFPROTOTYPE(1,1,0,4,4)>", Framed("Level cannot be less than 1! Level = 0", "PLACEUNITOFPROTOTYPE(1,1,0,4,4)")},
        {"<PLACEUNITOFPROTOTYPE(1,99,1,4,4)>", Framed("Bad prototype ID! ID = 99", "PLACEUNITOFPROTOTYPE(1,99,1,4,4)")},
        {"<PLACEUNITOFPROTOTYPE(2,1,1,4,4,7000)>", "Object with given ID is already in list (7000)."},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.page), c.message) << c.page;
    EXPECT_EQ(scenario->Units.Count(), units) << "a failed placement adds nothing";
    // Player -1 means the player of the conversation's group, so it cannot be resolved once the
    // group is gone.
    talk->SetGroup(nullptr);
    EXPECT_EQ(ErrorOf("<PLACEUNITOFPROTOTYPE(-1,1,3,4,4)>"),
              Framed("No group to get PlayerIndex from!", "PLACEUNITOFPROTOTYPE(-1,1,3,4,4)"));
}

TEST_F(WorldCommands, UnitsLeaveDieAndMove) {
    TUnit* alone = NewUnit(303, 2);
    TGroup* lonely = NewGroup(2, 2, 2, {alone});
    // With flag 1 the unit leaves its group but stays in the scenario as a reserve unit. With flag
    // 0, as for unit 303 below, it is removed altogether.
    Page("<DELETEUNIT(302,1)>");
    EXPECT_EQ(scenario->Units.FindByID(302)->Owner, nullptr);
    EXPECT_GE(scenario->ReserveUnits.IndexOf(scenario->Units.FindByID(302)), 0) << "kept off the map";
    // Takes the unit from the reserve into the city. Flag 1 puts it up for hire.
    Page("<PLACEUNITSTOCITY(1100,1,302)>");
    EXPECT_EQ(scenario->Units.FindByID(302)->GetCity(), city);
    EXPECT_TRUE(scenario->Units.FindByID(302)->IsForHire());
    Page("<DELETEUNIT(303,0)>");
    EXPECT_FALSE(InScenario(303));
    EXPECT_LT(scenario->Objects.IndexOf(lonely), 0) << "an emptied group leaves the map";
    // Deleting or killing a unit that does not exist does nothing and raises no fault, so a script
    // need not check first.
    Page("<DELETEUNIT(4242,0)><KILLUNIT(4242)>");
    Page("<KILLUNIT(301)>");
    EXPECT_TRUE(hero->IsDead());
    EXPECT_EQ(hero->KilledByScript, 1);
    // Killed again and again before the tick takes the dead away: 16-bit hit points that went on
    // falling would wrap round and stand the unit up again.
    const int16_t fallen = hero->BaseStats.HitPoints.Value;
    std::string again;
    // Forty kills on one page run with no tick between them, and the hit points must stay where
    // the first kill left them.
    for (int i = 0; i < 40; ++i) again += "<KILLUNIT(301)>";
    Page(again);
    EXPECT_TRUE(hero->IsDead());
    EXPECT_EQ(hero->BaseStats.HitPoints.Value, fallen);
    TUnit* tough = NewUnit(304, 1);
    tough->BaseStats.HitPoints = {1500, 1500, 0, 0};
    tough->RecalcStats(true);
    NewGroup(1, 13, 13, {tough});
    // A kill takes away a limited amount of hit points, so a unit with 1500 survives it.
    Page("<KILLUNIT(304)>");
    EXPECT_FALSE(tough->IsDead());
    // Naming a unit moves the whole group it belongs to. Cell (5,7) gives x = 5 * 40 + 20 = 220
    // and y = 7 * 40 + 20 = 300.
    Page("<MOVEGROUP(5,7,304)>");
    EXPECT_EQ(tough->GetGroup()->X, 220);
    EXPECT_EQ(tough->GetGroup()->Y, 300);
    Page("<MOVEGROUP(12,12)>");
    EXPECT_EQ(group->X, 12 * 40 + 20) << "the conversation's group";
    // Refused cases.
    scenario->CurrentPlayerIndex = 1;
    // Unit 304 belongs to player 1, who is now run by the computer and has the current turn, so it
    // may not be sent to the reserve. The same flag was accepted for unit 302 above, before these
    // two settings.
    P(1).Controller = kControllerComputer;
    EXPECT_EQ(ErrorOf("<DELETEUNIT(304,1)>"),
              Framed("[DeleteUnit] Moving unit to offline in same player's turn!", "DELETEUNIT(304,1)"));
    EXPECT_EQ(ErrorOf("<MOVEGROUP(1,1,4242)>"), Framed("Unit not found: 4242.", "MOVEGROUP(1,1,4242)"));
    // Unit 302 exists but was placed in the city, so there is no group to move.
    EXPECT_EQ(ErrorOf("<MOVEGROUP(1,1,302)>"), Framed("Unit 302 is not in group", "MOVEGROUP(1,1,302)"));
    EXPECT_EQ(ErrorOf("<MOVEGROUP(16,1,304)>"), Framed("Cell outside the map: 16, 1.", "MOVEGROUP(16,1,304)"));
    EXPECT_EQ(ErrorOf("<PLACEUNITSTOCITY(1100,2,302)>"),
              Framed("Flag can be only 0 or 1", "PLACEUNITSTOCITY(1100,2,302)"));
    EXPECT_EQ(ErrorOf("<PLACEUNITSTOCITY(1100,0)>"),
              Framed("Command should have at least 3 parameters!", "PLACEUNITSTOCITY(1100,0)"));
    // The group is a real map object of another kind, so the ID is found and then refused. Its ID
    // is assigned at run time, so the command is built as text.
    const std::string notCity = "PLACEUNITSTOCITY(" + std::to_string(group->ID) + ",0,302)";
    EXPECT_EQ(ErrorOf("<" + notCity + ">"), Framed("Object not city! ID=" + std::to_string(group->ID), notCity));
}

TEST_F(WorldCommands, CitiesMerchantsAndRelations) {
    auto merchant = std::make_unique<TMerchant>();
    merchant->ID = 77;
    city->Merchants[0] = std::move(merchant);
    scenario->CurrentPlayerIndex = 3;
    Page("<SETCITYOWNER(1100)>");
    EXPECT_EQ(city->Owner, 3) << "the current player";
    Page("<SETCITYOWNER(1100,2)>");
    EXPECT_EQ(city->Owner, 2);
    Page("<ENABLEMERCHANT(77,1)>");
    EXPECT_EQ(city->Merchants[0]->Enabled, 1);
    Page("<ENABLEMERCHANT(77,2)>");
    EXPECT_EQ(city->Merchants[0]->Enabled, 0) << "only 1 enables";
    // Player -1 is the player of the conversation's group, here 1. The relation is written for
    // both sides, so the two players cannot disagree about it.
    Page("<CHANGERELATION(-1,2,1)>");
    EXPECT_EQ(P(1).Relations[2], 1);
    EXPECT_EQ(P(2).Relations[1], 1);
    struct Case {
        const char* page;
        const char* message;
    };
    // Each page has one bad parameter. Player 5 is out of range in every command here, and 3 is
    // past the last relation and the last reveal value.
    const Case cases[] = {
        {"<SETCITYOWNER(1101)>", "City object not found! ID = 1101."},
        {"<SETCITYOWNER(301)>", "City object not found! ID = 301."},
        {"<SETCITYOWNER(1100,5)>", "Invalid player index: 5."},
        {"<ENABLEMERCHANT(78,1)>", "Merchant not found! ID=78"},
        {"<CHANGERELATION(5,1,1)>", "ChangeRelation:Invalid 1st player index!"},
        {"<CHANGERELATION(1,5,1)>", "ChangeRelation:Invalid 2nd player index!"},
        {"<CHANGERELATION(1,2,3)>", "ChangeRelation:Invalid relation!"},
        {"<SETFOGAREA(30,3)>", "SetFogArea: invalid reveal value."},
        {"<SETFOGAREA(30,1,5)>", "SetFogArea: invalid player."},
        {"<SETFOGAREA(0,1)>", "Area not found: 0."},
    };
    for (const Case& c : cases) {
        std::string command(c.page + 1, std::strlen(c.page) - 2);
        EXPECT_EQ(ErrorOf(c.page), Framed(c.message, command)) << c.page;
    }
    // Area 0 is rejected by the command and framed like other faults. An unknown area such as 31
    // fails in the list lookup instead, so the message is the list's own, without the command.
    EXPECT_EQ(ErrorOf("<SETFOGAREA(31,1)>"), "Object with given ID not found (31).");
}

TEST_F(WorldCommands, FogOfAreasIsRevealedAndHidden) {
    TFog& fog = *P(2).Fog;
    // Reveal value 1 uncovers the area for player 2, and the test asks only that the cell be at
    // least explored. Value 0 covers it again completely.
    Page("<SETFOGAREA(30,1,2)>");
    EXPECT_GE(fog.GetCell(10, 10, 255), kFogExplored);
    Page("<SETFOGAREA(30,0,2)>");
    EXPECT_EQ(fog.GetCell(10, 10, 255), kFogUnexplored);
    Page("<SETFOGAREA(30,2,2)>");
    // Value 2 also records the area with the player, which is what keeps its cells visible
    // whenever the fog is computed anew.
    EXPECT_EQ(P(2).RevealedAreas.IndexOf(area), 0);
    EXPECT_EQ(fog.GetCell(10, 10, 255), kFogVisible) << "kept visible by every recomputation";
}

TEST_F(WorldCommands, MapViewAndScriptState) {
    // Two prototypes are registered so that a doodle can change from one to the other; 9 stays
    // unknown for the faults.
    scenario->DoodlePrototypes.Add(MapTest::Prototype(5, 0));
    scenario->DoodlePrototypes.Add(MapTest::Prototype(6, 0));
    int32_t next = scenario->NextObjectID;
    Page("<ADDDOODLE(5,120,80)>");
    int32_t doodleID = talk->Locals[0];
    EXPECT_EQ(doodleID, next + 1) << "the doodle keeps the second of two new IDs";
    EXPECT_EQ(scenario->NextObjectID, next + 2);
    auto* doodle = static_cast<TDoodle*>(scenario->FindObjectByID(doodleID));
    ASSERT_NE(doodle, nullptr);
    EXPECT_EQ(doodle->X, 120);
    // The command is left open after the ID, so each page below adds its own remaining parameters
    // and the closing bracket.
    std::string change = "<CHANGEDOODLE(" + std::to_string(doodleID);
    // The prototype changes, but a position counts only as a pair, so an x without a y is ignored.
    Page(change + ",6,400)>");
    EXPECT_EQ(doodle->Prototype->ID, 6);
    EXPECT_EQ(doodle->X, 120) << "y missing: not moved";
    // With both coordinates the doodle moves, and the last parameter, 0, disables it.
    Page(change + ",6,400,200,0)>");
    EXPECT_EQ(doodle->X, 400);
    EXPECT_EQ(doodle->Enabled, 0);
    Page(change + ",5)>");
    EXPECT_EQ(doodle->Enabled, 0) << "keeps its enabled flag";
    // An ID that belongs to no object is passed over silently, while an object of another kind,
    // here the city, is a fault. DELETEDOODLE makes the same distinction below.
    Page("<CHANGEDOODLE(4242,5)>");
    EXPECT_EQ(ErrorOf("<CHANGEDOODLE(1100,5)>"), Framed("No doodle found with ID = 1100!", "CHANGEDOODLE(1100,5)"));
    EXPECT_EQ(ErrorOf(change + ",9)>"),
              Framed("No doodle prototype found with ID = 9!", "CHANGEDOODLE(" + std::to_string(doodleID) + ",9)"));
    // The count is taken before the failing command to show that an unknown prototype leaves no
    // half-made doodle among the objects.
    int32_t objects = scenario->Objects.Count();
    EXPECT_EQ(ErrorOf("<ADDDOODLE(9,1,1)>"), Framed("No doodle prototype found with ID = 9!", "ADDDOODLE(9,1,1)"));
    EXPECT_EQ(scenario->Objects.Count(), objects);
    Page("<DELETEDOODLE(" + std::to_string(doodleID) + ")><DELETEDOODLE(4242)>");
    EXPECT_EQ(scenario->FindObjectByID(doodleID), nullptr);
    EXPECT_EQ(ErrorOf("<DELETEDOODLE(1100)>"), Framed("No doodle found with ID = 1100!", "DELETEDOODLE(1100)"));

    // An animation without frames still ends, so the talk sequence never waits for ever.
    Page("<PLAYANIMATION(99,200,200,10,2,50)>");
    // The flag is cleared as soon as the command runs, before the first tick, so the talk sequence
    // can already see that there is something to wait for.
    EXPECT_FALSE(scenario->NoAnimationRunning);
    TAnimation* animation = nullptr;
    for (TMapObject* object : scenario->Objects)
        if (object->Kind == kMapObjectAnimation) animation = static_cast<TAnimation*>(object);
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->StartDelay, 50);
    // A single tick is enough to finish it, even with a start delay of 50, because there are no
    // frames to play.
    animation->Tick();
    EXPECT_TRUE(animation->Finished);

    Page("<SETWEATHERSTATE(2)>");
    EXPECT_EQ(scenario->WeatherKind, 2);
    EXPECT_EQ(ErrorOf("<SETWEATHERSTATE(5)>"), Framed("Bad weather state! State=5", "SETWEATHERSTATE(5)"));

    // The view moves only while the viewing player is the one whose turn it is. Player 2 is
    // watching during player 1's turn, so the first command has no effect.
    scenario->CurrentPlayerIndex = 1;
    scenario->ViewWidth = 400;
    scenario->ViewHeight = 300;
    scenario->ViewingPlayer = &P(2);
    Page("<CENTERVIEWTO(400,400,0)>");
    EXPECT_EQ(scenario->ScrollX, 0) << "another player's turn: the view stays";
    scenario->ViewingPlayer = &P(1);
    Page("<CENTERVIEWTO(400,400,0)>");
    // The scroll position is the corner of the view, so half the view is taken off: 400 - 400 / 2
    // = 200 and 400 - 300 / 2 = 250.
    EXPECT_EQ(scenario->ScrollX, 200);
    EXPECT_EQ(scenario->ScrollY, 250);
    // The hero's group stands at the centre of cell (10,10), so x is 420 and the scroll is 420 -
    // 200 = 220. The unknown unit after it is ignored and must not move the view.
    Page("<CENTERVIEWTOUNIT(301,0)><CENTERVIEWTOUNIT(4242)>");
    EXPECT_EQ(scenario->ScrollX, 10 * 40 + 20 - 200);

    TConversation* other = AddConversation(11);
    // Any value other than 0 counts as active, and the query answers 1 for it, not the 7 that was
    // passed.
    Page("<SETACTIVE(11,7)><ACTIVE(11)>");
    EXPECT_EQ(talk->Locals[0], 1);
    Page("<SETACTIVE(11,0)>");
    EXPECT_EQ(other->Active, 0);
    // The conversation is marked as running by hand, so its call to itself must be dropped. The
    // second call of 11 is dropped too, since it is already waiting, which leaves a single entry
    // to pop.
    talk->Running = 1;
    Page("<CALL(10)><CALL(11)><CALL(11)>");
    EXPECT_EQ(scenario->PopConversation(), other) << "a running one is not queued, none twice";
    EXPECT_EQ(scenario->PopConversation(), nullptr);
    EXPECT_EQ(ErrorOf("<CALL(12)>"), Framed("Conversation not found! ID=12", "CALL(12)"));
    EXPECT_EQ(ErrorOf("<SETACTIVE(12,1)>"), Framed("Conversation not found! ID=12", "SETACTIVE(12,1)"));

    TQuestObjective* quest = AddQuest(500, kQuestType);
    AddQuest(600, kObjectiveType);
    // Giving the quest to a hero fills in the fields that the reset must clear again: state, hero
    // ID, player and hero name. Objectives cannot be reset this way.
    quest->GiveToHero(301);
    Page("<RESETQUEST(500)>");
    EXPECT_EQ(quest->State, kQuestNotGiven);
    EXPECT_EQ(quest->HeroID, 0);
    EXPECT_EQ(quest->Player, 0);
    EXPECT_EQ(quest->HeroName, "");
    EXPECT_EQ(ErrorOf("<RESETQUEST(600)>"), Framed("Quest/Objective is not of quest type: 600.", "RESETQUEST(600)"));
    EXPECT_EQ(ErrorOf("<RESETQUEST(601)>"), Framed("Quest/Objective not found: 601.", "RESETQUEST(601)"));
}

}  // namespace
