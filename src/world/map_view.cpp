// The scenario's view of its map: the camera, the kept map surface that only changed parts are
// redrawn into, and the layers drawn straight onto the window over it (spell, weather, fog edges,
// selection overlays); with the scenario's surfaces around display changes.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "world/spell.h"
#include "engine/d3d_framework.h"
#include "engine/sprite.h"
#include "engine/sprite_list.h"
#include "definitions/interface_art.h"
#include "world/background.h"
#include "world/city.h"
#include "world/fog.h"
#include "world/player.h"
#include "world/scenario.h"

namespace GameData {

namespace {

using Platform::TRect;

// The dirty-rectangle list of one draw holds this many; past it the whole view is redrawn.
constexpr size_t kMaxDirtyRects = 1000;
// The overlay picture of weather kind 4 among the interface sprites.
constexpr int kWeatherOverlaySprite = 1141;
// How far beyond the farthest reach seen an object must lie from the view to go unasked: the room
// for a sprite larger than any seen so far, and for what a group's overlay adds round its extent
// (camp corners, badge, bars, damage numbers rising above it).
constexpr int32_t kFarSlack = 512;

int64_t Area(const TRect& r) { return r.IsEmpty() ? 0 : int64_t(r.Width()) * r.Height(); }

// Whether (px, py) lies more than reach outside r.
bool FarFrom(const TRect& r, int32_t reach, int32_t px, int32_t py) {
    return px < r.left - reach || px >= r.right + reach || py < r.top - reach || py >= r.bottom + reach;
}

// How far the extent reaches from (px, py) on any side.
int32_t ReachFrom(const TRect& extent, int32_t px, int32_t py) {
    if (extent.IsEmpty()) return 0;
    return std::max(std::max(px - extent.left, extent.right - px), std::max(py - extent.top, extent.bottom - py));
}

TRect Offset(const TRect& r, int32_t dx, int32_t dy) {
    return TRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// The bounding rectangle of two rectangles; an empty one counts as nothing.
TRect Union(const TRect& a, const TRect& b) {
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return TRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom)};
}

// v within [0, size).
int32_t Wrap(int32_t v, int32_t size) {
    v %= size;
    return v < 0 ? v + size : v;
}

// A piece of a part of the view at its place on the ring, and how far it lies from the place it
// would have with the ring's corner at the clip's.
struct RingPiece {
    TRect OnRing;
    int32_t Dx = 0, Dy = 0;
};

// The places on the ring of part (within clip): the view's corner lies origin into the clip, what
// passes the clip's right or bottom edge goes on at its left or top. Up to four pieces.
int SplitOnRing(const TRect& part, const TRect& clip, int32_t originX, int32_t originY, RingPiece out[4]) {
    if (part.IsEmpty()) return 0;
    struct Span {
        int32_t from, to, shift;
    };
    auto split = [](int32_t from, int32_t to, int32_t origin, int32_t low, int32_t size, Span spans[2]) {
        int n = 0;
        const int32_t a = from + origin, b = to + origin, end = low + size;
        if (a < end) spans[n++] = Span{a, std::min(b, end), origin};
        if (b > end) spans[n++] = Span{std::max(a, end) - size, b - size, origin - size};
        return n;
    };
    Span columns[2], rows[2];
    const int nc = split(part.left, part.right, originX, clip.left, clip.Width(), columns);
    const int nr = split(part.top, part.bottom, originY, clip.top, clip.Height(), rows);
    int n = 0;
    for (int r = 0; r < nr; ++r)
        for (int c = 0; c < nc; ++c)
            out[n++] = RingPiece{TRect{columns[c].from, rows[r].from, columns[c].to, rows[r].to}, columns[c].shift,
                                 rows[r].shift};
    return n;
}

// The view on the ring into to of target, row by row in the ring's own order, each row's two
// pieces in turn: one pass down the kept surface costs about a fifth less than its four pieces
// one after another. False, with nothing copied, where plain blits must do it (the same surface,
// a window that presents what it gets, other formats, a locked, lost or too small surface).
bool CopyRingRows(Platform::Surface& target, const TRect& to, Platform::Surface& kept, const TRect& clip,
                  int32_t originX, int32_t originY) {
    if (&target == &kept || target.IsPrimary() || !(target.Format() == kept.Format())) return false;
    Platform::SurfaceDesc from, into;
    if (Platform::Failed(kept.Lock(&clip, from, Platform::LOCK_WAIT | Platform::LOCK_READONLY))) return false;
    TRect place = to;
    if (Platform::Failed(target.Lock(&place, into, Platform::LOCK_WAIT))) {
        kept.Unlock();
        return false;
    }
    const int32_t w = clip.Width(), h = clip.Height();
    const size_t bpp = size_t(kept.BytesPerPixel());
    // The ring's columns from the origin on are the view's first ones.
    const size_t tail = size_t(originX) * bpp, head = size_t(w - originX) * bpp;
    for (int32_t ringRow = 0; ringRow < h; ++ringRow) {
        const int32_t viewRow = ringRow >= originY ? ringRow - originY : ringRow - originY + h;
        const uint8_t* row = static_cast<const uint8_t*>(from.surface) + size_t(ringRow) * size_t(from.pitch);
        uint8_t* out = static_cast<uint8_t*>(into.surface) + size_t(viewRow) * size_t(into.pitch);
        std::memcpy(out, row + tail, head);
        if (tail != 0) std::memcpy(out + head, row, tail);
    }
    target.Unlock();
    kept.Unlock();
    return true;
}

// Merges r into the list: a rectangle whose union with r covers no more than the two together is
// taken out and r grows by it, until none is left; then r joins the list.
void MergeDirty(std::vector<TRect>& list, TRect r) {
    for (size_t i = 0; i < list.size();) {
        const TRect joined = Union(r, list[i]);
        if (Area(joined) <= Area(r) + Area(list[i])) {
            list[i] = list.back();
            list.pop_back();
            r = joined;
            i = 0;
        } else {
            ++i;
        }
    }
    list.push_back(r);
}

// The cells of the map whose fog tiles changed since the kept surface was drawn, as rectangles of
// the view, within its kept part: a tile shows the 3 x 3 block round its cell, so a changed cell
// takes its neighbours' tiles along. Runs of a row make one rectangle each.
void AddFogChanges(std::vector<TRect>& dirty, const TFog& fog, const std::vector<uint8_t>& drawn, int32_t x,
                   const TRect& clip, int32_t y, const TRect& kept) {
    if (fog.Cells == drawn) return;
    const int32_t w = fog.Width, h = fog.Height;
    const int32_t firstColumn = std::max(0, x / 40), lastColumn = std::min(w - 1, (x + clip.Width() - 1) / 40);
    const int32_t firstRow = std::max(0, y / 40), lastRow = std::min(h - 1, (y + clip.Height() - 1) / 40);
    auto changed = [&](int32_t c, int32_t r) {
        return c >= 0 && r >= 0 && c < w && r < h && fog.Cells[size_t(r) * size_t(w) + size_t(c)] != drawn[size_t(r) * size_t(w) + size_t(c)];
    };
    auto redrawn = [&](int32_t c, int32_t r) {
        for (int32_t dr = -1; dr <= 1; ++dr)
            for (int32_t dc = -1; dc <= 1; ++dc)
                if (changed(c + dc, r + dr)) return true;
        return false;
    };
    for (int32_t r = firstRow; r <= lastRow; ++r)
        for (int32_t c = firstColumn; c <= lastColumn; ++c) {
            if (!redrawn(c, r)) continue;
            const int32_t start = c;
            while (c + 1 <= lastColumn && redrawn(c + 1, r)) ++c;
            const TRect run = Platform::IntersectRect(
                TRect{start * 40 - x + clip.left, r * 40 - y + clip.top, (c + 1) * 40 - x + clip.left, (r + 1) * 40 - y + clip.top},
                kept);
            if (!run.IsEmpty()) MergeDirty(dirty, run);
        }
}

// The device draws blended sprites into its render target: while the objects are drawn that is
// the map surface, then the back buffer again.
class RenderTargetScope {
public:
    explicit RenderTargetScope(Platform::Surface* surface) {
        if (!D3DFrame::D3DFramework || !surface) return;
        device_ = D3DFrame::D3DFramework->GetDevice();
        if (!device_) return;
        // The scenario does not own the surface; the device holds it only for this scope.
        device_->SetRenderTarget(Platform::SurfacePtr(surface, [](Platform::Surface*) {}));
    }
    ~RenderTargetScope() {
        if (device_ && D3DFrame::D3DFramework->GetBackBuffer())
            device_->SetRenderTarget(D3DFrame::D3DFramework->GetBackBuffer());
    }
    RenderTargetScope(const RenderTargetScope&) = delete;
    RenderTargetScope& operator=(const RenderTargetScope&) = delete;

private:
    Platform::Device3DPtr device_;
};

// Whether the ground drawn next sets every pixel of clip, the map seen from (x, y).
bool GroundCovers(const TBackground* ground, uint32_t layers, int32_t x, const TRect& clip, int32_t y) {
    return ground && (layers & kDrawBackground) && ground->HidesWholly(x, clip, y);
}

// A drawing of the whole view clears the surface first, unless the ground drawn next hides all of it.
bool GroundHides(const TBackground* ground, const Platform::Surface& surface, int32_t x, uint32_t layers,
                 const TRect& clip, int32_t y) {
    const TRect whole{0, 0, int32_t(surface.Width()), int32_t(surface.Height())};
    return clip == whole && GroundCovers(ground, layers, x, clip, y);
}

}  // namespace

