#include "session/conversation_runner.h"

#include "engine/dx_application.h"
#include "engine/sprite.h"
#include "engine/window_system.h"
#include "platform/exceptions.h"
#include "script/conversation.h"
#include "session/game.h"
#include "session/talk_dialog.h"
#include "world/group.h"
#include "world/player.h"
#include "world/scenario.h"
#include "world/unit.h"

namespace Main {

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
            if (choice == answer) result += text.substr(0, end);
            text.erase(0, end + 11);
        } else {
            throw Platform::Exception("AddTextToNotes: Unknown command!");
        }
    }
    return result;
}

void AddTextToNotes(const std::string& text, int32_t answer) {
    const std::string line = ReduceToAnswer(text, answer);
    GameData::TPlayer* player = Game && Game->Scenario ? Game->Scenario->GetCurrentPlayer() : nullptr;
    // The conversation log is what the diary's conversations tab shows; the notes tab keeps what
    // the scripts write there.
    if (player) player->ConversationTexts.push_back(line);
}

int32_t ChosenAnswer(int32_t dialogResult, int32_t choiceCount) {
    if (dialogResult >= kTalkFirstAnswer && dialogResult < kTalkFirstAnswer + choiceCount)
        return dialogResult - kTalkFirstAnswer + 1;
    return 0;
}

bool IsShownPage(const std::string& text) { return !text.empty() && text != "<0>" && text != "<1>" && text != "<2>"; }

void TGame::RunPendingConversations() {
    while (Scenario) {
        Scenario->UpdateQuests();
        GameData::TConversation* conversation = Scenario->PopConversation();
        if (!conversation) break;
        conversation->ChosenAnswer = 0;
        GameData::TPlayer* player = Scenario->GetCurrentPlayer();
        RunConversation(conversation, player ? player->GetActiveGroup() : nullptr);
        if (Scenario) Scenario->CheckDeadUnits();
    }
}

void TGame::RunConversation(GameData::TConversation* conversation, GameData::TGroup* group) {
    if (!conversation || !Scenario) return;
    GameData::TScenario* scenario = Scenario.get();
    conversation->Running = 1;
    conversation->SetGroup(group);
    for (int32_t page = 0; page < int32_t(conversation->Pages.size()); ++page) {
        // A lost connection ends the game: no further page is shown on the way out.
        if (scenario->ConnectionLost) break;
        const std::string text = ConversationPageText(*conversation, page);
        GameData::TUnit* leader = group ? group->GetLeader() : nullptr;
        const std::string leaderName = leader ? leader->Name : std::string();
        if (leader) leader->AcquireIcon();
        Gfx::TSprite* leaderFace = leader ? leader->Sprites.Icon : nullptr;
        if (conversation->UnitsChanged) {
            scenario->UpdateAllFog();
            scenario->RebuildOccupancy();
            if (GameData::TPlayer* current = scenario->GetCurrentPlayer())
                if (GameData::TGroup* selected = current->GetSelectedGroup())
                    scenario->ComputeRange(selected->Column(), selected->Row(), selected);
        }
        if (IsShownPage(text)) {
            auto* dialog = new TTalkDialog(DXWin::WindowSystem);
            dialog->FreeWhenRolledUp = true;
            dialog->SetText(conversation->Face, conversation->OwnerName, text, leaderName, leaderFace);
            GameData::TPlayer* current = scenario->GetCurrentPlayer();
            dialog->AnsweredElsewhere = current != scenario->ViewingPlayer;
            dialog->AutoAnswerCountdown = 1;
            TalkDialog = dialog;
            const int32_t result = dialog->ShowModal(false);
            TalkDialog = nullptr;
            const int32_t choices = dialog->ChoiceCount;
            conversation->ChosenAnswer = ChosenAnswer(result, choices);
            // The game may have ended while the page was open (a lost connection).
            if (!Scenario || Scenario.get() != scenario) return;
            std::string logged = text;
            if (text.compare(0, 3, "<1>") == 0) logged = conversation->OwnerName + ": " + text;
            if (text.compare(0, 3, "<2>") == 0) logged = leaderName + ": " + text;
            AddTextToNotes(logged, conversation->ChosenAnswer);
        }
        if (!scenario->NoAnimationRunning && DXApp::Application)
            DXApp::Application->RunUntil(&scenario->NoAnimationRunning, nullptr, nullptr);
    }
    conversation->Running = 0;
    if (conversation->DeleteFlag) {
        scenario->Conversations.List().Remove(conversation);
    }
}

}  // namespace Main
