// The parchment windows: a parchment that unrolls between two turning rollers when shown and
// rolls up again when hidden, with the scroll sounds. TVertScrollWindow unrolls downwards from
// its middle (the talk dialog), THorizScrollWindow sideways (the message dialogs). Children clip
// to GetVisibleRect, so their text shows as the parchment opens.
#pragma once

#include "widgets/game_window.h"

namespace Gfx {
class TSprite;
}

namespace Main {

// Animation states.
constexpr int32_t asIdle = 0;
constexpr int32_t asUnrolling = 1;
constexpr int32_t asRollingUp = 2;

// Interface sprite positions.
constexpr int kHorizParchmentSprite = 1082;
constexpr int kHorizRollerSprite = 1083;
constexpr int kVertParchmentSprite = 1084;
constexpr int kVertRollerSprite = 1085;

// Rollers turn one frame per this many pixels of unrolling.
constexpr int kRollerPixelsPerFrame = 7;

// One step of the roll animation: the band length along the axis at `elapsed` ms into an unroll
// or roll-up of a parchment `length` long with rollers `roller` thick, and whether it is over.
// Both take 2 ms per pixel of length; the band runs between 2 x roller and the whole length.
struct TRollStep {
    int32_t unrolled;
    bool finished;
};
TRollStep RollStep(int32_t state, int32_t elapsed, int32_t length, int32_t roller);

class TScrollWindow : public TGameWindow {
public:
    void Update() override;
    void Draw(Platform::Surface* surface, const TRect& rect) override;
    void SetVisible(bool visible) override;

    // The unrolled band in screen coordinates.
    void GetVisibleRect(TRect& rect) const;

    int32_t AnimationStart = 0;
    int32_t AnimationState = asIdle;
    int32_t UnrolledLength = 0;
    // The window asks the window system to delete it when its roll-up has ended.
    bool FreeWhenRolledUp = false;
    int32_t ParchmentWidth = 0;
    int32_t ParchmentHeight = 0;
    int32_t RollerWidth = 0;
    int32_t RollerHeight = 0;
    Gfx::TSprite* ParchmentSprite = nullptr;
    Gfx::TSprite* RollerSprite = nullptr;

protected:
    TScrollWindow(DXWin::TDXWindowSystem* system, uint32_t flags, bool vertical, int parchmentPosition,
                  int rollerPosition, int defaultParchmentWidth, int defaultParchmentHeight, int defaultRollerWidth,
                  int defaultRollerHeight);

    // Extents along the unrolling axis.
    int32_t Length() const { return vertical_ ? Height : Width; }
    int32_t RollerExtent() const { return vertical_ ? RollerHeight : RollerWidth; }
    int32_t ParchmentExtent() const { return vertical_ ? ParchmentHeight : ParchmentWidth; }

private:
    void KeepSizeInLimits();
    void DrawRollers(Platform::Surface* surface, const TRect& rect, int32_t a);

    bool vertical_;
};

class TVertScrollWindow : public TScrollWindow {
public:
    TVertScrollWindow(DXWin::TDXWindowSystem* system, uint32_t flags);
};

class THorizScrollWindow : public TScrollWindow {
public:
    THorizScrollWindow(DXWin::TDXWindowSystem* system, uint32_t flags);
};

}  // namespace Main
