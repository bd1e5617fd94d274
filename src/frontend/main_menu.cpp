/*
 * Builds and runs the full-screen game menu, whose main buttons stay in place while one sub-page
 * at a time opens beside them. Show borrows fonts and pictures from GlobalData, hands them to the
 * controls and opens a page; HideMenu gives them back, so a hidden menu holds none. Page steers
 * the per-frame update, the drawing and the marked button. What the game can do is asked through
 * the MenuSession callbacks, and an unset HasNetwork or HasScenario counts as no. Starting a
 * campaign or showing the credits hides the menu first and brings it back if that fails.
 */
#include "definitions/screen_size.h"
#include "frontend/main_menu.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "engine/d3d_framework.h"
#include "engine/dx_application.h"
#include "engine/dx_group.h"
#include "engine/font.h"
#include "engine/graphics_state.h"
#include "engine/list_box.h"
#include "engine/pixel_rows.h"
#include "engine/rect_draw.h"
#include "engine/sprite.h"
#include "engine/sprite_list.h"
#include "engine/window_system.h"
#include "frontend/credits_window.h"
#include "frontend/loading_screen.h"
#include "frontend/menu_session.h"
#include "platform/codepage.h"
#include "platform/exceptions.h"
#include "platform/messages.h"
#include "services/game_sound.h"
#include "widgets/game_widgets.h"
#include "widgets/sprite_button.h"

