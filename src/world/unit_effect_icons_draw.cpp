// Drawing the row of effect icons onto a display surface.
#include "engine/sprite.h"
#include "engine/sprite_list.h"
#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "world/unit.h"

namespace GameData {

void TUnit::DrawEffectIcons(Platform::Surface* surface, int32_t x, int32_t y, const Platform::TRect* clip) const {
    Data2::TGlobalData* global = Data2::GlobalData;
    for (const TEffectIcon& icon : GetEffectIcons(x, y)) {
        if (icon.OwnIcon) {
            icon.OwnIcon->DrawStretched(surface, 0, icon.IconRect, clip, true);
            continue;
        }
        if (!global) continue;
        if (icon.FrameSprite >= 0 && icon.FrameSprite < Data2::kInterfaceSprites)
            if (Gfx::TSprite* frame = global->InterfaceSprites[icon.FrameSprite])
                frame->DrawStretched(surface, 0, icon.FrameRect, clip, true);
        // Only an icon that is loaded already: the panels never load spell icons themselves.
        if (icon.SpellIconID != 0)
            if (Gfx::TSprite* spell = global->SpellSpriteList().TryGetLoaded(uint32_t(icon.SpellIconID)))
                spell->DrawStretched(surface, 0, icon.IconRect, clip, true);
    }
}

}  // namespace GameData
