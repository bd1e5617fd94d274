// The sample data's scenarios: every one loads with the game's definitions and saves back to the
// same bytes, the campaign's missions name each other's heroes, and the maps with a ground picture
// are drawn whole, headless (background and objects), into PNGs for looking at.
#include "../../tools/mkdata/draw/image_file.cpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "ai/ai_handler_maker.h"
#include "common/sample_pictures.h"
#include "common/sample_data.h"
#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "foundation/archive.h"
#include "platform/surface.h"
#include "world/city.h"
#include "world/group.h"
#include "world/merchant.h"
#include "world/player.h"
#include "world/scenario.h"

using namespace GameData;

namespace {

class SampleScenarios : public TestSupport::SampleDataDisplaySuite {
protected:
    static std::vector<uint8_t> Member(const std::string& name) {
        std::unique_ptr<Platform::Stream> s(Data2::ScenarioArchive->Open(name));
        Platform::MemoryStream m;
        m.LoadFromStream(*s);
        return m.Bytes();
    }
    static std::unique_ptr<TScenario> Load(const std::vector<uint8_t>& bytes) {
        auto s = std::make_unique<TScenario>(0, AIHandler::MakeAIHandler);
        Platform::MemoryStream m(bytes);
        s->LoadFromStream(m);
        EXPECT_EQ(m.GetPosition(), m.GetSize());
        return s;
    }
    static std::vector<uint8_t> Save(const TScenario& s) {
        Platform::MemoryStream m;
        s.SaveToStream(m);
        return m.Bytes();
    }

    // Draws the map whole as the map view would draw it (the ground, then every object in draw
    // order) into world_sample_<name>.png beside the build; gives the number of pixels drawn.
    static int DrawWhole(TScenario& s, const std::string& name) {
        const int w = s.Width * 40, h = s.Height * 40;
        auto surface = Platform::Surface::Create(w, h, Platform::FormatRGB565);
        Platform::TRect clip{0, 0, w, h};
        s.Background->Draw(surface.get(), 0, clip, 0);
        for (TMapObject* o : s.Objects) o->DrawOnSurface(surface.get(), 0, clip, 0);
        MkData::Image image(w, h);
        int changed = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint16_t v;
                std::memcpy(&v, surface->PixelAt(x, y), 2);
                image.at(x, y) = 0xFF000000 | Platform::UnpackRGB565Pixel(v);
                changed += v != 0;
            }
        MkData::SaveImage(image, std::string(THORNVALE_BINARY_DIR "/") + "world_sample_" + name + ".png");
        return changed;
    }
};

TEST_F(SampleScenarios, EveryOneReadsAndWritesTheSameBytes) {
    std::vector<std::string> names;
    for (int i = 0; i < Data2::GlobalData->Campaign.Count; ++i) names.push_back(Data2::GlobalData->Campaign.Names[i]);
    ASSERT_GE(names.size(), 2u);
    for (const char* other : {"standalone.scn", "network.scn", "bench128.scn"}) names.push_back(other);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> bytes = Member(name);
        auto s = Load(bytes);
        std::vector<uint8_t> again = Save(*s);
        size_t at = 0;
        while (at < again.size() && at < bytes.size() && again[at] == bytes[at]) ++at;
        EXPECT_EQ(again.size(), bytes.size());
        EXPECT_EQ(at, bytes.size()) << "the first differing byte";
        EXPECT_GE(s->Players.Count(), 3);
        EXPECT_NE(s->GlobalVariables[0], 0) << "no player may have won at the start";
        EXPECT_FALSE(s->Description.empty());
        EXPECT_FALSE(s->BriefingText.empty());
    }
}

