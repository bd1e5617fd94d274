// TBookWindow: a window drawn as a book that opens in four frames when shown (closed cover,
// opening, half open, open) and closes in three when hidden. The spell book and the diary derive
// from it and draw their pages only inside GetVisibleRect.
#pragma once

#include "widgets/game_window.h"

namespace Gfx {
class TSprite;
}

namespace Main {

constexpr int kBookSprite = 1092;

// Book frames.
constexpr int32_t bfClosed = 0;
constexpr int32_t bfOpening = 1;
constexpr int32_t bfHalfOpen = 2;
constexpr int32_t bfOpen = 3;

// Animation states.
constexpr int32_t bsIdle = 0;
constexpr int32_t bsOpening = 1;
constexpr int32_t bsClosing = 2;

// The frame shown `elapsed` ms into opening or closing, and whether that animation is over.
struct TBookStep {
    int32_t frame;
    bool finished;
};
TBookStep BookStep(int32_t state, int32_t elapsed);

class TBookWindow : public TGameWindow {
public:
    TBookWindow(DXWin::TDXWindowSystem* system, uint32_t flags);

    void Update() override;
    // Children first: the book covers them where its picture is opaque.
    void Draw(Platform::Surface* surface, const TRect& rect) override;
    void SetVisible(bool visible) override;

    // Half open: the right half; open: the whole window; otherwise empty.
    void GetVisibleRect(TRect& rect) const;

    int32_t AnimationStart = 0;
    int32_t AnimationState = bsIdle;
    int32_t Frame = bfClosed;
    bool FreeWhenClosed = false;
    int32_t BookWidth = 568;
    int32_t BookHeight = 456;
    Gfx::TSprite* BookSprite = nullptr;
};

}  // namespace Main
