// Drawing shared by the side panels and the game screens: a unit's cell in a grid of portraits,
// and the interface positions of the pictures that such cells and the unit windows are made of.
#pragma once

#include <string>

#include "platform/pixel_format.h"

namespace Platform {
class Surface;
}
namespace Gfx {
class TFont;
class TSprite;
}  // namespace Gfx
namespace GameData {
class TUnit;
}

namespace Main {

using Platform::TRect;

// Interface sprite positions of the unit cells and unit windows.
constexpr int kShadedPanelSprite = 1044;        // offer rows' panel; the dimming of another's unit
constexpr int kOwnerCellFrameSprites = 1045;    // + player colour 0 .. 4: the frame of a chosen unit
constexpr int kNeutralCellFrameSprite = 1050;   // the frame of every other unit
constexpr int kHoverCellFrameSprite = 1051;     // over a cell under the pointer
constexpr int kBuildingPortraitFrameSprite = 1052;
constexpr int kUnitPictureFrameSprite = 1054;
constexpr int kUnitDetailBackgroundSprite = 1055;
constexpr int kSchoolFrameSprites = 1132;       // + school 0 .. 3

// The owner-colour cell frame of a player index (index above 4 as 0); null without definitions.
Gfx::TSprite* OwnerCellFrame(int playerIndex);

// A unit's cell: its frame at the face rectangle's top-left (less the frame's hot spot), with a
// unit its icon (withPortrait), effect icons, the dimming of a unit that is not the viewer's own
// (notDimmed clear), a caption over the portrait, its name and level below; then the owner frame
// (ownerFrameShown, when given) or the neutral one, and the hover frame when highlighted.
void DrawUnitPortrait(Gfx::TSprite* frame, Gfx::TSprite* ownerFrame, GameData::TUnit* unit, Gfx::TFont* captionFont,
                      const std::string& caption, bool notDimmed, bool withPortrait, bool highlight,
                      bool ownerFrameShown, const TRect& rect, Platform::Surface* surface);

}  // namespace Main
