// The adventure-map window: its surface, drawing, scrolling and the per-tick update.
#include "definitions/screen_size.h"
#include "session/map_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "definitions/main_data.h"
#include "engine/d3d_framework.h"
#include "engine/dx_application.h"
#include "engine/font.h"
#include "engine/rect_draw.h"
#include "engine/sprite.h"
#include "engine/window_system.h"
#include "platform/gdi.h"
#include "platform/messages.h"
#include "session/game.h"
#include "session/panel_sprites.h"
#include "widgets/game_widgets.h"
#include "world/city.h"
#include "world/group.h"
#include "world/player.h"
#include "world/rule_helpers.h"
#include "world/scenario.h"
#include "world/unit_globals.h"

namespace Main {

namespace {

constexpr int32_t kCell = 40;
constexpr int32_t kSelfTargetOnly = GameData::stgCaster;
// The one spell whose aiming shows no reach circle.
constexpr int32_t kSpellWithoutReach = 33;
constexpr int kMessageFont = 3;

// Returns null without main data or for a slot outside the table, so callers that draw the sprite
// test it first.
Gfx::TSprite* CursorSprite(int slot) {
    if (!Data2::MainData || slot < 0 || slot >= Data2::kMenuSpriteSlots) return nullptr;
    return Data2::MainData->CursorSprites[slot];
}

void SetCursorOverride(Gfx::TSprite* cursor) {
    if (DXWin::WindowSystem) DXWin::WindowSystem->SetCursor(cursor);
}

const GameData::TSpellPrototype* PendingSpellPrototype() {
    if (!Game || Game->PendingSpell == 0) return nullptr;
    return GameData::FindSpellPrototype(Game->PendingSpell);
}

}  // namespace

// The numbers are slots of the main data's cursor table. Classes not listed, ccNothing among them,
// get the normal cursor.
int ClickClassCursor(int32_t clickClass) {
    switch (clickClass) {
        case ccWalk:
        case ccJoin: return 2;
        case ccAttack:
        case ccAttackCity: return 3;
        case ccTalk: return 6;
        case ccEnter: return 7;
        case ccBlocked:
        case ccTooManyUnits:
        case ccTwoHeroes: return 9;
        case ccEnterOwnCity: return kCursorSelect;
        default: return kCursorNormal;
    }
}

// The corners are tested before the sides, since a corner point also satisfies two side tests. The
// margin is 5 pixels of an 800 by 600 screen: x from 0 to 4 is left, x from 795 is right.
int EdgeScrollDirection(int x, int y) {
    const bool left = x < 5, right = x > 794, top = y < 5, bottom = y > 594;
    if (left && top) return 5;
    if (right && top) return 6;
    if (left && bottom) return 7;
    if (right && bottom) return 8;
    if (left) return 4;
    if (right) return 2;
    if (top) return 1;
    if (bottom) return 3;
    return 0;
}

// The table is indexed by direction, and a value outside 0 to 8 counts as 0, no movement.
// Direction 6, up-right, has the step {1, -1} and gives dx 5 and dy -5.
void EdgeScrollOffset(int direction, int32_t& dx, int32_t& dy) {
    static const int8_t steps[9][2] = {{0, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    const int d = direction >= 0 && direction <= 8 ? direction : 0;
    dx = steps[d][0] * kEdgeScrollStep;
    dy = steps[d][1] * kEdgeScrollStep;
}

int EdgeScrollCursor(int direction) {
    static const int cursors[9] = {kCursorNormal, 14, 16, 13, 15, 17, 18, 19, 20};
    return direction >= 0 && direction <= 8 ? cursors[direction] : kCursorNormal;
}

// The clamped copy limits only the extra tenth, not the offset itself. An offset of 19 stays 19,
// 50 becomes 55, and 300 becomes 320 because the extra part stops at 20.
int32_t DragScrollDistance(int32_t offset) {
    int32_t tenth = std::clamp(offset, -200, 200);
    if (tenth > -20 && tenth < 20) tenth = 0;
    return tenth / 10 + offset;
}

// Only the signs of the differences count, so cells further apart give the angle of the nearest of
// the eight directions by sign. From (4, 4) to (5, 3), dx is 1 and dy is -1, which reads row 0,
// column 2: 45. Equal cells give 0.
int32_t StepAngle(int32_t fromColumn, int32_t fromRow, int32_t toColumn, int32_t toRow) {
    const int dx = (toColumn > fromColumn) - (toColumn < fromColumn);
    const int dy = (toRow > fromRow) - (toRow < fromRow);
    static const int32_t angles[3][3] = {
        // dy -1 (north), 0, +1 (south); by dx -1, 0, +1
        {315, 0, 45},
        {270, 0, 90},
        {225, 180, 135},
    };
    return angles[dy + 1][dx + 1];
}

// The later test overrides the earlier one. With 10 action points and an attack cost of 4, a cell
// costing 6 is reachable, 7 leaves too little for an attack, and 11 is beyond reach.
int PathArrowSprite(int32_t actionPoints, int32_t attackCost, int32_t cost) {
    int sprite = kPathArrowReachable;
    if (actionPoints - attackCost < cost) sprite = kPathArrowNoAttack;
    if (actionPoints < cost) sprite = kPathArrowBeyond;
    return sprite;
}

int ClickMarkerFrames(const Gfx::TSprite* sprite) { return std::max(1, AnimationFrameCount(sprite)); }

// The null brush keeps the inside of the circle unfilled. The old pen and brush are selected again
// before the device context is released, and every path that obtained the context has to reach
// ReleaseDC.
void DrawSpellRadius(Platform::Surface* surface, int32_t x, int32_t y, uint32_t color, int32_t radius) {
    if (!surface) return;
    Platform::DeviceContext* dc = nullptr;
    if (surface->GetDC(dc) != Platform::DD_OK || !dc) return;
    const Platform::Pen pen{Platform::PenStyle::Alternate, 1,
                            Platform::MakeColorRef(uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color))};
    const Platform::Pen oldPen = dc->SelectPen(pen);
    const Platform::Brush oldBrush = dc->SelectBrush(Platform::Brush{Platform::BrushStyle::Null, 0});
    dc->Ellipse(x - radius, y - radius, x + radius, y + radius);
    dc->SelectPen(oldPen);
    dc->SelectBrush(oldBrush);
    surface->ReleaseDC(dc);
}

TMapWindow::TMapWindow(DXWin::TDXWindowSystem* system) : DXWin::TDXWindow(system, DXWin::wfBackground, 0) {
    SetBounds(TRect{0, 0, kScreenWidth, kScreenHeight});
    CreateSurface();
    SetCursor(CursorSprite(kCursorNormal));
}

// A running drag has to end here, because the window system's cursor hook holds a pointer to this
// window.
TMapWindow::~TMapWindow() {
    if (Dragging) EndDragScroll();
    ReleaseSurface();
}

// Drops what belongs to the previous scenario: the map picture, a drag, the marker, the path and a
// scroll being waited for. A wait left standing could deliver its result to a player of the new
// scenario.
void TMapWindow::SetScenario(GameData::TScenario* scenario) {
    Scenario = scenario;
    RedrawAll = true;
    if (Dragging) EndDragScroll();
    StopClickMarker();
    WaitingForScroll = false;
    PathLength = -1;
}

void TMapWindow::ReleaseSurface() { MapSurface.reset(); }

// The old surface is released before the new one is requested. The new one holds no map picture
// yet, hence the full redraw.
void TMapWindow::CreateSurface() {
    ReleaseSurface();
    if (D3DFrame::D3DFramework)
        MapSurface = D3DFrame::D3DFramework->CreateOffscreenSurface(ViewRect.Width(), ViewRect.Height(),
                                                                    Platform::SCAPS_3DDEVICE);
    // Without a display (the headless tools) the view is kept in memory all the same.
    if (!MapSurface) MapSurface = Platform::Surface::Create(ViewRect.Width(), ViewRect.Height(), Platform::FormatRGB565);
    RedrawAll = true;
}

void TMapWindow::ScrollTo(int32_t x, int32_t y) {
    if (Scenario) Scenario->JumpTo(x, y);
}

// Centres the point in the part of the view left of the side panels. With a view 800 wide, the
// point is placed (800 - 145) / 2 = 327 pixels from the left edge. Update notices the end of the
// scroll, and if deliverResult is set it then reports arDone to the current player.
void TMapWindow::CentreOn(int32_t x, int32_t y, int32_t steps, bool deliverResult) {
    if (!Scenario) return;
    Scenario->ScrollTo(x - (Scenario->ViewWidth - kCentringPanelWidth) / 2, y - Scenario->ViewHeight / 2, steps);
    WaitingForScroll = true;
    DeliverResult = deliverResult;
}

// Takes map pixels, not window pixels. The right and bottom limits are exclusive: with ScrollX 100
// and a view 800 wide, x from 100 to 899 is on screen.
bool TMapWindow::IsOnScreen(int32_t x, int32_t y) const {
    if (!Scenario) return false;
    return Scenario->ScrollX <= x && x < Scenario->ScrollX + Scenario->ViewWidth && Scenario->ScrollY <= y &&
           y < Scenario->ScrollY + Scenario->ViewHeight;
}

// Adds the scroll position to a window point and divides by the cell size: x 130 with ScrollX 50
// is 180 / 40, column 4. Points past the map are clamped to its border cells, and without a
// scenario the result is (0, 0).
void TMapWindow::ScreenToTile(int32_t x, int32_t y, int32_t& column, int32_t& row) const {
    column = row = 0;
    if (!Scenario) return;
    column = std::clamp((x + Scenario->ScrollX) / kCell, 0, std::max(0, Scenario->Width - 1));
    row = std::clamp((y + Scenario->ScrollY) / kCell, 0, std::max(0, Scenario->Height - 1));
}

// The anchor is kept in screen coordinates because ScrollByDrag compares it with the application's
// mouse position. The hook draws the anchor sprite at that fixed point until EndDragScroll removes
// it.
void TMapWindow::BeginDragScroll(int32_t x, int32_t y) {
    const DXWin::TPoint screen = ClientToScreen({x, y});
    DragAnchorX = DragAnchorCopyX = dragReferenceX_ = screen.x;
    DragAnchorY = DragAnchorCopyY = dragReferenceY_ = screen.y;
    if (WindowSystem) {
        WindowSystem->CursorHook = [this](Platform::Surface* surface, int, int) {
            Gfx::TSprite* anchor = CursorSprite(kCursorDragAnchor);
            if (anchor && surface)
                anchor->Draw(surface, 0, DragAnchorCopyX - anchor->HotX, DragAnchorCopyY - anchor->HotY, nullptr);
        };
    }
    Dragging = true;
}

void TMapWindow::EndDragScroll() {
    Dragging = false;
    if (WindowSystem) WindowSystem->CursorHook = nullptr;
}

// The marker is stored in map pixels and snapped to the cell's centre, so it stays on its cell
// while the view scrolls; DrawOverlays subtracts the scroll position again.
void TMapWindow::StartClickMarker(int32_t x, int32_t y) {
    if (!Scenario) return;
    MarkerX = x + Scenario->ScrollX;
    MarkerY = y + Scenario->ScrollY;
    GameData::SnapToCellCentre(MarkerX, MarkerY);
    MarkerFrame = 0;
    MarkerShown = true;
}

// The group may be set even when the result is false, for example when the slot is empty, so
// callers use group and slot only after true. The slot is checked against its range before it
// indexes Units.
bool TMapWindow::PendingSpellCaster(GameData::TGroup*& group, int& slot) const {
    group = nullptr;
    slot = Game ? Game->PendingCasterSlot : 0;
    GameData::TPlayer* player = Scenario ? Scenario->GetCurrentPlayer() : nullptr;
    group = player ? player->GetSelectedGroup() : nullptr;
    return group && slot >= 0 && slot < GameData::kGroupSlots && group->Units[slot];
}

void TMapWindow::Draw(Platform::Surface* surface, const TRect& rect) {
    if (!surface) return;
    if (Scenario && MapSurface) {
        const int32_t x = Scenario->ScrollX, y = Scenario->ScrollY;
        const TRect view{0, 0, ViewRect.Width(), ViewRect.Height()};
        // Without a spell or weather to go between them, the fog is kept with the map.
        FogKept = DrawFog && Scenario->FogFitsKeptSurface();
        // RedrawAll is passed on here and cleared after the frame, so a request for a full redraw
        // lasts for one Draw. Fog that is not kept with the map is drawn by DrawOverlays instead.
        Scenario->Draw(MapSurface.get(), x, RedrawAll, GameData::kDrawAll | (FogKept ? GameData::kDrawFog : 0), view, y);
        Scenario->CopyKeptView(surface, rect, MapSurface.get(), view);
        DrawOverlays(surface, rect);
    }
    RedrawAll = false;
    DXWin::TDXWindow::Draw(surface, rect);
}

// Draws in layers, later ones on top: the spell being cast, weather and fog first, then the
// selection, the reach circle, the path and the click marker. Draw calls it only with a scenario,
// which it uses unchecked.
void TMapWindow::DrawOverlays(Platform::Surface* surface, const TRect& rect) {
    GameData::TScenario& s = *Scenario;
    const int32_t x = s.ScrollX, y = s.ScrollY;
    const TRect clip = rect;
    s.DrawCastingSpell(surface, x, clip, y);
    s.DrawWeather(surface, x, clip, y);
    if (DrawFog && !FogKept) s.DrawFog(surface, x, clip, y);
    // Blackens the strip to the right of the map, which comes into view when scrolled far enough.
    // A map of 50 cells is 2000 pixels wide, so with ScrollX 1345 the strip starts at x = 655.
    Gfx::FillSurfaceRect(surface, s.Width * kCell - x, -y, GameData::kSidePanelWidth, s.Height * kCell, 0, &clip);
    s.DrawSelectionOverlays(surface, x, clip, y);

    if (const GameData::TSpellPrototype* spell = PendingSpellPrototype()) {
        GameData::TGroup* group = nullptr;
        int slot = 0;
        if (spell->ID != kSpellWithoutReach && spell->Targets != kSelfTargetOnly && PendingSpellCaster(group, slot)) {
            // The reach grows by one cell per level; the extra 20 is half a cell. A caster of
            // level 3 gets (3 + 2) * 40 + 20 = 220 pixels.
            const int32_t radius = (group->Units[slot]->Stats.Level + 2) * kCell + 20;
            DrawSpellRadius(surface, group->X - x + rect.left, group->Y - y + rect.top,
                            Game->GetCurrentPlayerColor(), radius);
        }
    }
    if (PathLength >= 1 && CanGiveOrders()) DrawPathArrows(surface, rect);

    if (MarkerShown)
        if (Gfx::TSprite* marker = CursorSprite(kCursorClickMarker))
            marker->Draw(surface, MarkerFrame, MarkerX - x + rect.left - marker->HotX,
                         MarkerY - y + rect.top - marker->HotY, &clip);
}

void TMapWindow::DrawPathArrows(Platform::Surface* surface, const TRect& rect) {
    GameData::TScenario& s = *Scenario;
    GameData::TGroup* group = SelectedObject();
    if (!group) return;
    const int32_t points = group->GetActionPoints();
    const int32_t attackCost = GameData::RuleConstant(Data2::rcAttackCost);
    int32_t previousColumn = group->Column(), previousRow = group->Row();
    // A group in a city starts its path from the exit cell nearest to the first path cell, so the
    // first arrow has to be turned from there and not from the group's own cell. Path[0] may be
    // read because DrawOverlays requires a PathLength of at least 1.
    if (IsCityGroupSelected()) {
        GameData::TPlayer* player = s.GetCurrentPlayer();
        if (GameData::TCity* city = player ? player->GetSelectedCity() : nullptr) {
            const GameData::TField exit = city->FindNearestExitCell(s.Path[0].Column, s.Path[0].Row);
            previousColumn = exit.Column;
            previousRow = exit.Row;
        }
    }
    const int count = std::min(PathLength, GameData::kPathLength);
    for (int i = 0; i < count; ++i) {
        const int32_t column = s.Path[i].Column, row = s.Path[i].Row;
        if (!s.IsOnMap(column, row)) break;
        int32_t cx = 0, cy = 0;
        GameData::GetCellCentre(column, row, cx, cy);
        cx += rect.left - s.ScrollX;
        cy += rect.top - s.ScrollY;
        const int32_t cost = s.RangeLayer.empty() ? 0 : s.RangeLayer[size_t(s.CellIndex(column, row))];
        if (Gfx::TSprite* arrow = InterfaceSprite(PathArrowSprite(points, attackCost, cost))) {
            const float angle = float(StepAngle(previousColumn, previousRow, column, row) * M_PI / 180.0);
            arrow->DrawRotated(surface, 0, cx, cy, angle, 1.0f, 1.0f);
        }
        // The cost is written only on the last cell drawn. If the path is longer than kPathLength,
        // that is the last cell within the limit.
        if (i == count - 1)
            if (Gfx::TFont* font = GlobalFont(kMessageFont)) {
                char text[16];
                std::snprintf(text, sizeof text, "%d", int(cost));
                font->DrawText(surface, cx - font->GetTextWidth(text) / 2, &rect, 0xFFFF, text,
                               cy - font->CellHeight / 2);
            }
        previousColumn = column;
        previousRow = row;
    }
}

bool TMapWindow::IsViewerTurn() const {
    if (!Scenario || !Scenario->ViewingPlayer) return false;
    GameData::TPlayer* current = Scenario->GetCurrentPlayer();
    return current && current == Scenario->ViewingPlayer && current->Controller == GameData::kControllerHuman;
}

// Runs once per tick during a drag: it moves the view by the pointer's distance from the reference
// point, then puts the pointer back on the anchor. A pointer 30 pixels right of it moves the view
// 33. Scenario is not tested here; Update does that first.
void TMapWindow::ScrollByDrag() {
    if (!DXApp::Application) return;
    const int32_t mx = DXApp::Application->MouseX, my = DXApp::Application->MouseY;
    const int32_t ox = mx - dragReferenceX_, oy = my - dragReferenceY_;
    if (ox == 0 && oy == 0) return;
    ScrollTo(Scenario->ScrollX + DragScrollDistance(ox), Scenario->ScrollY + DragScrollDistance(oy));
    DXApp::Application->SetCursorPosition(DragAnchorX, DragAnchorY);
    // Where the pointer cannot be warped (relative mouse mode), the pointer stays where it is and
    // the next tick measures from there: the view follows it all the same.
    int32_t px = DragAnchorX, py = DragAnchorY;
    // px and py start as the anchor, so without a window the warp counts as done. Storing the
    // anchor in MouseX and MouseY then keeps the next tick from measuring the same movement again.
    if (DXApp::Application->Window) DXApp::Application->Window->GetCursorPosition(px, py);
    if (px == DragAnchorX && py == DragAnchorY) {
        dragReferenceX_ = DragAnchorX;
        dragReferenceY_ = DragAnchorY;
        DXApp::Application->MouseX = DragAnchorX;
        DXApp::Application->MouseY = DragAnchorY;
    } else {
        dragReferenceX_ = mx;
        dragReferenceY_ = my;
    }
}

// A group ID of 0 means that the spell is not bound yet. The first tick with a valid caster binds
// it to that group; from then on, selecting another group or losing the unit in the slot cancels
// the spell. When no spell is pending the binding is cleared, ready for the next one.
void TMapWindow::KeepPendingSpellWithCaster() {
    if (!Game || Game->PendingSpell == 0) {
        pendingSpellGroupID_ = 0;
        return;
    }
    GameData::TGroup* group = nullptr;
    int slot = 0;
    const bool caster = PendingSpellCaster(group, slot);
    if (pendingSpellGroupID_ == 0 && caster) pendingSpellGroupID_ = group->ID;
    if (!caster || group->ID != pendingSpellGroupID_) {
        Game->PendingSpell = 0;
        Game->PendingCasterSlot = 0;
        pendingSpellGroupID_ = 0;
    }
}

void TMapWindow::SetHint(const std::string& hint) {
    if (Hint != hint) Hint = hint;
}

// The first case that applies decides: a drag, another player's turn, the screen edge, then
// whatever lies under the mouse through Hover. The override is set to null before the last two, so
// a sprite from an earlier tick does not stay. Scenario must exist, which Update has checked.
void TMapWindow::ChooseCursor() {
    if (Dragging) {
        SetCursorOverride(CursorSprite(0));
        return;
    }
    if (!IsViewerTurn()) {
        SetCursorOverride(Scenario->FightRunning ? nullptr : CursorSprite(kCursorNotYourTurn));
        SetHint("");
        return;
    }
    SetCursorOverride(nullptr);
    const int32_t mx = DXApp::Application ? DXApp::Application->MouseX : 0;
    const int32_t my = DXApp::Application ? DXApp::Application->MouseY : 0;
    if (const int edge = EdgeScrollDirection(mx, my)) {
        SetCursorOverride(CursorSprite(EdgeScrollCursor(edge)));
        SetHint("");
        return;
    }
    const DXWin::TPoint p = ScreenToClient({mx, my});
    Hover(p.x, p.y);
}

void TMapWindow::Update() {
    DXWin::TDXWindow::Update();
    if (!Scenario || !Scenario->ViewingPlayer) return;
    GameData::TScenario& s = *Scenario;
    const bool viewerTurn = IsViewerTurn();

    if (viewerTurn && Dragging) ScrollByDrag();

    int edge = 0;
    // The edges scroll only while this window is the one found at the point (400, 300), so a
    // window covering that point stops the scrolling.
    if (viewerTurn && !Dragging && DXApp::Application && WindowSystem && WindowSystem->GetWindowAt(400, 300) == this)
        edge = EdgeScrollDirection(DXApp::Application->MouseX, DXApp::Application->MouseY);
    if (edge) {
        int32_t dx = 0, dy = 0;
        EdgeScrollOffset(edge, dx, dy);
        ScrollTo(s.ScrollX + dx, s.ScrollY + dy);
    }

    // The flag is cleared before the result is delivered, so one CentreOn delivers at most one
    // result.
    if (WaitingForScroll && s.ScrollStepsLeft == 0) {
        WaitingForScroll = false;
        if (DeliverResult)
            if (GameData::TPlayer* current = s.GetCurrentPlayer()) current->SetResult(GameData::arDone);
    }

    // Arrows are drawn only for a path set again after this reset, so none stays from an earlier
    // tick. The pending spell is checked before the cursor is chosen, so a cancelled spell no
    // longer affects this tick.
    PathLength = -1;
    KeepPendingSpellWithCaster();
    ChooseCursor();

    GameData::TPlayer* current = s.GetCurrentPlayer();
    // Outside the viewer's turn the view follows the current player's selected group, but only one
    // the viewer can see. It waits for a running CentreOn scroll, which a jump here would disturb.
    if (current && !WaitingForScroll && !viewerTurn)
        if (GameData::TGroup* group = current->GetSelectedGroup())
            if (s.ViewingPlayer->CanSee(group))
                ScrollTo(group->X - (kScreenWidth - kCentringPanelWidth) / 2, group->Y - kScreenHeight / 2);

    // The marker advances every fifth tick. With 4 frames it shows frames 0 to 3 and disappears
    // when the counter reaches 4.
    if (MarkerShown && DXApp::Application && DXApp::Application->TickCount % 5 == 0) {
        ++MarkerFrame;
        if (MarkerFrame >= ClickMarkerFrames(CursorSprite(kCursorClickMarker))) MarkerShown = false;
    }

    // A spell that can target only its caster needs no aiming, so it is cast by a click on the
    // selected group itself. The group's map position is turned into window coordinates because
    // LeftClick takes those. This comes after the scrolling above, so the current scroll position
    // is used.
    if (const GameData::TSpellPrototype* spell = PendingSpellPrototype())
        if (spell->Targets == kSelfTargetOnly && viewerTurn && current)
            if (GameData::TGroup* group = current->GetSelectedGroup())
                LeftClick(group->X - s.ScrollX, group->Y - s.ScrollY);
}

}  // namespace Main
