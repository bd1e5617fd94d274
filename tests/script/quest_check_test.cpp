// Quest condition scripts and the quests and objectives they decide: the check language, its
// commands and messages, the records, and the state machine of the quest pass.
#include <gtest/gtest.h>

#include "foundation/random.h"
#include "support/script_fixture.h"
#include "world/area.h"
#include "world/city.h"
#include "world/group.h"
#include "world/support/map_fixture.h"

namespace {

using namespace GameData;
using ScriptTest::ScriptFixture;
using TestSupport::MessageOf;

// A check is run here by putting a script into one quest, running that quest's check and reading
// the returned verdict, the check's locals or the message of the fault. Quest, hero and area are
// set up once for each test, so runs within a test share the same check and the same scenario
// variables.
class Checks : public ScriptFixture {
protected:
    TQuestObjective* quest = nullptr;
    TUnit* hero = nullptr;

    // The base set-up goes first, since quest and area are added to its scenario. Area 30 holds
    // the single cell (10, 10), where the hero's group stands, so a group one row further down
    // already counts as outside.
    void SetUp() override {
        ScriptFixture::SetUp();
        quest = AddQuest(500, kQuestType);
        hero = NewUnit(5, 1, 50, CityTest::kHeroKind);
        NewGroup(1, 10, 10, {hero, NewUnit(6, 1)});
        auto* area = new TArea();
        area->ID = 30;
        area->AddCell(10, 10);
        scenario->Areas.Add(area);
        scenario->CurrentPlayerIndex = 1;
    }
    // Overwrites the script of the same check each time. The qualified name is needed because an
    // unqualified Run in here would find this member and not the function of the game.
    int32_t Run(const std::string& script) {
        quest->Check.Script = script;
        return GameData::Run(quest->Check);
    }
    // Hides the base helper of the same name, which would run the text as a conversation page;
    // here it has to go through the check.
    std::string ErrorOf(const std::string& script) {
        return MessageOf([&] { Run(script); });
    }
    // Hides the conversation's framing from the base class. The ID is fixed because AddQuest gives
    // the check the quest's own ID, 500. For the command FOO the last line reads "Command:FOO
    // CheckID=500".
    static std::string Framed(const std::string& message, const std::string& command) {
        return "[TCheck]\n" + message + "\nCommand:" + command + " CheckID=500";
    }
};

TEST_F(Checks, TheVerdictIsTheLastResultSet) {
    struct Case {
        const char* script;
        int32_t result;
    };
    // The order of the rows matters a little: the row expecting 0 follows one that ended with 6,
    // so a verdict left over from the run before would show. In the fourth row the outer condition
    // holds and IFFALSE(1) does not, so the ELSE must belong to the inner block and give 6. In the
    // fifth LOCAL2 is 3 and 3*2 gives 6, with the commands in lower case.
    const Case cases[] = {
        {"", 0},
        {"<SETRESULT(1)><SETRESULT(-1)>", -1},
        {"<IFTRUE(0)><SETRESULT(1)><ELSE><SETRESULT(-1)><ENDIF>", -1},
        {"<IFTRUE(1)><IFFALSE(1)><SETRESULT(5)><ELSE><SETRESULT(6)><ENDIF><ENDIF>", 6},
        {"<SET(LOCAL2,3)><CRLF><ifequal(local2,3)><setresult(local2*2)><endif>", 6},
        {"junk <IFGREATER(0-1,0)><SETRESULT(1)><ENDIF> more junk", 0},
        {"<IFUNEQUAL(1,2)><SETRESULT(2)><ENDIF>", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(Run(c.script), c.result) << c.script;
}

TEST_F(Checks, CommandsReadTheWorld) {
    TUnit* inside = Inside(401, 255);
    TUnit* dead = NewUnit(7, 2);
    NewGroup(2, 10, 11, {dead});
    // The zero goes into the base stats, and the recalculation carries it over to the stats
    // derived from them. The unit stays in its group, so the rows can tell being dead from being
    // absent: LIVESUNIT(7) gives 0 while LIVEUNITSAND(5,7) gives 1.
    dead->BaseStats.HitPoints.Value = 0;
    dead->RecalcStats(true);
    quest->HeroID = 5;
    scenario->Day = 9;
    struct Case {
        const char* script;
        int32_t local0;
    };
    // Each query leaves its answer in LOCAL0. A 0 after the first unit ends a list of units:
    // UNITSINCITY(1100,401,0,5) looks at 401 alone and gives 1, while without the 0 unit 5, who
    // stands on the map, is asked for too and the answer is 0.
    const Case cases[] = {
        {"<LIVESUNIT(5)>", 1},
        {"<LIVESUNIT(7)>", 0},
        {"<LIVEUNITSAND(5,7)>", 1},  // presence only
        {"<LIVEUNITSAND(0)>", 0},
        {"<LIVEUNITSOR(0,5)>", 1},   // a first 0 does not end the list
        {"<LIVEUNITSAND(5,0,4242)>", 1},
        {"<LIVEUNITSOR(4242)>", 0},
        {"<GETPROTOTYPECOUNT(1)>", 2},  // units of prototype 1 in groups, dead ones too
        {"<GETPROTOTYPECOUNT(1,1)>", 1},
        {"<GETPROTOTYPECOUNT(2,1)>", 1},
        {"<GETUNITSINAREA(30)>", 2},
        {"<GETUNITSINAREA(30,2)>", 0},
        {"<UNITINAREA(30,5)>", 1},
        {"<UNITINAREA(30,7)>", 0},
        {"<GETTURN>", 9},
        {"<GETUNITS(1)>", 3},  // two in the group and one in the player's city
        {"<GETCONTROLLER(1100)>", 1},
        {"<GETHEROID>", 5},
        {"<UNITSINCITY(1100)>", 1},
        {"<UNITSINCITY(1100,401,0,5)>", 1},
        {"<UNITSINCITY(1100,401,5)>", 0},
        {"<GETRANDOM(0)>", 0},
    };
    for (const Case& c : cases) {
        // No row expects -99, so an expected 0 has to be written by the command and cannot be left
        // over from the row before.
        quest->Check.Locals[0] = -99;
        Run(c.script);
        EXPECT_EQ(quest->Check.Locals[0], c.local0) << c.script;
    }
    Base::SeedRandom(Base::GameRandom, 5);
    // A copy of the generator's state is advanced by one draw to foretell the number. Comparing
    // the states afterwards shows that GETRANDOM takes exactly one draw, which keeps later random
    // numbers in step.
    Base::TRandomState expected = Base::GameRandom;
    int32_t draw = Base::NextRandom(expected) % 10;
    Run("<GETRANDOM(10)>");
    EXPECT_EQ(quest->Check.Locals[0], draw);
    EXPECT_EQ(Base::GameRandom, expected);
    (void)inside;
}

TEST_F(Checks, FaultsAreFramedByTheCheck) {
    // Running page 0 is what defines the aliases: HIDDEN for a local of conversation 11, SHARED
    // for a global of the scenario. The rows below then try both names from a check.
    GetText(*AddConversation(11, {"<SETALIAS(HIDDEN,LOCAL4)><SETALIAS(SHARED,GLOBAL4)>"}), 0);
    struct Case {
        const char* script;
        std::string message;
    };
    // Two kinds of message differ from the rest: an unknown variable is reported bare, without the
    // check's frame, and a missing end of block names its command with the angle brackets still
    // on.
    const Case cases[] = {
        {"<FOO>", Framed("Unknown command: FOO.", "FOO")},
        {"<TEXT>a<ENDTEXT>", Framed("Unknown command: TEXT.", "TEXT")},
        {"<IFTRUE(0)><SETRESULT(1)>", Framed("Could not find <EndIf>!", "<IFTRUE(0)>")},
        {"<SET(X,1)>", "Unknown variable:X!"},
        {"<SET(HIDDEN,1)>", "Unknown variable:HIDDEN!"},  // a conversation's local alias is not seen
        {"<SET(LOCAL0, )>", Framed("Parameter expected!", "SET(LOCAL0, )")},
        {"<SET(LOCAL32,1)>", Framed(kBadLocalIndex, "SET(LOCAL32,1)")},
        {"<SETRESULT(1,2)>", Framed("Parameter(s) 2 NOT expected!", "SETRESULT(1,2)")},
        {"<GETPROTOTYPECOUNT(7,0-2)>", Framed("LivesPrototype: bad player index: -2.", "GETPROTOTYPECOUNT(7,0-2)")},
        {"<GETUNITSINAREA(30,5)>", Framed("GetUnitsInArea: bad player index: 5.", "GETUNITSINAREA(30,5)")},
        {"<UNITINAREA(31,5)>", Framed("Area not found: 31.", "UNITINAREA(31,5)")},
        {"<GETCONTROLLER(5)>", Framed("City object not found! ID = 5.", "GETCONTROLLER(5)")},
        {"<UNITSINCITY(1101)>", Framed("City object not found! ID = 1101.", "UNITSINCITY(1101)")},
        {"<SETRESULT(1/0)>", Framed("Division by zero!", "SETRESULT(1/0)")},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.script), c.message) << c.script;
    EXPECT_EQ(Run("<SET(SHARED,7)><SETRESULT(GLOBAL4)>"), 7) << "global aliases are shared";
}

// The walk of the tags and ten of the commands are the conversation's: a check and a page answer
// alike, and each frames a fault in its own words.
TEST_F(Checks, WhatChecksShareWithPagesAnswersAlikeAndFaultsInTheirOwnFrame) {
    // The condition picks branch 1 or 2 in both languages. IFGREATER(1,2) is false, for example,
    // so the check returns 2 and the page shows "2"; the verdict is turned into text to compare
    // them.
    for (const char* condition : {"IFEQUAL(2,2)", "IFGREATER(1,2)", "IFUNEQUAL(1,2)", "IFTRUE(0)", "IFFALSE(0)"}) {
        const std::string tag = std::string("<") + condition + ">";
        EXPECT_EQ(std::to_string(Run(tag + "<SETRESULT(1)><ELSE><SETRESULT(2)><ENDIF>")),
                  Page(tag + "<SHOWEXPRESSION(1)><ELSE><SHOWEXPRESSION(2)><ENDIF>"))
            << condition;
    }
    const char* queries[] = {"GETRANDOM(50)", "GETUNITSINAREA(30,1)", "UNITINAREA(30,5)", "GETCONTROLLER(1100)",
                             "UNITSINCITY(1100,5,0,9)"};
    for (const char* query : queries) {
        const std::string tag = std::string("<") + query + ">";
        // Both runs start from the same seed, so GETRANDOM(50) must give the same number in each.
        // The state is compared as well, since an extra draw on one side would not show in the
        // answer itself.
        Base::SeedRandom(Base::GameRandom, 3);
        const int32_t checked = Run(tag + "<SETRESULT(LOCAL0)>");
        const Base::TRandomState afterCheck = Base::GameRandom;
        Base::SeedRandom(Base::GameRandom, 3);
        EXPECT_EQ(std::to_string(checked), Page(tag + "<SHOWEXPRESSION(LOCAL0)>")) << query;
        EXPECT_EQ(Base::GameRandom, afterCheck) << query;
    }
    // Built bare, without a scenario and with ID 0, so each query has to report the lack of a
    // scenario before it looks anything up.
    TCheck check(nullptr);
    TConversation page;
    for (const char* query : {"UNITINAREA(30,5)", "GETUNITSINAREA(30)", "GETCONTROLLER(1100)", "UNITSINCITY(1100)"}) {
        // The check gets the same text as the page just added. That page is the last one, which is
        // why its index below is the size less one.
        check.Script = page.Pages.emplace_back(std::string("<") + query + ">");
        EXPECT_EQ(MessageOf([&] { GameData::Run(check); }),
                  std::string("[TCheck]\nCheck without scenario!\nCommand:") + query + " CheckID=0");
        EXPECT_EQ(MessageOf([&] { GetText(page, int32_t(page.Pages.size()) - 1); }),
                  std::string("[TConversation]\nConversation without scenario!\nCommand:") + query +
                      " ConversationID=0");
    }
    // Every block is closed, so the fault can only come from the depth and not from a missing end.
    std::string deep;
    for (int i = 0; i < 200; ++i) deep += "<IFTRUE(1)>";
    for (int i = 0; i < 200; ++i) deep += "<ENDIF>";
    EXPECT_EQ(ErrorOf(deep), Framed("Blocks nested too deeply!", "IFTRUE(1)"));
    EXPECT_EQ(Run("<IFTRUE(1)><SETRESULT(4)><ENDIF>"), 4) << "the depth count recovers after the fault";
}

// GetLines splits the script at the separator and SetLines joins lines with it. The two are not
// exact inverses: a separator at the end adds no empty line, and an empty first line does not
// survive the joining.
TEST_F(Checks, ScriptsAreKeptAsLines) {
    struct Case {
        const char* script;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a<CRLF><CRLF>b", {"a", "", "b"}},
        {"a<CRLF>", {"a"}},
        {"", {}},
        {"<crlf>x", {"<crlf>x"}},  // the separator is found as written
    };
    for (const Case& c : cases) {
        quest->Check.Script = c.script;
        EXPECT_EQ(quest->Check.GetLines(), c.lines) << c.script;
    }
    quest->Check.SetLines({"", "a", "b"});
    EXPECT_EQ(quest->Check.Script, "a<CRLF>b") << "a leading empty line is lost";
    quest->Check.SetLines({"<SETRESULT(1)>", "<SETRESULT(LOCAL0+2)>"});
    // The second line runs after the first and its result wins: LOCAL0 is 0, so 0+2 gives 2 and
    // replaces the 1.
    EXPECT_EQ(GameData::Run(quest->Check), 2) << "lines run as one script";
}

TEST_F(Checks, RecordsKeepEverythingButTheVerdict) {
    // The literal is split after the escape because c and a are hex digits too: unsplit, the
    // escape would swallow them and no longer stand for one byte.
    quest->Name = "Zr\xfa" "canina";
    quest->Text = "<1>Vy\xe8isti<1> ju.";
    // Has to come before the locals are filled in, because giving a quest clears them.
    quest->GiveToHero(5);
    quest->Hidden = 1;
    quest->FinalConversation = 10;
    quest->Check.Script = "<SETRESULT(1)>";
    quest->Check.Locals[31] = -4;
    quest->Check.Result = 9;
    std::vector<uint8_t> bytes = MapTest::Save(*quest);
    TQuestObjective copy;
    MapTest::Load(copy, bytes);
    // Comparing the bytes of a second save covers whatever the record stores without naming the
    // fields. The verdict 9 is not among them, so the copy starts with 0.
    EXPECT_EQ(MapTest::Save(copy), bytes);
    EXPECT_EQ(copy.Check.ID, 500) << "errors of the loaded check name the quest";
    EXPECT_EQ(copy.HeroName, hero->Name);
    EXPECT_EQ(copy.Check.Locals[31], -4);
    EXPECT_EQ(copy.Check.Result, 0);
    // A stored hero name with a NUL byte is damage.
    quest->HeroName = std::string("a\0b", 3);
    // Saving writes the damaged name without complaint; it is the loading that refuses it.
    std::vector<uint8_t> damaged = MapTest::Save(*quest);
    TQuestObjective other;
    Platform::MemoryStream m(damaged);
    EXPECT_EQ(MessageOf([&] { other.LoadFromStream(m); }), "Invalid data.");
}

// Adds the conversation that a quest leads to when it ends. The tests call UpdateQuests, then look
// at the record's state and at what the pass has put in the scenario's queue.
class QuestPass : public Checks {
protected:
    TConversation* final = nullptr;
    void SetUp() override {
        Checks::SetUp();
        final = AddConversation(40);
        quest->FinalConversation = 40;
    }
    // Empties the queue while reading it, so a second call shows just what has been queued since
    // the first.
    std::vector<int32_t> Queued() {
        std::vector<int32_t> ids;
        while (TConversation* c = scenario->PopConversation()) ids.push_back(c->ID);
        return ids;
    }
};

TEST_F(QuestPass, OnlyActiveRecordsOfTheCurrentPlayerAreEvaluated) {
    // The script counts its own runs in GLOBAL9: it stays 0 over the three passes with inactive
    // states and reaches 2 after two passes with the quest active.
    quest->Check.Script = "<SET(GLOBAL9,GLOBAL9+1)>";
    for (int32_t state : {kQuestNotGiven, kQuestDone, kQuestFailed}) {
        quest->State = state;
        UpdateQuests(*scenario);
    }
    EXPECT_EQ(scenario->GlobalVariables[9], 0);
    quest->GiveToHero(5);
    UpdateQuests(*scenario);
    UpdateQuests(*scenario);
    EXPECT_EQ(scenario->GlobalVariables[9], 2) << "no verdict: active for ever";
    EXPECT_EQ(quest->State, kQuestActive);
    EXPECT_TRUE(Queued().empty());

    TQuestObjective* objective = AddQuest(600, kObjectiveType, "<SETRESULT(1)>");
    objective->GiveToPlayer(2);
    UpdateQuests(*scenario);
    EXPECT_EQ(objective->State, kQuestActive) << "player 2's objective waits for its turn";
    scenario->CurrentPlayerIndex = 2;
    UpdateQuests(*scenario);
    EXPECT_EQ(objective->State, kQuestDone);
}

TEST_F(QuestPass, AChangeOfStateQueuesTheFinalConversationOnce) {
    // The hero stands in area 30, so LOCAL0 becomes 1 and the verdict 1 ends the quest as done.
    // The second pass finds it no longer active and queues nothing.
    quest->Check.Script = "<UNITINAREA(30,5)><IFTRUE(LOCAL0)><SETRESULT(1)><ENDIF>";
    quest->GiveToHero(5);
    UpdateQuests(*scenario);
    EXPECT_EQ(quest->State, kQuestDone);
    EXPECT_EQ(Queued(), std::vector<int32_t>{40});
    UpdateQuests(*scenario);
    EXPECT_TRUE(Queued().empty());
    quest->FinalConversation = 41;  // names no conversation
    // Giving a finished quest again makes it active again, so the next pass evaluates it afresh.
    quest->GiveToHero(5);
    UpdateQuests(*scenario);
    EXPECT_EQ(quest->State, kQuestDone);
    EXPECT_TRUE(Queued().empty());
}

TEST_F(QuestPass, AQuestWhoseHeroIsGoneFails) {
    quest->Check.Script = "<SET(GLOBAL9,1)>";
    quest->GiveToHero(5);
    // With the hero out of the scenario the pass decides by itself: the quest fails without a
    // verdict, and its final conversation is queued as after any other change of state.
    scenario->RemoveUnit(hero, true, false);
    UpdateQuests(*scenario);
    EXPECT_EQ(quest->State, kQuestFailed);
    EXPECT_EQ(scenario->GlobalVariables[9], 0) << "the check does not run";
    EXPECT_EQ(Queued(), std::vector<int32_t>{40});
}

TEST_F(QuestPass, AQuestFollowsItsHerosOwner) {
    quest->Check.Script = "<SETRESULT(1)>";
    quest->GiveToHero(5);
    // The first pass only moves the quest over to player 2. Player 1 is still the current player,
    // so the verdict has to wait until the turn changes.
    hero->GetGroup()->SetOwner(2);
    UpdateQuests(*scenario);
    EXPECT_EQ(quest->Player, 2);
    EXPECT_EQ(quest->State, kQuestActive) << "evaluated in the new owner's passes";
    scenario->CurrentPlayerIndex = 2;
    UpdateQuests(*scenario);
    EXPECT_EQ(quest->State, kQuestDone);
}

TEST_F(QuestPass, GivingAndResetting) {
    quest->Check.Locals[1] = 7;
    quest->GiveToHero(5);
    // Each giving hands out a higher serial, even to the same hero, so two givings of one quest
    // can be told apart.
    int32_t first = quest->Serial;
    EXPECT_EQ(quest->Check.Locals[1], 0);
    quest->GiveToHero(5);
    EXPECT_GT(quest->Serial, first);
    quest->GiveToHero(4242);
    EXPECT_EQ(quest->HeroName, hero->Name) << "an unknown hero leaves the name";
    quest->Reset();
    EXPECT_EQ(quest->State, kQuestNotGiven);
    EXPECT_EQ(quest->Player, 0);
    EXPECT_EQ(quest->Serial, 0);
    // Reset has also cleared the hero, hence the ID 0 in the message: the update finds no unit to
    // take the owner from.
    EXPECT_EQ(MessageOf([&] { quest->UpdatePlayer(true); }), "Hero not in scenario! ID=0");
}

TEST_F(QuestPass, AFailingCheckLeavesItsRecordActive) {
    quest->Check.Script = "<FOO>";
    quest->GiveToHero(5);
    // The fault leaves UpdateQuests as an exception before the record changes, so the quest stays
    // active and its check would run again in the next pass.
    EXPECT_EQ(MessageOf([&] { UpdateQuests(*scenario); }), Framed("Unknown command: FOO.", "FOO"));
    EXPECT_EQ(quest->State, kQuestActive);
}

}  // namespace