void TScenario::ClampScroll(int32_t& x, int32_t& y) const {
    const int32_t maxX = Width * 40 - ViewWidth + kSidePanelWidth;
    const int32_t maxY = Height * 40 - ViewHeight;
    x = x >= maxX ? maxX : std::max(0, x);
    y = y >= maxY ? maxY : std::max(0, y);
}

void TScenario::ScrollTo(int32_t x, int32_t y, int32_t steps) {
    if (steps <= 0) {
        JumpTo(x, y);
        return;
    }
    ClampScroll(x, y);
    ScrollTargetX = x;
    ScrollTargetY = y;
    ScrollStepsLeft = steps;
}

void TScenario::JumpTo(int32_t x, int32_t y) {
    ClampScroll(x, y);
    ScrollX = ScrollTargetX = x;
    ScrollY = ScrollTargetY = y;
    ScrollStepsLeft = 0;
}

void TScenario::StepScroll() {
    if (ScrollStepsLeft <= 0) return;
    ScrollX += (ScrollTargetX - ScrollX) / ScrollStepsLeft;
    ScrollY += (ScrollTargetY - ScrollY) / ScrollStepsLeft;
    --ScrollStepsLeft;
}

void TScenario::Draw(Platform::Surface* surface, int32_t x, bool force, uint32_t layers, const TRect& clip,
                     int32_t y) {
    if (!surface) return;
    std::lock_guard<std::recursive_mutex> world(WorldLock);
    const int32_t dx = x - LastScrollX, dy = y - LastScrollY;
    const TFog* fog = (layers & kDrawFog) && ViewingPlayer ? ViewingPlayer->Fog.get() : nullptr;
    const uint32_t previous = DrawSerial;
    DrawSerial = previous + 1 == 0 ? 1 : previous + 1;
    bool full = force || clip != LastClipRect || layers != LastDrawFlags || std::abs(dx) >= clip.Width() ||
                std::abs(dy) >= clip.Height() || fog != LastDrawnFog ||
                (fog && fog->Cells.size() != LastDrawnFogCells.size()) || previous == 0;

    // What stays in view from the last draw, on the map and on the view; the rest is drawn anew
    // in the bands, so only changes within it count.
    const TRect view{x, y, x + clip.Width(), y + clip.Height()};
    const TRect keptOnMap = full ? TRect{}
                                 : Platform::IntersectRect(view, TRect{LastScrollX, LastScrollY, LastScrollX + clip.Width(),
                                                                       LastScrollY + clip.Height()});
    const int32_t toViewX = clip.left - x, toViewY = clip.top - y;
    const bool objectsDrawn = (layers & kDrawObjects) != 0;

    // Only the objects that can matter are asked more than their extent: those whose drawn
    // extent reaches the view, and those that were drawn within it last time (they may have to
    // be wiped). An object draws on the map only within its drawn extent (what the dirty
    // rectangles rely on too), a city also its flags: the parts drawn below visit only these.
    // An object away from the view keeps no valid drawn state; when it comes back, whatever of
    // it falls on the kept part of the view is drawn again.
    // Most objects lie far from the view: one that was not drawn in it last time and stands
    // farther than any extent has reached, by the margin, is not even asked its extent (which
    // costs a call and the sprite's memory), nor visited: the objects standing nearer are found
    // by their places. The first draw and those after the list changed visit all, so that what a
    // new object reaches is seen; a full draw visits no more than a partial one, since it
    // changes nothing of what the objects reach.
    const bool skipFar = ObjectReach >= 0 && LastDrawnObjectChanges == Objects.Changes();
    const int32_t far = ObjectReach + kFarSlack;
    int32_t reach = std::max(ObjectReach, 0);
    ViewObjects.clear();
    ViewExtents.clear();
    InView.clear();
    std::vector<TRect> dirty;
    auto visit = [&](uint32_t index) {
        TMapObject* object = Objects[int(index)];
        const bool wasInView = previous != 0 && object->DrawnSerial == previous;
        const bool city = object->Kind == kMapObjectCity;
        if (skipFar && !wasInView && !city && FarFrom(view, far, object->X, object->Y)) return;
        const TRect extent = object->GetDrawnExtent();
        reach = std::max(reach, ReachFrom(extent, object->X, object->Y));
        const bool inView = !Platform::IntersectRect(extent, view).IsEmpty();
        if (!inView && !wasInView && !city) return;
        if (inView || city) {
            ViewObjects.push_back(object);
            ViewExtents.push_back(extent);
        }
        if (inView) InView.push_back(index);
        const TMapObject::TDrawState state{extent, object->GetFrame(), object->GetSprite()};
        if (!full && objectsDrawn) {
            TRect changed = extent;
            if (wasInView) changed = object->NeedsRedraw(state) ? Union(extent, object->LastDrawnExtent) : TRect{};
            changed = Platform::IntersectRect(changed, keptOnMap);
            if (!changed.IsEmpty()) MergeDirty(dirty, Offset(changed, toViewX, toViewY));
        }
        object->StoreDrawState(state);
        object->DrawnSerial = inView ? DrawSerial : 0;
    };
    const uint32_t count = uint32_t(Objects.Count());
    // While objects move, the places would have to be taken again at every draw, which costs as
    // much as visiting all: they are taken once the objects have stood still since the last draw.
    const uint64_t writes = TPlaceCoordinate::Writes();
    const bool byPlaces = skipFar && (ObjectPlaces.IsCurrent(Objects) || writes == WritesAtLastDraw);
    WritesAtLastDraw = writes;
    if (byPlaces) {
        // In list order, which is the order of drawing: those standing near the view, the
        // cities and those drawn in it last time (the list is the same, so are their indices).
        if (!ObjectPlaces.IsCurrent(Objects)) ObjectPlaces.Take(Objects);
        VisitMarks.assign((count + 63) / 64, 0);
        ObjectPlaces.MarkWithin(TRect{view.left - far, view.top - far, view.right + far, view.bottom + far}, VisitMarks);
        for (uint32_t i : ObjectPlaces.Cities()) TObjectPlaces::Mark(VisitMarks, i);
        for (uint32_t i : LastInView) TObjectPlaces::Mark(VisitMarks, i);
        for (size_t w = 0; w < VisitMarks.size(); ++w)
            for (uint64_t bits = VisitMarks[w]; bits != 0; bits &= bits - 1)
                visit(uint32_t(w * 64) + uint32_t(std::countr_zero(bits)));
    } else {
        for (uint32_t i = 0; i < count; ++i) visit(i);
    }
    LastInView.swap(InView);
    ObjectReach = reach;
    LastDrawnObjectChanges = Objects.Changes();
    const TRect kept = Offset(keptOnMap, toViewX, toViewY);
    if (!full && objectsDrawn) {
        // City flags wave all the time: they are redrawn at every draw.
        for (TMapObject* object : ViewObjects) {
            if (object->Kind != kMapObjectCity) continue;
            const TCity* city = static_cast<const TCity*>(object);
            for (int i = 0; i < city->Flags.Count(); ++i) {
                const TRect r = Platform::IntersectRect(Offset(city->GetFlagRect(i), toViewX, toViewY), kept);
                if (!r.IsEmpty()) MergeDirty(dirty, r);
            }
        }
    }
    // Compared once: the cells are the size of the map.
    const bool fogChanged = fog && fog->Cells != LastDrawnFogCells;
    if (!full && fogChanged) AddFogChanges(dirty, *fog, LastDrawnFogCells, x, clip, y, kept);
    // Past the list's limit one full redraw is cheaper than the rectangles.
    if (dirty.size() > kMaxDirtyRects) full = true;

    if (full) {
        if (!GroundHides(Background.get(), *surface, x, layers, clip, y)) D3DFrame::ClearSurface(surface);
        KeptOriginX = KeptOriginY = 0;
        DrawObjects(surface, x, layers, clip, y, ViewObjects);
    } else {
        if (dx != 0 || dy != 0) {
            // What stays in view stays where it is on the ring; the view's corner moves with the map.
            KeptOriginX = Wrap(KeptOriginX + dx, clip.Width());
            KeptOriginY = Wrap(KeptOriginY + dy, clip.Height());
            // The rows that came into view, across the whole view, then the columns beside them.
            TRect rows{clip.left, clip.top, clip.right, clip.top};
            if (dy > 0) rows = TRect{clip.left, clip.bottom - dy, clip.right, clip.bottom};
            if (dy < 0) rows = TRect{clip.left, clip.top, clip.right, clip.top - dy};
            DrawPart(surface, x, layers, clip, y, rows);
            const int32_t top = dy < 0 ? rows.bottom : clip.top, bottom = dy > 0 ? rows.top : clip.bottom;
            TRect columns{clip.left, top, clip.left, bottom};
            if (dx > 0) columns = TRect{clip.right - dx, top, clip.right, bottom};
            if (dx < 0) columns = TRect{clip.left, top, clip.left - dx, bottom};
            DrawPart(surface, x, layers, clip, y, columns);
        }
        for (const TRect& r : dirty) DrawPart(surface, x, layers, clip, y, r);
    }

    // The lists hold no object beyond the draw.
    ViewObjects.clear();
    ViewExtents.clear();
    PartObjects.clear();
    LastDrawnFog = fog;
    if (!fog) LastDrawnFogCells.clear();
    else if (fogChanged) LastDrawnFogCells = fog->Cells;
    LastScrollX = x;
    LastScrollY = y;
    LastClipRect = clip;
    LastDrawFlags = layers;
}

