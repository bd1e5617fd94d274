// A panel's slide from where it stands to a target over some time of the game clock: the group
// panel slides in and out, and each of its unit panels as units come and go.
#pragma once

#include <cstdint>

#include "engine/dx_control.h"

namespace Main {

// A slide's position t ms into it (integer arithmetic per axis); the target once it is over.
int32_t SlidePosition(int32_t from, int32_t to, int32_t t, int32_t duration);

struct TPanelSlide {
    uint32_t Start = 0;
    int32_t Duration = 0;
    int32_t FromX = 0, FromY = 0;
    int32_t ToX = 0, ToY = 0;
    bool Active = false;

    // From where control stands now to (x, y).
    void Begin(const DXWin::TDXControl& control, int32_t x, int32_t y, int32_t duration);
    // Puts control where the slide is now; the slide is over once its time is.
    void Step(DXWin::TDXControl& control);
};

}  // namespace Main
