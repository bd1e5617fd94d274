// The sample scenarios: the three missions of the sample campaign, a stand-alone map, a map for
// two to four players over the network, a border where two sides fight over each other's village
// and a 128 x 128 map for the benchmarks. Each is laid out
// here, built with the world's classes and written by the scenario's own writer; the pictures
// come from the sample art.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "definitions/game_definitions_tables.h"
#include "engine/pixel_rows.h"
#include "image_file.h"
#include "platform/bitmap.h"
#include "platform/pixel_format.h"
#include "definitions_tables.h"
#include "foundation/random.h"
#include "platform/random.h"
#include "platform/stream.h"
#include "sample_ai.h"
#include "sample_scripts.h"
#include "scenario_builder.h"
#include "sounds_catalog.h"
#include "world/player.h"
#include "world/unit_globals.h"

namespace MkData::Scenarios {

using namespace GameData;
using namespace Art;

namespace {

// One texture seed for every map: the ground textures are built once.
constexpr uint32_t kGroundSeed = 7;

// A small deterministic generator for the layouts (the game's own generator stays untouched).
struct Dice {
    uint32_t state;
    explicit Dice(uint32_t seed) : state(seed * 2654435761u + 1) {}
    int operator()(int n) {
        state = state * 1664525u + 1013904223u;
        return int((state >> 8) % uint32_t(n));
    }
};

// Shapes of ground and relief.

// Trees over a rectangle, on forest floor (or on the ground that is there, in snow).
void Forest(MapBuilder& m, Dice& dice, int c0, int r0, int c1, int r1, int every = 2, bool floor = true) {
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            if (!m.On(c, r)) continue;
            if (!m.IsFree(c, r)) continue;
            if (floor) m.SetGround(c, r, grForest);
            if (dice(every) != 0) continue;
            int kind = dice(5);
            int32_t sprite = kind == 0 ? osPineGrove : kind < 3 ? osPineTree : kind == 3 ? osOakTree : osBirchTree;
            m.Doodle(sprite, c, r, dice(13) - 6, dice(9) - 4);
        }
}

void Lake(MapBuilder& m, Dice& dice, float cx, float cy, float rx, float ry, bool reeds = true,
          Ground shore = grSand) {
    for (int r = int(cy - ry - 2); r <= int(cy + ry + 2); ++r)
        for (int c = int(cx - rx - 2); c <= int(cx + rx + 2); ++c) {
            float d = std::hypot((float(c) - cx) / rx, (float(r) - cy) / ry);
            if (d < 0.75f)
                m.SetGround(c, r, grWater);
            else if (d < 1.0f)
                m.SetGround(c, r, grShallows);
            else if (d < 1.25f) {
                m.SetGround(c, r, shore);
                if (reeds && m.IsFree(c, r) && dice(5) == 0) m.Doodle(osReeds, c, r, dice(11) - 5, dice(7) - 3);
            }
        }
}

// A ridge along a line of cells: heights rise 7 a cell to its crest (steep but climbable), rock
// and snow on the heights, crags along the crest except where a pass crosses it.
void Ridge(MapBuilder& m, Dice& dice, float c0, float r0, float c1, float r1, int crest, float passAt) {
    float dc = c1 - c0, dr = r1 - r0, length = std::hypot(dc, dr);
    for (int r = 0; r < m.Height(); ++r)
        for (int c = 0; c < m.Width(); ++c) {
            float t = ((float(c) - c0) * dc + (float(r) - r0) * dr) / (length * length);
            if (t < -0.05f || t > 1.05f) continue;
            // The flanks wander, so the ridge does not run like a ruled line.
            float across = std::fabs((float(c) - c0) * dr - (float(r) - r0) * dc) / length +
                           1.3f * std::sin(t * 19.0f + c0) + 0.7f * std::sin(t * 41.0f + r0);
            across = std::max(0.0f, across);
            float top = float(crest) * std::min(1.0f, std::min(t + 0.05f, 1.05f - t) * 6);
            if (std::fabs(t - passAt) < 0.06f) top *= 0.45f;  // the pass
            int h = int(std::max(0.0f, top - 7 * across));
            if (h <= m.HeightAt(c, r)) continue;
            m.HeightAt(c, r) = int16_t(h);
            if (h > 38)
                m.SetGround(c, r, grSnow);
            else if (h > 22)
                m.SetGround(c, r, grRock);
            bool crestCell = h > crest - 8 && std::fabs(t - passAt) > 0.08f && t > 0.02f && t < 0.98f;
            if (crestCell && dice(2) == 0) m.Doodle(osCrag, c, r, dice(11) - 5, dice(9) - 4);
            else if (h > 20 && m.IsFree(c, r) && dice(9) == 0) m.Doodle(dice(2) ? osBoulder : osStones, c, r, dice(9) - 4, dice(7) - 3);
        }
}

void Hill(MapBuilder& m, float cx, float cy, float radius, int top) {
    for (int r = 0; r < m.Height(); ++r)
        for (int c = 0; c < m.Width(); ++c) {
            int h = int(float(top) - float(top) * std::hypot(float(c) - cx, float(r) - cy) / radius);
            if (h > m.HeightAt(c, r)) m.HeightAt(c, r) = int16_t(h);
        }
}

void Scatter(MapBuilder& m, Dice& dice, int count, int c0, int r0, int c1, int r1) {
    const int32_t kinds[] = {osOakTree, osBirchTree, osBush, osBush, osStones, osBoulder, osDeadTree};
    for (int i = 0; i < count; ++i) {
        int c = c0 + dice(c1 - c0 + 1), r = r0 + dice(r1 - r0 + 1);
        if (m.IsFree(c, r)) m.Doodle(kinds[dice(7)], c, r, dice(11) - 5, dice(9) - 4);
    }
}

// The players most maps share: the neutral side, the human and a hostile computer player.
void ThreePlayers(MapBuilder& m, const char* human, const char* enemy, int32_t gold) {
    m.AddPlayer(kControllerComputer, 0, "Divočina", 0);
    m.AddPlayer(kControllerHuman, 1, human, gold);
    m.AddPlayer(kControllerComputer, 2, enemy, gold);
    m.SetRelation(1, 2, kRelationEnemy);
}

// The wild side of a campaign mission (the ruin's dead, the wolves) fights the player: its
// groups guard their places and can be attacked.
void HostileWilds(MapBuilder& m) { m.SetRelation(0, 1, kRelationEnemy); }

void Sounds(TScenario& s, std::initializer_list<int32_t> ambience) {
    for (int32_t id : ambience) s.BackgroundSounds.Add(id);
    s.MapMusic = kScenarioMusicIDs[0];
    s.FightMusic = kScenarioMusicIDs[1];
    s.FightMusic2 = kScenarioMusicIDs[2];
    s.FightBackgrounds.Add(psFightBackground);
    s.FightBackgrounds.Add(psFightBackground + 1);
}

void Arrival(MapBuilder& m, int player, int c0, int r0, int c1, int r1) {
    TArea& a = *m.scenario->Players[player]->ArrivalArea;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) a.AddCell(c, r);
}

