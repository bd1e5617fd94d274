/*
 * Turns raw window messages into virtual calls such as KeyDown and MouseDown, which in turn run
 * the closures an owner has set. HandleMessage converts the pointer to client coordinates, settles
 * the hot state and whether the control takes a mouse message, then dispatches; changed keys and
 * characters are written back for the receivers that follow. Focus moves through the parent
 * window's tab list, where SetVisible and SetEnabled fill or empty the control's slot. Positions
 * are relative to the owner group, so conversions walk the chain of owners. Storage of controls
 * deleted during routing is parked until the outermost pass ends.
 */
#include "engine/dx_control.h"

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

#include "engine/dx_group.h"
#include "engine/dx_window.h"
#include "platform/window.h"

#if defined(__SANITIZE_ADDRESS__)
#define THORNVALE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define THORNVALE_ASAN 1
#endif
#endif
#ifdef THORNVALE_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace DXWin {

namespace {

// The down state is the top bit of the result, so a held key reads as a negative number.
bool KeyDownNow(int virtualKey) { return Platform::CurrentBackend().GetKeyState(virtualKey) < 0; }

bool IsButtonRelease(uint32_t m) {
    return m == Platform::WM_LBUTTONUP || m == Platform::WM_RBUTTONUP || m == Platform::WM_MBUTTONUP;
}

// Routing passes under way, and the storage of controls deleted meanwhile (main thread only).
int routingDepth = 0;
std::vector<std::pair<void*, std::size_t>>& ParkedStorage() {
    static std::vector<std::pair<void*, std::size_t>> parked;
    return parked;
}

void Poison(void* storage, std::size_t size, bool poison) {
#ifdef THORNVALE_ASAN
    if (poison)
        __asan_poison_memory_region(storage, size);
    else
        __asan_unpoison_memory_region(storage, size);
#else
    (void)storage;
    (void)size;
    (void)poison;
#endif
}

}  // namespace

TRoutingPass::TRoutingPass() { ++routingDepth; }

TRoutingPass::~TRoutingPass() {
    // Passes nest when groups lie inside groups; an inner one ending must not free storage that an
    // outer snapshot may still point to.
    if (--routingDepth > 0) return;
    std::vector<std::pair<void*, std::size_t>> parked;
    parked.swap(ParkedStorage());
    for (auto [storage, size] : parked) {
        // The allocator gets the block back, so it has to be accessible again first.
        Poison(storage, size, false);
        ::operator delete(storage, size);
    }
}

void* TDXControl::operator new(std::size_t size) { return ::operator new(size); }

// The destructor has already run, so the control has left its group and window and just raw memory
// is parked. Because the destructor is virtual, size is that of the most derived class.
void TDXControl::operator delete(void* storage, std::size_t size) {
    if (!storage) return;
    if (routingDepth == 0) {
        ::operator delete(storage, size);
        return;
    }
    // A later use of the deleted control is still found by the address sanitizer.
    Poison(storage, size, true);
    ParkedStorage().emplace_back(storage, size);
}

uint32_t KeyShiftState(intptr_t lParam) {
    uint32_t shift = 0;
    if (KeyDownNow(Platform::VK_SHIFT)) shift |= ssShift;
    if (KeyDownNow(Platform::VK_CONTROL)) shift |= ssCtrl;
    // Alt comes from the key message itself, while Shift and Ctrl are asked of the backend.
    if (lParam & Platform::KF_ALTDOWN_BIT) shift |= ssAlt;
    return shift;
}

uint32_t MouseShiftState(uintptr_t wParam) {
    uint32_t shift = 0;
    if (wParam & Platform::MK_SHIFT) shift |= ssShift;
    if (wParam & Platform::MK_CONTROL) shift |= ssCtrl;
    // Mouse messages carry no flag for Alt in wParam, so the key state is read instead.
    if (KeyDownNow(Platform::VK_MENU)) shift |= ssAlt;
    if (wParam & Platform::MK_LBUTTON) shift |= ssLeft;
    if (wParam & Platform::MK_RBUTTON) shift |= ssRight;
    if (wParam & Platform::MK_MBUTTON) shift |= ssMiddle;
    return shift;
}

