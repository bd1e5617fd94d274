// The scripts of the sample data run headless: every conversation of every sample scenario runs
// without a fault, the campaign's missions start with their quests and objectives, and playing
// their goals through ends them with the human player as the winner.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "ai/ai_handler_maker.h"
#include "common/sample_pictures.h"
#include "common/sample_data.h"
#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "foundation/archive.h"
#include "script/conversation_runner.h"
#include "script/quest_check.h"
#include "world/area.h"
#include "world/city.h"
#include "world/group.h"
#include "world/player.h"
#include "world/scenario.h"
#include "world/unit.h"
#include "world/unit_globals.h"

using namespace GameData;

namespace {

// Unit IDs by which the missions' scripts and these tests find the two heroes.
constexpr int32_t kBoris = 900;
constexpr int32_t kVanda = 901;

// Answers every page with its first answer (or closes it) and keeps what was shown.
class Reader : public TTalkSequence {
public:
    std::vector<std::string> Shown;
    std::vector<std::string> Errors;
    // Taken for every page with a choice until a test changes it; one more than the first answer
    // picks the second.
    int32_t Answer = kFirstAnswerResult;
    int32_t ShowPage(TConversation&, const std::string& text) override {
        Shown.push_back(text);
        // Just pages with a choice tag get an answer. The others are closed, as a reader with
        // nothing to choose would do.
        return text.find("<CHOICE>") != std::string::npos ? Answer : kTalkClosed;
    }
    // Errors are collected and not thrown, so the remaining conversations still run. A test has to
    // look at the list itself, or a fault goes unnoticed.
    void ReportError(const std::string& message) override { Errors.push_back(message); }
};

// Scenarios are loaded from the sample archive and played without a screen: triggers queue
// conversations, RunPendingConversations runs them together with the quest pass, and the reader
// answers and records. The reader lives as long as the test, so a test that loads several
// scenarios has to clear its errors in between.
class SampleScripts : public TestSupport::SampleDataDisplaySuite {
protected:
    static std::unique_ptr<TScenario> Load(const std::string& name) {
        std::unique_ptr<Platform::Stream> stream(Data2::ScenarioArchive->Open(name));
        auto s = std::make_unique<TScenario>(0, AIHandler::MakeAIHandler);
        s->LoadFromStream(*stream);
        return s;
    }
    // The campaign's missions in their order, then the two scenarios that stand outside it.
    static std::vector<std::string> Scenarios() {
        std::vector<std::string> names;
        for (int i = 0; i < Data2::GlobalData->Campaign.Count; ++i)
            names.push_back(Data2::GlobalData->Campaign.Names[i]);
        names.push_back("standalone.scn");
        names.push_back("network.scn");
        return names;
    }
    static std::string Mission(int i) { return Data2::GlobalData->Campaign.Names[i]; }
    // The heroes that the army transfer brings into a mission, put near its arrival as it would.
    static void CarryHeroes(TScenario& s) {
        // A required hero who is already on the map is skipped, so no ID occurs twice. The ID is
        // set before the unit is placed, since quests and scripts look the hero up by it.
        for (int32_t id : s.RequiredUnitIDs) {
            if (s.Units.FindByID(id)) continue;
            auto* hero = new TUnit();
            hero->InitAtLevel(*FindUnitPrototype(id == kBoris ? 7 : 8), 3);
            hero->ID = id;
            s.PlaceNewUnit(1, 5, s.Height - 3, hero, true, false, false, true);
        }
    }
    // The start of the human player's first turn: its day conversations, then the pass.
    void StartTurn(TScenario& s) {
        // The triggers only queue what matches; nothing is shown until the last call runs the
        // queue. The current player comes first because the quest pass evaluates that player's
        // records alone.
        s.CurrentPlayerIndex = 1;
        s.TriggerConversations(1, kTriggerDay, 0);
        s.TriggerConversations(1, kTriggerEveryTurn, 0);
        RunPendingConversations(s, reader);
    }
    // A player has won when the global variable with the player's index is 0, so the scripts must
    // set all these flags at the start. The search goes from the highest index down: if flags 1
    // and 2 were both 0, the answer would be 2. It gives -1 while every flag is set.
    static int32_t Winner(const TScenario& s) {
        for (int i = s.Players.Count() - 1; i >= 0; --i)
            if (s.GlobalVariables[i] == 0) return i;
        return -1;
    }
    // The name is compared byte by byte in the encoding of the data. A missing city throws, so a
    // wrong name ends the test with a message and not with a null reference.
    static TCity& CityNamed(TScenario& s, const std::string& cp1250) {
        for (TMapObject* o : s.Objects)
            if (o->Kind == kMapObjectCity && static_cast<TCity*>(o)->Name == cp1250) return *static_cast<TCity*>(o);
        throw std::runtime_error("no city " + cp1250);
    }
    Reader reader;
};

TEST_F(SampleScripts, EveryConversationRunsWithoutAFault) {
    std::set<int32_t> kinds;
    int quests = 0, objectives = 0;
    for (const std::string& name : Scenarios()) {
        auto s = Load(name);
        CarryHeroes(*s);
        s->CurrentPlayerIndex = 1;
        // The IDs are gathered before anything runs, because a conversation may delete itself or
        // others and that would upset a walk over the list. For the same reason each one is looked
        // up again below.
        std::vector<int32_t> ids;
        for (TConversation* c : s->Conversations) {
            ids.push_back(c->ID);
            kinds.insert(c->OwnerType);
        }
        for (int32_t id : ids)
            if (TConversation* c = s->Conversations.FindByID(id)) RunConversation(*s, *c, nullptr, reader);
        EXPECT_EQ(reader.Errors, std::vector<std::string>{}) << name;
        // The reader is shared by all scenarios; without this, one scenario's errors would be
        // blamed on the next as well.
        reader.Errors.clear();
        for (TQuestObjective* q : s->Quests) {
            (q->Type == kQuestType ? quests : objectives)++;
            EXPECT_NE(q->FinalConversation, 0) << name << " " << q->ID;
            EXPECT_NE(s->Conversations.FindByID(q->FinalConversation), nullptr) << name << " " << q->ID;
            // A quest that has no hero yet borrows Boris, so that its check runs for a hero as it
            // would once given.
            if (q->Type == kQuestType) q->HeroID = q->HeroID ? q->HeroID : kBoris;
            EXPECT_NO_THROW(GameData::Run(q->Check)) << name << " " << q->ID;
        }
        EXPECT_NE(Winner(*s), 0) << name << ": the start sets every player's flag";
    }
    // The kinds are consecutive numbers and were gathered over all scenarios together, so each
    // kind needs a conversation in at least one of them.
    for (int32_t kind = kTriggerDay; kind <= kTriggerBuildingChosen; ++kind)
        EXPECT_EQ(kinds.count(kind), 1u) << "no conversation of trigger kind " << kind;
    EXPECT_GE(quests, 3);
    EXPECT_GE(objectives, 3);
}

// A group is seen again every round it stays in sight: what its sight makes someone say is said
// once, or it comes back each round.
TEST_F(SampleScripts, WhatASeenGroupMakesSomeoneSayIsSaidOnce) {
    int seen = 0;
    for (const std::string& name : Scenarios()) {
        auto s = Load(name);
        CarryHeroes(*s);
        s->CurrentPlayerIndex = 1;
        std::vector<int32_t> ids;
        for (TConversation* c : s->Conversations)
            if (c->OwnerType == kTriggerGroupSeen) ids.push_back(c->ID);
        for (int32_t id : ids) {
            // The number of pages shown before the run tells whether this conversation said
            // anything. One that stayed silent, its condition not met, may remain; one that spoke
            // must have removed itself.
            const size_t said = reader.Shown.size();
            RunConversation(*s, *s->Conversations.FindByID(id), nullptr, reader);
            if (reader.Shown.size() == said) continue;
            ++seen;
            EXPECT_EQ(s->Conversations.FindByID(id), nullptr) << name << " " << id << ": " << reader.Shown.back();
        }
    }
    // Guards against an empty success: if no conversation had spoken, the loop above would have
    // checked nothing.
    EXPECT_GE(seen, 3);
}

TEST_F(SampleScripts, TheFirstMissionIsWonByClearingTheRuinAndTakingLipovec) {
    auto s = Load(Mission(0));
    StartTurn(*s);
    EXPECT_TRUE(reader.Errors.empty());
    ASSERT_FALSE(reader.Shown.empty());
    // A search that may match only at position 0 is a test for the beginning of the text.
    EXPECT_EQ(reader.Shown[0].rfind("<1>", 0), 0u) << "Boris speaks first";
    EXPECT_EQ(Winner(*s), -1) << "nobody has won yet";
    TQuestObjective* ruin = s->Quests.FindByID(500);
    TQuestObjective* lipovec = s->Quests.FindByID(600);
    ASSERT_TRUE(ruin && lipovec);
    EXPECT_EQ(ruin->State, kQuestActive);
    EXPECT_EQ(ruin->HeroID, kBoris);
    EXPECT_EQ(lipovec->State, kQuestActive);
    EXPECT_EQ(s->Players[1]->Notes.size(), 1u) << "the note of the order";
    EXPECT_EQ(s->Conversations.FindByID(1), nullptr) << "the start deletes itself";

    // The toll: refusing to pay means war.
    TGroup* tollGroup = s->FindGroupAt(24, 8, nullptr);
    ASSERT_NE(tollGroup, nullptr);
    // Picks the second answer, the refusal. It stays in force for the later pages of this test
    // too.
    reader.Answer = kFirstAnswerResult + 1;
    // Conversations of the talk trigger are found by the ID of the unit spoken to, here the leader
    // of the group.
    s->TriggerConversations(1, kTriggerTalk, tollGroup->GetLeader()->ID);
    RunPendingConversations(*s, reader);
    EXPECT_EQ(s->Players[1]->Relations[2], 1);
    EXPECT_EQ(reader.Shown.back(), "<2>Tak si to vybojujeme!");
    EXPECT_EQ(s->Conversations.FindByID(3), nullptr) << "answered once: he can be fought, not asked again";

    // The dead of the ruin fall.
    const TArea& area = *s->Areas[0];
    // Gathered first and removed afterwards, since removing units changes the list being walked.
    // Groups stand in map units, 40 to a cell: an X of 420 lies in column 10.
    std::vector<TUnit*> dead;
    for (TUnit* u : s->Units)
        if (TGroup* g = u->GetGroup(); g && g->PlayerIndex == 0 && area.ContainsCell(g->X / 40, g->Y / 40))
            dead.push_back(u);
    ASSERT_FALSE(dead.empty());
    for (TUnit* u : dead) s->RemoveUnit(u, true, false);
    // Noted before the run, because the pass finds the ruin cleared and the final conversation
    // pays the reward within the same call.
    int32_t gold = s->Players[1]->Gold;
    RunPendingConversations(*s, reader);
    EXPECT_EQ(ruin->State, kQuestDone);
    EXPECT_EQ(ruin->Check.Locals[1], 1) << "the sub-goal is marked";
    EXPECT_EQ(s->Players[1]->Gold, gold + 200) << "the reward of the final conversation";

    // The city changes hands directly, without a battle. A single run then has to notice it, end
    // the objective and leave player 1's flag at 0.
    CityNamed(*s, "Lipovec").SetOwner(1, 2);
    RunPendingConversations(*s, reader);
    EXPECT_EQ(lipovec->State, kQuestDone);
    EXPECT_EQ(Winner(*s), 1);
    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(reader.Errors.empty()) << reader.Errors.front();
}

TEST_F(SampleScripts, TheFirstMissionIsLostWithBoris) {
    auto s = Load(Mission(0));
    StartTurn(*s);
    // Boris is the hero of quest 500, so that one fails through his absence. The objective 600 has
    // to fail along with it, and player 2 wins.
    s->RemoveUnit(s->Units.FindByID(kBoris), true, false);
    RunPendingConversations(*s, reader);
    EXPECT_EQ(s->Quests.FindByID(500)->State, kQuestFailed);
    EXPECT_EQ(s->Quests.FindByID(600)->State, kQuestFailed);
    EXPECT_EQ(Winner(*s), 2);
    EXPECT_TRUE(reader.Errors.empty());
}

TEST_F(SampleScripts, VandaLeadsThroughThePass) {
    auto s = Load(Mission(1));
    StartTurn(*s);
    EXPECT_TRUE(reader.Errors.empty());
    TUnit* vanda = s->Units.FindByID(kVanda);
    ASSERT_NE(vanda, nullptr);
    ASSERT_NE(vanda->GetGroup(), nullptr);
    TQuestObjective* pass = s->Quests.FindByID(501);
    EXPECT_EQ(pass->State, kQuestActive);
    int16_t experience = vanda->BaseStats.Experiences;
    // Any cell of the area would do; the first is taken. Times 40 plus 20 gives the middle of the
    // cell, so column 3 becomes 140.
    const TField cell = s->Areas[0]->Cells[0];
    TGroup* group = vanda->GetGroup();
    s->MoveObject(s->Objects.IndexOf(group), cell.Column * 40 + 20, cell.Row * 40 + 20);
    // The group is set down directly, so the test fires the trigger of the area itself.
    s->TriggerConversations(1, kTriggerGroupInArea, s->Areas[0]->ID);
    // Counted after the move and before the run, so the one unit more can come only from the
    // conversations.
    int32_t units = s->Units.Count();
    RunPendingConversations(*s, reader);
    EXPECT_EQ(pass->State, kQuestDone);
    EXPECT_GE(vanda->BaseStats.Experiences, experience + 50);
    EXPECT_EQ(s->Units.Count(), units + 1) << "the wolves' ambush";
    EXPECT_TRUE(reader.Errors.empty());
}

// The last mission counts its heroes only when the army brought them: on its own it goes on.
TEST_F(SampleScripts, TheLastMissionLosesWithBorisOnlyWhenHeCameAlong) {
    for (bool carried : {true, false}) {
        SCOPED_TRACE(carried);
        // Both rounds share the reader, so errors of the first must not count in the second.
        reader.Errors.clear();
        auto s = Load(Mission(2));
        if (carried) CarryHeroes(*s);
        StartTurn(*s);
        EXPECT_TRUE(reader.Errors.empty()) << reader.Errors.front();
        EXPECT_EQ(s->Quests.FindByID(502)->State, carried ? kQuestActive : kQuestNotGiven);
        EXPECT_EQ(s->Quests.FindByID(602)->State, kQuestActive);
        // When the heroes were not brought along the lookup may find nobody; then nothing is
        // removed and the mission simply goes on with no winner.
        if (TUnit* boris = s->Units.FindByID(kBoris)) s->RemoveUnit(boris, true, false);
        RunPendingConversations(*s, reader);
        EXPECT_EQ(s->Quests.FindByID(602)->State, carried ? kQuestFailed : kQuestActive);
        EXPECT_EQ(Winner(*s), carried ? 2 : -1);
    }
}

TEST_F(SampleScripts, TheMessengerBringsTheReserveArcher) {
    auto s = Load("standalone.scn");
    ASSERT_EQ(s->ReserveUnits.Count(), 1);
    // Kept before the turn starts, because the reserve is empty afterwards. The same unit object
    // moves from the reserve into a group, so the pointer can still be asked for it.
    TUnit* archer = s->ReserveUnits[0];
    StartTurn(*s);
    EXPECT_TRUE(reader.Errors.empty());
    ASSERT_NE(archer->GetGroup(), nullptr);
    EXPECT_EQ(archer->GetGroup()->PlayerIndex, 1);
    EXPECT_EQ(s->ReserveUnits.Count(), 0);
    EXPECT_EQ(s->Quests.FindByID(603)->State, kQuestActive);
}

}  // namespace
