// The two ready-made dialogs on the sideways parchment, both modal and centred on the screen:
// THorizYesNoDialog asks a question and ends with 6 (yes, also Enter) or 7 (no, also Esc);
// THorizInfoDialog shows a message that any click on it closes with 1. Show them with ShowModal
// and read its result.
#pragma once

#include <string>

#include "widgets/parchment.h"

namespace Main {

class TGameLabel;
class TTextButton;
class THorizYesNoDialog;

// Modal results of the dialogs.
constexpr int32_t mrInfoClosed = 1;
constexpr int32_t mrYes = 6;
constexpr int32_t mrNo = 7;

// The yes/no dialog is never wider than this.
constexpr int kYesNoMaxWidth = 572;

// Modal and centred.
constexpr uint32_t kDialogFlags = DXWin::wfModal | DXWin::wfCentered;

class THorizYesNoDialog : public THorizScrollWindow {
public:
    explicit THorizYesNoDialog(DXWin::TDXWindowSystem* system);

    void Update() override;

    // Sets the question and fits the width to it.
    void SetText(const std::string& question);
    // Sizes the window (at most kYesNoMaxWidth) and places the two buttons.
    void SetWidth(int width);

    std::string Question;
    TTextButton* YesButton = nullptr;
    TTextButton* NoButton = nullptr;

private:
    void DrawQuestion(Platform::Surface* surface, const TRect& rect);
};

class THorizInfoDialog : public THorizScrollWindow {
public:
    explicit THorizInfoDialog(DXWin::TDXWindowSystem* system);

    // Wraps the message, sizes the window to it and centres the text.
    void SetText(const std::string& message);

    TGameLabel* MessageLabel = nullptr;
};

}  // namespace Main