bool ReceivesMessage(const TDXControl* control, uint32_t message) {
    return control->IsVisible() && (control->IsEnabled() || message == Platform::WM_MOUSEMOVE);
}

TDXControl::TDXControl(TDXGroup* owner, TDXWindow* parent, uint32_t flags) : Flags(flags) {
    if (owner) owner->InsertControl(this);
    if (!parent) return;
    if (flags & cfTabStop) {
        // When a constructor throws, the object's destructor does not run, so the group entry made
        // above has to be undone by hand or the group would keep a dangling child.
        try {
            // AddTabStop sets ParentWindow and TabIndex itself and may focus the control at once;
            // DoEnter is then the base version, since the derived part is not built yet.
            parent->AddTabStop(this);
        } catch (...) {
            if (OwnerGroup) OwnerGroup->RemoveControl(this);
            throw;
        }
    } else {
        ParentWindow = parent;
    }
}

TDXControl::~TDXControl() {
    if (OwnerGroup) OwnerGroup->RemoveControl(this);
    if (ParentWindow) ParentWindow->ForgetControl(this);
}

void TDXControl::KeyDown(uint32_t& key, uint32_t shift) {
    if (OnKeyDown) OnKeyDown(key, shift);
    // The closure runs first and can keep Tab for itself by zeroing the key. Tab with Ctrl or Alt
    // does not move the focus.
    if (IsFocused() && ParentWindow && key == uint32_t(Platform::VK_TAB) && !(shift & (ssCtrl | ssAlt))) {
        // The zero travels back through wParam. Without it, a newly focused sibling later in the
        // same pass would see Tab as well and move the focus on again.
        key = 0;
        if (shift & ssShift)
            ParentWindow->FocusPrevious();
        else
            ParentWindow->FocusNext();
    }
}

void TDXControl::KeyUp(uint32_t& key, uint32_t shift) {
    if (OnKeyUp) OnKeyUp(key, shift);
}

void TDXControl::KeyPress(char& ch) {
    if (OnKeyPress) OnKeyPress(ch);
}

void TDXControl::MouseDown(int button, uint32_t shift, int x, int y) {
    if (button == mbLeft) {
        Flags |= cfPressed;
        if (IsTabStop() && ParentWindow && TabIndex >= 0) ParentWindow->SetFocusIndex(TabIndex);
    }
    if (OnMouseDown) OnMouseDown(button, shift, x, y);
}

void TDXControl::MouseUp(int button, uint32_t shift, int x, int y) {
    if (button == mbLeft) {
        Flags &= ~cfPressed;
        // Releasing outside the control cancels the click but still reaches OnMouseUp below.
        if (ContainsPoint(x, y)) Click();
    }
    if (OnMouseUp) OnMouseUp(button, shift, x, y);
}

void TDXControl::DblClick(int button, uint32_t shift, int x, int y) {
    // The double-click message replaces the second button-down, so the press is done here; the
    // release that follows then finds the control pressed and clicks a second time.
    MouseDown(button, shift, x, y);
    if (OnDblClick) OnDblClick(button, shift, x, y);
}

void TDXControl::MouseMove(uint32_t shift, int x, int y) {
    if (OnMouseMove) OnMouseMove(shift, x, y);
}

void TDXControl::MouseEnter() {
    Flags |= cfHot;
    if (OnMouseEnter) OnMouseEnter(this);
}

void TDXControl::MouseLeave() {
    Flags &= ~cfHot;
    if (OnMouseLeave) OnMouseLeave(this);
}

void TDXControl::Click() {
    if (OnClick) OnClick(this);
}

void TDXControl::DoEnter() {
    Flags |= cfFocused;
    if (OnEnter) OnEnter(this);
}

void TDXControl::DoExit() {
    Flags &= ~cfFocused;
    if (OnExit) OnExit(this);
}

void TDXControl::Draw(Platform::Surface* surface, const TRect& rect) {
    if (OnDraw) OnDraw(surface, rect);
}

