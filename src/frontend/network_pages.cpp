// Pages 4 (connection), 5 (session browser) and 7 (host scenarios) of the main menu: choosing the
// connection creates the network framework, the browser lists the game's sessions as a worker
// finds them again and again, and hosting or joining one leads into the lobby.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "definitions/archive_set.h"
#include "engine/action_thread.h"
#include "engine/dx_group.h"
#include "engine/font.h"
#include "engine/list_box.h"
#include "engine/pixel_rows.h"
#include "engine/sprite.h"
#include "foundation/archive.h"
#include "frontend/dp_framework.h"
#include "frontend/main_menu.h"
#include "frontend/menu_session.h"
#include "platform/codepage.h"
#include "platform/host_names.h"
#include "widgets/game_widgets.h"
#include "widgets/message_dialog.h"
#include "widgets/sprite_button.h"
#include "world/scenario_file.h"

namespace Main {

namespace {

constexpr int kListX = 120, kListY = 201, kRowWidth = 410;
// Six rows of 44 pixels and four of 66 both come to 264, so the lists built with these sizes reach
// from y = 201 to 465 and their scroll bars are equally tall.
constexpr int kConnectionRows = 6, kConnectionRowHeight = 44;
constexpr int kSessionRows = 4, kSessionRowHeight = 66;
constexpr int kRowFont = 6;
constexpr int kLabelFont = 4;  // the menu's font 30
constexpr int kFrameSlot = 6, kTitleSlot = 5;
constexpr uint32_t kJoinableColor = 0xABCDEF, kUnjoinableColor = 0x700000, kInfoColor = 0xA0A0A0;

std::string Cp(const char* utf8) { return Platform::Utf8ToCp1250(utf8); }

}  // namespace

// Calls Enable or Disable only when the state differs, so the update methods can set the wanted
// state on each pass without repeating whatever a control does on a change.
void SetControlEnabled(DXWin::TDXControl* control, bool enabled) {
    if (enabled && !control->IsEnabled())
        control->Enable();
    else if (!enabled && control->IsEnabled())
        control->Disable();
}

// Constructor and destructor are defined here, where TSprite is a complete type, as the owning
// Thumbnail pointer may need when an entry is destroyed.
TScenarioInfo::TScenarioInfo() = default;
TScenarioInfo::~TScenarioInfo() = default;

// The cut to 255 comes after the conversion: code page 1250 has one byte per character, while
// cutting the UTF-8 text could split a character in two.
std::string LocalComputerName() { return Platform::Utf8ToCp1250(Platform::ComputerName()).substr(0, 255); }
std::string LocalUserName() { return Platform::Utf8ToCp1250(Platform::UserName()).substr(0, 255); }

// Builds the controls of the four network pages and leaves their groups hidden. The handlers hold
// just the menu pointer and go by its fields, so the lists and buttons stored here must stay in
// place as long as the groups do.
void TMainMenu::CreateNetworkPages() {
    // A null bar asks for a list without a scroll bar, as the lobby's side list does. Otherwise
    // the bar is made first, because the list takes it in its constructor, and is handed back
    // through the pointer.
    auto makeList = [](DXWin::TDXGroup* group, int rows, int rowHeight, TSpriteScrollBar** bar) {
        TSpriteScrollBar* scroll = nullptr;
        if (bar) {
            scroll = new TSpriteScrollBar(group, true, 26, 52);
            scroll->SetSize(15, rows * rowHeight);
            *bar = scroll;
        }
        auto* list = new DXWin::TDXListBox(group, kRowWidth, rowHeight, scroll);
        list->Rows = rows;
        list->SetPosition(kListX, kListY);
        list->UpdateLayout();
        return list;
    };
    // Page 4.
    DXWin::TDXGroup* g = PageGroups[mpNetworkConnection];
    ConnectionListBox = makeList(g, kConnectionRows, kConnectionRowHeight, &ConnectionScrollBar);
    ConnectionListBox->OnDrawItem = [this](Platform::Surface* s, const TRect& r, bool hot, bool sel, int i) {
        DrawConnectionRow(s, r, hot, sel, i);
    };
    ConnectionConfirmButton = NewButton(g, "OK", "Potvrdiť spojenie", 136, 532, false);
    ConnectionCancelButton = NewButton(g, "ZRUŠIŤ", "Zrušiť hru viacerých hráčov", 336, 532, false);
    ConnectionConfirmButton->OnClick = [this](DXWin::TDXControl*) { ConfirmConnection(); };
    ConnectionCancelButton->OnClick = [this](DXWin::TDXControl*) { ShowMainPage(); };
    // A double click does what the confirm button does and obeys that button's state, so the rule
    // for when a row may be confirmed is kept in one place. The other lists follow the same
    // pattern.
    ConnectionListBox->OnDblClick = [this](int button, uint32_t, int, int) {
        if (button == DXWin::mbLeft && ConnectionConfirmButton->IsEnabled()) ConfirmConnection();
    };
    // Page 5.
    g = PageGroups[mpSessionBrowser];
    SessionListBox = makeList(g, kSessionRows, kSessionRowHeight, &SessionScrollBar);
    SessionListBox->OnDrawItem = [this](Platform::Surface* s, const TRect& r, bool hot, bool sel, int i) {
        DrawSessionRow(s, r, hot, sel, i);
    };
    JoinButton = NewButton(g, "PRIDAŤ SA", "Pridať sa k existujúcej hre", 136, 532, false);
    SessionCancelButton = NewButton(g, "ZRUŠIŤ", "Zrušiť toto spojenie", 336, 532, false);
    CreateButton = NewButton(g, "VYTVORIŤ", "Vytvoriť novú hru", 536, 532, false);
    JoinButton->OnClick = [this](DXWin::TDXControl*) { JoinSelected(); };
    // The worker must have ended before the framework is deleted, since its action calls the
    // framework through a plain pointer.
    SessionCancelButton->OnClick = [this](DXWin::TDXControl*) {
        StopSessionEnumeration();
        DPFrame::DeleteNetworkFramework();
        ShowConnectionPage();
    };
    // The enumeration stops here but the framework stays: ConfirmHost opens the new session on it.
    CreateButton->OnClick = [this](DXWin::TDXControl*) {
        StopSessionEnumeration();
        ShowHostPage();
    };
    SessionListBox->OnDblClick = [this](int button, uint32_t, int, int) {
        if (button == DXWin::mbLeft && JoinButton->IsEnabled()) JoinSelected();
    };
    // Page 7.
    g = PageGroups[mpHostScenarios];
    ScenarioListBox = makeList(g, kSessionRows, kSessionRowHeight, &ScenarioScrollBar);
    ScenarioListBox->OnDrawItem = [this](Platform::Surface* s, const TRect& r, bool hot, bool sel, int i) {
        DrawScenarioRow(s, r, hot, sel, i);
    };
    HostConfirmButton = NewButton(g, "OK", "Potvrdiť vybrané scenário", 136, 532, false);
    HostCancelButton = NewButton(g, "ZRUŠIŤ", "Zrušiť túto hru", 336, 532, false);
    HostConfirmButton->OnClick = [this](DXWin::TDXControl*) { ConfirmHost(); };
    // Going back clears the session list and reads the scenarios anew; the next update of the
    // browser then starts a new enumeration.
    HostCancelButton->OnClick = [this](DXWin::TDXControl*) { ShowSessionBrowser(); };
    ScenarioListBox->OnDblClick = [this](int button, uint32_t, int, int) {
        if (button == DXWin::mbLeft && HostConfirmButton->IsEnabled()) ConfirmHost();
    };
    // Page 6, the lobby.
    g = PageGroups[mpLobby];
    SideListBox = makeList(g, 5, 26, nullptr);
    SideListBox->OnDrawItem = [this](Platform::Surface* s, const TRect& r, bool hot, bool sel, int i) {
        DrawSideRow(s, r, hot, sel, i);
    };
    SideListBox->OnMouseDown = [this](int button, uint32_t, int, int) {
        if (button == DXWin::mbLeft) ChooseSide(SideListBox->Selected);
    };
    LobbyConfirmButton = NewButton(g, "OK", "Potvrdiť výber a čakať na štart", 136, 532, false);
    LobbyCancelButton = NewButton(g, "ZRUŠIŤ", "Zrušiť túto hru", 336, 532, false);
    LobbyConfirmButton->OnClick = [this](DXWin::TDXControl*) { ConfirmSide(); };
    LobbyCancelButton->OnClick = [this](DXWin::TDXControl*) { LeaveLobby(); };
    // Unlike the other pages, the lobby also asks for a selected row before a double click
    // confirms.
    SideListBox->OnDblClick = [this](int button, uint32_t, int, int) {
        if (button == DXWin::mbLeft && SideListBox->Selected >= 0 && LobbyConfirmButton->IsEnabled()) ConfirmSide();
    };
    for (uint8_t page : {uint8_t(mpNetworkConnection), uint8_t(mpSessionBrowser), uint8_t(mpHostScenarios),
                         uint8_t(mpLobby)}) {
        // One drawing method serves all four groups and tells them apart by Page, so Page has to
        // name the group that is visible.
        PageGroups[page]->OnDraw = [this](Platform::Surface* s, const TRect&) { DrawNetworkPage(s); };
        PageGroups[page]->Hide();
    }
}

// The connection page needs no case: ShowConnectionPage sets its controls and nothing on it
// changes with time.
void TMainMenu::UpdateNetworkPage() {
    switch (Page) {
        case mpSessionBrowser: UpdateSessionBrowser(); break;
        case mpHostScenarios: UpdateHostPage(); break;
        case mpLobby: UpdateLobby(); break;
        default: break;
    }
}

// --- the multiplayer button and leaving the network

void TMainMenu::MultiplayerClick() {
    // The button has two meanings. Without a framework it opens the connection page; with one it
    // ends the network game and takes back its caption and hint for starting another.
    if (!DPFrame::DPFramework) {
        ShowConnectionPage();
        return;
    }
    // The game's remote players read from the network until the scenario stops them: the
    // scenario goes first, the framework after it.
    if (MenuSession.CloseScenario) MenuSession.CloseScenario();
    LeaveNetwork();
    MultiplayerButton->Hint = Cp("Začať viachráčovú hru");
    MultiplayerButton->MenuCaption = Cp("Viac hráčov");
    StyleControls();
    UpdateMainButtons();
}

void TMainMenu::DestroyLocalPlayer() {
    // An ID of 0 stands for no local player. It is reset even when there is no framework left to
    // destroy the player in, so a second call does nothing.
    if (DPFrame::DPFramework && LocalPlayerID != 0) DPFrame::DPFramework->DestroyPlayer(LocalPlayerID);
    LocalPlayerID = 0;
}

void TMainMenu::CloseNetworkSession() {
    if (DPFrame::DPFramework) DPFrame::DPFramework->CloseSession();
}

void TMainMenu::LeaveNetwork() {
    // The enumeration worker and the game's remote players use the framework: they end before
    // the framework does.
    StopSessionEnumeration();
    // The session's functions may be unset, so they are tested before they are called. The
    // scenario is closed only when one is loaded and a framework exists.
    if (DPFrame::DPFramework && MenuSession.HasScenario && MenuSession.HasScenario() && MenuSession.CloseScenario)
        MenuSession.CloseScenario();
    // The player goes before its session and the session before the framework that carries both.
    // ConfirmConnection calls this method with no framework as well, which is why the steps check
    // for one.
    DestroyLocalPlayer();
    CloseNetworkSession();
    DPFrame::DeleteNetworkFramework();
}

// --- page 4

void TMainMenu::ShowConnectionPage() {
    // The count must agree with DrawConnectionRow and Connect, where row 0 is TCP/IP and any other
    // row is IPX/SPX: a third row would be drawn and connected as IPX/SPX.
    ConnectionListBox->ItemCount = 2;
    ConnectionListBox->TopRow = 0;
    ConnectionListBox->Selected = 0;
    SetControlEnabled(ConnectionListBox, true);
    SetControlEnabled(ConnectionConfirmButton, true);
    SetControlEnabled(ConnectionCancelButton, true);
    ConnectionListBox->UpdateLayout();
    // ShowMainPage runs before Page is set and the group is shown. The other page openers keep
    // this order, so Page has its new value by the time updates and drawing go by it.
    ShowMainPage();
    Page = mpNetworkConnection;
    DisableMainButtons();
    MarkButton(MultiplayerButton);
    PageGroups[mpNetworkConnection]->Show();
}

void TMainMenu::DrawConnectionRow(Platform::Surface* surface, const TRect& rect, bool hot, bool selected, int index) {
    Gfx::TFont* font = Fonts[kLabelFont];
    if (font) {
        const std::string text = Cp(index == 0 ? "Pripojiť cez TCP/IP" : "Pripojiť cez IPX/SPX");
        // Centres the text in the row: with a row of 44 pixels and a text of 20 it starts (44 -
        // 20) / 2 = 12 pixels below the top.
        const int y = rect.top + (rect.Height() - font->GetTextHeight(text)) / 2;
        font->DrawText(surface, rect.left + 20, &rect, 0, text, y);
    }
    DrawRowFrame(surface, rect, hot, selected);
}

void TMainMenu::ConfirmConnection() {
    // An earlier connection is taken down first, because Connect puts a new framework in its
    // place. When Connect fails the connection page stays open behind the message, and another row
    // can be tried.
    LeaveNetwork();
    if (Connect(ConnectionListBox->Selected)) {
        ShowSessionBrowser();
        return;
    }
    THorizInfoDialog dialog(WindowSystem);
    dialog.SetText(Cp("Toto spojenie nie je nainštalované. Pred použitím ho musíte nainštalovať."));
    dialog.ShowModal(false);
}

bool TMainMenu::Connect(int choice) {
    // The framework becomes the global one before it is initialized, so a failure has to remove it
    // again: its mere presence makes MultiplayerClick leave the network instead of offering a
    // connection.
    DPFrame::SetNetworkFramework(new DPFrame::TDPFramework());
    try {
        const std::vector<uint8_t> address = choice == 0 ? DPFrame::TDPFramework::CreateTCPIPAddress("")
                                                         : DPFrame::TDPFramework::CreateIPXAddress();
        DPFrame::DPFramework->InitializeConnection(address);
        return true;
    } catch (const DPFrame::EDirectPlayError&) {
        // No half-made framework stays behind to disable the main buttons.
        DPFrame::DeleteNetworkFramework();
        return false;
    }
}

// --- page 5

void TMainMenu::ShowSessionBrowser() {
    // SessionList and ItemCount are emptied together, as the rows are drawn by index into
    // SessionList.
    SessionList.clear();
    SessionListBox->ItemCount = 0;
    SessionListBox->TopRow = 0;
    SessionListBox->Selected = 0;
    // These controls stay disabled until UpdateSessionBrowser first runs with a framework. The
    // casts give the braced list one element type, without which the loop does not compile.
    for (DXWin::TDXControl* c : {static_cast<DXWin::TDXControl*>(SessionListBox), static_cast<DXWin::TDXControl*>(JoinButton),
                                 static_cast<DXWin::TDXControl*>(SessionCancelButton),
                                 static_cast<DXWin::TDXControl*>(CreateButton)})
        SetControlEnabled(c, false);
    SessionListBox->UpdateLayout();
    ShowMainPage();
    Page = mpSessionBrowser;
    DisableMainButtons();
    MarkButton(MultiplayerButton);
    PageGroups[mpSessionBrowser]->Show();
    // Sessions are matched to scenarios by ID, so this list has to be loaded before the first
    // sessions arrive. Indexes into the old list lose their meaning here.
    LoadScenarioList();
}

void TMainMenu::CopySessions() {
    // The menu works on its own copy because the worker fills the framework's list during an
    // enumeration. Call this only when no worker is running; without a framework the copy is
    // empty.
    SessionList = DPFrame::DPFramework ? DPFrame::DPFramework->Sessions : std::vector<Platform::NetSessionDesc>{};
}

void TMainMenu::UpdateSessionBrowser() {
    DPFrame::TDPFramework* framework = DPFrame::DPFramework;
    if (!framework) return;
    // One enumeration follows another without holding up the menu. A pass without a worker starts
    // one, passes during its run leave the list alone, and the first pass after its end takes the
    // results and drops it. The pass after that starts the next, so until then the rows show the
    // last finished search.
    if (!EnumThread) {
        EnumThread = std::make_unique<DXApp::TActionThread>();
        // The action keeps a plain pointer to the framework, which therefore has to outlive the
        // thread. StopSessionEnumeration comes before any deletion of the framework for this
        // reason.
        EnumThread->SetActionMethod([framework] { framework->EnumSessions(0); });
        EnumThread->Start();
    } else if (!EnumThread->IsRunning()) {
        EnumThread.reset();
        CopySessions();
        SessionListBox->ItemCount = int32_t(SessionList.size());
        SessionListBox->UpdateLayout();
    }
    SetControlEnabled(SessionListBox, true);
    SetControlEnabled(CreateButton, true);
    SetControlEnabled(SessionCancelButton, true);
    const int row = SessionListBox->Selected;
    // The row is checked against SessionList before it is used as an index, since a new search can
    // return fewer sessions than the last. The button is judged again on each pass, because the
    // selection and the session's state both change.
    SetControlEnabled(JoinButton, SessionListBox->ItemCount > 0 && row >= 0 && size_t(row) < SessionList.size() &&
                               IsSessionJoinable(SessionList[size_t(row)]));
}

bool TMainMenu::IsSessionJoinable(const Platform::NetSessionDesc& s) const {
    // A session can be joined when it admits players, has a free place, speaks this network
    // version and plays a scenario found in ScenarioList. With 4 places, 3 players pass and 4 do
    // not. User[0] and User[1] are the version and scenario ID that ConfirmHost passes on; the
    // cast to int32_t undoes the one made there.
    return !(s.Flags & (DPFrame::DPSESSION_NEWPLAYERSDISABLED | DPFrame::DPSESSION_JOINDISABLED)) &&
           s.CurrentPlayers < s.MaxPlayers && s.User[0] == kNetworkVersion && FindScenarioByID(int32_t(s.User[1])) >= 0;
}

void TMainMenu::StopSessionEnumeration() {
    // Once this returns no worker exists, and the calling thread may read or change the
    // framework's session list. The wait blocks that thread, checking every millisecond or so.
    if (!EnumThread) return;
    // Asked to end at once; the enumeration's own window bounds the wait in any case.
    if (DPFrame::DPFramework) DPFrame::DPFramework->CancelSessionEnumeration();
    while (EnumThread->IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EnumThread.reset();
}

void TMainMenu::JoinSelected() {
    // The worker has to end first, because the lines below search the framework's session list and
    // may add to it.
    StopSessionEnumeration();
    DPFrame::TDPFramework* framework = DPFrame::DPFramework;
    const int row = SessionListBox->Selected;
    if (!framework || row < 0 || size_t(row) >= SessionList.size()) return;
    // The selected row counts in the menu's copy, while JoinSession takes an index into the
    // framework's list. The two can differ after a later search, so the session itself is looked
    // up.
    int index = framework->FindSession(SessionList[size_t(row)]);
    // The click cuts short the enumeration running at the time, which may not have heard the
    // chosen host again yet: the session the player saw and chose is joined all the same.
    if (index < 0) {
        framework->Sessions.push_back(SessionList[size_t(row)]);
        index = int(framework->Sessions.size()) - 1;
    }
    // The copy is renewed so that the browser matches the framework's list, also when the join is
    // turned down just below.
    CopySessions();
    SessionListBox->ItemCount = int32_t(SessionList.size());
    SessionListBox->UpdateLayout();
    // The session is judged again from the framework's entry, which may be newer than the row on
    // the screen: the game may have filled up or closed in the meantime.
    if (index < 0 || !IsSessionJoinable(framework->Sessions[size_t(index)])) return;
    // IsSessionJoinable has just found this ID, so the result is a valid index. The session is
    // joined before the local player is created, as the player belongs to it.
    ChosenScenario = FindScenarioByID(int32_t(framework->Sessions[size_t(index)].User[1]));
    framework->JoinSession(index);
    CreateLocalPlayer();
    EnterLobby();
}

void TMainMenu::DrawSessionRow(Platform::Surface* surface, const TRect& rect, bool hot, bool selected, int index) {
    Gfx::TFont* font = GlobalFont(kRowFont);
    if (font && index >= 0 && size_t(index) < SessionList.size()) {
        const Platform::NetSessionDesc& s = SessionList[size_t(index)];
        const int scenario = s.User[0] == kNetworkVersion ? FindScenarioByID(int32_t(s.User[1])) : -1;
        std::string title = scenario >= 0 ? ScenarioList[size_t(scenario)]->Description : "???";
        // Only the scenario's text gives way: the session's name stays whole.
        const std::string name = " (" + s.Name + ")";
        std::string line = title + name;
        // The width keeps 6 pixels free on both sides, 398 of a 410 pixel row. The last argument
        // is the length of the part that may be cut: 6 for the title "Island", whatever session
        // name follows.
        font->ShortenToWidth(line, rect.Width() - 12, int(title.size()));
        font->DrawText(surface, rect.left + 6, &rect,
                       Gfx::PackRGB565(IsSessionJoinable(s) ? kJoinableColor : kUnjoinableColor), line, rect.top + 6);
        // The version is held in hundredths and the part after the point is not padded: 110 gives
        // "1.10" and 105 gives "1.5". A longer text is cut to the buffer by snprintf.
        char info[160];
        if (scenario >= 0)
            std::snprintf(info, sizeof info, "%s %d, %s %u/%u, %s %dx%d, %s %u.%u", Cp("Strán:").c_str(),
                          int(s.User[2]), Cp("Hráčov").c_str(), s.CurrentPlayers, s.MaxPlayers, Cp("Veľkosť").c_str(),
                          ScenarioList[size_t(scenario)]->Width, ScenarioList[size_t(scenario)]->Height,
                          Cp("Verzia").c_str(), s.User[0] / 100, s.User[0] % 100);
        else
            std::snprintf(info, sizeof info, "%s %u.%u", Cp("Verzia").c_str(), s.User[0] / 100, s.User[0] % 100);
        font->DrawText(surface, rect.left + 6, &rect, Gfx::PackRGB565(kInfoColor), info, rect.top + 40);
    }
    DrawRowFrame(surface, rect, hot, selected);
}

// --- page 7

void TMainMenu::ShowHostPage() {
    // The scenarios are those ShowSessionBrowser loaded; they are not read again here. The
    // controls stay disabled until UpdateHostPage runs.
    ScenarioListBox->ItemCount = int32_t(ScenarioList.size());
    ScenarioListBox->TopRow = 0;
    ScenarioListBox->Selected = 0;
    SetControlEnabled(ScenarioListBox, false);
    SetControlEnabled(HostConfirmButton, false);
    SetControlEnabled(HostCancelButton, false);
    ScenarioListBox->UpdateLayout();
    ShowMainPage();
    Page = mpHostScenarios;
    DisableMainButtons();
    MarkButton(MultiplayerButton);
    PageGroups[mpHostScenarios]->Show();
}

void TMainMenu::UpdateHostPage() {
    SetControlEnabled(ScenarioListBox, true);
    SetControlEnabled(HostCancelButton, true);
    SetControlEnabled(HostConfirmButton, !ScenarioList.empty());
}

void TMainMenu::ConfirmHost() {
    DPFrame::TDPFramework* framework = DPFrame::DPFramework;
    const int row = ScenarioListBox->Selected;
    if (!framework || row < 0 || size_t(row) >= ScenarioList.size()) return;
    ChosenScenario = row;
    const TScenarioInfo& info = *ScenarioList[size_t(row)];
    // The last four numbers reach other players as User[0] to User[3]. IsSessionJoinable and
    // DrawSessionRow read version, scenario ID and sides in this order, so it cannot change on one
    // side alone. The flags let another player take over as host, watch for lost connections and
    // use DirectPlay's own delivery protocol.
    framework->HostSession(LocalComputerName(),
                           DPFrame::DPSESSION_MIGRATEHOST | DPFrame::DPSESSION_KEEPALIVE |
                               DPFrame::DPSESSION_DIRECTPLAYPROTOCOL,
                           kMaxSessionPlayers, kNetworkVersion, uint32_t(info.ScenarioID), uint32_t(info.Sides), 0);
    // The player is created after the session is opened, the same order as when joining.
    CreateLocalPlayer();
    EnterLobby();
}

void TMainMenu::DrawScenarioRow(Platform::Surface* surface, const TRect& rect, bool hot, bool selected, int index) {
    Gfx::TFont* font = GlobalFont(kRowFont);
    if (font && index >= 0 && size_t(index) < ScenarioList.size()) {
        const TScenarioInfo& info = *ScenarioList[size_t(index)];
        std::string title = info.Description;
        // With -1 no part of the text is set apart, unlike the session rows with their fixed name.
        font->ShortenToWidth(title, rect.Width() - 12, -1);
        font->DrawText(surface, rect.left + 6, &rect, Gfx::PackRGB565(kJoinableColor), title, rect.top + 6);
        char line[120];
        std::snprintf(line, sizeof line, "%s %d, %s %dx%d, %s %d.%d", Cp("Strán:").c_str(), info.Sides,
                      Cp("Veľkosť").c_str(), info.Width, info.Height, Cp("Verzia").c_str(), 1, 0);
        font->DrawText(surface, rect.left + 6, &rect, Gfx::PackRGB565(kInfoColor), line, rect.top + 40);
    }
    DrawRowFrame(surface, rect, hot, selected);
}

// --- the network scenarios

void TMainMenu::LoadScenarioList() {
    // The old entries go first, so without an archive the list ends up empty rather than out of
    // date. The rows keep the order of the archive.
    ScenarioList.clear();
    Data::TArchive* archive = Data2::ScenarioArchive;
    if (!archive) return;
    for (int i = 0; i < archive->FileCount(); ++i) {
        std::string name = archive->GetFileName(i);
        // The lower-case copy serves the extension test alone, so "MAP.SCN" is found too; the
        // archive is asked for the name as it stands. Letters outside ASCII are left as they are.
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
            return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c);
        });
        // The length is tested first because size() - 4 is unsigned and would wrap around for a
        // shorter name.
        if (lower.size() < 4 || lower.compare(lower.size() - 4, 4, ".scn") != 0) continue;
        auto entry = std::make_unique<TScenarioInfo>();
        // Scenarios with ID 0 are left out, as are those that cannot be read or have an unfit
        // number of sides. The dropped entry is freed with its pointer.
        if (ReadScenarioInfo(name, *entry) && entry->ScenarioID != 0) ScenarioList.push_back(std::move(entry));
    }
}

