/*
 * Builds the yes/no dialog and the message dialog on the sideways scroll window. Setting the text
 * of either one also sizes the window and places its content. The question is painted afresh on
 * each draw through OnDraw, while the message sits in a child label. Both keep their content
 * inside GetVisibleRect, so it comes into view as the parchment unrolls.
 */
#include "widgets/message_dialog.h"

#include <algorithm>

#include "engine/font.h"
#include "widgets/game_label.h"
#include "widgets/game_widgets.h"
#include "engine/sprite.h"
#include "widgets/text_button.h"

namespace Main {

namespace {

// Code page 1250.
const char* const kYes = "\xC1no";  // "Áno"
const char* const kNo = "Nie";

// The click closure only makes the sound; the answer itself travels in ModalResult.
TTextButton* MakeAnswerButton(THorizYesNoDialog* dialog, const char* caption, int32_t result) {
    auto* button = new TTextButton(dialog, dialog);
    button->Caption = caption;
    button->Hint = caption;
    button->SetFont(GlobalFont(4));
    button->AutoSize();
    button->ModalResult = result;
    button->OnClick = [](DXWin::TDXControl*) { PlayInterfaceSound(isClick); };
    return button;
}

}  // namespace

// --- THorizYesNoDialog ---

THorizYesNoDialog::THorizYesNoDialog(DXWin::TDXWindowSystem* system) : THorizScrollWindow(system, kDialogFlags) {
    OnDraw = [this](Platform::Surface* surface, const TRect& rect) { DrawQuestion(surface, rect); };
    YesButton = MakeAnswerButton(this, kYes, mrYes);
    YesButton->SetDefault(true);
    NoButton = MakeAnswerButton(this, kNo, mrNo);
    NoButton->SetCancel(true);
    // Provisional places: SetWidth, which SetText calls, moves both buttons again.
    YesButton->SetPosition(Width / 2 - YesButton->Width - 20, Height - YesButton->Height - 5);
    NoButton->SetPosition(Width / 2 + 20, Height - NoButton->Height - 5);
}

void THorizYesNoDialog::SetText(const std::string& question) {
    Question = question;
    Gfx::TFont* font = GlobalFont(3);
    // Font 3 here matches the fit test in DrawQuestion. A question 300 pixels wide asks for a
    // window of 400.
    SetWidth((font ? font->GetTextWidth(Question) : 0) + 100);
}

void THorizYesNoDialog::SetWidth(int width) {
    width = std::min(width, kYesNoMaxWidth);
    const Gfx::TSprite* roller = InterfaceSprite(kHorizRollerSprite);
    const Gfx::TSprite* parchment = InterfaceSprite(kHorizParchmentSprite);
    const int rollerWidth = roller ? roller->Width : 20;
    const int parchmentHeight = parchment ? parchment->Height : 100;
    SetSize(std::max(width, 2 * rollerWidth), parchmentHeight);
    // The gap between the buttons is a third of the width: at 300, Yes ends at 100 and No starts
    // at 200.
    YesButton->SetPosition(width / 2 - YesButton->Width - width / 6, Height - YesButton->Height - 30);
    NoButton->SetPosition(width / 2 + width / 6, Height - NoButton->Height - 30);
}

void THorizYesNoDialog::Update() {
    // The base class has to move the animation on first, so that the buttons are clipped to this
    // tick's band and not to the last one's.
    THorizScrollWindow::Update();
    TRect band;
    GetVisibleRect(band);
    for (TTextButton* button : {YesButton, NoButton}) {
        button->ClipRect = band;
        button->UseClipRect = true;
    }
}

void THorizYesNoDialog::DrawQuestion(Platform::Surface* surface, const TRect& rect) {
    Gfx::TFont* measure = GlobalFont(3);
    Gfx::TFont* font = GlobalFont(4);
    // A question at least as wide as the window is left out altogether.
    if (!font || (measure ? measure->GetTextWidth(Question) : 0) >= Width) return;
    TRect band;
    GetVisibleRect(band);
    font->DrawText(surface, rect.left + Width / 2 - font->GetTextWidth(Question) / 2, &band, 0, Question,
                   rect.top + Height / 2 - font->CellHeight / 2);
}

// --- THorizInfoDialog ---

THorizInfoDialog::THorizInfoDialog(DXWin::TDXWindowSystem* system) : THorizScrollWindow(system, kDialogFlags) {
    MessageLabel = new TGameLabel(this, this);
    MessageLabel->SetFont(GlobalFont(4));
    MessageLabel->SetClipHandler([this](TRect& clip) { GetVisibleRect(clip); });
    // The window sees a click before its children, so a click on the text closes it too.
    OnClick = [this](DXWin::TDXControl*) {
        SetModalResult(mrInfoClosed);
        Close();
    };
}

void THorizInfoDialog::SetText(const std::string& message) {
    Gfx::TFont* font = GlobalFont(4);
    // Wrapped so that the window, 200 pixels wider than the text, still fits the parchment;
    // wrapped to the whole parchment, the ends of long lines would lie past the window's edge.
    const int wrapWidth = ParchmentWidth > 200 ? ParchmentWidth - 200 : ParchmentWidth;
    const std::string wrapped = font ? font->WrapText(wrapWidth, message) : message;
    const int h = font ? font->GetTextHeight(wrapped) : 0;
    const int w = font ? font->GetMaxLineWidth(wrapped) : 0;
    SetSize(w + 200, ParchmentHeight);
    // Comes after SetSize, since it centres by Width and Height: a text 180 wide in a window of
    // 380 starts at 100.
    MessageLabel->SetPosition(Width / 2 - w / 2, Height / 2 - h / 2);
    MessageLabel->SetSize(w, h);
    MessageLabel->SetFont(font);
    MessageLabel->SetText(wrapped);
}

}  // namespace Main
