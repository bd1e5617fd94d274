/*
 * Sets up a hidden 800 by 600 window with a picture and a quit button, and leaves the button's
 * font, size and place to Show. The font is fetched once, on the first Show that finds the global
 * data loaded, and kept until the destructor.
 */
#include "session/main_menu_stand_in.h"

#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "definitions/main_data.h"
#include "engine/dx_application.h"
#include "engine/sprite.h"
#include "platform/codepage.h"
#include "widgets/text_button.h"

namespace Main {

TMainMenuStandIn* MainMenu = nullptr;

namespace {
// The menu's button font in its normal look; it draws in its own colours.
constexpr int32_t kButtonFont = 12;
}  // namespace

TMainMenuStandIn::TMainMenuStandIn(DXWin::TDXWindowSystem* system) : TGameWindow(system, 0) {
    SetBounds(TRect{0, 0, 800, 600});
    Hide();
    // The picture is looked up at each draw, so the window can exist before the main data is
    // loaded; until then nothing is drawn here.
    OnDraw = [](Platform::Surface* surface, const TRect&) {
        if (!Data2::MainData) return;
        if (Gfx::TSprite* picture = Data2::MainData->CursorSprites[Data2::msLoadingPicture])
            picture->Draw(surface, 0, 0, 0, nullptr);
    };
    quit_ = new TTextButton(this, this);
    quit_->Caption = Platform::Utf8ToCp1250("Koniec");
    quit_->OnClick = [](DXWin::TDXControl*) {
        if (DXApp::Application) DXApp::Application->Quit();
    };
    CancelButton = quit_;
}

TMainMenuStandIn::~TMainMenuStandIn() {
    if (font_ && Data2::GlobalData) Data2::GlobalData->ReleaseFont(font_);
}

void TMainMenuStandIn::Show(int) {
    if (!font_ && Data2::GlobalData) font_ = Data2::GlobalData->AcquireFont(kButtonFont);
    quit_->SetFont(font_);
    // The order matters: the size depends on the font, and the position on the resulting width. A
    // button 120 wide starts at 340, centred on 400.
    quit_->AutoSize();
    quit_->SetPosition(400 - quit_->Width / 2, 460);
    TGameWindow::Show();
}

}  // namespace Main
