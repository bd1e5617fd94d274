// TGame: the one running game session. It owns the scenario in play, the in-game windows, the
// army carried between campaign missions, the message log and the key table; it starts games
// from their parameters and shows and hides its windows as the player moves between the map and
// the front end. The frame update, the action dispatch, turns, saving, loading and the end of a
// mission are further operations of the same class, in files of their own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/dx_window.h"
#include "session/game_screens.h"
#include "session/hotkeys.h"
#include "world/army_transfer.h"
#include "world/scenario.h"

namespace Main {

class TMapWindow;
class TFightDialog;
class TSmallMapWindow;
class TGroupInfoWindow;
class TButtonWindow;
class TCityWindow;
class TUnitDetailWindow;
class TTalkDialog;

// Game modes.
constexpr uint8_t gmSinglePlayer = 0;   // campaign mission or single scenario: player 1 views
constexpr uint8_t gmNetworkPlayer = 1;  // network game, this machine plays a side
constexpr uint8_t gmNoViewer = 2;       // no fixed viewing player (never started by the front end)
constexpr uint8_t gmNetworkWatcher = 3; // network game, this machine only watches: player 0 views

constexpr int kMaximumMessageLines = 4;

// One player slot of a new game.
struct TPlayerParams {
    uint8_t Type = GameData::kControllerHuman;  // 0 local human, 1 computer, 2 remote human
    std::string Name;
    uint32_t NetworkSender = 0;  // a remote slot: the network player of the machine that plays it
};

struct TGameParams {
    uint8_t Mode = gmSinglePlayer;
    int32_t LocalPlayer = 0;  // this machine's network player, stored into the scenario
    TPlayerParams Players[GameData::kMaxPlayers];

    // Mode 0; every slot a computer player but slot 1, the local human; names stay.
    void SetDefaults();
};

// An in-game window the session owns. The window system routes and draws it; the session shows,
// hides and deletes it through its window base, so this header needs none of the windows' own.
template <class T>
class TOwnedWindow {
public:
    TOwnedWindow() = default;
    ~TOwnedWindow() { Reset(); }
    TOwnedWindow(const TOwnedWindow&) = delete;
    TOwnedWindow& operator=(const TOwnedWindow&) = delete;

    // Takes the window over; the window's class must be complete where this is called.
    template <class U>
    void Reset(U* window) {
        Reset();
        typed_ = window;
        base_ = window;
    }
    void Reset() {
        DXWin::TDXWindow* window = base_;
        typed_ = nullptr;
        base_ = nullptr;
        delete window;
    }
    T* get() const { return typed_; }
    T* operator->() const { return typed_; }
    explicit operator bool() const { return typed_ != nullptr; }
    DXWin::TDXWindow* Window() const { return base_; }

private:
    T* typed_ = nullptr;
    DXWin::TDXWindow* base_ = nullptr;
};

class TGame {
public:
    // The screens the game opens; without them it opens none (game_screens.h).
    explicit TGame(std::unique_ptr<TGameScreens> screens = nullptr);
    ~TGame();
    TGame(const TGame&) = delete;
    TGame& operator=(const TGame&) = delete;

    // Fields, in the order the session keeps them.
    bool Active = false;
    std::unique_ptr<GameData::TScenario> Scenario;
    int32_t MusicPosition = 0;
    bool MusicRestartPending = false;
    uint32_t FightEndTime = 0;
    int32_t PendingSpell = 0;
    int32_t PendingCasterSlot = 0;
    std::vector<std::string> MessageLines;
    int32_t MaximumLines = 0;
    int32_t LastResult = 0;
    bool ShowMessages = false;
    int32_t ScrollOffset = 0;
    uint32_t LastMessageTick = 0;
    int32_t Mission = 0;
    TTalkDialog* TalkDialog = nullptr;
    GameData::TTransfer Transfer;
    bool AutoSaveDue = false;
    uint8_t Mode = gmSinglePlayer;
    TOwnedWindow<TMapWindow> MapWindow;
    TOwnedWindow<TFightDialog> FightScreen;
    TOwnedWindow<TSmallMapWindow> MiniMap;
    TOwnedWindow<TGroupInfoWindow> GroupPanel;
    TOwnedWindow<TButtonWindow> CommandPad;
    TOwnedWindow<TCityWindow> CityScreen;
    TOwnedWindow<TUnitDetailWindow> UnitDetailWindow;
    THotKey HotKeys[kHotKeyCount];

