/*
 * Keeps one player's fog of war as a row-major byte grid and derives from it the minimap overlay
 * and the edge tiles of the map view. GatherSightSources collects the groups and areas that see
 * for the player; Recompute then fades visible cells to explored and lights those in sight again,
 * spreading each group's sight ring by ring through PropagateSight. SightBudget and Horizon are
 * scratch grids shared by these steps and refilled for each group. A gather has to come before a
 * recompute, which reads just the collected lists; DrawMinimap and EdgeTiles then read the
 * finished cells.
 */
#include "world/fog.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "definitions/rule_constants.h"
#include "engine/sprite.h"
#include "definitions/interface_art.h"
#include "world/city.h"
#include "world/group.h"
#include "world/player.h"
#include "world/scenario.h"
#include "world/unit.h"
#include "world/unit_globals.h"

namespace GameData {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Has to be negative: a step costs at least 4 (6 less 2 for going downhill), so sight drawn from
// an unreached cell stays below 0 and PropagateSight refuses it.
constexpr int32_t kNotReached = -1;
// Straight down, in degrees. No slope lies lower, so the first cell out from a group is not hidden
// by anything.
constexpr int8_t kLowestHorizon = -90;

// The minimap picture: 32 bits per pixel, colours premultiplied by alpha.
constexpr uint16_t kMinimapFormat = 0xFF20;

// Interface sprites of the edge tiles: 10 + the mask of visible cells, 10 + 0x200 + the mask of
// cells seen at some time.
constexpr int kEdgeTileBase = 10;
// Nine bits, the cell itself included, for the 3 by 3 block around it.
constexpr int kAllNeighbours = 0x1FF;
constexpr int kSeenTiles = 0x200;

// Player colours on the minimap as 0xRRGGBB; other colours are drawn as colour 0.
constexpr uint32_t kMinimapColors[5] = {0x505050, 0x0000FF, 0xFF0000, 0x00FF00, 0xFFFF00};

// Byte order is blue, green, red, alpha. The colour is stored as given, so the caller is the one
// who must hand it over in premultiplied form.
void PutMinimapPixel(uint8_t* pixel, uint32_t rgb, uint8_t alpha) {
    pixel[0] = uint8_t(rgb);
    pixel[1] = uint8_t(rgb >> 8);
    pixel[2] = uint8_t(rgb >> 16);
    pixel[3] = alpha;
}

}  // namespace

// The minimap sprite must exist before Allocate, which draws the blank picture into it. A failure
// in either step reaches the caller as the one exception below.
TFog::TFog(TPlayer* player) : Player(player), Scenario(player ? player->Scenario : nullptr) {
    try {
        Minimap = std::make_unique<Gfx::TSprite>(0);
        Allocate();
    } catch (...) {
        Minimap.reset();
        throw Platform::Exception("Cannot construct TFog object!");
    }
}

// Defined here because the header only declares TSprite, and unique_ptr needs the complete type to
// destroy it.
TFog::~TFog() = default;

// Sizes all grids and the picture together, so that one index fits each of them. Everything
// explored is lost. Without a scenario the map is 0 by 0 and the grids are empty.
void TFog::Allocate() {
    Width = Scenario ? Scenario->Width : 0;
    Height = Scenario ? Scenario->Height : 0;
    const size_t cells = size_t(Width) * size_t(Height);
    Cells.assign(cells, kFogUnexplored);
    SightBudget.assign(cells, kNotReached);
    Horizon.assign(cells, kLowestHorizon);
    Minimap->CreateBlank(Width, Height, kMinimapFormat);
}

// Takes over the cell states alone: player, scenario, sight lists and minimap remain this fog's
// own.
void TFog::Assign(const Data::TDataObject& source) {
    const TFog* other = dynamic_cast<const TFog*>(&source);
    if (!other) {
        Data::TDataObject::Assign(source);
        return;
    }
    // Cell by cell where both maps have the cell; the rest stays unexplored.
    std::fill(Cells.begin(), Cells.end(), kFogUnexplored);
    // Each side is indexed with its own width, since the same cell has a different index on maps
    // of different width.
    for (int32_t r = 0; r < std::min(Height, other->Height); ++r)
        for (int32_t c = 0; c < std::min(Width, other->Width); ++c)
            Cells[size_t(r) * size_t(Width) + size_t(c)] = other->Cells[size_t(r) * size_t(other->Width) + size_t(c)];
}

