// The fight screen as the player sees it, drawn headless on the sample data and a sample map: a
// fight between two computer sides played tick by tick, with a picture of the order phase, a spell, the walk, the
// melee and the end of the round written as PNG files beside the build for looking at. The checks
// only make sure that the units were drawn.
#include "../../tools/mkdata/draw/image_file.cpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "ai/ai_handler_maker.h"
#include "world/spell.h"
#include "common/sample_pictures.h"
#include "support/sample_screens.h"
#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "definitions/main_data.h"
#include "engine/window_system.h"
#include "foundation/archive.h"
#include "foundation/base.h"
#include "foundation/random.h"
#include "screens/fight_dialog.h"
#include "world/area.h"
#include "world/city.h"
#include "world/group.h"
#include "world/player.h"
#include "world/player_action.h"
#include "world/scenario.h"
#include "world/unit.h"
#include "world/unit_globals.h"

using namespace GameData;

namespace {

using ScreenTest::MakeGroup;
using ScreenTest::MakeUnit;

class FightPictures : public TestSupport::SampleDataDisplaySuite {};

TEST_F(FightPictures, EveryPartOfTheRoundIsDrawn) {
    const std::string folder = TestSupport::PictureFolder();
    Base::SeedRandom(Base::GameRandom, 7);
    // A sample map gives the fight its backgrounds and the players their coats of arms.
    TScenario s(0, AIHandler::MakeAIHandler);
    s.LoadFromArchive(*Data2::ScenarioArchive, "standalone.scn");
    for (TPlayer* p : s.Players) p->Controller = kControllerComputer;
    s.Players[1]->Relations[2] = kRelationEnemy;
    s.Players[2]->Relations[1] = kRelationEnemy;
    s.CurrentPlayerIndex = 1;
    // Knight, archer and mage against a wolf, a skeleton and a dragon.
    TGroup* a = MakeGroup(s, 1, 1, {MakeUnit(s, 1, 4), MakeUnit(s, 2, 4), MakeUnit(s, 3, 5)});
    TGroup* d = MakeGroup(s, 2, 3, {MakeUnit(s, 4, 3), MakeUnit(s, 5, 3), MakeUnit(s, 6, 2)});

    DXWin::TDXWindowSystem system;
    Main::TFightDialog dialog(&system);
    dialog.StartGroupFight(a, d);
    auto window = Framework().GetBackBuffer();
    auto shoot = [&](const std::string& name) {
        Framework().GetDevice()->BeginScene();
        dialog.Paint(window.get(), Platform::TRect{0, 0, 800, 600});
        Framework().GetDevice()->EndScene();
        MkData::SaveImage(TestSupport::SurfaceImage(*window), folder + "fight-" + name + ".png");
        // Something stands in the arena: more than two colours there.
        std::set<uint16_t> colours;
        for (int y = Main::kArenaTop; y < Main::kArenaBottom; y += 3)
            for (int x = Main::kArenaLeft; x < Main::kArenaRight; x += 3) {
                uint16_t p;
                std::memcpy(&p, window->PixelAt(x, y), 2);
                colours.insert(p);
            }
        EXPECT_GT(colours.size(), 20u) << name;
    };
    std::set<std::string> taken;
    for (int tick = 0; tick < 100000 && dialog.Fight.Attacker; ++tick) {
        const int phase = dialog.Phase;
        std::string name;
        // The planner may answer within two ticks: the order phase is caught at its second tick.
        if (phase == Main::fpAttackerOrders && dialog.TickCounter == 1) name = "orders";
        if (phase == Main::fpSpells && dialog.CurrentSpell &&
            dialog.CurrentSpell->Frame == dialog.CurrentSpell->TotalLength / 2)
            name = "spell";
        if (phase == Main::fpWalking && dialog.TickCounter == 40) name = "walk";
        if (phase == Main::fpAttackersMelee && dialog.TickCounter == 12) name = "melee";
        if (phase == Main::fpAttackersHits && dialog.TickCounter == 2) name = "blows";
        if (!name.empty() && taken.insert(name).second) shoot(name);
        dialog.Update();
        // The map's tick goes on under the modal screen: it ages the wounds.
        a->AgeWounds();
        d->AgeWounds();
        TPlayerAction action{};
        {
            std::lock_guard<std::mutex> lock(s.Players[1]->Lock);
            action = s.Players[1]->Mailbox;
            if (action.Kind == paFightOrders) s.Players[1]->Mailbox = TPlayerAction{};
        }
        if (action.Kind == paFightOrders) Main::DispatchFightOrders(dialog, action);
        if (dialog.Fight.IsAIRunning()) std::this_thread::yield();
    }
    EXPECT_FALSE(dialog.Fight.Attacker) << "the fight did not end: phase " << dialog.Phase << ", tick " << dialog.TickCounter;
    for (const char* name : {"orders", "walk", "melee", "blows"}) EXPECT_TRUE(taken.count(name)) << name;
}

// Every sample city fights on a ground of its own, which its map's sprite list holds; one picture
// of each such ground with two units on it.
TEST_F(FightPictures, ACityFightIsDrawnOnTheCitysOwnGround) {
    const std::string folder = TestSupport::PictureFolder();
    std::set<int32_t> drawn;
    for (const char* map : {"mission1", "mission2", "mission3", "network", "standalone"}) {
        SCOPED_TRACE(map);
        TScenario s(0, AIHandler::MakeAIHandler);
        s.LoadFromArchive(*Data2::ScenarioArchive, std::string(map) + ".scn");
        s.CurrentPlayerIndex = 1;
        std::vector<TCity*> cities;
        for (TMapObject* o : s.Objects)
            if (o->Kind == kMapObjectCity) cities.push_back(static_cast<TCity*>(o));
        EXPECT_FALSE(cities.empty());
        for (TCity* city : cities) {
            const int32_t own = city->ExtraArea->FightBackground;
            EXPECT_NE(own, 0) << city->Name;
            if (city->DefenderSlots.Count() == 0 || !city->DefenderSlots[0])
                city->AddDefender(0, MakeUnit(s, 4, 2), false, false, false);
            TGroup* attackers = MakeGroup(s, 1, 1, {MakeUnit(s, 1, 3)});
            DXWin::TDXWindowSystem system;
            Main::TFightDialog dialog(&system);
            dialog.StartCityFight(attackers, city, 0);
            ASSERT_TRUE(dialog.Background) << city->Name;
            EXPECT_EQ(dialog.Background->ID, own) << city->Name;
            if (drawn.insert(own).second) {
                auto window = Framework().GetBackBuffer();
                Framework().GetDevice()->BeginScene();
                dialog.Paint(window.get(), Platform::TRect{0, 0, 800, 600});
                Framework().GetDevice()->EndScene();
                MkData::SaveImage(TestSupport::SurfaceImage(*window),
                                  folder + "fight-city-" + std::to_string(own) + ".png");
            }
            dialog.Finish();
        }
    }
    EXPECT_EQ(drawn.size(), 3u) << "a town's, a castle's and a village's";
}

}  // namespace
