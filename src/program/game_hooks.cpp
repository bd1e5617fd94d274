/*
 * Routes the application's callbacks to a handful of global objects, and makes and frees those
 * objects. A frame draws the windows and then the session's messages; a tick updates the session
 * and then the windows; both turn to the loading screen alone while a loading job runs. The
 * surface hooks visit the same owners in one order: Gfx surfaces, definition sprite lists, menu,
 * session. The hooks test the interface and session pointers they use, so they may run before
 * CreateInterface and CreateGame or after their counterparts. CreateInterface hands StopSound and
 * RestartSound to the video window.
 */
#include "definitions/screen_size.h"
#include "program/game_hooks.h"

#include <optional>

#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "definitions/main_data.h"
#include "frontend/loading_screen.h"
#include "engine/d3d_framework.h"
#include "engine/dx_application.h"
#include "engine/sprite.h"
#include "engine/sprite_list.h"
#include "engine/video_window.h"
#include "engine/window_system.h"
#include "platform/messages.h"
#include "platform/sound_device.h"
#include "platform/window.h"
#include "screens/game_screen_windows.h"
#include "session/game.h"
#include "services/game_sound.h"
#include "frontend/main_menu.h"
#include "frontend/menu_front_end.h"
#include "sound/ds_framework.h"
#include "widgets/game_choice.h"
#include "widgets/game_tooltip.h"

