// The main menu driven headless on the sample data: which buttons a game and a network session
// allow, the hover beam and its sound, Escape, the campaign start behind the loading screen and
// its failure, the credits, quitting, the sub-pages' way back, the version line and the surface
// hooks. Pictures of each page go to build/frontend-shots.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <string>

#include "common/error_message.h"
#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "engine/dx_group.h"
#include "engine/window_system.h"
#include "frontend/credits_window.h"
#include "frontend/loading_screen.h"
#include "frontend/menu_session.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "support/menu_fixture.h"
#include "widgets/sprite_button.h"

using namespace Main;

namespace {

// Each test sets the state the menu reads (`scenario`, `network`, `failLoad`), shows a page, and
// then works the menu by clicks, keys and mouse moves through the harness `h`. What the menu asks
// of the game session is recorded in `calls`, with the calling thread of each entry at the same
// index in `threads`, so the tests can check both order and thread. Ticks bring the buttons up to
// date and Render draws the frame, so a check on state follows a tick and a check on pixels or the
// hover sound follows a draw. Steps that block in a loop of their own, such as the loading screen
// and the credits, need their script queued beforehand with `At`.
class MainMenuTest : public FrontendTest::MenuFixture {};

// Fields of the button table: Pokračovať, Začať, Nahrať, Uložiť, Nastavenie, Autori, Odísť,
// Viac hráčov.
TEST_F(MainMenuTest, TheMainButtonsFollowTheGameAndTheNetwork) {
    struct Case {
        bool network, scenario;
        const char* enabled;
    };
    // One character per button in the order listed above, 1 for enabled. Without a game or a
    // network, "01101111" switches off the first and fourth, as there is nothing to continue or
    // save. A network session also switches off starting and loading, and saving stays off even
    // with a game: "10001111".
    const Case cases[] = {
        {false, false, "01101111"},
        {false, true, "11111111"},
        {true, false, "00001111"},
        {true, true, "10001111"},
    };
    for (const Case& c : cases) {
        network = c.network;
        scenario = c.scenario;
        menu->Show(mpMain);
        // Checked before any tick, so Show itself has to set the buttons; the same check after the
        // tick proves that the regular update agrees with it.
        EXPECT_EQ(EnabledButtons(), c.enabled) << "shown: network " << c.network << ", game " << c.scenario;
        h.Tick();
        EXPECT_EQ(EnabledButtons(), c.enabled) << "each tick: network " << c.network << ", game " << c.scenario;
        // Captions are held in code page 1250, where ť is one byte instead of the two of UTF-8, so
        // the expected text is converted before comparing.
        EXPECT_EQ(menu->MultiplayerButton->MenuCaption,
                  Platform::Utf8ToCp1250(c.network && c.scenario ? "Odpojiť" : "Viac hráčov"));
        menu->HideMenu();
    }
}

TEST_F(MainMenuTest, EscapeGoesBackToTheGameOnlyWhenThereIsOne) {
    menu->Show(mpMain);
    h.Tick();
    h.KeyDown(Platform::VK_ESCAPE);
    EXPECT_TRUE(menu->IsVisible()) << "no game to go back to";
    EXPECT_TRUE(calls.empty());

    // The game appears while the menu is already open. The tick comes before the key because the
    // buttons take up a changed game state on a tick.
    scenario = true;
    h.Tick();
    h.KeyDown(Platform::VK_ESCAPE);
    EXPECT_FALSE(menu->IsVisible());
    EXPECT_EQ(calls, std::vector<std::string>{"activate"});
    EXPECT_EQ(menu->Sprites[0], nullptr) << "the hidden menu holds no pictures";

    // On a sub-page the main buttons are disabled, so Escape does nothing there either.
    menu->Show(mpMain);
    Click(menu->SettingsButton);
    h.KeyDown(Platform::VK_ESCAPE);
    EXPECT_TRUE(menu->IsVisible());
    EXPECT_EQ(menu->Page, mpSettings);
}

TEST_F(MainMenuTest, TheHoverBeamPointsAtTheButtonAndItsSoundPlaysOncePerChange) {
    OpenSound();
    // The expected counts below add up from 1 to 3 because each new play takes another track while
    // the earlier ones still sound. The checks hold only as long as no earlier play has run out.
    Astreams::TAudioStream* hover = Data2::GlobalData->Sounds[4];
    ASSERT_TRUE(hover);
    menu->Show(mpMain);
    h.Tick();
    Render();
    Shot("menu-main");
    EXPECT_EQ(EffectTracksPlaying(hover), 0);

    Hover(menu->StartButton);
    Render();
    Shot("menu-main-hover");
    EXPECT_EQ(EffectTracksPlaying(hover), 1);
    // Between the orb and the button the beam lights the wall.
    h.MoveMouse(menu->StartButton->X + 5, menu->StartButton->Y + 5);
    Render();
    Render();
    EXPECT_EQ(EffectTracksPlaying(hover), 1) << "the same button again: no new sound";

    Hover(menu->LoadButton);
    Render();
    EXPECT_EQ(EffectTracksPlaying(hover), 2) << "another button";
    // Leaving all buttons has to be drawn once before the return; that frame makes the menu forget
    // the Load button, so that coming back to it counts as a change.
    h.MoveMouse(300, 300);
    Render();
    Hover(menu->LoadButton);
    Render();
    EXPECT_EQ(EffectTracksPlaying(hover), 3) << "back on a button after leaving them all";
    // A disabled button has no hover.
    Hover(menu->ContinueButton);
    Render();
    EXPECT_EQ(EffectTracksPlaying(hover), 3);
}

TEST_F(MainMenuTest, TheHoverMarkerMovesDownWithTheButton) {
    // Hover y is the button's top + 30; the marker's hot spot is at 60 + (y - 140) / 28.
    struct Case {
        TMenuButton* TMainMenu::*button;
        int markerY;
    };
    // By the formula above, marker y 60 stands for a hover y of 140 to 167, and 73 for 504 to 531,
    // since (504 - 140) / 28 = 13. A changed button position can therefore need a new number here.
    const Case cases[] = {{&TMainMenu::StartButton, 60},   {&TMainMenu::SettingsButton, 69},
                          {&TMainMenu::QuitButton, 73},    {&TMainMenu::MultiplayerButton, 64},
                          {&TMainMenu::CreditsButton, 71}, {&TMainMenu::LoadButton, 66}};
    scenario = true;
    menu->Show(mpMain);
    h.Tick();
    Gfx::TSprite* marker = menu->Sprites[3];
    ASSERT_TRUE(marker);
    for (const Case& c : cases) {
        Hover(menu->*c.button);
        Render();
        // The same pixel is read with the button hovered and again with the mouse away at (100,
        // 590). The second reading is the baseline, so no exact marker colour is needed.
        const uint32_t centre = PixelAt(308, c.markerY);
        h.MoveMouse(100, 590);
        Render();
        EXPECT_NE(centre, PixelAt(308, c.markerY)) << "the marker at y " << c.markerY;
    }
}

TEST_F(MainMenuTest, TheVersionLineShowsOnEveryPage) {
    // A fixed date in the layout of `__DATE__`, which pads a one-digit day with a space, keeps the
    // text the same in every build.
    menu->BuildDate = "Mar  7 2024";
    // Counts the pixels in a box of 110 by 15 whose red and blue both lie between 0x98 and 0xA8.
    // Green is not looked at. More than 20 such pixels count as the line being drawn.
    auto versionInk = [this] {
        int ink = 0;
        for (int y = 530; y < 545; ++y)
            for (int x = 30; x < 140; ++x) {
                const uint32_t p = PixelAt(x, y);
                if (((p >> 16) & 0xFF) >= 0x98 && ((p >> 16) & 0xFF) <= 0xA8 && (p & 0xFF) >= 0x98 && (p & 0xFF) <= 0xA8)
                    ++ink;
            }
        return ink;
    };
    scenario = true;
    for (int page : {int(mpMain), int(mpSave), int(mpLoad), int(mpSettings)}) {
        menu->Show(page);
        h.Tick();
        Render();
        EXPECT_GT(versionInk(), 20) << "page " << page;
        if (page == mpMain) Shot("menu-version");
        menu->HideMenu();
    }
}

TEST_F(MainMenuTest, StartingTheCampaignLoadsOnTheWorkerAndSavesAndStartsOnTheMainThread) {
    menu->Show(mpMain);
    h.Tick();
    Render();
    Click(menu->StartButton);
    const std::string first = Data2::GlobalData->Campaign.Names[0];
    // The order matters: the scenario must be loaded before its mission-start save can be made,
    // and the game is activated last. The 1 after the file name is the mission number.
    EXPECT_EQ(calls, (std::vector<std::string>{"load scenario " + first + " 1", "mission-start save", "start game",
                                               "activate"}));
    const auto main = std::this_thread::get_id();
    // An ASSERT, since the lines below index into `threads` and must not run if a call is missing.
    ASSERT_EQ(threads.size(), 4u);
    EXPECT_NE(threads[0], main) << "the scenario loads behind the loading screen";
    EXPECT_EQ(threads[1], main) << "the picture of the save is taken on the main thread";
    EXPECT_EQ(threads[2], main);
    EXPECT_FALSE(menu->IsVisible());
    EXPECT_FALSE(LoadingScreen->IsVisible());
}

TEST_F(MainMenuTest, AFailedCampaignStartComesBackToTheMenuWithAMessage) {
    failLoad = true;
    menu->Show(mpMain);
    h.Tick();
    EXPECT_EQ(TestSupport::MessageOf([&] { menu->StartCampaign(); }), "Error creating game!");
    EXPECT_TRUE(menu->IsVisible());
    EXPECT_EQ(menu->Page, mpMain);
    EXPECT_TRUE(menu->Sprites[0]) << "the menu holds its pictures again";
    // The load is the one entry: after it fails there is no mission-start save, no start and no
    // activation.
    EXPECT_EQ(calls, (std::vector<std::string>{"load scenario " + std::string(Data2::GlobalData->Campaign.Names[0]) +
                                               " 1"}));
    EXPECT_EQ(h.app->TicksPerSecond, 100);

    // A session that cannot start games fails the same way.
    failLoad = false;
    MenuSession.StartGame = nullptr;
    EXPECT_EQ(TestSupport::MessageOf([&] { menu->StartCampaign(); }), "Error creating game!");
    EXPECT_TRUE(menu->IsVisible());
}

TEST_F(MainMenuTest, TheLoadingScreenShowsItsPictureWhileTheJobRuns) {
    // Set by the script on the calling thread and polled by the job on the worker, hence atomic.
    // The script has to be queued before RunMethod, which does not return until the job sees the
    // flag.
    std::atomic<bool> release{false};
    bool shown = false;
    At(300, [&] {
        shown = LoadingScreen->IsVisible();
        Render();
        Shot("loading-screen");
        release = true;
    });
    LoadingScreen->RunMethod([&] {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    EXPECT_TRUE(shown);
    // The main data's loading picture fills the screen: its pixels, not the black of a clear.
    EXPECT_NE(PixelAt(400, 300), 0u);
    EXPECT_NE(PixelAt(100, 500), 0u);
}

TEST_F(MainMenuTest, TheCreditsRunInPlaceOfTheMenuAndItComesBack) {
    menu->Show(mpMain);
    h.Tick();
    bool creditsShown = false;
    // Queued before the click, because the click returns only once the credits are over. Escape is
    // posted as a message so that the credits' own loop picks it up after this function has
    // returned.
    At(500, [&] {
        // The menu creates the credits window itself, so the test finds it by type among the
        // system's windows.
        for (DXWin::TDXWindow* w : h.system->Windows)
            if (dynamic_cast<TCreditsWindow*>(w) && w->IsVisible()) creditsShown = true;
        EXPECT_FALSE(menu->IsVisible());
        h.backend->PostMessage(Platform::WM_KEYDOWN, Platform::VK_ESCAPE, 0);
    });
    const int windows = h.system->Windows.Count();
    Click(menu->CreditsButton);
    EXPECT_TRUE(creditsShown);
    EXPECT_TRUE(menu->IsVisible());
    EXPECT_EQ(menu->Page, mpMain);
    EXPECT_EQ(h.system->Windows.Count(), windows) << "the credits window is gone";
}

TEST_F(MainMenuTest, QuitEndsTheProgram) {
    menu->Show(mpMain);
    h.Tick();
    Click(menu->QuitButton);
    EXPECT_TRUE(h.app->Quitting);
}

TEST_F(MainMenuTest, CancelGoesBackWhereTheMenuWasOpenedFrom) {
    scenario = true;
    // Opened on the save page from the game: cancel returns to the game.
    menu->Show(mpSave);
    h.Tick();
    EXPECT_EQ(menu->Page, mpSave);
    EXPECT_TRUE(menu->PageGroups[mpSave]->IsVisible());
    Click(menu->SaveCancelButton);
    EXPECT_FALSE(menu->IsVisible());
    EXPECT_EQ(calls, std::vector<std::string>{"activate"});

    // Opened on page 0, then the save page: cancel returns to page 0.
    calls.clear();
    // Shown a second time, now from the main page: the way in decides where cancel leads, so the
    // same button that returned to the game above must stay in the menu here.
    menu->Show(mpMain);
    h.Tick();
    Click(menu->SaveButton);
    EXPECT_EQ(menu->Page, mpSave);
    EXPECT_EQ(EnabledButtons(), "00000000") << "the main column is disabled under a sub-page";
    EXPECT_TRUE(menu->SaveButton->Hint.empty());
    Click(menu->SaveCancelButton);
    EXPECT_TRUE(menu->IsVisible());
    EXPECT_EQ(menu->Page, mpMain);
    EXPECT_FALSE(menu->PageGroups[mpSave]->IsVisible());
    EXPECT_TRUE(calls.empty());
    h.Tick();
    EXPECT_EQ(EnabledButtons(), "11111111");
}

TEST_F(MainMenuTest, TheOpenPagesButtonKeepsItsHoverLookAcrossADisplayChange) {
    menu->Show(mpSettings);
    h.Tick();
    Gfx::TFont* hoverFont = menu->Fonts[2];
    // The button of the open page is disabled, so its hover look has to sit in the font for the
    // disabled state.
    EXPECT_EQ(menu->SettingsButton->DisabledFont, hoverFont);
    EXPECT_EQ(menu->SettingsButton->NormalFont, nullptr);
    menu->ReleaseSurfaces();
    EXPECT_FALSE(menu->ThumbnailSurface);
    menu->RestoreSurfaces();
    EXPECT_TRUE(menu->ThumbnailSurface);
    // Compared with `menu->Fonts[2]` read anew, not with `hoverFont`, since releasing and
    // restoring may have replaced the font objects.
    EXPECT_EQ(menu->SettingsButton->DisabledFont, menu->Fonts[2]);
    EXPECT_EQ(menu->SettingsButton->NormalFont, nullptr);
    EXPECT_EQ(menu->LoadButton->NormalFont, menu->Fonts[3]);
    menu->ReloadSurfaces();
    EXPECT_TRUE(menu->ThumbnailSurface);
}

TEST(RowFrame, AHotRowPulsesAndTheSelectedOneIsSteady) {
    // The colour climbs from 0x7F to 0xBF over 64 counts and falls back over the next 64. Count
    // 100 is 28 short of 128, so each channel is 0x7F + 28 = 0x9B; count 192 leaves the remainder
    // 64 and gives the peak again.
    EXPECT_EQ(HotRowColor(0), 0x7F7F7Fu);
    EXPECT_EQ(HotRowColor(64), 0xBFBFBFu);
    EXPECT_EQ(HotRowColor(100), 0x9B9B9Bu);
    EXPECT_EQ(HotRowColor(128 + 64), 0xBFBFBFu);
    EXPECT_EQ(HotRowColor(-1), 0x7E7E7Eu) << "the remainder keeps the sign of the count";
}

}  // namespace
