// What the unit rules need of the world around a unit: its owning group or city, the player that
// owns it, that player's scenario and the game settings. The built-in world answers from the
// unit's scenario and the settings; tests may install a world of their own with SetUnitWorld.
#pragma once

#include <cstdint>

#include "world/world_constants.h"

namespace GameData {

class TMapObject;
class TGroup;
class TCity;
class TPlayer;
class TUnit;

class TUnitWorld {
public:
    virtual ~TUnitWorld() = default;

    // Map objects.
    virtual int16_t GetKind(const TMapObject& object) = 0;
    virtual TGroup* AsGroup(TMapObject& object) = 0;
    virtual TCity* AsCity(TMapObject& object) = 0;

    // Groups: their player, camp state and units (at most three).
    virtual TPlayer* GetGroupPlayer(TGroup& group) = 0;
    virtual int32_t GetDeploymentState(TGroup& group) = 0;
    virtual int GetGroupUnits(TGroup& group, TUnit* units[3]) = 0;

    // Cities: the player a unit inside follows (the owner index, 255 standing for the city's
    // owner), whether it is offered for hire, and whether the city has no screen.
    virtual TPlayer* GetCityUnitOwner(TCity& city, const TUnit& unit) = 0;
    virtual bool IsUnitForHire(TCity& city, const TUnit& unit) = 0;
    virtual bool HasNoScreen(TCity& city) = 0;

    // Players and their scenario.
    virtual int32_t GetControllerType(TPlayer& player) = 0;
    virtual int32_t GetRelation(TPlayer& player, int32_t otherIndex) = 0;
    virtual bool IsStandAlone(TPlayer& player) = 0;
    // The scenario's level cap, 0 for none.
    virtual int32_t GetLevelCap(TPlayer& player) = 0;

    // The Difficulty setting, 0 .. 2.
    virtual int32_t GetDifficulty() = 0;

    // Questions the rules ask many times a cast, each answered from the ones above; the built-in
    // world answers them in one call.
    // The unit's player: its group's, or the one it follows in its city; null for neither.
    virtual TPlayer* GetUnitPlayer(const TUnit& unit);
    // A computer player hostile to player 1 in a scenario that is not stand-alone, whose values
    // the Difficulty setting scales.
    virtual bool IsScaledByDifficulty(TPlayer& player);

    // A unit that existed for one fight only leaves its group and the scenario, which deletes it.
    virtual void RemoveFromScenario(TUnit& unit) = 0;
};

// The installed world, or the built-in one of the scenario.
TUnitWorld& UnitWorld();
// UnitWorld().GetUnitPlayer(unit) and UnitWorld().IsScaledByDifficulty(player), without a call
// through the world's table when the built-in world answers.
TPlayer* UnitPlayerInWorld(const TUnit& unit);
bool IsScaledByDifficultyInWorld(TPlayer& player);
// Installs a world; nullptr goes back to the built-in one. The world is not owned.
void SetUnitWorld(TUnitWorld* world);

}  // namespace GameData