// Where `mkdata scenario-preview` draws the maps; empty while the set is written.
std::string previewFolder;

// The map as built: its ground, its objects in draw order, and a ring in the owner's colour where
// a group stands (the units' figures belong to the game definitions, not to the scenario).
void DrawPreview(MapBuilder& m, const std::string& path) {
    const int w = m.Width() * 40, h = m.Height() * 40;
    Platform::Bitmap map(w, h);
    auto tiles = BackgroundTiles(m.plan);
    for (int ty = 0; ty < m.Height() / 4; ++ty)
        for (int tx = 0; tx < m.Width() / 4; ++tx)
            tiles[size_t(ty * (m.Width() / 4) + tx)]->DrawToBitmap(map, 0, tx * 160, ty * 160, nullptr);
    const uint32_t colors[5] = {0x808080, 0x2050FF, 0xE02020, 0x20C040, 0xF0E020};
    Platform::TRect all{0, 0, w, h};
    for (TMapObject* o : m.scenario->Objects) {
        if (o->Kind != kMapObjectGroup) {
            o->DrawOnBitmap(map, 0, all, 0);
            continue;
        }
        auto* g = static_cast<TGroup*>(o);
        uint16_t color = Gfx::PackRGB565(colors[g->PlayerIndex < 5 ? g->PlayerIndex : 0]);
        for (int a = 0; a < 360; a += 2)
            for (int t = 0; t < 3; ++t) {
                int x = g->X + int(std::lround((13 - t) * std::cos(a * M_PI / 180)));
                int y = g->Y + int(std::lround((13 - t) * std::sin(a * M_PI / 180)));
                if (x >= 0 && y >= 0 && x < w && y < h) map.SetPixel(x, y, color);
            }
    }
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.at(x, y) = 0xFF000000 | Platform::UnpackRGB565Pixel(uint16_t(map.GetPixel(x, y)));
    SaveImage(image, path);
    std::printf("%s\n", path.c_str());
}

// Units of a city, following the city's owner: its defenders, its garrison and those for hire.
void Station(TCity& city, int slot, TUnit* unit) {
    city.DefenderSlots[slot] = unit;
    unit->Owner = &city;
    unit->OwnerIndex = kNoPlayer;
}

void Garrison(TCity& city, TUnit* unit) {
    city.UnitsInside.Add(unit);
    unit->Owner = &city;
    unit->OwnerIndex = kNoPlayer;
}

void ForHire(TCity& city, TUnit* unit) {
    city.UnitsForHire.Add(unit);
    unit->Owner = &city;
    unit->OwnerIndex = kNoPlayer;
}

