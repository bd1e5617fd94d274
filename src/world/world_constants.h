// Numbers the whole world shares: the kinds of map objects, camp states, who controls a player,
// the relation bytes between players, facings and the map's limits.
#pragma once

#include <cstdint>

namespace GameData {

// Map-object kinds: the int16 of every map object, also written before each object of a scenario
// file. A location (8) is never stored on its own.
constexpr int16_t kMapObjectNone = 0;
constexpr int16_t kMapObjectDoodle = 1;
constexpr int16_t kMapObjectGroup = 2;
constexpr int16_t kMapObjectBuilding = 3;
constexpr int16_t kMapObjectDrawing = 4;
constexpr int16_t kMapObjectCorpse = 5;
constexpr int16_t kMapObjectCity = 6;
constexpr int16_t kMapObjectAnimation = 7;
constexpr int16_t kMapObjectLocation = 8;
constexpr int16_t kMapObjectNaturalCorpse = 9;

// Draw layers: the default, cities, and the natural corpses that dying units leave.
constexpr int16_t kDefaultDrawLayer = 10;
constexpr int16_t kCityDrawLayer = 20;
constexpr int16_t kCorpseDrawLayer = 9;

// A group's camp: packed, unfolding, unfolded, folding.
constexpr int32_t kDeploymentPacked = 0;
constexpr int32_t kDeploymentUnfolding = 1;
constexpr int32_t kDeploymentCamp = 2;
constexpr int32_t kDeploymentFolding = 3;

// Who controls a player.
constexpr int32_t kControllerHuman = 0;
constexpr int32_t kControllerComputer = 1;
constexpr int32_t kControllerRemote = 2;

// Relation bytes of a player to another, and the two answers that are never stored.
constexpr int32_t kRelationNeutral = 0;
constexpr int32_t kRelationEnemy = 1;
constexpr int32_t kRelationFriend = 2;
constexpr int32_t kRelationSelf = 254;
constexpr int32_t kRelationNone = 255;

// A player index that names nobody (no owner; in a city: the city's owner).
constexpr uint8_t kNoPlayer = 255;
constexpr int kMaxPlayers = 5;
constexpr int kMinLoadedPlayers = 3;

// Facings, rows growing southwards; every neighbour search visits them in this order.
constexpr int kDirectionCount = 8;
constexpr int kDirSouth = 0;
constexpr int kDirSouthEast = 1;
constexpr int kDirEast = 2;
constexpr int kDirNorthEast = 3;
constexpr int kDirNorth = 4;
constexpr int kDirNorthWest = 5;
constexpr int kDirWest = 6;
constexpr int kDirSouthWest = 7;
constexpr int kDirColumnStep[kDirectionCount] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kDirRowStep[kDirectionCount] = {1, 1, 0, -1, -1, -1, 0, 1};

// Map size in cells: 1 to 128 each way, a multiple of 4.
constexpr int kMaxMapSide = 128;
constexpr int kMapSideMultiple = 4;

// A step cost at or above this is impassable everywhere.
constexpr int32_t kImpassableCost = 255;

// Units a group holds at most.
constexpr int kGroupSlots = 3;

}  // namespace GameData