namespace Main {

TMainMenu* MainMenu = nullptr;

namespace {

// Sprite slots.
enum TMenuSlot {
    msBackground = 0,
    msBeam = 1,
    msGlow = 2,
    msMarker = 3,
    msButton = 4,
    msVerticalThumb = 8,   // normal, hover, pressed, disabled
    // The four pictures of a group are reached as base + 0 to 3, in the state order given at
    // msVerticalThumb: 12 to 15 here, 16 to 19 for the second button. A slot inserted in between
    // shifts the pictures of every control after it.
    msVerticalFirst = 12,
    msVerticalSecond = 16,
    msVerticalTrack = 20,
    msHorizontalThumb = 21,
    msHorizontalFirst = 25,
    msHorizontalSecond = 29,
    msHorizontalTrack = 33,
    msChecked = 34,    // normal, hover, pressed
    msUnchecked = 37,
};
// Slots 0 to 7 come from entries 0 to 7 of the window-picture table, slots 8 to 39 from 12 to 43.
int WindowPictureEntryOf(int slot) { return slot < 8 ? slot : slot + 4; }

// Font slots: the definitions' fonts 9, 10, 11, 12 and 30.
enum TMenuFont { mfDisabled = 0, mfPressed, mfHover, mfNormal, mfLabel };
// Indexed by TMenuFont, so both lists must keep the same order: mfLabel is 4 and picks font 30.
constexpr int32_t kMenuFontIDs[kMenuFonts] = {9, 10, 11, 12, 30};
constexpr int kButtonGlyphSpacing = -3;

constexpr int kMenuMusic = 0;  // of the definitions' music IDs
constexpr int kHoverSound = 4;  // of the definitions' interface sounds

constexpr int kMainButtonX = 590;
constexpr int kMainCaptionX = 25;
constexpr uint32_t kVersionColor = 0xA0A0A0;
constexpr int kVersionMajor = 1, kVersionMinor = 0;

// The hover point of the previous frame: one value for the whole program.
int hoverY = 0;

std::string Cp(const char* utf8) { return Platform::Utf8ToCp1250(utf8); }

// Each frame is held for ticksPerFrame ticks and the sequence then repeats. With 4 frames, 10
// ticks per frame and a count of 57, 57 / 10 is 5 and 5 % 4 draws frame 1. The callers here test
// the sprite for null first.
int AnimatedFrame(const Gfx::TSprite* sprite, int32_t ticks, int ticksPerFrame) {
    const int frames = AnimationFrameCount(sprite);
    // A lone base frame leaves nothing to animate: frame 0 is drawn.
    return frames > 0 ? (ticks / ticksPerFrame) % frames : 0;
}

}  // namespace

// The values are matched to the members by position, so this list must follow the order in which
// TSettingsBlock declares them.
TSettingsBlock TSettingsBlock::Of(const TGameSettings& s) {
    return {s.MusicVolume, s.SFXVolume, s.SpeechVolume, s.MovementSpeed, s.Difficulty, s.ConfirmEndTurn,
            s.CastInAutoCombat};
}

// Writes back the same seven settings that Of reads and leaves everything else in the game
// settings as it was. A setting added to one of the two must be added to the other.
void TSettingsBlock::ApplyTo(TGameSettings& s) const {
    s.MusicVolume = MusicVolume;
    s.SFXVolume = SFXVolume;
    s.SpeechVolume = SpeechVolume;
    s.MovementSpeed = MovementSpeed;
    s.Difficulty = Difficulty;
    s.ConfirmEndTurn = ConfirmEndTurn;
    s.CastInAutoCombat = CastInAutoCombat;
}

// Grey that brightens and darkens over 128 ticks: count 0 gives 0x7F7F7F, 64 gives the peak
// 0xBFBFBF, and 127 is back at 0x808080. A negative count makes the remainder as low as -127,
// where 191 steps are taken off; 191 is 0xBF, so the colour ends at black and the subtraction does
// not wrap.
uint32_t HotRowColor(int32_t tickCount) {
    const int32_t t = tickCount % 128;  // takes the sign of the count
    return uint32_t(0xBFBFBF - std::abs(t - 64) * 0x010101);
}

// Hot wins over selected, and a row that is neither gets no frame.
void DrawRowFrame(Platform::Surface* surface, const TRect& rect, bool hot, bool selected) {
    uint32_t color = 0;
    if (hot)
        color = HotRowColor(DXApp::Application ? DXApp::Application->TickCount.load() : 0);
    else if (selected)
        color = 0xC0C0C0;
    else
        return;
    // The frame leaves the first and last pixel line of the row free: a row 20 high with its top
    // at 100 is framed from 101 with height 18.
    Gfx::FrameSurfaceRect(surface, rect.left, rect.top + 1, rect.Width(), rect.Height() - 2, Gfx::PackRGB565(color),
                          &rect);
}

// The groups must exist before the Create calls, which put their buttons into them. All pages are
// built before any resources are loaded, because StyleControls goes through the scroll bars,
// sliders and check boxes without testing for null.
TMainMenu::TMainMenu(DXWin::TDXWindowSystem* system) : DXWin::TDXWindow(system, 0, 0), mainThread_(std::this_thread::get_id()) {
    SetBounds(TRect{0, 0, kScreenWidth, kScreenHeight});
    Hide();
    for (auto& group : PageGroups) group = new DXWin::TDXGroup(this, this, DXWin::cfEnabled | DXWin::cfVisible);
    CreateMainPage();
    CreateSaveLoadPages();
    CreateSettingsPage();
    CreateNetworkPages();
    OnKeyDown = [this](uint32_t& key, uint32_t shift) { OnKeyDownMenu(key, shift); };
    OnUpdate = [this](DXWin::TDXControl*) { OnUpdateMenu(); };
    CreateThumbnailSurface();
}

// ReleaseResources restyles the controls, so it has to run here, while they still exist, and not
// after the base class has been torn down.
TMainMenu::~TMainMenu() {
    LeaveNetwork();
    ReleaseResources();
    ThumbnailSurface.reset();
    SaveList.Clear();
}

// Entering the button in allButtons_ is what gets it its background and fonts from StyleControls.
// UserValue carries the main-page mark there: 1 puts the caption at the fixed kMainCaptionX, 0
// centres it.
TMenuButton* TMainMenu::NewButton(DXWin::TDXGroup* group, const char* caption, const char* hint, int x, int y,
                                  bool mainPage) {
    auto* button = new TMenuButton(group, this);
    button->MenuCaption = Cp(caption);
    button->Hint = Cp(hint);
    button->SetPosition(x, y);
    button->UserValue = mainPage ? 1 : 0;
    allButtons_.push_back(button);
    return button;
}

void TMainMenu::CreateMainPage() {
    DXWin::TDXGroup* g = PageGroups[mpMain];
    ContinueButton = NewButton(g, "Pokračovať", "Pokračovať v začatej hre", kMainButtonX, 180, true);
    StartButton = NewButton(g, "Začať", "Začať novú kampaň", kMainButtonX, 130, true);
    LoadButton = NewButton(g, "Nahrať", "Načítať uloženú hru", kMainButtonX, 280, true);
    SaveButton = NewButton(g, "Uložiť", "Uložiť začatú hru", kMainButtonX, 330, true);
    SettingsButton = NewButton(g, "Nastavenie", "Zmeniť nastavenia", kMainButtonX, 380, true);
    CreditsButton = NewButton(g, "Autori", "Ukázať zoznam autorov", kMainButtonX, 430, true);
    QuitButton = NewButton(g, "Odísť", "Odísť z Thornvale", kMainButtonX, 480, true);
    MultiplayerButton = NewButton(g, "Viac hráčov", "Začať viachráčovú hru", kMainButtonX, 230, true);
    ContinueButton->OnClick = [this](DXWin::TDXControl*) { ReturnToGame(); };
    StartButton->OnClick = [this](DXWin::TDXControl*) { StartCampaign(); };
    LoadButton->OnClick = [this](DXWin::TDXControl*) { ShowLoadPage(); };
    SaveButton->OnClick = [this](DXWin::TDXControl*) { ShowSavePage(); };
    SettingsButton->OnClick = [this](DXWin::TDXControl*) { ShowSettingsPage(); };
    CreditsButton->OnClick = [this](DXWin::TDXControl*) { ShowCredits(); };
    QuitButton->OnClick = [this](DXWin::TDXControl*) { QuitProgram(); };
    MultiplayerButton->OnClick = [this](DXWin::TDXControl*) { MultiplayerClick(); };
}

// The old surface is dropped before the new one is made. Without a D3DFramework the pointer stays
// null.
void TMainMenu::CreateThumbnailSurface() {
    ThumbnailSurface.reset();
    if (D3DFrame::D3DFramework)
        ThumbnailSurface = D3DFrame::D3DFramework->CreateOffscreenSurface(kThumbnailWidth, kThumbnailHeight);
}

// --- showing and hiding

void TMainMenu::Show(int page) {
    if (DXWin::WindowSystem) DXWin::WindowSystem->SetCursor(nullptr);
    // Both answers are read once and used for the whole of Show, so the LeaveNetwork call below
    // does not change which branch is taken later.
    const bool network = MenuSession.HasNetwork && MenuSession.HasNetwork();
    const bool scenario = MenuSession.HasScenario && MenuSession.HasScenario();
    if (network && scenario) {
        // The caption has to be right at this point: EnableMainButtons, reached through
        // ShowMainPage, writes the hint again but not the caption.
        MultiplayerButton->Hint = Cp("Prerušiť sieťové spojenie");
        MultiplayerButton->MenuCaption = Cp("Odpojiť");
    } else {
        if (network) LeaveNetwork();
        MultiplayerButton->Hint = Cp("Začať viachráčovú hru");
        MultiplayerButton->MenuCaption = Cp("Viac hráčov");
    }
    // Needs GlobalData to exist. The fonts must be loaded before ShowMainPage, since
    // EnableMainButtons hands them to the buttons.
    LoadResources();
    OpenedOnPage = uint8_t(page);
    ShowMainPage();
    if (page == mpLoad)
        ShowLoadPage();
    else if (page == mpSave)
        ShowSavePage();
    else if (page == mpSettings)
        ShowSettingsPage();
    else
        UpdateMainButtons();
    // Unlike the call above, this one does not depend on HasNetwork: with no scenario the network
    // is left in any case, after the page has been chosen.
    if (!scenario) LeaveNetwork();
    TDXWindow::Show();
    GameData::PlayMusic(Data2::GlobalData->MusicIDs[kMenuMusic], GameSettings.MusicVolume, 0, false);
}

// Going back to the main page first closes an open sub-page and resets Page, so the menu is not
// left on it while hidden. The game is activated last, once the menu is out of the way.
void TMainMenu::ReturnToGame() {
    ShowMainPage();
    HideMenu();
    if (MenuSession.Activate) MenuSession.Activate();
}

// The resources are released even if the window was already hidden.
void TMainMenu::HideMenu() {
    if (IsVisible()) Hide();
    ReleaseResources();
}

void TMainMenu::LoadResources() {
    // Whatever is still held goes back first, so loading twice in a row does not leave an earlier
    // set unreturned.
    ReleaseResources();
    Data2::TGlobalData& data = *Data2::GlobalData;
    for (int i = 0; i < kMenuFonts; ++i) {
        Fonts[i] = data.AcquireFont(kMenuFontIDs[i]);
        // The label font keeps its own spacing; it is used for the check boxes, not for the
        // buttons.
        if (i != mfLabel) Fonts[i]->GlyphSpacing = kButtonGlyphSpacing;
    }
    for (int slot = 0; slot < kMenuSprites; ++slot) {
        Gfx::TSprite* sprite = data.WindowPictureList().Get(uint32_t(data.WindowPictureIDs[WindowPictureEntryOf(slot)]));
        Sprites[slot] = sprite;
        // Blended pictures are drawn as textures; the background is blitted from video memory.
        if (sprite && (slot == msBackground || sprite->BlendMode() != 0)) sprite->MoveToSurface(true);
    }
    StyleControls();
    // Must follow StyleControls, which gives every button the ordinary fonts and so wipes out the
    // mark of the open page.
    MarkOpenPageButton();
    // The next frame shows the new look anyway: asking for a forced frame would also take a
    // screenshot, since that is what a forced frame does.
}

void TMainMenu::ReleaseResources() {
    if (Data2::GlobalData) {
        for (Gfx::TSprite*& sprite : Sprites) {
            if (sprite) Data2::GlobalData->WindowPictureList().Release(sprite);
            sprite = nullptr;
        }
        for (Gfx::TFont*& font : Fonts) Data2::GlobalData->ReleaseFont(font);
    }
    // Clears the pointers also when GlobalData is already gone and nothing could be handed back.
    for (auto& s : Sprites) s = nullptr;
    for (auto& f : Fonts) f = nullptr;
    // With the arrays now null, this takes the released fonts and pictures away from the controls,
    // which would otherwise keep pointing at them.
    StyleControls();
}

// Runs after loading and after releasing alike, so the fonts and pictures it passes on may all be
// null.
void TMainMenu::StyleControls() {
    for (TMenuButton* b : allButtons_) {
        b->Background = Sprites[msButton];
        b->SetFonts(Fonts[mfNormal], Fonts[mfHover], Fonts[mfPressed], Fonts[mfDisabled]);
        b->AutoSize();
        b->CenterCaptionVertically();
        // The shift is added to what CenterCaptionVertically has just set, so it must come after
        // it.
        b->CaptionY += 2;
        if (b->UserValue)
            b->CaptionX = kMainCaptionX;
        else
            b->CenterCaptionHorizontally();
    }
    Gfx::TSprite* const* s = Sprites;
    for (TSpriteScrollBar* bar : {SaveScrollBar, LoadScrollBar, ConnectionScrollBar, SessionScrollBar, ScenarioScrollBar})
        bar->SetSprites(s[msVerticalFirst], s[msVerticalFirst + 1], s[msVerticalFirst + 2], s[msVerticalFirst + 3],
                        s[msVerticalSecond], s[msVerticalSecond + 1], s[msVerticalSecond + 2], s[msVerticalSecond + 3],
                        s[msVerticalThumb], s[msVerticalThumb + 1], s[msVerticalThumb + 2], s[msVerticalThumb + 3],
                        s[msVerticalTrack]);
    for (TSpriteScrollBar* bar : {MusicSlider, EffectsSlider, SpeechSlider, SpeedSlider, DifficultySlider})
        bar->SetSprites(s[msHorizontalFirst], s[msHorizontalFirst + 1], s[msHorizontalFirst + 2],
                        s[msHorizontalFirst + 3], s[msHorizontalSecond], s[msHorizontalSecond + 1],
                        s[msHorizontalSecond + 2], s[msHorizontalSecond + 3], s[msHorizontalThumb],
                        s[msHorizontalThumb + 1], s[msHorizontalThumb + 2], s[msHorizontalThumb + 3],
                        s[msHorizontalTrack]);
    for (TMenuCheckBox* box : {ConfirmEndTurnBox, CastInAutoCombatBox}) {
        box->SetSprites(s[msChecked], s[msChecked + 1], s[msChecked + 2], s[msUnchecked], s[msUnchecked + 1],
                        s[msUnchecked + 2]);
        box->SetFonts(Fonts[mfLabel], Fonts[mfLabel], Fonts[mfLabel], Fonts[mfLabel]);
        box->AutoSize();
    }
}

// The mark lasts until EnableMainButtons or StyleControls sets the ordinary fonts again. A newly
// markable button must therefore join the font list at the end of EnableMainButtons.
void TMainMenu::MarkButton(TMenuButton* button) {
    // Disabled like the other main buttons, but drawn in the hover font.
    button->SetFonts(nullptr, nullptr, nullptr, Fonts[mfHover]);
}

void TMainMenu::MarkOpenPageButton() {
    switch (Page) {
        case mpMain: break;
        case mpSave: MarkButton(SaveButton); break;
        case mpLoad: MarkButton(LoadButton); break;
        case mpSettings: MarkButton(SettingsButton); break;
        // Every page without a case of its own counts as part of the multiplayer pages.
        default: MarkButton(MultiplayerButton); break;
    }
}

// Pairs with RestoreSurfaces. Only a visible menu gives up its pictures here and loads them again
// there, as HideMenu has already released those of a hidden one.
void TMainMenu::ReleaseSurfaces() {
    if (IsVisible()) ReleaseResources();
    ThumbnailSurface.reset();
}

void TMainMenu::RestoreSurfaces() {
    CreateThumbnailSurface();
    if (IsVisible()) LoadResources();
}

void TMainMenu::ReloadSurfaces() { CreateThumbnailSurface(); }

// --- pages

void TMainMenu::ShowMainPage() {
    Page = mpMain;
    EnableMainButtons();
    // Relies on the sub-pages being numbered from mpSave up. The main group is left out, so its
    // buttons stay in view behind a sub-page, disabled.
    for (int p = mpSave; p < kMenuPages; ++p) PageGroups[p]->Hide();
}

void TMainMenu::EnableMainButtons() {
    // Runs parallel to buttons below, entry by entry. The null stands for the multiplayer button,
    // whose hint depends on the session.
    static const char* hints[] = {"Pokračovať v začatej hre", "Začať novú kampaň", "Načítať uloženú hru",
                                  "Uložiť začatú hru", "Zmeniť nastavenia", "Ukázať zoznam autorov",
                                  "Odísť z Thornvale", nullptr};
    TMenuButton* buttons[] = {ContinueButton, StartButton, LoadButton, SaveButton, SettingsButton,
                              CreditsButton, QuitButton, MultiplayerButton};
    const bool network = MenuSession.HasNetwork && MenuSession.HasNetwork();
    const bool scenario = MenuSession.HasScenario && MenuSession.HasScenario();
    for (int i = 0; i < 8; ++i) {
        // Enables all eight without asking whether they make sense now; on the main page
        // UpdateMainButtons then switches off the ones that do not apply.
        if (!buttons[i]->IsEnabled()) buttons[i]->Enable();
        buttons[i]->Hint = hints[i] ? Cp(hints[i])
                                    : Cp(network && scenario ? "Prerušiť sieťové spojenie" : "Začať viachráčovú hru");
    }
    for (TMenuButton* b : {SaveButton, LoadButton, SettingsButton, MultiplayerButton})
        b->SetFonts(Fonts[mfNormal], Fonts[mfHover], Fonts[mfPressed], Fonts[mfDisabled]);
}

void TMainMenu::DisableMainButtons() {
    for (TMenuButton* b : {ContinueButton, StartButton, LoadButton, SaveButton, SettingsButton, CreditsButton,
                           QuitButton, MultiplayerButton}) {
        if (b->IsEnabled()) b->Disable();
        b->Hint.clear();
    }
}

// Expects the main page's state and does not show the page's group itself. Page is no longer
// mpMain afterwards, which keeps OnUpdateMenu from enabling the main buttons again.
void TMainMenu::OpenSubPage(uint8_t page, TMenuButton* button) {
    Page = page;
    DisableMainButtons();
    MarkButton(button);
}

void TMainMenu::BackFromSubPage() {
    // If Show opened the menu straight on a sub-page, going back leads into the game; if the
    // player came through the main page, it leads there.
    if (OpenedOnPage != mpMain)
        ReturnToGame();
    else
        ShowMainPage();
}

// Repeated on each update of the main page, so the buttons follow the session as it changes. In a
// running network game, for example, Continue is on while Start, Load and Save are off; with
// neither network nor scenario, Start and Load are on, Continue and Save off.
void TMainMenu::UpdateMainButtons() {
    const bool network = MenuSession.HasNetwork && MenuSession.HasNetwork();
    const bool scenario = MenuSession.HasScenario && MenuSession.HasScenario();
    auto set = [](TMenuButton* b, bool enabled) {
        if (enabled)
            b->Enable();
        else
            b->Disable();
    };
    set(StartButton, !network);
    set(ContinueButton, scenario);
    set(MultiplayerButton, true);
    set(SaveButton, scenario && !network);
    set(LoadButton, !network);
    set(SettingsButton, true);
    set(CreditsButton, true);
    set(QuitButton, true);
}

void TMainMenu::OnUpdateMenu() {
    switch (Page) {
        case mpMain: UpdateMainButtons(); break;
        case mpSave:
        case mpLoad: UpdateSaveLoadButtons(); break;
        // The settings page has no case here either, so UpdateNetworkPage is also called while it
        // is open and has to cope with that.
        default: UpdateNetworkPage(); break;
    }
    // Counts updates on every page and drives the picture animations in Draw and DrawHover.
    ++MenuTicks;
}

void TMainMenu::OnKeyDownMenu(uint32_t& key, uint32_t) {
    // Continue is enabled only when there is a game to return to, and OpenSubPage disables it, so
    // Escape does nothing on a page opened that way. Setting the key to 0 tells the caller,
    // through the reference, that it was used.
    if (key == uint32_t(Platform::VK_ESCAPE) && ContinueButton->IsEnabled()) {
        key = 0;
        ReturnToGame();
    }
}

// --- drawing

void TMainMenu::Draw(Platform::Surface* surface, const TRect& rect) {
    // Drawn before the controls so that they lie on top of it.
    if (Gfx::TSprite* background = Sprites[msBackground])
        background->Draw(surface, AnimatedFrame(background, MenuTicks, 10), rect.left, rect.top, nullptr);
    DXWin::TDXGroup::Draw(surface, rect);
    if (Page == mpMain) DrawHover(surface);
    DrawVersion(surface);
}

void TMainMenu::DrawHover(Platform::Surface* surface) {
    const int mx = DXApp::Application ? DXApp::Application->MouseX : 0;
    const int my = DXApp::Application ? DXApp::Application->MouseY : 0;
    // -1000 means that no button is under the mouse; it lies far outside the positions the buttons
    // have.
    int hx = -1000, hy = -1000;
    for (TMenuButton* b : {StartButton, ContinueButton, LoadButton, SaveButton, SettingsButton, CreditsButton,
                           QuitButton, MultiplayerButton}) {
        const TRect r = b->GetScreenRect();
        if (b->IsVisible() && b->IsEnabled() && mx >= r.left && mx < r.right && my >= r.top && my < r.bottom) {
            hx = r.left + 40;
            hy = r.top + 30;
        }
    }
    if (hx != -1000) {
        // The sound plays when the pointer reaches another button, not on every frame over the
        // same one. The main buttons share one column, so hy alone tells them apart. Leaving them
        // stores -1000, and coming back to the same button sounds again.
        if (hy != hoverY && Data2::GlobalData)
            GameData::PlaySound(Data2::GlobalData->Sounds[kHoverSound], GameSettings.SFXVolume);
        if (Gfx::TSprite* glow = Sprites[msGlow]) glow->Draw(surface, AnimatedFrame(glow, MenuTicks, 10), 254, 18, nullptr);
        if (Gfx::TSprite* beam = Sprites[msBeam]) beam->DrawBeam(AnimatedFrame(beam, MenuTicks, 4), 300, 45, hx, hy, 2);
        // The marker moves one pixel for every 28 the hovered button lies lower. A button with its
        // top at 130 gives hy 160 and 60 + 20 / 28 = 60; one at 480 gives hy 510 and 60 + 370 / 28
        // = 73, both before the hot spot is taken off.
        if (Gfx::TSprite* marker = Sprites[msMarker])
            marker->Draw(surface, 0, 308 - marker->HotX, 60 + (hy - 140) / 28 - marker->HotY, nullptr);
    }
    hoverY = hy;
}

void TMainMenu::DrawVersion(Platform::Surface* surface) {
    Gfx::TFont* font = GlobalFont(2);
    if (!font) return;
    char text[64];
    // snprintf cuts a long build date to fit the buffer and still ends the text with a null.
    std::snprintf(text, sizeof text, "V %d.%d (%s)", kVersionMajor, kVersionMinor, BuildDate.c_str());
    font->DrawText(surface, 30, nullptr, Gfx::PackRGB565(kVersionColor), text, 530);
}

// --- the other main buttons

void TMainMenu::StartCampaign() {
    // The menu gives up its pictures before the loading screen takes over. RunMethod returns only
    // when the job has ended and raises its failure here, so the save and the start below work on
    // a loaded scenario.
    HideMenu();
    try {
        LoadingScreen->RunMethod([this] { LoadCampaignStart(); });
        // The mission-start save grabs the screen: that belongs on the main thread, after the
        // job, not on the loading worker while the loading picture is being drawn.
        if (MenuSession.SaveMissionStart) MenuSession.SaveMissionStart();
        if (!MenuSession.StartGame) throw Platform::Exception("The game cannot be started.");
        MenuSession.StartGame();
        if (MenuSession.Activate) MenuSession.Activate();
    } catch (const std::exception&) {
        Show(mpMain);
        // The caller gets this general message; the text of the first error is not passed on.
        throw Platform::Exception("Error creating game!");
    }
}

// Runs on the loading worker, so it must not draw or touch windows. What it throws ends the job
// and is raised again by RunMethod on the main thread.
void TMainMenu::LoadCampaignStart() {
    const Data2::TCampaign& campaign = Data2::GlobalData->Campaign;
    // Guards the access to Names[0] below.
    if (campaign.Count < 1) throw Platform::Exception("The campaign has no mission.");
    if (!MenuSession.LoadScenario) throw Platform::Exception("Scenarios cannot be loaded.");
    MenuSession.LoadScenario(campaign.Names[0], 1);
}

void TMainMenu::ShowCredits() {
    HideMenu();
    try {
        // The window lives inside the try block, so it is gone before Show brings the menu back,
        // whether Run returns or throws.
        std::unique_ptr<TCreditsWindow> credits(new TCreditsWindow(WindowSystem));
        credits->Run();
    } catch (...) {
        // Credits that cannot be read must not leave the player without a menu.
        Show(mpMain);
        throw;
    }
    Show(mpMain);
}

void TMainMenu::QuitProgram() {
    if (DXApp::Application) DXApp::Application->Quit();
}

}  // namespace Main
