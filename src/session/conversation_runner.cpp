/*
 * Connects the script runner's talk sequence to the screen and to the player's log. TGame starts a
 * run with a TSessionTalk on the stack, and the runner calls back into it for each page. ShowPage
 * waits in a modal dialog, turns the dialog's result into an answer number, logs the page reduced
 * to that answer, and hands the choice back in the runner's own codes. Everything happens inside
 * the call that started the run.
 */
#include "session/conversation_runner.h"

#include "engine/dx_application.h"
#include "engine/sprite.h"
#include "engine/window_system.h"
#include "platform/exceptions.h"
#include "world/conversation.h"
#include "script/conversation_runner.h"
#include "session/game.h"
#include "session/talk_dialog.h"
#include "world/group.h"
#include "world/player.h"
#include "world/scenario.h"
#include "world/unit.h"

namespace Main {

namespace {

// The talk sequence of the game: each page in a talk dialog, logged with its answer; the map
// brought up to date after pages that placed units; animations that a page started run to their
// end before the next page; script faults go to the message log and the game goes on.
class TSessionTalk : public GameData::TTalkSequence {
public:
    TSessionTalk(TGame& game, GameData::TScenario& scenario) : game_(game), scenario_(scenario) {}

    int32_t ShowPage(GameData::TConversation& conversation, const std::string& text) override {
        // A lost connection ends the game: no further page is shown on the way out.
        if (scenario_.ConnectionLost || game_.Scenario.get() != &scenario_) return kTalkContinue;
        // A conversation may have no group and a group no leader; the dialog then gets an empty
        // name and no icon.
        GameData::TUnit* leader = conversation.Group ? conversation.Group->GetLeader() : nullptr;
        const std::string leaderName = leader ? leader->Name : std::string();
        // Has to come before SetText, which is given Sprites.Icon.
        if (leader) leader->AcquireIcon();
        auto* dialog = new TTalkDialog(DXWin::WindowSystem);
        dialog->FreeWhenRolledUp = true;
        try {
            dialog->SetText(conversation.Face, conversation.OwnerName, text, leaderName,
                            leader ? leader->Sprites.Icon : nullptr);
        } catch (...) {
            // The dialog frees itself only after it has been shown and rolled up, so a failure
            // before that has to delete it by hand.
            delete dialog;
            throw;
        }
        dialog->AnsweredElsewhere = scenario_.GetCurrentPlayer() != scenario_.ViewingPlayer;
        dialog->AutoAnswerCountdown = 1;
        // Published only while the page is open, so other code finds the dialog exactly as long as
        // it can be answered.
        game_.TalkDialog = dialog;
        const int32_t result = dialog->ShowModal(false);
        game_.TalkDialog = nullptr;
        // ChoiceCount is read after ShowModal returns, so the dialog must outlive that call; this
        // is why it is freed on rolling up.
        const int32_t chosen = ChosenAnswer(result, dialog->ChoiceCount);
        std::string logged = text;
        // The speaker's name goes in front of the mark, which ReduceToAnswer then removes:
        // "<1>Hello" is logged as the owner's name, a colon and "Hello". A page starting with
        // "<0>" gets no name.
        if (text.compare(0, 3, "<1>") == 0) logged = conversation.OwnerName + ": " + text;
        if (text.compare(0, 3, "<2>") == 0) logged = leaderName + ": " + text;
        AddTextToNotes(logged, chosen);
        // Answers count from 1 here but from kTalkFirstAnswer in the runner, so answer 2 returns
        // kTalkFirstAnswer + 1.
        return chosen > 0 ? kTalkFirstAnswer + chosen - 1 : kTalkContinue;
    }

    // The range comes last, after fog and occupancy are renewed; without a current player or a
    // selected group only those two are done.
    void RefreshMap() override {
        scenario_.UpdateAllFog();
        scenario_.RebuildOccupancy();
        if (GameData::TPlayer* current = scenario_.GetCurrentPlayer())
            if (GameData::TGroup* selected = current->GetSelectedGroup())
                scenario_.ComputeRange(selected->Column(), selected->Row(), selected);
    }

    // Passes the address of the flag, so the application loop can watch it change; without an
    // application there is no waiting.
    void AfterPage(GameData::TConversation&) override {
        if (!scenario_.NoAnimationRunning && DXApp::Application)
            DXApp::Application->RunUntil(&scenario_.NoAnimationRunning, nullptr, nullptr);
    }

    void ReportError(const std::string& message) override { game_.AddMessage(message); }

private:
    // Both references are borrowed for one run and must outlive this object.
    TGame& game_;
    GameData::TScenario& scenario_;
};

}  // namespace

// Consumes the text from the front, tag by tag.
// "<1>Well?<CHOICE>Yes<ENDCHOICE><CHOICE>No<ENDCHOICE>" with answer 2 gives "Well?No"; with answer
// 0 it gives "Well?".
std::string ReduceToAnswer(const std::string& source, int32_t answer) {
    std::string text = source, result;
    int32_t choice = 0;
    while (!text.empty()) {
        const size_t open = text.find('<');
        result += text.substr(0, open);
        if (open == std::string::npos) break;
        text.erase(0, open);
        if (text.compare(0, 3, "<0>") == 0 || text.compare(0, 3, "<1>") == 0 || text.compare(0, 3, "<2>") == 0) {
            text.erase(0, 3);
        } else if (text.compare(0, 8, "<CHOICE>") == 0) {
            text.erase(0, 8);
            const size_t end = text.find("<ENDCHOICE>");
            if (end == std::string::npos) throw Platform::Exception("AddTextToNotes: <ENDCHOIE> not found!");
            ++choice;
            // The answer is copied as it stands: tags inside it are neither removed nor checked.
            if (choice == answer) result += text.substr(0, end);
            // 11 is the length of "<ENDCHOICE>".
            text.erase(0, end + 11);
        } else {
            throw Platform::Exception("AddTextToNotes: Unknown command!");
        }
    }
    return result;
}

void AddTextToNotes(const std::string& text, int32_t answer) {
    // Reduced before the player is looked up, so a bad tag raises even when there is nobody to log
    // for.
    const std::string line = ReduceToAnswer(text, answer);
    GameData::TPlayer* player = Game && Game->Scenario ? Game->Scenario->GetCurrentPlayer() : nullptr;
    // The conversation log is what the diary's conversations tab shows; the notes tab keeps what
    // the scripts write there.
    if (player) player->ConversationTexts.push_back(line);
}

// With 3 choices, kTalkFirstAnswer to kTalkFirstAnswer + 2 give 1 to 3, and kTalkFirstAnswer + 3
// gives 0.
int32_t ChosenAnswer(int32_t dialogResult, int32_t choiceCount) {
    if (dialogResult >= kTalkFirstAnswer && dialogResult < kTalkFirstAnswer + choiceCount)
        return dialogResult - kTalkFirstAnswer + 1;
    return 0;
}

void TGame::RunPendingConversations() {
    if (!Scenario) return;
    TSessionTalk talk(*this, *Scenario);
    GameData::RunPendingConversations(*Scenario, talk);
}

// The group is passed on as it is, also when null.
void TGame::RunConversation(GameData::TConversation* conversation, GameData::TGroup* group) {
    if (!conversation || !Scenario) return;
    TSessionTalk talk(*this, *Scenario);
    GameData::RunConversation(*Scenario, *conversation, group, talk);
}

}  // namespace Main
