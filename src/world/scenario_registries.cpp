/*
 * Selects conversations by player, event and day, and holds those due in a first-in, first-out
 * queue. TriggerConversations fills the queue through QueueConversation, and PopConversation hands
 * them out one at a time. The rest are small lookups and saves of single lists.
 */
#include "world/scenario.h"

namespace GameData {

namespace {

// Whether a conversation answers an event of that type and key on the current day.
bool Matches(const TConversation& c, int32_t triggerType, int32_t key, int32_t day, bool anyKeyForEveryTurn) {
    if (c.OwnerType != triggerType) return false;
    // Type 0 goes by the day alone; the key is ignored.
    if (triggerType == 0) return c.ActivationTurn == day;
    if (anyKeyForEveryTurn && triggerType == 7) return true;
    return c.OwnerID == key;
}

}  // namespace

TConversation* TScenario::FindConversation(int32_t playerIndex, int32_t triggerType, int32_t key,
                                           int32_t filter) const {
    for (TConversation* c : Conversations) {
        // Filter 1 wants active conversations, 2 inactive ones, and other values accept both.
        if (filter == 1 && !c->Active) continue;
        if (filter == 2 && c->Active) continue;
        if (c->IsTargetPlayer(playerIndex) && Matches(*c, triggerType, key, Day, false)) return c;
    }
    return nullptr;
}

bool TScenario::TriggerConversations(int32_t playerIndex, int32_t triggerType, int32_t key) {
    bool queued = false;
    for (TConversation* c : Conversations)
        if (c->Active && c->IsTargetPlayer(playerIndex) && Matches(*c, triggerType, key, Day, true)) {
            QueueConversation(c);
            // Also set when QueueConversation ignores the call, so true means that something
            // matched, not that the queue grew.
            queued = true;
        }
    return queued;
}

void TScenario::QueueConversation(TConversation* conversation) {
    // Keeps a conversation from waiting twice or being queued while it runs.
    if (!conversation || conversation->Running || ConversationQueue.IndexOf(conversation) >= 0) return;
    ConversationQueue.Add(conversation);
}

TConversation* TScenario::PopConversation() {
    if (ConversationQueue.Count() == 0) return nullptr;
    TConversation* first = ConversationQueue[0];
    ConversationQueue.Delete(0);
    return first;
}

int32_t TScenario::FindGlobalAlias(const std::string& name) const {
    int i = GlobalAliases.IndexOf(name);
    return i < 0 ? -1 : GlobalAliases.Items[size_t(i)].Index;
}

TUnit* TScenario::FindUnitByID(int32_t id) const {
    // Searches the reserve only; other units give null.
    for (TUnit* unit : ReserveUnits)
        if (unit->ID == id) return unit;
    return nullptr;
}

void TScenario::SaveConversations(Platform::Stream& stream) const { Conversations.SaveToStream(stream); }
void TScenario::SaveQuests(Platform::Stream& stream) const { Quests.SaveToStream(stream); }

}  // namespace GameData
