// Conversation pages and quest check scripts from scenario files on hostile text: every fault
// must be a script error or a plain message, never a crash, a hang or a read past the data.
#include <cstdint>
#include <memory>
#include <string>

#include "ai/ai_handler_maker.h"
#include "script/conversation_script.h"
#include "script/quest_check.h"
#include "world/area.h"
#include "world/fog.h"
#include "world/group.h"
#include "world/player.h"
#include "world/scenario.h"
#include "world/unit.h"

namespace {

// A small world that the commands can act on: an 8 x 8 map, three players, a group of two units
// (one a hero), a unit off the map, an area, a quest and an objective.
struct TWorld {
    std::unique_ptr<GameData::TScenario> scenario = std::make_unique<GameData::TScenario>(0, AIHandler::MakeAIHandler);
    GameData::TConversation* talk = new GameData::TConversation();
    GameData::TQuestObjective* quest = new GameData::TQuestObjective();

    TWorld() {
        using namespace GameData;
        TScenario& s = *scenario;
        s.Width = s.Height = 8;
        const size_t cells = 64;
        s.SavedHeights.assign(cells, 0);
        s.SavedCosts.assign(cells, 10);
        s.Heights = s.SavedHeights;
        s.Costs = s.SavedCosts;
        s.Occupancy.assign(cells, nullptr);
        s.RangeLayer.assign(cells, uint8_t(kRangeUnreachable));
        s.CostMap.assign(cells, 0);
        for (int i = 0; i < 3; ++i) {
            auto* p = new TPlayer(&s);
            p->ID = s.NewID();
            TFog& fog = *p->Fog;
            fog.Scenario = &s;
            fog.Width = fog.Height = 8;
            fog.Cells.assign(cells, kFogUnexplored);
            fog.SightBudget.assign(cells, 0);
            fog.Horizon.assign(cells, 0);
            s.Players.Add(p);
        }
        s.CurrentPlayerIndex = 1;
        auto* group = new TGroup(&s);
        group->PlayerIndex = 1;
        group->X = group->Y = 100;
        s.AddObject(group);
        for (int32_t id : {1, 2, 3}) {
            auto* unit = new TUnit();
            unit->ID = id;
            unit->Hero = id == 1;
            unit->BaseStats.Level = 1;
            unit->BaseStats.HitPoints = {10, 10, 0, 0};
            unit->RecalcStats(true);
            s.Units.Add(unit);
            if (id < 3)
                group->AddUnit(unit, false, false, false);
            else
                s.ReserveUnits.Add(unit);
        }
        auto* area = new TArea();
        area->ID = 30;
        area->AddCell(2, 2);
        s.Areas.Add(area);
        talk->ID = 10;
        talk->SetScenario(&s);
        talk->SetGroup(group);
        s.Conversations.Add(talk);
        quest->ID = 500;
        quest->Type = kQuestType;
        quest->SetScenario(&s);
        s.Quests.Add(quest);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    TWorld world;
    world.talk->Pages = {text};
    try {
        GameData::GetText(*world.talk, 0);
    } catch (const std::exception&) {
    }
    world.quest->Check.Script = text;
    try {
        GameData::Run(world.quest->Check);
    } catch (const std::exception&) {
    }
    return 0;
}
