// TMapWindow: the full-screen window at the bottom of the window list that shows the scrolling
// adventure map. The scenario draws its layers into the window's own off-screen surface; the window
// copies that to the screen each frame and lays the overlays on top (the reach of a spell being
// aimed, the path to the hovered target, the click marker). Every tick it scrolls the view and
// picks the cursor and hint for what lies under the mouse; clicks and keys become player actions.
// It never changes the game itself.
#pragma once

#include <cstdint>
#include <string>

#include "definitions/screen_size.h"
#include "engine/dx_window.h"
#include "platform/surface.h"

namespace GameData {
class TScenario;
class TMapObject;
class TGroup;
class TPlayer;
}  // namespace GameData
namespace Gfx {
class TSprite;
}

namespace Main {

using Platform::TRect;

// Width of the side panels that cover the map's right edge when centring on a point.
constexpr int32_t kCentringPanelWidth = 145;
// Pixels a key or an edge moves the view.
constexpr int32_t kKeyScrollStep = 40;
constexpr int32_t kEdgeScrollStep = 5;

// Click classes: what a left click on a point does for the ordered group.
enum TClickClass : int32_t {
    ccNothing = 0,
    ccWalk = 1,
    ccJoin = 2,
    ccAttack = 3,
    ccTalk = 4,
    ccEnter = 5,
    ccBlocked = 6,
    ccTooManyUnits = 7,
    ccTwoHeroes = 8,
    ccAttackCity = 9,
    ccEnterOwnCity = 11,
};

// Cursor slots of the main data's cursor table.
constexpr int kCursorNormal = 1;
constexpr int kCursorSpellInvalid = 4;
constexpr int kCursorSpellValid = 5;
constexpr int kCursorNotYourTurn = 10;
constexpr int kCursorSelect = 11;
constexpr int kCursorClickMarker = 12;
constexpr int kCursorDragAnchor = 21;

// The cursor slot of a click class.
int ClickClassCursor(int32_t clickClass);
// The edge-scroll direction of a window point (0 none; 1 up, 2 right, 3 down, 4 left, 5 up-left,
// 6 up-right, 7 down-left, 8 down-right), the view's offset for it and its cursor slot.
int EdgeScrollDirection(int x, int y);
void EdgeScrollOffset(int direction, int32_t& dx, int32_t& dy);
int EdgeScrollCursor(int direction);
// How far one tick of a middle-button drag moves the view for the pointer's distance from the
// anchor on one axis: the distance itself plus a tenth of it past 20 pixels (at most 200).
int32_t DragScrollDistance(int32_t offset);
// The clockwise angle in degrees of a step between neighbouring cells (0 north).
int32_t StepAngle(int32_t fromColumn, int32_t fromRow, int32_t toColumn, int32_t toRow);
// The path arrow of a cell by the action points of the group and the cost to reach the cell.
int PathArrowSprite(int32_t actionPoints, int32_t attackCost, int32_t cost);
// Frames the click marker plays before it stops (never less than 1).
int ClickMarkerFrames(const Gfx::TSprite* sprite);
// The dotted circle of a spell's reach: colour 0x00RRGGBB. Nothing without a device context.
void DrawSpellRadius(Platform::Surface* surface, int32_t x, int32_t y, uint32_t color, int32_t radius);

class TMapWindow : public DXWin::TDXWindow {
public:
    explicit TMapWindow(DXWin::TDXWindowSystem* system);
    ~TMapWindow() override;

    void Draw(Platform::Surface* surface, const TRect& rect) override;
    void Update() override;
    void MouseDown(int button, uint32_t shift, int x, int y) override;
    void MouseUp(int button, uint32_t shift, int x, int y) override;
    // A drag ends when the middle button is found up, also after a release elsewhere.
    void MouseMove(uint32_t shift, int x, int y) override;
    void KeyDown(uint32_t& key, uint32_t shift) override;

    void SetScenario(GameData::TScenario* scenario);
    void MarkRedraw() { RedrawAll = true; }
    void ReleaseSurface();
    void CreateSurface();
    void ScrollTo(int32_t x, int32_t y);
    void CentreOn(int32_t x, int32_t y, int32_t steps, bool deliverResult);
    bool IsOnScreen(int32_t x, int32_t y) const;
    void ScreenToTile(int32_t x, int32_t y, int32_t& column, int32_t& row) const;
    void BeginDragScroll(int32_t x, int32_t y);
    void EndDragScroll();
    void StartClickMarker(int32_t x, int32_t y);
    void StopClickMarker() { MarkerShown = false; }

    // Orders and classification (map_window_input.cpp).
    bool CanGiveOrders() const;
    GameData::TGroup* SelectedObject() const;
    bool IsCityGroupSelected() const;
    int PathLengthTo(int32_t column, int32_t row);
    int32_t ClassifyObject(int32_t x, int32_t y, GameData::TMapObject*& object) const;
    int32_t ClassifyTarget(int32_t x, int32_t y, int32_t& row, int32_t& column, GameData::TMapObject*& object);
    // Whether input comes from the player watching this screen: a scenario and a viewing player
    // exist, and the viewing player is the current player and a local human.
    bool IsViewerTurn() const;
    // The left click on a point (also the cast of a spell aimed at the caster itself).
    void LeftClick(int32_t x, int32_t y);

    GameData::TScenario* Scenario = nullptr;
    TRect ViewRect{0, 0, kScreenWidth, kScreenHeight};
    Platform::SurfacePtr MapSurface;
    bool RedrawAll = true;
    bool Dragging = false;
    int32_t DragAnchorX = 0, DragAnchorY = 0;
    int32_t DragAnchorCopyX = 0, DragAnchorCopyY = 0;
    int32_t MarkerX = 0, MarkerY = 0;
    bool MarkerShown = false;
    int32_t MarkerFrame = 0;
    bool WaitingForScroll = false;
    bool DeliverResult = false;
    int32_t PathLength = -1;
    bool DrawFog = true;
    bool FogKept = false;  // the last frame drew the fog onto the map surface

private:
    void DrawOverlays(Platform::Surface* surface, const TRect& rect);
    void DrawPathArrows(Platform::Surface* surface, const TRect& rect);
    void ScrollByDrag();
    void ChooseCursor();
    void Hover(int32_t x, int32_t y);
    void SetHint(const std::string& hint);
    // The pending spell's caster: the unit in the pending caster slot of the current player's
    // selected group; null when that slot holds none.
    bool PendingSpellCaster(GameData::TGroup*& group, int& slot) const;
    // Where the pointer is believed to stand after the last warp back to the drag anchor: the
    // anchor itself, or where the pointer stayed when it cannot be warped (relative mouse).
    int32_t dragReferenceX_ = 0, dragReferenceY_ = 0;
    // The group whose unit a pending spell was chosen for: a spell aimed for one group's slot must
    // not pass to whatever unit stands in that slot of the next group selected.
    void KeepPendingSpellWithCaster();
    int32_t pendingSpellGroupID_ = 0;
};

}  // namespace Main
