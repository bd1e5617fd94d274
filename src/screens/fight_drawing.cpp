// The fight screen's picture: the background, the players' pictures and the message, the order
// marks, the units in depth order with their sprites chosen by animation and facing, the spell
// being shown and the rising damage numbers. In marker mode only the quick-fight marker.
#include <algorithm>
#include <string>

#include "combat/spell.h"
#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "engine/font.h"
#include "engine/rect_draw.h"
#include "engine/sprite.h"
#include "engine/graphics_state.h"
#include "screens/fight_dialog.h"
#include "world/group.h"
#include "world/player.h"
#include "world/unit.h"

namespace Main {

using namespace GameData;
using Gfx::FillSurfaceRect;
using Gfx::FrameSurfaceRect;

namespace {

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

Gfx::TFont* StandardFont(int index) {
    return Data2::GlobalData ? Data2::GlobalData->Fonts[index] : nullptr;
}

uint16_t Pack(uint32_t rgb) { return Gfx::RGBToDisplayColor(rgb); }

}  // namespace

int TFightDialog::CompareDrawOrder(const TUnitData* a, const TUnitData* b) {
    const bool lowA = a->Animation == faDying || a->Animation == faDead;
    const bool lowB = b->Animation == faDying || b->Animation == faDead;
    if (lowA != lowB) return lowA ? -1 : 1;
    if (a->Y != b->Y) return a->Y < b->Y ? -1 : 1;
    if (a->X != b->X) return a->X > b->X ? -1 : 1;
    return 0;
}

void TFightDialog::Paint(Platform::Surface* surface, const TRect& rect) {
    if (MarkerMode) {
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
    // The arena's tiles, faintly, so that the walk can be followed.
    for (int ty = 0; ty < 6; ++ty)
        for (int tx = 0; tx < 6; ++tx)
            FrameSurfaceRect(surface, kArenaLeft + tx * kFightTile, kArenaTop + ty * kFightTile, kFightTile, kFightTile,
                             Pack(((tx + ty) % 2) ? 0x3A4A2A : 0x2E3C22), &rect);
    for (int side = 0; side < 2; ++side) {
        TGroup* g = side == 0 ? Fight.Attacker : Fight.Defender;
        TPlayer* p = g ? g->GetPlayer() : nullptr;
        Gfx::TSprite* picture = p ? p->GetPictureSprite() : nullptr;
        if (picture) picture->Draw(surface, 0, side == 0 ? 5 : 795 - picture->Width, 5, &rect);
    }
    if (Gfx::TFont* font = StandardFont(kMessageFont); font && !Message.empty())
        DrawTextCentered(font, surface, 400, &rect, 0, Message, 20);

    // Order marks: the local side's own before phase 2, both sides' from then on.
    for (int s = 0; s < kFightSlots; ++s) {
        const bool attacker = IsAttackerSlot(s);
        const TGroup* g = attacker ? Fight.Attacker : Fight.Defender;
        const TPlayer* p = g ? g->GetPlayer() : nullptr;
        const bool local = p && p->Controller == kControllerHuman;
        const bool shown = Phase >= 2 || (attacker ? local : (Phase == 1 && local));
        const TFightOrder& o = Fight.Orders[s];
        if (!shown || !Fight.IsUnitAlive(s) || o.Kind == foNone || !IsFightSlot(o.Target)) continue;
        const uint32_t color = o.Kind == foSpell ? 0x60A0FF : o.Kind == foDefend ? 0x60E060 : 0xF04030;
        const int x0 = UnitScreenX(s), y0 = UnitScreenY(s) - 25, x1 = UnitScreenX(o.Target), y1 = UnitScreenY(o.Target) - 25;
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) / 4 + 1;
        for (int i = 0; i <= steps; ++i)
            FillSurfaceRect(surface, x0 + (x1 - x0) * i / steps - 1, y0 + (y1 - y0) * i / steps - 1, 3, 3, Pack(color),
                            &rect);
    }

    TUnitData* order[kFightSlots];
    int n = 0;
    for (int s = 0; s < kFightSlots; ++s) {
        TUnit* unit = Fight.GetUnit(s);
        if (!unit) continue;
        TUnitData& u = Units[s];
        u.Sprite = unit->Sprites.Sets[SpriteSet(u.Animation)][u.Facing & 7];
        order[n++] = &u;
    }
    std::stable_sort(order, order + n, [](const TUnitData* a, const TUnitData* b) { return CompareDrawOrder(a, b) < 0; });
    if (Selected >= 0 && Fight.IsUnitAlive(Selected))
        FrameSurfaceRect(surface, UnitScreenX(Selected) - 22, UnitScreenY(Selected) - 8, 44, 16, Pack(0xF8E080), &rect);
    for (int i = 0; i < n; ++i) {
        TUnitData& u = *order[i];
        Gfx::TSprite* sprite = u.Sprite;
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
    if (CurrentSpell && CurrentSpell->Started) CurrentSpell->Draw(surface, kArenaLeft, kArenaTop);

    Gfx::TFont* damageFont = StandardFont(kDamageFont);
    for (int s = 0; s < kFightSlots && damageFont; ++s) {
        TUnit* unit = Fight.GetUnit(s);
        if (!unit) continue;
        for (const TWoundInfo& w : unit->GetWoundNumbers()) {
            const uint32_t red = uint32_t(std::max(0, 255 - w.Age / 2)) << 16;
            DrawTextCentered(damageFont, surface, UnitScreenX(s), &rect, red, std::to_string(w.Damage),
                             UnitScreenY(s) - w.Age / 10 - 70);
        }
    }
}

}  // namespace Main
