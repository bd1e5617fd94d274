#include "session/game.h"

#include "definitions/global_data.h"
#include "definitions/archive_set.h"
#include "engine/dx_window.h"
#include "engine/window_system.h"
#include "session/command_pad.h"
#include "services/game_settings.h"
#include "session/group_panel.h"
#include "session/map_window.h"
#include "session/minimap_window.h"
#include "services/game_sound.h"
#include "sound/ds_framework.h"
#include "world/doodle.h"

namespace Main {

TGame* Game = nullptr;

namespace {

constexpr uint32_t kPlayerColors[GameData::kMaxPlayers] = {
    0xC8C8C8,  // grey
    0x0083E9,  // blue
    0xD45C5C,  // red
    0x8CD27E,  // green
    0xD8E78B,  // yellow
};

void ShowWindow(DXWin::TDXWindow* window, bool visible) {
    if (!window) return;
    if (visible)
        window->Show();
    else
        window->Hide();
}

}  // namespace

uint32_t PlayerIndexColor(int32_t index) {
    return kPlayerColors[index >= 0 && index < GameData::kMaxPlayers ? index : 0];
}

void TGameParams::SetDefaults() {
    Mode = gmSinglePlayer;
    for (TPlayerParams& p : Players) p.Type = GameData::kControllerComputer;
    Players[1].Type = GameData::kControllerHuman;
}

// The transfer's two unit lists are sorted by ID after reading (the transfer's own default).
TGame::TGame(std::unique_ptr<TGameScreens> screens) : screens_(std::move(screens)) {}

TGame::~TGame() { Done(); }

void TGame::Init() {
    MessageLines.clear();
    MaximumLines = kMaximumMessageLines;
    ShowMessages = true;
    ScrollOffset = 0;
    PendingSpell = 0;
    InitHotKeys();
    // The map window, minimap, fight screen, command pad, group panel, city screen and unit
    // detail window are made here, in that order, on the window system.
    if (DXWin::WindowSystem) {
        MapWindow.Reset(new TMapWindow(DXWin::WindowSystem));
        MiniMap.Reset(new TSmallMapWindow(DXWin::WindowSystem));
        if (screens_) screens_->MakeFightScreen(*this);
        CommandPad.Reset(new TButtonWindow(DXWin::WindowSystem));
        GroupPanel.Reset(new TGroupInfoWindow(DXWin::WindowSystem));
        // The unit detail window too: the group panel, the city and the army transfer open it on a
        // right click.
        if (screens_) screens_->MakeCityScreens(*this);
        HideWindows();
    }
    // The save folder comes from the data path, never from the settings file.
    GameSettings.SaveFolder = Data2::SaveFolder;
    LoadSettings();
}

void TGame::Done() {
    TalkDialog = nullptr;
    // The scenario goes before the network session: its destructor stops the workers of remote
    // players, which poll the session.
    AttachScenario(nullptr);
    Scenario.reset();
    MapWindow.Reset();
    MiniMap.Reset();
    FightScreen.Reset();
    CommandPad.Reset();
    GroupPanel.Reset();
    CityScreen.Reset();
    UnitDetailWindow.Reset();
    MessageLines.clear();
}

void TGame::AttachScenario(GameData::TScenario* scenario) {
    if (MapWindow) MapWindow->SetScenario(scenario);
    if (MiniMap) MiniMap->SetScenario(scenario);
    if (CommandPad) CommandPad->SetScenario(scenario);
    if (GroupPanel) GroupPanel->SetScenario(scenario);
    if (screens_) screens_->AttachScenario(*this, scenario);
}

void TGame::InitHotKeys() { Main::InitHotKeys(HotKeys); }

void TGame::Activate() {
    if (Active) return;
    Active = true;
    ShowWindows();
}

void TGame::Deactivate() {
    if (!Active) return;
    Active = false;
    if (Scenario && Scenario->CityScreenOpen) LeaveCityScreen();
    StopSounds();
    HideWindows();
}

void TGame::ShowWindows() {
    for (DXWin::TDXWindow* w : {MapWindow.Window(), MiniMap.Window(), CommandPad.Window(), GroupPanel.Window()})
        ShowWindow(w, true);
    if (Scenario && !MusicRestartPending) GameData::PlayMusic(Scenario->MapMusic, GameSettings.MusicVolume, 0, false);
}

void TGame::HideWindows() {
    for (DXWin::TDXWindow* w : {MapWindow.Window(), MiniMap.Window(), CommandPad.Window(), GroupPanel.Window()})
        ShowWindow(w, false);
}

void TGame::StopSounds() {
    DSFrame::TDSFramework* sound = DSFrame::DSFramework;
    if (!sound) return;
    sound->FadeOut(GameData::kAmbientTrack);
    sound->FadeOut(GameData::kSpeechTrack);
    if (Scenario)
        for (GameData::TMapObject* object : Scenario->Objects)
            if (object && object->Kind == GameData::kMapObjectDoodle) static_cast<GameData::TDoodle*>(object)->StopSound();
    for (int track = sound->FirstEffectTrack(); track < sound->TrackCount(); ++track) sound->FadeOut(track);
}

uint32_t TGame::GetCurrentPlayerColor() const {
    return Scenario ? PlayerIndexColor(Scenario->CurrentPlayerIndex) : 0;
}

// The fight and city screens' backgrounds join these as those screens come.
void TGame::ReleaseSurfaces() {
    if (MapWindow) MapWindow->ReleaseSurface();
    if (Scenario) Scenario->ReleaseSurfaces();
}
void TGame::RestoreSurfaces() {
    if (MapWindow) MapWindow->CreateSurface();
    if (Scenario) Scenario->CreateSurfaces();
    if (screens_) screens_->RedrawBackgrounds(*this);
}
void TGame::ReloadSurfaces() {
    MarkMapForRedraw();
    if (Scenario) Scenario->RestoreSurfaces();
    if (screens_) screens_->RedrawBackgrounds(*this);
}

void TGame::HandleKeyMessage(uint32_t, uintptr_t, intptr_t) {}

}  // namespace Main
