// TSaveHeader: the fixed 26,148-byte start of every saved game. The save and load pages list the
// saves from it alone (mission, scenario title, round, gold, the two flags and the 130 x 100
// picture of the game), without reading the scenario state behind it.
#pragma once

#include <cstdint>

#include "platform/stream.h"

namespace Main {

constexpr int kSaveHeaderSize = 26148;
constexpr int kSaveTitleSize = 128;
constexpr int kThumbnailWidth = 130;
constexpr int kThumbnailHeight = 100;
constexpr int kThumbnailPitch = kThumbnailWidth * 2;  // bytes of one row
constexpr int kThumbnailBytes = kThumbnailPitch * kThumbnailHeight;
constexpr uint32_t kSaveSignature = 0x45564153;  // "SAVE"
// A save is written under its name with this added and renamed when whole.
constexpr const char* kSaveTemporaryExtension = ".tmp";

struct TSaveHeader {
    uint32_t Signature = kSaveSignature;
    int32_t Mission = 0;
    char ScenarioName[kSaveTitleSize] = {};  // the scenario's title line, NUL-terminated
    int32_t Round = 0;
    int32_t Gold = 0;
    uint8_t MissionStart = 0;  // 1: written when a mission began
    uint8_t Transfer = 0;      // 1: the army transfer follows the header
    // 100 rows of 130 16-bit pixels, top row first, as the menu captured them.
    uint8_t Thumbnail[kThumbnailBytes] = {};

    // Reads all 26,148 bytes, the padding too. A signature other than "SAVE" or a title without
    // a NUL in its 128 bytes raises "Invalid data."; a short file the stream's read error.
    void LoadFromStream(Platform::Stream& stream);
    void SaveToStream(Platform::Stream& stream) const;
};

}  // namespace Main