// The tavern's mercenaries. They are made after everything else of the map, so that the IDs the
// map's scripts and tests know stay what they were, and their statistics are spread by a stream
// of their own, seeded by their city, so that every other unit of the sample maps keeps its own.
void Mercenaries(TCity& city, MapBuilder& m, std::initializer_list<std::pair<int32_t, int16_t>> units) {
    const Base::TRandomState kept = Base::GameRandom;
    Base::SeedRandom(Base::GameRandom, uint32_t(city.ID));
    for (auto [kind, level] : units) ForHire(city, m.Unit(kind, level));
    Base::GameRandom = kept;
}

void Add(DataSet& set, const std::string& name, MapBuilder& m, const std::string& background) {
    if (!previewFolder.empty()) {
        if (!background.empty()) DrawPreview(m, previewFolder + name + ".png");
        return;
    }
    RegisterUnitsWithAI(*m.scenario);
    MapBuilder::Files files = m.Finish(background);
    if (!background.empty()) set.AddMember("scenario", background, std::move(files.background));
    set.AddMember("scenario", name, MapBuilder::ThroughTheReader(files.scenario, set.archives["scenario"]));
    std::printf("mkdata:   %s: %d x %d, %d objects, %d units\n", name.c_str(), m.Width(), m.Height(),
                m.scenario->Objects.Count(), m.scenario->Units.Count());
}

// Mission 1: the border guard. Boris and his knights clear the old ruin of the dead while a
// hostile lord watches from his village in the north-east.
void MissionOne(DataSet& set, const std::string& name) {
    MapBuilder m(32, 24, kGroundSeed);
    Dice dice(1);
    TScenario& s = *m.scenario;
    ThreePlayers(m, "Pohraničná stráž", "Pán z Čiernej skaly", 500);
    HostileWilds(m);
    Forest(m, dice, 0, 0, 8, 7);
    Forest(m, dice, 24, 16, 31, 23, 3);
    Lake(m, dice, 20, 17, 3.5f, 2.5f);
    Hill(m, 25, 5, 6, 30);
    m.River({{640, 0}, {660, 200}, {700, 380}, {800, 600}, {860, 680}}, 16);
    m.Road({{0, 820}, {240, 800}, {420, 700}, {620, 560}, {900, 420}, {1100, 280}, {1280, 200}});
    TCity& home = *m.City("Brezová", osTown, 5, 20, 1, 0);
    TCity& village = *m.City("Lipovec", osVillage, 27, 6, 2, 1);
    m.Building("Strážna veža", osWatchtower, 14, 15);
    m.Building("Zrúcanina", osRuin, 22, 9);
    m.Building("Statok", osFarmhouse, 9, 14);
    m.Doodle(osCampfire, 12, 17);
    Scatter(m, dice, 30, 8, 8, 30, 22);

    m.Group(1, 8, 18, {m.Unit(ukBoris, 2, kBorisID), m.Unit(ukKnight), m.Unit(ukKnight)}, kDirEast);
    m.Group(1, 6, 16, {m.Unit(ukArcher)}, kDirNorthEast);
    m.Group(0, 21, 11, {m.Unit(ukSkeleton), m.Unit(ukSkeleton)}, kDirSouth);
    m.Group(0, 3, 4, {m.Unit(ukWolf)}, kDirSouthEast);
    // The toll keeper's post on the road to Lipovec: a camp, so that he waits there to be met.
    TGroup& toll = *m.Group(2, 24, 8, {m.Unit(ukKnight), m.Unit(ukArcher)}, kDirSouthWest);
    toll.DeploymentState = kDeploymentCamp;
    // A small garrison: one archer at the gate, taken in a fight or two.
    Garrison(village, m.Unit(ukArcher));
    Station(village, 0, m.Unit(ukArcher));

    m.Area(20, 8, 24, 11, psFightBackground + 2);  // the ruin
    m.Area(0, 0, 8, 7, psFightBackground + 1);     // the forest
    Arrival(m, 1, 6, 21, 9, 22);
    Sounds(s, {kAmbienceBirds});
    s.MissionLimits = 0x0005;  // up to level 5, the first defeat video
    s.TransferLimit = 4;
    s.Day = 1;
    s.CurrentPlayerIndex = 1;
    m.Briefing("Pohraničná stráž",
               "<B>Mesiac žatvy, rok 1242<N>\n\nZo starej zrúcaniny na severe vychádzajú v noci mŕtvi a "
               "sedliaci z Brezovej sa boja vyjsť na polia. Veliteľ pohraničnej stráže <I>Boris Železný<N> "
               "dostal rozkaz zrúcaninu vyčistiť.\n\nDávaj pozor na pána z Čiernej skaly: jeho ľudia "
               "strážia Lipovec a o pomoc ťa nepožiadajú.\n\n<RGB(120,20,20)>Cieľ: <N>obsaď Lipovec.");
    MissionOneScripts(s);
    Mercenaries(home, m, {{ukKnight, 1}, {ukArcher, 1}, {ukArcher, 1}, {ukMage, 2}});
    Mercenaries(village, m, {{ukKnight, 1}, {ukArcher, 1}});
    Add(set, name, m, "mission1.bck");
}

