// TMainMenu: the game's front end, one 800x600 window of eight pages. Page 0 is the column of
// main buttons on the right; the save, load and settings pages (and the network pages) appear on
// the left while the column stays, disabled. The menu holds its sprites and fonts only while it
// is shown, and keeps the 130 x 100 picture of the running game that the next save stores.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/dx_window.h"
#include "foundation/containers.h"
#include "frontend/network_lobby.h"
#include "frontend/save_game_list.h"
#include "platform/surface.h"
#include "services/game_settings.h"

namespace Gfx {
class TFont;
class TSprite;
}  // namespace Gfx
namespace DXWin {
class TDXGroup;
class TDXListBox;
}  // namespace DXWin
namespace DXApp {
class TActionThread;
}  // namespace DXApp

namespace Main {

using Platform::TRect;

class TMenuButton;
class TMenuCheckBox;
class TSpriteScrollBar;

// Pages.
enum TMenuPage : uint8_t {
    mpMain = 0,
    mpSave,
    mpLoad,
    mpSettings,
    mpNetworkConnection,
    mpSessionBrowser,
    mpLobby,
    mpHostScenarios,
    kMenuPages
};

constexpr int kMenuSprites = 40;
constexpr int kMenuFonts = 5;

// The settings the settings page edits: everything of the settings record after its save folder.
struct TSettingsBlock {
    int32_t MusicVolume = 0;
    int32_t SFXVolume = 0;
    int32_t SpeechVolume = 0;
    int32_t MovementSpeed = 0;
    int32_t Difficulty = 0;
    bool ConfirmEndTurn = false;
    bool CastInAutoCombat = false;

    static TSettingsBlock Of(const TGameSettings& settings);
    void ApplyTo(TGameSettings& settings) const;
};

class TMainMenu : public DXWin::TDXWindow {
public:
    explicit TMainMenu(DXWin::TDXWindowSystem* system);
    ~TMainMenu() override;

    // Opens the menu on page 0 (main), 1 (save), 2 (load) or 3 (settings).
    void Show(int page);
    void ReturnToGame();
    void HideMenu();
    void LoadResources();
    void ReleaseResources();
    // The display hooks: before a display change, after it, and after lost surfaces.
    void ReleaseSurfaces();
    void RestoreSurfaces();
    void ReloadSurfaces();

    void Draw(Platform::Surface* surface, const TRect& rect) override;

    // Page switching and the main page.
    void ShowMainPage();
    void EnableMainButtons();
    void DisableMainButtons();
    void UpdateMainButtons();
    void StartCampaign();
    void ShowCredits();
    void QuitProgram();
    // The multiplayer button and leaving a network game: the network pages' entry points.
    void MultiplayerClick();
    void LeaveNetwork();

    // The connection, session browser and host pages (network_pages.cpp).
    void ShowConnectionPage();
    void ShowSessionBrowser();
    void ShowHostPage();
    void ConfirmConnection();
    bool Connect(int choice);
    void UpdateSessionBrowser();
    void UpdateHostPage();
    void CopySessions();
    void StopSessionEnumeration();
    void JoinSelected();
    void ConfirmHost();
    void LoadScenarioList();
    bool ReadScenarioInfo(const std::string& memberName, TScenarioInfo& entry);
    int FindScenarioByID(int32_t scenarioID) const;
    bool IsSessionJoinable(const Platform::NetSessionDesc& session) const;
    void DrawScenarioThumbnail(Platform::Surface* surface, int index);
    void DestroyLocalPlayer();
    void CloseNetworkSession();

