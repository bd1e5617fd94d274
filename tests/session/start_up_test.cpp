// Start-up and shutdown of the whole game on the headless back end and the sample data: which
// objects exist after every step, the failures that end start-up with their message after a full
// shutdown, the silent start without a sound device, and the hooks the running game answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "foundation/archive.h"
#include "foundation/random.h"
#include "services/game_settings.h"
#include "support/start_up_fixture.h"
#include "widgets/game_tooltip.h"
#include "widgets/game_widgets.h"

using namespace Main;
using SessionTest::Sound;
using SessionTest::StartUp;
namespace fs = std::filesystem;

namespace {

TEST_F(StartUp, MakesEverythingInOrderAndFreesItInOrder) {
    // A 555 display shows that the pixel layout is probed in its place.
    Platform::SetDisplayDrivers(Platform::DisplayDriversWithFormat(Platform::FormatRGB555));
    Base::GameRandom = {123, 456};
    UseData(TestSupport::SampleDataFolder());
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(backend_->ShownMessages().empty());
    const std::vector<std::string> expected = {
        "switches: ",
        "window: window",
        "display: window, display",
        "show: window, full screen, display",
        "sound: window, full screen, display, sound",
        "data path: window, full screen, display, sound",
        "pixel layout: window, full screen, display, sound, 555",
        "archives: window, full screen, display, sound, 555, archives",
        "main data: window, full screen, display, sound, 555, archives, main data",
        "interface: window, full screen, display, sound, 555, archives, main data, interface",
        "intro videos: window, full screen, display, sound, 555, archives, main data, interface",
        "global data: window, full screen, display, sound, 555, archives, main data, interface, global data",
        "game: window, full screen, display, sound, 555, archives, main data, interface, global data, game",
        "main menu: window, full screen, display, sound, 555, archives, main data, interface, global data, game, "
        "menu",
        // Quitting from the menu.
        "stop tracks: window, full screen, display, sound, 555, archives, main data, interface, global data, "
        "game, menu",
        "free game: window, full screen, display, sound, 555, archives, main data, interface, global data, menu",
        "free interface: window, full screen, display, sound, 555, archives, main data, global data",
        "free global data: window, full screen, display, sound, 555, archives, main data",
        "free main data: window, full screen, display, sound, 555, archives",
        "close archives: window, full screen, display, sound, 555",
        "free display: window, full screen, sound, 555",
        "free sound: window, full screen, 555",
        "wait: 555",
    };
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(Data::DataPath, TestSupport::SampleDataFolder());
    EXPECT_EQ(Data2::SaveFolder, TestSupport::SampleDataFolder() + "Save/");
    // The generators were put back to their common start before anything drew.
    Base::TRandomState reset;
    Base::NextRandom(reset);
    EXPECT_EQ(Base::GameRandom, reset);
    // Shutdown ends with the half-second wait.
    EXPECT_GE(clock_.Milliseconds(), 1500u);
}

TEST_F(StartUp, TheRunningGameHoldsWhatStartUpMade) {
    InitializeGame(nullptr, Platform::ShowCommand::Normal);
    EXPECT_STREQ(application_.Title, "Thornvale");
    EXPECT_EQ(application_.Flags, 0xA0u);
    EXPECT_EQ(application_.TicksPerSecond, 100) << "back to 100 after the loading";
    ASSERT_NE(DXWin::WindowSystem, nullptr);
    EXPECT_EQ(DXWin::WindowSystem->DefaultCursor, Data2::MainData->CursorSprites[Data2::msDefaultCursor]);
    EXPECT_NE(dynamic_cast<TGameTooltip*>(DXWin::WindowSystem->Tooltip), nullptr);
    ASSERT_NE(Game, nullptr);
    EXPECT_EQ(Game->MaximumLines, 4);
    EXPECT_TRUE(Game->ShowMessages);
    EXPECT_EQ(Game->HotKeys[hkEndTurn].Key, 13);
    EXPECT_FALSE(Game->Active);
    // The sound framework as start-up opens it.
    ASSERT_NE(DSFrame::DSFramework, nullptr);
    EXPECT_EQ(DSFrame::DSFramework->TrackCount(), 16);
    EXPECT_EQ(DSFrame::DSFramework->StreamingTrackCount(), 3);
    EXPECT_EQ(DSFrame::DSFramework->Flags(), 0x2Cu);
    EXPECT_EQ(DSFrame::DSFramework->BufferMilliseconds(), 500);
    EXPECT_TRUE(SoundStarted);
    // The widgets' clicks play through the sound front. The update thread starts the menu's
    // music whenever its period comes round, so the tracks are counted under the framework's lock.
    DSFrame::DSFramework->Lock();
    const int tracksBefore = DSFrame::DSFramework->TracksInUse();
    Main::PlayInterfaceSound(Main::isClick);
    EXPECT_EQ(DSFrame::DSFramework->TracksInUse(), tracksBefore + 1);
    DSFrame::DSFramework->Unlock();
    // The device as the device hook sets it up.
    Platform::Device3DPtr device = D3DFrame::D3DFramework->GetDevice();
    Platform::Viewport viewport;
    device->GetViewport(viewport);
    EXPECT_EQ(viewport.width, 800u);
    EXPECT_EQ(viewport.height, 600u);
    EXPECT_EQ(device->GetRenderState(Platform::RS_AMBIENT), 0xFFFFFFFFu);
    EXPECT_EQ(device->GetTextureStageState(0, Platform::TSS_COLORARG1), Platform::TA_TEXTURE);
    EXPECT_EQ(device->GetTextureStageState(0, Platform::TSS_MINFILTER), Platform::TFILTER_POINT);
    EXPECT_EQ(device->GetTextureStageState(0, Platform::TSS_MAGFILTER), Platform::TFILTER_POINT);
    EXPECT_EQ(device->GetTextureStageState(0, Platform::TSS_ADDRESS), Platform::TADDRESS_CLAMP);
    EXPECT_EQ(device->GetRenderState(Platform::RS_SHADEMODE), Platform::SHADE_FLAT);
    EXPECT_EQ(device->GetRenderState(Platform::RS_DITHERENABLE), 1u);
}

TEST_F(StartUp, ReadsTheSettingsBesideTheProgram) {
    TestSupport::TempFolder program;
    program.WriteText("data.ini", "[Main]\r\nDataPath=" + TestSupport::SampleDataFolder() + "\r\n");
    program.WriteText("thornvale.ini", "[Settings]\r\nMusicVolume=35\r\nMovementSpeed=7\r\n");
    Base::ProgramFolder = program.Path();
    InitializeGame(nullptr, Platform::ShowCommand::Normal);
    EXPECT_EQ(GameSettings.MusicVolume, 35);
    EXPECT_EQ(GameSettings.MovementSpeed, 4);
    application_.Window->Destroy();
    EXPECT_EQ(Game, nullptr);
}

TEST_F(StartUp, WithoutAWorkingSoundDeviceTheGameStartsSilentAndStaysSilent) {
    for (Sound kind : {Sound::None, Sound::Broken, Sound::Failing}) {
        SCOPED_TRACE(int(kind));
        sound = kind;
        soundSystems = 0;
        StartSound();
        EXPECT_EQ(DSFrame::DSFramework, nullptr);
        EXPECT_FALSE(SoundStarted);
        // After a video no second attempt is made.
        RestartSound();
        EXPECT_EQ(soundSystems, 1);
        EXPECT_EQ(DSFrame::DSFramework, nullptr);
    }
    sound = Sound::None;
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(backend_->ShownMessages().empty());
    EXPECT_NE(std::find(steps.begin(), steps.end(),
                        "main menu: window, full screen, display, archives, main data, interface, global data, game, "
                        "menu"),
              steps.end());
}

// Each video played stops the sound framework and starts it again afterwards, so the sound
// systems made count the videos played.
TEST_F(StartUp, TheIntroVideosPlayInOrder) {
    UseData(TestSupport::SampleDataFolder());
    InitializeGame(nullptr, Platform::ShowCommand::Normal);
    EXPECT_EQ(soundSystems, 1 + 3);
    EXPECT_EQ(VideoWindow->FileName, TestSupport::SampleDataFolder() + "Video/intro3.avi");
}

TEST_F(StartUp, AMissingFirstIntroVideoIsSkippedButNotTheOthers) {
    const std::string data = CopyOfSampleData();
    fs::remove(data + "Video/" + "intro1.avi");
    fs::remove(data + "Video/" + "intro3.avi");
    InitializeGame(nullptr, Platform::ShowCommand::Normal);
    // The second plays; the third is tried, and the video window skips the missing file.
    EXPECT_EQ(soundSystems, 1 + 2);
    EXPECT_EQ(VideoWindow->FileName, data + "Video/intro3.avi");
}

// One failing start-up per case, each on a fresh application.
struct Failure {
    const char* name;
    void (*damage)(const std::string& copyOfSampleData);
    bool needsCopy;
    const char* message;
};

void PrintTo(const Failure& f, std::ostream* out) { *out << f.name; }

class FailingStartUp : public StartUp, public ::testing::WithParamInterface<Failure> {};

TEST_P(FailingStartUp, EndsTheProgramWithItsMessageAfterAFullShutdown) {
    const Failure& f = GetParam();
    f.damage(f.needsCopy ? CopyOfSampleData() : std::string());
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(backend_->ShownMessages().size(), 1u);
    EXPECT_EQ(backend_->ShownMessages()[0].text, f.message);
    EXPECT_EQ(backend_->ShownMessages()[0].caption, "Thornvale");
    EXPECT_EQ(backend_->ShownMessages()[0].icon, Platform::MessageBoxIcon::Error);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), "wait: ") << "the whole shutdown ran";
    EXPECT_EQ(application_.Window, nullptr);
}

const Failure kFailures[] = {
    {"NoGlobalsArchive", [](const std::string& data) { fs::remove(data + "globals.dat"); }, true,
     "Archive 'globals' not found."},
    {"NoSoundsArchive", [](const std::string& data) { fs::remove(data + "sounds.dat"); }, true,
     "Archive 'sounds' not found."},
    {"NoDisplayOf800x600In16Bits",
     [](const std::string&) {
         auto drivers = Platform::DefaultDisplayDrivers();
         for (auto& m : drivers[0].modes) m.format.rgbBitCount = 32;
         Platform::SetDisplayDrivers(drivers);
     },
     false, "No drivers or 3D devices were enumerated."},
};

INSTANTIATE_TEST_SUITE_P(Cases, FailingStartUp, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<Failure>& info) { return std::string(info.param.name); });

}  // namespace
