// TDXButton: a control that can end its window with a modal result and can be the window's
// Enter (default) or Esc (cancel) button. It paints nothing; the game's buttons derive from it.
#pragma once

#include "engine/dx_control.h"

namespace DXWin {

class TDXButton : public TDXControl {
public:
    TDXButton(TDXGroup* owner, TDXWindow* parent, uint32_t flags);

    void KeyPress(char& ch) override;
    void Click() override;

    void SetDefault(bool value);
    void SetCancel(bool value);

    int32_t ModalResult = 0;
    bool Default = false;
    bool Cancel = false;
};

}  // namespace DXWin
