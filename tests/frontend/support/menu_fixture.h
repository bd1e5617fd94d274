// The main menu on the sample data with a stand-in game session that records what the menu asks
// of it, the loading screen beside it, a folder of its own for the saves and the settings file,
// and optionally a sound framework on a headless device whose tracks a test can read.
#pragma once

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/temp_folder.h"
#include "frontend/main_menu.h"
#include "sound/ds_framework.h"
#include "support/frontend_fixture.h"

namespace FrontendTest {

class MenuFixture : public Fixture {
protected:
    MenuFixture();
    ~MenuFixture() override;

    // The centre of a control on the screen.
    void Click(DXWin::TDXControl* control);
    void Hover(DXWin::TDXControl* control);
    std::string EnabledButtons();
    // A sound framework as start-up opens it, without its update thread.
    DSFrame::TDSFramework& OpenSound();
    // Effect tracks (3 to 15) playing this stream.
    int EffectTracksPlaying(const Astreams::TAudioStream* stream);

    Main::TMainMenu* menu = nullptr;
    TestSupport::TempFolder folder;
    // The stand-in session.
    bool scenario = false;
    bool network = false;
    bool failLoad = false;
    std::vector<std::string> calls;
    std::vector<std::thread::id> threads;

private:
    std::unique_ptr<DSFrame::TDSFramework> sound_;
    std::string keptProgramFolder_;
};

}  // namespace FrontendTest
