#include "world/weather.h"

#include <cmath>

#include "engine/graphics_state.h"
#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "platform/random.h"
#include "platform/surface.h"
#include "world/scenario.h"
#include "engine/dx_application.h"
#include "services/game_settings.h"
#include "services/game_sound.h"
#include "sound/ds_framework.h"

namespace GameData {

namespace {

// Weather is cosmetic: it draws from the cosmetic generator, never from the game's.
int32_t Roll() { return Platform::RandomNext(); }

// Particles move freely; every pixel they touch wraps into the 256 x 256 tile, also from
// negative positions.
void PutPixel(const Platform::SurfaceDesc& tile, int32_t x, int32_t y, uint32_t color) {
    auto* row = static_cast<uint8_t*>(tile.surface) + size_t(y & 255) * size_t(tile.pitch);
    reinterpret_cast<uint16_t*>(row)[x & 255] = uint16_t(color);
}

// A splash's scatter, from the drop and its splash step. Frames come as fast as the machine
// draws them, so drawing takes nothing from the cosmetic generator: the weather's next steps,
// which a save holds, would otherwise depend on how many frames were drawn.
uint32_t Scatter(int32_t x, int32_t y, int32_t height, int32_t n) {
    uint32_t h = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u;
    h ^= uint32_t(height) * 0xC2B2AE3Du ^ uint32_t(n) * 0x27D4EB2Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

uint32_t DisplayRGB(int32_t r, int32_t g, int32_t b) {
    return Gfx::RGBToDisplayColor(uint32_t((r & 255) << 16 | (g & 255) << 8 | (b & 255)));
}

int16_t ReadState(Platform::Stream& stream, int16_t highest) {
    int16_t state = stream.ReadValue<int16_t>();
    Data::CheckData(state >= 0 && state <= highest);
    return state;
}

}  // namespace

// What every particle does alike.

void TWeatherParticle::LoadFromStream(Platform::Stream& stream) {
    // The record's own order: x, y, height, fall step, ground, state, the phase of the kinds
    // that sway, draw x, draw y and the colour.
    X = stream.ReadValue<int16_t>();
    Y = stream.ReadValue<int16_t>();
    Height = stream.ReadValue<int16_t>();
    FallStep = stream.ReadValue<int16_t>();
    Ground = stream.ReadValue<int16_t>();
    State = ReadState(stream, freeState_);
    if (sways_) Phase = stream.ReadValue<int16_t>();
    DrawX = stream.ReadValue<int16_t>();
    DrawY = stream.ReadValue<int16_t>();
    Color = stream.ReadValue<uint32_t>();
}

void TWeatherParticle::SaveToStream(Platform::Stream& stream) const {
    for (int16_t v : {X, Y, Height, FallStep, Ground, State}) stream.WriteValue<int16_t>(v);
    if (sways_) stream.WriteValue<int16_t>(Phase);
    stream.WriteValue<int16_t>(DrawX);
    stream.WriteValue<int16_t>(DrawY);
    stream.WriteValue<uint32_t>(Color);
}

void TWeatherParticle::Clear() {
    X = Y = Height = Ground = FallStep = 0;
    DrawX = DrawY = 0;
    Phase = 0;
    Color = 0;
    State = freeState_;
}

void TWeatherParticle::Launch(int16_t x, int16_t y, int16_t height, int16_t fallStep, int16_t phase,
                              uint32_t color) {
    X = x;
    Y = y;
    Height = height;
    Ground = 0;
    FallStep = fallStep;
    Phase = phase;
    Color = color;
    State = kParticleFalling;
    Place();
}

bool TWeatherParticle::Fall() {
    Height = int16_t(Height - FallStep);
    Place();
    if (Height > Ground) return false;
    Height = 0;
    return true;
}

// Rain drops: a streak that slants as it falls, then a splash of 15 ticks.

void TRainDrop::Start(int16_t x, int16_t y, int16_t height, int16_t fallStep, uint32_t color) {
    Launch(x, y, height, fallStep, 0, color);
}

void TRainDrop::Place() {
    int32_t h = Height - Ground;
    DrawX = int16_t(X + h / 10);
    DrawY = int16_t(Y - h / 3);
}

void TRainDrop::Step() {
    if (State == kParticleFalling) {
        if (Fall()) State = kRainSplashing;
    } else if (State == kRainSplashing) {
        if (++Height > 14) State = kRainFree;
    }
}

void TRainDrop::Draw(const Platform::SurfaceDesc& tile) const {
    if (State == kParticleFalling) {
        for (int i = 0; i < 6; ++i) PutPixel(tile, DrawX + i / 3, DrawY - i, Color);
    } else if (State == kRainSplashing) {
        int32_t k = Height / 6;
        for (int i = 0; i < 3; ++i) {
            int32_t dx = int32_t(Scatter(X, Y, Height, 2 * i) % uint32_t(k + 1)) - k / 2;
            int32_t dy = int32_t(Scatter(X, Y, Height, 2 * i + 1) % uint32_t(k + 1)) - k / 2;
            PutPixel(tile, X + dx, Y + dy, Color);
        }
    }
}

// Snow flakes: they sway as they fall, then lie greying for 100 ticks.

void TSnowFlake::Start(int16_t x, int16_t y, int16_t height, int16_t fallStep, int16_t phase, uint32_t color) {
    Launch(x, y, height, fallStep, phase, color);
}

void TSnowFlake::Place() {
    int32_t h = Height - Ground;
    DrawX = int16_t(std::sin((h + Phase) * 0.015) * 4 + X);
    DrawY = int16_t(Y - h / 3);
}

void TSnowFlake::Step() {
    if (State == kParticleFalling) {
        if (Fall()) {
            State = kSnowLying;
            DrawX = X;
            DrawY = Y;
        }
    } else if (State == kSnowLying) {
        ++Height;
        int32_t grey = 255 - Height;
        Color = DisplayRGB(grey, grey, grey);
        if (Height >= 100) State = kSnowFree;
    }
}

void TSnowFlake::Draw(const Platform::SurfaceDesc& tile) const {
    if (State != kSnowFree) PutPixel(tile, DrawX, DrawY, Color);
}

// Sand seeds: blown far sideways as they sink, gone once down.

void TSandSeed::Start(int16_t x, int16_t y, int16_t height, int16_t fallStep, int16_t phase, uint32_t color) {
    Launch(x, y, height, fallStep, phase, color);
}

void TSandSeed::Place() {
    int32_t h = Height - Ground;
    DrawX = int16_t(std::sin((h + Phase) * 0.02) * 50 + (3 * Height + X - 3 * Ground));
    DrawY = int16_t(std::sin((h + Phase) * 0.005) * 4 + (Height + Y - Ground));
}

void TSandSeed::Step() {
    if (State == kParticleFalling && Fall()) {
        State = kSandFree;
        DrawX = X;
        DrawY = Y;
    }
}

void TSandSeed::Draw(const Platform::SurfaceDesc& tile) const {
    if (State == kParticleFalling) PutPixel(tile, DrawX, DrawY, Color);
}

// The scenario's weather.

namespace {

// How the target of one pool moves on this tick: up while its weather lasts, down after.
int32_t NextTarget(int32_t target, bool ownWeather, int32_t tick, int32_t kind) {
    if (kind == kWeatherRain) {
        if (ownWeather) return tick % 4 == 0 && target < kRainPoolSize ? target + 1 : target;
        return tick % 2 == 0 && target > 0 ? target - 1 : target;
    }
    if (kind == kWeatherSnow) {
        if (ownWeather) return tick % 2 == 0 && target < kSnowPoolSize ? target + 1 : target;
        return tick % 2 == 0 && target > 0 ? target - 1 : target;
    }
    if (ownWeather) return target < kSandPoolSize ? target + 1 : target;
    return target > 2 ? target - 2 : 0;
}

// One weather step of a pool: the particles move (from the last to the first), then free ones
// start until the target is met or the pool ends.
template <typename T, typename StartFn>
void StepPool(TScenario& s, Data::TDataList<T>& pool, int32_t kind, int32_t& target, int32_t& active,
              int16_t freeState, StartFn start) {
    bool own = s.WeatherKind == kind;
    if (!own && active == 0) return;
    target = NextTarget(target, own, s.TickCounter, kind);
    int32_t count = 0;
    for (int i = pool.Count() - 1; i >= 0; --i) {
        T* p = pool[i];
        if (p->State == freeState) continue;
        p->Step();
        if (p->State != freeState) ++count;
    }
    for (int i = 0; i < pool.Count() && count < target; ++i)
        if (pool[i]->State == freeState) {
            start(*pool[i]);
            ++count;
        }
    active = count;
}

template <typename T>
void DrawPool(TScenario& s, Data::TDataList<T>& pool, int32_t active) {
    if (!s.WeatherSurface || active == 0) return;
    Platform::SurfaceDesc tile;
    if (s.WeatherSurface->Lock(nullptr, tile, 0) != Platform::DD_OK) return;
    for (const T* p : pool) p->Draw(tile);
    s.WeatherSurface->Unlock();
}

int16_t StartCoordinate() { return int16_t(Roll() % 256); }
int16_t StartHeight() { return int16_t(300 + Roll() % 300); }

}  // namespace

void TScenario::SetWeather(int32_t kind) {
    // Scripts may name any number; one that is no weather means none.
    if (kind < kWeatherNone || kind > kWeatherOverlay) kind = kWeatherNone;
    if (kind == WeatherKind) return;
    WeatherKind = kind;
    StopAmbientSound(true);
}

void TScenario::StepRain() {
    StepPool(*this, RainDrops, kWeatherRain, RainTarget, RainActive, kRainFree, [](TRainDrop& p) {
        int16_t x = StartCoordinate(), y = StartCoordinate(), height = StartHeight();
        int16_t fall = int16_t(4 + Roll() % 3);
        int32_t a = 160 + Roll() % 64, b = Roll() % 20, c = Roll() % 50;
        p.Start(x, y, height, fall, DisplayRGB(a - b - c, a - b, a));
    });
}

void TScenario::StepSnow() {
    StepPool(*this, SnowFlakes, kWeatherSnow, SnowTarget, SnowActive, kSnowFree, [](TSnowFlake& p) {
        int16_t x = StartCoordinate(), y = StartCoordinate(), height = StartHeight();
        int16_t fall = int16_t(1 + Roll() % 3);
        int16_t phase = int16_t(Roll() % 100);
        p.Start(x, y, height, fall, phase, Gfx::RGBToDisplayColor(0xFFFFFF));
    });
}

void TScenario::StepSand() {
    StepPool(*this, SandSeeds, kWeatherSand, SandTarget, SandActive, kSandFree, [](TSandSeed& p) {
        int16_t x = StartCoordinate(), y = StartCoordinate(), height = StartHeight();
        int16_t phase = int16_t(Roll() % 100);
        int32_t l = 25 + Roll() % 5;
        p.Start(x, y, height, 1, phase, DisplayRGB(l * 224 / 30, l * 192 / 30, l * 152 / 30));
    });
}

void TScenario::DrawRain() { DrawPool(*this, RainDrops, RainActive); }
void TScenario::DrawSnow() { DrawPool(*this, SnowFlakes, SnowActive); }
void TScenario::DrawSand() { DrawPool(*this, SandSeeds, SandActive); }

void TScenario::UpdateWeatherSound() {
    int32_t sfx = Main::GameSettings.SFXVolume;
    if (!DSFrame::DSFramework || sfx <= 0 || FightRunning || CityScreenOpen) return;
    Data2::TGlobalData* g = Data2::GlobalData;
    if (!g) return;
    const Data2::TWeatherSound& thunder = g->WeatherSounds[Data2::wtThunder];
    uint32_t now = DXApp::Application ? uint32_t(DXApp::Application->GameTime) : 0;
    if (WeatherKind == kWeatherRain && thunder.SoundID != 0 && now % 3000 == 0 && Roll() % 7 == 0) {
        int32_t v = ScaleVolume(thunder.Volume, sfx), half = v / 2;
        PlaySoundByID(&g->EffectList(), thunder.SoundID, half + (half > 0 ? Roll() % half : 0));
    }
    if (IsAmbientSoundPlaying()) return;
    int loop = WeatherKind == kWeatherRain   ? Data2::wtRain
               : WeatherKind == kWeatherSnow ? Data2::wtSnow
               : WeatherKind == kWeatherSand ? Data2::wtSandStorm
                                             : -1;
    if (loop < 0 || g->WeatherSounds[loop].SoundID == 0) return;
    PlayAmbientSound(g->WeatherSounds[loop].SoundID, ScaleVolume(g->WeatherSounds[loop].Volume, sfx), true, true, true);
}

}  // namespace GameData