void TFog::LoadFromStream(Platform::Stream& stream) {
    Data::TDataObject::LoadFromStream(stream);
    // The record holds no size: it is the scenario's, which may have changed since construction.
    if (Scenario && (Width != Scenario->Width || Height != Scenario->Height)) Allocate();
    if (Cells.empty()) return;
    stream.ReadBuffer(Cells.data(), int64_t(Cells.size()));
    // Later code compares states by order, so a byte above kFogVisible must not get in. The check
    // runs after the read, when the old cells are already overwritten.
    for (uint8_t state : Cells) Data::CheckData(state <= kFogVisible);
}

void TFog::SaveToStream(Platform::Stream& stream) const {
    Data::TDataObject::SaveToStream(stream);
    // The reader takes the scenario's size: a map resized since this fog was made gets its
    // cells as far as both reach, and unexplored ones beyond.
    const int32_t w = Scenario ? Scenario->Width : Width, h = Scenario ? Scenario->Height : Height;
    if (w == Width && h == Height) {
        if (!Cells.empty()) stream.WriteBuffer(Cells.data(), int64_t(Cells.size()));
        return;
    }
    // Rows are laid out with the new width. A fog of 40 by 30 on a map now 50 by 30 writes 1500
    // bytes, with columns 40 to 49 of each row unexplored.
    std::vector<uint8_t> cells(size_t(std::max(0, w)) * size_t(std::max(0, h)), kFogUnexplored);
    for (int32_t r = 0; r < std::min(h, Height); ++r)
        for (int32_t c = 0; c < std::min(w, Width); ++c)
            cells[size_t(r) * size_t(w) + size_t(c)] = Cells[size_t(r) * size_t(Width) + size_t(c)];
    if (!cells.empty()) stream.WriteBuffer(cells.data(), int64_t(cells.size()));
}

void TFog::Clear() { ResetCells(); }

void TFog::ResetCells() { std::fill(Cells.begin(), Cells.end(), kFogUnexplored); }

// The caller picks what lies beyond the map: IsAreaVisible passes unexplored and IsAreaExplored
// passes explored, so that cells off the map sway neither answer.
uint8_t TFog::GetCell(int32_t column, int32_t row, uint8_t defaultValue) const {
    if (column < 0 || row < 0 || column >= Width || row >= Height) return defaultValue;
    return Cells[size_t(row) * size_t(Width) + size_t(column)];
}

// Rebuilds both lists from nothing. They hold plain pointers to groups and areas, so they need
// gathering again, or dropping, before one of those objects is destroyed.
void TFog::GatherSightSources() {
    SightGroups.Clear();
    SightAreas.Clear();
    if (!Player || !Scenario) return;
    for (TMapObject* object : Scenario->Objects) {
        if (object->Kind != kMapObjectGroup) continue;
        TGroup* group = static_cast<TGroup*>(object);
        // A group that has lost all its units is about to leave the map and sees nothing.
        if (!group->Units[0]) continue;
        const int32_t relation = Player->GetRelationToGroup(group);
        if (relation == kRelationSelf || relation == kRelationFriend) SightGroups.Add(group);
    }
    for (TArea* area : Player->RevealedAreas) SightAreas.Add(area);
    for (TMapObject* object : Scenario->Objects) {
        if (object->Kind != kMapObjectCity) continue;
        TCity* city = static_cast<TCity*>(object);
        // The list takes non-const pointers, hence the cast; Recompute only reads the area.
        if (Player->IsPresentInCity(city)) SightAreas.Add(const_cast<TArea*>(&city->SightArea()));
    }
}

void TFog::DropSightSources() {
    SightGroups.Clear();
    SightAreas.Clear();
}

// Fading comes first, so a cell that no source sees any more ends as explored and never falls back
// to unexplored. With empty lists this leaves no cell visible.
void TFog::Recompute() {
    for (uint8_t& state : Cells)
        if (state == kFogVisible) state = kFogExplored;
    for (TGroup* group : SightGroups) ComputeGroupSight(*group);
    for (TArea* area : SightAreas) RevealArea(*area, kFogVisible);
}

