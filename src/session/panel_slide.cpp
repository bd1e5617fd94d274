/*
 * Moves a control in a straight line by the game clock: Begin records the start, then repeated
 * Step calls place it until Active clears.
 */
#include "session/panel_slide.h"

#include "widgets/game_widgets.h"

namespace Main {

int32_t SlidePosition(int32_t from, int32_t to, int32_t t, int32_t duration) {
    if (duration <= 0 || t >= duration) return to;
    return from + (to - from) * t / duration;
}

void TPanelSlide::Begin(const DXWin::TDXControl& control, int32_t x, int32_t y, int32_t duration) {
    Start = uint32_t(GameTime());
    Duration = duration;
    FromX = control.X;
    FromY = control.Y;
    ToX = x;
    ToY = y;
    Active = true;
}

void TPanelSlide::Step(DXWin::TDXControl& control) {
    // Unsigned subtraction keeps the elapsed time right when the 32-bit clock wraps between Begin
    // and Step.
    const int32_t t = int32_t(uint32_t(GameTime()) - Start);
    control.SetPosition(SlidePosition(FromX, ToX, t, Duration), SlidePosition(FromY, ToY, t, Duration));
    if (Duration <= 0 || t >= Duration) Active = false;
}

}  // namespace Main
