// The end of a mission. A stand-alone map goes back to the menu whoever won. In the campaign,
// player 1 winning carries its surviving units, its gold (not after the first mission) and the
// creatures it has seen into the next mission, which starts at once; winning the last mission
// shows the final video and the credits; any other winner is a defeat with its video.
#include <algorithm>
#include <memory>
#include <vector>

#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "definitions/main_data.h"
#include "engine/dx_application.h"
#include "engine/video_window.h"
#include "engine/window_system.h"
#include "foundation/base.h"
#include "foundation/archive.h"
#include "platform/codepage.h"
#include "session/front_end.h"
#include "session/game.h"
#include "services/game_settings.h"
#include "services/game_sound.h"
#include "session/game_videos.h"
#include "world/player.h"

namespace Main {

namespace {

using namespace GameData;

// Video positions in the main data's list, counted from 1.
constexpr int kFirstMissionWonVideo = 4;
constexpr int kCampaignWonVideo = 5;
constexpr int kFirstDefeatVideo = 6;
constexpr int kDefeatVideos = 4;

void PlayVideo(int position) {
    if (!IntroVideosSwitch || !VideoWindow || !Data2::MainData) return;
    VideoWindow->Play(Data::DataPath + "Video/" + Data2::MainData->VideoNames[position - 1]);
}

int32_t CampaignMissions() { return Data2::GlobalData ? Data2::GlobalData->Campaign.Count : 0; }

}  // namespace

void TGame::LoadNextMission() {
    if (Mission < 0 || Mission >= CampaignMissions()) throw Platform::Exception("The campaign has no next mission.");
    LoadScenario(Data2::GlobalData->Campaign.Names[Mission], Mission + 1);
}

void TGame::EndMission(int32_t winner) {
    if (DXWin::WindowSystem) DXWin::WindowSystem->SetCursor(nullptr);
    if (!Scenario) return;
    if (Scenario->StandAlone) {
        Deactivate();
        CloseScenario();
        ReturnToMainMenu(0);
        return;
    }
    Deactivate();
    if (winner != 1) {
        const int video = std::clamp(int((Scenario->MissionLimits >> 8) & 0xFF), 0, kDefeatVideos - 1);
        CloseScenario();
        PlayVideo(kFirstDefeatVideo + video);
        ReturnToMainMenu(0);
        return;
    }

    Transfer.Clear();
    Transfer.CollectUnits(*Scenario, 1);
    TPlayer* victor = Scenario->Players[1];
    int32_t gold = victor->Gold;
    const std::vector<int32_t> seen(victor->SeenPrototypes.begin(), victor->SeenPrototypes.end());
    CloseScenario();
    if (Mission >= CampaignMissions()) {
        PlayVideo(kCampaignWonVideo);
        if (FrontEnd) FrontEnd->RollCredits();
        ReturnToMainMenu(0);
        return;
    }
    if (Mission == 1) {
        PlayVideo(kFirstMissionWonVideo);
        gold = 0;
    }
    try {
        if (FrontEnd)
            FrontEnd->RunLoading([this] { LoadNextMission(); });
        else
            LoadNextMission();
    } catch (const std::exception& error) {
        // The mission-start save of the mission just won is still on disk.
        if (DXApp::Application) DXApp::Application->ShowError(error);
        ReturnToMainMenu(0);
        return;
    }
    TPlayer* player = Scenario->Players.Count() > 1 ? Scenario->Players[1] : nullptr;
    if (player) {
        player->Gold += gold;
        player->SeenPrototypes.Clear();
        for (int32_t id : seen) player->SeenPrototypes.Add(id);
    }
    try {
        SaveMissionStart();
    } catch (const std::exception&) {
        AddMessage(Platform::Utf8ToCp1250("Hru sa nepodarilo uložiť."));
    }
    TGameParams params;
    params.SetDefaults();
    StartGame(params);
    MusicRestartPending = false;
    PlayMusic(Scenario->MapMusic, GameSettings.MusicVolume, 0, false);
}

}  // namespace Main