// Spreads sight outwards in square rings. Each cell of ring i draws only on cells of ring i - 1,
// so the rings must be worked in order, and the first ring in which nothing is reached ends the
// search.
void TFog::ComputeGroupSight(const TGroup& group) {
    std::fill(SightBudget.begin(), SightBudget.end(), kNotReached);
    std::fill(Horizon.begin(), Horizon.end(), kLowestHorizon);
    // Group positions are in pixels with 40 to a cell: X 100, Y 60 is column 2, row 1.
    const TCell origin{group.X / 40, group.Y / 40};
    if (origin.Column < 0 || origin.Row < 0 || origin.Column >= Width || origin.Row >= Height) return;
    const size_t centre = size_t(origin.Row) * size_t(Width) + size_t(origin.Column);
    Cells[centre] = kFogVisible;
    // A straight step costs 6 and a diagonal one 9. On flat ground sight 3 gives 3 * 6 - 3 = 15,
    // which leaves 9 and then 3 after two straight steps and fails on the third. The floor of 2
    // gives 9, just enough for one diagonal step.
    SightBudget[centre] = std::max<int32_t>(2, group.GetMaxSight()) * 6 - 3;

    for (int32_t i = 1;; ++i) {
        bool reached = false;
        // The eight spokes, each from the cell one step back along it.
        for (int d = 0; d < kDirectionCount; ++d) {
            const TCell target{origin.Column + kDirColumnStep[d] * i, origin.Row + kDirRowStep[d] * i};
            const TCell source{origin.Column + kDirColumnStep[d] * (i - 1), origin.Row + kDirRowStep[d] * (i - 1)};
            // The |= keeps calling PropagateSight for the remaining cells even after one was
            // reached; a short-circuiting || would leave them out.
            reached |= PropagateSight(source, origin, target, nullptr);
        }
        // The rest of the ring, each from one step back diagonally towards the spoke and one step
        // back straight.
        for (int32_t j = -(i - 1); j <= i - 1; ++j) {
            // Offset 0 is a spoke and is done already. The corners are spokes too, which is why j
            // stops at i - 1.
            if (j == 0) continue;
            const int32_t toward = j > 0 ? -1 : 1;
            const int32_t c = origin.Column, r = origin.Row;
            // The ring's lower, upper, right and left side. Each row holds the target, the
            // diagonal source and the straight source. For i = 3, j = 2 the lower target (2, 3)
            // from the origin draws on (1, 2) and (2, 2).
            const TCell sides[4][3] = {
                {{c + j, r + i}, {c + j + toward, r + i - 1}, {c + j, r + i - 1}},
                {{c + j, r - i}, {c + j + toward, r - i + 1}, {c + j, r - i + 1}},
                {{c + i, r + j}, {c + i - 1, r + j + toward}, {c + i - 1, r + j}},
                {{c - i, r + j}, {c - i + 1, r + j + toward}, {c - i + 1, r + j}},
            };
            for (const auto& side : sides) reached |= PropagateSight(side[1], origin, side[0], &side[2]);
        }
        if (!reached) break;
    }

    // The eight neighbours are visible whatever the slopes and the budget say, so a group in a pit
    // still sees around itself.
    for (int d = 0; d < kDirectionCount; ++d) {
        const int32_t c = origin.Column + kDirColumnStep[d], r = origin.Row + kDirRowStep[d];
        if (c >= 0 && r >= 0 && c < Width && r < Height) Cells[size_t(r) * size_t(Width) + size_t(c)] = kFogVisible;
    }
}

