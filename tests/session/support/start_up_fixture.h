// The whole game started on the headless back end with a virtual clock, the sample data and a
// sound system of the test's choosing; every step of start-up and shutdown is traced with the
// singletons that exist after it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/sample_data.h"
#include "common/temp_folder.h"
#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "definitions/main_data.h"
#include "engine/d3d_framework.h"
#include "engine/dx_application.h"
#include "engine/graphics_state.h"
#include "engine/window_system.h"
#include "foundation/base.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/headless_backend.h"
#include "platform/sound_device.h"
#include "session/game.h"
#include "program/game_hooks.h"
#include "frontend/loading_screen.h"
#include "frontend/main_menu.h"
#include "program/start_up.h"
#include "engine/video_window.h"
#include "sound/ds_framework.h"

namespace SessionTest {

using namespace Main;
namespace fs = std::filesystem;

// What kind of sound device the game finds: none, one that fails to open, a sound library that
// fails outright (not with a sound error), or one that works.
enum class Sound { None, Broken, Failing, Working };

class StartUp : public ::testing::Test {
protected:
    StartUp() {
        backend_ = &Platform::UseHeadlessBackend();
        backend_->SetEchoMessages(false);
        Platform::SetClock(&clock_);
        keptApplication_ = DXApp::Application;
        DXApp::Application = &application_;
        keptProgramFolder_ = Base::ProgramFolder;
        UseData(WithoutVideos());
        // As a fresh program has it, also after an earlier test of the same process started sound.
        SoundStarted = false;
        SetSoundSystemFactory([this] {
            ++soundSystems;
            if (sound == Sound::Failing) throw Platform::Exception("Function 'CreateDevice' not found in library.");
            auto system = std::make_unique<Platform::HeadlessSoundSystem>(sound != Sound::None);
            if (sound == Sound::Broken) system->FailCreate(Platform::DSERR_NODRIVER);
            return system;
        });
        SetStepTrace([this](const char* step) { steps.push_back(std::string(step) + ": " + Objects()); });
    }
    ~StartUp() override {
        if (application_.Window) application_.Window->Destroy();
        SetStepTrace(nullptr);
        SetSoundSystemFactory(nullptr);
        DXApp::Application = keptApplication_;
        Base::ProgramFolder = keptProgramFolder_;
        Platform::SetClock(nullptr);
        Platform::ResetDisplayDrivers();
        Gfx::ResetGraphicsState();
        Platform::SelectBackend(Platform::BackendKind::Headless);
    }

    // The program folder: "data.ini" names the data folder.
    void UseData(const std::string& dataFolder) {
        program_.WriteText("data.ini", "[Main]\r\nDataPath=" + dataFolder + "\r\n");
        Base::ProgramFolder = program_.Path();
    }
    // The sample set's archives without its videos, so that start-up does not stop to play them.
    std::string WithoutVideos() {
        for (const char* archive : {"globals.dat", "graphics.dat", "scenario.dat", "sounds.dat"})
            fs::create_symlink(TestSupport::SampleDataFolder() + archive, archives_ / archive);
        return archives_.Path();
    }
    // A copy of the sample set, to damage.
    std::string CopyOfSampleData(bool asFolders = false) {
        const std::string copy = data_.Path();
        fs::copy(TestSupport::SampleDataFolder(asFolders), copy, fs::copy_options::recursive);
        UseData(copy);
        return copy;
    }

    // The game's singletons that exist now, by name.
    std::string Objects() const {
        std::vector<const char*> names;
        const bool window = application_.Window && application_.Window->Exists();
        if (window) names.push_back("window");
        if (window && backend_->GetWindow().IsVisible() && backend_->GetWindow().IsFullScreen())
            names.push_back("full screen");
        if (D3DFrame::D3DFramework) names.push_back("display");
        if (DSFrame::DSFramework) names.push_back("sound");
        if (!Gfx::DisplayIs565) names.push_back("555");
        if (Data2::GlobalsArchive && Data2::GraphicsArchive && Data2::ScenarioArchive && Data2::SoundsArchive)
            names.push_back("archives");
        if (Data2::MainData) names.push_back("main data");
        if (DXWin::WindowSystem && MainMenu && LoadingScreen && VideoWindow) names.push_back("interface");
        if (Data2::GlobalData) names.push_back("global data");
        if (Game) names.push_back("game");
        if (MainMenu && MainMenu->IsVisible()) names.push_back("menu");
        std::string text;
        for (const char* n : names) text += text.empty() ? n : std::string(", ") + n;
        return text;
    }

    // Runs the entry; the loop quits at once, as the menu's exit does.
    int Run() {
        return RunGame(nullptr, Platform::ShowCommand::Normal, [this] { application_.Quit(); });
    }

    Platform::HeadlessBackend* backend_ = nullptr;
    Platform::VirtualClock clock_{1000};
    DXApp::TDXApplication application_;
    Sound sound = Sound::Working;
    int soundSystems = 0;
    std::vector<std::string> steps;

protected:
    TestSupport::TempFolder program_;
    TestSupport::TempFolder data_;
    TestSupport::TempFolder archives_;
    DXApp::TDXApplication* keptApplication_ = nullptr;
    std::string keptProgramFolder_;
};

}  // namespace SessionTest