    // The lobby and the game start (network_lobby.cpp).
    void CreateLocalPlayer();
    void PublishLobbyState(int32_t side, uint8_t ready);
    void ReadLobbyStates();
    void EnterLobby();
    void UpdateLobby();
    bool PumpLobbyMessages();
    void LeaveLobby();
    void ConfirmSide();
    void ChooseSide(int row);
    void StartNetworkGame();
    TGameParams BuildGameParams() const;
    int32_t LocalPlayerSide() const;
    bool IsLocalPlayerReady() const;
    bool AllPlayersReady() const;
    bool AllOtherPlayersReady() const;
    bool IsSideTakenTwice(int32_t side) const;
    bool AnySideTakenTwice() const;
    int32_t ChosenSides() const;

    // The save and load pages.
    void ScanSaveGames();
    void ShowSavePage();
    void ShowLoadPage();
    void SaveSelected();
    void LoadSelected();
    void DeleteSelected();
    // The item's file name; for -1 the name of the new position.
    std::string GetSaveFileName(int item) const;
    bool IsAutoSaveRow(int row) const;
    void UpdateSaveLoadButtons();
    // The picture of the running game, grabbed from the back buffer, or from the given 800x600
    // picture of the game (main thread only).
    void CaptureThumbnail(Platform::Surface* source = nullptr);
    void DrawThumbnail(const uint8_t* pixels, int x, int y);

    // The settings page.
    void ShowSettingsPage();
    void SettingsToControls();
    void ApplySettings();
    void RestoreSettings();
    void OnMusicVolumeChange();
    void OnEffectsVolumeChange();
    void OnSpeechVolumeChange();

    // Which save-list item a row of the open page shows; -1 for the new position (and none).
    int RowToItem(int row) const;
    // The text of the difficulty level, "" for a value outside 0 to 2.
    static std::string DifficultyName(int32_t level);

    Gfx::TSprite* Sprites[kMenuSprites] = {};
    Gfx::TFont* Fonts[kMenuFonts] = {};
    int32_t MenuTicks = 0;
    uint8_t Page = mpMain;
    uint8_t OpenedOnPage = mpMain;
    Data::TObjectList<TSaveGame> SaveList{true};
    int32_t FirstFreeSlot = -1;
    uint8_t Thumbnail[kThumbnailBytes] = {};
    Platform::SurfacePtr ThumbnailSurface;
    TSettingsBlock SettingsBackup;

    DXWin::TDXGroup* PageGroups[kMenuPages] = {};
    TMenuButton* ContinueButton = nullptr;
    TMenuButton* StartButton = nullptr;
    TMenuButton* LoadButton = nullptr;
    TMenuButton* SaveButton = nullptr;
    TMenuButton* SettingsButton = nullptr;
    TMenuButton* CreditsButton = nullptr;
    TMenuButton* QuitButton = nullptr;
    TMenuButton* MultiplayerButton = nullptr;

    // Save and load pages.
    TSpriteScrollBar* SaveScrollBar = nullptr;
    DXWin::TDXListBox* SaveListBox = nullptr;
    TMenuButton* SaveConfirmButton = nullptr;
    TMenuButton* SaveCancelButton = nullptr;
    TMenuButton* SaveDeleteButton = nullptr;
    TSpriteScrollBar* LoadScrollBar = nullptr;
    DXWin::TDXListBox* LoadListBox = nullptr;
    TMenuButton* LoadConfirmButton = nullptr;
    TMenuButton* LoadCancelButton = nullptr;
    TMenuButton* LoadDeleteButton = nullptr;

    // Settings page.
    TSpriteScrollBar* MusicSlider = nullptr;
    TSpriteScrollBar* EffectsSlider = nullptr;
    TSpriteScrollBar* SpeechSlider = nullptr;
    TSpriteScrollBar* SpeedSlider = nullptr;
    TSpriteScrollBar* DifficultySlider = nullptr;
    TMenuCheckBox* ConfirmEndTurnBox = nullptr;
    TMenuCheckBox* CastInAutoCombatBox = nullptr;
    TMenuButton* SettingsConfirmButton = nullptr;
    TMenuButton* SettingsCancelButton = nullptr;

