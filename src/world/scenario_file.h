// The front of a scenario file: the 92-byte header that follows the scenario's ID, and the
// thumbnail that scenario and save lists read without loading the map.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/stream.h"

namespace Gfx {
class TSprite;
}

namespace GameData {

constexpr uint32_t ScenSignature = 0x4E454353;  // "SCEN"
constexpr int32_t kScenarioVersion = 19;
constexpr int kScenarioHeaderSize = 92;
constexpr int kHeaderNameSize = 16;
// A name in the header holds at most 12 characters and its NUL within the first 13 bytes.
constexpr int kHeaderNameLength = 12;

struct TScenarioHeader {
    char Signature[4];
    int16_t Width;
    int16_t Height;
    char DoodlePrototypeFileName[kHeaderNameSize];
    char ObjectSpriteListName[kHeaderNameSize];
    char PlayerSpriteListName[kHeaderNameSize];
    char BackgroundFileName[kHeaderNameSize];
    int16_t CurrentPlayerIndex;
    int16_t Day;
    int32_t Version;
    uint32_t StandAlone;
    uint32_t SecondHeaderValue;
    uint8_t Reserved[4];
};
static_assert(sizeof(TScenarioHeader) == kScenarioHeaderSize);

struct TScenarioThumbNail {
    TScenarioHeader Header{};
    std::string Description;
    std::unique_ptr<Gfx::TSprite> Picture;

    TScenarioThumbNail();
    ~TScenarioThumbNail();

    // Reads and checks the header, then the description and the thumbnail picture.
    static void Load(Platform::Stream& stream, TScenarioThumbNail& thumbNail);
};

}  // namespace GameData
