// The sample scenarios are built with the game's own world classes and written through the
// scenario's own SaveToStream. A MapBuilder holds one map while it is laid out: its ground plan
// (which the art draws into the background and thumbnail), heights and costs, and the scenario
// with its players, units, doodles, locations, groups and areas.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "registry.h"
#include "sample_art.h"
#include "sounds_catalog.h"
#include "world/city.h"
#include "world/doodle.h"
#include "world/group.h"
#include "world/location.h"
#include "world/scenario.h"

namespace MkData::Scenarios {

// The archive members that every sample scenario shares.
constexpr const char* kObjectSpritesMember = "objects.gfl";
constexpr const char* kPlayerSpritesMember = "players.gfl";
constexpr const char* kDoodlesMember = "doodles.txt";

// Unit kinds of the sample definitions (data/units.txt).
enum UnitKind : int32_t {
    ukKnight = 1,
    ukArcher = 2,
    ukMage = 3,
    ukWolf = 4,
    ukSkeleton = 5,
    ukDragon = 6,
    ukBoris = 7,  // hero
    ukVanda = 8,  // hero
};
// Heroes keep their IDs from mission to mission, below the IDs any scenario hands out.
constexpr int32_t kBorisID = 900;
constexpr int32_t kVandaID = 901;

// The object sprite list of the sample art, drawn once.
const Bytes& ObjectSprites();
// The doodle prototypes of the sample maps: one per object sprite of the art, ID = sprite ID.
Data::TDynamicArray<GameData::TDoodlePrototype> SampleDoodlePrototypes();

// Makes the unit definitions of the set the ones the world's units read.
void InstallDefinitions(const DataSet& set);

class MapBuilder {
public:
    MapBuilder(int width, int height, uint32_t seed);
    ~MapBuilder();

    int Width() const { return plan.width; }
    int Height() const { return plan.height; }
    bool On(int c, int r) const { return c >= 0 && r >= 0 && c < plan.width && r < plan.height; }
    // A cell where scenery may stand: on the map, on dry open ground, not taken by a place.
    bool IsFree(int c, int r) const;

    // Ground and relief (cells).
    void SetGround(int c, int r, Art::Ground g);
    int16_t& HeightAt(int c, int r) { return plan.heights[size_t(r) * size_t(plan.width) + size_t(c)]; }
    // Roads are cheap to walk; rivers are fords, slow to cross. Points are map pixels.
    void Road(std::vector<std::pair<int, int>> points, int width = 14);
    void River(std::vector<std::pair<int, int>> points, int width = 18);

    // Objects. Positions are cells; a doodle stands on the centre of its cell, moved by (dx, dy).
    GameData::TDoodle* Doodle(int32_t sprite, int c, int r, int dx = 0, int dy = 0);
    GameData::TPlayer* AddPlayer(uint8_t controller, uint8_t color, const std::string& name, int32_t gold);
    void SetRelation(int a, int b, uint8_t relation);  // both ways
    GameData::TUnit* Unit(int32_t kind, int16_t level = 1, int32_t id = 0);
    GameData::TGroup* Group(int player, int c, int r, std::vector<GameData::TUnit*> units, uint8_t facing = 0);
    // A place drawn by its picture doodle, with its cells (those of the picture) and its entry
    // cells (the row south of it).
    GameData::TBuilding* Building(const std::string& name, int32_t sprite, int c, int r);
    // The gate faces south, or north when asked.
    GameData::TCity* City(const std::string& name, int32_t sprite, int c, int r, uint8_t owner, int flagType,
                          bool gateNorth = false);
    GameData::TArea* Area(int c0, int r0, int c1, int r1, int32_t fightBackground = 0);
    void Briefing(const std::string& title, const std::string& text);

    // The scenario file and its background; background empty for none.
    struct Files {
        Bytes scenario, background;
    };
    Files Finish(const std::string& backgroundMember);

    // The file as the game writes it back after reading it: reading refreshes what the current
    // player sees and knows (its fog and the creatures it has seen), so a file is only read back
    // to the same bytes once it has been through the reader. The members are those of the
    // scenario archive that the file names.
    static Bytes ThroughTheReader(const Bytes& scenario, const std::map<std::string, Bytes>& members);

    Art::GroundPlan plan;
    std::unique_ptr<GameData::TScenario> scenario;

private:
    Art::GroundPlan ThumbNailPlan() const;
    void Line(const std::vector<std::pair<int, int>>& points, int width, bool river);
    void Take(int c, int r);
    std::vector<uint8_t> roadCells_, riverCells_, cityCells_, taken_;
};

}  // namespace MkData::Scenarios
