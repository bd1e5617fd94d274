/*
 * Runs a window's opening and closing as a timed sequence of book pictures. SetVisible records the
 * start time and the direction; each Update then asks BookStep for the picture that fits the
 * elapsed time and ends the animation when it is over. Hiding is delayed: the window stays visible
 * until an Update sees the closing finished, so updates must go on until then. Draw and
 * GetVisibleRect follow Frame, not the animation state.
 */
#include "widgets/book_window.h"

#include "widgets/game_widgets.h"
#include "engine/sprite.h"

namespace Main {

// Opening lasts 250 ms and closing 200 ms: 220 ms into opening gives half open, 220 ms into
// closing gives closed and finished. The picture depends on time alone, so late updates skip
// pictures instead of slowing the animation.
TBookStep BookStep(int32_t state, int32_t elapsed) {
    if (state == bsOpening) {
        if (elapsed < 150) return {bfClosed, false};
        if (elapsed < 200) return {bfOpening, false};
        if (elapsed < 250) return {bfHalfOpen, false};
        return {bfOpen, true};
    }
    if (state == bsClosing) {
        if (elapsed < 50) return {bfHalfOpen, false};
        if (elapsed < 100) return {bfOpening, false};
        if (elapsed < 200) return {bfClosed, false};
        return {bfClosed, true};
    }
    return {bfClosed, true};
}

TBookWindow::TBookWindow(DXWin::TDXWindowSystem* system, uint32_t flags) : TGameWindow(system, flags, 0) {
    BookSprite = InterfaceSprite(kBookSprite);
    if (BookSprite) {
        BookWidth = BookSprite->Width;
        BookHeight = BookSprite->Height;
    }
    Width = BookWidth;
    Height = BookHeight;
}

void TBookWindow::SetVisible(bool visible) {
    if (visible == IsVisible()) return;
    if (visible) {
        if (AnimationState == bsOpening) return;
        AnimationStart = GameTime();
        AnimationState = bsOpening;
        TDXWindow::SetVisible(true);
    } else if (AnimationState != bsClosing) {
        // Stays visible until the closing has ended.
        AnimationStart = GameTime();
        AnimationState = bsClosing;
    }
}

void TBookWindow::Update() {
    TDXGroup::Update();
    if (Width != BookWidth || Height != BookHeight) SetSize(BookWidth, BookHeight);
    if (AnimationState != bsOpening && AnimationState != bsClosing) return;
    const TBookStep step = BookStep(AnimationState, GameTime() - AnimationStart);
    Frame = step.frame;
    if (AnimationState == bsOpening) {
        Flags |= DXWin::cfVisible;
        // Frame keeps its last value when idle, so an opened book stays open.
        if (step.finished) AnimationState = bsIdle;
        return;
    }
    if (!step.finished) return;
    AnimationState = bsIdle;
    TDXWindow::SetVisible(false);
    // Deletion is requested only now, so that the closing is shown to its end.
    if (FreeWhenClosed) Flags |= DXWin::wfDeleteRequest;
}

void TBookWindow::GetVisibleRect(TRect& rect) const {
    if (Frame == bfHalfOpen)
        rect = TRect{X + Width / 2, Y, X + Width, Y + Height};
    else if (Frame == bfOpen)
        rect = TRect{X, Y, X + Width, Y + Height};
    else
        rect = TRect{0, 0, 0, 0};
}

void TBookWindow::Draw(Platform::Surface* surface, const TRect& rect) {
    TGameWindow::Draw(surface, rect);
    if (BookSprite) BookSprite->Draw(surface, Frame, rect.left, rect.top, &rect);
}

}  // namespace Main