bool TMainMenu::ReadScenarioInfo(const std::string& memberName, TScenarioInfo& entry) {
    // An exception from opening or reading gives false, so a damaged member costs its own row and
    // not the whole list. The entry may be partly filled by then and should be discarded.
    try {
        std::unique_ptr<Platform::Stream> stream(Data2::ScenarioArchive->Open(memberName));
        // The value is read only to step over the four bytes in front of the thumbnail block.
        stream->ReadValue<int32_t>();
        GameData::TScenarioThumbNail thumb;
        GameData::TScenarioThumbNail::Load(*stream, thumb);
        entry.FileName = memberName;
        entry.ScenarioID = int32_t(thumb.Header.StandAlone);
        entry.Sides = int32_t(thumb.Header.SecondHeaderValue);
        entry.Description = thumb.Description;
        entry.Width = thumb.Header.Width;
        entry.Height = thumb.Header.Height;
        entry.Thumbnail = std::move(thumb.Picture);
        if (entry.Thumbnail) entry.Thumbnail->MoveToSurface(false);
    } catch (const std::exception&) {
        return false;
    }
    // A scenario of more sides than a game has places is no network scenario.
    return entry.Sides >= 1 && entry.Sides <= kMaxSides;
}

int TMainMenu::FindScenarioByID(int32_t scenarioID) const {
    // The first match wins if two scenarios share an ID. Callers have to expect -1 before they use
    // the result as an index; DrawScenarioThumbnail accepts it and draws nothing.
    for (size_t i = 0; i < ScenarioList.size(); ++i)
        if (ScenarioList[i]->ScenarioID == scenarioID) return int(i);
    return -1;
}