void TScenario::DrawPart(Platform::Surface* surface, int32_t x, uint32_t layers, const TRect& clip, int32_t y,
                         const TRect& part) {
    RingPiece pieces[4];
    const int count = SplitOnRing(part, clip, KeptOriginX, KeptOriginY, pieces);
    for (int k = 0; k < count; ++k) {
        const TRect& onRing = pieces[k].OnRing;
        const TRect inView = Offset(onRing, -pieces[k].Dx, -pieces[k].Dy);
        const int32_t mapX = x + inView.left - clip.left, mapY = y + inView.top - clip.top;
        // Cleared first as a full drawing clears the whole view, so that a part drawn again
        // matches it also where nothing covers the ground (beyond the map's edge, or without the
        // background).
        const TRect onMap{mapX, mapY, mapX + onRing.Width(), mapY + onRing.Height()};
        if (!GroundCovers(Background.get(), layers, mapX, onRing, mapY)) {
            Platform::BltFx fx;
            fx.fillColor = 0;
            surface->Blt(&onRing, nullptr, nullptr, Platform::BLT_COLORFILL | Platform::BLT_WAIT, &fx);
        }
        PartObjects.clear();
        for (size_t i = 0; i < ViewObjects.size(); ++i)
            if (ViewObjects[i]->Kind == kMapObjectCity || !Platform::IntersectRect(ViewExtents[i], onMap).IsEmpty())
                PartObjects.push_back(ViewObjects[i]);
        DrawObjects(surface, mapX, layers, onRing, mapY, PartObjects);
    }
}

