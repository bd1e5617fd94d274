/*
 * Gives map objects their shared behaviour: the stored base record, default slots, sprite drawing
 * and redraw tracking, and turns position differences into facings. The default bounds come from
 * the sprite, and hit testing and selection build on those bounds, so overriding GetBounds changes
 * both. Drawing first tests the drawn extent against the view, then places the sprite by its hot
 * spot. The draw state last stored is what later decides whether an object needs drawing again.
 */
#include "world/map_object.h"

#include <cmath>

#include "engine/sprite.h"
#include "world/group.h"
#include "world/player.h"
#include "world/rule_helpers.h"
#include "world/scenario.h"

namespace GameData {

namespace {

// The smallest rectangle holding both; an empty one does not widen it.
Platform::TRect UnionRect(const Platform::TRect& a, const Platform::TRect& b) {
    // Two empty rectangles give the default one, whatever coordinates b holds.
    if (a.IsEmpty()) return b.IsEmpty() ? Platform::TRect{} : b;
    if (b.IsEmpty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

}  // namespace

TMapObject::TMapObject(TScenario* scenario) : Scenario(scenario) {}
TMapObject::~TMapObject() = default;

void TMapObject::Assign(const Data::TDataObject& source) { Data::TDataObject::Assign(source); }

void TMapObject::LoadFromStream(Platform::Stream& stream) {
    Data::TDataObject::LoadFromStream(stream);
    // The constructor sets Kind, so the object must already be of the stored kind before its
    // record is read.
    Data::CheckData(stream.ReadValue<int16_t>() == Kind);
    X = stream.ReadValue<int16_t>();
    Y = stream.ReadValue<int16_t>();
    DrawLayer = stream.ReadValue<int16_t>();
}

void TMapObject::SaveToStream(Platform::Stream& stream) const {
    Data::TDataObject::SaveToStream(stream);
    stream.WriteValue<int16_t>(Kind);
    stream.WriteValue<int16_t>(X);
    stream.WriteValue<int16_t>(Y);
    stream.WriteValue<int16_t>(DrawLayer);
}

void TMapObject::Clear() {
    // Both assignments go through TPlaceCoordinate, so clearing counts as two position writes.
    X = Y = 0;
    DrawLayer = kDefaultDrawLayer;
}

int32_t TMapObject::GetFrame() const { return 0; }
void TMapObject::ApplyToMap() {}
void TMapObject::Tick() {}
Platform::TRect TMapObject::GetBounds() const { return GetSpriteRect(); }
Platform::TRect TMapObject::GetSelectionBounds() const { return GetBounds(); }

bool TMapObject::HitTest(int32_t x, int32_t y) const {
    Platform::TRect r = GetBounds();
    // Left and top belong to the object, right and bottom do not, so adjoining rectangles never
    // share a point.
    return x >= r.left && y >= r.top && x < r.right && y < r.bottom;
}

void TMapObject::DrawOnBitmap(Platform::Bitmap& target, int32_t viewLeft, const Platform::TRect& clip,
                              int32_t viewTop) {
    Gfx::TSprite* sprite = GetSprite();
    if (!sprite) return;
    // The clip's size, moved to the view's origin, is the visible part of the map in map
    // coordinates.
    if (!IntersectsRect({viewLeft, viewTop, viewLeft + clip.Width(), viewTop + clip.Height()})) return;
    // Map to target coordinates: X 500, viewLeft 400, clip.left 10 and HotX 20 put the sprite's
    // left edge at 90.
    sprite->DrawToBitmap(target, GetFrame(), X - viewLeft + clip.left - sprite->HotX,
                         Y - viewTop + clip.top - sprite->HotY, &clip);
}

void TMapObject::DrawOnSurface(Platform::Surface* target, int32_t viewLeft, const Platform::TRect& clip,
                               int32_t viewTop) {
    Gfx::TSprite* sprite = GetSprite();
    if (!sprite) return;
    if (!IntersectsRect({viewLeft, viewTop, viewLeft + clip.Width(), viewTop + clip.Height()})) return;
    sprite->Draw(target, GetFrame(), X - viewLeft + clip.left - sprite->HotX, Y - viewTop + clip.top - sprite->HotY,
                 &clip);
}

void TMapObject::DrawMarkerOnBitmap(Platform::Bitmap&, int32_t, const Platform::TRect&, int32_t) {}
void TMapObject::DrawMarkerOnSurface(Platform::Surface*, int32_t, const Platform::TRect&, int32_t) {}
void TMapObject::DrawOverlayOnBitmap(Platform::Bitmap&, int32_t, const Platform::TRect&, int32_t) {}
void TMapObject::DrawOverlayOnSurface(Platform::Surface*, int32_t, const Platform::TRect&, int32_t) {}
void TMapObject::Select() { Selected = 1; }
void TMapObject::Deselect() { Selected = 0; }

// Without a sprite the union is just the selection bounds.
Platform::TRect TMapObject::GetSelectedExtent() const { return UnionRect(GetSpriteRect(), GetSelectionBounds()); }

bool TMapObject::IntersectsRect(const Platform::TRect& rect) const {
    return !Platform::IntersectRect(GetDrawnExtent(), rect).IsEmpty();
}

// Selection is taken from the object, not from the state passed in, so store it before Selected
// changes again. Clearing ForceRedraw here makes a forced redraw last until the next store.
void TMapObject::StoreDrawState(const TDrawState& state) {
    LastDrawnExtent = state.Extent;
    LastDrawnFrame = state.Frame;
    LastDrawnSprite = state.Sprite;
    LastDrawnSelection = Selected;
    ForceRedraw = 0;
}

bool TMapObject::NeedsRedraw(const TDrawState& state) const {
    return ForceRedraw || !(state.Extent == LastDrawnExtent) || state.Frame != LastDrawnFrame ||
           state.Sprite != LastDrawnSprite || Selected != LastDrawnSelection;
}

bool TMapObject::IsOnMap() const {
    if (!Scenario) return false;
    int32_t column = X / kCellSize, row = Y / kCellSize;
    return column >= 0 && row >= 0 && column < Scenario->Width && row < Scenario->Height;
}

// Just the signs count, so a step of (10, 1) is already south-east. y grows downwards, hence a
// negative dy is north; equal positions fall through to south.
int GetStepDirection(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    int dx = (x2 > x1) - (x2 < x1), dy = (y2 > y1) - (y2 < y1);
    if (dx == 0) return dy < 0 ? kDirNorth : kDirSouth;
    if (dx > 0) return dy > 0 ? kDirSouthEast : dy < 0 ? kDirNorthEast : kDirEast;
    return dy > 0 ? kDirSouthWest : dy < 0 ? kDirNorthWest : kDirWest;
}

int GetDirection(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // dy is turned round so that angles run anticlockwise from east, with north at 90 degrees.
    float dx = float(x2 - x1), dy = float(y1 - y2);
    float r = std::sqrt(dx * dx + dy * dy);
    // Equal points have no angle, and the division below would fail.
    if (r == 0.0f) return kDirSouth;
    const float pi = 3.14159265358979f;
    float a = std::acos(dx / r);
    // acos covers just the upper half circle; points below are mirrored, so 90 degrees becomes 270
    // for south.
    if (dy < 0) a = 2 * pi - a;
    // Counts steps of 22.5 degrees, two to a facing, so that each sector is centred on its
    // direction. 30 degrees gives 1, north-east; 100 degrees gives 4, north. Step 0 is moved to
    // 16, which is east as well.
    int k = int(a / (pi / 8));
    if (k < 1) k = 16;
    static const int facing[17] = {kDirEast,      kDirNorthEast, kDirNorthEast, kDirNorth,     kDirNorth,
                                   kDirNorthWest, kDirNorthWest, kDirWest,      kDirWest,      kDirSouthWest,
                                   kDirSouthWest, kDirSouth,     kDirSouth,     kDirSouthEast, kDirSouthEast,
                                   kDirEast,      kDirEast};
    return facing[k > 16 ? 16 : k];
}

void TGroup::SignalWalkEvent() {
    // A group without a scenario, or whose index is past the player list, signals nobody.
    if (!Scenario || PlayerIndex >= Scenario->Players.Count()) return;
    Scenario->Players[PlayerIndex]->WalkStoppedShort = 1;
}

}  // namespace GameData
