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

// What rain drops, snow flakes and sand seeds share: where they land, how high above it they
// are, how fast they fall, their state, and where and in what colour they are drawn. Records
// carry no ID of their own: only these fields, and the phase for the kinds that sway.
class TWeatherParticle : public Data::TDataObject {
public:
    int16_t X = 0, Y = 0;
    int16_t Height = 0;  // the splash or lying counter once on the ground
    int16_t Ground = 0;
    int16_t FallStep = 0;
    int16_t State;
    int16_t DrawX = 0, DrawY = 0;
    int16_t Phase = 0;  // where a flake or a seed is in its sway; drops do not sway
    uint32_t Color = 0;

    void LoadFromStream(Platform::Stream& stream) override;
    void SaveToStream(Platform::Stream& stream) const override;
    void Clear() override;

protected:
    TWeatherParticle(int16_t freeState, bool sways) : State(freeState), freeState_(freeState), sways_(sways) {}

    // Every field of a falling particle anew, drawn where it starts.
    void Launch(int16_t x, int16_t y, int16_t height, int16_t fallStep, int16_t phase, uint32_t color);
    // One tick of falling; true when the particle reached the ground on it (its height then 0).
    bool Fall();
    // Where the particle is drawn at its height.
    virtual void Place() = 0;

private:
    int16_t freeState_;
    bool sways_;
};

class TRainDrop : public TWeatherParticle {
public:
    TRainDrop() : TWeatherParticle(kRainFree, false) {}
    void Start(int16_t x, int16_t y, int16_t height, int16_t fallStep, uint32_t color);
    void Step();
    void Draw(const Platform::SurfaceDesc& tile) const;

private:
    void Place() override;
};

class TSnowFlake : public TWeatherParticle {
public:
    TSnowFlake() : TWeatherParticle(kSnowFree, true) {}
    void Start(int16_t x, int16_t y, int16_t height, int16_t fallStep, int16_t phase, uint32_t color);
    void Step();
    void Draw(const Platform::SurfaceDesc& tile) const;

private:
    void Place() override;
};

class TSandSeed : public TWeatherParticle {
public:
    TSandSeed() : TWeatherParticle(kSandFree, true) {}
    void Start(int16_t x, int16_t y, int16_t height, int16_t fallStep, int16_t phase, uint32_t color);
    void Step();
    void Draw(const Platform::SurfaceDesc& tile) const;

private:
    void Place() override;
};

}  // namespace GameData
