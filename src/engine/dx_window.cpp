/*
 * Implements windows: groups that keep a tab list with one focused slot, can be dragged by a strip
 * at the top, and can run modally. Messages go through the group to the children first, and a
 * leftover Enter or Esc then clicks the default or cancel button. Activation, deactivation and
 * deletion are noted as request flags instead of being done on the spot. ShowModal clears the
 * close flag and result, shows the window and runs the application loop until Close or
 * SetModalResult raises the flag.
 */
#include "engine/dx_window.h"

#include <cstdlib>

#include "engine/application_display.h"
#include "engine/dx_application.h"
#include "engine/dx_button.h"
#include "engine/window_system.h"
#include "platform/exceptions.h"
#include "platform/window.h"

namespace DXWin {

namespace {

// Children keep a pointer to their window; once the window goes, they must not call it.
void DetachFromWindow(TDXGroup& group, const TDXWindow* window) {
    for (TDXControl* child : group.Children) {
        if (!child) continue;
        if (child->ParentWindow == window) child->ParentWindow = nullptr;
        // Controls in nested groups hold the same window pointer, so the walk goes all the way
        // down.
        if (auto* inner = dynamic_cast<TDXGroup*>(child)) DetachFromWindow(*inner, window);
    }
}

}  // namespace

void CurrentDisplaySize(int& width, int& height) {
    // These values stand when there is no display object yet.
    width = Platform::kLogicalWidth;
    height = Platform::kLogicalHeight;
    if (DXApp::TApplicationDisplay* display = DXApp::ApplicationDisplay)
        display->GetModeSize(display->CurrentMode(), width, height);
}

TDXWindow::TDXWindow(TDXWindowSystem* system, uint32_t flags, int dragStripHeight)
    : TDXGroup(nullptr, nullptr, flags | cfEnabled), DragStripHeight(dragStripHeight) {
    if (system) system->AddWindow(this);
}

TDXWindow::~TDXWindow() {
    if (WindowSystem) WindowSystem->RemoveWindow(this);
    TabList.Clear();
    DefaultButton = nullptr;
    CancelButton = nullptr;
    // Must come before the base destructor clears the children: a child destroyed with
    // ParentWindow still set would call ForgetControl on a half-destroyed window.
    DetachFromWindow(*this, this);
}

// Called from the control's destructor, so it compares pointers and clears them without running
// DoExit. A focused index of -1 lets the next AddTabStop choose a focus again.
void TDXWindow::ForgetControl(TDXControl* control) {
    const int slot = control->TabIndex;
    if (slot >= 0 && slot < TabList.Count() && TabList[slot] == control) {
        TabList.Items()[slot] = nullptr;
        if (FocusedTabIndex == slot) FocusedTabIndex = -1;
    }
    if (DefaultButton == control) DefaultButton = nullptr;
    if (CancelButton == control) CancelButton = nullptr;
}

void TDXWindow::MouseDown(int button, uint32_t shift, int x, int y) {
    TDXGroup::MouseDown(button, shift, x, y);
    RequestActivation();
    // A press in the strip merely arms the drag; MouseMove starts it once the pointer has moved
    // beyond the threshold, so a slightly shaky click does not shift the window.
    if (button == mbLeft && (Flags & wfDraggable) && x >= 0 && x < Width && y < DragStripHeight) {
        DragStartX = x;
        DragStartY = y;
        Flags |= cfDragArmed;
    }
}

void TDXWindow::MouseUp(int button, uint32_t shift, int x, int y) {
    TDXGroup::MouseUp(button, shift, x, y);
    if (button == mbLeft) Flags &= ~(cfDragArmed | cfCapture);
}

void TDXWindow::MouseMove(uint32_t shift, int x, int y) {
    if ((Flags & cfDragArmed) &&
        (std::abs(x - DragStartX) > kDragThreshold || std::abs(y - DragStartY) > kDragThreshold)) {
        Flags &= ~cfDragArmed;
        // With the capture, HandleMessage keeps serving this window even when another one has
        // taken the move.
        Flags |= cfCapture;
    }
    if (HasCapture()) {
        // The pointer is in client coordinates, so its distance from the start point is the step
        // still to move. Grabbed at x = 30 with X = 200, a move to x = 37 gives X = 207, where the
        // pointer is at 30 again.
        X += x - DragStartX;
        Y += y - DragStartY;
        // Relative to the moved window the pointer stays where the drag began.
        x = DragStartX;
        y = DragStartY;
    }
    if (OnMouseMove) OnMouseMove(shift, x, y);
}

void TDXWindow::HandleMessage(uint32_t& message, uintptr_t& wParam, bool& handled, intptr_t& lParam) {
    // Children see the character first; one that zeroes it, as a focused button does with Enter,
    // keeps it from the buttons below.
    TDXGroup::HandleMessage(message, wParam, handled, lParam);
    if (message != Platform::WM_CHAR) return;
    // Only a button the player can see and use answers Enter or Esc; otherwise the key goes on.
    auto usable = [](const TDXButton* b) { return b && b->IsVisible() && b->IsEnabled(); };
    const uint8_t key = uint8_t(wParam);
    if (key == 13 && usable(DefaultButton)) {
        DefaultButton->Click();
        wParam = 0;
    } else if (key == 27 && usable(CancelButton)) {
        CancelButton->Click();
        wParam = 0;
    }
}

void TDXWindow::SetVisible(bool visible) {
    if (visible) {
        if (Flags & wfCentered) {
            int w = 0, h = 0;
            CurrentDisplaySize(w, h);
            // Worked out at each showing, so it follows a changed display mode: a window 640 wide
            // on a 1024 wide screen gets X = 192.
            X = (w - Width) / 2;
            Y = (h - Height) / 2;
        }
        Flags |= cfVisible;
        FocusFirst();
        RequestActivation();
    } else {
        RequestDeactivation();
        Flags &= ~cfVisible;
    }
}

void TDXWindow::AddTabStop(TDXControl* control) {
    // An unusable control still gets an empty slot, which keeps its place in the tab order for
    // RegisterTabStop. Add comes first so that, if it throws, the control is not yet tied to this
    // window.
    TabList.Add(control->IsVisible() && control->IsEnabled() ? control : nullptr);
    control->ParentWindow = this;
    control->TabIndex = TabList.Count() - 1;
    if (FocusedTabIndex < 0) FocusFirst();
}

bool TDXWindow::IsUsableSlot(int index) const {
    if (index < 0 || index >= TabList.Count()) return false;
    const TDXControl* c = TabList[index];
    return c && c->IsTabStop() && c->IsVisible() && c->IsEnabled();
}

TDXControl* TDXWindow::FocusedControl() const {
    if (FocusedTabIndex < 0 || FocusedTabIndex >= TabList.Count()) return nullptr;
    return TabList[FocusedTabIndex];
}

// OnExit runs while the index still names the old control, OnEnter once it names the new one. An
// index of -1 just drops the focus.
void TDXWindow::SetFocusIndex(int index) {
    if (TDXControl* old = FocusedControl()) old->DoExit();
    FocusedTabIndex = index;
    if (TDXControl* now = FocusedControl()) now->DoEnter();
}

void TDXWindow::FocusFirst() {
    SetFocusIndex(-1);
    for (int i = 0; i < TabList.Count(); ++i)
        if (IsUsableSlot(i)) {
            SetFocusIndex(i);
            return;
        }
}

void TDXWindow::FocusNext() {
    const int n = TabList.Count();
    // Tries the slots after the focused one, then wraps round. With four slots and focus on 2 the
    // order is 3, 0, 1; if none is usable the focus stays. With no focus (-1) this loop covers the
    // whole list.
    for (int i = FocusedTabIndex + 1; i < n; ++i)
        if (IsUsableSlot(i)) return SetFocusIndex(i);
    for (int i = 0; i < FocusedTabIndex && i < n; ++i)
        if (IsUsableSlot(i)) return SetFocusIndex(i);
}

void TDXWindow::FocusPrevious() {
    const int n = TabList.Count();
    for (int i = FocusedTabIndex - 1; i >= 0; --i)
        if (IsUsableSlot(i)) return SetFocusIndex(i);
    for (int i = n - 1; i > FocusedTabIndex; --i)
        if (IsUsableSlot(i)) return SetFocusIndex(i);
}

void TDXWindow::SetModalResult(int32_t value) {
    // Zero means no result and does not close the window.
    if (value == 0) return;
    ModalResult = value;
    CloseFlag = true;
}

void TDXWindow::Close() {
    if (IsModal()) CloseFlag = true;
    // Deletion is just requested, because the Click of one of this window's own buttons may be the
    // caller and still be running.
    if (Flags & wfFreeOnClose) Flags |= wfDeleteRequest;
    Hide();
}

int32_t TDXWindow::ShowModal(bool dropPendingMessage) {
    DXApp::TDXApplication* app = DXApp::Application;
    if (!app) throw Platform::Exception("A modal window needs the application object.");
    if (dropPendingMessage) {
        Platform::Backend& backend = Platform::CurrentBackend();
        Platform::Message waiting;
        // The quit message is never swallowed: the game must still be able to end.
        if (backend.PeekMessage(waiting, false) && waiting.message != Platform::WM_QUIT)
            backend.PeekMessage(waiting, true);
    }
    // Reset before Show, which runs focus closures that may already close the window; a later
    // reset would lose that.
    CloseFlag = false;
    ModalResult = 0;
    Show();
    TDXWindowSystem* system = WindowSystem;
    if (!system) {
        app->RunUntil(&CloseFlag, nullptr, nullptr);
        return ModalResult;
    }
    system->RefreshHover();
    system->ProcessPending();
    // A free-on-close window is deleted by the requests carried out inside the loop; it must
    // outlive the loop's test of its close flag, so deletions wait until the loop is over.
    int32_t result = 0;
    {
        TDXWindowSystem::TDeferredDeletion defer(*system);
        app->RunUntil(&CloseFlag, nullptr, nullptr);
        // Read inside the block, since the window may be deleted when the deferral ends.
        result = ModalResult;
    }
    return result;
}

void TDXWindow::Activate() {
    Flags &= ~wfActivateRequest;
    Flags |= wfActive;
    if (TDXControl* c = FocusedControl()) c->DoEnter();
}

void TDXWindow::Deactivate() {
    Flags &= ~(wfDeactivateRequest | wfActive);
    // FocusedTabIndex is kept, so the next Activate gives the focus back to the same control.
    if (TDXControl* c = FocusedControl()) c->DoExit();
}

void TDXWindow::RequestActivation() {
    if (!IsActive()) Flags |= wfActivateRequest;
}

void TDXWindow::RequestDeactivation() {
    if (IsActive()) Flags |= wfDeactivateRequest;
}

}  // namespace DXWin
