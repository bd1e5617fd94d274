// Interface sprite positions of the adventure-map screen's own pictures: the path arrows, the
// unit and group panels and the command pad. The sample data draws its pictures at these
// positions of the interface sprite table.
#pragma once

namespace Main {

// Path arrows, drawn pointing north and turned about their hot spot.
constexpr int kPathArrowReachable = 1044;
constexpr int kPathArrowNoAttack = 1045;  // reachable, but too far to attack afterwards
constexpr int kPathArrowBeyond = 1046;    // beyond this turn's action points
constexpr int kCommandPadBackground = 1047;
// Frames of a unit's portrait in the colour of its owner's player index 0 .. 4.
constexpr int kOwnerFrames = 1048;

// Unit panel backgrounds by side: the map's group panel, the fight screen's left and right.
constexpr int kUnitPanelBackgrounds = 1054;
constexpr int kGaugeBackground = 1057;
constexpr int kHealthGauge = 1058;
constexpr int kActionPointsGauge = 1059;
constexpr int kManaGauge = 1060;
constexpr int kExperienceGauge = 1061;
constexpr int kDeathOverlay = 1062;
constexpr int kDimmingOverlay = 1063;
constexpr int kPortraitFrame = 1064;
constexpr int kHighlightOverlay = 1065;
constexpr int kSpellBookButtonDisabled = 1066;
constexpr int kSpellBookButtonEnabled = 1067;
// The command pad's icons in pairs (disabled, enabled), in the order of its buttons: end turn,
// next group, next group with action points, camp, bestiary, diary, main menu.
constexpr int kCommandPadIcons = 1068;

}  // namespace Main
