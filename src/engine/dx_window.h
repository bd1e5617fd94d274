// TDXWindow: the top of a control tree. It belongs to the window system, keeps the keyboard focus
// among its tab stops, clicks its default button on Enter and its cancel button on Esc, can be
// dragged by a strip along its top edge, and can run modally on the application's nested loop.
// Activation, deactivation and deletion are only requested here; the window system carries them
// out after each routed message and each tick.
#pragma once

#include "engine/dx_group.h"

namespace DXWin {

class TDXButton;

// Window bits of the flag word.
constexpr uint32_t wfModal = 0x10000;
constexpr uint32_t wfBackground = 0x20000;
constexpr uint32_t wfFreeOnClose = 0x40000;
constexpr uint32_t wfDraggable = 0x80000;
constexpr uint32_t wfCentered = 0x100000;
constexpr uint32_t wfActive = 0x1000000;
constexpr uint32_t wfDeleteRequest = 0x10000000;
constexpr uint32_t wfActivateRequest = 0x20000000;
constexpr uint32_t wfDeactivateRequest = 0x40000000;

// A press must move the pointer further than this before it drags a window.
constexpr int kDragThreshold = 3;

class TDXWindow : public TDXGroup {
public:
    TDXWindow(TDXWindowSystem* system, uint32_t flags, int dragStripHeight);
    ~TDXWindow() override;

    void MouseDown(int button, uint32_t shift, int x, int y) override;
    void MouseUp(int button, uint32_t shift, int x, int y) override;
    void MouseMove(uint32_t shift, int x, int y) override;
    void HandleMessage(uint32_t& message, uintptr_t& wParam, bool& handled, intptr_t& lParam) override;
    TDXWindowSystem* GetWindowSystem() const override { return WindowSystem; }
    void SetVisible(bool visible) override;

    void AddTabStop(TDXControl* control);
    void SetFocusIndex(int index);
    void FocusFirst();
    void FocusNext();
    void FocusPrevious();
    // The control that holds the focus, or null.
    TDXControl* FocusedControl() const;

    void SetModalResult(int32_t value);
    void Close();
    int32_t ShowModal(bool dropPendingMessage);

    void Activate();
    void Deactivate();
    void RequestActivation();
    void RequestDeactivation();

    bool IsModal() const { return (Flags & wfModal) != 0; }
    bool IsBackground() const { return (Flags & wfBackground) != 0; }
    bool IsActive() const { return (Flags & wfActive) != 0; }

    // A control of this window is being destroyed on its own: its tab slot and its place as
    // default or cancel button must not point at it any more.
    void ForgetControl(TDXControl* control);

    TDXWindowSystem* WindowSystem = nullptr;
    int32_t DragStartX = 0;
    int32_t DragStartY = 0;
    int32_t DragStripHeight = 0;
    Data::TObjectList<TDXControl> TabList{false};
    int32_t FocusedTabIndex = -1;
    TDXButton* DefaultButton = nullptr;
    TDXButton* CancelButton = nullptr;
    int32_t ModalResult = 0;
    bool CloseFlag = false;

private:
    bool IsUsableSlot(int index) const;
};

// The size of the current display mode (800x600 without a display).
void CurrentDisplaySize(int& width, int& height);

}  // namespace DXWin
