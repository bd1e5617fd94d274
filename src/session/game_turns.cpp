// The session in time: the start of each player's turn, the one tick of game work that the
// application's tick hook runs 100 times a second, the level-up lines and the fight music that
// brackets every fight.
#include <cstdio>
#include <cstdlib>

#include "engine/dx_application.h"
#include "platform/codepage.h"
#include "platform/random.h"
#include "session/game.h"
#include "services/game_settings.h"
#include "services/game_sound.h"
#include "sound/ds_framework.h"
#include "world/group.h"
#include "world/player.h"
#include "world/scenario.h"
#include "world/unit.h"

namespace Main {

namespace {

using namespace GameData;

constexpr int32_t kTriggerTurnStart = 7;
constexpr int32_t kTriggerDay = 0;
constexpr int32_t kTurnCentringSteps = 40;
// Game time after a fight ends before the map music comes back.
constexpr int32_t kMusicRestartDelay = 5000;

bool IsLocalHuman(const TPlayer* player) { return player && player->Controller == kControllerHuman; }

DXApp::TDXApplication* App() { return DXApp::Application; }

}  // namespace

void TGame::BeginTurn() {
    if (!Scenario) return;
    TScenario& scenario = *Scenario;
    TPlayer* current = scenario.GetCurrentPlayer();
    if (!current) return;
    const int32_t index = scenario.CurrentPlayerIndex;

    switch (Mode) {
        case gmNoViewer:
            scenario.ViewingPlayer = IsLocalHuman(current) ? current : nullptr;
            break;
        case gmNetworkWatcher:
            scenario.ViewingPlayer = current;
            break;
        default:
            if (IsLocalHuman(current)) scenario.ViewingPlayer = current;
            break;
    }
    MarkMapForRedraw();
    scenario.TriggerConversations(index, kTriggerTurnStart, 0);
    scenario.TriggerConversations(index, kTriggerDay, 0);
    current->BeginTurn();

    // Nobody watching: nothing to centre.
    TGroup* group = current->GetSelectedGroup();
    if (group && scenario.ViewingPlayer && scenario.ViewingPlayer->CanSee(group))
        CentreMapOn(group->X, group->Y, kTurnCentringSteps, false);
    if (current == scenario.ViewingPlayer && IsLocalHuman(current)) {
        char line[96];
        std::snprintf(line, sizeof line, Platform::Utf8ToCp1250("Začalo sa %d. kolo. Na ťahu je hráč %d.").c_str(),
                      int(scenario.Day), int(index));
        AddMessage(line);
    }
    if (IsLocalHuman(current)) {
        // Its answer runs the conversations just queued and the victory check before the player acts.
        current->PostAction(true, MakeAction(paResult, {arDone}));
        if (Mode == gmSinglePlayer) AutoSaveDue = true;
    }
}

void TGame::Update() {
    if (!Active || !Scenario) return;
    AnnounceLevelUps();
    Scenario->Tick();
    TPlayer* current = Scenario->GetCurrentPlayer();
    // Notifications serve the computer players only.
    if (IsLocalHuman(current)) current->ClearNotifications();
    const int32_t result = current ? current->GetResult() : arPending;
    if (current && LastResult == arPending && result != arPending && result != arDone &&
        current == Scenario->ViewingPlayer)
        AddMessage(ResultMessage(result, current->LocationDiscovered != 0));

    const DXApp::TDXApplication* app = App();
    const int32_t tick = app ? app->TickCount.load() : 0;
    if (!MessageLines.empty() && tick % 5 == 0 && tick - int32_t(LastMessageTick) > 100) {
        if (++ScrollOffset >= MessageLineHeight()) {
            MessageLines.erase(MessageLines.begin());
            ScrollOffset = 0;
        }
    }
    LastResult = result;
    if (current) {
        current->ClearStopFlags();
        ProcessPlayerAction();
    }
    // The dispatch may have ended the mission or the game.
    if (MusicRestartPending && Scenario && app && app->GameTime - int32_t(FightEndTime) > kMusicRestartDelay) {
        PlayMusic(Scenario->MapMusic, GameSettings.MusicVolume, MusicPosition, true);
        MusicRestartPending = false;
    }
}

void TGame::AnnounceLevelUps() {
    if (!Scenario) return;
    for (TUnit* unit : Scenario->Units) {
        if (!unit->LevelledUp) continue;
        unit->LevelledUp = 0;
        if (!Scenario->ViewingPlayer || unit->GetPlayer() != Scenario->ViewingPlayer) continue;
        char line[160];
        std::snprintf(line, sizeof line, Platform::Utf8ToCp1250("%s postupuje na úroveň %d.").c_str(),
                      unit->Name.c_str(), int(unit->Stats.Level));
        AddMessage(line);
    }
}

void TGame::StartFightMusic() {
    if (DSFrame::TDSFramework* sound = DSFrame::DSFramework) {
        sound->Lock();
        MusicPosition = sound->IsTrackPlaying(kMusicTrack) ? int32_t(sound->GetTrackPosition(kMusicTrack)) : 0;
        sound->Unlock();
    } else {
        MusicPosition = 0;
    }
    // During a pending restart the music on the track plays on.
    if (!MusicRestartPending && Scenario) {
        // Which of the two fight musics is cosmetic: machines need not agree on it.
        const bool second = Scenario->FightMusic2 != 0 && (Platform::RandomNext() & 1) != 0;
        PlayMusic(second ? Scenario->FightMusic2 : Scenario->FightMusic, GameSettings.MusicVolume, 0, false);
    }
    MusicRestartPending = false;
}

void TGame::EndFightMusic() {
    FightEndTime = App() ? uint32_t(App()->GameTime) : 0;
    MusicRestartPending = true;
}

}  // namespace Main
