// The whole game headless on the sample data, as a newcomer runs it: the intro videos, the loading
// screen, the main menu; "Začať" loads the campaign's first mission behind the loading screen and
// starts it after its briefing; back in the menu from the game, "Odísť" ends the program after a
// full shutdown.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "engine/window_system.h"
#include "frontend/loading_screen.h"
#include "frontend/main_menu.h"
#include "platform/messages.h"
#include "session/game.h"
#include "session/support/start_up_fixture.h"
#include "widgets/briefing.h"
#include "widgets/sprite_button.h"

using namespace Main;

namespace {

class WholeGame : public SessionTest::StartUp {
protected:
    // One idle pass of the message loop: the clock moves a tick on, then the script's next step
    // runs once its condition holds.
    struct Step {
        std::string name;
        std::function<bool()> ready;
        std::function<void()> act;
    };
    void Play(std::vector<Step> script) {
        size_t next = 0;
        int passes = 0;
        backend_->SetIdleHandler([&] {
            clock_.Advance(10);
            // Nothing may hang: a script that stalls ends the program and the test says where.
            if (++passes > 200000 && !application_.Quitting) {
                ADD_FAILURE() << "stalled before: " << (next < script.size() ? script[next].name : "the end");
                application_.Quit();
            }
            if (next < script.size() && script[next].ready()) {
                done.push_back(script[next].name);
                script[next++].act();
            }
        });
        EXPECT_EQ(RunGame(nullptr, Platform::ShowCommand::Normal), 0);
        backend_->SetIdleHandler(nullptr);
    }
    void ClickOn(DXWin::TDXControl* c) {
        const TRect r = c->GetScreenRect();
        const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        backend_->GetWindow().SetCursorPosition(x, y);
        backend_->InjectMessage(Platform::WM_MOUSEMOVE, 0, Platform::MakeLParam(x, y));
        backend_->InjectMessage(Platform::WM_LBUTTONDOWN, Platform::MK_LBUTTON, Platform::MakeLParam(x, y));
        backend_->InjectMessage(Platform::WM_LBUTTONUP, 0, Platform::MakeLParam(x, y));
    }
    template <class T>
    T* Shown() {
        if (!DXWin::WindowSystem) return nullptr;
        for (DXWin::TDXWindow* w : DXWin::WindowSystem->Windows)
            if (auto* t = dynamic_cast<T*>(w); t && t->IsVisible()) return t;
        return nullptr;
    }
    std::vector<std::string> done;
};

TEST_F(WholeGame, IntroMenuCampaignAndQuit) {
    UseData(TestSupport::SampleDataFolder());
    int videoPictures = 0;
    std::string mission;
    Play({
        {"the intro plays", [] { return VideoWindow && VideoWindow->Playing && VideoWindow->Graph; },
         [&] { videoPictures = 1; }},
        // A click skips the first video; the other two play to their ends.
        {"skip the first video", [] { return VideoWindow->Playing && VideoWindow->FileName.find("intro1") != std::string::npos; },
         [&] { ClickOn(VideoWindow); }},
        {"the menu opens", [] { return MainMenu && MainMenu->IsVisible() && Game; }, [] {}},
        {"Začať", [] { return MainMenu->StartButton->IsEnabled(); }, [&] { ClickOn(MainMenu->StartButton); }},
        {"the briefing of mission 1", [&] { return Shown<TScenarioBookWindow>() != nullptr; },
         [&] {
             mission = Game && Game->Scenario ? std::to_string(Game->Mission) : "none";
             backend_->InjectMessage(Platform::WM_CHAR, 27, 0);
         }},
        // Back to the menu as the in-game menu key does.
        {"the game runs", [] { return Game->Active && !MainMenu->IsVisible(); }, [] { Game->ReturnToMainMenu(0); }},
        {"the menu again, with the game to go back to", [] { return MainMenu->IsVisible(); },
         [&] { EXPECT_TRUE(MainMenu->ContinueButton->IsEnabled()); }},
        {"Odísť", [] { return MainMenu->QuitButton->IsEnabled(); }, [&] { ClickOn(MainMenu->QuitButton); }},
    });
    const std::vector<std::string> expected = {"the intro plays",
                                               "skip the first video",
                                               "the menu opens",
                                               "Začať",
                                               "the briefing of mission 1",
                                               "the game runs",
                                               "the menu again, with the game to go back to",
                                               "Odísť"};
    EXPECT_EQ(done, expected);
    EXPECT_EQ(mission, "1");
    EXPECT_TRUE(backend_->ShownMessages().empty()) << backend_->ShownMessages().front().text;
    EXPECT_EQ(Game, nullptr) << "shut down in full";
}

}  // namespace
