/*
 * Runs a conversation page by page and works through the queue of pending ones. Each page's text
 * is processed first, which also carries out its commands, and only then shown if there is
 * something to show. The dialog, map refresh and error reports go through the TTalkSequence the
 * caller passes in. Quest checks run before the queue and after each conversation, so what one
 * conversation changes can count before the next is taken.
 */
#include "script/conversation_runner.h"

#include "script/conversation_script.h"
#include "script/quest_check.h"
#include "world/player.h"
#include "world/scenario.h"

namespace GameData {

namespace {

// The queue entry goes first, while the conversation still exists; deleting it from the scenario's
// list destroys it, and a pointer left in the queue would dangle.
void RemoveConversation(TScenario& scenario, TConversation& conversation) {
    int queued = scenario.ConversationQueue.IndexOf(&conversation);
    if (queued >= 0) scenario.ConversationQueue.Delete(queued);
    int index = scenario.Conversations.List().IndexOf(&conversation);
    if (index >= 0) scenario.Conversations.List().Delete(index);
}

// The quest pass; a failing check is reported and leaves its record active.
void UpdateQuests(TScenario& scenario, TTalkSequence& talk) {
    try {
        // The qualified name selects the one-argument pass of the enclosing namespace, not this
        // wrapper.
        GameData::UpdateQuests(scenario);
    } catch (const std::exception& e) {
        talk.ReportError(e.what());
    }
}

}  // namespace

std::string RunConversation(TScenario& scenario, TConversation& conversation, TGroup* group, TTalkSequence& talk) {
    conversation.BeginRun(group);
    try {
        for (int32_t page = 0; page < int32_t(conversation.Pages.size()); ++page) {
            std::string text = GetText(conversation, page);
            // Placed before ShowPage so that units the page's commands put on the map are visible
            // while its text is read.
            if (conversation.UnitsChanged) talk.RefreshMap();
            if (TConversation::IsShownPage(text)) conversation.SetAnswer(talk.ShowPage(conversation, text));
            talk.AfterPage(conversation);
        }
    } catch (const std::exception& e) {
        conversation.AbortRun();
        talk.ReportError(e.what());
        return e.what();
    }
    // Must stay after the last use of the conversation, as the reference may be dead from here on.
    if (conversation.EndRun()) RemoveConversation(scenario, conversation);
    return {};
}

void RunPendingConversations(TScenario& scenario, TTalkSequence& talk) {
    UpdateQuests(scenario, talk);
    while (TConversation* conversation = scenario.PopConversation()) {
        // Clears the answer of an earlier run, so GETCHOSEN does not start with it.
        conversation->ChosenAnswer = 0;
        TPlayer* player = scenario.GetCurrentPlayer();
        RunConversation(scenario, *conversation, player ? player->GetActiveGroup() : nullptr, talk);
        scenario.CheckDeadUnits();
        UpdateQuests(scenario, talk);
    }
}

}  // namespace GameData