    // Network pages.
    TSpriteScrollBar* ConnectionScrollBar = nullptr;
    DXWin::TDXListBox* ConnectionListBox = nullptr;
    TMenuButton* ConnectionConfirmButton = nullptr;
    TMenuButton* ConnectionCancelButton = nullptr;
    TSpriteScrollBar* SessionScrollBar = nullptr;
    DXWin::TDXListBox* SessionListBox = nullptr;
    TMenuButton* JoinButton = nullptr;
    TMenuButton* SessionCancelButton = nullptr;
    TMenuButton* CreateButton = nullptr;
    TSpriteScrollBar* ScenarioScrollBar = nullptr;
    DXWin::TDXListBox* ScenarioListBox = nullptr;
    TMenuButton* HostConfirmButton = nullptr;
    TMenuButton* HostCancelButton = nullptr;
    DXWin::TDXListBox* SideListBox = nullptr;
    TMenuButton* LobbyConfirmButton = nullptr;
    TMenuButton* LobbyCancelButton = nullptr;

    std::vector<std::unique_ptr<TScenarioInfo>> ScenarioList;
    std::vector<Platform::NetSessionDesc> SessionList;
    std::unique_ptr<DXApp::TActionThread> EnumThread;
    int32_t ChosenScenario = -1;
    uint32_t LocalPlayerID = 0;
    TLobbyState LobbyStates[kLobbyPositions] = {};
    bool AllReady = false;
    bool SideTakenTwice = false;

    // The build date the version line shows (the compiler's "Mmm dd yyyy").
    std::string BuildDate = __DATE__;

private:
    void CreateMainPage();
    void CreateSaveLoadPages();
    void CreateSettingsPage();
    void CreateNetworkPages();
    void UpdateNetworkPage();
    void DrawNetworkPage(Platform::Surface* surface);
    void DrawSessionRow(Platform::Surface* surface, const TRect& rect, bool hot, bool selected, int index);
    void DrawScenarioRow(Platform::Surface* surface, const TRect& rect, bool hot, bool selected, int index);
    void DrawConnectionRow(Platform::Surface* surface, const TRect& rect, bool hot, bool selected, int index);
    void DrawSideRow(Platform::Surface* surface, const TRect& rect, bool hot, bool selected, int index);
    void DrawLobbyPage(Platform::Surface* surface);
    void LoadLobbyScenario();
    TMenuButton* NewButton(DXWin::TDXGroup* group, const char* caption, const char* hint, int x, int y,
                           bool mainPage);
    void StyleControls();
    void MarkOpenPageButton();
    void MarkButton(TMenuButton* button);
    void OpenSubPage(uint8_t page, TMenuButton* button);
    void OpenListPage(uint8_t page, TMenuButton* button, DXWin::TDXListBox* list, int items);
    void BackFromSubPage();
    void OnUpdateMenu();
    void OnKeyDownMenu(uint32_t& key, uint32_t shift);
    void DrawHover(Platform::Surface* surface);
    void DrawVersion(Platform::Surface* surface);
    void DrawSaveLoadPage(Platform::Surface* surface);
    void DrawSaveRow(Platform::Surface* surface, const TRect& rect, bool hot, bool selected, int index);
    void DrawSettingsPage(Platform::Surface* surface);
    void CreateThumbnailSurface();
    void LoadCampaignStart();
    void LoadSaveFile(const std::string& fileName);
    DXWin::TDXListBox* OpenList() const;

    std::thread::id mainThread_;
    std::vector<TMenuButton*> allButtons_;
};

// The one main menu, made with the interface at start-up.
extern TMainMenu* MainMenu;

// The pulsing outline of a hot list row, or the steady one of the selected row, as every list
// of the menu draws it; the colour of a hot row at a tick count.
uint32_t HotRowColor(int32_t tickCount);
void DrawRowFrame(Platform::Surface* surface, const TRect& rect, bool hot, bool selected);

}  // namespace Main