void TScenario::CopyKeptView(Platform::Surface* target, const TRect& to, Platform::Surface* kept, const TRect& clip) {
    if (!target || !kept) return;
    std::lock_guard<std::recursive_mutex> world(WorldLock);
    const bool ring = clip == LastClipRect && (KeptOriginX != 0 || KeptOriginY != 0) && to.Width() == clip.Width() &&
                      to.Height() == clip.Height();
    if (!ring) {
        TRect whole = to;
        target->Blt(&whole, kept, &clip, Platform::BLT_WAIT, nullptr);
        return;
    }
    if (CopyRingRows(*target, to, *kept, clip, KeptOriginX, KeptOriginY)) return;
    RingPiece pieces[4];
    const int count = SplitOnRing(clip, clip, KeptOriginX, KeptOriginY, pieces);
    for (int k = 0; k < count; ++k) {
        const TRect from = pieces[k].OnRing;
        TRect into = Offset(from, to.left - clip.left - pieces[k].Dx, to.top - clip.top - pieces[k].Dy);
        target->Blt(&into, kept, &from, Platform::BLT_WAIT, nullptr);
    }
}

void TScenario::DrawPicture(Platform::Surface* surface, int32_t x, uint32_t layers, const TRect& clip, int32_t y) {
    if (!surface) return;
    std::lock_guard<std::recursive_mutex> world(WorldLock);
    if (!GroundHides(Background.get(), *surface, x, layers, clip, y)) D3DFrame::ClearSurface(surface);
    DrawObjects(surface, x, layers, clip, y, std::vector<TMapObject*>(Objects.begin(), Objects.end()));
}

