// Fight orders as another machine sends them: three orders of four words per side, whatever
// the words hold. Every order that reaches the fight must be one the fight can carry out, and
// a round on them must run without touching anything outside the six slots.
#include <cstdint>
#include <cstring>
#include <memory>

#include "../tests/combat/support/fight_definitions.h"
#include "ai/ai_handler_maker.h"
#include "combat/fight_state.h"
#include "foundation/random.h"
#include "world/group.h"
#include "world/player.h"
#include "world/scenario.h"
#include "world/unit.h"
#include "world/unit_globals.h"

namespace {

using namespace GameData;

// A spell of each target kind, and numbers that change orders and groups.
struct Definitions : FightSupport::TFightDefinitions {
    Definitions() : TFightDefinitions(3, 30, 40, 12, 10, 6, 3) {
        const int16_t ids[] = {65, 76, 88, 94, 120, 122, 124};
        const int32_t targets[] = {stgFriends, stgEnemies, stgEnemies | stgFriends, stgEnemies, stgCaster, stgEnemies,
                                   stgEnemies};
        // Spell 88 (i = 2) gets the mask for both sides and 1 + 2 % 3 = 3 for both numbers. The
        // two arrays are matched by index and must stay equally long.
        for (int i = 0; i < 7; ++i) {
            TSpellPrototype& sp = AddSpell(ids[i], int16_t(1 + i % 3), int16_t(1 + i % 3), targets[i]);
            for (int16_t& v : sp.Params) v = 100;
        }
    }
};

// Takes bytes past the end of the input as zero: with size 6, word 1 gets bytes 4 and 5 and two
// zeros, and word 2 is 0. Short inputs therefore still give a full set of orders.
int32_t Word(const uint8_t* data, size_t size, size_t index) {
    uint8_t bytes[4] = {};
    for (size_t i = 0; i < 4; ++i)
        if (index * 4 + i < size) bytes[i] = data[index * 4 + i];
    int32_t word;
    std::memcpy(&word, bytes, 4);
    return word;
}

// An empty order must hold -1 as both spell and target. Any other kind needs a unit in its target
// slot; an attack must cross sides, a defence must stay on its own, and neither may name a spell.
// A spell order needs only a known prototype, as the side of its target is not compared here.
bool IsCarriedOut(const TFightState& fight, int slot) {
    const TFightOrder& o = fight.Orders[slot];
    if (o.Kind == foNone) return o.SpellID == -1 && o.Target == -1;
    if (!fight.HasUnit(o.Target)) return false;
    switch (o.Kind) {
        case foAttack: return !SameFightSide(slot, o.Target) && o.SpellID == -1;
        case foDefend: return SameFightSide(slot, o.Target) && o.SpellID == -1;
        case foSpell: return FindSpellPrototype(o.SpellID) != nullptr;
        default: return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Definitions definitions;
    if (size < 1) return 0;
    // Seeded anew for each input, so that the same bytes replay the same fight.
    Base::SeedRandom(Base::GameRandom, 5);
    auto scenario = std::make_unique<TScenario>(0, AIHandler::MakeAIHandler);
    for (int i = 0; i < 3; ++i) scenario->Players.Add(new TPlayer(scenario.get()));
    // Each side gets one to three units: a first byte of 5 gives 1 + 2 = 3 and 1 + 1 = 2.
    int counts[2] = {1 + data[0] % 3, 1 + (data[0] / 3) % 3};
    TGroup* groups[2];
    for (int side = 0; side < 2; ++side) {
        groups[side] = new TGroup(scenario.get());
        groups[side]->PlayerIndex = uint8_t(side + 1);
        scenario->Objects.Add(groups[side]);
        for (int i = 0; i < counts[side]; ++i) {
            auto* unit = new TUnit;
            unit->InitFromPrototype(definitions.units[0]);
            scenario->RegisterUnit(unit, true);
            groups[side]->AddUnit(unit, false, false, false);
        }
    }
    TFightState fight;
    fight.SetGroups(groups[0], groups[1]);
    const uint8_t* words = data + 1;
    size_t wordBytes = size - 1;
    for (int side = 0; side < 2; ++side) {
        TFightOrder orders[kFightSideSlots];
        for (int i = 0; i < kFightSideSlots; ++i) {
            int32_t w[kFightOrderWords];
            // Twelve words per side: side 1, order 2, word 3 is word 12 + 8 + 3 = 23, the last of
            // 24.
            for (int k = 0; k < kFightOrderWords; ++k) w[k] = Word(words, wordBytes, size_t(side * 12 + i * 4 + k));
            orders[i] = DecodeFightOrder(w);
        }
        fight.SetSideOrders(side, orders);
    }
    // Checked before the first round, while the orders are still as SetSideOrders left them.
    for (int slot = 0; slot < kFightSlots; ++slot) {
        if (!IsCarriedOut(fight, slot)) __builtin_trap();
        if (fight.Orders[slot].Present != fight.HasUnit(slot)) __builtin_trap();
    }
    for (int round = 0; round < 4 && fight.ResolveRound(); ++round) {
    }
    fight.EndCombatEffects();
    return 0;
}
