/*
 * Runs a window that opens and closes like a scroll. SetVisible only records the start time and
 * the direction; each Update turns the elapsed game time into UnrolledLength through RollStep, and
 * Draw and GetVisibleRect centre a band of that length on the window. Hiding therefore ends in
 * Update, which takes the window off the screen once the roll-up is over. The same code serves
 * both axes, with vertical_ choosing which side counts as the length.
 */
#include "widgets/parchment.h"

#include "widgets/game_widgets.h"
#include "engine/sprite.h"

namespace Main {

// With length 400 and roller 20 the animation lasts 800 ms and the closed band is 40. At 200 ms an
// unroll has reached 200 * 360 / 800 + 40 = 130, and a roll-up is down to 600 * 360 / 800 + 40 =
// 310.
TRollStep RollStep(int32_t state, int32_t elapsed, int32_t length, int32_t roller) {
    const int32_t duration = 2 * length;
    const int32_t closed = 2 * roller;
    // A parchment of no length has nothing to animate (and nothing to divide by).
    if (elapsed > duration || duration <= 0) return {state == asRollingUp ? closed : length, true};
    // 64 bits keep the products below from overflowing before the division.
    const int64_t span = int64_t(length) - closed;
    if (state == asRollingUp) return {int32_t((int64_t(duration) - elapsed) * span / duration + closed), false};
    return {int32_t(int64_t(elapsed) * span / duration + closed), false};
}

TScrollWindow::TScrollWindow(DXWin::TDXWindowSystem* system, uint32_t flags, bool vertical, int parchmentPosition,
                             int rollerPosition, int defaultParchmentWidth, int defaultParchmentHeight,
                             int defaultRollerWidth, int defaultRollerHeight)
    : TGameWindow(system, flags, 0), vertical_(vertical) {
    // A missing sprite stays null and is not drawn; the default sizes keep the layout working
    // without it.
    ParchmentSprite = InterfaceSprite(parchmentPosition);
    RollerSprite = InterfaceSprite(rollerPosition);
    ParchmentWidth = ParchmentSprite ? ParchmentSprite->Width : defaultParchmentWidth;
    ParchmentHeight = ParchmentSprite ? ParchmentSprite->Height : defaultParchmentHeight;
    RollerWidth = RollerSprite ? RollerSprite->Width : defaultRollerWidth;
    RollerHeight = RollerSprite ? RollerSprite->Height : defaultRollerHeight;
    Width = ParchmentWidth;
    Height = ParchmentHeight;
}

TVertScrollWindow::TVertScrollWindow(DXWin::TDXWindowSystem* system, uint32_t flags)
    : TScrollWindow(system, flags, true, kVertParchmentSprite, kVertRollerSprite, 100, 400, 120, 20) {}

THorizScrollWindow::THorizScrollWindow(DXWin::TDXWindowSystem* system, uint32_t flags)
    : TScrollWindow(system, flags, false, kHorizParchmentSprite, kHorizRollerSprite, 400, 100, 20, 120) {}

// A second hide during the roll-up neither restarts the clock nor repeats the sound.
void TScrollWindow::SetVisible(bool visible) {
    if (visible == IsVisible()) return;
    if (visible) {
        PlayInterfaceSound(isScrollOpen);
        AnimationStart = GameTime();
        AnimationState = asUnrolling;
        TDXWindow::SetVisible(true);
    } else if (AnimationState != asRollingUp) {
        // Stays visible until the roll-up has ended.
        PlayInterfaceSound(isScrollClose);
        AnimationStart = GameTime();
        AnimationState = asRollingUp;
    }
}

// Holds the length between two rollers and the parchment, and the other side at the parchment's
// own size. For a sideways 400 x 100 parchment with rollers of 20, a width of 500 becomes 400 and
// one of 30 becomes 40.
void TScrollWindow::KeepSizeInLimits() {
    const int32_t roller = RollerExtent();
    if (Length() > ParchmentExtent()) {
        Width = ParchmentWidth;
        Height = ParchmentHeight;
    } else if (Length() < 2 * roller) {
        (vertical_ ? Height : Width) = 2 * roller;
    }
    (vertical_ ? Width : Height) = vertical_ ? ParchmentWidth : ParchmentHeight;
}

void TScrollWindow::Update() {
    TDXGroup::Update();
    // Must precede RollStep, which works from the corrected length.
    KeepSizeInLimits();
    if (AnimationState != asUnrolling && AnimationState != asRollingUp) return;
    const TRollStep step = RollStep(AnimationState, GameTime() - AnimationStart, Length(), RollerExtent());
    UnrolledLength = step.unrolled;
    if (AnimationState == asUnrolling) {
        Flags |= DXWin::cfVisible;
        if (step.finished) AnimationState = asIdle;
        return;
    }
    if (!step.finished) return;
    AnimationState = asIdle;
    // The base class's version on purpose: with the state back at idle, this class's own would
    // start another roll-up.
    TDXWindow::SetVisible(false);
    if (FreeWhenRolledUp) Flags |= DXWin::wfDeleteRequest;
}

void TScrollWindow::GetVisibleRect(TRect& rect) const {
    // What is still rolled up is split between both ends: 130 of 400 leaves 135 on each side.
    const int32_t a = (Length() - UnrolledLength) / 2;
    if (vertical_)
        rect = TRect{X, Y + a, X + Width, Y + a + UnrolledLength};
    else
        rect = TRect{X + a, Y, X + a + UnrolledLength, Y + Height};
}

void TScrollWindow::Draw(Platform::Surface* surface, const TRect& rect) {
    const int32_t a = (Length() - UnrolledLength) / 2;
    if (ParchmentSprite) {
        // The parchment is centred on the window: a smaller window shows its middle.
        if (vertical_) {
            const TRect band{rect.left, rect.top + a, rect.right, rect.top + a + UnrolledLength};
            ParchmentSprite->Draw(surface, 0, rect.left, rect.top - (ParchmentHeight - Height) / 2, &band);
        } else {
            const TRect band{rect.left + a, rect.top, rect.left + a + UnrolledLength, rect.bottom};
            ParchmentSprite->Draw(surface, 0, rect.left - (ParchmentWidth - Width) / 2, rect.top, &band);
        }
    }
    // Children go over the parchment but under the rollers, which cover the edges of the band.
    TGameWindow::Draw(surface, rect);
    DrawRollers(surface, rect, a);
}

void TScrollWindow::DrawRollers(Platform::Surface* surface, const TRect& rect, int32_t a) {
    if (!RollerSprite) return;
    const int n = AnimationFrameCount(RollerSprite);
    // A roller without animation frames (a lone base frame) shows frame 0 and never turns.
    const int turn = n > 0 ? (a / kRollerPixelsPerFrame) % n : 0;
    // The two rollers step through the frames in opposite directions. With 8 frames and a = 135,
    // turn is 19 % 8 = 3, so one shows frame 3 and the other frame 4.
    const int forward = turn;
    const int backward = n > 0 ? n - 1 - turn : 0;
    if (vertical_) {
        const int x = rect.left - (RollerWidth - ParchmentWidth) / 2;
        // Each roller is centred on an edge of the band, so an open window's rollers reach past
        // its bounds; hence no clip.
        RollerSprite->Draw(surface, forward, x, rect.top + a - RollerHeight / 2, nullptr);
        RollerSprite->Draw(surface, backward, x, rect.top + a + UnrolledLength - RollerHeight / 2, nullptr);
    } else {
        const int y = rect.top - (RollerHeight - ParchmentHeight) / 2;
        RollerSprite->Draw(surface, backward, rect.left + a - RollerWidth / 2, y, nullptr);
        RollerSprite->Draw(surface, forward, rect.left + a + UnrolledLength - RollerWidth / 2, y, nullptr);
    }
}

}  // namespace Main
