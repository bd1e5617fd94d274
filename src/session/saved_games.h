// Saved games: a file in the save folder holding the save header, then the army transfer for
// mission-start saves from the third mission on, then the whole scenario state. Every file is
// scrambled with the key of its own lower-case name, so it reads only under the name it was
// written with.
#pragma once

#include <cstdint>
#include <string>

namespace Platform {
class Stream;
}
namespace GameData {
class TScenario;
class TTransfer;
}  // namespace GameData

namespace Main {

struct TSaveHeader;

constexpr const char* kAutoSaveName = "autosave.sav";

// "auto%02d.sav" with the mission number.
std::string MissionStartSaveName(int32_t mission);

// What a saved game holds, read in its order: the header, the army transfer when the header
// says one follows, the scenario state (and its AfterLoad). Raises on anything malformed; the
// objects are the caller's and hold whatever was read when it raises.
void ReadSavedGame(Platform::Stream& stream, TSaveHeader& header, GameData::TTransfer& transfer,
                   GameData::TScenario& scenario);

// For tests: the next saves fail with the stream's write error once this many bytes of the file
// are written, and at the final rename when the whole file was written; -1 never fails.
void SetSaveFailurePoint(int64_t byte);

}  // namespace Main