void TScenario::DrawObjects(Platform::Surface* surface, int32_t x, uint32_t layers, const TRect& clip, int32_t y,
                            const std::vector<TMapObject*>& objects) {
    RenderTargetScope target(surface);
    if (layers & kDrawBackground) Background->Draw(surface, x, clip, y);
    if (layers & kDrawObjects) DrawMapObjects(surface, x, clip, y, objects);
    if ((layers & kDrawFog) && ViewingPlayer && ViewingPlayer->Fog) DrawFogTiles(surface, x, clip, y);
}

void TScenario::DrawMapObjects(Platform::Surface* surface, int32_t x, const TRect& clip, int32_t y,
                               const std::vector<TMapObject*>& objects) {
    if (!ViewingPlayer) {
        DrawGroundMarkers(surface, x, clip, y, objects);
        for (TMapObject* object : objects) object->DrawOnSurface(surface, x, clip, y);
        return;
    }
    // What lies on the ground, the markers under the groups, then what stands.
    for (TMapObject* object : objects)
        if (object->DrawLayer <= kCorpseDrawLayer && ViewingPlayer->IsObjectDrawn(object))
            object->DrawOnSurface(surface, x, clip, y);
    DrawGroundMarkers(surface, x, clip, y, objects);
    for (TMapObject* object : objects)
        if (object->DrawLayer > kCorpseDrawLayer && ViewingPlayer->IsObjectDrawn(object))
            object->DrawOnSurface(surface, x, clip, y);
}

