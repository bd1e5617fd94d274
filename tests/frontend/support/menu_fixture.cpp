/*
 * Puts the main menu and the loading screen on the harness's window system and fills the global
 * MenuSession with lambdas that log each request instead of running a game. A test clicks or
 * hovers a control through the harness, then reads the log and sets or checks the flags those
 * lambdas share with it. The program folder, settings, session, window pointers and sound
 * framework are globals, so the destructor restores or clears them for the next test. OpenSound
 * has to run before EffectTracksPlaying, which reads the framework it makes.
 */
#include "support/menu_fixture.h"

#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "engine/window_system.h"
#include "foundation/base.h"
#include "frontend/loading_screen.h"
#include "frontend/menu_session.h"
#include "platform/exceptions.h"
#include "platform/sound_device.h"
#include "services/game_settings.h"
#include "widgets/sprite_button.h"

namespace FrontendTest {

using namespace Main;

MenuFixture::MenuFixture() {
    keptProgramFolder_ = Base::ProgramFolder;
    Base::ProgramFolder = folder.Path();
    folder.MakeFolder("Save");
    GameSettings = TGameSettings{};
    GameSettings.SaveFolder = folder / "Save/";
    LoadingScreen = new TLoadingScreen(h.system.get());
    MainMenu = menu = new TMainMenu(h.system.get());
    // The two lists grow together, so threads[i] is the thread that made the request in calls[i].
    auto note = [this](const std::string& what) {
        calls.push_back(what);
        threads.push_back(std::this_thread::get_id());
    };
    MenuSession = TMenuSession{};
    MenuSession.HasScenario = [this] { return scenario; };
    MenuSession.HasNetwork = [this] { return network; };
    MenuSession.Activate = [note] { note("activate"); };
    MenuSession.LoadScenario = [this, note](const std::string& name, int32_t mission) {
        // Logged before the throw, so a failed load still shows in calls while scenario keeps its
        // old value.
        note("load scenario " + name + " " + std::to_string(mission));
        if (failLoad) throw Platform::Exception("Scenario file not found.");
        scenario = true;
    };
    MenuSession.StartGame = [note] { note("start game"); };
    MenuSession.SaveMissionStart = [this, note] {
        note("mission-start save");
        menu->CaptureThumbnail();
    };
    MenuSession.SaveGame = [note](const std::string& name, bool missionStart, bool transfer) {
        note("save " + name + (missionStart ? " mission start" : "") + (transfer ? " transfer" : ""));
    };
    MenuSession.LoadGame = [this, note](const std::string& name) {
        note("load game " + name);
        if (failLoad) throw Platform::Exception("Invalid data.");
        scenario = true;
    };
}

MenuFixture::~MenuFixture() {
    // Goes first because the lambdas it replaces hold this fixture's address.
    MenuSession = SessionOfGame();
    // Cleared before sound_ is reset, so the global never points at a destroyed framework.
    DSFrame::DSFramework = nullptr;
    sound_.reset();
    // Each window takes itself off the list as it goes.
    while (h.system->Windows.Count() > 0) delete h.system->Windows[0];
    MainMenu = nullptr;
    LoadingScreen = nullptr;
    GameSettings = TGameSettings{};
    Base::ProgramFolder = keptProgramFolder_;
}

void MenuFixture::Click(DXWin::TDXControl* control) {
    const TRect r = control->GetScreenRect();
    h.ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void MenuFixture::Hover(DXWin::TDXControl* control) {
    const TRect r = control->GetScreenRect();
    h.MoveMouse((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// One digit per button in the order of the list below: with just Start and Quit enabled the result
// is "01000010".
std::string MenuFixture::EnabledButtons() {
    std::string out;
    for (TMenuButton* b : {menu->ContinueButton, menu->StartButton, menu->LoadButton, menu->SaveButton,
                           menu->SettingsButton, menu->CreditsButton, menu->QuitButton, menu->MultiplayerButton})
        out += b->IsEnabled() ? '1' : '0';
    return out;
}

// The fixture owns the framework; the global only borrows its address.
DSFrame::TDSFramework& MenuFixture::OpenSound() {
    sound_ = std::make_unique<DSFrame::TDSFramework>(nullptr, std::make_unique<Platform::HeadlessSoundSystem>(true));
    sound_->Open(-1, 0x28, 16, 3, 500, 44100, 16, 2);
    DSFrame::DSFramework = sound_.get();
    return *sound_;
}

// A stopped track is not counted even if it still holds the stream, and a stream playing on two
// tracks counts twice.
int MenuFixture::EffectTracksPlaying(const Astreams::TAudioStream* stream) {
    int n = 0;
    for (int t = 3; t < 16; ++t)
        if (sound_->IsTrackPlaying(t) && sound_->Track(t).Stream == stream) ++n;
    return n;
}

}  // namespace FrontendTest