TEST_F(SampleScenarios, TheCampaignCarriesItsHeroes) {
    // The army is carried from the third mission on: the second brings its own.
    auto first = Load(Member(Data2::GlobalData->Campaign.Names[0]));
    auto second = Load(Member(Data2::GlobalData->Campaign.Names[1]));
    auto third = Load(Member(Data2::GlobalData->Campaign.Names[2]));
    ASSERT_GE(third->RequiredUnitIDs.Count(), 1);
    for (int32_t id : third->RequiredUnitIDs) {
        const TUnit* hero = second->Units.FindByID(id);
        ASSERT_NE(hero, nullptr) << "the third mission requires units of the second";
        EXPECT_TRUE(hero->Hero);
        EXPECT_EQ(third->Units.FindByID(hero->ID), nullptr) << "it arrives with the army, under its own ID";
    }
    for (int32_t id : second->OfferedUnitIDs) EXPECT_NE(second->FindUnitByID(id), nullptr) << id;
    EXPECT_EQ(first->StandAlone, 0u);
}

// Ground, walls and units must fit: a group whose cheapest step costs more than its action points
// stands for ever, and a city whose cells can be walked is crossed over its walls.
TEST_F(SampleScenarios, EveryGroupCanStepAndEveryCityIsEnteredByItsGate) {
    std::vector<std::string> names;
    for (int i = 0; i < Data2::GlobalData->Campaign.Count; ++i) names.push_back(Data2::GlobalData->Campaign.Names[i]);
    for (const char* other : {"standalone.scn", "network.scn"}) names.push_back(other);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        auto s = Load(Member(name));
        for (TMapObject* o : s->Objects) {
            if (o->Kind == kMapObjectGroup) {
                auto* g = static_cast<TGroup*>(o);
                int32_t cheapest = kImpassableCost;
                for (int d = 0; d < kDirectionCount; ++d) {
                    const int32_t c = g->Column() + kDirColumnStep[d], r = g->Row() + kDirRowStep[d];
                    if (s->IsOnMap(c, r)) cheapest = std::min(cheapest, s->StepCost(g->Column(), g->Row(), c, r));
                }
                EXPECT_LE(cheapest, g->GetActionPoints()) << g->DisplayName;
            }
            if (o->Kind == kMapObjectCity) {
                auto* city = static_cast<TCity*>(o);
                for (const TField& cell : city->OwnCells->Cells)
                    EXPECT_EQ(s->SavedCosts[size_t(s->CellIndex(cell.Column, cell.Row))], kImpassableCost)
                        << city->Name << " " << cell.Column << "," << cell.Row;
                int open = 0;
                for (const TField& cell : city->EntryCells->Cells)
                    open += s->IsOnMap(cell.Column, cell.Row) &&
                            s->SavedCosts[size_t(s->CellIndex(cell.Column, cell.Row))] < kImpassableCost;
                EXPECT_GT(open, 0) << city->Name;
            }
        }
    }
}

// A player who knows the way reaches each mission's goal in a few turns: the first group's walk
// to the enemy city's gate, over the ground alone, takes at most six turns of its action points.
// The wild side's groups (the ruin's dead, the wolves) are enemies there, so they can be fought.
TEST_F(SampleScenarios, TheMissionsGoalsAreAFewTurnsAwayAndTheirWildsCanBeFought) {
    for (int i = 0; i < Data2::GlobalData->Campaign.Count; ++i) {
        SCOPED_TRACE(Data2::GlobalData->Campaign.Names[i]);
        auto s = Load(Member(Data2::GlobalData->Campaign.Names[i]));
        TPlayer* human = s->Players[1];
        TGroup* army = nullptr;
        TCity* goal = nullptr;
        int wilds = 0;
        for (TMapObject* o : s->Objects) {
            if (o->Kind == kMapObjectGroup) {
                auto* g = static_cast<TGroup*>(o);
                if (g->PlayerIndex == 1 && !army) army = g;
                if (g->PlayerIndex == 0) {
                    ++wilds;
                    EXPECT_EQ(human->GetRelationToGroup(g), kRelationEnemy) << g->DisplayName;
                }
            }
            if (o->Kind == kMapObjectCity && static_cast<TCity*>(o)->Owner == 2) goal = static_cast<TCity*>(o);
        }
        EXPECT_GT(wilds, 0);
        if (!army) continue;  // the army comes from the mission before
        ASSERT_NE(goal, nullptr);
        int32_t best = 10000;
        for (const TField& gate : goal->EntryCells->Cells)
            best = std::min(best, s->GetPathCost(army->Column(), army->Row(), gate.Column, gate.Row, 10000, human));
        EXPECT_LE(best, 6 * army->GetActionPoints()) << "points to the gate of " << goal->Name;
    }
}