// Mission 2: the wolves' pass. A ridge cuts the map in two; Vanda joins the army.
void MissionTwo(DataSet& set, const std::string& name) {
    MapBuilder m(32, 32, kGroundSeed);
    Dice dice(2);
    TScenario& s = *m.scenario;
    ThreePlayers(m, "Pohraničná stráž", "Pán z Čiernej skaly", 300);
    HostileWilds(m);
    Ridge(m, dice, 16, -1, 16, 32, 56, 0.5f);
    Forest(m, dice, 0, 0, 9, 9);
    Forest(m, dice, 24, 22, 31, 31, 3);
    Lake(m, dice, 26, 5, 3, 2.5f);
    m.Road({{260, 1080}, {440, 900}, {620, 700}, {800, 660}, {960, 640}, {1040, 600}});
    TCity& home = *m.City("Horný Brod", osVillage, 6, 27, 1, 0);
    TCity& castle = *m.City("Čierna skala", osCastle, 27, 14, 2, 2);
    m.Building("Baňa", osMine, 12, 6);
    m.Building("Svätyňa", osShrine, 22, 27);
    m.Doodle(osMagicStone, 13, 17);
    Scatter(m, dice, 25, 0, 10, 10, 31);

    // The army of this mission, Vanda with it: the army carried from mission to mission joins
    // only from the third mission on.
    m.Group(1, 5, 28, {m.Unit(ukBoris, 2, kBorisID), m.Unit(ukKnight), m.Unit(ukArcher)}, kDirNorthEast);
    m.Group(1, 3, 29, {m.Unit(ukVanda, 3, kVandaID), m.Unit(ukKnight)}, kDirNorthEast);
    m.Group(0, 11, 12, {m.Unit(ukWolf), m.Unit(ukWolf), m.Unit(ukWolf)}, kDirSouth);
    m.Group(0, 20, 21, {m.Unit(ukWolf, 2)}, kDirWest);
    TGroup& camp = *m.Group(2, 23, 15, {m.Unit(ukKnight, 2), m.Unit(ukArcher, 2)}, kDirWest);
    camp.DeploymentState = kDeploymentCamp;
    m.Doodle(osCampfire, 24, 13);
    for (int i = 0; i < 2; ++i) Station(castle, i, m.Unit(ukKnight, 2));

    m.Area(13, 13, 18, 18, psFightBackground + 3);  // the pass
    Arrival(m, 1, 3, 28, 8, 29);
    Sounds(s, {kAmbienceWind, kAmbienceBirds});
    s.SetWeather(kWeatherRain);
    s.MissionLimits = 0x0108;
    s.TransferLimit = 5;
    s.Day = 1;
    s.CurrentPlayerIndex = 1;
    m.Briefing("Vlčí priesmyk",
               "<B>Koniec leta<N>\n\nJediná cesta k Čiernej skale vedie cez priesmyk, kde lovia vlky. K "
               "tvojmu vojsku sa pridáva čarodejka <I>Vanda z Brezovej<N>, ktorá pozná cestu.\n\nPán z "
               "Čiernej skaly rozložil tábor pod priesmykom.\n\n<RGB(120,20,20)>Cieľ: <N>dobi hrad Čierna "
               "skala.");
    MissionTwoScripts(s);
    Mercenaries(home, m, {{ukArcher, 1}, {ukKnight, 1}, {ukArcher, 2}});
    Mercenaries(castle, m, {{ukKnight, 2}, {ukMage, 2}});
    Add(set, name, m, "mission2.bck");
}

// The keep's dragon is young. A grown one (defence 17 at level 4) takes no harm from any blow the
// campaign's army can strike, and its bites kill a knight in two: the mission could not be won.
// This one is still the strongest on the map, and two heroes' groups that fight it in turn bring
// it down.
TUnit* YoungDragon(MapBuilder& m) {
    TUnit* dragon = m.Unit(ukDragon, 1);
    auto set = [](TUnitStat& stat, int16_t value) { stat.Value = stat.Base = value; };
    TUnitStats& s = dragon->BaseStats;
    set(s.HitPoints, 50);
    set(s.Attack, 11);
    set(s.CounterAttack, 8);
    set(s.Defence, 5);
    dragon->RecalcStats(true);
    return dragon;
}

