// What the sample sound lists hold beyond the IDs that the definition tables name: the list files
// themselves are named in "default.txt" (positions 11 to 13), the effect and music IDs come from
// the tables; the rest is fixed here, in one place.
#pragma once

#include <cstdint>

namespace MkData {

// Music themes that the sample scenarios name themselves (fights and the map).
constexpr int32_t kScenarioMusicIDs[] = {4, 5, 6};
// Speech: ID 1 is also the settings page's preview, which starts at frame 121250; the briefing of
// mission n speaks ID n.
constexpr int32_t kSpeechCount = 8;
constexpr int32_t kSpeechPreviewStart = 121250;

}  // namespace MkData