namespace Main {

bool FrameCapture = false;
bool SoundStarted = false;

namespace {

// The function-local static is built on first use, so a factory can be set without regard to the
// order in which static objects are initialised.
TSoundSystemFactory& SoundSystemFactory() {
    static TSoundSystemFactory factory;
    return factory;
}

bool VideoPlaying() { return VideoWindow && VideoWindow->Playing; }

// The sprite lists of the definitions, in the order every surface hook visits them.
template <class F>
void ForEachSpriteList(F&& f) {
    // The two sets of definitions are tested apart because start-up makes the main data well
    // before the global data, and a display change in between still has to reach the main list.
    if (Data2::MainData) f(Data2::MainData->SpriteList());
    if (Data2::GlobalData) {
        f(Data2::GlobalData->InterfaceSpriteList());
        f(Data2::GlobalData->WindowPictureList());
        f(Data2::GlobalData->UnitSpriteList());
        f(Data2::GlobalData->SpellSpriteList());
    }
}

// While a loading job runs, the worker loads into the session (a scenario, a saved game, the
// next mission): the ticks and frames then leave the session and the windows that show it alone,
// and run the loading screen only, which covers the whole screen.
bool Loading() { return LoadingScreen && LoadingScreen->IsLoading(); }

}  // namespace

void SetSoundSystemFactory(TSoundSystemFactory factory) { SoundSystemFactory() = std::move(factory); }

void RenderFrameHook() {
    D3DFrame::TD3DFramework* display = D3DFrame::D3DFramework;
    if (!display || VideoPlaying()) return;
    Platform::Device3DPtr device = display->GetDevice();
    // Without a 3D device only the scene calls are skipped: the frame is still drawn to the back
    // buffer and presented.
    if (device) device->BeginScene();
    display->ClearBackBuffer();
    Platform::Surface* backBuffer = display->GetBackBuffer().get();
    // Read once, so that the windows and the session's messages follow the same answer even if the
    // job finishes during this frame.
    const bool loading = Loading();
    if (DXWin::WindowSystem) DXWin::WindowSystem->Draw(backBuffer, loading ? LoadingScreen : nullptr);
    // Drawn after the windows, so the messages lie on top of them.
    if (Game && !loading) Game->DrawMessages(backBuffer);
    if (device) device->EndScene();
    display->Present();
}

void GameTickHook() {
    if (Loading()) {
        LoadingScreen->Update();
    } else {
        if (Game) Game->Update();
        if (DXWin::WindowSystem) DXWin::WindowSystem->Update();
    }
    DXApp::TDXApplication& app = *DXApp::Application;
    // With capture on, ticks 8 and 12 request a frame and ticks 9 to 11 do not. This stands
    // outside the branch above, so capture goes on during loading too.
    if (FrameCapture && app.TickCount % 4 == 0) app.FrameRequest = true;
}

void ReleaseSurfacesHook() {
    Gfx::ReleaseAllSurfaces();
    ForEachSpriteList([](Gfx::TSpriteList& list) { list.ReleaseSurfaces(); });
    if (MainMenu) MainMenu->ReleaseSurfaces();
    if (Game) Game->ReleaseSurfaces();
}

// The names shift here: for Gfx and the sprite lists this hook calls Recreate, while their Restore
// calls belong to ReloadSurfacesHook. The menu and the session use the hook's own word.
void RestoreSurfacesHook() {
    Gfx::RecreateAllSurfaces();
    ForEachSpriteList([](Gfx::TSpriteList& list) { list.RecreateSurfaces(); });
    if (MainMenu) MainMenu->RestoreSurfaces();
    if (Game) Game->RestoreSurfaces();
}

void ReloadSurfacesHook() {
    Gfx::RestoreAllSurfaces();
    ForEachSpriteList([](Gfx::TSpriteList& list) { list.RestoreSurfaces(); });
    if (MainMenu) MainMenu->ReloadSurfaces();
    if (Game) Game->ReloadSurfaces();
    // The video window takes part in this pass only, not in releasing or recreating.
    if (VideoWindow) VideoWindow->Restore();
}

void InitDeviceHook() {
    D3DFrame::TD3DFramework* display = D3DFrame::D3DFramework;
    if (!display) return;
    display->SetViewport(0, 0, kScreenWidth, kScreenHeight);
    Platform::Device3DPtr device = display->GetDevice();
    if (!device) return;
    const Platform::Matrix identity;
    // One matrix serves all three transforms; the code relies on a default-made Matrix being the
    // identity.
    device->SetTransform(Platform::TRANSFORM_VIEW, identity);
    device->SetTransform(Platform::TRANSFORM_PROJECTION, identity);
    device->SetTransform(Platform::TRANSFORM_WORLD, identity);
    display->SetAmbientLight(1.0f, 1.0f, 1.0f);
    device->SetTextureStageState(0, Platform::TSS_COLORARG1, Platform::TA_TEXTURE);
    // Point sampling takes the nearest texel without blending, and clamping keeps coordinates past
    // an edge from wrapping round to the opposite side of the texture.
    device->SetTextureStageState(0, Platform::TSS_MINFILTER, Platform::TFILTER_POINT);
    device->SetTextureStageState(0, Platform::TSS_MAGFILTER, Platform::TFILTER_POINT);
    device->SetTextureStageState(0, Platform::TSS_ADDRESS, Platform::TADDRESS_CLAMP);
    device->SetRenderState(Platform::RS_SHADEMODE, Platform::SHADE_FLAT);
    device->SetRenderState(Platform::RS_DITHERENABLE, 1);
}

void KeyMessageHook(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    using namespace Platform;
    // A held key repeats its key-down: only the first press toggles the capture.
    if ((message == WM_KEYDOWN || message == WM_SYSKEYDOWN) && wParam == uintptr_t('G') &&
        !(lParam & KF_REPEAT_BIT) && CurrentBackend().GetKeyState(VK_CONTROL) < 0)
        FrameCapture = !FrameCapture;
    // The capture key is not used up: Ctrl+G also goes on to the window system and then to the
    // session, even while a loading job runs.
    if (DXWin::WindowSystem) DXWin::WindowSystem->HandleMessage(message, wParam, lParam);
    if (Game) Game->HandleKeyMessage(message, wParam, lParam);
}

void ActivateAppHook() {
    if (VideoWindow) VideoWindow->Resume();
}

void DeactivateAppHook() {
    if (VideoWindow) VideoWindow->Suspend();
}

void CreateInterface() {
    // The window system comes first because the menu, the loading screen and the video window are
    // constructed with it.
    DXWin::WindowSystem = new DXWin::TDXWindowSystem();
    if (Data2::MainData) DXWin::WindowSystem->SetDefaultCursor(Data2::MainData->CursorSprites[Data2::msDefaultCursor]);
    DXWin::WindowSystem->SetTooltip(new TGameTooltip());
    MainMenu = new TMainMenu(DXWin::WindowSystem);
    LoadingScreen = new TLoadingScreen(DXWin::WindowSystem);
    // This object is not made with new here, so DestroyInterface only clears the pointer.
    FrontEnd = &MenuFrontEnd();
    VideoWindow = new DXWin::TVideoWindow(DXWin::WindowSystem);
    VideoWindow->StopSound = StopSound;
    VideoWindow->RestartSound = RestartSound;
    // The widgets are silent until they play through the sound front.
    GameData::InstallInterfaceSounds();
}

void DestroyInterface() {
    GameData::RemoveInterfaceSounds();
    delete DXWin::WindowSystem;
    DXWin::WindowSystem = nullptr;
    // The window system deleted its windows: the menu, the loading screen and the video window.
    MainMenu = nullptr;
    LoadingScreen = nullptr;
    FrontEnd = nullptr;
    VideoWindow = nullptr;
}

void CreateGame() {
    try {
        Game = new TGame(MakeGameScreenWindows());
        Game->Init();
    } catch (...) {
        // Game is still null when the constructor threw; when Init threw, Done runs on the partly
        // initialised session. The catch takes any type, so callers see one kind of exception.
        if (Game) Game->Done();
        throw Platform::Exception("Game initialization failed!");
    }
    // The source reads the global Game on each call instead of keeping a pointer, and gives no
    // colour when there is no session or no scenario.
    SetCurrentPlayerColorSource([]() -> std::optional<uint32_t> {
        if (Game && Game->Scenario) return Game->GetCurrentPlayerColor();
        return std::nullopt;
    });
}

void DestroyGame() {
    // Cleared first, so that the colour source is gone before the session it reads is deleted.
    SetCurrentPlayerColorSource(nullptr);
    delete Game;
    Game = nullptr;
}

void StartSound() {
    // Stopping first keeps to one framework at a time and leaves DSFramework null should the
    // constructor below throw.
    StopSound();
    try {
        std::unique_ptr<Platform::SoundSystem> system = SoundSystemFactory() ? SoundSystemFactory()() : nullptr;
        void* window = DXApp::Application ? DXApp::Application->Window : nullptr;
        DSFrame::DSFramework = new DSFrame::TDSFramework(window, std::move(system));
        DSFrame::DSFramework->Open(-1, 0x2C, 16, 3, 500, 44100, 16, 2);
    } catch (const std::exception&) {
        // No sound device, no audio library, no update thread: the game goes on silent.
        StopSound();
        // Returning here skips the flag below, so after a failed first start RestartSound does
        // nothing.
        return;
    }
    SoundStarted = true;
}

void RestartSound() {
    if (SoundStarted) StartSound();
}

// Deleting null has no effect, so repeated calls do no harm. SoundStarted is left as it is, which
// lets RestartSound open the sound again after a stop.
void StopSound() {
    delete DSFrame::DSFramework;
    DSFrame::DSFramework = nullptr;
}

}  // namespace Main
