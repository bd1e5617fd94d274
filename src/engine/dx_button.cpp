/*
 * Turns a click, or the Enter character on a focused button, into the OnClick closure and, when a
 * modal result is set, into closing the parent window with it.
 */
#include "engine/dx_button.h"

#include "engine/check_box.h"
#include "engine/dx_window.h"

namespace DXWin {

TDXButton::TDXButton(TDXGroup* owner, TDXWindow* parent, uint32_t flags)
    : TDXControl(owner, parent, flags | cfEnabled | cfVisible) {}

void TDXButton::KeyPress(char& ch) {
    TDXControl::KeyPress(ch);
    if (IsFocused() && ch == 13) {
        // Zeroed so that the window, which looks at the same character after its children, does
        // not click its default button too.
        ch = 0;
        Click();
    }
}

void TDXButton::Click() {
    if (OnClick) OnClick(this);
    // Tested after OnClick, so the handler can still set or clear the result.
    if (ModalResult != 0 && ParentWindow) {
        ParentWindow->SetModalResult(ModalResult);
        ParentWindow->Close();
    }
}

void TDXButton::SetDefault(bool value) {
    Default = value;
    if (!ParentWindow) return;
    if (value)
        ParentWindow->DefaultButton = this;
    else if (ParentWindow->DefaultButton == this)
        ParentWindow->DefaultButton = nullptr;
}

void TDXButton::SetCancel(bool value) {
    Cancel = value;
    if (!ParentWindow) return;
    if (value)
        ParentWindow->CancelButton = this;
    else if (ParentWindow->CancelButton == this)
        ParentWindow->CancelButton = nullptr;
}

TDXCheckBox::TDXCheckBox(TDXGroup* owner, TDXWindow* parent) : TDXControl(owner, parent, cfEnabled | cfVisible) {}

void TDXCheckBox::Click() {
    // The handler still sees the old Checked.
    if (OnClick) OnClick(this);
    Checked = !Checked;
}

}  // namespace DXWin
