// Runs of conversations as the talk sequence makes them: shown pages, answers, deletion, faults,
// and the pass over pending conversations with its quest updates.
#include <gtest/gtest.h>

#include "script/conversation_runner.h"
#include "support/script_fixture.h"
#include "world/group.h"

namespace {

using namespace GameData;
using ScriptTest::ScriptFixture;

// Answers every page with the next answer of its list (closing the dialog when none is left).
class Answers : public TTalkSequence {
public:
    // Answers are used up from the front, one for each shown page, so a test lists them in page
    // order.
    std::vector<int32_t> Next;
    std::vector<std::string> Shown;
    std::vector<std::string> Errors;
    int Refreshes = 0;

    // The text is recorded before the answer is chosen, so a page that ends up closed still counts
    // as shown.
    int32_t ShowPage(TConversation&, const std::string& text) override {
        Shown.push_back(text);
        if (Next.empty()) return kTalkClosed;
        int32_t answer = Next.front();
        Next.erase(Next.begin());
        return answer;
    }
    void RefreshMap() override { ++Refreshes; }
    void ReportError(const std::string& message) override { Errors.push_back(message); }
};

class Runner : public ScriptFixture {
protected:
    Answers talkDialog;
};

TEST_F(Runner, PagesAreShownAndAnswersChosen) {
    // The literal is split after \x9e because a hex escape takes every hex digit that follows, and
    // the next letter, e, is one.
    talk->Pages = {"<1><TEXT>Pom\xf4\x9e" "e\x9a n\xe1m?<ENDTEXT><CHOICE>\xc1no<ENDCHOICE><CHOICE>Nie<ENDCHOICE>",
                   "<SET(LOCAL5,1)><0>",
                   "<GETCHOSEN><IFEQUAL(LOCAL0,2)><2><TEXT>Nie.<ENDTEXT><ELSE><0><TEXT>\xc1no.<ENDTEXT><ENDIF>"};
    // The second choice of the first page is picked. GETCHOSEN on the third page then puts 2 into
    // LOCAL0, since answers count from 1, and the IFEQUAL branch with speaker 2 is taken. No
    // answer is left for that page, so it is closed.
    talkDialog.Next = {kFirstAnswerResult + 1};
    EXPECT_EQ(RunConversation(*scenario, *talk, nullptr, talkDialog), "");
    ASSERT_EQ(talkDialog.Shown.size(), 2u) << "a page of one speaker marker is not shown";
    EXPECT_EQ(talkDialog.Shown[1], "<2>Nie.");
    EXPECT_EQ(talk->ChosenAnswer, 0) << "the last page was closed without an answer";
    EXPECT_EQ(talk->Running, 0);
    EXPECT_EQ(talk->Locals[5], 1);
}

TEST_F(Runner, ADeletedConversationLeavesTheScenario) {
    // SET stands before DELETE so that the global shows the page really ran. Afterwards the
    // conversation is looked up by ID and its old pointer is not used.
    TConversation* once = AddConversation(20, {"<SET(GLOBAL0,1)><DELETE>"});
    TConversation* empty = AddConversation(21);
    EXPECT_EQ(RunConversation(*scenario, *empty, nullptr, talkDialog), "");
    EXPECT_EQ(scenario->Conversations.FindByID(21), empty) << "one without pages ends and stays";
    EXPECT_EQ(RunConversation(*scenario, *once, nullptr, talkDialog), "");
    EXPECT_EQ(scenario->Conversations.FindByID(20), nullptr);
    EXPECT_EQ(scenario->GlobalVariables[0], 1);
    EXPECT_TRUE(talkDialog.Shown.empty());
}

TEST_F(Runner, AFaultEndsTheRunButNotTheConversation) {
    // The fault comes after DELETE on the same page, so the deletion has been asked for when the
    // run fails. The third page must not appear.
    talk->Pages = {"<0><TEXT>one<ENDTEXT>", "<DELETE><FOO>", "<0><TEXT>three<ENDTEXT>"};
    std::string error = RunConversation(*scenario, *talk, nullptr, talkDialog);
    EXPECT_EQ(error, Framed("Unknown command: FOO", "FOO"));
    // The error is both returned to the caller and reported to the dialog, once and with the same
    // text.
    EXPECT_EQ(talkDialog.Errors, std::vector<std::string>{error});
    EXPECT_EQ(talkDialog.Shown, std::vector<std::string>{"<0>one"});
    EXPECT_EQ(talk->Running, 0) << "it can be queued again";
    EXPECT_EQ(scenario->Conversations.FindByID(10), talk) << "not deleted by a run that failed";
    scenario->QueueConversation(talk);
    EXPECT_EQ(scenario->PopConversation(), talk);
}

TEST_F(Runner, ThePendingPassRunsTheQueueWithTheQuestsBetween) {
    scenario->CurrentPlayerIndex = 1;
    TUnit* unit = NewUnit(301, 1);
    TGroup* group = NewGroup(1, 8, 8, {unit});
    P(1).SelectedObject = group;
    // A CALL from a page joins the same pass; the final conversation of a finished objective too.
    TConversation* first = AddConversation(30, {"<SET(GLOBAL3,1)><CALL(31)><GETUNITSINGROUP><SET(GLOBAL4,LOCAL0)>"});
    AddConversation(31, {"<0><TEXT>called<ENDTEXT>"});
    AddConversation(32, {"<0><TEXT>done<ENDTEXT>"});
    // The objective can finish only after the first conversation has set GLOBAL3, so its final
    // conversation runs only if quests are updated within the pass.
    TQuestObjective* objective = AddQuest(600, kObjectiveType, "<IFEQUAL(GLOBAL3,1)><SETRESULT(1)><ENDIF>");
    objective->FinalConversation = 32;
    objective->GiveToPlayer(1);
    scenario->QueueConversation(first);
    RunPendingConversations(*scenario, talkDialog);
    EXPECT_EQ(talkDialog.Shown, (std::vector<std::string>{"<0>called", "<0>done"}));
    // GETUNITSINGROUP counts the one unit of the selected group into LOCAL0, and the page goes on
    // after its CALL to copy that 1.
    EXPECT_EQ(scenario->GlobalVariables[4], 1) << "run with the current player's active group";
    EXPECT_EQ(objective->State, kQuestDone);
    EXPECT_TRUE(talkDialog.Errors.empty());
}

}  // namespace
