#include "combat/spell.h"

#include "definitions/spell_prototype.h"
#include "world/scenario.h"

namespace GameData {

// The spell's animation and sounds are the combat subsystem's. Until it stands, a spell keeps what
// it is given and runs one frame to its hit and its end, so that casts on the map finish.
TSpell::TSpell() = default;
TSpell::~TSpell() = default;

void TSpell::SetPrototype(const TSpellPrototype* prototype, int32_t volume) {
    Prototype = prototype;
    SoundVolume = volume;
}

void TSpell::Start(int32_t sourceX, int32_t sourceY, int32_t targetX, int32_t targetY) {
    SourceX = sourceX;
    SourceY = sourceY;
    TargetX = targetX;
    TargetY = targetY;
    Frame = 0;
    Hit = Finished = false;
    Started = true;
}

// Draws nothing: the stand-in has no pictures.
void TSpell::Draw(Platform::Surface*, int32_t, int32_t) {}

void TSpell::Step() {
    if (!Started || Finished) return;
    ++Frame;
    Hit = Frame == 1;
    Finished = Frame >= 2;
}

// A map spell's effect is the combat subsystem's too; the stand-in changes nothing.
void TScenario::ApplySpell(int32_t, int32_t, int32_t, int32_t) {}

}  // namespace GameData
