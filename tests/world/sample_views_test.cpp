// The opening view of every sample scenario, drawn headless as the map window draws its frames,
// written as PNG files beside the build for looking at: ground, doodles, towns, groups with their
// badges, the fog and its edges. The checks only make sure that each layer painted something.
#include "../../tools/mkdata/draw/image_file.cpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ai/ai_handler_maker.h"
#include "common/sample_pictures.h"
#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "definitions/main_data.h"
#include "foundation/archive.h"
#include "foundation/base.h"
#include "support/map_window_frame.h"
#include "world/army_transfer.h"
#include "world/fog.h"
#include "world/group.h"
#include "world/player.h"
#include "world/scenario.h"

using namespace GameData;

namespace {

class SampleViews : public TestSupport::SampleDataDisplaySuite {
protected:
    // The campaign's missions, then every other map of the archive.
    static std::vector<std::string> Scenarios() {
        std::vector<std::string> names;
        const Data2::TCampaign& campaign = Data2::GlobalData->Campaign;
        for (int i = 0; i < campaign.Count; ++i) names.push_back(campaign.Names[i]);
        for (const char* other : {"standalone.scn", "network.scn", "bench128.scn"}) names.push_back(other);
        return names;
    }
};

}  // namespace

bool HasOwnGroup(const TScenario& s) {
    for (TMapObject* o : s.Objects)
        if (o->Kind == kMapObjectGroup && s.ViewingPlayer->GetRelationToGroup(static_cast<TGroup*>(o)) == kRelationSelf)
            return true;
    return false;
}

TEST_F(SampleViews, EachScenarioOpensOnALivelyMap) {
    const std::string folder = TestSupport::PictureFolder();
    const Data2::TCampaign& campaign = Data2::GlobalData->Campaign;
    // The campaign's army goes from mission to mission as a won mission hands it on.
    TTransfer army;
    for (const std::string& name : Scenarios()) {
        SCOPED_TRACE(name);
        const bool inCampaign = std::find_if(campaign.Names, campaign.Names + campaign.Count,
                                             [&](const char* n) { return name == n; }) != campaign.Names + campaign.Count;
        TScenario s(0, AIHandler::MakeAIHandler);
        try {
            s.LoadFromArchive(*Data2::ScenarioArchive, name);
        } catch (const std::exception& e) {
            FAIL() << name << ": " << e.what();
        }
        s.CreateSurfaces();
        s.ViewingPlayer = s.GetCurrentPlayer();
        ASSERT_NE(s.ViewingPlayer, nullptr);
        if (inCampaign && !HasOwnGroup(s)) {
            army.AddScenarioUnits(s);
            army.LockRequiredUnits(s);
            while (army.AvailableUnits.Count() > 0 && army.TransferredUnits.Count() < std::max(1, s.TransferLimit))
                army.TransferUnit(army.AvailableUnits[0]);
            army.PlaceUnits(s, s.CurrentPlayerIndex);
        }
        s.UpdateAllFog();  // as the first turn starts
        // The view opens on the viewing player's first group, as far as the camera goes.
        for (TMapObject* o : s.Objects)
            if (o->Kind == kMapObjectGroup && s.ViewingPlayer->GetRelationToGroup(static_cast<TGroup*>(o)) == kRelationSelf) {
                s.JumpTo(o->X - (s.ViewWidth - kSidePanelWidth) / 2, o->Y - s.ViewHeight / 2);
                break;
            }
        auto map = Framework().CreateOffscreenSurface(800, 600, Platform::SCAPS_3DDEVICE);
        // The window is the back buffer: the device draws blended sprites into it.
        auto window = Framework().GetBackBuffer();
        Framework().GetDevice()->BeginScene();
        WorldTest::DrawMapWindowFrame(s, *map, *window, true);
        Framework().GetDevice()->EndScene();
        MkData::SaveImage(TestSupport::SurfaceImage(*window), folder + "opening-" + std::filesystem::path(name).stem().string() + ".png");

        // A map with a ground picture opens on its own groups: many colours, and the fog leaves a
        // good part of the view open.
        if (!s.BackgroundFileName.empty()) {
            ASSERT_TRUE(HasOwnGroup(s));
            std::set<uint16_t> colours;
            int black = 0;
            for (int y = 0; y < 600; y += 3)
                for (int x = 0; x < 570; x += 3) {
                    uint16_t p;
                    std::memcpy(&p, window->PixelAt(x, y), 2);
                    colours.insert(p);
                    black += p == 0;
                }
            EXPECT_GT(colours.size(), 200u);
            EXPECT_LT(black, 200 * 190 * 3 / 4);
        }
        // The won mission's survivors, and only they, go on to the next one.
        if (inCampaign) {
            army.Clear();
            army.CollectUnits(s, s.CurrentPlayerIndex);
        }
    }
}