void TScenario::DrawGroundMarkers(Platform::Surface* surface, int32_t x, const TRect& clip, int32_t y,
                                  const std::vector<TMapObject*>& objects) {
    for (TMapObject* object : objects)
        if (!ViewingPlayer || ViewingPlayer->IsObjectDrawn(object)) object->DrawMarkerOnSurface(surface, x, clip, y);
}

void TScenario::DrawSelectionOverlays(Platform::Surface* surface, int32_t x, const TRect& clip, int32_t y) {
    std::lock_guard<std::recursive_mutex> world(WorldLock);
    // A group's overlay lies round its extent: groups farther away than any extent reached, by
    // the margin, draw nothing here.
    const TRect view{x, y, x + clip.Width(), y + clip.Height()};
    const bool skipFar = ObjectReach >= 0;
    const int32_t far = ObjectReach + kFarSlack;
    // Few of the objects are groups or cities: they are picked out again only when the list changes.
    if (OverlayObjectsTakenAt != Objects.Changes()) {
        OverlayObjects.clear();
        for (TMapObject* object : Objects)
            if (object->DrawsOverlay()) OverlayObjects.push_back(object);
        OverlayObjectsTakenAt = Objects.Changes();
    }
    for (TMapObject* object : OverlayObjects) {
        if (skipFar && object->Kind == kMapObjectGroup && FarFrom(view, far, object->X, object->Y)) continue;
        if (!ViewingPlayer || ViewingPlayer->IsObjectDrawn(object)) object->DrawOverlayOnSurface(surface, x, clip, y);
    }
}

void TScenario::DrawCastingSpell(Platform::Surface* surface, int32_t x, const TRect&, int32_t y) {
    std::lock_guard<std::recursive_mutex> world(WorldLock);
    if (CastingSpell) CastingSpell->Draw(surface, -x, -y);
}