// Mission 3: the dragon's castle, in snow.
void MissionThree(DataSet& set, const std::string& name) {
    MapBuilder m(40, 32, kGroundSeed);
    Dice dice(3);
    TScenario& s = *m.scenario;
    ThreePlayers(m, "Pohraničná stráž", "Drak a jeho sluhovia", 200);
    HostileWilds(m);
    for (int r = 0; r < 32; ++r)
        for (int c = 0; c < 40; ++c) m.SetGround(c, r, grSnow);
    Ridge(m, dice, 20, 0, 38, 14, 56, 0.35f);
    Hill(m, 8, 8, 7, 28);
    Forest(m, dice, 0, 18, 12, 31, 3, false);
    Lake(m, dice, 28, 24, 4, 3, false, grSnow);
    m.Road({{100, 1240}, {500, 1000}, {900, 800}, {1300, 560}, {1500, 300}});
    TCity& home = *m.City("Zimovisko", osVillage, 6, 28, 1, 0);
    TCity& keep = *m.City("Dračí hrad", osCastle, 34, 20, 2, 3);
    m.Building("Zrúcanina", osRuin, 18, 12);
    Scatter(m, dice, 20, 10, 0, 30, 20);

    m.Group(2, 33, 24, {YoungDragon(m)}, kDirSouthWest);
    m.Group(2, 24, 18, {m.Unit(ukSkeleton, 2), m.Unit(ukSkeleton, 2), m.Unit(ukSkeleton, 2)}, kDirWest);
    m.Group(0, 14, 26, {m.Unit(ukWolf, 2), m.Unit(ukWolf, 2)}, kDirNorth);
    Station(keep, 0, m.Unit(ukSkeleton, 3));
    ForHire(keep, m.Unit(ukMage, 2));
    s.RequiredUnitIDs.Add(kBorisID);
    s.RequiredUnitIDs.Add(kVandaID);

    m.Area(30, 16, 38, 22, psFightBackground + 2);
    Arrival(m, 1, 4, 29, 9, 30);
    Sounds(s, {kAmbienceWind});
    s.SetWeather(kWeatherSnow);
    s.MissionLimits = 0x0200;
    s.TransferLimit = 6;
    s.Day = 1;
    s.CurrentPlayerIndex = 1;
    m.Briefing("Dračí hrad",
               "<B>Prvý sneh<N>\n\nZa Čiernou skalou stojí starý hrad, v ktorom sa usadil drak. Jeho "
               "sluhovia, nemŕtvi bojovníci, strážia brány.\n\n<RGB(120,20,20)>Cieľ: <N>poraz draka a "
               "obsaď Dračí hrad.");
    MissionThreeScripts(s);
    Mercenaries(home, m, {{ukKnight, 2}, {ukArcher, 2}, {ukMage, 2}});
    Add(set, name, m, "mission3.bck");
}

// A map of its own: two lords divided by a ridge, with everything the world holds on one map.
void StandAlone(DataSet& set) {
    MapBuilder m(40, 32, kGroundSeed);
    Dice dice(4);
    TScenario& s = *m.scenario;
    ThreePlayers(m, "Kniežatstvo Brezová", "Čierna skala", 800);
    Ridge(m, dice, 14, 0, 26, 31, 60, 0.52f);
    Forest(m, dice, 0, 0, 9, 10);
    Forest(m, dice, 30, 28, 39, 31, 3);
    Lake(m, dice, 31, 20, 4, 3);
    Hill(m, 6, 15, 5, 20);
    m.River({{1000, 0}, {1040, 300}, {1160, 560}, {1240, 760}}, 16);
    m.Road({{0, 1020}, {300, 980}, {560, 820}, {800, 660}, {1000, 560}, {1240, 420}, {1600, 300}});
    TCity& home = *m.City("Brezová", osTown, 7, 26, 1, 0);
    TCity& castle = *m.City("Čierna skala", osCastle, 31, 7, 2, 2);
    TCity& village = *m.City("Lipovec", osVillage, 36, 26, 0, 1);
    m.Building("Strážna veža", osWatchtower, 17, 16);
    m.Building("Svätyňa", osShrine, 4, 14);
    m.Building("Baňa", osMine, 24, 4);
    m.Building("Statok", osFarmhouse, 11, 21);
    m.Building("Veterný mlyn", osWindmill, 9, 18);
    m.Building("Zrúcanina", osRuin, 22, 21);
    m.Doodle(osMagicStone, 3, 3);
    m.Doodle(osCampfire, 33, 13);
    Scatter(m, dice, 40, 0, 12, 39, 31);

    m.Group(1, 10, 24, {m.Unit(ukBoris, 3, kBorisID), m.Unit(ukKnight), m.Unit(ukArcher)}, kDirNorthEast);
    m.Group(1, 12, 27, {m.Unit(ukMage)}, kDirEast);
    m.Group(2, 27, 9, {m.Unit(ukVanda, 3, kVandaID), m.Unit(ukMage), m.Unit(ukSkeleton)}, kDirSouthWest);
    m.Group(2, 28, 11, {m.Unit(ukKnight), m.Unit(ukKnight)}, kDirSouth);
    TGroup& camp = *m.Group(2, 34, 12, {m.Unit(ukArcher), m.Unit(ukArcher), m.Unit(ukKnight)}, kDirWest);
    camp.DeploymentState = kDeploymentCamp;
    m.Group(0, 4, 6, {m.Unit(ukWolf), m.Unit(ukWolf)}, kDirSouth);
    m.Group(0, 23, 19, {m.Unit(ukSkeleton), m.Unit(ukSkeleton)}, kDirWest);
    m.Group(0, 36, 27, {m.Unit(ukDragon, 3)}, kDirNorthWest);

    Station(castle, 0, m.Unit(ukKnight, 2));
    Station(castle, 1, m.Unit(ukArcher, 2));
    castle.DefenderSlots.SetLength(2 * kGroupSlots);
    castle.DefenderRows = 2;
    Station(castle, 3, m.Unit(ukKnight));
    Garrison(village, m.Unit(ukArcher));
    ForHire(village, m.Unit(ukKnight));
    ForHire(village, m.Unit(ukMage));
    TUnit* reserve = m.Unit(ukArcher, 2);
    s.ReserveUnits.Add(reserve);

    m.Area(0, 0, 9, 10, psFightBackground + 1);    // the forest
    m.Area(18, 14, 22, 18, psFightBackground + 3); // the pass
    m.Area(29, 5, 33, 9, psFightBackground + 2);   // the castle's walls
    Arrival(m, 1, 8, 27, 10, 28);
    Sounds(s, {kAmbienceBirds, kAmbienceWater});
    s.SetWeather(kWeatherRain);
    s.StandAlone = 1;        // the scenario's ID among the maps played on their own
    s.SecondHeaderValue = 2; // playable sides
    s.Day = 1;
    s.CurrentPlayerIndex = 1;
    m.Briefing("Krajina za hrebeňom",
               "<B>Dve kniežatstvá<N>\n\nHrebeň Lysej hory delí kraj na dve polovice. Na západe vládne "
               "kniežatstvo Brezová, na východe pán z Čiernej skaly. Jediný priesmyk stráži stará veža.\n\n"
               "Medzi nimi leží Lipovec, ktorý sa nepridal k nikomu.\n\n<RGB(120,20,20)>Cieľ: <N>dobi "
               "Čiernu skalu.");
    GiveStandingOrders(s, 2);
    StandAloneScripts(s);
    Mercenaries(home, m, {{ukKnight, 1}, {ukArcher, 1}, {ukArcher, 1}, {ukMage, 2}});
    Mercenaries(castle, m, {{ukKnight, 1}, {ukArcher, 1}, {ukSkeleton, 2}});
    Add(set, "standalone.scn", m, "single.bck");
}

