// Starting and leaving games: loading a scenario, starting play on it with its parameters, the
// briefing and the army transfer before it, and the ways back to the front end.
#include <algorithm>
#include <cstdio>
#include <memory>

#include "ai/ai_handler_maker.h"
#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "definitions/main_data.h"
#include "engine/window_system.h"
#include "foundation/random.h"
#include "platform/clock.h"
#include "session/front_end.h"
#include "session/game.h"
#include "services/game_settings.h"
#include "services/game_sound.h"
#include "widgets/briefing.h"
#include "world/rule_helpers.h"

namespace Main {

namespace {

void SetCursorOverride(Gfx::TSprite* cursor) {
    if (DXWin::WindowSystem) DXWin::WindowSystem->SetCursor(cursor);
}

void PlayFrontEndMusic() {
    if (Data2::GlobalData)
        GameData::PlayMusic(Data2::GlobalData->MusicIDs[Data2::muBriefing], GameSettings.MusicVolume, 0, false);
}

}  // namespace

void TGame::LoadScenario(const std::string& fileName, int32_t mission) {
    CloseScenario();
    // Read into a scenario of its own, so that a file that fails halfway leaves the session
    // without a scenario rather than with half of one.
    auto scenario = std::make_unique<GameData::TScenario>(0, AIHandler::MakeAIHandler);
    scenario->LoadFromArchive(*Data2::ScenarioArchive, fileName);
    Scenario = std::move(scenario);
    Mission = mission;
}

void TGame::CloseScenario() {
    // The map window, the minimap, the command pad, the group panel and the city screen let go of
    // the scenario here, all five that StartGame gives it to, once they hold it.
    AttachScenario(nullptr);
    Scenario.reset();
    Mode = gmSinglePlayer;
}

void TGame::StartGame(const TGameParams& params) {
    Deactivate();
    MusicRestartPending = false;
    if (Mission > 2) ShowArmyTransfer();
    GameData::TScenario& s = *Scenario;
    s.ResetFog();
    s.CurrentPlayerIndex = 0;
    s.Day = 1;
    Mode = params.Mode;
    s.LocalNetworkPlayer = uint32_t(params.LocalPlayer);

    s.ViewingPlayer = nullptr;
    const int players = std::min(s.Players.Count(), GameData::kMaxPlayers);
    for (int i = 0; i < players; ++i) {
        GameData::TPlayer* player = s.Players[i];
        player->Controller = params.Players[i].Type;
        player->NetworkSender = params.Players[i].NetworkSender;
        player->Name = params.Players[i].Name;
        if (!s.ViewingPlayer && player->Controller == GameData::kControllerHuman) s.ViewingPlayer = player;
    }
    switch (Mode) {
        case gmSinglePlayer:
            s.ViewingPlayer = s.Players.Count() > 1 ? s.Players[1] : nullptr;
            Base::SeedRandom(Base::GameRandom, Platform::GetTickCount());
            break;
        case gmNetworkPlayer:
            // Every machine of the game starts from the same states.
            GameData::ResetRandomStates();
            break;
        case gmNoViewer:
            Base::SeedRandom(Base::GameRandom, Platform::GetTickCount());
            s.ViewingPlayer = nullptr;
            break;
        case gmNetworkWatcher:
            GameData::ResetRandomStates();
            s.ViewingPlayer = s.Players.Count() > 0 ? s.Players[0] : nullptr;
            break;
        default:
            break;
    }
    AttachScenario(Scenario.get());
    ShowBriefing();
    SetCursorOverride(nullptr);
    Activate();
    BeginTurn();
}

void TGame::ShowBriefing() {
    SetCursorOverride(Data2::MainData ? Data2::MainData->CursorSprites[Data2::msWaitCursor] : nullptr);
    MusicRestartPending = false;
    PlayFrontEndMusic();
    if (!Scenario || Scenario->BriefingText.empty()) return;
    if (!Scenario->StandAlone) GameData::PlaySpeech(Mission);
    char title[160];
    std::snprintf(title, sizeof title, "%d. %s", int(Mission), Scenario->Description.c_str());
    {
        auto book = std::make_unique<TScenarioBookWindow>(DXWin::WindowSystem, DXWin::wfModal);
        book->SetText(title, Scenario->BriefingText);
        book->ShowModal(false);
    }
    GameData::StopSpeech();
}

void TGame::ShowArmyTransfer() {
    Deactivate();
    Transfer.AddScenarioUnits(*Scenario);
    Transfer.LockRequiredUnits(*Scenario);
    MusicRestartPending = false;
    PlayFrontEndMusic();
    SetCursorOverride(nullptr);
    ShowTransferScreen();
    Transfer.PlaceUnits(*Scenario, 1);
}

void TGame::ShowBestiary() {
    Deactivate();
    SetCursorOverride(nullptr);
    ShowBestiaryWindow();
    Activate();
}

void TGame::ReturnToMainMenu(int page) {
    if (FrontEnd) FrontEnd->CaptureThumbnail(nullptr);
    Deactivate();
    if (FrontEnd) FrontEnd->ShowMainMenu(page);
}

}  // namespace Main