// Being reached and being visible are separate results. A cell behind a ridge stays dark but still
// returns true and passes on its budget and horizon, so higher ground beyond it can come into
// view.
bool TFog::PropagateSight(TCell source, TCell origin, TCell target, const TCell* secondSource) {
    auto onMap = [&](const TCell& cell) {
        return cell.Column >= 0 && cell.Row >= 0 && cell.Column < Width && cell.Row < Height;
    };
    if (!onMap(target) || !onMap(source) || (secondSource && !onMap(*secondSource))) return false;
    auto index = [&](const TCell& cell) { return size_t(cell.Row) * size_t(Width) + size_t(cell.Column); };
    const std::vector<int16_t>& heights = Scenario->Heights;
    auto height = [&](const TCell& cell) -> int32_t {
        const size_t i = index(cell);
        return i < heights.size() ? heights[i] : 0;
    };

    // Slopes are measured from the group's own cell, while the budget compares the target with the
    // cell one step back.
    const int32_t hO = height(origin), hT = height(target);
    const int32_t dc = target.Column - origin.Column, dr = target.Row - origin.Row;
    // Double precision without contraction (the build forbids it): every machine decides alike.
    // The three sight constants come from the definitions unbounded: the distance is truncated
    // as a double and the sums are 64-bit, so no value of theirs overflows an int (which could
    // also make two machines see differently); the angle always fits.
    const double distance =
        std::trunc(std::sqrt(double(100 * (dc * dc + dr * dr))) * double(RuleConstant(Data2::rcSightDistanceScale)));
    const int64_t rise = (hT - hO) / 10 - int64_t(RuleConstant(Data2::rcSightEyeHeight));
    const int32_t angle = int32_t(std::atan2(double(rise), distance) * 180.0 / kPi);

    // Climbing costs 2 more and going down 2 less. A diagonal step uphill from a budget of 15
    // leaves 15 - 9 - 2 = 4.
    auto budgetThrough = [&](const TCell& from) {
        int32_t budget = SightBudget[index(from)];
        budget -= (from.Column == target.Column || from.Row == target.Row) ? 6 : 9;
        const int32_t hS = height(from);
        if (hS < hT) budget -= 2;
        if (hS > hT) budget += 2;
        return budget;
    };
    int32_t horizon = Horizon[index(source)];
    int32_t budget = budgetThrough(source);
    if (secondSource) {
        // The kinder value of each counts: the lower horizon and the larger budget, which may come
        // from different sources.
        horizon = std::min<int32_t>(horizon, Horizon[index(*secondSource)]);
        budget = std::max(budget, budgetThrough(*secondSource));
    }
    if (budget < 0) return false;

    const size_t t = index(target);
    SightBudget[t] = budget;
    // The horizon is the steepest angle met on the way out. With 10 degrees behind it, a target at
    // 4 keeps 10 for the cells beyond and is visible only if the tolerance is 6 or more.
    Horizon[t] = int8_t(std::max(angle, horizon));
    if (angle >= int64_t(horizon) - RuleConstant(Data2::rcSightAngleTolerance)) Cells[t] = kFogVisible;
    return true;
}

// The fog shade goes in first and the group markers on top. Groups later in the object list
// overwrite earlier ones where their markers meet.
void TFog::DrawMinimap() {
    if (!Minimap || Minimap->Frames.empty()) return;
    Minimap->ReleaseSurfaces();
    std::vector<uint8_t>& pixels = Minimap->Frames[0].PixelData;
    if (pixels.size() < Cells.size() * 4) return;
    for (size_t i = 0; i < Cells.size(); ++i) {
        const uint8_t alpha = Cells[i] == kFogVisible ? 0 : Cells[i] == kFogExplored ? 128 : 255;
        PutMinimapPixel(&pixels[i * 4], 0, alpha);
    }
    if (Scenario) {
        for (TMapObject* object : Scenario->Objects) {
            if (object->Kind != kMapObjectGroup) continue;
            const TGroup* group = static_cast<const TGroup*>(object);
            const TPlayer* owner = group->GetPlayer();
            if (!owner || !group->IsOnMap()) continue;
            const int32_t c = group->Column(), r = group->Row();
            // Only groups standing on cells visible now get a marker, so an explored cell does not
            // give away who is there.
            if (GetCell(c, r, kFogUnexplored) != kFogVisible) continue;
            const uint32_t rgb = kMinimapColors[owner->Color < 5 ? owner->Color : 0];
            for (int d : {kDirWest, kDirEast, kDirNorth, kDirSouth}) {
                const int32_t nc = c + kDirColumnStep[d], nr = r + kDirRowStep[d];
                if (nc >= 0 && nr >= 0 && nc < Width && nr < Height)
                    PutMinimapPixel(&pixels[(size_t(nr) * size_t(Width) + size_t(nc)) * 4], rgb, 0);
            }
            PutMinimapPixel(&pixels[(size_t(r) * size_t(Width) + size_t(c)) * 4], rgb, 255);
        }
    }
    Minimap->MoveToSurface(false);
}

