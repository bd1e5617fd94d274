// The screens as the player sees them, drawn headless on the sample data and written as PNG files
// beside the build for looking at: a city's overview and its merchants, the army transfer, a page
// of the encyclopedia and a unit's details. The checks only make sure each picture is painted.
#include "../../tools/mkdata/draw/image_file.cpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "ai/ai_handler_maker.h"
#include "common/game_screens.h"
#include "common/sample_pictures.h"
#include "support/sample_screens.h"
#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "definitions/main_data.h"
#include "engine/d3d_framework.h"
#include "foundation/archive.h"
#include "foundation/base.h"
#include "screens/army_transfer_screen.h"
#include "screens/city_screen.h"
#include "screens/encyclopedia.h"
#include "screens/face_grid.h"
#include "screens/unit_detail.h"
#include "session/game.h"
#include "program/game_hooks.h"
#include "platform/display.h"
#include "widgets/sprite_button.h"
#include "world/army_transfer.h"
#include "world/city.h"
#include "world/group.h"
#include "world/player.h"
#include "world/player_action.h"
#include "world/scenario.h"

using Platform::TRect;
using namespace GameData;

namespace {

class ScreenPictures : public TestSupport::SampleDataDisplaySuite {
protected:
    // Draws the window as the window system would (its own picture, then its children) into the
    // back buffer, writes it and answers how many colours it has.
    size_t Shoot(DXWin::TDXWindow& window, const std::string& name) {
        auto target = Framework().GetBackBuffer();
        Platform::BltFx fx;
        fx.fillColor = 0;
        target->Blt(nullptr, nullptr, nullptr, Platform::BLT_COLORFILL | Platform::BLT_WAIT, &fx);
        Framework().GetDevice()->BeginScene();
        window.Draw(target.get(), window.GetScreenRect());
        Framework().GetDevice()->EndScene();
        MkData::Image image = TestSupport::SurfaceImage(*target);
        MkData::SaveImage(image, TestSupport::PictureFolder() + "screen-" + name + ".png");
        const std::set<uint32_t> colours(image.pixels.begin(), image.pixels.end());
        return colours.size();
    }

