/*
 * Passes each call from the game on to the main menu, the loading screen or a new credits window.
 * Without a menu, requests are dropped and the thumbnail is null.
 */
#include "frontend/menu_front_end.h"

#include <memory>

#include "engine/window_system.h"
#include "frontend/credits_window.h"
#include "frontend/loading_screen.h"
#include "frontend/main_menu.h"

namespace Main {

namespace {

class TMenuFrontEnd : public TFrontEnd {
public:
    void ShowMainMenu(int page) override {
        if (MainMenu) MainMenu->Show(page);
    }
    void CaptureThumbnail(Platform::Surface* source) override {
        if (MainMenu) MainMenu->CaptureThumbnail(source);
    }
    const uint8_t* Thumbnail() const override { return MainMenu ? MainMenu->Thumbnail : nullptr; }
    void RunLoading(const std::function<void()>& job) override {
        // Without a loading screen the job still runs, straight from this call, so the caller can
        // count on it either way.
        if (LoadingScreen)
            LoadingScreen->RunMethod(job);
        else
            job();
    }
    void RollCredits() override {
        auto credits = std::make_unique<TCreditsWindow>(DXWin::WindowSystem);
        credits->Run();
    }
};

}  // namespace

TFrontEnd& MenuFrontEnd() {
    static TMenuFrontEnd frontEnd;
    return frontEnd;
}

}  // namespace Main
