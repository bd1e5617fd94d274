// The row of effect icons that the unit panels show.
#include "world/unit.h"
#include "world/unit_globals.h"

namespace GameData {

namespace {
// Frames of the four spell schools in the interface sprite table.
constexpr int kFirstSchoolFrame = 1132;

// Spell ids 65 to 128 fold onto 1 to 64, so id 70 counts as 6 and gets the first frame, while 13
// gets the second, 24 the third and 36 the fourth.
int SchoolFrame(int32_t spellID) {
    int32_t j = (spellID - 1) % 64 + 1;
    int k = j <= 12 ? 0 : j <= 23 ? 1 : j <= 35 ? 2 : 3;
    return kFirstSchoolFrame + k;
}
}  // namespace

std::vector<TEffectIcon> TUnit::GetEffectIcons(int32_t x, int32_t y) const {
    std::vector<TEffectIcon> icons;
    int n = 0;
    for (int i = 0; i < Effects.Count(); ++i) {
        const TAfterEffect& e = *Effects[i];
        const TSpellPrototype* spell = e.Icon ? nullptr : FindSpellPrototype(e.EffectID);
        if (!e.Icon && !spell) continue;
        TEffectIcon icon;
        icon.EffectIndex = i;
        // Here n counts placed icons, not effects, so skipped ones leave no gap. With x = y = 0,
        // the sixth icon (n = 5) has left 23 and bottom 57, and its frame spans 20 to 42 across
        // and 38 to 60 down.
        int32_t left = x + 6 + 17 * (n % 4), bottom = y + 74 - 17 * (n / 4);
        icon.IconRect = Platform::TRect{left, bottom - 16, left + 16, bottom};
        if (e.Icon) {
            icon.OwnIcon = e.Icon;
        } else {
            icon.SpellIconID = spell->IconSprite;
            icon.FrameSprite = SchoolFrame(e.EffectID);
            icon.FrameRect = Platform::TRect{left - 3, bottom - 19, left + 19, bottom + 3};
        }
        icons.push_back(icon);
        ++n;
    }
    return icons;
}

}  // namespace GameData