    // Life (game.cpp).
    void Init();
    void Done();
    void InitHotKeys();
    void Activate();
    void Deactivate();
    void ShowWindows();
    void HideWindows();
    void StopSounds();
    // 0x00RRGGBB of the current player by its index; 0 without a scenario.
    uint32_t GetCurrentPlayerColor() const;
    // Gives the scenario (or null) to the map window, the minimap, the command pad and the group
    // panel.
    void AttachScenario(GameData::TScenario* scenario);
    // What the display hooks ask of the session's video surfaces.
    void ReleaseSurfaces();
    void RestoreSurfaces();
    void ReloadSurfaces();
    // The session's key hook: the map window takes its keys through the window system.
    void HandleKeyMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);

    // Starting and leaving games (game_start.cpp).
    void LoadScenario(const std::string& fileName, int32_t mission);
    void CloseScenario();
    void StartGame(const TGameParams& params);
    void ShowBriefing();
    void ShowArmyTransfer();
    void ShowBestiary();
    void ReturnToMainMenu(int page);

    // Turns, the frame update and the fight music (game_turns.cpp).
    // Starts the turn of the scenario's current player.
    void BeginTurn();
    // One tick of game work; nothing while inactive or without a scenario.
    void Update();
    void AnnounceLevelUps();
    void StartFightMusic();
    void EndFightMusic();

    // The message log (message_log.cpp).
    void AddMessage(const std::string& text);
    void DrawMessages(Platform::Surface* surface);
    // Pixels of one line of the log: the message font's height.
    int32_t MessageLineHeight() const;

    // The action dispatch (game_dispatch.cpp): at most one action of the current player per tick.
    void ProcessPlayerAction();
    // The highest player index whose script global GLOBALi is 0; -1 when all of them are set.
    int32_t FindWinner() const;

    // Saved games (saved_games.cpp): the save folder is created when missing, and a save takes
    // the old file's place only when it is complete. A failed load leaves the game as it was.
    void SaveGame(const std::string& fileName, bool missionStart, bool transfer);
    void LoadGame(const std::string& fileName);
    // "autosave.sav"; a failure is a line in the log, and the game goes on.
    void AutoSave();
    // "auto%02d.sav" with the mission number, with the transfer from the third mission on.
    void SaveMissionStart();

    // The end of a mission and the campaign (mission_end.cpp).
    void EndMission(int32_t winner);
    // Loads the campaign mission after the current one (the loading screen runs it).
    void LoadNextMission();

    // The pending conversations, one after another, with their talk pages
    // (conversation_runner.cpp), and one conversation page by page.
    void RunPendingConversations();
    void RunConversation(GameData::TConversation* conversation, GameData::TGroup* group);

    // What the session asks of the map window and the talk dialog; defined with them.
    void CentreMapOn(int32_t x, int32_t y, int32_t steps, bool deliverResult);
    bool IsOnMapScreen(int32_t x, int32_t y) const;
    void StopMapClickMarker();
    void MarkMapForRedraw();
    void CloseTalkDialog(int32_t answer);

    // What the session asks of the fight and city screens, through its screens
    // (screen_calls.cpp).
    void FightGroups(GameData::TGroup* attacker, GameData::TGroup* defender, bool onScreen);
    void FightCity(GameData::TGroup* attacker, GameData::TCity* city, int32_t row, bool onScreen);
    void SetFightOrders(int32_t flag, const int32_t* orders);
    // The network player whose orders the running fight waits for now (this machine's own for a
    // side given its orders here); 0 when it waits for none.
    uint32_t AwaitedFightOrders() const;
    void EnterCityScreen(GameData::TCity* city, GameData::TGroup* group);
    void LeaveCityScreen();
    void MoveCityUnit(int32_t sourceList, int32_t unitID, int32_t targetList, int32_t targetRow);
    void SelectCityMerchant(int32_t slot);
    void ExecuteMerchantDeal(int32_t deal, int32_t unitID, int32_t buyer, int32_t item);
    void LayoutCityBuildings();
    // Modal: the carried units chosen for the new scenario, and the bestiary.
    void ShowTransferScreen();
    void ShowBestiaryWindow();
    // The unit detail window on a unit of a panel, when the game has made it.
    void ShowUnitDetail(GameData::TUnit* unit, int32_t x, int32_t y);

private:
    std::unique_ptr<TGameScreens> screens_;
    // How deep the dispatch is nested: modal screens opened by an action keep ticking inside it.
    int dispatchDepth_ = 0;
};

// The session; null before start-up has made it and after shutdown.
extern TGame* Game;

// The colour of a player index (0 to 4; any other index is drawn as 0).
uint32_t PlayerIndexColor(int32_t index);

}  // namespace Main
