// The world as the unit rules see it: the groups, cities and players of the unit's scenario, and
// the player's settings.
#include "world/services_unit_world.h"

#include "services/game_settings.h"
#include "world/city.h"
#include "world/group.h"
#include "world/player.h"
#include "world/scenario.h"
#include "world/unit.h"

namespace GameData {

// Answers through GetKind, AsGroup and AsCity, so a world that supplies only the basic questions
// gets this one answered from them. A unit without an owner, an owner of another kind and a cast
// that yields null end in null, which callers have to expect.
TPlayer* TUnitWorld::GetUnitPlayer(const TUnit& unit) {
    TMapObject* owner = unit.Owner;
    if (!owner) return nullptr;
    const int16_t kind = GetKind(*owner);
    if (kind == kMapObjectGroup)
        if (TGroup* group = AsGroup(*owner)) return GetGroupPlayer(*group);
    if (kind == kMapObjectCity)
        if (TCity* city = AsCity(*owner)) return GetCityUnitOwner(*city, unit);
    return nullptr;
}

// Asked in the order that lets most players go without the later questions.
bool TUnitWorld::IsScaledByDifficulty(TPlayer& player) {
    // The relation is the one this player holds towards player index 1, and the calls stop at the
    // first question that fails.
    return !IsStandAlone(player) && GetControllerType(player) == kControllerComputer &&
           GetRelation(player, 1) == kRelationEnemy;
}

namespace {

// Reads straight from the objects and the settings and keeps no data of its own, so one static
// instance can serve callers for different scenarios.
class TScenarioWorld final : public TUnitWorld {
public:
    int16_t GetKind(const TMapObject& object) override { return object.Kind; }
    // Kind is the proof for the static_cast: an object whose Kind does not match its real type
    // would be cast wrongly here.
    TGroup* AsGroup(TMapObject& object) override {
        return object.Kind == kMapObjectGroup ? static_cast<TGroup*>(&object) : nullptr;
    }
    TCity* AsCity(TMapObject& object) override {
        return object.Kind == kMapObjectCity ? static_cast<TCity*>(&object) : nullptr;
    }
    TPlayer* GetGroupPlayer(TGroup& group) override { return group.GetPlayer(); }
    int32_t GetDeploymentState(TGroup& group) override { return group.DeploymentState; }
    // Packs the filled slots to the front in slot order: slots A, empty, B give units[0] = A,
    // units[1] = B and a result of 2. Entries from the result onwards are left as they were, so
    // callers must not read them.
    int GetGroupUnits(TGroup& group, TUnit* units[3]) override {
        int n = 0;
        for (TUnit* u : group.Units)
            if (u) units[n++] = u;
        return n;
    }
    TPlayer* GetCityUnitOwner(TCity& city, const TUnit& unit) override { return city.GetUnitOwner(&unit); }
    bool IsUnitForHire(TCity& city, const TUnit& unit) override { return city.IsUnitForHire(&unit); }
    bool HasNoScreen(TCity& city) override { return city.NoScreen != 0; }
    int32_t GetControllerType(TPlayer& player) override { return player.Controller; }
    // The player's own relation rule, so that there is one.
    int32_t GetRelation(TPlayer& player, int32_t otherIndex) override {
        return player.GetRelation(player.PlayerAt(otherIndex));
    }
    // A player without a scenario counts as stand-alone, which also keeps the Difficulty scaling
    // away from it.
    bool IsStandAlone(TPlayer& player) override { return !player.Scenario || player.Scenario->StandAlone != 0; }
    // The cap is the low byte of MissionLimits: 0x0305 gives 5.
    int32_t GetLevelCap(TPlayer& player) override { return player.Scenario ? player.Scenario->MissionLimits & 0xFF : 0; }
    int32_t GetDifficulty() override { return Main::GameSettings.Difficulty; }
    // The same decision as the base class version, with direct casts in place of the virtual
    // steps. A change to one has to be made in the other, or an installed world and this one will
    // disagree.
    TPlayer* GetUnitPlayer(const TUnit& unit) override {
        TMapObject* owner = unit.Owner;
        if (!owner) return nullptr;
        if (owner->Kind == kMapObjectGroup) return static_cast<TGroup*>(owner)->GetPlayer();
        if (owner->Kind == kMapObjectCity) return static_cast<TCity*>(owner)->GetUnitOwner(&unit);
        return nullptr;
    }
    bool IsScaledByDifficulty(TPlayer& player) override {
        return !IsStandAlone(player) && GetControllerType(player) == kControllerComputer &&
               GetRelation(player, 1) == kRelationEnemy;
    }
    // The scenario is reached through the owner, so a unit without one is left alone. Callers must
    // not use the unit after a removal.
    void RemoveFromScenario(TUnit& unit) override {
        TScenario* scenario = unit.Owner ? unit.Owner->Scenario : nullptr;
        // Only a unit of the scenario's own list leaves it; a copy (the fight planner's) is not ours.
        if (scenario && scenario->Units.FindByID(unit.ID) == &unit) scenario->RemoveUnit(&unit, true, true);
    }
};

TScenarioWorld scenarioWorld;
// Null means that scenarioWorld answers.
TUnitWorld* installed = nullptr;

}  // namespace

TUnitWorld& UnitWorld() { return installed ? *installed : scenarioWorld; }

// The class of scenarioWorld is final and its type is known here, so the second call can be bound
// directly; only an installed world needs the virtual call.
TPlayer* UnitPlayerInWorld(const TUnit& unit) {
    return installed ? installed->GetUnitPlayer(unit) : scenarioWorld.GetUnitPlayer(unit);
}

bool IsScaledByDifficultyInWorld(TPlayer& player) {
    return installed ? installed->IsScaledByDifficulty(player) : scenarioWorld.IsScaledByDifficulty(player);
}
// Only the pointer is kept, so the caller must set another world or nullptr before destroying this
// one.
void SetUnitWorld(TUnitWorld* world) { installed = world; }

}  // namespace GameData
