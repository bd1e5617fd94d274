/*
 * Keeps the windows in one list whose index 0 is the front: messages are offered from there
 * backwards, while updating and drawing run from the last index forwards. Windows ask for
 * activation, deactivation or deletion through flags, which ProcessPending carries out after each
 * message and each update. The routing, update, hover and request passes walk a snapshot and look
 * each window up again before using it, because a handler may reorder or shrink the list. They
 * also hold a TDeferredDeletion, so a window deleted meanwhile stays in memory until the outermost
 * pass ends.
 */
#include "engine/window_system.h"

#include <algorithm>
#include <utility>

#include "engine/dx_application.h"
#include "engine/dx_tooltip.h"
#include "engine/sprite.h"

namespace DXWin {

TDXWindowSystem* WindowSystem = nullptr;

namespace {

int32_t TickCount() { return DXApp::Application ? DXApp::Application->TickCount.load() : 0; }

bool IsButtonPress(uint32_t m) {
    return m == Platform::WM_LBUTTONDOWN || m == Platform::WM_RBUTTONDOWN || m == Platform::WM_MBUTTONDOWN;
}
bool IsButtonRelease(uint32_t m) {
    return m == Platform::WM_LBUTTONUP || m == Platform::WM_RBUTTONUP || m == Platform::WM_MBUTTONUP;
}

}  // namespace

TDXWindowSystem::TDeferredDeletion::TDeferredDeletion(TDXWindowSystem& system) : system_(system) {
    ++system_.routingDepth_;
}

TDXWindowSystem::TDeferredDeletion::~TDeferredDeletion() {
    // Passes nest: a modal loop inside a handler takes the depth from 1 to 2, its end back to 1
    // with nothing freed, and only the outer pass's step to 0 destroys the retired windows.
    if (--system_.routingDepth_ == 0) system_.DestroyRetired();
}

TDXWindowSystem::TDXWindowSystem() {
    if (DXApp::Application) {
        MouseX = DXApp::Application->MouseX;
        MouseY = DXApp::Application->MouseY;
    }
}

TDXWindowSystem::~TDXWindowSystem() {
    // The back pointers are cut before Windows.Clear(), so that no window calls into a manager
    // that is being torn down.
    for (TDXWindow* w : Windows)
        if (w) w->WindowSystem = nullptr;
    ActiveWindow = nullptr;
    delete Tooltip;
    Tooltip = nullptr;
    Windows.Clear();
    // Retired windows have already left the list, so clearing it does not reach them.
    DestroyRetired();
}

void TDXWindowSystem::DestroyRetired() {
    while (!retired_.empty()) {
        TDXWindow* w = retired_.back();
        // Popped before the delete: a destructor that starts and ends another pass runs this
        // function again, and must not find the same window still waiting.
        retired_.pop_back();
        delete w;
    }
}

std::vector<TDXWindow*> TDXWindowSystem::Snapshot() const {
    return std::vector<TDXWindow*>(Windows.begin(), Windows.end());
}

void TDXWindowSystem::HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    TDeferredDeletion defer(*this);
    if (Tooltip) {
        if (IsButtonPress(message)) Tooltip->Disable();
        if (IsButtonRelease(message)) Tooltip->Enable();
    }
    bool handled = false;
    if (message == Platform::WM_MOUSEMOVE) {
        MouseX = Platform::LParamX(lParam);
        MouseY = Platform::LParamY(lParam);
    }
    // Handlers take the message by reference and may change it. The key test below uses the
    // untouched original, so such a change cannot alter which windows are offered a key.
    uint32_t m = message;
    if (ActiveWindow && ActiveWindow->IsVisible() && ActiveWindow->IsModal()) {
        TDXWindow* modal = ActiveWindow;
        if (ReceivesMessage(modal, m)) modal->HandleMessage(m, wParam, handled, lParam);
    } else {
        const bool key = Platform::IsKeyMessage(message);
        // A handler may open a modal window whose loop raises, adds and deletes windows: route
        // over the list as it was, skipping windows that have left it meanwhile.
        for (TDXWindow* w : Snapshot()) {
            if (!IsListed(w)) continue;
            // Keys go to the active window and to background windows alone. Other messages are
            // offered to the whole list, and the loop does not stop at handled: the windows
            // further back still get the call, with handled set.
            if (key && w != ActiveWindow && !w->IsBackground()) continue;
            if (ReceivesMessage(w, m)) w->HandleMessage(m, wParam, handled, lParam);
        }
    }
    ProcessPending();
}