void TScenario::DrawWeather(Platform::Surface* surface, int32_t x, const TRect& clip, int32_t y) {
    if (!WeatherSurface || !surface) return;
    std::lock_guard<std::recursive_mutex> world(WorldLock);
    if (WeatherKind == kWeatherOverlay)
        if (Gfx::TSprite* overlay = Main::InterfaceSprite(kWeatherOverlaySprite))
            overlay->DrawStretched(surface, 0, clip, &clip, true);
    if (RainActive == 0 && SnowActive == 0 && SandActive == 0) return;

    if (Platform::Failed(WeatherSurface->IsLost())) WeatherSurface->Restore();
    D3DFrame::ClearSurface(WeatherSurface.get());
    DrawRain();
    DrawSnow();
    DrawSand();

    // The tile repeats over the target, fixed to the map: it moves with the view.
    const int32_t w = surface->Width(), h = surface->Height();
    const int32_t originX = x % kWeatherTileSize, originY = y % kWeatherTileSize;
    const TRect bounds{0, 0, w, h};
    for (int32_t i = 0; i <= (h + kWeatherTileSize - 1) / kWeatherTileSize; ++i)
        for (int32_t j = 0; j <= (w + kWeatherTileSize - 1) / kWeatherTileSize; ++j) {
            const TRect tile{j * kWeatherTileSize - originX, i * kWeatherTileSize - originY,
                             j * kWeatherTileSize - originX + kWeatherTileSize,
                             i * kWeatherTileSize - originY + kWeatherTileSize};
            const TRect to = Platform::IntersectRect(tile, bounds);
            if (to.IsEmpty()) continue;
            const TRect from = Offset(to, -tile.left, -tile.top);
            surface->Blt(&to, WeatherSurface.get(), &from, Platform::BLT_WAIT | Platform::BLT_KEYSRC, nullptr);
        }
}

bool TScenario::FogFitsKeptSurface() const {
    const bool weather = WeatherSurface && (WeatherKind == kWeatherOverlay || RainActive != 0 || SnowActive != 0 ||
                                            SandActive != 0);
    return !CastingSpell && !weather;
}

void TScenario::DrawFog(Platform::Surface* surface, int32_t x, const TRect& clip, int32_t y) {
    if (!ViewingPlayer || !ViewingPlayer->Fog || !surface) return;
    std::lock_guard<std::recursive_mutex> world(WorldLock);
    DrawFogTiles(surface, x, clip, y);
}

