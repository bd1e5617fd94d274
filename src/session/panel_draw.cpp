/*
 * Paints unit cells and vertical gauges straight onto a surface, layer over layer, so the order of
 * the draw calls decides what covers what. A cell takes its name line from UnitNameLine, which
 * builds on UpperCase1250; a gauge takes its filled rows from GaugeFill and its numbers from
 * GaugeNumber. Nothing is kept between calls, and a null sprite or font is skipped while the rest
 * is still drawn.
 */
#include "session/panel_draw.h"

#include <algorithm>
#include <cstdio>

#include "engine/font.h"
#include "engine/sprite.h"
#include "session/panel_sprites.h"
#include "widgets/game_widgets.h"
#include "world/group.h"
#include "world/unit.h"

namespace Main {

int32_t GaugeFill(int32_t minimum, int32_t value, int32_t maximum) {
    int64_t filled = 0;
    // With a negative minimum, 30 of 40 gives 30 * 46 / 40 = 34 rows; between 100 and 300, a value
    // of 150 gives 50 * 46 / 200 = 11. The product is taken in 64 bits, and the division drops the
    // fraction.
    if (minimum < 0) {
        if (maximum > 0) filled = int64_t(value) * kGaugeHeight / maximum;
    } else if (maximum - minimum > 0) {
        filled = int64_t(value - minimum) * kGaugeHeight / (maximum - minimum);
    }
    // A value below the minimum (a script may lower it) fills nothing rather than reaching below.
    return int32_t(std::clamp<int64_t>(filled, 0, kGaugeHeight));
}

// The maximum picks the form for both numbers of a gauge, and the division truncates: with a
// maximum of 2500, 1999 reads "1K" and 999 reads "0K".
std::string GaugeNumber(int32_t number, int32_t maximum) {
    char text[24];
    if (maximum >= 1000)
        std::snprintf(text, sizeof text, "%dK", int(number / 1000));
    else
        std::snprintf(text, sizeof text, "%d", int(number));
    return text;
}

std::string UpperCase1250(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        // Unsigned, since a plain char may be negative and would then fail the tests for bytes
        // above 0x7F. The division sign 0xF7 sits among the accented letters and has to stay
        // unchanged.
        const uint8_t b = uint8_t(c);
        uint8_t u = b;
        if (b >= 'a' && b <= 'z') u = uint8_t(b - 32);
        else if (b == 0x9A || b == 0x9C || b == 0x9D || b == 0x9E || b == 0x9F) u = uint8_t(b - 0x10);
        else if (b == 0xB3) u = 0xA3;
        else if (b == 0xB9) u = 0xA5;
        else if (b == 0xBE) u = 0xBC;
        else if (b == 0xBF) u = 0xAF;
        else if (b >= 0xE0 && b <= 0xFE && b != 0xF7) u = uint8_t(b - 0x20);
        c = char(u);
    }
    return out;
}

std::string UnitNameLine(const GameData::TUnit& unit) {
    std::string line = UpperCase1250(unit.Name);
    if (unit.Stats.Level > 0) {
        char level[16];
        std::snprintf(level, sizeof level, " (%d)", int(unit.Stats.Level));
        line += level;
    }
    return line;
}

void DrawUnitPortrait(Gfx::TSprite* frame, Gfx::TSprite* ownerFrame, const GameData::TUnit* unit, Gfx::TFont* captionFont,
                      const std::string& caption, bool notDimmed, bool withPortrait, bool highlight, bool useOwnerFrame,
                      const Platform::TRect& rect, Platform::Surface* surface) {
    if (!surface) return;
    const int32_t left = rect.left, top = rect.top;
    if (frame) frame->Draw(surface, 0, left - frame->HotX, top - frame->HotY, nullptr);
    if (unit) {
        if (withPortrait)
            if (Gfx::TSprite* icon = unit->Sprites.Icon) icon->Draw(surface, 0, left, top, &rect);
        // Effect icons come before the dimming and darken with the portrait; the caption comes
        // after it and keeps its brightness.
        unit->DrawEffectIcons(surface, left, top, nullptr);
        if (!notDimmed)
            if (Gfx::TSprite* dim = InterfaceSprite(kDimmingOverlay)) dim->Draw(surface, 0, left, top, &rect);
        if (withPortrait && !caption.empty() && captionFont)
            captionFont->DrawText(surface, left + 5, nullptr, 0, caption, top + 60);
        if (Gfx::TFont* font = GlobalFont(unit->Hero ? kHeroFontID : kMessageFontID))
            font->DrawTextWrapped(surface, Platform::TRect{rect.left, rect.bottom + 5, rect.right, rect.bottom + 35},
                                  nullptr, 0, UnitNameLine(*unit));
    }
    Gfx::TSprite* outer = useOwnerFrame && ownerFrame ? ownerFrame : InterfaceSprite(kPortraitFrame);
    if (outer) outer->Draw(surface, 0, left - outer->HotX, top - outer->HotY, nullptr);
    if (highlight)
        if (Gfx::TSprite* glow = InterfaceSprite(kHighlightOverlay)) glow->Draw(surface, 0, left - glow->HotX, top - glow->HotY, nullptr);
}

void DrawValueGauge(Platform::Surface* surface, Gfx::TSprite* gauge, int32_t x, int32_t minimum, int32_t value,
                    int32_t maximum, int32_t y) {
    if (!surface) return;
    const int32_t filled = GaugeFill(minimum, value, maximum);
    if (Gfx::TSprite* back = InterfaceSprite(kGaugeBackground)) {
        const Platform::TRect band{x - 5, y, x - 5 + back->Width, y + kGaugeHeight};
        back->Draw(surface, 0, x - 5, y, &band);
    }
    if (gauge) {
        const int frames = AnimationFrameCount(gauge);
        // Moves on one frame every 100 ms, shifted by x + y so that gauges side by side need not
        // run in step. With 8 frames, time 1250 and x + y = 30, (12 + 30) % 8 gives frame 2. The
        // second modulo keeps the index from going negative when the sum is.
        const int frame = frames > 0 ? int(((GameTime() / 100 + x + y) % frames + frames) % frames) : 0;
        // Rows 46 to 52 lie under the gauge and show whatever the fill.
        const Platform::TRect band{x, y + kGaugeHeight - filled, x + gauge->Width, y + 53};
        // The picture stays at y and only the band's top moves: 11 filled rows show it from y + 35
        // down.
        gauge->Draw(surface, frame, x, y, &band);
    }
    if (Gfx::TFont* font = GlobalFont(kMessageFontID)) {
        const int32_t half = font->CellHeight / 2;
        GameData::DrawTextCentered(font, surface, x + 3, nullptr, 0, GaugeNumber(maximum, maximum), y - 18 - half);
        GameData::DrawTextCentered(font, surface, x + 3, nullptr, 0, GaugeNumber(value, maximum), y - 8 - half);
    }
}

}  // namespace Main
