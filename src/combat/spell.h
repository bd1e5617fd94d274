// TSpell: one spell being cast, as the player sees it: cast, travel and impact phases counted in
// frames, the frame at which it hits, and its sounds. The world prepares it for a casting group,
// steps and draws it while it runs.
#pragma once

#include <cstdint>

#include "foundation/data_object.h"

namespace Platform {
class Surface;
}

namespace GameData {

class TScenario;
struct TSpellPrototype;

class TSpell : public Data::TDataObject {
public:
    TSpell();
    ~TSpell() override;

    const TSpellPrototype* Prototype = nullptr;
    uint32_t Frame = 0;
    int32_t SourceX = 0, SourceY = 0;
    int32_t TargetX = 0, TargetY = 0;
    bool Hit = false;
    bool Finished = false;
    int32_t SoundVolume = 0;
    bool Started = false;
    TScenario* Scenario = nullptr;
    int32_t CasterID = 0;
    int32_t TargetColumn = 0, TargetRow = 0;

    void SetPrototype(const TSpellPrototype* prototype, int32_t volume);
    void Start(int32_t sourceX, int32_t sourceY, int32_t targetX, int32_t targetY);
    void Step();
    void Draw(Platform::Surface* surface, int32_t offsetX, int32_t offsetY);
};

}  // namespace GameData
