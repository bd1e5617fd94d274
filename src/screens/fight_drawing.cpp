// The fight screen's picture: the background, the players' pictures and the message, the order
// marks, the units in depth order with their sprites chosen by animation and facing, the spell
// being shown and the rising damage numbers. In marker mode only the quick-fight marker.
#include <algorithm>
#include <string>

#include "world/spell.h"
#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "definitions/main_data.h"
#include "engine/dx_application.h"
#include "engine/dx_button.h"
#include "engine/font.h"
#include "engine/rect_draw.h"
#include "engine/sprite.h"
#include "engine/graphics_state.h"
#include "screens/fight_dialog.h"
#include "session/unit_panel.h"
#include "widgets/game_widgets.h"
#include "world/group.h"
#include "world/player.h"
#include "world/unit.h"

namespace Main {

using namespace GameData;
using Gfx::FillSurfaceRect;

namespace {

// Dying, dead and hit units share the dying pictures, so a hit unit has no set of its own. Any
// animation not named here is shown standing.
int SpriteSet(int32_t animation) {
    switch (animation) {
        case faWalking: return ussFightWalking;
        case faMelee: return ussFightMelee;
        case faCasting: return ussFightCasting;
        case faDying: case faDead: case faHit: return ussFightDying;
        default: return ussFightStanding;
    }
}

constexpr int kMessageFont = 3, kDamageFont = 2;  // of the standard fonts held by the definitions

// Null without the definitions, so callers test the result before drawing text. The index itself
// is not checked.
Gfx::TFont* StandardFont(int index) {
    return Data2::GlobalData ? Data2::GlobalData->Fonts[index] : nullptr;
}

uint16_t Pack(uint32_t rgb) { return Gfx::RGBToDisplayColor(rgb); }

// Scaled, unturned, about the sprite's middle. A display that cannot turn keyed pictures refuses
// the turning blit even for no turn at all: such a picture is stretched into place instead.
void DrawScaled(Gfx::TSprite* sprite, Platform::Surface* surface, int frame, int x, int y, float sx, float sy) {
    // A blended sprite whose turning blit fails is left undrawn, because the stretched copy below
    // is meant for keyed pictures only.
    if (sprite->DrawRotated(surface, frame, x, y, 0.0f, sx, sy) == Platform::DD_OK || sprite->IsBlended()) return;
    // With Width 40 and sx 2 at x 100, w is 80 and the picture covers 60 to 140. Adding w to the
    // left edge, rather than w / 2 to the middle, keeps an odd width whole: 41 gives x - 20 to x +
    // 21.
    const int w = int(float(sprite->Width) * sx), h = int(float(sprite->Height) * sy);
    const TRect r{x - w / 2, y - h / 2, x - w / 2 + w, y - h / 2 + h};
    // The stretched copy is made only when it lies wholly on the surface. A picture reaching over
    // an edge is skipped, not clipped.
    if (r.left >= 0 && r.top >= 0 && r.right <= surface->Width() && r.bottom <= surface->Height())
        sprite->DrawStretched(surface, frame, r, nullptr, true);
}

}  // namespace

// Negative means a is drawn before b and so lies beneath it. Bodies come first, so that nobody
// standing is hidden by a fallen unit; then smaller Y, which is further up the screen; then, on
// one line, larger X. Zero is left for two units of the same kind at the same point.
int TFightDialog::CompareDrawOrder(const TUnitData* a, const TUnitData* b) {
    const bool lowA = a->Animation == faDying || a->Animation == faDead;
    const bool lowB = b->Animation == faDying || b->Animation == faDead;
    if (lowA != lowB) return lowA ? -1 : 1;
    if (a->Y != b->Y) return a->Y < b->Y ? -1 : 1;
    if (a->X != b->X) return a->X > b->X ? -1 : 1;
    return 0;
}

// Slots outside the cursor table give null, as does a missing MainData.
Gfx::TSprite* FightCursor(int slot) {
    return Data2::MainData && slot >= 0 && slot < Data2::kMenuSpriteSlots ? Data2::MainData->CursorSprites[slot] : nullptr;
}

Gfx::TSprite* FightSprite(int position) {
    Gfx::TSprite* sprite = InterfaceSprite(position);
    if (sprite) sprite->MoveToSurface(false);
    return sprite;
}

void TFightDialog::DrawButton(DXWin::TDXButton* button, Platform::Surface* surface, const TRect& rect) {
    // A disabled button leaves its place showing the background.
    if (!button->IsEnabled()) return;
    // Any button other than the automatic and leave ones takes the third pair of pictures.
    const int which = button == AutoButton ? 0 : button == LeaveButton ? 1 : 2;
    Gfx::TSprite* normal = InterfaceSprite(kFightButtonSprites[which][0]);
    Gfx::TSprite* highlight = InterfaceSprite(kFightButtonSprites[which][1]);
    auto centred = [&](Gfx::TSprite* sprite, int shift) {
        if (sprite)
            sprite->Draw(surface, 0, rect.left + (rect.Width() - sprite->Width) / 2 + shift,
                         rect.top + (rect.Height() - sprite->Height) / 2 + shift, nullptr);
    };
    // The highlight is laid over the normal picture, not put in its place. While pressed it sits
    // one pixel lower and to the right, which gives the look of being pushed in; pressed wins over
    // hot.
    centred(normal, 0);
    if (button->IsPressed())
        centred(highlight, 1);
    else if (button->IsHot())
        centred(highlight, 0);
}

// The sheet holds one column for each place within a side and one row for each player colour. The
// whole sheet is drawn, shifted so that the wanted cell lands on x, y, and the clip rectangle cuts
// away the rest. Index 2 with row 3 puts the sheet's corner at x - 2 * w, y - 3 * h.
void TFightDialog::DrawPlayerBanner(int index, const TPlayer* player, int x, int y, Platform::Surface* surface) {
    Gfx::TSprite* sheet = InterfaceSprite(Data2::kBadgeSheet);
    if (!sheet || !Data2::GlobalData || index < 0 || index > 2) return;
    const int32_t w = Data2::GlobalData->BadgeCellWidth, h = Data2::GlobalData->BadgeCellHeight;
    // A missing player and colours above 4 fall back to the first row.
    const int32_t row = player && player->Color <= 4 ? player->Color : 0;
    const TRect cell{x, y, x + w, y + h};
    sheet->Draw(surface, 0, x - index * w, y - row * h, &cell);
}

// The remainder turns a slot into its place within the side, the column DrawPlayerBanner expects.
// The banner stands left of the anchor for an attacker and right of it for a defender.
void TFightDialog::PaintPanelBanner(int slot, Platform::Surface* surface, int anchorX, int anchorY) {
    TUnit* unit = Panels[slot]->Unit;
    if (!unit) return;
    const bool attacker = IsAttackerSlot(slot);
    DrawPlayerBanner(slot % kFightSideSlots, unit->GetPlayer(), attacker ? anchorX - 21 : anchorX + 90, anchorY + 5,
                     surface);
}

void TFightDialog::Paint(Platform::Surface* surface, const TRect& rect) {
    if (MarkerMode) {
        // Each marker frame lasts ten ticks: with 4 frames, tick 57 shows 5 % 4 = frame 1. The
        // test for frames also keeps the remainder from dividing by zero.
        if (MarkerSprite && MarkerSprite->DrawableFrames() > 0)
            MarkerSprite->Draw(surface, (TickCounter / 10) % MarkerSprite->DrawableFrames(),
                               MarkerX - MarkerSprite->Width / 2, MarkerY - MarkerSprite->Height / 2, nullptr);
        return;
    }
    if (!Fight.Attacker || !Fight.Defender) return;
    if (Background)
        Background->Draw(surface, 0, rect.left, rect.top, &rect);
    else
        FillSurfaceRect(surface, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, Pack(0x203018),
                        &rect);
    for (int side = 0; side < 2; ++side) {
        TGroup* g = side == 0 ? Fight.Attacker : Fight.Defender;
        TPlayer* p = g ? g->GetPlayer() : nullptr;
        Gfx::TSprite* picture = p ? p->GetPictureSprite() : nullptr;
        // The defender's picture is placed by its right edge, which ends at 795 whatever its
        // width.
        if (picture) picture->Draw(surface, 0, side == 0 ? 5 : 795 - picture->Width, 5, &rect);
    }
    if (Gfx::TFont* font = StandardFont(kMessageFont); font && !Message.empty())
        DrawTextCentered(font, surface, 400, &rect, 0, Message, 20);

    // Order marks: the local side's own in the order phases, both sides' from the pause on.
    const int32_t tick = DXApp::Application ? DXApp::Application->TickCount.load() : 0;
    // Only marks of the selected or hovered slot move, one frame per 50 application ticks. The
    // others rest on frame 0, which is also the answer for a sprite without frames.
    auto markFrame = [&](const Gfx::TSprite* sprite, int slot) {
        const int frames = sprite->DrawableFrames();
        return (slot == Selected || slot == HoverSlot) && frames > 0 ? (tick / 50) % frames : 0;
    };
    for (int s = 0; s < kFightSlots; ++s) {
        const bool attacker = IsAttackerSlot(s);
        const TGroup* g = attacker ? Fight.Attacker : Fight.Defender;
        const TPlayer* p = g ? g->GetPlayer() : nullptr;
        const bool local = p && p->Controller == kControllerHuman;
        // A human attacker's marks stay visible while the defender gives orders, but a human
        // defender's appear only in that side's own phase. The comparison relies on the phases
        // being numbered in playing order.
        const bool shown = Phase >= fpPause || (attacker ? local : (Phase == fpDefenderOrders && local));
        const TFightOrder& o = Fight.Orders[s];
        if (!shown || !Fight.IsUnitAlive(s) || o.Kind == foNone || !IsFightSlot(o.Target)) continue;
        if (o.Kind == foSpell && o.Target == s) {
            // The ring of a spell cast on oneself goes out once the defend orders begin, while
            // beams to other units stay.
            if (Phase >= fpDefendOrders) continue;
            if (Gfx::TSprite* ring = FightSprite(kFightSelfSpellSprite))
                DrawScaled(ring, surface, markFrame(ring, s), UnitScreenX(s), UnitScreenY(s), 1.0f, 0.8f);
            continue;
        }
        // A beam needs two different ends, so any other order aimed at the unit itself has no
        // mark.
        if (o.Target == s) continue;
        if (Gfx::TSprite* beam = FightSprite(o.Kind == foSpell ? kFightSpellBeamSprite : kFightArrowSprite))
            beam->DrawBeam(markFrame(beam, s), UnitScreenX(s), UnitScreenY(s), UnitScreenX(o.Target),
                           UnitScreenY(o.Target), 3);
    }

    // These pointers lead into Units, so the sorting moves no unit data. Each slot adds at most
    // one entry, which is why kFightSlots is room enough.
    TUnitData* order[kFightSlots];
    int n = 0;
    for (int s = 0; s < kFightSlots; ++s) {
        TUnit* unit = Fight.GetUnit(s);
        if (!unit) continue;
        TUnitData& u = Units[s];
        // The sprite is looked up again at each painting, so a change of animation or facing made
        // between frames shows at once. The mask keeps the facing within the eight pictures of a
        // set.
        u.Sprite = unit->Sprites.Sets[SpriteSet(u.Animation)][u.Facing & 7];
        order[n++] = &u;
    }
    // Stable, so units that compare equal keep their slot order and do not swap places from one
    // frame to the next.
    std::stable_sort(order, order + n, [](const TUnitData* a, const TUnitData* b) { return CompareDrawOrder(a, b) < 0; });
    // Drawn before the units, so that the marker lies under their feet; it is flattened to 1.6
    // against 2.0 across. The selected unit's marker is animated, the hovered one's stands still.
    auto groundMarker = [&](int slot, bool animated) {
        if (!Fight.IsUnitAlive(slot)) return;
        Gfx::TSprite* marker = Fight.GetUnit(slot)->GetGroup() ? Fight.GetUnit(slot)->GetGroup()->GetMarkerSprite() : nullptr;
        if (!marker) return;
        marker->MoveToSurface(false);
        const int frames = marker->DrawableFrames();
        if (frames > 0)
            DrawScaled(marker, surface, animated ? (MarkerTicks / 10) % frames : 0, UnitScreenX(slot), UnitScreenY(slot),
                       2.0f, 1.6f);
    };
    if (Selected >= 0) groundMarker(Selected, true);
    if (HoverSlot >= 0 && HoverSlot != Selected) groundMarker(HoverSlot, false);
    for (int i = 0; i < n; ++i) {
        TUnitData& u = *order[i];
        Gfx::TSprite* sprite = u.Sprite;
        // Unit positions count from the arena's corner, and the point is the unit's foot: the box
        // below reaches 40 pixels up from it and 10 to either side.
        const int x = kArenaLeft + u.X, y = kArenaTop + u.Y;
        if (!sprite || sprite->DrawableFrames() == 0) {
            // A unit without fight pictures still stands where it is.
            FillSurfaceRect(surface, x - 10, y - 40, 20, 40, Pack(u.Animation >= faDying && u.Animation <= faDead ? 0x402020 : 0xC0B090),
                            &rect);
            continue;
        }
        int frame = u.Frame % sprite->DrawableFrames();
        if (u.Animation == faHit && frame > 2) frame = 3 - frame;
        sprite->Draw(surface, frame, x - sprite->HotX, y - sprite->HotY, &rect);
    }
    // The spell covers the units but stays beneath the banners and damage numbers drawn after it.
    if (CurrentSpell && CurrentSpell->Started) CurrentSpell->Draw(surface, kArenaLeft, kArenaTop);

    for (int s = 0; s < kFightSlots; ++s) {
        if (!Fight.IsUnitAlive(s)) continue;
        const int index = s % kFightSideSlots;
        const int32_t w = Data2::GlobalData ? Data2::GlobalData->BadgeCellWidth : 0;
        // The banners mirror each other: an attacker's begins 30 pixels left of the unit, a
        // defender's ends 30 pixels right of it, which is why the cell width is taken off.
        const int x = IsAttackerSlot(s) ? UnitScreenX(s) - 30 : UnitScreenX(s) + 30 - w;
        DrawPlayerBanner(index, Fight.GetUnit(s)->GetPlayer(), x, UnitScreenY(s) - 40, surface);
    }

    Gfx::TFont* damageFont = StandardFont(kDamageFont);
    for (int s = 0; s < kFightSlots && damageFont; ++s) {
        TUnit* unit = Fight.GetUnit(s);
        if (!unit) continue;
        // Only an empty slot is passed over, not a dead unit, so the number of a killing blow can
        // still be seen.
        for (const TWoundInfo& w : unit->GetWoundNumbers()) {
            // The font adds its colour to the ink in the display's format.
            const uint32_t red = uint32_t(std::max(0, 255 - w.Age / 2)) << 16;
            DrawTextCentered(damageFont, surface, UnitScreenX(s), &rect, Pack(red), std::to_string(w.Damage),
                             UnitScreenY(s) - w.Age / 10 - 70);
        }
    }
}

}  // namespace Main
