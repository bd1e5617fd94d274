// TDXWindowSystem: the toolkit's window manager. It owns every window in stacking order, routes
// each input message to them, ticks and draws them, draws the mouse cursor and the tooltip last,
// and carries out the activation, deactivation and deletion requests that windows raise.
#pragma once

#include <functional>
#include <vector>

#include "engine/dx_window.h"

namespace DXWin {

class TDXTooltip;

using TCursorHook = std::function<void(Platform::Surface* surface, int mouseX, int mouseY)>;

class TDXWindowSystem {
public:
    TDXWindowSystem();
    ~TDXWindowSystem();
    TDXWindowSystem(const TDXWindowSystem&) = delete;
    TDXWindowSystem& operator=(const TDXWindowSystem&) = delete;

    void HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    void Update();
    // With only set, that window alone is drawn under the cursor and the tooltip (a full-screen
    // window that hides the others while their state changes on a worker).
    void Draw(Platform::Surface* surface, const TDXWindow* only = nullptr);

    void AddWindow(TDXWindow* window);
    void RemoveWindow(TDXWindow* window);
    void DeleteWindow(int index);
    void ActivateWindow(TDXWindow* window);
    void DeactivateWindow(TDXWindow* window);
    void RefreshHover();
    void ProcessPending();
    TDXWindow* GetWindowAt(int screenX, int screenY) const;
    TDXControl* ControlAt(int screenX, int screenY) const;

    void SetDefaultCursor(Gfx::TSprite* cursor) { DefaultCursor = cursor; }
    void SetCursor(Gfx::TSprite* cursor) { ForcedCursor = cursor; }
    void SetTooltip(TDXTooltip* tooltip);
    void UpdateCursor();
    void UpdateTooltip();

    // The frame of a cursor sprite shown at a tick count.
    static int CursorFrame(const Gfx::TSprite& sprite, int32_t tickCount);

    Data::TObjectList<TDXWindow> Windows{true};
    TDXWindow* ActiveWindow = nullptr;
    // Signed: a captured pointer can leave the window to the left or the top.
    int32_t MouseX = 0;
    int32_t MouseY = 0;
    bool CursorShown = true;
    Gfx::TSprite* DefaultCursor = nullptr;
    Gfx::TSprite* ForcedCursor = nullptr;
    Gfx::TSprite* CurrentCursor = nullptr;
    TDXTooltip* Tooltip = nullptr;
    TCursorHook CursorHook;

    // While one lives, deleted windows are taken out of the list at once but destroyed only when
    // the outermost one ends. A modal loop opened from a handler runs the whole system again
    // inside a routing pass, and the window being routed to (or the modal window itself) must
    // not vanish under its caller.
    class TDeferredDeletion {
    public:
        explicit TDeferredDeletion(TDXWindowSystem& system);
        ~TDeferredDeletion();
        TDeferredDeletion(const TDeferredDeletion&) = delete;
        TDeferredDeletion& operator=(const TDeferredDeletion&) = delete;

    private:
        TDXWindowSystem& system_;
    };

private:
    void DestroyRetired();
    bool IsListed(const TDXWindow* window) const { return Windows.IndexOf(window) >= 0; }
    std::vector<TDXWindow*> Snapshot() const;
    void ActivateFirstVisibleExcept(const TDXWindow* window);

    int routingDepth_ = 0;
    std::vector<TDXWindow*> retired_;
};

// The one window system of the game; null until the interface is created at start-up.
extern TDXWindowSystem* WindowSystem;

}  // namespace DXWin