void TDXWindowSystem::Update() {
    TDeferredDeletion defer(*this);
    std::vector<TDXWindow*> windows = Snapshot();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (IsListed(*it) && (*it)->IsVisible()) (*it)->Update();
    // Requests come before the tooltip, so that it looks for its control in the list as it stands
    // after windows were raised or removed.
    ProcessPending();
    UpdateTooltip();
}

void TDXWindowSystem::UpdateTooltip() {
    if (!Tooltip) return;
    Tooltip->Update();
    Tooltip->TrackControl(ControlAt(MouseX, MouseY), MouseX, MouseY);
}

int TDXWindowSystem::CursorFrame(const Gfx::TSprite& sprite, int32_t tickCount) {
    const int n = sprite.DrawableFrames();
    if (n <= 0) return 0;
    // Each frame lasts 10 ticks. With 4 frames, tick 57 gives 5 % 4 = 1; a negative count such as
    // -25 gives -2, which the next line lifts to frame 2.
    const int frame = (tickCount / 10) % n;
    return frame < 0 ? frame + n : frame;
}

void TDXWindowSystem::UpdateCursor() {
    // A forced cursor beats that of the control under the mouse, which beats the default. If none
    // is set the result is null and Draw paints no cursor.
    CurrentCursor = ForcedCursor;
    if (CurrentCursor) return;
    TDXControl* c = ControlAt(MouseX, MouseY);
    CurrentCursor = c && c->Cursor ? c->Cursor : DefaultCursor;
}

void TDXWindowSystem::Draw(Platform::Surface* surface, const TDXWindow* only) {
    for (int i = Windows.Count() - 1; i >= 0; --i) {
        TDXWindow* w = Windows[i];
        if (w && w->IsVisible() && (!only || w == only)) w->Draw(surface, w->GetScreenRect());
    }
    if (CursorShown) {
        UpdateCursor();
        if (CursorHook) CursorHook(surface, MouseX, MouseY);
        // No clip rectangle: the sprite drawing still cuts a cursor at the edge to the surface.
        if (CurrentCursor && surface)
            CurrentCursor->Draw(surface, CursorFrame(*CurrentCursor, TickCount()), MouseX - CurrentCursor->HotX,
                                MouseY - CurrentCursor->HotY, nullptr);
    }
    if (Tooltip) Tooltip->Draw(surface);
}

// The new window is swapped forward past the background windows at the end of the list: adding C
// to [A, Bg] gives [A, C, Bg]. It thus starts behind the other ordinary windows until it is
// activated.
void TDXWindowSystem::AddWindow(TDXWindow* window) {
    Windows.Add(window);
    window->WindowSystem = this;
    if (window->IsBackground()) return;
    for (int i = Windows.Count() - 1; i > 0 && Windows[i - 1]->IsBackground(); --i)
        std::swap(Windows.Items()[i], Windows.Items()[i - 1]);
}

// Neither deactivates a previous window nor changes the order, so callers clear ActiveWindow
// first. With no other visible window, ActiveWindow stays null.
void TDXWindowSystem::ActivateFirstVisibleExcept(const TDXWindow* window) {
    for (TDXWindow* w : Windows)
        if (w != window && w->IsVisible()) {
            ActiveWindow = w;
            w->Activate();
            return;
        }
}

void TDXWindowSystem::RemoveWindow(TDXWindow* window) {
    const int i = Windows.IndexOf(window);
    if (i >= 0) Windows.Extract(i);
    window->WindowSystem = nullptr;
    // A window destroyed while active must not stay behind as the active window. It is reached
    // from its own destructor, its derived parts already gone: it is not called back (no
    // Deactivate, so no OnExit of its focused control), only its flags are cleared.
    if (ActiveWindow == window) {
        ActiveWindow = nullptr;
        window->Flags &= ~(wfActive | wfActivateRequest | wfDeactivateRequest);
        ActivateFirstVisibleExcept(window);
        RefreshHover();
    }
}

void TDXWindowSystem::DeleteWindow(int index) {
    if (index < 0 || index >= Windows.Count()) return;
    TDXWindow* w = Windows[index];
    // Deactivation comes first, while the window is still listed and attached. It calls handlers
    // that may reorder the list, which is why the index is looked up afresh for Extract instead of
    // reusing the parameter.
    DeactivateWindow(w);
    w->WindowSystem = nullptr;
    Windows.Extract(Windows.IndexOf(w));
    if (routingDepth_ > 0)
        retired_.push_back(w);
    else
        delete w;
}

