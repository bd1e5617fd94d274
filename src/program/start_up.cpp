/*
 * Brings the game up in a fixed order, runs the application's loop, and holds the shutdown
 * sequence. RunGame calls InitializeGame, which registers FinalizeGame and the hooks with the
 * application before it opens the display, sound, data, interface and session. Later steps use
 * what earlier ones made: the main data supplies the video names, and the interface supplies the
 * loading screen that runs the global data job. Both sequences report their progress by step name
 * to an optional trace.
 */
#include "definitions/screen_size.h"
#include "program/start_up.h"

#include "definitions/archive_set.h"
#include "definitions/main_data.h"
#include "frontend/loading_screen.h"
#include "engine/d3d_framework.h"
#include "engine/dx_application.h"
#include "engine/graphics_state.h"
#include "engine/video_window.h"
#include "foundation/archive.h"
#include "foundation/base.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "program/game_hooks.h"
#include "frontend/main_menu.h"
#include "sound/ds_framework.h"
#include "world/rule_helpers.h"

namespace Main {

bool SoundSwitch = false;
bool FullScreenSwitch = false;

namespace {

constexpr const char* kTitle = "Thornvale";
constexpr const char* kWindowClass = "ThornvaleWindow";
// A frame the player cannot resize; the system cursor hidden over the client area.
constexpr uint32_t kApplicationFlags = DXApp::AF_FIXEDFRAME | DXApp::AF_ALWAYSHIDECURSOR;
constexpr int kTicksPerSecond = 100;
constexpr int kIntroVideos = 3;

TStepTrace& Trace() {
    static TStepTrace trace;
    return trace;
}

// Called after a step has finished, so the last name traced is the last step that succeeded: if
// creating the display framework throws, that name is "window".
void Done(const char* step) {
    if (Trace()) Trace()(step);
}

void PlayIntroVideos() {
    for (int i = 0; i < kIntroVideos; ++i) {
        // The parts are joined without a separator after DataPath, so a path that is not empty has
        // to end with one.
        const std::string file = Data::DataPath + "Video/" + Data2::MainData->VideoNames[i];
        // Only the first is optional; the video window skips any other that is missing.
        if (i == 0 && !Platform::FileExists(file)) continue;
        VideoWindow->Play(file);
    }
}

}  // namespace

void SetStepTrace(TStepTrace trace) { Trace() = std::move(trace); }

// The colour depth is tested first: 1024x768 at 16 bits passes, the same size at 32 bits does not.
bool IsSupportedDisplayMode(const Platform::SurfaceDesc& mode) {
    if (mode.pixelFormat.rgbBitCount != 16) return false;
    return (mode.width == 640 && mode.height == 480) || (mode.width == kScreenWidth && mode.height == kScreenHeight) ||
           (mode.width == 1024 && mode.height == 768);
}

void InitializeGame(void* instance, Platform::ShowCommand show) {
    // The switches are set here, so values given to them before this call are overwritten.
    SoundSwitch = true;
    IntroVideosSwitch = true;
    FullScreenSwitch = true;
    // Every machine of a network game starts its generators alike, before anything draws.
    GameData::ResetRandomStates();
    Done("switches");

    DXApp::TDXApplication& app = *DXApp::Application;
    // The three surface hooks have the same signature, so swapping them in this list would still
    // compile. Their order is reload, release, restore.
    app.Initialize(instance, kTitle, kWindowClass, kApplicationFlags, kTicksPerSecond, FinalizeGame, GameTickHook,
                   RenderFrameHook, ReloadSurfacesHook, ReleaseSurfacesHook, RestoreSurfacesHook, InitDeviceHook,
                   KeyMessageHook);
    app.OnActivate = ActivateAppHook;
    app.OnDeactivate = DeactivateAppHook;
    Done("window");

    D3DFrame::D3DFramework =
        new D3DFrame::TD3DFramework(app.Window, kTitle, D3DFrame::D3DF_CREATE3D | D3DFrame::D3DF_NEEDDEFAULTMODE,
                                    kScreenWidth, kScreenHeight, 16, IsSupportedDisplayMode);
    Done("display");
    if (FullScreenSwitch)
        app.StartFullScreen(-1, 50, 50, kScreenWidth, kScreenHeight);
    else
        app.StartWindowed(show, 300, 170, kScreenWidth, kScreenHeight);
    Done("show");

    // StartSound passes the application's window to the sound framework, so it comes after
    // Initialize.
    if (SoundSwitch) StartSound();
    Done("sound");
    Data::InitDataPath();
    Done("data path");
    Gfx::ProbeDisplayFormat();
    Done("pixel layout");
    Data2::OpenArchives();
    Done("archives");
    Data2::CreateMainData();
    Done("main data");
    // Comes after the main data, because the default cursor is set only when that data is already
    // there.
    CreateInterface();
    Done("interface");
    if (IntroVideosSwitch) PlayIntroVideos();
    Done("intro videos");
    LoadingScreen->Run(&Data2::CreateGlobalData);
    Done("global data");
    CreateGame();
    Done("game");
    MainMenu->Show(0);
    Done("main menu");
}

void FinalizeGame() {
    // Null when the game runs silent. The tracks stop first, but the framework itself is freed
    // only after the session, the interface and the display.
    if (DSFrame::DSFramework) DSFrame::DSFramework->StopAllTracksLocked();
    Done("stop tracks");
    DestroyGame();
    Done("free game");
    DestroyInterface();
    Done("free interface");
    Data2::FreeGlobalData();
    Done("free global data");
    Data2::FreeMainData();
    Done("free main data");
    Data2::CloseArchives();
    Done("close archives");
    Gfx::FinalizeGraphics();
    Data::DoneDataPath();
    delete D3DFrame::D3DFramework;
    D3DFrame::D3DFramework = nullptr;
    Done("free display");
    StopSound();
    Done("free sound");
    Platform::SleepMs(500);
    // Once this pointer is cleared, the error path in RunGame finds no window to destroy.
    DXApp::Application->Window = nullptr;
    Done("wait");
}

int RunGame(void* instance, Platform::ShowCommand show, const std::function<void()>& beforeLoop) {
    DXApp::TDXApplication& app = *DXApp::Application;
    try {
        InitializeGame(instance, show);
        // Runs with the main menu already shown. A standard exception thrown here takes the same
        // path as a failed start-up.
        if (beforeLoop) beforeLoop();
        return app.Run();
    } catch (const std::exception& error) {
        app.ShowError(error);
        // The window is null when the failure came before it was made.
        if (app.Window) app.Window->Destroy();
        return 0;
    }
}

}  // namespace Main
