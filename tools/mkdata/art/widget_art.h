// The pictures of the game's windows: parchment and its turning rollers, the book in its four
// frames, the portrait frame, check boxes, plaques for the panels' buttons, the briefing's
// background and ornaments, and the tooltip's texture.
#pragma once

#include <cstdint>
#include <vector>

#include "canvas.h"

namespace MkData {

// Aged parchment, its long edges worn: sideways (rollers left and right) or downward.
Canvas Parchment(int w, int h, bool sideways, uint32_t seed);
// A wooden roller with gilt finials, upright when h > w, turning a little further in each frame.
std::vector<Canvas> Roller(int w, int h, int frames);
// Closed (the cover on the right half), cover lifting, half open, open.
std::vector<Canvas> Book(int w, int h);
// A gilt frame with a clear middle, for portraits.
Canvas PortraitFrame(int size, int moulding);
Canvas CheckBox(int size, bool checked);
// A bevelled bronze plaque with an engraved emblem that follows the ID, for buttons and panel
// pieces whose pictures the game fixes by position only.
Canvas Plaque(int w, int h, int32_t id);
// The briefing: a desk with a sheet of parchment under the text and a painting beside it.
Canvas BriefingBackground(int w, int h);
// A gilded bar with curled ends and a jewel in its middle, opaque across its width.
Canvas Ornament(int w, int h);
Canvas TooltipTexture(int w, int h);
// A ribbon tab of the spell book (0 battle mage, 1 psionic, 2 druid, 3 other) or of the diary
// (4 notes, 5 objectives, 6 quests, 7 conversations), hanging down from its top edge.
Canvas BookTab(int w, int h, int which);
// The frame round a spell's 32 x 32 icon in the book, its hot spot at the icon's corner (2, 2).
Canvas IconFrame(int size);

}  // namespace MkData