void TMainMenu::DrawScenarioThumbnail(Platform::Surface* surface, int index) {
    if (index < 0 || size_t(index) >= ScenarioList.size()) return;
    Gfx::TSprite* sprite = ScenarioList[size_t(index)]->Thumbnail.get();
    // A picture without pixels has no scale.
    if (!sprite || sprite->Width <= 0 || sprite->Height <= 0) return;
    // The smaller of the two scales fits the picture into the box of 130 by 100 pixels at (261,
    // 73) and keeps its proportions. A picture of 260 by 100 gets 0.5, becomes 130 by 50 and is
    // drawn from (261, 98) to (391, 148). Smaller pictures are enlarged the same way.
    const float s = std::min(130.0f / float(sprite->Width), 100.0f / float(sprite->Height));
    const int w = int(float(sprite->Width) * s), h = int(float(sprite->Height) * s);
    const TRect r{261 + (130 - w) / 2, 73 + (100 - h) / 2, 391 - (130 - w) / 2, 173 - (100 - h) / 2};
    sprite->DrawStretched(surface, 0, r, nullptr, false);
}

void TMainMenu::DrawNetworkPage(Platform::Surface* surface) {
    if (Page == mpLobby) {
        DrawLobbyPage(surface);
        return;
    }
    if (Gfx::TSprite* frame = Sprites[kFrameSlot]) frame->Draw(surface, 0, 70, 137, nullptr);
    if (Page == mpNetworkConnection) return;
    if (Gfx::TSprite* title = Sprites[kTitleSlot]) title->Draw(surface, 0, 235, 47, nullptr);
    if (Page == mpSessionBrowser) {
        const int row = SessionListBox->Selected;
        // Only the version is asked for here, so a full or closed session still shows its picture.
        // An unknown scenario gives -1, for which nothing is drawn.
        if (SessionListBox->ItemCount > 0 && row >= 0 && size_t(row) < SessionList.size() &&
            SessionList[size_t(row)].User[0] == kNetworkVersion)
            DrawScenarioThumbnail(surface, FindScenarioByID(int32_t(SessionList[size_t(row)].User[1])));
    } else if (Page == mpHostScenarios && ScenarioListBox->ItemCount > 0) {
        DrawScenarioThumbnail(surface, ScenarioListBox->Selected);
    }
}

}  // namespace Main
