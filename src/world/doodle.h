// Doodles: the scenery of the map. A doodle shows a sprite of the scenario's object sprite list as
// its prototype defines it, may animate, may raise the ground or its movement cost under it, and
// may play an ambient sound that fades with the distance from the view's centre.
#pragma once

#include <cstdint>

#include "foundation/containers.h"
#include "world/map_object.h"

namespace GameData {

// Animation modes.
constexpr int16_t kDoodleStill = 0;
constexpr int16_t kDoodleLoop = 1;
constexpr int16_t kDoodleRandomStart = 2;
// Footprint modes.
constexpr int16_t kFootprintOwnCell = 1;
constexpr int16_t kFootprintSpriteCells = 2;

constexpr int kDoodleNameSize = 80;

// One entry of the scenario's doodle prototype table (a token table of 12 tokens per record).
struct TDoodlePrototype {
    int32_t ID;
    int32_t SpriteID;
    int16_t Chance;
    int16_t AnimationMode;
    int16_t TicksPerFrame;
    int16_t FootprintMode;
    int16_t Height;
    int16_t MovementCost;
    int16_t DrawLayer;
    int32_t SoundID;
    int32_t SoundVolume;
    char Name[kDoodleNameSize];
    uint8_t Loaded;  // 1 once the record has been read
};

// The prototype table: a token table of a count and 12 tokens per record (a name of at most 79
// characters last). The writer spells it so that the reader gives the same records back.
void ReadDoodlePrototypes(Platform::Stream& stream, Data::TDynamicArray<TDoodlePrototype>& table);
void WriteDoodlePrototypes(Platform::Stream& stream, const Data::TDynamicArray<TDoodlePrototype>& table);

class TDoodle : public TMapObject {
public:
    explicit TDoodle(TScenario* scenario);
    ~TDoodle() override;

    const TDoodlePrototype* Prototype = nullptr;  // an entry of the scenario's table; not owned
    int16_t Chance = 0;
    uint8_t Enabled = 1;
    int32_t Frame = 0;
    int32_t TickCounter = 0;
    Gfx::TSprite* Sprite = nullptr;  // held with a reference of the object sprite list
    int32_t SoundTrack = -1;

    void LoadFromStream(Platform::Stream& stream) override;
    void SaveToStream(Platform::Stream& stream) const override;
    void Clear() override;
    Gfx::TSprite* GetSprite() const override;
    int32_t GetFrame() const override;
    void ApplyToMap() override;
    void Tick() override;

    void SetPrototype(const TDoodlePrototype* prototype);
    void LoadSprite();
    void ReleaseSprite();
    void PickRandomStartFrame();
    void UpdateSound();
    void StopSound();
};

}  // namespace GameData