// Four princes at the corners of a desert, for two to four players over the network.
void Network(DataSet& set) {
    MapBuilder m(32, 32, kGroundSeed);
    Dice dice(5);
    TScenario& s = *m.scenario;
    m.AddPlayer(kControllerComputer, 0, "Divočina", 0);
    const char* names[4] = {"Severné kniežatstvo", "Východné kniežatstvo", "Južné kniežatstvo",
                            "Západné kniežatstvo"};
    for (int i = 0; i < 4; ++i) m.AddPlayer(kControllerHuman, uint8_t(i + 1), names[i], 600);
    for (int a = 1; a <= 4; ++a)
        for (int b = a + 1; b <= 4; ++b) m.SetRelation(a, b, kRelationEnemy);
    for (int r = 8; r < 24; ++r)
        for (int c = 8; c < 24; ++c)
            if (std::hypot(c - 15.5, r - 15.5) < 7.5) m.SetGround(c, r, grSand);
    Hill(m, 16, 16, 6, 18);
    const int corners[4][2] = {{5, 6}, {26, 6}, {26, 28}, {5, 28}};
    TCity* seats[4] = {};
    for (int i = 0; i < 4; ++i) {
        auto [c, r] = corners[i];
        const bool north = r > 16;
        seats[i] = m.City(std::string("Sídlo ") + std::to_string(i + 1), i % 2 ? osCastle : osTown, c, r, uint8_t(i + 1), i,
               north);
        m.Group(i + 1, c + (c < 16 ? 3 : -3), r + (r < 16 ? 3 : -4), {m.Unit(ukKnight), m.Unit(ukArcher)},
                uint8_t(c < 16 ? kDirSouthEast : kDirSouthWest));
        Forest(m, dice, c < 16 ? 0 : 27, r < 16 ? 11 : 18, c < 16 ? 4 : 31, r < 16 ? 14 : 21, 3);
        Arrival(m, i + 1, c - 1, r + 1, c + 1, r + 1);
        const int gateY = north ? (r - 3) * 40 + 20 : (r + 1) * 40 + 20;
        m.Road({{c * 40 + 20, gateY}, {(c * 40 + 660) / 2, (gateY + 660) / 2 + (c < 16 ? 30 : -30)}, {640, 660}});
    }
    m.Building("Svätyňa", osShrine, 16, 15);
    m.Group(0, 16, 19, {m.Unit(ukDragon, 4)}, kDirSouth);
    m.Group(0, 9, 16, {m.Unit(ukWolf), m.Unit(ukWolf)}, kDirEast);
    m.Group(0, 23, 16, {m.Unit(ukSkeleton), m.Unit(ukSkeleton)}, kDirWest);
    Scatter(m, dice, 48, 0, 0, 31, 31);
    m.Area(10, 10, 21, 21, psFightBackground);
    Sounds(s, {kAmbienceWind});
    s.SetWeather(kWeatherSand);
    s.StandAlone = 2;         // the network scenario ID
    s.SecondHeaderValue = 4;  // playable sides
    s.Day = 1;
    s.CurrentPlayerIndex = 1;
    m.Briefing("Štyri kniežatstvá",
               "<B>Púšť uprostred<N>\n\nŠtyri kniežatá sa prú o púšť, v ktorej spí drak. Kto ho porazí, "
               "ovládne kraj.");
    NetworkScripts(s);
    for (TCity* seat : seats) Mercenaries(*seat, m, {{ukKnight, 1}, {ukArcher, 1}});
    Add(set, "network.scn", m, "network.bck");
}

