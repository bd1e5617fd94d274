#include "definitions/screen_size.h"
#include "frontend/loading_screen.h"

#include <string>

#include "definitions/archive_set.h"
#include "definitions/main_data.h"
#include "engine/dx_application.h"
#include "engine/sprite.h"
#include "platform/exceptions.h"

namespace Main {

using Platform::TRect;

TLoadingScreen* LoadingScreen = nullptr;

namespace {

constexpr int kLoadingTicksPerSecond = 10;
constexpr int kNormalTicksPerSecond = 100;

Gfx::TSprite* MainDataSprite(int slot) { return Data2::MainData ? Data2::MainData->CursorSprites[slot] : nullptr; }

}  // namespace

TLoadingScreen::TLoadingScreen(DXWin::TDXWindowSystem* system) : DXWin::TDXWindow(system, DXWin::wfModal, 0) {
    SetBounds(TRect{0, 0, kScreenWidth, kScreenHeight});
    SetCursor(MainDataSprite(Data2::msWaitCursor));
    OnDraw = [](Platform::Surface* surface, const TRect&) {
        if (Gfx::TSprite* picture = MainDataSprite(Data2::msLoadingPicture)) picture->Draw(surface, 0, 0, 0, nullptr);
    };
    OnUpdate = [this](DXWin::TDXControl*) {
        if (Worker && !Worker->IsRunning()) Close();
    };
}

// Deleting the worker waits for a job that is still running: a job is never cut off midway.
TLoadingScreen::~TLoadingScreen() { Worker.reset(); }

void TLoadingScreen::Run(DXApp::TActionThread::TAction job) {
    Worker = std::make_unique<DXApp::TActionThread>();
    Worker->SetAction(job);
    RunWorker();
}

void TLoadingScreen::RunMethod(DXApp::TActionThread::TActionMethod job) {
    Worker = std::make_unique<DXApp::TActionThread>();
    Worker->SetActionMethod(std::move(job));
    RunWorker();
}

void TLoadingScreen::RunWorker() {
    try {
        Worker->Start();
    } catch (...) {
        // No thread was made: nothing is left running, and the next job starts clean.
        Worker.reset();
        throw;
    }
    DXApp::TDXApplication* app = DXApp::Application;
    // The normal rate comes back however the loop ends, also when it raises.
    struct RateBack {
        DXApp::TDXApplication* app;
        ~RateBack() {
            if (app) app->SetTicksPerSecond(kNormalTicksPerSecond);
        }
    } rateBack{app};
    if (app) app->SetTicksPerSecond(kLoadingTicksPerSecond);
    try {
        ShowModal(false);
    } catch (...) {
        Worker.reset();
        throw;
    }
    // The loop also ends when the program quits; the job is waited for before its outcome is read.
    Worker->Stop();
    const bool ok = Worker->Success();
    const std::string error = Worker->ErrorText();
    Worker.reset();
    if (!ok) throw Platform::Exception(error);
}

}  // namespace Main