void TScenario::DrawFogTiles(Platform::Surface* surface, int32_t x, const TRect& clip, int32_t y) {
    const TFog& fog = *ViewingPlayer->Fog;
    const int32_t firstColumn = std::max(0, x / 40), lastColumn = std::min(Width - 1, (x + clip.Width() - 1) / 40);
    const int32_t firstRow = std::max(0, y / 40), lastRow = std::min(Height - 1, (y + clip.Height() - 1) / 40);
    if (firstColumn > lastColumn || firstRow > lastRow) return;
    // Clear texels leave 565 pixels as they are; on other layouts every texel is drawn.
    const bool clearIsNothing = surface->Format() == Platform::FormatRGB565;

    // What each tile does to what lies beneath it, judged once a draw: a view shows a few dozen
    // of the tiles, hundreds of times.
    struct Judged {
        Gfx::TSprite* tile = nullptr;
        Gfx::TSprite::FrameCover cover;
        bool solid = false;  // one colour, covering all
        uint16_t colour = 0;
    };
    std::vector<Judged> judged;
    std::array<int16_t, 1024 + 10> judgedAt;
    judgedAt.fill(-1);
    auto judge = [&](int place) -> const Judged& {
        int16_t& at = judgedAt[size_t(place)];
        if (at >= 0) return judged[size_t(at)];
        Judged j;
        j.tile = Main::InterfaceSprite(place);
        if (Gfx::TSprite* tile = j.tile) {
            if (tile->IsBlended()) {
                j.cover = tile->CoverOf(0);
                if (!clearIsNothing) j.cover.Drawn = TRect{0, 0, tile->Width, tile->Height};
            } else {
                j.solid = tile->IsSolidColour(0, j.colour);
                j.cover = j.solid ? Gfx::TSprite::FrameCover{TRect{0, 0, tile->Width, tile->Height}, TRect{}}
                                  : tile->CoverOf(0);
            }
        }
        at = int16_t(judged.size());
        judged.push_back(j);
        return judged.back();
    };

    // Runs of cells whose black is one solid colour are filled at once; a run is finished before
    // anything else is drawn, so that the order of drawing stays that of the cells.
    TRect run{};
    uint16_t runColour = 0;
    auto finishRun = [&] {
        const TRect r = Platform::IntersectRect(run, clip);
        if (!r.IsEmpty()) {
            Platform::BltFx fx;
            fx.fillColor = runColour;
            surface->Blt(&r, nullptr, nullptr, Platform::BLT_COLORFILL | Platform::BLT_WAIT, &fx);
        }
        run = TRect{};
    };
    auto within = [&](const TRect& part, int32_t left, int32_t top) {
        return Platform::IntersectRect(clip, Offset(part, left, top));
    };

    Gfx::TBlendedDrawing drawing;
    std::vector<TFog::TEdgeTilePlaces> places(size_t(lastColumn - firstColumn + 1));
    for (int32_t r = firstRow; r <= lastRow; ++r) {
        fog.EdgeTilesOfRow(r, firstColumn, lastColumn, places.data());
        for (int32_t c = firstColumn; c <= lastColumn; ++c) {
            const TFog::TEdgeTilePlaces place = places[size_t(c - firstColumn)];
            // Copies: judging the next tile may move the list.
            const Judged b = judge(place.Black);
            const Judged shaded = place.Shade >= 0 ? judge(place.Shade) : Judged{};
            Gfx::TSprite *const black = b.tile, *const shade = shaded.tile;
            const int32_t left = c * 40 - x + clip.left, top = r * 40 - y + clip.top;
            // The shade shows only where it changes something and the black lets it through.
            TRect shadePart{};
            if (shade) {
                shadePart = shaded.cover.Drawn;
                if (black && black->Width >= shade->Width && black->Height >= shade->Height)
                    shadePart = Platform::IntersectRect(shadePart, b.cover.Open);
            }
            const TRect tile{left, top, left + 40, top + 40};
            if (black && b.solid && black->Width == 40 && black->Height == 40 && shadePart.IsEmpty()) {
                if (!run.IsEmpty() && (runColour != b.colour || run.right != left)) finishRun();
                run = run.IsEmpty() ? tile : Union(run, tile);
                runColour = b.colour;
                continue;
            }
            if (!run.IsEmpty()) finishRun();
            const TRect shadeClip = within(shadePart, left, top);
            const TRect blackClip = black ? within(b.cover.Drawn, left, top) : TRect{};
            if (clearIsNothing && !shadeClip.IsEmpty() && !blackClip.IsEmpty() && shade->IsBlended() && black->IsBlended() &&
                shade->Width == black->Width && shade->Height == black->Height) {
                // Both in one pass over the parts of either: the shade changes nothing where it is
                // clear and is hidden where the black is solid; the black changes nothing where it is clear.
                const TRect both = within(Union(shadePart, b.cover.Drawn), left, top);
                drawing.DrawLayered(*shade, *black, surface, 0, left, top, &both);
                continue;
            }
            if (!shadeClip.IsEmpty()) drawing.Draw(*shade, surface, 0, left, top, &shadeClip);
            if (!blackClip.IsEmpty()) drawing.Draw(*black, surface, 0, left, top, &blackClip);
        }
        if (!run.IsEmpty()) finishRun();
    }
}

void TScenario::ReleaseSurfaces() {
    WeatherSurface.reset();
    if (ObjectSprites) ObjectSprites->ReleaseSurfaces();
    if (PlayerSprites) PlayerSprites->ReleaseSurfaces();
}

void TScenario::CreateSurfaces() {
    if (!D3DFrame::D3DFramework) return;
    WeatherSurface = D3DFrame::D3DFramework->CreateOffscreenSurface(kWeatherTileSize, kWeatherTileSize);
    if (WeatherSurface) {
        // Black is the clear part of the tile.
        const Platform::ColorKey key{0, 0};
        WeatherSurface->SetColorKey(Platform::CKEY_SRCBLT, &key);
    }
    if (ObjectSprites) ObjectSprites->RecreateSurfaces();
    if (PlayerSprites) PlayerSprites->RecreateSurfaces();
}

void TScenario::RestoreSurfaces() {
    if (ObjectSprites) ObjectSprites->RestoreSurfaces();
    if (PlayerSprites) PlayerSprites->RestoreSurfaces();
}

}  // namespace GameData
