// What the sample sound lists hold beyond the IDs that the definition tables name: the list files
// themselves are named in "default.txt" (positions 11 to 13), the effect and music IDs come from
// the tables; the rest is fixed here, in one place.
#pragma once

#include <cstdint>

namespace MkData {

// Music themes that the sample scenarios name themselves (fights and the map).
constexpr int32_t kScenarioMusicIDs[] = {4, 5, 6};
// Ambient sounds of the sound-effect list that the sample scenarios play: doodles and the maps'
// background sounds.
constexpr int32_t kAmbienceCampfire = 40;
constexpr int32_t kAmbienceBirds = 41;
constexpr int32_t kAmbienceWind = 42;
constexpr int32_t kAmbienceWater = 43;
constexpr int32_t kScenarioAmbienceIDs[] = {kAmbienceCampfire, kAmbienceBirds, kAmbienceWind, kAmbienceWater};
// Spell sounds that the spell table names: the gathering of a cast, a missile's flight and two
// impacts (a burst for harm, a chime for help).
constexpr int32_t kSpellCastSound = 50;
constexpr int32_t kSpellTravelSound = 51;
constexpr int32_t kSpellBurstSound = 52;
constexpr int32_t kSpellChimeSound = 53;
// Speech: ID 1 is also the settings page's preview, which starts at frame 121250; the briefing of
// mission n speaks ID n.
constexpr int32_t kSpeechCount = 8;
constexpr int32_t kSpeechPreviewStart = 121250;

}  // namespace MkData
