/*
 * Decides, one TrackControl call at a time, when a hint appears. A newly hovered control starts
 * the delay, a later call on the same control past the delay shows its hint, and a null or
 * hintless control hides it and forgets the hover, so the next one waits in full.
 */
#include "engine/dx_tooltip.h"

#include "engine/dx_application.h"
#include "engine/dx_control.h"

namespace DXWin {

namespace {

int32_t GameTime() { return DXApp::Application ? DXApp::Application->GameTime : 0; }

}  // namespace

void TDXTooltip::Disable() {
    Armed = false;
    if (IsVisible()) SetVisible(false);
    TrackedControl = nullptr;
}

void TDXTooltip::TrackControl(TDXControl* control, int mouseX, int mouseY) {
    if (!Armed || !control || control->Hint.empty()) {
        if (IsVisible()) SetVisible(false);
        TrackedControl = nullptr;
        return;
    }
    if (IsVisible()) {
        // Moving straight to another hinted control swaps the text without a new delay.
        if (control != TrackedControl || ShownText != control->Hint) {
            ShownText = control->Hint;
            SetText(ShownText);
            TrackedControl = control;
        }
        SetPosition(mouseX, mouseY);
    } else if (control != TrackedControl) {
        HoverStart = GameTime();
        TrackedControl = control;
    } else if (GameTime() - HoverStart > kTooltipDelayMs) {
        // Exactly 500 ms still waits; 501 gets here.
        ShownText = control->Hint;
        SetText(ShownText);
        SetPosition(mouseX, mouseY);
        SetVisible(true);
    }
}

}  // namespace DXWin
