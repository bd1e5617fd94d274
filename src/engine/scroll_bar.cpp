/*
 * Turns presses, wheel steps and the polled pointer into a position held between the minimum and
 * the maximum. MouseDown marks the part under the pointer as pressed, and Update then drags the
 * thumb or repeats the arrow for as long as that mark stays, until MouseUp removes it. Each of
 * these input paths changes Position first and then calls UpdatePosition, which clamps it and
 * reports a change. The part rectangles are computed afresh from the control's screen rectangle,
 * so hit tests follow a moved or resized bar.
 */
#include "engine/scroll_bar.h"

#include "engine/dx_application.h"

namespace DXWin {

namespace {

int32_t TickCount() { return DXApp::Application ? DXApp::Application->TickCount.load() : 0; }

TPoint AppMouse() {
    if (!DXApp::Application) return {};
    return TPoint{DXApp::Application->MouseX, DXApp::Application->MouseY};
}

// Right and bottom are outside, so an arrow and the track beside it share no pixel.
bool RectContains(const TRect& r, TPoint p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

TDXScrollBar::TDXScrollBar(TDXGroup* owner, bool vertical, int thumbSize, int arrowSize)
    : TDXControl(owner, nullptr, cfEnabled | cfVisible), Vertical(vertical), ArrowSize(arrowSize),
      ThumbSize(thumbSize) {}

TRect TDXScrollBar::FirstArrowRect() const {
    TRect r = GetScreenRect();
    if (Vertical)
        r.bottom = r.top + ArrowSize;
    else
        r.right = r.left + ArrowSize;
    return r;
}

TRect TDXScrollBar::SecondArrowRect() const {
    TRect r = GetScreenRect();
    if (Vertical)
        r.top = r.bottom - ArrowSize;
    else
        r.left = r.right - ArrowSize;
    return r;
}

TRect TDXScrollBar::TrackRect() const {
    TRect r = GetScreenRect();
    if (Vertical) {
        r.top += ArrowSize;
        r.bottom -= ArrowSize;
    } else {
        r.left += ArrowSize;
        r.right -= ArrowSize;
    }
    return r;
}

TRect TDXScrollBar::ThumbRect() const {
    TRect r = TrackRect();
    const int trackLength = Vertical ? r.bottom - r.top : r.right - r.left;
    // The thumb keeps one pixel free at either end of the track. With a track of 100, a thumb of
    // 20 and a range of 0 to 10, position 5 gives 5 * 78 / 10 = 39, so the thumb starts 40 pixels
    // in. An empty range leaves it at the start.
    int offset = 0;
    if (Minimum < Maximum)
        offset = int(int64_t(Position - Minimum) * (trackLength - ThumbSize - 2) / (int64_t(Maximum) - Minimum));
    if (Vertical) {
        r.top += 1 + offset;
        r.bottom = r.top + ThumbSize;
    } else {
        r.left += 1 + offset;
        r.right = r.left + ThumbSize;
    }
    return r;
}

void TDXScrollBar::UpdatePosition(bool notify) {
    if (Position < Minimum)
        Position = Minimum;
    else if (Position > Maximum)
        Position = Maximum;
    // LastNotified is set before the call, so a handler that calls UpdatePosition again for the
    // same position does not set off a second report.
    if (notify && Position != LastNotified && OnChange) {
        LastNotified = Position;
        OnChange(this);
    }
    // A silent update also counts as reported, so a later notifying call does not announce it.
    LastNotified = Position;
}

int TDXScrollBar::PositionFromPoint(int x, int y) const {
    // An empty or one-value range is settled first: the step below divides by its size.
    if (Maximum <= Minimum) return Minimum;
    TRect track = TrackRect();
    int start = Vertical ? track.top : track.left;
    int end = Vertical ? track.bottom : track.right;
    const int length = Vertical ? Height : Width;
    const int64_t values = int64_t(Maximum) - Minimum + 1;
    // Track pixels per value. When a value gets no more room than the thumb's size, half a thumb
    // is cut from both ends, because the thumb's centre cannot reach them.
    const int64_t step = (length - 2 * int64_t(ArrowSize)) / values;
    if (step <= ThumbSize) {
        start += ThumbSize / 2;
        end -= ThumbSize / 2;
    }
    const int c = (Vertical ? y : x) + ThumbSize / 2;
    if (end - start - 2 <= 0) return Minimum;
    if (c < start + 1) return Minimum;
    if (c > end - 1) return Maximum;
    // With a track of 100, a thumb of 20 and values 0 to 9, a thumb 40 pixels in has its centre at
    // 50, and 10 * 39 / 78 gives 5. At c equal to end - 1 the quotient is the full count of
    // values, one past Maximum, so the result must go through UpdatePosition as Update does.
    return int(values * (c - start - 1) / (end - start - 2) + Minimum);
}

void TDXScrollBar::StepArrow(int delta) {
    // The time is noted even when the position is already at its limit, so the repeat interval
    // runs from the last attempt.
    LastStep = TickCount();
    Position += delta;
    UpdatePosition(true);
}

void TDXScrollBar::MouseDown(int button, uint32_t shift, int x, int y) {
    TDXControl::MouseDown(button, shift, x, y);
    if (button != mbLeft) return;
    const TPoint p = ClientToScreen(TPoint{x, y});
    // Old marks go first, so at most one part is pressed. A press on the bare track leaves all
    // three unmarked.
    FirstArrowState &= ~psPressed;
    SecondArrowState &= ~psPressed;
    ThumbState &= ~psPressed;
    if (RectContains(FirstArrowRect(), p)) {
        FirstArrowState |= psPressed;
        StepArrow(-1);
        PartPressed();
    } else if (RectContains(SecondArrowRect(), p)) {
        SecondArrowState |= psPressed;
        StepArrow(+1);
        PartPressed();
    } else {
        const TRect thumb = ThumbRect();
        if (RectContains(thumb, p)) {
            ThumbState |= psPressed;
            // Where inside the thumb it was caught. Update subtracts this from the pointer, so the
            // thumb does not jump to put its corner there.
            GrabX = p.x - thumb.left;
            GrabY = p.y - thumb.top;
            PartPressed();
        }
    }
}

void TDXScrollBar::MouseUp(int button, uint32_t shift, int x, int y) {
    TDXControl::MouseUp(button, shift, x, y);
    if (button != mbLeft) return;
    FirstArrowState &= ~psPressed;
    SecondArrowState &= ~psPressed;
    ThumbState &= ~psPressed;
}

void TDXScrollBar::Update() {
    if (OnUpdate) OnUpdate(this);
    const TPoint mouse = AppMouse();
    if (ThumbState & psPressed) {
        Position = PositionFromPoint(mouse.x - GrabX, mouse.y - GrabY);
        UpdatePosition(true);
    }
    // The hot bits from the last update are kept before they are cleared, since they tell whether
    // the pointer has just come onto an arrow or was there already.
    const uint32_t firstBefore = FirstArrowState;
    const uint32_t secondBefore = SecondArrowState;
    FirstArrowState &= ~psHot;
    SecondArrowState &= ~psHot;
    ThumbState &= ~psHot;
    uint32_t* under = nullptr;
    uint32_t before = 0;
    int delta = 0;
    if (RectContains(FirstArrowRect(), mouse)) {
        under = &FirstArrowState;
        before = firstBefore;
        delta = -1;
    } else if (RectContains(SecondArrowRect(), mouse)) {
        under = &SecondArrowState;
        before = secondBefore;
        delta = +1;
    } else if (RectContains(ThumbRect(), mouse)) {
        ThumbState |= psHot;
    }
    if (!under) return;
    *under |= psHot;
    // The step needs the arrow to be both pressed and under the pointer, so a held arrow pauses
    // while the pointer is away.
    if (!(*under & psPressed)) return;
    // Coming back onto a held arrow steps at once; staying on it repeats after at least the
    // repeat interval, not exactly it: steps come only with ticks and pointer moves, and a held
    // arrow must never step faster than the interval says. A sound choice, kept on purpose.
    if (!(before & psHot) || uint32_t(TickCount() - LastStep) >= RepeatInterval) StepArrow(delta);
}

// The wheel moves one value. OnChange comes before the wheel handler, which therefore finds the
// position already clamped.
void TDXScrollBar::MouseWheelUp() {
    --Position;
    UpdatePosition(true);
    if (OnMouseWheelUp) OnMouseWheelUp(this);
}

void TDXScrollBar::MouseWheelDown() {
    ++Position;
    UpdatePosition(true);
    if (OnMouseWheelDown) OnMouseWheelDown(this);
}

}  // namespace DXWin
