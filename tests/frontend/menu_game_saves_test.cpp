// The save and load pages with the real game session, played headless on the sample data as a
// player does it: the campaign's first mission is started from the menu, the menu is opened on
// the save page from the game (the picture of the game taken on the main thread as it opens), the
// game is saved into the new position, played on, and loaded back from the load page, whose row
// shows the save's date. A campaign whose first mission cannot be loaded brings the player back
// to the menu with a message.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>

#include "common/test_video.h"
#include "definitions/global_data.h"
#include "engine/d3d_framework.h"
#include "engine/graphics_state.h"
#include "engine/list_box.h"
#include "foundation/sub_stream.h"
#include "frontend/main_menu.h"
#include "frontend/save_game_list.h"
#include "platform/files.h"
#include "session/game.h"
#include "session/save_header.h"
#include "support/played_game.h"
#include "widgets/briefing.h"
#include "widgets/sprite_button.h"
#include "world/player.h"
#include "world/scenario.h"

using namespace Main;

namespace {

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00;

class MenuGameSaves : public FrontendTest::PlayedGame {
protected:
    // The game's screen painted in three fields, so that the picture of a save shows which
    // part of the screen went where: red top left, blue top right, green below.
    static void PaintGameScreen() {
        Platform::Surface& back = *D3DFrame::D3DFramework->GetBackBuffer();
        auto fill = [&](TRect r, uint32_t rgb) {
            Platform::BltFx fx;
            fx.fillColor = Gfx::RGBToDisplayColor(rgb);
            back.Blt(&r, nullptr, nullptr, Platform::BLT_COLORFILL, &fx);
        };
        fill(TRect{0, 0, 400, 300}, kRed);
        fill(TRect{400, 0, 800, 300}, kBlue);
        fill(TRect{0, 300, 800, 600}, kGreen);
    }
    static uint32_t ThumbnailRGB(const uint8_t* thumbnail, int x, int y) {
        uint16_t p = 0;
        std::memcpy(&p, thumbnail + y * kThumbnailPitch + x * 2, 2);
        return TestSupport::RGBOf565(p) & 0xF8FCF8;
    }
    static void ExpectGamePicture(const uint8_t* thumbnail, const char* what) {
        EXPECT_EQ(ThumbnailRGB(thumbnail, 10, 10), kRed & 0xF8FCF8) << what;
        EXPECT_EQ(ThumbnailRGB(thumbnail, 120, 10), kBlue & 0xF8FCF8) << what;
        EXPECT_EQ(ThumbnailRGB(thumbnail, 65, 90), kGreen & 0xF8FCF8) << what;
    }
    static int RowOf(const std::string& fileName) {
        for (int row = 0; row < MainMenu->LoadListBox->ItemCount; ++row) {
            const int item = MainMenu->RowToItem(row);
            if (item >= 0 && MainMenu->SaveList[item]->FileName == fileName) return row;
        }
        return -1;
    }
    void ClickRow(DXWin::TDXListBox* list, int row) {
        const TRect r = list->GetScreenRect();
        ClickAt(r.left + 100, r.top + row * 66 + 30);
    }
    // What the session's players hold, to see a load put it back.
    static int32_t HumanGold() { return Game->Scenario->Players[1]->Gold; }
};

TEST_F(MenuGameSaves, ASaveFromTheSavePageLoadsBackFromTheLoadPage) {
    std::string saves;
    int32_t savedGold = -1;
    Play({
        {"the menu opens", [] { return MainMenu && MainMenu->IsVisible() && MainMenu->StartButton->IsEnabled(); },
         [&] {
             saves = GameSettings.SaveFolder;
             ClickOn(MainMenu->StartButton);
         }},
        {"the briefing", [&] { return Shown<TScenarioBookWindow>() != nullptr; }, [&] { Key(Platform::VK_ESCAPE, 27); }},
        // The save key of the game: the menu opens on its save page, taking the picture first.
        {"the game runs", [] { return Game->Active && !MainMenu->IsVisible(); },
         [&] {
             PaintGameScreen();
             Game->ReturnToMainMenu(mpSave);
         }},
        {"the save page", [] { return MainMenu->IsVisible() && MainMenu->Page == mpSave; },
         [&] {
             ExpectGamePicture(MainMenu->Thumbnail, "the menu's picture of the game");
             // The mission start took slot 1: the new position is 00, the first row, selected.
             EXPECT_EQ(MainMenu->GetSaveFileName(-1), "00.sav");
             EXPECT_EQ(MainMenu->SaveListBox->Selected, 0);
             EXPECT_EQ(MainMenu->RowToItem(0), -1);
         }},
        {"the save page drawn", Frames(2),
         [&] {
             Shot("played-save-page");
             ClickOn(MainMenu->SaveConfirmButton);
         }},
        {"back in the game", [] { return Game->Active && !MainMenu->IsVisible(); },
         [&] {
             savedGold = HumanGold();
             Game->Scenario->Players[1]->Gold = savedGold + 1000;
             Game->ReturnToMainMenu(mpLoad);
         }},
        {"the load page", [] { return MainMenu->IsVisible() && MainMenu->Page == mpLoad; },
         [&] {
             const int row = RowOf("00.sav");
             ASSERT_GE(row, 0);
             ClickRow(MainMenu->LoadListBox, row);
         }},
        {"the save chosen", Frames(2),
         [&] {
             const int row = RowOf("00.sav");
             EXPECT_EQ(MainMenu->LoadListBox->Selected, row);
             const TSaveGame& save = *MainMenu->SaveList[MainMenu->RowToItem(row)];
             // The row's date is the file's: written just now, in the United States style.
             struct stat info {};
             ASSERT_EQ(stat((saves + "00.sav").c_str(), &info), 0);
             EXPECT_EQ(save.FileTime, int64_t(info.st_mtime));
             EXPECT_LE(std::abs(int64_t(std::time(nullptr)) - save.FileTime), 600);
             EXPECT_TRUE(std::regex_match(SaveTimeText(save.FileTime),
                                          std::regex(R"(\d{1,2}/\d{1,2}/\d{4}  \d{1,2}:\d\d:\d\d [AP]M)")))
                 << SaveTimeText(save.FileTime);
             EXPECT_EQ(save.Header.Mission, 1);
             EXPECT_EQ(save.Header.Gold, savedGold);
             EXPECT_EQ(save.MissionStart, 0);
             ExpectGamePicture(save.Header.Thumbnail, "the save's picture");
             Shot("played-load-page");
             ClickOn(MainMenu->LoadConfirmButton);
         }},
        {"the saved game again", [] { return Game->Active && !MainMenu->IsVisible() && !LoadingScreen->IsVisible(); },
         [&] {
             EXPECT_EQ(HumanGold(), savedGold) << "the game as it was saved";
             EXPECT_EQ(Game->Mission, 1);
             Game->ReturnToMainMenu(mpMain);
         }},
        {"Odísť", [] { return MainMenu->IsVisible() && MainMenu->QuitButton->IsEnabled(); },
         [&] { ClickOn(MainMenu->QuitButton); }},
    });
    EXPECT_EQ(done.size(), 10u) << done.back();
    EXPECT_TRUE(backend_->ShownMessages().empty()) << backend_->ShownMessages().front().text;
    // The file on disk holds the picture too, as the next start of the game lists it.
    TSaveHeader header;
    Data::TCryptoStream file(saves + "00.sav", Platform::FileMode::OpenRead);
    header.LoadFromStream(file);
    ExpectGamePicture(header.Thumbnail, "the file's picture");
}

TEST_F(MenuGameSaves, ACampaignWhoseFirstMissionCannotLoadComesBackToTheMenuWithAMessage) {
    std::string message;
    Play({
        {"the menu opens", [] { return MainMenu && MainMenu->IsVisible() && MainMenu->StartButton->IsEnabled(); },
         [&] {
             std::snprintf(Data2::GlobalData->Campaign.Names[0], sizeof Data2::GlobalData->Campaign.Names[0], "chyba.scn");
             ClickOn(MainMenu->StartButton);
         }},
        {"the menu again", [&] { return !backend_->ShownMessages().empty(); },
         [&] {
             message = backend_->ShownMessages().front().text;
             EXPECT_TRUE(MainMenu->IsVisible());
             EXPECT_EQ(MainMenu->Page, mpMain);
             EXPECT_FALSE(MainMenu->ContinueButton->IsEnabled()) << "no game to go back to";
             EXPECT_TRUE(MainMenu->StartButton->IsEnabled());
             EXPECT_FALSE(LoadingScreen->IsVisible());
         }},
        {"the menu drawn", Frames(2),
         [&] {
             Shot("played-campaign-failed");
             ClickOn(MainMenu->QuitButton);
         }},
    });
    EXPECT_EQ(done.size(), 3u);
    EXPECT_EQ(message, "Error creating game!");
}

}  // namespace
