// The sample data's stand-alone map gives its computer player standing orders: the record that a
// scenario's designer writes (tasks, an army, queued orders) loads with every link resolved, and
// every player's brain knows that player's units.
#include <gtest/gtest.h>

#include <memory>

#include "ai/ai_handler.h"
#include "ai/ai_handler_maker.h"
#include "common/headless_display.h"
#include "common/sample_data.h"
#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "foundation/archive.h"
#include "world/city.h"
#include "world/scenario.h"

using namespace AIHandler;
using namespace GameData;

TEST(SampleAI, TheStandAloneMapsComputerPlayerHasItsOrders) {
    TestSupport::HeadlessDisplay display;
    Data::DataPath = TestSupport::SampleDataFolder();
    Data2::OpenArchives();
    Data2::CreateGlobalData();
    {
        std::unique_ptr<Platform::Stream> file(Data2::ScenarioArchive->Open("standalone.scn"));
        TScenario s(0, AIHandler::MakeAIHandler);
        s.LoadFromStream(*file);
        TPlayer& lord = *s.Players[2];
        TAIHandler& ai = AIHandler::HandlerOf(lord);

        // One valid AI unit for every unit that follows the computer player, and only for those.
        int own = 0;
        for (TUnit* u : s.Units) own += u->GetPlayer() == &lord;
        ASSERT_GT(own, 0);
        EXPECT_EQ(ai.Units.Count(), own);
        for (TAIUnit* u : ai.Units) {
            ASSERT_NE(s.Units.FindByID(u->UnitID()), nullptr);
            EXPECT_EQ(s.Units.FindByID(u->UnitID())->GetPlayer(), &lord);
            EXPECT_EQ(u->Valid, 1);
        }
        ASSERT_EQ(ai.Tasks.Count(), 2);
        TAITask* guard = ai.Tasks[0];
        TAITask* march = ai.Tasks[1];
        EXPECT_EQ(guard->Header->Kind, tkGuardArea);
        EXPECT_EQ(march->Header->Kind, tkGoToCity);
        EXPECT_EQ(march->Active, 0);
        auto* target = s.FindCityByID(march->Header->Target->ObjectID);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(lord.GetRelationToCity(target), kRelationEnemy);
        ASSERT_EQ(ai.Armies.Count(), 1);
        for (TAIUnit* u : ai.Armies[0]->Units) {
            EXPECT_EQ(u->Army, ai.Armies[0]);
            EXPECT_TRUE(guard->HoldsUnit(u));
        }
        EXPECT_GT(march->Units.Count(), 0);
        EXPECT_EQ(ai.Orders.Count, 3);
        EXPECT_EQ(ai.Orders.Texts[0], "ACTIVATE_TASK " + std::to_string(march->ID));
        EXPECT_GT(ai.NextID, march->ID);
        // Every other player's brain knows that player's units too (a player may be handed to the
        // computer when a game starts).
        for (TPlayer* p : s.Players) {
            int follows = 0;
            for (TUnit* u : s.Units) follows += u->GetPlayer() == p;
            EXPECT_EQ(AIHandler::HandlerOf(*p).Units.Count(), follows);
        }
    }
    Data2::FreeGlobalData();
    Data2::CloseArchives();
}