// Border troops, drilled for the march: action points enough to walk a few cells a round and
// keep the ten that a computer player holds back for a fight.
TUnit* Drilled(TUnit* unit) {
    unit->BaseStats.ActionPoints.Value = unit->BaseStats.ActionPoints.Base = 32;
    unit->RecalcStats(true);
    return unit;
}

// A border for two computer players to fight over: their patrols stand within sight of each
// other, each lord is sent against the other's village, which only a recruit guards, so fights,
// the lords' recruiting and a city changing hands all come within a few rounds.
void Skirmish(DataSet& set) {
    MapBuilder m(24, 16, kGroundSeed);
    Dice dice(8);
    TScenario& s = *m.scenario;
    m.AddPlayer(kControllerComputer, 0, "Divočina", 0);
    m.AddPlayer(kControllerComputer, 1, "Západná marka", 400);
    m.AddPlayer(kControllerComputer, 2, "Východná marka", 400);
    m.SetRelation(1, 2, kRelationEnemy);
    Forest(m, dice, 0, 0, 6, 3);
    Forest(m, dice, 17, 12, 23, 15, 3);
    Hill(m, 12, 1, 4, 14);
    m.River({{520, 0}, {500, 160}, {440, 260}}, 14);
    m.Road({{0, 420}, {300, 400}, {480, 360}, {700, 380}, {960, 420}});
    TCity& west = *m.City("Vranov", osTown, 3, 8, 1, 0);
    TCity& east = *m.City("Kamenec", osCastle, 20, 8, 2, 1);
    TCity& westVillage = *m.City("Podhradie", osVillage, 8, 13, 1, 0);
    TCity& eastVillage = *m.City("Brod", osVillage, 15, 4, 2, 1);
    Station(west, 0, m.Unit(ukKnight, 2));
    Station(east, 0, m.Unit(ukKnight, 2));
    Station(westVillage, 0, m.Unit(ukArcher));
    Station(eastVillage, 0, m.Unit(ukSkeleton));
    Scatter(m, dice, 24, 0, 0, 23, 15);

    m.Group(1, 10, 8, {Drilled(m.Unit(ukKnight, 2)), Drilled(m.Unit(ukArcher)), Drilled(m.Unit(ukMage))}, kDirEast);
    m.Group(1, 9, 10, {Drilled(m.Unit(ukKnight)), Drilled(m.Unit(ukKnight))}, kDirEast);
    m.Group(2, 13, 8, {Drilled(m.Unit(ukKnight, 2)), Drilled(m.Unit(ukSkeleton)), Drilled(m.Unit(ukArcher))},
            kDirWest);
    m.Group(2, 14, 10, {Drilled(m.Unit(ukSkeleton)), Drilled(m.Unit(ukSkeleton))}, kDirWest);
    // The patrols by the southern wood meet first.
    m.Group(1, 11, 14, {Drilled(m.Unit(ukKnight)), Drilled(m.Unit(ukArcher))}, kDirEast);
    m.Group(2, 13, 14, {Drilled(m.Unit(ukSkeleton)), Drilled(m.Unit(ukArcher))}, kDirWest);
    m.Group(0, 2, 2, {m.Unit(ukWolf), m.Unit(ukWolf)}, kDirSouth);

    Arrival(m, 1, 2, 10, 4, 10);
    Arrival(m, 2, 19, 10, 21, 10);
    Sounds(s, {kAmbienceBirds});
    s.StandAlone = 3;
    s.SecondHeaderValue = 2;
    s.Day = 1;
    s.CurrentPlayerIndex = 1;
    m.Briefing("Hraničná potyčka",
               "<B>Spor o hranicu<N>\n\nZápadná a Východná marka sa odjakživa prú o brod cez potok. "
               "Obe vojská už stoja na dohľad.\n\n<RGB(120,20,20)>Cieľ: <N>obsaď dedinu svojho suseda.");
    NetworkScripts(s);
    SendAgainstCity(s, 1, eastVillage);
    SendAgainstCity(s, 2, westVillage);
    Add(set, "skirmish.scn", m, "skirmish.bck");
}

