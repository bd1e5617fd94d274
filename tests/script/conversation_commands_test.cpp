// Conversation commands 0 to 22 on the small city world: their effects, results and messages.
#include <gtest/gtest.h>

#include "common/sound_listener.h"
#include "foundation/random.h"
#include "support/script_fixture.h"
#include "world/city.h"
#include "world/group.h"

namespace {

using namespace GameData;
using ScriptTest::ScriptFixture;


// Runs single commands on a small world and checks what they leave behind: page text, the
// conversation's locals, players, quests, groups and sounds. The fixture puts a hero and a soldier
// of player 1 in one group and ties the conversation to it. Commands that leave out a hero or
// player take it from that group, so several tests swap the group or set it to null to reach the
// other branches. Query commands put their answer in LOCAL0, which is why tests preset it before a
// result of 0.
class Commands : public ScriptFixture {
protected:
    TUnit* hero = nullptr;
    TUnit* soldier = nullptr;
    TGroup* group = nullptr;
    TestSupport::SoundListener sounds;

    void SetUp() override {
        ScriptFixture::SetUp();
        hero = NewUnit(301, 1, 50, CityTest::kHeroKind);
        hero->Name = "J\xe1n";
        soldier = NewUnit(302, 1);
        soldier->Name = "Vojak";
        // The soldier comes first, so a lookup that simply took the first unit would give 302
        // where the tests expect the hero, 301.
        group = NewGroup(1, 10, 10, {soldier, hero});
        talk->SetGroup(group);
    }
};

TEST_F(Commands, SpeakersLineFeedsAndOutput) {
    EXPECT_EQ(Page("<0><1><2>"), "<0><1><2>");
    EXPECT_EQ(Page("<0(5)><TEXT>a<CRLF(1)>b<ENDTEXT>"), "<0>a\nb") << "markers and line feeds ignore surplus";
    // 0-42 gives -42 and 007 is read as decimal 7; the two results join without a separator as
    // "-427".
    EXPECT_EQ(Page("<SHOWEXPRESSION(0-42)><SHOWEXPRESSION(007)>"), "-427");
    EXPECT_EQ(Page("<WRITELOG(whatever, it, says)><WRITEEXPRESSIONLOG(1,2)>"), "");
    EXPECT_EQ(ErrorOf("<WRITEEXPRESSIONLOG(NOBODY)>"), "Unknown variable:NOBODY!") << "the expression is evaluated";
    EXPECT_EQ(ErrorOf("<DELETE(1)>"), Framed("Parameter(s) 1 NOT expected!", "DELETE(1)"));
    // The refused DELETE(1) above is followed by the form without parameters, which does set the
    // flag.
    Page("<DELETE>");
    EXPECT_EQ(talk->DeleteFlag, 1);
}

TEST_F(Commands, ConditionsAreSignedTruthValues) {
    struct Case {
        const char* condition;
        bool truth;
    };
    // IFGREATER(-1,0) must be false; compared as unsigned numbers, -1 would be the larger. For
    // IFTRUE any nonzero value counts, also a negative one.
    const Case cases[] = {
        {"IFEQUAL(3,1+2)", true}, {"IFEQUAL(3,4)", false},   {"IFGREATER(-1,0)", false}, {"IFGREATER(0,-1)", true},
        {"IFUNEQUAL(1,2)", true}, {"IFUNEQUAL(2,2)", false}, {"IFTRUE(-1)", true},       {"IFTRUE(0)", false},
        {"IFFALSE(0)", true},     {"IFFALSE(5)", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Page(std::string("<") + c.condition + "><TEXT>y<ENDTEXT><ELSE><TEXT>n<ENDTEXT><ENDIF>"),
                  c.truth ? "y" : "n")
            << c.condition;
}

TEST_F(Commands, RandomNumbersComeFromTheGameGenerator) {
    Base::SeedRandom(Base::GameRandom, 99);
    // A copy of the seeded state predicts the result: drawing from the copy leaves the game's
    // generator untouched until the page runs.
    Base::TRandomState expected = Base::GameRandom;
    int32_t draw = Base::NextRandom(expected) % 6;
    Page("<GETRANDOM(6)>");
    EXPECT_EQ(talk->Locals[0], draw);
    // Equal states mean that the command drew exactly once, as the copy did. Extra or missing
    // draws would shift the random numbers that follow.
    EXPECT_EQ(Base::GameRandom, expected);
    Page("<GETRANDOM(1)>");
    EXPECT_EQ(talk->Locals[0], 0);
    Base::NextRandom(expected);
    EXPECT_EQ(Base::GameRandom, expected) << "one draw also for n = 1";
    // With 5 in LOCAL0, a GETRANDOM(0) that wrote nothing would carry 5 into LOCAL1. The second
    // call, with 0-3 = -3, covers negative limits.
    talk->Locals[0] = 5;
    Page("<GETRANDOM(0)><SET(LOCAL1,LOCAL0)><GETRANDOM(0-3)>");
    EXPECT_EQ(talk->Locals[1], 0);
    EXPECT_EQ(Base::GameRandom, expected) << "no draw for n <= 0";
}

TEST_F(Commands, QuestsGoToHeroesAndObjectivesToPlayers) {
    TQuestObjective* quest = AddQuest(500, kQuestType);
    TQuestObjective* objective = AddQuest(600, kObjectiveType);
    // A leftover value in the check's locals, to see whether giving the quest clears it.
    quest->Check.Locals[3] = 4;
    // The next free ID before the quest is given; the quest's serial must not be below it.
    int32_t serial = scenario->NextObjectID;
    Page("<GIVEQUEST(500)>");
    EXPECT_EQ(quest->State, kQuestActive);
    EXPECT_EQ(quest->HeroID, 301);
    EXPECT_EQ(quest->HeroName, "J\xe1n");
    EXPECT_EQ(quest->Check.Locals[3], 0);
    EXPECT_GE(quest->Serial, serial);
    // Kept to show that giving the quest a second time takes a new, higher serial as well as
    // resetting its state.
    int32_t first = quest->Serial;
    quest->State = kQuestDone;
    Page("<GIVEQUEST(500,301)>");
    EXPECT_EQ(quest->State, kQuestActive) << "given again it starts afresh";
    EXPECT_GT(quest->Serial, first);

    objective->Check.Locals[3] = 4;
    Page("<GIVEOBJECTIVE(600)>");
    EXPECT_EQ(objective->State, kQuestActive);
    EXPECT_EQ(objective->Player, 1);
    EXPECT_EQ(objective->Check.Locals[3], 4) << "an objective keeps its check's locals";
    Page("<GIVEOBJECTIVE(600,3)>");
    EXPECT_EQ(objective->Player, 3);

    struct Case {
        const char* page;
        const char* message;
    };
    // GIVEOBJECTIVE(5,7) has both an unknown objective and a bad player, and the player is
    // reported, so that check comes first.
    const Case cases[] = {
        {"<GIVEQUEST(500,302)>", "Unit is not a hero: 302."},
        {"<GIVEQUEST(500,999)>", "Hero not found: 999."},
        {"<GIVEQUEST(501,301)>", "Quest/Objective not found: 501."},
        {"<GIVEQUEST(600,301)>", "Quest/Objective is not of quest type: 600."},
        {"<GIVEOBJECTIVE(5,7)>", "Invalid player index: 7."},
        {"<GIVEOBJECTIVE(601,1)>", "Quest/Objective not found: 601."},
        {"<GIVEOBJECTIVE(500,1)>", "Quest/Objective is not of objective type: 500."},
    };
    for (const Case& c : cases) {
        std::string command(c.page + 1, std::strlen(c.page) - 2);
        EXPECT_EQ(ErrorOf(c.page), Framed(c.message, command)) << c.page;
    }
    // This group has no hero, so the command falls back to its unit 303 and then refuses it.
    talk->SetGroup(NewGroup(2, 3, 3, {NewUnit(303, 2)}));
    EXPECT_EQ(ErrorOf("<GIVEQUEST(500)>"), Framed("Unit is not a hero: 303.", "GIVEQUEST(500)"))
        << "the leader of a group without hero";
    talk->SetGroup(nullptr);
    EXPECT_EQ(ErrorOf("<GIVEQUEST(500)>"), Framed("No group to get HeroID from!", "GIVEQUEST(500)"));
    EXPECT_EQ(ErrorOf("<GIVEOBJECTIVE(600)>"), Framed("No group to get PlayerIndex from!", "GIVEOBJECTIVE(600)"));
}

TEST_F(Commands, HeroQueriesAndNames) {
    TQuestObjective* quest = AddQuest(500, kQuestType);
    AddQuest(600, kObjectiveType);
    // Set directly, without GIVEQUEST: GETHEROID(500) reads the quest's field and does not depend
    // on how it was filled.
    quest->HeroID = 301;
    Page("<GETHEROID>");
    EXPECT_EQ(talk->Locals[0], 301) << "the group's hero";
    Page("<GETHEROID(500)>");
    EXPECT_EQ(talk->Locals[0], 301);
    EXPECT_EQ(ErrorOf("<GETHEROID(99)>"), Framed("Quest with given ID not fount! Id=99", "GETHEROID(99)"));
    // ID 600 exists but is an objective, and this lookup treats it like a missing quest. GIVEQUEST
    // tells the two cases apart.
    EXPECT_EQ(ErrorOf("<GETHEROID(600)>"), Framed("Quest with given ID not fount! Id=600", "GETHEROID(600)"));
    EXPECT_EQ(Page("<SHOWNAME>"), "J\xe1n");
    EXPECT_EQ(Page("<SHOWNAME(302)>"), "Vojak");
    EXPECT_EQ(Page("<SHOWNAME(4242)>"), "") << "an unknown unit shows nothing";
    TGroup* plain = NewGroup(2, 3, 3, {NewUnit(303, 2)});
    talk->SetGroup(plain);
    // The 7 shows that GETHEROID writes 0 when there is no hero, and does not leave LOCAL0 as it
    // was.
    Page("<SET(LOCAL0,7)><GETHEROID>");
    EXPECT_EQ(talk->Locals[0], 0) << "a group without hero";
    // Unit 303 was given no name in this test, so the text is the one NewUnit leaves it with.
    EXPECT_EQ(Page("<SHOWNAME>"), "Vojak") << "the first unit of a group without hero";
    talk->SetGroup(nullptr);
    EXPECT_EQ(Page("<SHOWNAME>"), "");
    Page("<SET(LOCAL0,7)><GETHEROID>");
    EXPECT_EQ(talk->Locals[0], 0);
}

TEST_F(Commands, GoldGoesToTheGroupsOrAnyPlayer) {
    // 100 - 500 = -400, and 50 more makes -350: the amount is added with its sign and not held at
    // zero.
    P(1).Gold = 100;
    Page("<GIVEMONEY(-500,1)>");
    EXPECT_EQ(P(1).Gold, -400) << "also below zero";
    Page("<GIVEMONEY(50)>");
    EXPECT_EQ(P(1).Gold, -350) << "the group's owner";
    EXPECT_EQ(ErrorOf("<GIVEMONEY(5,5)>"), Framed("Invalid player index: 5.", "GIVEMONEY(5,5)"));
    // A scenario may have fewer players than five.
    scenario->Players.Delete(4);
    // Index 4 is refused once the fifth player is gone, so the limit follows the scenario's list
    // and not a fixed five.
    EXPECT_EQ(ErrorOf("<GIVEMONEY(5,4)>"), Framed("Invalid player index: 4.", "GIVEMONEY(5,4)"));
    talk->SetGroup(nullptr);
    EXPECT_EQ(ErrorOf("<GIVEMONEY(5)>"), Framed("No group to get PlayerIndex from!", "GIVEMONEY(5)"));
}

TEST_F(Commands, SoundsArePlayedByID) {
    // The parameter is an expression, so 1+1 plays sound 2. The listener keeps the order of
    // playing.
    Page("<PLAYSOUND(3)><PLAYSOUND(1+1)>");
    EXPECT_EQ(sounds.ListSoundIDs(), (std::vector<int32_t>{3, 2}));
}

TEST_F(Commands, ArmiesChangeHandsByWhereTheUnitsStand) {
    // One unit for each place the command handles: 302 in a group on the map, 401 inside the city
    // and 402 in the reserve. 403 is in the reserve too, but stands behind the 0 that ends the
    // list.
    TUnit* inside = Inside(401, 255);
    TUnit* reserve = NewUnit(402, 0);
    scenario->ReserveUnits.Add(reserve);
    TUnit* later = NewUnit(403, 0);
    scenario->ReserveUnits.Add(later);
    EXPECT_EQ(Page("<GIVEARMY(2,12,12,302,401,402,0,403)>"), "");
    EXPECT_EQ(group->PlayerIndex, 2) << "the whole group of a listed unit";
    EXPECT_EQ(city->Owner, 2) << "the city of a listed unit";
    EXPECT_EQ(inside->GetCity(), city);
    ASSERT_NE(reserve->GetGroup(), nullptr) << "a reserve unit is placed on the map";
    EXPECT_EQ(reserve->GetGroup()->PlayerIndex, 2);
    // Cells are 40 wide and the unit stands 20 into its own: 12 * 40 + 20 = 500.
    EXPECT_EQ(reserve->GetGroup()->X, 12 * 40 + 20);
    EXPECT_EQ(scenario->ReserveUnits.IndexOf(reserve), -1);
    EXPECT_EQ(later->GetGroup(), nullptr) << "nothing after the first 0";
    EXPECT_EQ(talk->UnitsChanged, 1);
    // Player -1 stands for the owner of the conversation's group, and the unknown unit 4242 raises
    // no fault.
    Page("<GIVEARMY(-1,12,12,4242)>");
    EXPECT_EQ(ErrorOf("<GIVEARMY(7,1,1,302)>"), Framed("GiveArmy:Invalid Player", "GIVEARMY(7,1,1,302)"));
    talk->SetGroup(nullptr);
    EXPECT_EQ(ErrorOf("<GIVEARMY(-1,1,1,302)>"), Framed("No group to get PlayerIndex from!", "GIVEARMY(-1,1,1,302)"));
}

TEST_F(Commands, AReserveUnitWithoutRoomStaysInTheReserve) {
    // Every cell impassable: no place anywhere.
    for (uint8_t& cost : scenario->Costs) cost = 255;
    TUnit* reserve = NewUnit(402, 0);
    scenario->ReserveUnits.Add(reserve);
    // The message comes without the command frame that parameter faults get.
    EXPECT_EQ(ErrorOf("<GIVEARMY(1,3,3,402)>"), "There is no place for new unit in scenario!");
    // The unit must still be in the reserve list after the failure, or nothing in the scenario
    // would lead to it.
    EXPECT_GE(scenario->ReserveUnits.IndexOf(reserve), 0);
    EXPECT_EQ(reserve->Owner, nullptr);
}

}  // namespace
