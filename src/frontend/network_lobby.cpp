// Page 6 of the main menu, the lobby of a network session: each machine loads the scenario,
// publishes its player's side and readiness, reads everybody's, and starts the game by itself
// once everyone is ready and no side is chosen twice, with the same player slots everywhere.
#include <cstdio>
#include <cstring>

#include "definitions/global_data.h"
#include "engine/dx_group.h"
#include "engine/font.h"
#include "engine/list_box.h"
#include "engine/pixel_rows.h"
#include "engine/rect_draw.h"
#include "engine/sprite.h"
#include "frontend/dp_framework.h"
#include "frontend/loading_screen.h"
#include "frontend/main_menu.h"
#include "frontend/menu_session.h"
#include "platform/codepage.h"
#include "platform/net_wire.h"
#include "widgets/game_widgets.h"
#include "widgets/sprite_button.h"

namespace Main {

namespace {

constexpr int kRowFont = 6;
constexpr uint32_t kLineColor = 0x303030, kDoubledColor = 0xFF0000;

// The literals here are UTF-8, but the menu's text is in code page 1250.
std::string Cp(const char* utf8) { return Platform::Utf8ToCp1250(utf8); }

}  // namespace

// Bytes 0 to 3 hold the side, low byte first, and byte 4 the ready flag; the last three are not
// looked at. With a scenario of two sides, a record naming side 3 exceeds min(2, 4) and comes back
// as side 0, not ready.
TLobbyState ReadLobbyState(const std::vector<uint8_t>& data, int32_t sides) {
    if (data.size() != kLobbyStateSize) return {};
    TLobbyState state;
    state.Side = int32_t(Platform::ReadLE32(data.data()));
    state.Ready = data[4];
    // The side picks a player slot on every machine: one outside the scenario is no choice.
    if (state.Side < 0 || state.Side > std::min(sides, kMaxSides) || state.Ready > 1) return {};
    return state;
}

// The layout must match ReadLobbyState on every machine. Side 2, ready, becomes 02 00 00 00 01 00
// 00 00.
std::vector<uint8_t> WriteLobbyState(const TLobbyState& state) {
    std::vector<uint8_t> data(kLobbyStateSize, 0);
    Platform::WriteLE32(data.data(), uint32_t(state.Side));
    data[4] = state.Ready;
    return data;
}

// With no valid choice the answer is 0, so ReadLobbyState then accepts only observers and the
// lobby page lists no sides.
int32_t TMainMenu::ChosenSides() const {
    return ChosenScenario >= 0 && size_t(ChosenScenario) < ScenarioList.size() ? ScenarioList[size_t(ChosenScenario)]->Sides
                                                                                 : 0;
}

// Needs the framework to exist. The new ID must be stored before publishing, because
// PublishLobbyState writes the record under LocalPlayerID; the player starts as an observer who is
// not ready.
void TMainMenu::CreateLocalPlayer() {
    const std::string name = LocalUserName() + " (" + LocalComputerName() + ")";
    LocalPlayerID = DPFrame::DPFramework->CreatePlayer(name);
    PublishLobbyState(0, 0);
}

// Replaces the local player's whole record, so side and readiness are given together each time. It
// is sent guaranteed, since each machine decides from these records by itself when to start.
void TMainMenu::PublishLobbyState(int32_t side, uint8_t ready) {
    const std::vector<uint8_t> data = WriteLobbyState(TLobbyState{side, ready});
    DPFrame::DPFramework->SetPlayerData(LocalPlayerID, data.data(), data.size(), DPFrame::DPSET_GUARANTEED);
}

// Pairs LobbyStates[i] with the framework's Players[i]; the queries below rely on that pairing, so
// the list must not be reordered or refilled without reading the states again. Players past the
// eighth position are left out.
void TMainMenu::ReadLobbyStates() {
    DPFrame::TDPFramework& framework = *DPFrame::DPFramework;
    framework.EnumPlayers(0);
    // All slots are cleared, not just those in use, so a player who has left leaves no side or
    // readiness behind.
    for (TLobbyState& s : LobbyStates) s = {};
    const size_t n = std::min<size_t>(framework.Players.size(), kLobbyPositions);
    for (size_t i = 0; i < n; ++i)
        LobbyStates[i] = ReadLobbyState(framework.GetPlayerData(framework.Players[i].ID, DPFrame::DPGET_REMOTE),
                                        ChosenSides());
}

namespace {
// The number of LobbyStates entries that have a player. It is 0 without a framework, which keeps
// the loops below from touching the null pointer.
size_t Positions() {
    return DPFrame::DPFramework ? std::min<size_t>(DPFrame::DPFramework->Players.size(), kLobbyPositions) : 0;
}
}  // namespace

// A local player who is not in the list counts as an observer.
int32_t TMainMenu::LocalPlayerSide() const {
    for (size_t i = 0; i < Positions(); ++i)
        if (DPFrame::DPFramework->Players[i].ID == LocalPlayerID) return LobbyStates[i].Side;
    return 0;
}

bool TMainMenu::IsLocalPlayerReady() const {
    for (size_t i = 0; i < Positions(); ++i)
        if (DPFrame::DPFramework->Players[i].ID == LocalPlayerID) return LobbyStates[i].Ready != 0;
    return false;
}

// With no players in the list nobody is unready, so the answer is true.
bool TMainMenu::AllPlayersReady() const {
    for (size_t i = 0; i < Positions(); ++i)
        if (!LobbyStates[i].Ready) return false;
    return true;
}

// The local player is left out because the host asks this before its own confirmation; a host
// alone in the lobby gets true.
bool TMainMenu::AllOtherPlayersReady() const {
    for (size_t i = 0; i < Positions(); ++i)
        if (DPFrame::DPFramework->Players[i].ID != LocalPlayerID && !LobbyStates[i].Ready) return false;
    return true;
}

bool TMainMenu::IsSideTakenTwice(int32_t side) const {
    int count = 0;
    for (size_t i = 0; i < Positions(); ++i)
        if (LobbyStates[i].Side == side) ++count;
    return count > 1;
}

bool TMainMenu::AnySideTakenTwice() const {
    // Starts at 1 because side 0 is the observers', and there may be several of them.
    for (int32_t side = 1; side <= kMaxSides; ++side)
        if (IsSideTakenTwice(side)) return true;
    return false;
}

// Runs as the loading screen's job. Either exception ends up in EnterLobby, which then gives up
// the session.
void TMainMenu::LoadLobbyScenario() {
    if (ChosenScenario < 0 || size_t(ChosenScenario) >= ScenarioList.size())
        throw Platform::Exception("The session's scenario is not here.");
    if (!MenuSession.LoadScenario) throw Platform::Exception("Scenarios cannot be loaded.");
    MenuSession.LoadScenario(ScenarioList[size_t(ChosenScenario)]->FileName, 1);
    if (MenuSession.RefreshUnits) MenuSession.RefreshUnits();
}

// Loads the scenario with the window hidden, then opens the lobby page on fresh lists and states.
// Both ways out show the window again.
void TMainMenu::EnterLobby() {
    Hide();
    ShowMainPage();
    try {
        LoadingScreen->RunMethod([this] { LoadLobbyScenario(); });
    } catch (const std::exception&) {
        // Without its scenario the lobby cannot be: back to the browser, out of the session.
        if (MenuSession.CloseScenario) MenuSession.CloseScenario();
        DestroyLocalPlayer();
        CloseNetworkSession();
        TDXWindow::Show();
        ShowSessionBrowser();
        // Thrown on only after the browser page is back, so the caller can report the error over a
        // usable menu.
        throw;
    }
    TDXWindow::Show();
    if (DPFrame::DPFramework) DPFrame::DPFramework->Players.clear();
    // One row for the observer and one for each side, so the row index is the side number: three
    // sides give rows 0 to 3.
    SideListBox->ItemCount = ChosenSides() + 1;
    SideListBox->TopRow = 0;
    SideListBox->Selected = 0;
    SideListBox->UpdateLayout();
    // The controls stay disabled until UpdateLobby first sets them from the players' states.
    SetControlEnabled(SideListBox, false);
    SetControlEnabled(LobbyConfirmButton, false);
    SetControlEnabled(LobbyCancelButton, false);
    Page = mpLobby;
    DisableMainButtons();
    MarkButton(MultiplayerButton);
    PageGroups[mpLobby]->Show();
    ReadLobbyStates();
    // These two flags are kept between updates. PumpLobbyMessages works them out again when a
    // player or a player's data changes, and UpdateLobby starts the game from them.
    AllReady = AllPlayersReady();
    SideTakenTwice = AnySideTakenTwice();
}

// Handles the waiting messages and returns true when the lobby must be left. False means the queue
// is empty or the game may start; UpdateLobby tells these apart by the two flags.
bool TMainMenu::PumpLobbyMessages() {
    DPFrame::TDPFramework& framework = *DPFrame::DPFramework;
    for (;;) {
        // Once the game may start, what follows belongs to the game's players.
        if (AllReady && !SideTakenTwice) return false;
        uint32_t sender = 0;
        std::vector<uint8_t> message;
        if (!framework.Receive(LocalPlayerID, DPFrame::DPRECEIVE_TOPLAYER, sender, message)) return false;
        // A player's message here means another machine's game has begun without this one.
        if (sender != DPFrame::DPID_SYSMSG) return true;
        // Too short to hold the 4-byte message type read next.
        if (message.size() < 4) continue;
        switch (Platform::ReadLE32(message.data())) {
            // A player who comes or goes changes who is ready as much as a change of data.
            case DPFrame::DPSYS_SETPLAYERORGROUPDATA:
            case DPFrame::DPSYS_CREATEPLAYERORGROUP:
            case DPFrame::DPSYS_DESTROYPLAYERORGROUP:
                ReadLobbyStates();
                AllReady = AllPlayersReady();
                SideTakenTwice = AnySideTakenTwice();
                break;
            case DPFrame::DPSYS_SESSIONLOST:
            // Either the session is gone, or its host has left and this machine has been made host
            // in its place; both end the lobby.
            case DPFrame::DPSYS_HOST: return true;
            default: break;
        }
    }
}

// Leaving and starting both change the page, so each returns before the buttons are set.
void TMainMenu::UpdateLobby() {
    if (!DPFrame::DPFramework) return;
    SetControlEnabled(SideListBox, true);
    if (PumpLobbyMessages()) {
        LeaveLobby();
        return;
    }
    if (AllReady && !SideTakenTwice) {
        StartNetworkGame();
        return;
    }
    const bool host = DPFrame::DPFramework->IsHost != 0;
    // A guest may confirm as soon as no side is doubled, but the host must wait for all the
    // others. With two guests and one still unready, the host's button stays disabled.
    const bool canConfirm = !SideTakenTwice && (!host || AllOtherPlayersReady());
    const bool ready = IsLocalPlayerReady();
    // Once ready, a player can no longer confirm, cancel or pick another side, because the other
    // machines may already be starting with that choice.
    SetControlEnabled(LobbyConfirmButton, canConfirm && !ready);
    SetControlEnabled(LobbyCancelButton, !ready);
    SetControlEnabled(SideListBox, !ready);
}

// The row is the side itself, 0 for the observer. Reading the states back updates the player's own
// slot at once, but leaves AllReady and SideTakenTwice as they were.
void TMainMenu::ChooseSide(int row) {
    if (!DPFrame::DPFramework || IsLocalPlayerReady() || row < 0 || row > ChosenSides()) return;
    PublishLobbyState(row, 0);
    ReadLobbyStates();
}

void TMainMenu::ConfirmSide() {
    DPFrame::TDPFramework* framework = DPFrame::DPFramework;
    if (!framework) return;
    // The host confirms last; from here nobody new may come in, so that every machine starts
    // with the same players.
    if (framework->IsHost) {
        // Entry is closed before the host's readiness goes out, since that readiness is the last
        // thing the other machines wait for.
        Platform::NetSessionDesc desc = framework->GetSessionDesc();
        desc.Flags |= DPFrame::DPSESSION_NEWPLAYERSDISABLED | DPFrame::DPSESSION_JOINDISABLED;
        framework->SetSessionDesc(desc);
    }
    // The side comes from the player's own slot as last read, so confirming keeps the choice made
    // in ChooseSide.
    PublishLobbyState(LocalPlayerSide(), 1);
    ReadLobbyStates();
}

// The player is removed while the session is still open, and the browser opens only after both are
// gone.
void TMainMenu::LeaveLobby() {
    if (MenuSession.CloseScenario) MenuSession.CloseScenario();
    DestroyLocalPlayer();
    CloseNetworkSession();
    ShowSessionBrowser();
}

// Fills every slot as a computer side first, then overwrites those that players chose. If the host
// takes side 1, a guest side 2 and nobody side 3, the host has human, remote, computer, and the
// guest has remote, human, remote, with side 3 driven by the host's player.
TGameParams TMainMenu::BuildGameParams() const {
    TGameParams params;
    const bool host = DPFrame::DPFramework && DPFrame::DPFramework->IsHost;
    params.Mode = LocalPlayerSide() != 0 ? gmNetworkPlayer : gmNetworkWatcher;
    params.LocalPlayer = int32_t(LocalPlayerID);
    // The host's machine plays the computer sides; each human side is played by its own player.
    uint32_t hostPlayer = 0;
    if (DPFrame::DPFramework)
        for (const DPFrame::TPlayerInfo& player : DPFrame::DPFramework->Players)
            if (player.Flags & DPFrame::DPPLAYER_ONHOST) hostPlayer = player.ID;
    for (int i = 0; i < GameData::kMaxPlayers; ++i) {
        params.Players[i].Type = uint8_t(host ? GameData::kControllerComputer : GameData::kControllerRemote);
        params.Players[i].NetworkSender = hostPlayer;
        char name[32];
        std::snprintf(name, sizeof name, "%s%d", Cp("Počítač").c_str(), i);
        params.Players[i].Name = name;
    }
    for (size_t i = 0; i < Positions(); ++i) {
        const int32_t side = LobbyStates[i].Side;
        // Observers take no slot, and the check also keeps the index inside Players.
        if (side <= 0 || side >= GameData::kMaxPlayers) continue;
        const DPFrame::TPlayerInfo& player = DPFrame::DPFramework->Players[i];
        params.Players[side].Type =
            uint8_t(player.ID == LocalPlayerID ? GameData::kControllerHuman : GameData::kControllerRemote);
        params.Players[side].Name = player.ShortName;
        params.Players[side].NetworkSender = player.ID;
    }
    return params;
}

void TMainMenu::StartNetworkGame() {
    HideMenu();
    DPFrame::TDPFramework& framework = *DPFrame::DPFramework;
    // Setting the flags again does no harm when ConfirmSide has already done so, as they are only
    // added to the description.
    if (framework.IsHost) {
        Platform::NetSessionDesc desc = framework.GetSessionDesc();
        desc.Flags |= DPFrame::DPSESSION_NEWPLAYERSDISABLED | DPFrame::DPSESSION_JOINDISABLED;
        framework.SetSessionDesc(desc);
    }
    const TGameParams params = BuildGameParams();
    ShowMainPage();
    if (!MenuSession.StartNetworkGame) throw Platform::Exception("The game cannot be started.");
    MenuSession.StartNetworkGame(params);
}

void TMainMenu::DrawSideRow(Platform::Surface* surface, const TRect& rect, bool hot, bool selected, int index) {
    Gfx::TFont* font = GlobalFont(kRowFont);
    if (font) {
        // Only row 0 has a fixed name; the sides are named from the scenario loaded in EnterLobby,
        // so the list needs it to stay loaded.
        const std::string name = index == 0 ? Cp("Pozorovateľ")
                                 : MenuSession.PlayerName   ? MenuSession.PlayerName(index)
                                                            : std::string();
        font->DrawText(surface, rect.left + 10, &rect, Gfx::PackRGB565(PlayerIndexColor(index)), name, rect.top + 3);
    }
    // A disabled list shows no hot row, so the outline stops following the mouse once the player
    // is ready.
    DrawRowFrame(surface, rect, hot && SideListBox->IsEnabled(), selected);
}

void TMainMenu::DrawLobbyPage(Platform::Surface* surface) {
    if (Gfx::TSprite* frame = Sprites[6]) frame->Draw(surface, 0, 70, 137, nullptr);
    if (Gfx::TSprite* title = Sprites[5]) title->Draw(surface, 0, 235, 47, nullptr);
    DrawScenarioThumbnail(surface, ChosenScenario);
    Gfx::TFont* font = GlobalFont(kRowFont);
    if (!font || !DPFrame::DPFramework) return;
    // Everything below the list is placed from its height: with 5 rows of 20 pixels, h is 100, the
    // line is drawn at 311 and the text begins at 318.
    const int h = SideListBox->Rows * SideListBox->RowHeight;
    Gfx::FillSurfaceRect(surface, 113, h + 211, 437, 1, Gfx::PackRGB565(kLineColor), nullptr);
    // Leaves room for six lines of text below the starting height; longer lists are cut off here.
    const TRect clip{113, h + 211, 548, h + 6 * font->GetTextHeight("A") + 224};
    const std::vector<DPFrame::TPlayerInfo>& players = DPFrame::DPFramework->Players;
    auto namesOn = [&](int32_t side) {
        std::string names;
        for (size_t i = 0; i < Positions(); ++i) {
            if (LobbyStates[i].Side != side) continue;
            if (!names.empty()) names += ", ";
            names += players[i].ShortName;
        }
        return names;
    };
    int y = h + 218;
    for (int32_t side = 1; side <= ChosenSides(); ++side) {
        const std::string label = MenuSession.PlayerName ? MenuSession.PlayerName(side) : std::string();
        // Names that do not fit in 405 pixels wrap, so the next side starts below the height of
        // the wrapped text, not after one fixed line.
        const std::string text = font->WrapText(405, label + ": " + namesOn(side));
        font->DrawText(surface, 125, &clip, Gfx::PackRGB565(PlayerIndexColor(side)), text, y);
        // The mark stands just left of the side's text and lasts as long as two players hold that
        // side, which is also what keeps the confirm button disabled.
        if (IsSideTakenTwice(side)) font->DrawText(surface, 120, &clip, Gfx::PackRGB565(kDoubledColor), "!", y);
        y += font->GetTextHeight(text);
    }
    const std::string watchers = font->WrapText(405, Cp("Pozorovatelia: ") + namesOn(0));
    font->DrawText(surface, 125, &clip, Gfx::PackRGB565(PlayerIndexColor(0)), watchers, y);
}

}  // namespace Main
