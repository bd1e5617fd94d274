// A small world for the script tests: the city world of the world tests (five players, a city,
// unit definitions on a 16 x 16 map) with a conversation to run pages in and helpers that give
// what a page shows or the error it raises.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/error_message.h"
#include "script/conversation_script.h"
#include "script/quest_check.h"
#include "world/support/city_fixture.h"

namespace ScriptTest {

class ScriptFixture : public CityTest::CityFixture {
protected:
    GameData::TConversation* talk = nullptr;  // owned by the scenario

    void SetUp() override {
        CityFixture::SetUp();
        talk = AddConversation(10);
    }

    GameData::TConversation* AddConversation(int32_t id, std::vector<std::string> pages = {}) {
        auto* c = new GameData::TConversation();
        c->ID = id;
        c->Pages = std::move(pages);
        c->SetScenario(scenario.get());
        scenario->Conversations.List().AddSorted(c, Data::TDataList<GameData::TConversation>::CompareItemIDs);
        return c;
    }

    GameData::TQuestObjective* AddQuest(int32_t id, int32_t type, const std::string& check = {}) {
        auto* q = new GameData::TQuestObjective();
        q->ID = id;
        q->Type = type;
        q->Check.Script = check;
        q->Check.ID = id;
        q->SetScenario(scenario.get());
        scenario->Quests.List().AddSorted(q, Data::TDataList<GameData::TQuestObjective>::CompareItemIDs);
        return q;
    }

    // The language as the conversation's pages speak it.
    GameData::TConversationScript Script() { return GameData::TConversationScript(*talk); }
    // What the talk dialog would get for the page.
    std::string Page(const std::string& page) {
        talk->Pages = {page};
        return GameData::GetText(*talk, 0);
    }
    // The message the page raises.
    std::string ErrorOf(const std::string& page) {
        return TestSupport::MessageOf([&] { Page(page); });
    }
    // A script error as the conversation frames it.
    static std::string Framed(const std::string& message, const std::string& command, int32_t id = 10) {
        return "[TConversation]\n" + message + "\nCommand:" + command + " ConversationID=" + std::to_string(id);
    }
};

}  // namespace ScriptTest
