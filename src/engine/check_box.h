// TDXCheckBox: a control that toggles its checked state on each click.
#pragma once

#include "engine/dx_control.h"

namespace DXWin {

class TDXCheckBox : public TDXControl {
public:
    TDXCheckBox(TDXGroup* owner, TDXWindow* parent);

    // The click handler still sees the state from before the click.
    void Click() override;

    bool Checked = false;
};

}  // namespace DXWin
