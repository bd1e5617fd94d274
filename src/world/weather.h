// Weather: rain drops, snow flakes and sand seeds moving inside one 256 x 256 tile that the map
// view repeats over the screen. Their pools belong to the scenario; the steps, drawing and sounds
// are operations of TScenario (scenario.h).
#pragma once

#include <cstdint>

#include "foundation/data_object.h"
#include "platform/pixel_format.h"

namespace GameData {

// Weather kinds.
constexpr int32_t kWeatherNone = 0;
constexpr int32_t kWeatherRain = 1;
constexpr int32_t kWeatherSnow = 2;
constexpr int32_t kWeatherSand = 3;
constexpr int32_t kWeatherOverlay = 4;

constexpr int kWeatherTileSize = 256;
constexpr int kRainPoolSize = 300;
constexpr int kSnowPoolSize = 500;
constexpr int kSandPoolSize = 800;

// Particle states.
constexpr int16_t kParticleFalling = 0;
constexpr int16_t kRainSplashing = 1;
constexpr int16_t kSnowLying = 1;
constexpr int16_t kRainFree = 2;
constexpr int16_t kSnowFree = 2;
constexpr int16_t kSandFree = 1;

// Records carry no ID of their own: only the fields below.
class TRainDrop : public Data::TDataObject {
public:
    int16_t X = 0, Y = 0;
    int16_t Height = 0;  // the splash counter while splashing
    int16_t Ground = 0;
    int16_t FallStep = 0;
    int16_t State = kRainFree;
    uint32_t Color = 0;
    int16_t DrawX = 0, DrawY = 0;

    void LoadFromStream(Platform::Stream& stream) override;
    void SaveToStream(Platform::Stream& stream) const override;
    void Clear() override;
    void Start(int16_t x, int16_t y, int16_t height, int16_t fallStep, uint32_t color);
    void Step();
    void Draw(const Platform::SurfaceDesc& tile) const;
};

class TSnowFlake : public Data::TDataObject {
public:
    int16_t X = 0, Y = 0;
    int16_t Height = 0;  // the lying counter once it lies
    int16_t Ground = 0;
    int16_t FallStep = 0;
    int16_t State = kSnowFree;
    int16_t DrawX = 0, DrawY = 0;
    int16_t Phase = 0;
    uint32_t Color = 0;

    void LoadFromStream(Platform::Stream& stream) override;
    void SaveToStream(Platform::Stream& stream) const override;
    void Clear() override;
    void Start(int16_t x, int16_t y, int16_t height, int16_t fallStep, int16_t phase, uint32_t color);
    void Step();
    void Draw(const Platform::SurfaceDesc& tile) const;
};

class TSandSeed : public Data::TDataObject {
public:
    int16_t X = 0, Y = 0;
    int16_t Height = 0;
    int16_t Ground = 0;
    int16_t FallStep = 0;
    int16_t State = kSandFree;
    int16_t DrawX = 0, DrawY = 0;
    uint32_t Color = 0;
    int16_t Phase = 0;

    void LoadFromStream(Platform::Stream& stream) override;
    void SaveToStream(Platform::Stream& stream) const override;
    void Clear() override;
    void Start(int16_t x, int16_t y, int16_t height, int16_t fallStep, int16_t phase, uint32_t color);
    void Step();
    void Draw(const Platform::SurfaceDesc& tile) const;
};

}  // namespace GameData