    static TCity* FirstCity(TScenario& s) {
        for (TMapObject* o : s.Objects)
            if (o->Kind == kMapObjectCity && static_cast<TCity*>(o)->NoScreen == 0) return static_cast<TCity*>(o);
        return nullptr;
    }
};

TEST_F(ScreenPictures, ACityItsMerchantsTheTransferTheBestiaryAndAUnit) {
    TScenario s(0, AIHandler::MakeAIHandler);
    s.LoadFromArchive(*Data2::ScenarioArchive, "standalone.scn");
    s.CreateSurfaces();
    s.ViewingPlayer = s.GetCurrentPlayer();
    TCity* city = FirstCity(s);
    ASSERT_NE(city, nullptr);
    // The viewer's own first group walks into the city, which is the viewer's now.
    TGroup* group = nullptr;
    for (TMapObject* o : s.Objects)
        if (o->Kind == kMapObjectGroup && s.ViewingPlayer->GetRelationToGroup(static_cast<TGroup*>(o)) == kRelationSelf)
            group = static_cast<TGroup*>(o);
    ASSERT_NE(group, nullptr);
    city->SetOwner(s.CurrentPlayerIndex, kCityOwnerGiveArmy);
    city->SetDefenderRowCount(std::max(city->DefenderRows, 2));
    // Mercenaries wait in the tavern: one of every kind the definitions hold, at levels 1 to 3.
    int level = 0;
    for (const auto& p : Data2::GlobalData->UnitPrototypes) {
        auto* u = new TUnit;
        u->InitAtLevel(p, 1 + level++ % 3);
        u->OwnerIndex = kNoPlayer;
        city->AddUnitForHire(u, true, true, false);
    }
    // More units stay in the city than its list shows at once.
    for (int i = 0; i < 5; ++i) {
        auto* u = new TUnit;
        u->InitAtLevel(Data2::GlobalData->UnitPrototypes[i % Data2::GlobalData->UnitPrototypes.Count()], 1 + i % 3);
        u->OwnerIndex = uint8_t(s.CurrentPlayerIndex);
        city->AddUnit(u, true, true, false);
    }
    Main::TCityWindow window(nullptr);
    ScreenTest::OpenExpanded(window, s, city, group);
    EXPECT_GT(Shoot(window, "city"), 300u);
    // The list opened to four rows reaches up under the building buttons: its top portrait is
    // drawn whole in front of them, as it is with the buttons away.
    {
        const TRect f = window.InsideGrid->GetFaceRect(0, 0);
        const DXWin::TPoint at = window.InsideGrid->ClientToScreen({f.left, f.top});
        const TRect face{at.x, at.y, at.x + f.Width(), at.y + f.Height()};
        bool under = false;
        for (const Main::TMenuButton* b : window.BuildingButtons)
            under = under || (b->IsVisible() && Platform::IntersectRect(b->GetScreenRect(), face).Width() > 0 &&
                              Platform::IntersectRect(b->GetScreenRect(), face).Height() > 0);
        ASSERT_TRUE(under) << "a building button lies under the top row";
        auto pixels = [&] {
            Shoot(window, "city-inside-top");
            std::vector<uint32_t> out;
            const MkData::Image image = TestSupport::SurfaceImage(*Framework().GetBackBuffer());
            for (int y = face.top; y < face.bottom; ++y)
                for (int x = face.left; x < face.right; ++x) out.push_back(image.at(x, y));
            return out;
        };
        const auto withButtons = pixels();
        window.BuildingPanel->Hide();
        EXPECT_TRUE(pixels() == withButtons);
        window.BuildingPanel->Show();
    }
    TUnit* shown = city->StandingGroup->GetUnitCount() > 0 ? city->StandingGroup->Units[0] : nullptr;
    for (int building = 0; building < 4; ++building) {
        window.SelectMerchant(building);
        static const char* const names[] = {"tavern", "mage", "battle-master", "herbalist"};
        EXPECT_GT(Shoot(window, std::string("city-") + names[building]), 300u);
        window.CloseBuilding();
    }
    window.LeaveCity();

    // The army of this map carried on, two of its units already on their way, one of them required.
    TTransfer army;
    army.CollectUnits(s, s.CurrentPlayerIndex);
    ASSERT_GE(army.AvailableUnits.Count(), 2);
    army.AvailableUnits[1]->TransferFlags[kTransferNew] = 1;
    army.TransferUnit(army.AvailableUnits[0]);
    army.TransferredUnits[0]->TransferFlags[kTransferLocked] = 1;
    s.TransferLimit = 4;
    {
        Main::TTransferWindow transfer(nullptr, &s, &army);
        EXPECT_GT(Shoot(transfer, "army-transfer"), 300u);
    }

    for (const auto& p : Data2::GlobalData->UnitPrototypes) s.Players[1]->SeenPrototypes.Add(p.ID);
    {
        Main::TCreaturePediaWindow bestiary(nullptr, &s);
        EXPECT_GT(Shoot(bestiary, "bestiary"), 300u);
        bestiary.NextPage();
        EXPECT_GT(Shoot(bestiary, "bestiary-next"), 300u);
    }

    Main::TUnitDetailWindow detail(nullptr, 0);
    TUnit* unit = army.TransferredUnits[0];
    ASSERT_NE(unit, nullptr);
    (void)shown;
    detail.SetUnit(unit);
    detail.OriginX = 130;
    EXPECT_GT(Shoot(detail, "unit-detail"), 200u);
    detail.SetUnit(nullptr);
}

// The campaign's first mission and the stand-alone map, as they stand: the player's own city hires
// out its mercenaries, the first of them is hired through the tavern and then serves the player.
TEST_F(ScreenPictures, ThePlayersOwnCityHiresOutItsMercenaries) {
    for (const char* name : {"mission1", "standalone"}) {
        SCOPED_TRACE(name);
        TScenario s(0, AIHandler::MakeAIHandler);
        s.LoadFromArchive(*Data2::ScenarioArchive, std::string(name) + ".scn");
        s.CreateSurfaces();
        TPlayer* player = s.GetCurrentPlayer();
        ASSERT_NE(player, nullptr);
        s.ViewingPlayer = player;
        TCity* city = nullptr;
        TGroup* group = nullptr;
        for (TMapObject* o : s.Objects) {
            if (o->Kind == kMapObjectCity && static_cast<TCity*>(o)->Owner == s.CurrentPlayerIndex && !city)
                city = static_cast<TCity*>(o);
            if (o->Kind == kMapObjectGroup && player->GetRelationToGroup(static_cast<TGroup*>(o)) == kRelationSelf && !group)
                group = static_cast<TGroup*>(o);
        }
        ASSERT_NE(city, nullptr);
        ASSERT_NE(group, nullptr);
        ASSERT_GE(city->UnitsForHire.Count(), 2) << "the player's own tavern has mercenaries";
        for (TUnit* u : city->UnitsForHire) EXPECT_EQ(u->GetPlayer(), player) << "they follow the city's owner";

        Main::TCityWindow window(nullptr);
        window.SetScenario(&s);
        window.EnterCity(city, group);
        window.SelectMerchant(0);
        ASSERT_EQ(window.Building, 0) << "the tavern is open";
        EXPECT_TRUE(window.SecondServiceButton->IsEnabled());
        EXPECT_GT(Shoot(window, std::string("hire-") + name), 300u);

        TUnit* hired = city->UnitsForHire[0];
        const int32_t price = int32_t(hired->Stats.HirePrice) * hired->Stats.Level;
        const int32_t gold = player->Gold;
        ASSERT_GT(price, 0);
        ASSERT_GE(gold, price) << "the player can afford the first of them";
        window.HireIndex = 0;
        window.HireClick();
        TPlayerAction deal{};
        player->TakeAction(deal);
        ASSERT_EQ(deal.Kind, paMerchantDeal);
        window.ExecuteMerchantAction(deal.Args[0], deal.Args[1], deal.Args[2], deal.Args[3]);
        EXPECT_FALSE(city->IsUnitForHire(hired));
        EXPECT_TRUE(city->IsUnitInside(hired));
        EXPECT_EQ(hired->GetPlayer(), player);
        EXPECT_EQ(player->Gold, gold - price);
        EXPECT_GT(Shoot(window, std::string("hire-") + name + "-hired"), 300u);
        window.LeaveCity();
    }
}

// The city screen's picture comes back after a display change and after lost surfaces, as the
// game's display hooks bring every other picture back.
TEST_F(ScreenPictures, TheCityScreenDrawsItsPictureAgainAfterTheDisplayLosesIt) {
    TScenario* s = new TScenario(0, AIHandler::MakeAIHandler);
    s->LoadFromArchive(*Data2::ScenarioArchive, "standalone.scn");
    s->CreateSurfaces();
    s->ViewingPlayer = s->GetCurrentPlayer();
    Main::TGame game{TestSupport::GameScreens()};
    Main::Game = &game;
    game.Scenario.reset(s);
    TCity* city = FirstCity(*s);
    ASSERT_NE(city, nullptr);
    TGroup* group = nullptr;
    for (TMapObject* o : s->Objects)
        if (o->Kind == kMapObjectGroup && s->ViewingPlayer->GetRelationToGroup(static_cast<TGroup*>(o)) == kRelationSelf)
            group = static_cast<TGroup*>(o);
    city->SetOwner(s->CurrentPlayerIndex, kCityOwnerGiveArmy);
    game.CityScreen.Reset(new Main::TCityWindow(nullptr));
    Main::TCityWindow& window = *game.CityScreen.get();
    window.SetScenario(s);
    window.EnterCity(city, group);
    auto picture = [&](const char* name) {
        Shoot(window, name);
        return TestSupport::SurfaceImage(*Framework().GetBackBuffer()).pixels;
    };
    const auto shown = picture("city-before-display-change");
    struct Case {
        const char* name;
        void (*release)();
        void (*restore)();
    } cases[] = {
        {"display-change", Main::ReleaseSurfacesHook, Main::RestoreSurfacesHook},
        {"lost-surfaces", [] {}, Main::ReloadSurfacesHook},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.release();
        // What the display held is gone: the surfaces come back empty.
        Platform::MarkAllSurfacesLost();
        Framework().RestoreSurfaces();
        c.restore();
        EXPECT_TRUE(picture((std::string("city-after-") + c.name).c_str()) == shown);
    }
    window.LeaveCity();
    game.CityScreen.Reset();
    Main::Game = nullptr;
}

}  // namespace
