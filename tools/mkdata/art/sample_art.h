// The pictures of the sample data that other steps of the tool place or pack: the sprite IDs of
// the scenario's object and player sprite lists, the map's ground picture, and the interface
// positions of the map's marks. The scenario writer names sprites only through this header.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/sprite.h"
#include "registry.h"

namespace MkData::Art {

// ---------------------------------------------------------------------------------------------
// Object sprite list: doodles and animations of a scenario ("GFXL", a member of the scenario
// archive). Every sprite is a 16-bit keyed sprite unless said otherwise. The hot spot of a plant,
// rock or figure lies at its foot; that of a building or town at the centre of the bottom row of
// cells it stands on, so that a doodle placed at a cell centre (40c + 20, 40r + 20) stands on
// that cell and the draw order (by y) lets what stands further south overlap what stands behind.
// ---------------------------------------------------------------------------------------------
constexpr uint32_t kObjectSpriteListID = 30;

enum ObjectSprite : int32_t {
    // Plants, one frame.
    osOakTree = 100,
    osPineTree = 101,
    osBirchTree = 102,
    osDeadTree = 103,
    osBush = 104,
    osReeds = 105,
    osPineGrove = 106,  // three pines on one cell, for the edges of a forest
    // Rocks, one frame.
    osBoulder = 120,
    osStones = 121,  // a scatter of small stones, flat (draw layer below the groups)
    osCrag = 122,    // a tall rock for a ridge, two cells wide
    // Buildings a group can visit (their cells are a TBuilding), one frame unless said.
    osWatchtower = 140,
    osShrine = 141,
    osMine = 142,
    osFarmhouse = 143,
    osRuin = 144,
    osWindmill = 145,  // 8 frames of turning sails over a base picture (frame composition 2)
    // Towns: the picture of a city's cells (a city draws no picture of its own).
    osTown = 160,     // a walled town on 3 x 3 cells
    osCastle = 161,   // a castle with four towers on 4 x 3 cells
    osVillage = 162,  // a few houses without walls on 3 x 2 cells
    // Animated doodles.
    osCampfire = 180,   // 6 frames, for animation mode 1 (a loop)
    osMagicStone = 181, // 8 frames of a glow that starts now and then (mode 2); blended, alpha mixed
    // One-shot animations (TAnimation).
    osSmokePuff = 200,  // 10 frames, blended
    osSparkles = 201,   // 12 frames, blended, premultiplied
};

// Where a doodle sprite stands and what a doodle prototype made for it would suggest. The
// scenario writer builds its doodle table from these (its own choices may differ).
struct DoodleArt {
    int32_t sprite;            // ObjectSprite
    const char* name;          // the prototype's name, UTF-8 Slovak
    int16_t animationMode;     // 0 none, 1 loop, 2 now and then
    int16_t ticksPerFrame;
    int16_t chance;            // the start chance of mode 2
    int16_t footprint;         // 1 own cell, 2 cells under the sprite, 0 none
    int16_t height;            // added to the cells it stands on
    int16_t cost;              // added movement cost; 255 makes them impassable
    int16_t drawLayer;         // 5 lies under the groups (stones, reeds), 10 stands among them
    // Cells the picture covers, around the cell of the hot spot: columns -left .. +right, rows
    // -up .. 0.
    int cellsLeft, cellsRight, cellsUp;
};
const std::vector<DoodleArt>& SampleDoodleArt();

// Points on a town picture, relative to its hot spot, where the city's flags fly (the tops of
// its towers): the city's TFlagInfo x, y are the town doodle's position plus these.
struct FlagSpot {
    int dx, dy;
};
std::vector<FlagSpot> TownFlagSpots(int32_t townSprite);

// The object sprite list record ("GFXL") with every sprite above.
Bytes ObjectSpriteList();

// ---------------------------------------------------------------------------------------------
// Player sprite list of a scenario ("GFXL" in the scenario archive): the players' pictures, city
// screen pictures, merchant portraits and fight backgrounds.
// ---------------------------------------------------------------------------------------------
constexpr uint32_t kPlayerSpriteListID = 31;

enum PlayerSprite : int32_t {
    psPlayerPicture = 1,       // 1 .. 5: a coat of arms in player colour 0 .. 4, 64 x 64
    psCityScreen = 100,        // 100 town, 101 castle, 102 village: 800 x 600
    psMerchantPortrait = 200,  // 200 + slot: innkeeper, mage, battle master, herbalist, two custom; 100 x 100
    psFightBackground = 300,   // 300 meadow, 301 forest, 302 town walls, 303 snow: 800 x 600
    psCityFightBackground = 310,  // a city's own: 310 town square, 311 castle courtyard, 312 village green
};
constexpr int kCityScreenPictures = 3;
constexpr int kMerchantPortraits = 6;
constexpr int kFightBackgrounds = 4;
constexpr int kCityFightBackgrounds = 3;

Bytes PlayerSpriteList();

// ---------------------------------------------------------------------------------------------
// The ground of a map: the picture under every object, cut into the 160 x 160 tiles of the
// scenario's background ("BCKG", written by the scenario's own writer) and shrunk into its
// thumbnail. The picture follows the cells' ground and heights, so what the rules see (heights,
// water, roads) is what the player sees; tiles join without seams because the picture is drawn
// as one.
// ---------------------------------------------------------------------------------------------
enum Ground : uint8_t {
    grGrass = 0,
    grMeadow = 1,   // grass with flowers
    grForest = 2,   // dark forest floor, for cells under trees
    grDirt = 3,
    grSand = 4,
    grSnow = 5,
    grRock = 6,     // bare rock; steep slopes show rock by themselves
    grShallows = 7, // fordable water
    grWater = 8,    // deep water
    grPaving = 9,   // town squares and streets
};

// A road or river drawn over the ground along a line of map pixels.
struct GroundLine {
    std::vector<std::pair<int, int>> points;  // map pixels
    int width = 16;                           // pixels
    bool river = false;                       // water, else a dirt road
};

struct GroundPlan {
    int width = 0, height = 0;    // cells, multiples of 4
    std::vector<uint8_t> ground;  // Ground per cell, row by row
    std::vector<int16_t> heights; // the scenario's saved height layer, row by row
    std::vector<GroundLine> lines;
    uint32_t seed = 1;            // varies the texture between maps
};

// The background's tiles: (width / 4) x (height / 4) opaque 16-bit sprites of 160 x 160 pixels,
// one frame each, row by row from the top, each row from the left.
std::vector<std::unique_ptr<Gfx::TSprite>> BackgroundTiles(const GroundPlan& plan);
// The whole ground picture shrunk into a w x h opaque 16-bit sprite (the scenario thumbnail).
std::unique_ptr<Gfx::TSprite> GroundThumbnail(const GroundPlan& plan, int w, int h);

// ---------------------------------------------------------------------------------------------
// Interface sprites of the map (positions of the interface sprite table, which holds ID =
// position + 1 in the sample set).
// ---------------------------------------------------------------------------------------------
constexpr int kSelectionCornerSprites = 1;  // 1 .. 4: top-left, top-right, bottom-left, bottom-right
constexpr int kGroundMarkerSprites = 5;     // 5 + player colour: 4 frames of a pulsing ring, 48 x 24
constexpr int kFogShadeTiles = 10;          // 10 + mask of visible cells: half-dark edges, 40 x 40
constexpr int kFogBlackTiles = 522;         // 10 + 0x200 + mask of explored cells: black edges
constexpr int kCampSprites = 1034;          // 1034 + variant: the unfolded camp
constexpr int kCampAnimations = 1039;       // 1039 + variant: the camp unfolding, 6 frames
constexpr int kMinimapPanel = 1053;
// The map screen's panels (the game names these by role only; the sample set puts them here).
constexpr int kPathArrows = 1044;           // reachable, too far to attack, beyond this turn
constexpr int kPadBackground = 1047;
constexpr int kOwnerFrames = 1048;          // + player index 0 .. 4
constexpr int kUnitPanels = 1054;           // + side 0 .. 2
constexpr int kGaugeGroove = 1057;
constexpr int kGauges = 1058;               // health, action points, mana, experience
constexpr int kDeathOverlay = 1062;
constexpr int kDimmingOverlay = 1063;
constexpr int kPlainPortraitFrame = 1064;
constexpr int kHighlightOverlay = 1065;
constexpr int kSpellBookButtons = 1066;     // disabled, enabled
constexpr int kPadIcons = 1068;             // seven pairs: disabled, enabled
constexpr int kCityFlagSprites = 1112;      // 1112 + 5 * type + owner colour: 4 types, 6 frames each
// The overlay picture of weather kind 4 (a mist drawn stretched over the view). The game names no
// position for it; the sample set puts it here.
constexpr int kWeatherOverlaySprite = 1141;

}  // namespace MkData::Art