void TDXControl::HandleMessage(uint32_t& message, uintptr_t& wParam, bool& handled, intptr_t& lParam) {
    // Coordinates are signed: with the mouse captured, a pointer left of or above the window
    // arrives as a small negative number, not as 65,535.
    const TPoint p = ScreenToClient(TPoint{Platform::LParamX(lParam), Platform::LParamY(lParam)});

    // The wheel skips this position test and goes by the hot state left by earlier mouse messages.
    if (Platform::IsMouseMessage(message) && message != Platform::WM_MOUSEWHEEL) {
        // A message already taken by something above counts as outside, which also ends the hot
        // state, unless this control holds the capture.
        const bool blocked = handled && !HasCapture();
        const bool inside = !blocked && ContainsPoint(p.x, p.y);
        if (inside) {
            if (!IsHot()) MouseEnter();
        } else if (IsHot()) {
            MouseLeave();
        }
        // A pressed control goes on receiving moves outside its rectangle while nothing above
        // takes them. Releases pass in every case, since a control that missed one would stay
        // pressed.
        if ((blocked || (!IsPressed() && !inside)) && !IsButtonRelease(message)) return;
        if (inside || HasCapture()) handled = true;
    }

    switch (message) {
    case Platform::WM_KEYDOWN:
    case Platform::WM_SYSKEYDOWN: {
        uint32_t key = uint32_t(wParam);
        KeyDown(key, KeyShiftState(lParam));
        // Written back so that a key zeroed by a handler is gone for later receivers too.
        wParam = key;
        break;
    }
    case Platform::WM_KEYUP:
    case Platform::WM_SYSKEYUP: {
        uint32_t key = uint32_t(wParam);
        KeyUp(key, KeyShiftState(lParam));
        wParam = key;
        break;
    }
    case Platform::WM_CHAR: {
        char ch = char(uint8_t(wParam));
        KeyPress(ch);
        // The sign is extended on the way back: character 0xE9 becomes -23 and fills the upper
        // bits of wParam. Readers must narrow to uint8_t, as above, to get 0xE9 again.
        wParam = uintptr_t(intptr_t(int8_t(ch)));
        break;
    }
    case Platform::WM_MOUSEMOVE:
        MouseMove(MouseShiftState(wParam), p.x, p.y);
        break;
    case Platform::WM_LBUTTONDOWN:
        MouseDown(mbLeft, MouseShiftState(wParam), p.x, p.y);
        break;
    case Platform::WM_RBUTTONDOWN:
        MouseDown(mbRight, MouseShiftState(wParam), p.x, p.y);
        break;
    case Platform::WM_MBUTTONDOWN:
        MouseDown(mbMiddle, MouseShiftState(wParam), p.x, p.y);
        break;
    case Platform::WM_LBUTTONUP:
        // Without a press that began here, a left release is no click, for instance when the
        // button went down on another control.
        if (IsPressed()) MouseUp(mbLeft, MouseShiftState(wParam), p.x, p.y);
        break;
    case Platform::WM_RBUTTONUP:
        MouseUp(mbRight, MouseShiftState(wParam), p.x, p.y);
        break;
    case Platform::WM_MBUTTONUP:
        MouseUp(mbMiddle, MouseShiftState(wParam), p.x, p.y);
        break;
    case Platform::WM_LBUTTONDBLCLK:
        DblClick(mbLeft, MouseShiftState(wParam), p.x, p.y);
        break;
    case Platform::WM_RBUTTONDBLCLK:
        DblClick(mbRight, MouseShiftState(wParam), p.x, p.y);
        break;
    case Platform::WM_MBUTTONDBLCLK:
        DblClick(mbMiddle, MouseShiftState(wParam), p.x, p.y);
        break;
    case Platform::WM_MOUSEWHEEL:
        if (IsHot()) {
            // The high word is signed: negative turns the wheel down. Small steps add up until a
            // whole notch is reached; with a WHEEL_DELTA of 120, three steps of 50 make 150, which
            // reports one notch up and keeps 30.
            WheelAccumulator += int16_t(Platform::HighWord(wParam));
            while (WheelAccumulator >= Platform::WHEEL_DELTA) {
                WheelAccumulator -= Platform::WHEEL_DELTA;
                MouseWheelUp();
            }
            while (WheelAccumulator <= -Platform::WHEEL_DELTA) {
                WheelAccumulator += Platform::WHEEL_DELTA;
                MouseWheelDown();
            }
        }
        break;
    default:
        break;
    }
}

