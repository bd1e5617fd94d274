// The save, load and settings pages of the main menu on the sample data, driven headless by
// clicks and keys: rows and their pictures, saving into a new position or a slot, loading
// (a mission-start save begins the mission anew), deleting, the buttons' rules, the menu's own
// picture of the game; the settings' live previews, confirming and cancelling. Pictures of each
// page go to build/frontend-shots.
#include <gtest/gtest.h>
#include <utime.h>

#include <cstring>
#include <string>

#include "common/error_message.h"
#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "engine/d3d_framework.h"
#include "engine/dx_group.h"
#include "engine/list_box.h"
#include "engine/window_system.h"
#include "foundation/sub_stream.h"
#include "frontend/loading_screen.h"
#include "frontend/menu_session.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/ini.h"
#include "platform/messages.h"
#include "services/game_settings.h"
#include "sound/audio_list.h"
#include "support/menu_fixture.h"
#include "widgets/sprite_button.h"

using namespace Main;

namespace {

// Drives the save, load and settings pages through the same fixture as the main menu: save files
// are written to the settings' save folder, a page is shown, rows, buttons and sliders are worked,
// and the outcome is read from the menu, the recorded session calls, the sound tracks and the
// disk. Every save gets a picture of a single colour, so one pixel on the screen tells which save
// is shown. The session's save and load calls are only recorded, so the files in the folder are
// those the tests write themselves. A list is read when its page is shown, so the files must be
// there before Show.
constexpr uint16_t kRed565 = 0xF800, kGreen565 = 0x07E0;

// Adds to the menu fixture the writing of saves with a chosen time and picture, the reading of the
// picture shown, and the choosing of a row by a click.
class MenuPages : public FrontendTest::MenuFixture {
protected:
    // A save whose picture is filled with one colour.
    void WriteSave(const std::string& name, int32_t mission, int32_t round, bool missionStart, int64_t time,
                   uint16_t colour) {
        TSaveHeader header;
        header.Mission = mission;
        std::snprintf(header.ScenarioName, kSaveTitleSize, "%s", missionStart ? "Hrad na hranici" : "Brod cez rieku");
        header.Round = round;
        header.Gold = 250 + round;
        header.MissionStart = missionStart ? 1 : 0;
        // Each pixel is two bytes, so the loop steps by 2 and copies the colour over the whole
        // picture.
        for (int i = 0; i < kThumbnailBytes; i += 2) std::memcpy(header.Thumbnail + i, &colour, 2);
        const std::string path = GameSettings.SaveFolder + name;
        {
            // The block closes the stream before the file's time is set; a write on closing would
            // otherwise replace that time with the present one.
            Data::TCryptoStream s(path, Platform::FileMode::Create);
            header.SaveToStream(s);
        }
        // Seconds since 1970, used for both access and modification. The lists are sorted by it
        // with the newest first, so the tests fix the row order through this value: times 3000,
        // 2000 and 1000 give three rows in that order.
        utimbuf t{time_t(time), time_t(time)};
        utime(path.c_str(), &t);
    }
    // The picture shown at (261, 73): its colour in the middle.
    uint16_t Picture() {
        // Draws first, since the pixel comes from the back buffer and would otherwise show the
        // frame before the last change. The point (326, 123) is 65 right of and 50 below the
        // picture's corner.
        Render();
        uint16_t p = 0;
        std::memcpy(&p, display->Framework().GetBackBuffer()->PixelAt(326, 123), 2);
        return p;
    }
    void SelectRow(DXWin::TDXListBox* list, int row) {
        const TRect r = list->GetScreenRect();
        // Rows are 66 pixels high and 30 lands inside one: row 2 is clicked 162 below the list's
        // top. This holds for a list that is not scrolled. The tick afterwards lets the buttons
        // follow the new selection.
        h.ClickAt(r.left + 100, r.top + row * 66 + 30);
        h.Tick();
    }
    bool Enabled(TMenuButton* b) { return b->IsEnabled(); }
};

TEST_F(MenuPages, AnEmptyFolderOffersOnlyTheNewPositionWithThePictureOfTheGame) {
    scenario = true;
    // The game on screen: the picture the menu takes when it opens from the game.
    Platform::BltFx fx;
    fx.fillColor = kGreen565;
    display->Framework().GetBackBuffer()->Blt(nullptr, nullptr, nullptr, Platform::BLT_COLORFILL, &fx);
    // The picture has to be taken while the green game screen is still in the back buffer; once
    // the menu has been drawn, it would show the menu.
    menu->CaptureThumbnail();
    menu->Show(mpMain);
    Click(menu->SaveButton);
    // The one row is the new position, which exists without a file. Its slot 0 becomes the name
    // 00.sav in the call below.
    EXPECT_EQ(menu->SaveListBox->ItemCount, 1);
    EXPECT_EQ(menu->FirstFreeSlot, 0);
    EXPECT_TRUE(Enabled(menu->SaveConfirmButton));
    EXPECT_FALSE(Enabled(menu->SaveDeleteButton)) << "the new position cannot be deleted";
    EXPECT_EQ(Picture(), kGreen565);
    Shot("menu-save-empty");
    Click(menu->SaveConfirmButton);
    EXPECT_EQ(calls, (std::vector<std::string>{"save 00.sav", "activate"}));
    EXPECT_FALSE(menu->IsVisible());

    menu->Show(mpLoad);
    // The save above was only recorded and left no file, and the load page has no row for a new
    // position, so its list is empty and both buttons are off.
    EXPECT_EQ(menu->LoadListBox->ItemCount, 0);
    EXPECT_FALSE(Enabled(menu->LoadConfirmButton));
    EXPECT_FALSE(Enabled(menu->LoadDeleteButton));
}

TEST_F(MenuPages, SaveRowsMapToTheListAfterTheNewPositionAndMissionStartsStayUntouched) {
    scenario = true;
    // The three names take slots 0, 2 and 5. With the new position in row 0, the saves follow by
    // time, so row 1 is item 0, row 2 item 1 and row 3 item 2.
    WriteSave("autosave.sav", 2, 9, false, 3000, kRed565);
    WriteSave("auto02.sav", 2, 1, true, 2000, kGreen565);
    WriteSave("05.sav", 1, 14, false, 1000, 0x001F);
    menu->Show(mpSave);
    h.Tick();
    // Slots 0 (autosave) and 2 (the mission start) are taken: the new position is 01.
    EXPECT_EQ(menu->FirstFreeSlot, 1);
    // Item -1 stands for the new position, whose name is made from the first free slot.
    EXPECT_EQ(menu->GetSaveFileName(-1), "01.sav");
    ASSERT_EQ(menu->SaveListBox->ItemCount, 4);
    Render();
    Shot("menu-save");
    struct Row {
        int row;
        bool confirm, remove;
        uint16_t picture;
        const char* file;
    };
    const Row rows[] = {
        {1, true, true, kRed565, "autosave.sav"},
        {2, false, false, kGreen565, "auto02.sav"},  // a mission start: neither overwritten nor deleted
        {3, true, true, 0x001F, "05.sav"},
    };
    for (const Row& r : rows) {
        SelectRow(menu->SaveListBox, r.row);
        EXPECT_EQ(menu->SaveListBox->Selected, r.row);
        // Only the mission start counts as an auto-save row here. The file autosave.sav is an
        // ordinary save in spite of its name and may be overwritten and deleted.
        EXPECT_EQ(menu->IsAutoSaveRow(r.row), !r.confirm) << r.file;
        EXPECT_EQ(Enabled(menu->SaveConfirmButton), r.confirm) << r.file;
        EXPECT_EQ(Enabled(menu->SaveDeleteButton), r.remove) << r.file;
        EXPECT_EQ(Picture(), r.picture) << r.file;
        EXPECT_EQ(menu->GetSaveFileName(menu->RowToItem(r.row)), r.file);
    }
    // A double click on an ordinary row saves over it.
    const TRect list = menu->SaveListBox->GetScreenRect();
    // Row 3 lies 3 * 66 + 30 = 228 below the top of the list. The double click does the work of
    // the confirm button, so no further click is needed.
    h.MoveMouse(list.left + 100, list.top + 3 * 66 + 30);
    h.DoubleClick(list.left + 100, list.top + 3 * 66 + 30);
    EXPECT_EQ(calls, (std::vector<std::string>{"save 05.sav", "activate"}));
}

TEST_F(MenuPages, WithAllHundredSlotsTakenRowsMapOneToOne) {
    for (int slot = 0; slot < kSaveSlots; ++slot) {
        char name[16];
        std::snprintf(name, sizeof name, "%02d.sav", slot);
        // Each slot is one second newer than the one before, which puts slot 99 first in the list.
        WriteSave(name, 1, slot, false, 1000 + slot, kRed565);
    }
    scenario = true;
    menu->Show(mpSave);
    // With no slot free there is no row for a new position, so row 0 is item 0 instead of -1 and
    // the count is 100, not 101.
    EXPECT_EQ(menu->FirstFreeSlot, -1);
    EXPECT_EQ(menu->SaveListBox->ItemCount, 100);
    EXPECT_EQ(menu->RowToItem(0), 0);
    EXPECT_EQ(menu->GetSaveFileName(menu->RowToItem(0)), "99.sav") << "newest first";
    EXPECT_TRUE(menu->SaveScrollBar->IsVisible());
}

TEST_F(MenuPages, LoadingResumesASaveAndBeginsAMissionStartAnew) {
    WriteSave("03.sav", 1, 5, false, 2000, kRed565);
    WriteSave("auto01.sav", 1, 1, true, 1000, kGreen565);
    menu->Show(mpMain);
    Click(menu->LoadButton);
    ASSERT_EQ(menu->LoadListBox->ItemCount, 2);
    Render();
    Shot("menu-load");
    EXPECT_TRUE(Enabled(menu->LoadConfirmButton));
    EXPECT_TRUE(Enabled(menu->LoadDeleteButton));
    // No row has been clicked: the page opens with the first one selected, which is the newer
    // 03.sav.
    Click(menu->LoadConfirmButton);
    EXPECT_EQ(calls, (std::vector<std::string>{"load game 03.sav", "activate"}));
    EXPECT_NE(threads[0], std::this_thread::get_id()) << "behind the loading screen";
    EXPECT_FALSE(menu->IsVisible());

    calls.clear();
    menu->Show(mpLoad);
    SelectRow(menu->LoadListBox, 1);
    EXPECT_FALSE(Enabled(menu->LoadDeleteButton)) << "a mission start is not deleted from the list";
    EXPECT_TRUE(Enabled(menu->LoadConfirmButton));
    Click(menu->LoadConfirmButton);
    // A mission start is loaded in the same way, but "start game" follows before the activation;
    // the ordinary save above goes straight from loading to activation.
    EXPECT_EQ(calls, (std::vector<std::string>{"load game auto01.sav", "start game", "activate"}));
}

TEST_F(MenuPages, AFailedLoadComesBackToTheMainPageWithAMessage) {
    WriteSave("03.sav", 1, 5, false, 2000, kRed565);
    failLoad = true;
    menu->Show(mpLoad);
    // LoadSelected is called directly so that its message can be compared here. The menu was
    // opened on the load page, yet a failure leads to the main page.
    EXPECT_EQ(TestSupport::MessageOf([&] { menu->LoadSelected(); }), "Error loading game!");
    EXPECT_TRUE(menu->IsVisible());
    EXPECT_EQ(menu->Page, mpMain);
    EXPECT_EQ(h.app->TicksPerSecond, 100);
    EXPECT_TRUE(menu->Sprites[0]);
}

TEST_F(MenuPages, DeletingRemovesTheFileAndTheRow) {
    scenario = true;
    WriteSave("03.sav", 1, 5, false, 2000, kRed565);
    menu->Show(mpLoad);
    ASSERT_EQ(menu->LoadListBox->ItemCount, 1);
    Click(menu->LoadDeleteButton);
    EXPECT_FALSE(Platform::FileExists(GameSettings.SaveFolder + "03.sav"));
    EXPECT_EQ(menu->LoadListBox->ItemCount, 0);
    EXPECT_EQ(menu->SaveList.Count(), 0);
    // The file, the row and the list entry are gone at once, while the buttons are checked after a
    // tick has brought them up to date.
    h.Tick();
    EXPECT_FALSE(Enabled(menu->LoadConfirmButton));
    EXPECT_FALSE(Enabled(menu->LoadDeleteButton));
    Render();

    // On the save page the new position stays.
    WriteSave("04.sav", 1, 5, false, 2000, kRed565);
    // Showing the save page reads the folder again: the new position and 04.sav make two rows.
    menu->Show(mpSave);
    ASSERT_EQ(menu->SaveListBox->ItemCount, 2);
    SelectRow(menu->SaveListBox, 1);
    Click(menu->SaveDeleteButton);
    EXPECT_EQ(menu->SaveListBox->ItemCount, 1);
    EXPECT_EQ(menu->RowToItem(0), -1);
    h.Tick();
    EXPECT_TRUE(Enabled(menu->SaveConfirmButton));
    EXPECT_FALSE(Enabled(menu->SaveDeleteButton));
}

TEST_F(MenuPages, ThePictureOfTheGameIsTheScreenShrunkAndOnlyTheMainThreadTakesIt) {
    // Left half red, right half green.
    Platform::Surface& back = *display->Framework().GetBackBuffer();
    Platform::BltFx fx;
    fx.fillColor = kRed565;
    // The halves meet at screen x 400, which falls at about column 65 of the picture. Columns 64
    // and 66 are checked on either side and the border column is left out.
    TRect left{0, 0, 400, 600}, right{400, 0, 800, 600};
    back.Blt(&left, nullptr, nullptr, Platform::BLT_COLORFILL, &fx);
    fx.fillColor = kGreen565;
    back.Blt(&right, nullptr, nullptr, Platform::BLT_COLORFILL, &fx);
    menu->CaptureThumbnail();
    auto pixel = [this](int x, int y) {
        uint16_t p = 0;
        std::memcpy(&p, menu->Thumbnail + y * kThumbnailPitch + x * 2, 2);
        return p;
    };
    EXPECT_EQ(pixel(10, 50), kRed565);
    EXPECT_EQ(pixel(120, 50), kGreen565);
    EXPECT_EQ(pixel(64, 99), kRed565);
    EXPECT_EQ(pixel(66, 0), kGreen565);
    // A worker's call leaves the picture alone.
    std::thread worker([this] { std::memset(menu->Thumbnail, 0x55, 10), menu->CaptureThumbnail(); });
    // The join must come before the check, so that the worker has finished with the buffer and its
    // writes can be seen here.
    worker.join();
    // Taking the picture again would have put a byte of the red pixel here, 0x00 or 0xF8, so 0x55
    // shows that the call did nothing.
    EXPECT_EQ(menu->Thumbnail[0], 0x55);
}

// --- the settings page

class SettingsPage : public MenuPages {
protected:
    void Move(TSpriteScrollBar* slider, int value) {
        // Sets an exact value without a mouse drag. UpdatePosition has to follow, as the previews
        // react to it and not to the bare assignment.
        slider->Position = value;
        slider->UpdatePosition(true);
    }
    std::string SettingsFile() {
        auto bytes = folder.ReadBytes("thornvale.ini");
        return std::string(bytes.begin(), bytes.end());
    }
};

TEST_F(SettingsPage, WithoutSoundTheVolumesStayDisabledAndAreKept) {
    // Values other than 0 and 100, because the disabled sliders stand at 0: if confirming copied
    // them, the 70 and 60 would be lost from the settings and the file.
    GameSettings.MusicVolume = 70;
    GameSettings.SFXVolume = 60;
    menu->Show(mpMain);
    Click(menu->SettingsButton);
    for (TSpriteScrollBar* s : {menu->MusicSlider, menu->EffectsSlider, menu->SpeechSlider}) {
        EXPECT_FALSE(s->IsEnabled());
        EXPECT_EQ(s->Position, 0);
    }
    EXPECT_EQ(menu->SpeedSlider->Position, 2);
    EXPECT_EQ(menu->DifficultySlider->Position, 1);
    EXPECT_TRUE(menu->ConfirmEndTurnBox->Checked);
    Render();
    Shot("menu-settings-silent");
    Move(menu->SpeedSlider, 4);
    Click(menu->ConfirmEndTurnBox);
    EXPECT_FALSE(menu->ConfirmEndTurnBox->Checked);
    Click(menu->SettingsConfirmButton);
    EXPECT_EQ(GameSettings.MusicVolume, 70);
    EXPECT_EQ(GameSettings.SFXVolume, 60);
    EXPECT_EQ(GameSettings.MovementSpeed, 4);
    EXPECT_FALSE(GameSettings.ConfirmEndTurn);
    const std::string file = SettingsFile();
    EXPECT_NE(file.find("MusicVolume=70"), std::string::npos) << file;
    EXPECT_NE(file.find("MovementSpeed=4"), std::string::npos) << file;
    EXPECT_NE(file.find("ConfirmEndTurn=0"), std::string::npos) << file;
    EXPECT_EQ(menu->Page, mpMain);
}

TEST_F(SettingsPage, VolumesArePreviewedAsTheyMove) {
    DSFrame::TDSFramework& sound = OpenSound();
    // All volumes start at 0 so that each slider's first move leaves silence, which is what starts
    // the effects and speech previews.
    GameSettings.MusicVolume = 0;
    GameSettings.SFXVolume = 0;
    GameSettings.SpeechVolume = 0;
    menu->Show(mpSettings);
    // The menu music runs on track 0 even at volume 0, so that raising the slider makes it heard.
    ASSERT_TRUE(sound.IsTrackPlaying(0));
    EXPECT_EQ(sound.Track(0).CurrentAudioID, uint32_t(Data2::GlobalData->MusicIDs[0]));
    Move(menu->MusicSlider, 80);
    // The setting itself changes while the slider moves, before anything is confirmed, so
    // cancelling has to restore the old values.
    EXPECT_EQ(GameSettings.MusicVolume, 80);
    EXPECT_EQ(sound.Track(0).Volume, 80);

    // Effects: from 0 upwards the preview plays once, then only its volume follows.
    Move(menu->EffectsSlider, 30);
    ASSERT_TRUE(sound.IsTrackPlaying(1));
    Astreams::TAudioStream* preview = sound.Track(1).Stream;
    EXPECT_EQ(preview, Data2::GlobalData->Sounds[6]);
    Move(menu->EffectsSlider, 60);
    // The same stream on the same track: a move from 30 to 60 changes the volume and does not
    // start the sound again.
    EXPECT_EQ(sound.Track(1).Stream, preview);
    EXPECT_EQ(sound.Track(1).Volume, 60);
    Move(menu->EffectsSlider, 0);
    EXPECT_TRUE(sound.IsTrackPlaying(1)) << "back to 0 while it sounds only lowers it";
    EXPECT_EQ(sound.Track(1).Volume, 0);

    // Speech: the speech list's entry 1, from frame 121250.
    Move(menu->SpeechSlider, 50);
    ASSERT_TRUE(sound.IsTrackPlaying(2));
    EXPECT_EQ(sound.Track(2).CurrentAudioID, 1u);
    // At least the starting frame and not exactly it, since the stream may already have played on
    // by the time it is checked.
    EXPECT_GE(sound.Track(2).Stream->Position(), 121250);

    // The difficulty label follows the slider before anything is confirmed.
    Move(menu->DifficultySlider, 2);
    Render();
    Shot("menu-settings");
    EXPECT_EQ(TMainMenu::DifficultyName(menu->DifficultySlider->Position), Platform::Utf8ToCp1250("Ťažká"));

    // Cancel puts everything back, the music's volume too, and writes nothing.
    Click(menu->SettingsCancelButton);
    EXPECT_EQ(GameSettings.MusicVolume, 0);
    EXPECT_EQ(GameSettings.SFXVolume, 0);
    EXPECT_EQ(GameSettings.SpeechVolume, 0);
    EXPECT_EQ(GameSettings.Difficulty, 1);
    EXPECT_FALSE(sound.IsTrackPlaying(0)) << "music volume 0 stops the music";
    EXPECT_FALSE(sound.IsTrackPlaying(1));
    EXPECT_FALSE(sound.IsTrackPlaying(2));
    EXPECT_FALSE(Platform::FileExists(folder / "thornvale.ini"));
    EXPECT_FALSE(menu->IsVisible()) << "opened on the settings page from the game: back to it";
}

TEST_F(SettingsPage, ConfirmingWritesTheFileAndKeepsTheMusicOnlyWhenItIsHeard) {
    DSFrame::TDSFramework& sound = OpenSound();
    menu->Show(mpMain);
    Click(menu->SettingsButton);
    EXPECT_EQ(menu->MusicSlider->Position, 100);
    Move(menu->MusicSlider, 40);
    Move(menu->SpeechSlider, 20);
    // The box starts checked, so one click clears it and the file must hold CastInAutoCombat=0.
    Click(menu->CastInAutoCombatBox);
    Click(menu->SettingsConfirmButton);
    EXPECT_TRUE(sound.IsTrackPlaying(0));
    // Confirming ends the speech preview on track 2, while the music on track 0 goes on at its new
    // volume of 40.
    EXPECT_FALSE(sound.IsTrackPlaying(2));
    const std::string file = SettingsFile();
    EXPECT_NE(file.find("MusicVolume=40"), std::string::npos) << file;
    EXPECT_NE(file.find("SpeechVolume=20"), std::string::npos) << file;
    EXPECT_NE(file.find("CastInAutoCombat=0"), std::string::npos) << file;
    EXPECT_TRUE(menu->IsVisible());
    EXPECT_EQ(menu->Page, mpMain);

    Click(menu->SettingsButton);
    Move(menu->MusicSlider, 0);
    Click(menu->SettingsConfirmButton);
    EXPECT_FALSE(sound.IsTrackPlaying(0)) << "confirmed at volume 0: the music stops";
}

}  // namespace
