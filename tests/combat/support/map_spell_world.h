// A small map for the map-spell tests: the fight tests' definitions and players on a 12 x 10 map of
// flat ground with fog for every player, groups placed on cells, map spell definitions made to
// order, a spell sprite list of known frame counts and a listener for the spells' sounds.
#pragma once

#include <memory>
#include <vector>

#include "world/map_spells.h"
#include "world/spell.h"
#include "common/sound_listener.h"
#include "engine/sprite_list.h"
#include "support/fight_world.h"
#include "world/fog.h"

namespace FightTest {

constexpr int kMapWidth = 12, kMapHeight = 10;

// Sprite IDs of the test list: frames = ID % 100 (cast 204: 4 frames, travel 303: 3, impact 405: 5).
constexpr int32_t kCastSprite = 204, kTravelSprite = 303, kImpactSprite = 405;

class MapSpellWorld : public FightWorld {
protected:
    Gfx::TSpriteList spellSprites;
    // What the spells played.
    TestSupport::SoundListener sounds;

    void SetUp() override;
    void TearDown() override;

    // A group of fresh units of the given numbers (and kinds) on a cell, added to the map.
    GameData::TGroup* GroupAt(int column, int row, int player, std::vector<Numbers> members,
                              std::vector<int32_t> kinds = {});
    // The human's group whose first unit casts: selected, its player's turn.
    GameData::TGroup* CasterAt(int column, int row, const Numbers& n = {});
    // A map spell definition (class 1) with the given parameters; its bit is not taught.
    GameData::TSpellPrototype& MapSpell(int16_t id, std::vector<int16_t> params = {}, int16_t level = 1,
                                        int16_t type = GameData::stOffensive,
                                        int32_t targets = GameData::stgEnemies | GameData::stgFriends);
    // The first unit of the selected group casts it at the cell.
    void Cast(int16_t id, int column, int row) { scenario->ApplySpell(0, id, column, row); }
    void SetFog(int player, int column, int row, uint8_t value) {
        Player(player)->Fog->Cells[size_t(row * kMapWidth + column)] = value;
    }
    void FogAll(int player, uint8_t value) { Player(player)->Fog->Cells.assign(size_t(kMapWidth * kMapHeight), value); }
    void SetCost(int column, int row, uint8_t cost) {
        scenario->Costs[size_t(row * kMapWidth + column)] = cost;
    }
    GameData::TUnit* Caster() { return scenario->GetCurrentPlayer()->GetActiveGroup()->Units[0]; }
    // Gives a unit the ability of that number (45 .. 48: immune to spells up to a level).
    static void GiveAbility(GameData::TUnit* unit, int32_t skill);
    static void Wound(GameData::TUnit* unit, int32_t points);
};

}  // namespace FightTest
