// TDXControl: the base of every widget of the window toolkit. A rectangle with flags, a caption,
// a hint, an optional cursor sprite and sixteen event closures, drawn every frame and fed with
// raw window messages. Behaviour comes either from overriding the virtual operations (the game's
// own widgets) or from an owner setting the closures of a plain instance (most screens).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <string>

#include "platform/messages.h"
#include "platform/pixel_format.h"

namespace Platform {
class Surface;
}
namespace Gfx {
class TSprite;
}

namespace DXWin {

using Platform::TRect;

class TDXGroup;
class TDXWindow;
class TDXWindowSystem;
class TDXControl;

// Control flag bits.
constexpr uint32_t cfEnabled = 0x001;
constexpr uint32_t cfVisible = 0x002;
constexpr uint32_t cfFocused = 0x004;
constexpr uint32_t cfHot = 0x008;
constexpr uint32_t cfPressed = 0x010;
constexpr uint32_t cfDragArmed = 0x020;
constexpr uint32_t cfCapture = 0x040;
constexpr uint32_t cfTabStop = 0x100;

// Shift state handed to key and mouse events.
constexpr uint32_t ssShift = 0x01;
constexpr uint32_t ssCtrl = 0x02;
constexpr uint32_t ssAlt = 0x04;
constexpr uint32_t ssLeft = 0x08;
constexpr uint32_t ssRight = 0x10;
constexpr uint32_t ssMiddle = 0x20;

// Mouse buttons.
constexpr int mbLeft = 0;
constexpr int mbRight = 1;
constexpr int mbMiddle = 2;

struct TPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const TPoint&) const = default;
};

// Event closures: an unset closure (empty function) does nothing when called.
using TKeyEvent = std::function<void(uint32_t& key, uint32_t shift)>;
using TKeyPressEvent = std::function<void(char& ch)>;
using TMouseEvent = std::function<void(int button, uint32_t shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(uint32_t shift, int x, int y)>;
using TNotifyEvent = std::function<void(TDXControl* sender)>;
using TDrawEvent = std::function<void(Platform::Surface* surface, const TRect& rect)>;

// Shift states as the key and mouse messages carry them.
uint32_t KeyShiftState(intptr_t lParam);
uint32_t MouseShiftState(uintptr_t wParam);

// Whether a group or the window system hands this message to the control: visible, and enabled
// unless the message is a mouse move (disabled controls still track the mouse).
bool ReceivesMessage(const TDXControl* control, uint32_t message);

// Marks a routing pass (a group handing a message to its children) for as long as it lives.
// While any pass runs, the storage of a deleted control is kept and freed when the outermost
// pass ends: a pass that snapshotted its children must never meet a new control at the address
// of one deleted by a handler.
class TRoutingPass {
public:
    TRoutingPass();
    ~TRoutingPass();
    TRoutingPass(const TRoutingPass&) = delete;
    TRoutingPass& operator=(const TRoutingPass&) = delete;
};

class TDXControl {
public:
    TDXControl(TDXGroup* owner, TDXWindow* parent, uint32_t flags);
    // Freed at once, or parked while a routing pass runs (TRoutingPass).
    static void* operator new(std::size_t size);
    static void operator delete(void* storage, std::size_t size);
    TDXControl(const TDXControl&) = delete;
    TDXControl& operator=(const TDXControl&) = delete;

    // Virtual operations, in their slot order.
    virtual void KeyDown(uint32_t& key, uint32_t shift);
    virtual void KeyUp(uint32_t& key, uint32_t shift);
    virtual void KeyPress(char& ch);
    virtual void MouseDown(int button, uint32_t shift, int x, int y);
    virtual void MouseUp(int button, uint32_t shift, int x, int y);
    virtual void DblClick(int button, uint32_t shift, int x, int y);
    virtual void MouseMove(uint32_t shift, int x, int y);
    virtual void MouseEnter();
    virtual void MouseLeave();
    virtual void Click();
    virtual void DoEnter();
    virtual void DoExit();
    virtual void Draw(Platform::Surface* surface, const TRect& rect);
    virtual void HandleMessage(uint32_t& message, uintptr_t& wParam, bool& handled, intptr_t& lParam);
    virtual void Update();
    virtual void MouseWheelUp();
    virtual void MouseWheelDown();
    virtual void UnregisterTabStop();
    virtual void RegisterTabStop();
    virtual TDXWindowSystem* GetWindowSystem() const;
    virtual void SetVisible(bool visible);
    virtual void SetEnabled(bool enabled);
    virtual ~TDXControl();
    virtual TDXControl* ControlAt(int screenX, int screenY);

    bool ContainsPoint(int x, int y) const { return x >= 0 && x < Width && y >= 0 && y < Height; }
    TPoint ClientToScreen(TPoint p) const;
    TPoint ScreenToClient(TPoint p) const;
    bool ContainsScreenPoint(int x, int y) const;
    TRect GetScreenRect() const;
    void SetBounds(const TRect& r);
    TDXControl* SetPosition(int x, int y);
    TDXControl* SetSize(int width, int height);
    void Show();
    void Hide();
    void Enable();
    void Disable();
    void SetCursor(Gfx::TSprite* cursor) { Cursor = cursor; }

    bool IsEnabled() const { return (Flags & cfEnabled) != 0; }
    bool IsVisible() const { return (Flags & cfVisible) != 0; }
    bool IsFocused() const { return (Flags & cfFocused) != 0; }
    bool IsHot() const { return (Flags & cfHot) != 0; }
    bool IsPressed() const { return (Flags & cfPressed) != 0; }
    bool HasCapture() const { return (Flags & cfCapture) != 0; }
    bool IsTabStop() const { return (Flags & cfTabStop) != 0; }

    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseEvent OnDblClick;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnMouseWheelUp;
    TNotifyEvent OnMouseWheelDown;
    TNotifyEvent OnClick;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TNotifyEvent OnUpdate;
    TDrawEvent OnDraw;

    uint32_t Flags = 0;
    TDXGroup* OwnerGroup = nullptr;
    TDXWindow* ParentWindow = nullptr;
    int32_t TabIndex = -1;
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    std::string Caption;
    std::string Hint;
    Gfx::TSprite* Cursor = nullptr;
    int32_t UserValue = 0;
    int32_t WheelAccumulator = 0;
};

}  // namespace DXWin