// Each row of a mage sells a map spell with its combat twin (ID + 64): both exist and do the same
// kind of thing (neutral, offensive, defensive).
TEST_F(SampleScenarios, TheMagesSellMapSpellsWithTheirTwins) {
    for (const char* name : {"mission1.scn", "mission2.scn", "mission3.scn", "standalone.scn"}) {
        auto s = Load(Member(name));
        for (TMapObject* o : s->Objects) {
            if (o->Kind != kMapObjectCity) continue;
            auto& mage = static_cast<TMageMerchant&>(*static_cast<TCity*>(o)->Merchants[1]);
            for (int i = 0; i < kPriceEntries; ++i) {
                if (mage.SpellPrices[i] <= 0) continue;
                SCOPED_TRACE(std::string(name) + " spell " + std::to_string(i + 1));
                const TSpellPrototype* map = GetMapSpellPrototype(i);
                const TSpellPrototype* fight = GetCombatSpellPrototype(i);
                ASSERT_NE(map, nullptr);
                ASSERT_NE(fight, nullptr);
                EXPECT_EQ(map->Type, fight->Type) << map->Name << " / " << fight->Name;
            }
        }
    }
}

TEST_F(SampleScenarios, TheStandAloneMapHoldsWhatAPlayedMapNeeds) {
    auto s = Load(Member("standalone.scn"));
    EXPECT_NE(s->StandAlone, 0u);
    int cities = 0, buildings = 0, doodles = 0, camps = 0, heroes = 0;
    for (TMapObject* o : s->Objects) {
        cities += o->Kind == kMapObjectCity;
        buildings += o->Kind == kMapObjectBuilding;
        doodles += o->Kind == kMapObjectDoodle;
        if (o->Kind == kMapObjectGroup) {
            auto* g = static_cast<TGroup*>(o);
            camps += g->DeploymentState == kDeploymentCamp;
            for (TUnit* u : g->Units) heroes += u && u->Hero;
        }
    }
    EXPECT_GE(cities, 2);
    EXPECT_GE(buildings, 3);
    EXPECT_GE(doodles, 50);
    EXPECT_EQ(camps, 1);
    EXPECT_EQ(heroes, 2);
    EXPECT_EQ(s->Players[2]->Relations[1], kRelationEnemy);
    EXPECT_EQ(s->Players[2]->Controller, kControllerComputer);
    EXPECT_NE(s->WeatherKind, kWeatherNone);
    EXPECT_GT(s->BackgroundSounds.Count(), 0);
    EXPECT_NE(s->MapMusic, 0);
    EXPECT_GT(s->Areas.Count(), 0);
    int16_t highest = *std::max_element(s->SavedHeights.begin(), s->SavedHeights.end());
    EXPECT_GE(highest, 40) << "a ridge";

    EXPECT_EQ(DrawWhole(*s, "standalone"), s->Width * 40 * s->Height * 40) << "the ground covers the whole map";
}

TEST_F(SampleScenarios, EveryMapWithAGroundIsCoveredByIt) {
    for (const char* name : {"mission1", "mission2", "mission3", "network"}) {
        auto s = Load(Member(std::string(name) + ".scn"));
        ASSERT_FALSE(s->BackgroundFileName.empty()) << name;
        EXPECT_EQ(DrawWhole(*s, name), s->Width * 40 * s->Height * 40) << name;
    }
}

}  // namespace
