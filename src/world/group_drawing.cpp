// How a group looks on the map: its sprite and frame, the rectangles it covers and is picked by,
// the ground marker under a selected group and the overlay above everything: camp corners, the
// badge with its unit count, the floating damage numbers and the owner's bars.
#include <algorithm>
#include <string>
#include <vector>

#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "engine/font.h"
#include "engine/pixel_rows.h"
#include "engine/rect_draw.h"
#include "engine/sprite.h"
#include "platform/bitmap.h"
#include "definitions/interface_art.h"
#include "world/group.h"
#include "world/player.h"
#include "world/scenario.h"
#include "world/unit.h"

namespace GameData {

namespace {

using Platform::TRect;

// Interface sprite positions.
constexpr int kCornerSprites = 1;  // 1 .. 4: top-left, top-right, bottom-left, bottom-right
// The player index is added to this position, so the marker art must lie in player order: player 3
// gets sprite 8.
constexpr int kMarkerSprites = 5;  // 5 + player index
// CampVariant is added to this base and to the animation base after it. Variants 0 to 4 fit
// between the two, as 1034 + 5 would already be the first animation.
constexpr int kCampSprites = 1034;
constexpr int kCampAnimations = 1039;
constexpr int kBadgeSheet = 1111;
constexpr int32_t kDamageFont = 2;

// A bar's frame is four rows high while the bars start three rows apart, so neighbours share one
// black line: the hit point bar covers bottom - 10 to bottom - 7, and the action point bar starts
// on bottom - 7.
struct TBar {
    int32_t rowFromBottom;
    uint32_t background, fill;  // 0xRRGGBB
};
constexpr TBar kHitPointBar{10, 0x7B504B, 0xF7A096};
constexpr TBar kActionPointBar{7, 0x5B7F4F, 0xB6FF9F};
constexpr TBar kManaBar{4, 0x4E537E, 0x9DA7FC};

int FrameCount(const Gfx::TSprite* sprite) { return sprite ? sprite->DrawableFrames() : 0; }

// Moves a rectangle from map to target coordinates when given clip.left - viewLeft and clip.top -
// viewTop. Its size stays the same.
TRect Offset(const TRect& r, int32_t dx, int32_t dy) {
    return TRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// A bar of the overlay: black frame, background, and the fill as far as value goes (at most 1).
void DrawBar(Platform::Surface* surface, int32_t left, int32_t right, int32_t bottom, const TBar& bar, double value,
             const TRect& clip) {
    const int32_t width = right - left, row = bottom - bar.rowFromBottom;
    // The background covers the frame's left edge, so one black rectangle under it draws the frame.
    if (width >= 2)
        Gfx::FillSurfaceRect(surface, left, row, width, 4, 0, &clip);
    else
        Gfx::FrameSurfaceRect(surface, left, row, width, 4, 0, &clip);
    // The background is one pixel narrower than the frame and two rows high, which leaves black
    // rows above and below it and a black column on the right.
    Gfx::FillSurfaceRect(surface, left, row + 1, width - 1, 2, Gfx::PackRGB565(bar.background), &clip);
    // The fill is cut down to whole pixels: with a width of 41 and a value of 0.5 it is 20 of the
    // 40 inner pixels. Values above 1 are held at a full bar so that the fill can't run over the
    // right edge.
    const int32_t filled = int32_t(double(width - 1) * std::min(value, 1.0));
    if (filled > 0) Gfx::FillSurfaceRect(surface, left, row + 1, filled, 2, Gfx::PackRGB565(bar.fill), &clip);
}

// A quotient with nothing to measure is an empty bar.
double Ratio(int64_t value, int64_t maximum) { return maximum > 0 ? double(value) / double(maximum) : 0.0; }

}  // namespace

// Half the text's width is taken off centreX to get the left edge. Without a font nothing is
// drawn, so callers may pass a font that failed to resolve.
void DrawTextCentered(Gfx::TFont* font, Platform::Surface* surface, int32_t centreX, const TRect* clip, uint32_t color,
                      const std::string& text, int32_t y) {
    if (!font) return;
    font->DrawText(surface, centreX - font->GetTextWidth(text) / 2, clip, color, text, y);
}

// An index at or past kMaxPlayers would reach into unrelated interface art, so such a group
// borrows the marker of player 0.
Gfx::TSprite* TGroup::GetMarkerSprite() const {
    return Main::InterfaceSprite(kMarkerSprites + (PlayerIndex < kMaxPlayers ? PlayerIndex : 0));
}

// The order of the tests is a priority: dying wins over the camp, and the camp over casting and
// walking, so a group that casts from its camp keeps the camp picture. Without a leader there is
// no sprite, and callers must cope with null.
Gfx::TSprite* TGroup::GetSprite() const {
    const TUnit* leader = GetLeader();
    if (!leader) return nullptr;
    const int facing = Facing < kDirectionCount ? Facing : 0;
    if (IsDead() || State == kGroupDying || Command == kGroupCommandDie) return leader->Sprites.Sets[ussMapDying][facing];
    if (DeploymentState == kDeploymentCamp) return Main::InterfaceSprite(kCampSprites + CampVariant);
    if (DeploymentState == kDeploymentUnfolding || DeploymentState == kDeploymentFolding)
        return Main::InterfaceSprite(kCampAnimations + CampVariant);
    if (State == kGroupCasting) return leader->Sprites.Sets[ussMapCasting][facing];
    // A turn in the middle of a walk keeps the walking sprite, so the group doesn't flash its
    // standing pose at corners. The turn before the first step falls through to standing.
    if (State == kGroupTurningNextStep || State == kGroupWalking) return leader->Sprites.Sets[ussMapWalking][facing];
    return leader->Sprites.Sets[ussMapStanding][facing];
}

// When the leader is alive and another unit of the group is dying, GetSprite still picks the
// leader's dying set. Frame 0 is returned then, so that the living leader doesn't play the death
// animation.
int32_t TGroup::GetFrame() const {
    const TUnit* leader = GetLeader();
    const bool dying = State == kGroupDying || Command == kGroupCommandDie;
    if (dying && leader && !leader->IsDead() && State != kGroupTurningNextStep && State != kGroupWalking &&
        State != kGroupCasting && DeploymentState == kDeploymentPacked)
        return 0;
    return Frame;
}

// Right and bottom are exclusive, hence the + 1: a packed group covers 41 by 41 pixels centred on
// its position, an unfolding, standing or folding camp 121 by 121.
TRect TGroup::GetBounds() const {
    const int32_t half = DeploymentState == kDeploymentPacked ? 20 : 60;
    return TRect{X - half, Y - half, X + half + 1, Y + half + 1};
}

// A packed group is picked by the size of its ground marker, placed by the marker's hot spot, and
// not by GetBounds. Without marker art the rectangle is empty.
TRect TGroup::GetSelectionBounds() const {
    if (DeploymentState != kDeploymentPacked) return GetBounds();
    const Gfx::TSprite* marker = GetMarkerSprite();
    if (!marker) return TRect{};
    const int32_t left = X - marker->HotX, top = Y - marker->HotY;
    return TRect{left, top, left + marker->Width, top + marker->Height};
}

void TGroup::DrawMarkerOnBitmap(Platform::Bitmap& target, int32_t viewLeft, const TRect& clip, int32_t viewTop) {
    TMapObject::DrawMarkerOnBitmap(target, viewLeft, clip, viewTop);
    if (!Selected || DeploymentState != kDeploymentPacked) return;
    Gfx::TSprite* marker = GetMarkerSprite();
    if (!marker) return;
    const int count = FrameCount(marker);
    // The scenario's counter drives the animation, one frame per 10 ticks: at tick 57 a marker of
    // four frames shows 5 % 4 = frame 1. A marker without frames must skip the modulo, which would
    // divide by zero.
    const int frame = count > 0 ? (Scenario ? Scenario->TickCounter : 0) / 10 % count : 0;
    // The view's top-left map point lands on the clip's corner: with X 500, viewLeft 400 and
    // clip.left 10 the hot spot is drawn at 110.
    marker->DrawToBitmap(target, frame, X - marker->HotX - viewLeft + clip.left, Y - marker->HotY - viewTop + clip.top,
                         &clip);
}

// Keep this in step with DrawMarkerOnBitmap: the conditions, frame and position are the same, and
// only the draw call differs.
void TGroup::DrawMarkerOnSurface(Platform::Surface* target, int32_t viewLeft, const TRect& clip, int32_t viewTop) {
    TMapObject::DrawMarkerOnSurface(target, viewLeft, clip, viewTop);
    if (!Selected || DeploymentState != kDeploymentPacked) return;
    Gfx::TSprite* marker = GetMarkerSprite();
    if (!marker) return;
    const int count = FrameCount(marker);
    const int frame = count > 0 ? (Scenario ? Scenario->TickCounter : 0) / 10 % count : 0;
    marker->Draw(target, frame, X - marker->HotX - viewLeft + clip.left, Y - marker->HotY - viewTop + clip.top, &clip);
}

namespace {

// draw(sprite, x, y, cell): a sprite with its top-left at (x, y), cut to cell when given.
template <typename DrawSprite>
void DrawCorners(const TGroup& group, const TRect& bounds, DrawSprite draw) {
    if (!group.Selected || group.DeploymentState == kDeploymentPacked) return;
    for (int corner = 0; corner < 4; ++corner) {
        Gfx::TSprite* sprite = Main::InterfaceSprite(kCornerSprites + corner);
        if (!sprite) continue;
        // Bit 0 of the corner number chooses right over left and bit 1 bottom over top. Right and
        // bottom corners are pulled in by the sprite's own size so that they stay inside the
        // bounds.
        draw(sprite, corner % 2 == 0 ? bounds.left : bounds.right - sprite->Width,
             corner < 2 ? bounds.top : bounds.bottom - sprite->Height, nullptr);
    }
}

// The one cell of the badge sheet for the unit count (column) and the owner's colour (row).
template <typename DrawSprite>
void DrawBadge(const TGroup& group, int32_t left, int32_t top, DrawSprite draw) {
    const Data2::TGlobalData* definitions = Data2::GlobalData;
    Gfx::TSprite* sheet = Main::InterfaceSprite(kBadgeSheet);
    const int count = group.GetUnitCount();
    if (!definitions || !sheet || count <= 0) return;
    const int32_t w = definitions->BadgeCellWidth, h = definitions->BadgeCellHeight;
    const TPlayer* owner = group.GetPlayer();
    // A group without an owner, or with a colour above 4, uses row 0 of the sheet.
    const int32_t row = owner && owner->Color <= 4 ? owner->Color : 0;
    const TRect cell{left, top, left + w, top + h};
    // The whole sheet is shifted so that the wanted cell falls on the badge's place, and the cell
    // rectangle cuts off the rest. For three units and colour 2 the sheet starts two cells to the
    // left and two rows up.
    draw(sheet, left - (count - 1) * w, top - row * h, &cell);
}

int32_t BadgeCellWidth() { return Data2::GlobalData ? Data2::GlobalData->BadgeCellWidth : 0; }
int32_t BadgeCellHeight() { return Data2::GlobalData ? Data2::GlobalData->BadgeCellHeight : 0; }

}  // namespace

void TGroup::DrawOverlayOnBitmap(Platform::Bitmap& target, int32_t viewLeft, const TRect& clip, int32_t viewTop) {
    TMapObject::DrawOverlayOnBitmap(target, viewLeft, clip, viewTop);
    const TRect bounds = Offset(GetBounds(), clip.left - viewLeft, clip.top - viewTop);
    auto draw = [&](Gfx::TSprite* sprite, int32_t x, int32_t y, const TRect* cell) {
        // The badge's cell is cut down to the clip as well, or a badge at the view's edge would
        // draw outside it. A badge wholly outside gives an empty rectangle and is skipped.
        const TRect limit = cell ? Platform::IntersectRect(*cell, clip) : clip;
        if (!limit.IsEmpty()) sprite->DrawToBitmap(target, 0, x, y, &limit);
    };
    DrawCorners(*this, bounds, draw);
    DrawBadge(*this, bounds.left + 2, bounds.top + 2, draw);
}

// Unlike the bitmap variant, this one puts the badge in the bottom-left corner, leaving the rest
// of the bottom edge to the bars, and it adds the damage numbers. The numbers are drawn before the
// badge and bars, which therefore cover them where they meet.
void TGroup::DrawOverlayOnSurface(Platform::Surface* target, int32_t viewLeft, const TRect& clip, int32_t viewTop) {
    TMapObject::DrawOverlayOnSurface(target, viewLeft, clip, viewTop);
    const TRect bounds = Offset(GetBounds(), clip.left - viewLeft, clip.top - viewTop);
    auto draw = [&](Gfx::TSprite* sprite, int32_t x, int32_t y, const TRect* cell) {
        const TRect limit = cell ? Platform::IntersectRect(*cell, clip) : clip;
        if (!limit.IsEmpty()) sprite->Draw(target, 0, x, y, &limit);
    };
    DrawCorners(*this, bounds, draw);
    DrawDamageNumbers(target, viewLeft, clip, viewTop);
    DrawBadge(*this, bounds.left, bounds.bottom - BadgeCellHeight(), draw);

    // The viewing player's own groups show how they stand.
    const TPlayer* owner = GetPlayer();
    if (!owner || !Scenario || owner != Scenario->ViewingPlayer) return;
    int64_t hitPoints = 0, maxHitPoints = 0, mana = 0, maxMana = 0;
    int32_t actionPoints = 0, maxActionPoints = 0;
    bool any = false;
    for (int slot = 0; slot < kGroupSlots; ++slot) {
        const TUnit* unit = Units[slot];
        // Units marked for splitting off are left out, so the bars show what the remaining part of
        // the group would have. If no unit is left, the sums stay 0 and Ratio gives empty bars.
        if (!unit || SplitMarks[slot]) continue;
        const TUnitStats& s = unit->Stats;
        hitPoints += s.HitPoints.Value;
        maxHitPoints += s.GetMax(s.HitPoints);
        mana += s.Mana.Value;
        maxMana += s.GetMax(s.Mana);
        // Hit points and mana are summed, but action points take the lowest unit: with 12, 5 and 9
        // points the bar shows 5. The flag any is needed because a minimum that started from 0
        // would stay 0.
        actionPoints = any ? std::min<int32_t>(actionPoints, s.ActionPoints.Value) : s.ActionPoints.Value;
        maxActionPoints = any ? std::min<int32_t>(maxActionPoints, s.GetMax(s.ActionPoints)) : s.GetMax(s.ActionPoints);
        any = true;
    }
    const int32_t left = bounds.left + BadgeCellWidth(), right = bounds.right;
    DrawBar(target, left, right, bounds.bottom, kHitPointBar, Ratio(hitPoints, maxHitPoints), clip);
    DrawBar(target, left, right, bounds.bottom, kActionPointBar, Ratio(actionPoints, maxActionPoints), clip);
    // A group whose counted units can hold no mana gets no mana bar at all, instead of an empty
    // one.
    if (maxMana > 0) DrawBar(target, left, right, bounds.bottom, kManaBar, Ratio(mana, maxMana), clip);
}

std::vector<TWoundInfo> TGroup::GetDamageNumbers() const {
    // One index per unit at its youngest wound; the oldest age left comes first, the wounds of all
    // units of that age summed into one number.
    std::vector<TWoundInfo> numbers;
    int index[kGroupSlots];
    // An empty slot and a unit without wounds both start at -1, which the loops below pass over,
    // so neither is ever dereferenced.
    for (int slot = 0; slot < kGroupSlots; ++slot) index[slot] = Units[slot] ? Units[slot]->Wounds.Count() - 1 : -1;
    for (;;) {
        int32_t age = -1;
        for (int slot = 0; slot < kGroupSlots; ++slot)
            if (index[slot] >= 0) age = std::max(age, Units[slot]->Wounds[index[slot]].Age);
        // The loop must end: whenever an age was found, the unit that supplied it has its index
        // lowered below, so a pass can't leave the indices unchanged.
        if (age < 0) return numbers;
        int32_t sum = 0;
        // Two units with wounds of 5 and 7 of the same age give one entry of 12. The inner loop
        // also takes several wounds of that age from one unit.
        for (int slot = 0; slot < kGroupSlots; ++slot)
            while (index[slot] >= 0 && Units[slot]->Wounds[index[slot]].Age == age)
                sum += Units[slot]->Wounds[index[slot]--].Damage;
        numbers.push_back(TWoundInfo{sum, age});
    }
}

void TGroup::DrawDamageNumbers(Platform::Surface* target, int32_t viewLeft, const TRect& clip, int32_t viewTop) const {
    Gfx::TFont* font = Main::GlobalFont(kDamageFont);
    if (!font) return;
    // A number rises a pixel every 10 ticks and darkens as it ages.
    for (const TWoundInfo& number : GetDamageNumbers()) {
        // Only the red channel is filled: 255 at age 0, 205 at age 100 and black from age 510 on,
        // where the clamp keeps it from going negative.
        const uint32_t color = Gfx::PackRGB565(uint32_t(std::clamp(255 - number.Age / 2, 0, 255)) << 16);
        // A fresh number starts 20 pixels above the group's position; at age 100 it stands 30
        // pixels above it.
        DrawTextCentered(font, target, X - viewLeft + clip.left, &clip, color, std::to_string(number.Damage),
                         Y - number.Age / 10 - 20 - viewTop + clip.top);
    }
}

}  // namespace GameData
