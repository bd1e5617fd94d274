// What the fight screen's files share of the arena and its units: the steps of the eight facings,
// the tile of a position, a unit's sprite of a set, a sprite's frame count, the effect volume and
// the clock reset after sprites have been loaded.
#pragma once

#include <cstdint>

#include "combat/fight_state.h"
#include "engine/dx_application.h"
#include "engine/sprite.h"
#include "screens/fight_dialog.h"
#include "services/game_settings.h"
#include "world/group.h"
#include "world/unit.h"

namespace Main::FightArena {

// The step of each facing (screen y grows downwards).
constexpr int32_t kStepX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int32_t kStepY[8] = {1, 1, 0, -1, -1, -1, 0, 1};

// Rounds down also for positions left of or above the arena.
inline int32_t TileOf(int32_t v) { return v >= 0 ? v / kFightTile : -((-v + kFightTile - 1) / kFightTile); }
inline bool AtTileCentre(int32_t v) { return ((v % kFightTile) + kFightTile) % kFightTile == kFightTile / 2; }

inline GameData::TScenario* ScenarioOf(const GameData::TFightState& fight) {
    if (fight.Attacker) return fight.Attacker->Scenario;
    return fight.Defender ? fight.Defender->Scenario : nullptr;
}

inline Gfx::TSprite* SetSprite(GameData::TUnit* unit, int set, int facing) {
    return unit ? unit->Sprites.Sets[set][facing & 7] : nullptr;
}

inline int32_t FramesOf(const Gfx::TSprite* sprite) { return sprite ? sprite->DrawableFrames() : 0; }

inline int32_t Sfx() { return GameSettings.SFXVolume; }

// The time spent loading sprites is not caught up in ticks.
inline void ResetClock() {
    if (DXApp::Application) DXApp::Application->ClockReset = true;
}

}  // namespace Main::FightArena
