// The scenario's registries: which conversations an event triggers, the queue that shows them
// one at a time, the quest pass of the current player, aliases of script globals, the reserve by
// ID and the lists written for a loaded game.
#include <gtest/gtest.h>

#include "ai/ai_handler_maker.h"
#include "script/quest_check.h"
#include "support/scenario_fixture.h"

using namespace GameData;
using ScenarioTest::ScenarioFixture;

namespace {

// Fills a bare scenario by hand, without players or a map, so each test adds only the entries its
// registry needs.
class Registries : public ScenarioFixture {
protected:
    Registries() : s(std::make_unique<TScenario>(0, AIHandler::MakeAIHandler)) {}
    // Bit n of the player mask stands for player n: 0x1F lets players 0 to 4 through, 0x04 only
    // player 2. The returned pointer lets a test change the conversation after it has joined the
    // list.
    TConversation* Talk(int32_t id, int32_t type, int32_t key, uint16_t players = 0x1F, int32_t turn = 0) {
        auto* c = new TConversation();
        c->ID = id;
        c->OwnerType = type;
        c->OwnerID = key;
        c->TargetPlayers = players;
        c->ActivationTurn = turn;
        s->Conversations.Add(c);
        return c;
    }
    // Empties the queue while reading it, so each call shows only what was queued since the one
    // before.
    std::vector<int32_t> Queue() {
        std::vector<int32_t> ids;
        while (TConversation* c = s->PopConversation()) ids.push_back(c->ID);
        return ids;
    }
    std::unique_ptr<TScenario> s;
};

TEST_F(Registries, EventsTriggerTheirConversations) {
    Talk(1, 0, 0, 0x1F, 5);   // on day 5
    Talk(2, 7, 0);            // every turn
    Talk(3, 5, 40);           // area 40 seen
    Talk(4, 5, 40, 0x04);     // only for player 2
    TConversation* asleep = Talk(5, 5, 40);
    asleep->Active = 0;

    s->Day = 4;
    EXPECT_FALSE(s->TriggerConversations(1, 0, 123));
    // Type 0 compares the day with the activation turn and ignores the key: day 4 gave nothing,
    // day 5 does, although 123 is not the owner's ID.
    s->Day = 5;
    EXPECT_TRUE(s->TriggerConversations(1, 0, 123));  // whatever the key
    EXPECT_TRUE(s->TriggerConversations(1, 7, 999));
    EXPECT_FALSE(s->TriggerConversations(1, 5, 41));
    EXPECT_TRUE(s->TriggerConversations(1, 5, 40));
    // The order is that of the triggering. Number 4 is missing because player 1 is not in its
    // mask, number 5 because it is inactive.
    EXPECT_EQ(Queue(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(s->PopConversation(), nullptr);

    // Asking without queuing: the filters for active and inactive conversations.
    EXPECT_EQ(s->FindConversation(1, 5, 40, 1)->ID, 3);
    // The last argument chooses by state: 1 takes active conversations, 2 inactive ones and 0
    // either kind.
    EXPECT_EQ(s->FindConversation(1, 5, 40, 2)->ID, 5);
    // Numbers 3, 4 and 5 all fit player 2 here; the first in the list wins.
    EXPECT_EQ(s->FindConversation(2, 5, 40, 0)->ID, 3);
    EXPECT_EQ(s->FindConversation(1, 5, 41, 0), nullptr);
}

TEST_F(Registries, TheQueueHoldsEachConversationOnce) {
    TConversation* a = Talk(1, 3, 9);
    TConversation* b = Talk(2, 3, 9);
    s->QueueConversation(a);
    s->QueueConversation(b);
    s->QueueConversation(a);
    // Set while b already waits: it keeps its place and is still handed out below, but the second
    // request adds nothing.
    b->Running = 1;
    s->QueueConversation(b);
    EXPECT_EQ(Queue(), (std::vector<int32_t>{1, 2}));
    s->QueueConversation(a);  // taken out, it may come again
    EXPECT_EQ(Queue(), (std::vector<int32_t>{1}));
    TConversation* shown = Talk(3, 3, 9);
    // This one runs before it was ever queued, so the running mark alone has to keep it out.
    shown->Running = 1;
    s->QueueConversation(shown);
    EXPECT_EQ(Queue(), std::vector<int32_t>{});
}

TEST_F(Registries, QuestsOfTheCurrentPlayerAreEvaluated) {
    Talk(50, 3, 0);
    Talk(51, 3, 0);
    for (int i = 0; i < 3; ++i) s->Players.Add(new TPlayer(s.get()));
    // Two quests given to heroes who are gone: evaluating fails them and queues their conversation.
    for (int player : {1, 2}) {
        auto* q = new TQuestObjective();
        q->ID = player;
        q->State = kQuestActive;
        // Gives 4001 and 4002, IDs that no unit in this scenario has.
        q->HeroID = 4000 + player;
        q->Player = player;
        // Player 1 gets conversation 50 and player 2 gets 51, the two made above, so the queue
        // tells whose quest was evaluated.
        q->FinalConversation = 49 + player;
        q->SetScenario(s.get());
        s->Quests.Add(q);
    }
    s->CurrentPlayerIndex = 1;
    UpdateQuests(*s);
    EXPECT_EQ(s->Quests[0]->State, kQuestFailed);
    EXPECT_EQ(s->Quests[1]->State, kQuestActive) << "another player's quest waits for its turn";
    // Conversation 51 must be absent: the pass may neither fail the other player's quest nor
    // announce it.
    EXPECT_EQ(Queue(), (std::vector<int32_t>{50}));
}

TEST_F(Registries, AliasesReserveAndListStreams) {
    s->GlobalAliases.Add("Zlato", 12);
    s->GlobalAliases.Add("ZLATO", 13);
    // Case is ignored, so both entries match and the earlier one, 12, is returned. The whole name
    // has to match: "ZLAT" below finds nothing.
    EXPECT_EQ(s->FindGlobalAlias("zlato"), 12);
    EXPECT_EQ(s->FindGlobalAlias("ZLATO"), 12) << "the first of equal names";
    EXPECT_EQ(s->FindGlobalAlias("Striebro"), -1);
    EXPECT_EQ(s->FindGlobalAlias("ZLAT"), -1);

    TUnit* kept = NewUnit(*s, 1800);
    NewUnit(*s, 1801);
    s->ReserveUnits.Add(kept);
    EXPECT_EQ(s->FindUnitByID(1800), kept);
    EXPECT_EQ(s->FindUnitByID(1801), nullptr) << "only the reserve is searched";

    Talk(7, 2, 1800)->Pages = {"Ahoj"};
    auto* q = new TQuestObjective();
    q->ID = 3;
    q->Name = "Poklad";
    s->Quests.Add(q);
    Platform::MemoryStream conversations, quests;
    s->SaveConversations(conversations);
    s->SaveQuests(quests);
    // A second, empty scenario, so whatever its lists hold afterwards can only have come from the
    // streams.
    TScenario other(0, AIHandler::MakeAIHandler);
    // Writing left both streams at their end; reading has to start again from the first byte.
    conversations.Seek(0, Platform::SeekOrigin::Begin);
    quests.Seek(0, Platform::SeekOrigin::Begin);
    other.Conversations.LoadFromStream(conversations);
    other.Quests.LoadFromStream(quests);
    ASSERT_EQ(other.Conversations.Count(), 1);
    EXPECT_EQ(other.Conversations[0]->Pages, std::vector<std::string>{"Ahoj"});
    EXPECT_EQ(other.Quests[0]->Name, "Poklad");
}

}  // namespace
