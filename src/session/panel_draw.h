// Drawing shared by the unit panels and the screens that lay out grids of units: a unit's cell
// with its frame, portrait, overlays and name, and the small vertical gauges with their numbers.
#pragma once

#include <cstdint>
#include <string>

#include "platform/pixel_format.h"

namespace Gfx {
class TSprite;
class TFont;
}  // namespace Gfx
namespace Platform {
class Surface;
}
namespace GameData {
class TUnit;
}

namespace Main {

constexpr int32_t kGaugeHeight = 46;
// Fonts of the panels: the message font, and the hero font for heroes' names.
constexpr int kMessageFontID = 3;
constexpr int kHeroFontID = 5;

// Rows of a gauge 46 high that are filled: value over maximum, or the value's place between a
// minimum (negative: none) and the maximum; 0 for an empty span, never below 0 or above 46.
int32_t GaugeFill(int32_t minimum, int32_t value, int32_t maximum);
// A gauge's number: plain, or in thousands ("2K") when the gauge's maximum is 1000 or more.
std::string GaugeNumber(int32_t number, int32_t maximum);
// The text in upper case, accented letters of code page 1250 as well.
std::string UpperCase1250(const std::string& text);
// A unit's name line: upper case, with its LEVEL in brackets when that is above 0.
std::string UnitNameLine(const GameData::TUnit& unit);

void DrawUnitPortrait(Gfx::TSprite* frame, Gfx::TSprite* ownerFrame, const GameData::TUnit* unit, Gfx::TFont* captionFont,
                      const std::string& caption, bool notDimmed, bool withPortrait, bool highlight, bool useOwnerFrame,
                      const Platform::TRect& rect, Platform::Surface* surface);
void DrawValueGauge(Platform::Surface* surface, Gfx::TSprite* gauge, int32_t x, int32_t minimum, int32_t value,
                    int32_t maximum, int32_t y);

}  // namespace Main
