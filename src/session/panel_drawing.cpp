/*
 * Draws a unit's cell from the bottom layer up: frame, icon, effect icons, dimming, caption, name,
 * then the outer frames. DrawAt places sprites by their hot spot and ignores null ones, so a
 * missing picture leaves out its layer and the others still appear. OwnerCellFrame yields a frame
 * that a caller can pass in as ownerFrame.
 */
#include "session/panel_drawing.h"

#include <cstdio>

#include "engine/font.h"
#include "engine/sprite.h"
#include "engine/text_case.h"
#include "widgets/game_widgets.h"
#include "world/unit.h"

namespace Main {

namespace {

constexpr int kNameFont = 3;
constexpr int kHeroNameFont = 5;
constexpr uint32_t kNameColor = 0;  // the font's own colour

// With the sprite's hot spot on (x, y).
void DrawAt(Gfx::TSprite* sprite, int x, int y, Platform::Surface* surface) {
    if (sprite) sprite->Draw(surface, 0, x - sprite->HotX, y - sprite->HotY, nullptr);
}

}  // namespace

Gfx::TSprite* OwnerCellFrame(int playerIndex) {
    // A negative index falls back to 0 as well, which keeps the position within 1045 to 1049,
    // short of the neutral frame at 1050.
    if (playerIndex < 0 || playerIndex > 4) playerIndex = 0;
    return InterfaceSprite(kOwnerCellFrameSprites + playerIndex);
}

void DrawUnitPortrait(Gfx::TSprite* frame, Gfx::TSprite* ownerFrame, GameData::TUnit* unit, Gfx::TFont* captionFont,
                      const std::string& caption, bool notDimmed, bool withPortrait, bool highlight,
                      bool ownerFrameShown, const TRect& rect, Platform::Surface* surface) {
    DrawAt(frame, rect.left, rect.top, surface);
    if (unit) {
        if (withPortrait) {
            // Called before Sprites.Icon is read on the next line; if the icon is null even then,
            // DrawAt draws nothing.
            unit->AcquireIcon();
            DrawAt(unit->Sprites.Icon, rect.left, rect.top, surface);
        }
        unit->DrawEffectIcons(surface, rect.left, rect.top, &rect);
        // The dimming is stretched over the whole cell rectangle, and it precedes the caption,
        // which therefore stays undimmed.
        if (!notDimmed)
            if (Gfx::TSprite* dim = InterfaceSprite(kShadedPanelSprite))
                dim->DrawStretched(surface, 0, rect, nullptr, true);
        if (withPortrait && !caption.empty() && captionFont)
            captionFont->DrawText(surface, rect.left + 5, &rect, kNameColor, caption, rect.top + 60);
        std::string name = Gfx::UpperCase1250(unit->Name);
        if (unit->Stats.Level > 0) {
            char level[16];
            std::snprintf(level, sizeof level, " (%d)", int(unit->Stats.Level));
            name += level;
        }
        if (Gfx::TFont* font = GlobalFont(unit->Hero ? kHeroNameFont : kNameFont)) {
            const TRect box{rect.left, rect.bottom + 5, rect.right, rect.bottom + 35};
            font->DrawTextWrapped(surface, box, &box, kNameColor, name);
        }
    }
    DrawAt(ownerFrameShown && ownerFrame ? ownerFrame : InterfaceSprite(kNeutralCellFrameSprite), rect.left, rect.top,
           surface);
    if (highlight) DrawAt(InterfaceSprite(kHoverCellFrameSprite), rect.left, rect.top, surface);
}

}  // namespace Main