void TDXControl::Update() {
    if (OnUpdate) OnUpdate(this);
}

void TDXControl::MouseWheelUp() {
    if (OnMouseWheelUp) OnMouseWheelUp(this);
}

void TDXControl::MouseWheelDown() {
    if (OnMouseWheelDown) OnMouseWheelDown(this);
}

void TDXControl::UnregisterTabStop() {
    if (!ParentWindow || TabIndex < 0 || TabIndex >= ParentWindow->TabList.Count()) return;
    // The slot must still hold this control, because the focus change finds it there to call
    // DoExit. SetVisible and SetEnabled clear their flag beforehand, so FocusFirst passes it over.
    if (IsFocused()) ParentWindow->FocusFirst();
    // The slot is emptied, not removed, so the TabIndex of the other controls stays valid and
    // RegisterTabStop can return to it.
    ParentWindow->TabList.Items()[TabIndex] = nullptr;
}

void TDXControl::RegisterTabStop() {
    if (!ParentWindow || TabIndex < 0 || TabIndex >= ParentWindow->TabList.Count()) return;
    ParentWindow->TabList.Items()[TabIndex] = this;
}

TDXWindowSystem* TDXControl::GetWindowSystem() const {
    return ParentWindow ? ParentWindow->GetWindowSystem() : nullptr;
}

void TDXControl::SetVisible(bool visible) {
    if (visible)
        Flags |= cfVisible;
    else
        Flags &= ~cfVisible;
    // A slot is filled while the control is both visible and enabled. For a disabled one, showing
    // or hiding changes nothing in the tab list.
    if (!IsEnabled()) return;
    if (visible)
        RegisterTabStop();
    else
        UnregisterTabStop();
}

void TDXControl::SetEnabled(bool enabled) {
    if (enabled)
        Flags |= cfEnabled;
    else
        Flags &= ~cfEnabled;
    if (!IsVisible()) return;
    if (enabled)
        RegisterTabStop();
    else
        UnregisterTabStop();
}

TDXControl* TDXControl::ControlAt(int screenX, int screenY) {
    // The enabled flag is not asked for, so disabled controls are found as well.
    return IsVisible() && ContainsScreenPoint(screenX, screenY) ? this : nullptr;
}

TPoint TDXControl::ClientToScreen(TPoint p) const {
    // Adds up the positions of the control and its owners. With a button at (10, 5) in a window at
    // (100, 50), its point (3, 4) becomes (113, 59).
    for (const TDXControl* c = this; c; c = c->OwnerGroup) {
        p.x += c->X;
        p.y += c->Y;
    }
    return p;
}

TPoint TDXControl::ScreenToClient(TPoint p) const {
    for (const TDXControl* c = this; c; c = c->OwnerGroup) {
        p.x -= c->X;
        p.y -= c->Y;
    }
    return p;
}

bool TDXControl::ContainsScreenPoint(int x, int y) const {
    const TPoint p = ScreenToClient(TPoint{x, y});
    return ContainsPoint(p.x, p.y);
}

TRect TDXControl::GetScreenRect() const {
    const TPoint p = ClientToScreen(TPoint{0, 0});
    // Right and bottom lie one past the last pixel, in step with ContainsPoint.
    return TRect{p.x, p.y, p.x + Width, p.y + Height};
}

void TDXControl::SetBounds(const TRect& r) {
    X = r.left;
    Y = r.top;
    Width = r.right - r.left;
    Height = r.bottom - r.top;
}

TDXControl* TDXControl::SetPosition(int x, int y) {
    X = x;
    Y = y;
    return this;
}

TDXControl* TDXControl::SetSize(int width, int height) {
    Width = width;
    Height = height;
    return this;
}

void TDXControl::Show() {
    // The test matters for windows, whose SetVisible would centre, refocus and request activation
    // again.
    if (!IsVisible()) SetVisible(true);
}

void TDXControl::Hide() {
    if (IsVisible()) SetVisible(false);
}

void TDXControl::Enable() {
    if (!IsEnabled()) SetEnabled(true);
}

void TDXControl::Disable() {
    if (IsEnabled()) SetEnabled(false);
}

}  // namespace DXWin
