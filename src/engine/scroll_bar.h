// TDXScrollBar: a vertical or horizontal bar of a first arrow (up or left), a track with a thumb
// and a second arrow (down or right). It keeps a position between a minimum and a maximum and
// reports changes through OnChange. It paints nothing; the game's sprite bar derives from it.
#pragma once

#include "engine/dx_control.h"

namespace DXWin {

// Part state bits of the arrows and the thumb.
constexpr uint32_t psHot = 0x08;
constexpr uint32_t psPressed = 0x10;

// Ticks between two steps of a held arrow.
constexpr uint32_t kScrollRepeatTicks = 20;

class TDXScrollBar : public TDXControl {
public:
    TDXScrollBar(TDXGroup* owner, bool vertical, int thumbSize, int arrowSize);

    void MouseDown(int button, uint32_t shift, int x, int y) override;
    void MouseUp(int button, uint32_t shift, int x, int y) override;
    void Update() override;
    void MouseWheelUp() override;
    void MouseWheelDown() override;
    // Called when an arrow or the thumb is pressed.
    virtual void PartPressed() {}

    void UpdatePosition(bool notify);
    // The position for a thumb dragged with its top-left to the screen point (x, y).
    int PositionFromPoint(int x, int y) const;

    // Screen rectangles of the parts.
    TRect FirstArrowRect() const;
    TRect SecondArrowRect() const;
    TRect TrackRect() const;
    TRect ThumbRect() const;

    bool Vertical;
    int32_t Minimum = 0;
    int32_t Maximum = 0;
    int32_t Position = 0;
    int32_t LastNotified = 0;
    int32_t ArrowSize;
    int32_t ThumbSize;
    uint32_t RepeatInterval = kScrollRepeatTicks;
    uint32_t FirstArrowState = 0;
    uint32_t SecondArrowState = 0;
    uint32_t ThumbState = 0;
    int32_t GrabX = 0;
    int32_t GrabY = 0;
    int32_t LastStep = 0;
    TNotifyEvent OnChange;

private:
    void StepArrow(int delta);
};

}  // namespace DXWin