void TDXWindowSystem::ActivateWindow(TDXWindow* window) {
    // True when an active modal window must keep its place against a window that is not modal.
    const bool keep = ActiveWindow && ActiveWindow->IsModal() && !window->IsModal();
    if (window == ActiveWindow) return;
    if (keep) {
        // Parked below the modal window; its request stays and is tried again on later passes.
        window->Deactivate();
    } else {
        if (ActiveWindow) ActiveWindow->Deactivate();
        window->Activate();
        ActiveWindow = window;
    }
    if (!window->IsBackground()) {
        int i = Windows.IndexOf(window);
        // Raising stops at the front, or just below the modal window. With modal M active in [M,
        // A, B], activating B has top = 1 and gives [M, B, A]; the others keep their relative
        // order.
        const int top = keep ? Windows.IndexOf(ActiveWindow) + 1 : 0;
        for (; i > top; --i) std::swap(Windows.Items()[i], Windows.Items()[i - 1]);
    }
    RefreshHover();
}

void TDXWindowSystem::DeactivateWindow(TDXWindow* window) {
    // The null test matters when no window is active: a null argument would then equal
    // ActiveWindow and be called.
    if (window != ActiveWindow || !window) return;
    window->Deactivate();
    ActiveWindow = nullptr;
    ActivateFirstVisibleExcept(window);
    RefreshHover();
}

// Replays a mouse move at the last known position, since a change of stacking or activation can
// put another control under a mouse that has not moved.
void TDXWindowSystem::RefreshHover() {
    TDeferredDeletion defer(*this);
    uint32_t m = Platform::WM_MOUSEMOVE;
    uintptr_t wParam = 0;
    intptr_t lParam = Platform::MakeLParam(MouseX, MouseY);
    bool handled = false;
    for (TDXWindow* w : Snapshot()) {
        if (!IsListed(w)) continue;
        if (ReceivesMessage(w, m)) w->HandleMessage(m, wParam, handled, lParam);
        // Everything below an active modal window loses its hot states.
        if (w == ActiveWindow && w->IsModal()) handled = true;
    }
}

void TDXWindowSystem::ProcessPending() {
    TDeferredDeletion defer(*this);
    // Raising a window reorders the list: go by the windows as they were, each once.
    std::vector<TDXWindow*> windows = Snapshot();
    // Back to front, so that of several activation requests the one nearest the front is carried
    // out last and ends on top, unless a modal window holds that place. Deletion wins over the
    // other requests of the same window.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        TDXWindow* w = *it;
        const int i = Windows.IndexOf(w);
        if (i < 0) continue;
        if (w->Flags & wfDeleteRequest)
            DeleteWindow(i);
        else if (w->Flags & wfActivateRequest)
            ActivateWindow(w);
        else if (w->Flags & wfDeactivateRequest)
            DeactivateWindow(w);
    }
}

TDXWindow* TDXWindowSystem::GetWindowAt(int screenX, int screenY) const {
    if (ActiveWindow && ActiveWindow->IsVisible() && ActiveWindow->IsModal()) return ActiveWindow;
    for (TDXWindow* w : Windows)
        if (w->IsVisible() && w->ContainsScreenPoint(screenX, screenY)) return w;
    return nullptr;
}

// Unlike GetWindowAt, this does not stop at the first window containing the point: one without a
// control there lets the search go on to the windows behind it. An active modal window ends the
// search either way.
TDXControl* TDXWindowSystem::ControlAt(int screenX, int screenY) const {
    if (ActiveWindow && ActiveWindow->IsVisible() && ActiveWindow->IsModal())
        return ActiveWindow->ControlAt(screenX, screenY);
    for (TDXWindow* w : Windows)
        if (TDXControl* c = w->ControlAt(screenX, screenY)) return c;
    return nullptr;
}

void TDXWindowSystem::SetTooltip(TDXTooltip* tooltip) {
    // The system owns the tooltip. Setting the same one again must return here, or the delete
    // below would destroy the object being kept.
    if (tooltip == Tooltip) return;
    delete Tooltip;
    Tooltip = tooltip;
}

}  // namespace DXWin
