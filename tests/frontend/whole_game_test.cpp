// The whole game headless on the sample data, as a newcomer runs it: the intro videos, the loading
// screen, the main menu; "Začať" loads the campaign's first mission behind the loading screen and
// starts it after its briefing; back in the menu from the game, "Odísť" ends the program after a
// full shutdown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "frontend/loading_screen.h"
#include "frontend/main_menu.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "session/game.h"
#include "session/talk_dialog.h"
#include "support/played_game.h"
#include "widgets/briefing.h"
#include "widgets/sprite_button.h"

using namespace Main;

namespace {

class WholeGame : public FrontendTest::PlayedGame {};

TEST_F(WholeGame, IntroMenuCampaignAndQuit) {
    UseData(TestSupport::SampleDataFolder());
    std::string mission, talk;
    Play({
        {"the intro plays", [] { return VideoWindow && VideoWindow->Playing && VideoWindow->Graph; }, [] {}},
        // A click skips the first video; the other two play to their ends.
        {"skip the first video", [] { return VideoWindow->Playing && VideoWindow->FileName.find("intro1") != std::string::npos; },
         [&] { ClickOn(VideoWindow); }},
        {"the menu opens", [] { return MainMenu && MainMenu->IsVisible() && Game; }, [] {}},
        {"Začať", [] { return MainMenu->StartButton->IsEnabled(); }, [&] { ClickOn(MainMenu->StartButton); }},
        {"the briefing of mission 1", [&] { return Shown<TScenarioBookWindow>() != nullptr; },
         [&] {
             mission = Game && Game->Scenario ? std::to_string(Game->Mission) : "none";
             Key(Platform::VK_ESCAPE, 27);
         }},
        // The mission's scripts open with Boris's order; a click on the page goes on.
        {"the opening talk page", [] { return Game->TalkDialog && Game->TalkDialog->IsVisible(); },
         [&] { talk = Game->TalkDialog->SpeakerName; }},
        {"the page unrolled", Frames(60),
         [&] {
             Shot("whole-game-talk");
             ClickOn(Game->TalkDialog);
         }},
        // Until it has rolled up, the closed page still takes the clicks.
        {"the page answered", [&] { return !Game->TalkDialog && !Shown<TTalkDialog>(); }, [] {}},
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
                                               "the opening talk page",
                                               "the page unrolled",
                                               "the page answered",
                                               "the game runs",
                                               "the menu again, with the game to go back to",
                                               "Odísť"};
    EXPECT_EQ(done, expected);
    EXPECT_EQ(mission, "1");
    EXPECT_EQ(talk, Platform::Utf8ToCp1250("Boris Železný"));
    EXPECT_TRUE(backend_->ShownMessages().empty()) << backend_->ShownMessages().front().text;
    EXPECT_EQ(Game, nullptr) << "shut down in full";
}

}  // namespace