// A large map full of objects for the benchmarks of path-finding, fog, ticks and drawing. It has
// no background picture: 32 x 32 tiles would make the sample set many times larger.
void Benchmark(DataSet& set) {
    MapBuilder m(128, 128, kGroundSeed);
    Dice dice(6);
    TScenario& s = *m.scenario;
    m.AddPlayer(kControllerComputer, 0, "Divočina", 0);
    for (int i = 1; i <= 4; ++i) m.AddPlayer(i == 1 ? kControllerHuman : kControllerComputer, uint8_t(i),
                                             "Kniežatstvo " + std::to_string(i), 1000);
    for (int a = 1; a <= 4; ++a)
        for (int b = a + 1; b <= 4; ++b) m.SetRelation(a, b, kRelationEnemy);
    Ridge(m, dice, 10, 60, 118, 70, 60, 0.3f);
    Ridge(m, dice, 64, 4, 70, 124, 50, 0.7f);
    for (int i = 0; i < 12; ++i) Hill(m, float(dice(128)), float(dice(128)), float(4 + dice(6)), 10 + dice(20));
    for (int i = 0; i < 10; ++i) {
        int c = dice(118) + 5, r = dice(118) + 5;
        Forest(m, dice, c - 5, r - 4, c + 5, r + 4, 2);
    }
    for (int i = 0; i < 5; ++i) Lake(m, dice, float(dice(110) + 9), float(dice(110) + 9), 3 + dice(3), 2 + dice(3));
    Scatter(m, dice, 600, 0, 0, 127, 127);
    const int towns[4][2] = {{20, 20}, {107, 20}, {107, 110}, {20, 110}};
    for (int i = 0; i < 4; ++i)
        m.City("Mesto " + std::to_string(i + 1), osTown, towns[i][0], towns[i][1], uint8_t(i + 1), i);
    const int32_t kinds[] = {ukKnight, ukArcher, ukMage, ukWolf, ukSkeleton};
    for (int i = 0; i < 80; ++i) {
        int c = dice(124) + 2, r = dice(124) + 2;
        int player = i % 5;
        std::vector<TUnit*> units;
        for (int k = 0, n = 1 + dice(3); k < n; ++k) units.push_back(m.Unit(kinds[dice(5)]));
        m.Group(player, c, r, units, uint8_t(dice(8)));
    }
    for (int i = 0; i < 20; ++i) m.Area(i * 6, i * 6, i * 6 + 5, i * 6 + 5, psFightBackground + i % 4);
    Sounds(s, {kAmbienceBirds});
    s.Day = 1;
    s.CurrentPlayerIndex = 1;
    m.Briefing("Veľká mapa", "Mapa na meranie rýchlosti.");
    Add(set, "bench128.scn", m, "");
}

void WriteScenarios(DataSet& set) {
    InstallDefinitions(set);
    // Doodle animations start at a random frame: the same set on every run.
    Platform::RandomSeed(1242);
    Base::SeedRandom(Base::GameRandom, 1242);

    Data::TDynamicArray<TDoodlePrototype> doodles = SampleDoodlePrototypes();
    Platform::MemoryStream table;
    WriteDoodlePrototypes(table, doodles);
    set.AddMember("scenario", kDoodlesMember, table.Bytes());
    set.AddMember("scenario", kObjectSpritesMember, ObjectSprites());
    set.AddMember("scenario", kPlayerSpritesMember, PlayerSpriteList());

    // The campaign table names the missions.
    DefinitionNeeds needs = ReadDefinitionNeeds(set);
    auto campaign = std::make_unique<Data2::TCampaign>();
    {
        Data2::TRuleConstants rules;
        Platform::MemoryStream s(set.archives.at("globals").at(needs.index[Data2::dfRuleTable]));
        Data2::ReadRuleTable(s, rules, *campaign);
    }
    void (*missions[])(DataSet&, const std::string&) = {MissionOne, MissionTwo, MissionThree};
    for (int i = 0; i < campaign->Count; ++i) missions[std::min(i, 2)](set, campaign->Names[i]);
    StandAlone(set);
    Network(set);
    Skirmish(set);
    Benchmark(set);
    SetUnitDefinitions(nullptr);
}

}  // namespace

MKDATA_STEP(700, "scenarios", WriteScenarios);

MKDATA_COMMAND("scenario-preview", "OUTDIR", "draw the sample scenarios' maps as they are built into PNG files",
               [](const std::vector<std::string>& args) {
                   if (args.size() != 1) throw std::runtime_error("usage: mkdata scenario-preview OUTDIR");
                   DataSet set;
                   set.sourceDir = THORNVALE_SOURCE_DIR "/data/";
                   AddDefinitionTables(set);
                   previewFolder = args[0].back() == '/' ? args[0] : args[0] + "/";
                   WriteScenarios(set);
                   previewFolder.clear();
                   return 0;
               });

}  // namespace MkData::Scenarios