// Raises cells and never lowers them, relying on the order unexplored, explored, visible.
void TFog::RevealArea(const TArea& area, uint8_t level) {
    for (const TField& cell : area.Cells) {
        // Cells off the map are skipped: an area names them only by mistake.
        if (cell.Column < 0 || cell.Row < 0 || cell.Column >= Width || cell.Row >= Height) continue;
        uint8_t& state = Cells[size_t(cell.Row) * size_t(Width) + size_t(cell.Column)];
        if (state < level) state = level;
    }
}

// Cells visible now are kept.
void TFog::HideArea(const TArea& area) {
    for (const TField& cell : area.Cells) {
        if (cell.Column < 0 || cell.Row < 0 || cell.Column >= Width || cell.Row >= Height) continue;
        uint8_t& state = Cells[size_t(cell.Row) * size_t(Width) + size_t(cell.Column)];
        if (state != kFogVisible) state = kFogUnexplored;
    }
}

// One visible cell is enough; an area without cells is not visible.
bool TFog::IsAreaVisible(const TArea& area) const {
    for (const TField& cell : area.Cells)
        if (GetCell(cell.Column, cell.Row, kFogUnexplored) == kFogVisible) return true;
    return false;
}

// Needs each cell on the map to have been seen; an area without cells counts as explored.
bool TFog::IsAreaExplored(const TArea& area) const {
    for (const TField& cell : area.Cells)
        if (GetCell(cell.Column, cell.Row, kFogExplored) == kFogUnexplored) return false;
    return true;
}

// Bits run row by row from the upper left. If only the row above is visible the mask is 1 + 2 + 4
// = 7, and first is sprite 17. A fully visible block needs no shade, so first is null; second is
// looked up in either case.
void TFog::EdgeTiles(int32_t column, int32_t row, Gfx::TSprite*& first, Gfx::TSprite*& second) const {
    int visible = 0, seen = 0;
    for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) {
            const int bit = 1 << (3 * (dr + 1) + (dc + 1));
            const uint8_t state = GetCell(column + dc, row + dr, kFogUnexplored);
            if (state == kFogVisible) visible |= bit;
            if (state != kFogUnexplored) seen |= bit;
        }
    first = visible == kAllNeighbours ? nullptr : Main::InterfaceSprite(kEdgeTileBase + visible);
    second = Main::InterfaceSprite(kEdgeTileBase + (kSeenTiles | seen));
}

// The out array needs lastColumn - firstColumn + 1 entries, filled from index 0.
void TFog::EdgeTilesOfRow(int32_t row, int32_t firstColumn, int32_t lastColumn, TEdgeTilePlaces* out) const {
    // The three rows of the block; those beyond the map read as never seen.
    const uint8_t* rows[3];
    for (int dr = 0; dr < 3; ++dr) {
        const int32_t r = row - 1 + dr;
        rows[dr] = r >= 0 && r < Height ? Cells.data() + size_t(r) * size_t(Width) : nullptr;
    }
    // A column of the block as bits 0, 3 and 6 of both masks.
    auto column = [&](int32_t c, int& visible, int& seen) {
        visible = seen = 0;
        if (c < 0 || c >= Width) return;
        for (int dr = 0; dr < 3; ++dr) {
            if (!rows[dr]) continue;
            const uint8_t state = rows[dr][c];
            if (state == kFogVisible) visible |= 1 << (3 * dr);
            if (state != kFogUnexplored) seen |= 1 << (3 * dr);
        }
    };
    int visible = 0, seen = 0, v = 0, s = 0;
    column(firstColumn - 1, v, s);
    // Starts one cell early, with the column before firstColumn in the middle and firstColumn on
    // the right; the first shift in the loop then puts both in place.
    visible = v << 1, seen = s << 1;
    column(firstColumn, v, s);
    visible |= v << 2, seen |= s << 2;
    constexpr int kLeftTwo = 0x1B6;  // the middle and right columns, moved one to the left
    for (int32_t c = firstColumn; c <= lastColumn; ++c) {
        column(c + 1, v, s);
        // Clearing the left column first keeps its bits 3 and 6 from sliding into the right column
        // of the row above as bits 2 and 5.
        visible = (visible & kLeftTwo) >> 1 | v << 2;
        seen = (seen & kLeftTwo) >> 1 | s << 2;
        out[c - firstColumn] = {int16_t(visible == kAllNeighbours ? -1 : kEdgeTileBase + visible),
                                int16_t(kEdgeTileBase + (kSeenTiles | seen))};
    }
}

}  // namespace GameData
