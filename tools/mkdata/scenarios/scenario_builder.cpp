/*
 * Lays out the sample maps and turns them into the bytes of scenario and background members. Each
 * MapBuilder call feeds two things side by side: the ground plan, from which the pictures are
 * drawn, and the TScenario with its objects; grids of cell flags for roads, rivers, cities and
 * taken cells tie the two together. InstallDefinitions has to run before units are made, because
 * they are built from the installed prototypes. Finish comes last, since it derives the movement
 * costs from the final ground and flags. ThroughTheReader passes finished bytes through the game's
 * own loading and saving.
 */
#include "ai/ai_handler_maker.h"
#include "definitions/rule_ids.h"
#include "scenario_builder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include <unistd.h>

#include "definitions/archive_set.h"
#include "definitions/game_definitions_tables.h"
#include "foundation/archive.h"
#include "foundation/archive_writer.h"
#include "definitions/prototypes.h"
#include "definitions_tables.h"
#include "screen_pictures.h"
#include "engine/sprite.h"
#include "engine/sprite_list.h"
#include "platform/codepage.h"
#include "platform/stream.h"
#include "world/background.h"
#include "world/player.h"
#include "world/rule_helpers.h"
#include "world/scenario_file.h"
#include "world/unit_globals.h"

namespace MkData::Scenarios {

using namespace GameData;

namespace {

// Movement cost of the bare ground of each kind; deep water cannot be walked. The units have 9 to
// 18 action points: grass at 2 (3 diagonally) lets a knight walk five or six cells a turn, and even
// a weak skeleton walks a steep diagonal slope (4 + 2 on rock).
uint8_t GroundCost(uint8_t g) {
    // The value 255 marks a cell that cannot be walked; Finish gives it to city cells too. Grass
    // falls under the default.
    switch (g) {
        case Art::grForest: return 3;
        case Art::grDirt: return 2;
        case Art::grSand: return 3;
        case Art::grSnow: return 3;
        case Art::grRock: return 4;
        case Art::grShallows: return 6;
        case Art::grWater: return 255;
        case Art::grPaving: return 2;
        default: return 2;
    }
}

// Returns a reference into the list of SampleDoodleArt, so that list must outlive the call. An
// unknown sprite throws, because the cell extents of a building or city are taken from the result.
const Art::DoodleArt& ArtOf(int32_t sprite) {
    for (const Art::DoodleArt& d : Art::SampleDoodleArt())
        if (d.sprite == sprite) return d;
    throw std::runtime_error("no doodle art for sprite " + std::to_string(sprite));
}

// Owns the tables that `view` points to. They must stay in place for as long as the view is
// installed.
struct Definitions {
    Data2::TRuleConstants rules{};
    Data::TDynamicArray<TUnitPrototype> units;
    TUnitDefinitions view;
};
// A local static is built on the first call and neither moves nor dies until the program ends, so
// the pointers kept in `view` stay valid.
Definitions& Installed() {
    static Definitions d;
    return d;
}

}  // namespace

// The list is drawn once and shared by the builders, each of which opens its own stream over these
// bytes.
const Bytes& ObjectSprites() {
    static const Bytes list = Art::ObjectSpriteList();
    return list;
}

// The prototype ID equals the sprite ID, which is what lets Doodle find a prototype by its sprite.
// Costs are divided by five and rounded up: 10 becomes 2 and 11 becomes 3, so a small cost above 0
// does not vanish. A cost of 255 or more stays 255 and keeps blocking instead of shrinking to 51.
Data::TDynamicArray<TDoodlePrototype> SampleDoodlePrototypes() {
    Data::TDynamicArray<TDoodlePrototype> table;
    for (const Art::DoodleArt& a : Art::SampleDoodleArt()) {
        TDoodlePrototype p{};
        p.ID = a.sprite;
        p.SpriteID = a.sprite;
        p.Chance = a.chance;
        p.AnimationMode = a.animationMode;
        p.TicksPerFrame = a.ticksPerFrame;
        p.FootprintMode = a.footprint;
        p.Height = a.height;
        // The art's costs suit ground of cost 10; the sample maps' ground costs a fifth of that.
        p.MovementCost = int16_t(a.cost >= 255 ? 255 : (a.cost + 4) / 5);
        p.DrawLayer = a.drawLayer;
        p.SoundID = a.sprite == Art::osCampfire ? kAmbienceCampfire : a.sprite == Art::osWindmill ? kAmbienceWind : 0;
        p.SoundVolume = p.SoundID ? 70 : 0;
        // Converted before it is cut to the field: code page 1250 has one byte per letter, so a
        // cut cannot split a letter as it could in UTF-8.
        std::string name = Platform::Utf8ToCp1250(a.name);
        std::snprintf(p.Name, sizeof p.Name, "%s", name.c_str());
        p.Loaded = 1;
        table.Add(p);
    }
    return table;
}

// Reads the rule and unit tables from the "globals" archive and makes them the tables in use. The
// places of the two members come from ReadDefinitionNeeds; a missing archive or member makes at()
// throw.
void InstallDefinitions(const DataSet& set) {
    Definitions& d = Installed();
    DefinitionNeeds needs = ReadDefinitionNeeds(set);
    const auto& globals = set.archives.at("globals");
    {
        Platform::MemoryStream s(globals.at(needs.index[Data2::dfRuleTable]));
        // The rule table's reader also fills a campaign, which is not needed here and is dropped
        // at the end of the block.
        auto campaign = std::make_unique<Data2::TCampaign>();
        Data2::ReadRuleTable(s, d.rules, *campaign);
    }
    {
        Platform::MemoryStream s(globals.at(needs.index[Data2::dfUnitTable]));
        // The sound loader returns an empty stream for each ID, so units are read without their
        // voices.
        ReadUnitPrototypes(s, d.units, [](int32_t) { return TAudioStreamPtr(); });
    }
    // The view holds pointers, not copies, into the static Definitions, and is installed after
    // both tables are filled.
    d.view.Rules = &d.rules;
    d.view.Units = &d.units;
    SetUnitDefinitions(&d.view);
}

// Starts with flat grass. The ground, the heights and the four flag grids have one entry per cell,
// row by row, so cell (c, r) is at r * width + c in each of them; Finish depends on this when it
// walks them with a single index.
MapBuilder::MapBuilder(int width, int height, uint32_t seed) : scenario(std::make_unique<TScenario>(0, AIHandler::MakeAIHandler)) {
    plan.width = width;
    plan.height = height;
    plan.seed = seed;
    size_t cells = size_t(width) * size_t(height);
    plan.ground.assign(cells, Art::grGrass);
    plan.heights.assign(cells, 0);
    roadCells_.assign(cells, 0);
    riverCells_.assign(cells, 0);
    cityCells_.assign(cells, 0);
    taken_.assign(cells, 0);
    TScenario& s = *scenario;
    s.Width = int16_t(width);
    s.Height = int16_t(height);
    s.ObjectSpriteListName = kObjectSpritesMember;
    s.PlayerSpriteListName = kPlayerSpritesMember;
    s.DoodlePrototypeFileName = kDoodlesMember;
    // Doodle searches this table, so it has to be filled before the first object is placed.
    s.DoodlePrototypes = SampleDoodlePrototypes();
    s.ObjectSprites->OpenFromStream(new Platform::MemoryStream(ObjectSprites()));
    s.ViewWidth = 800;
    s.ViewHeight = 600;
    // No player has won yet: the victory check looks for a player whose global is 0.
    for (int i = 0; i < kMaxPlayers; ++i) s.GlobalVariables[i] = 1;
}

MapBuilder::~MapBuilder() = default;

// Tells whether something may be put on the cell. Roads, rivers, water, shallows, paving and taken
// cells are refused, and so is a cell off the map. The bounds are checked first because the index
// of a column too far right would fall into the next row.
bool MapBuilder::IsFree(int c, int r) const {
    if (!On(c, r)) return false;
    size_t at = size_t(r) * size_t(plan.width) + size_t(c);
    uint8_t g = plan.ground[at];
    return !taken_[at] && !riverCells_[at] && !roadCells_[at] && g != Art::grWater && g != Art::grShallows &&
           g != Art::grPaving;
}

// A cell off the map is ignored, so Building and City can pass their whole margin without clipping
// it at the edge.
void MapBuilder::Take(int c, int r) {
    if (On(c, r)) taken_[size_t(r) * size_t(plan.width) + size_t(c)] = 1;
}

void MapBuilder::SetGround(int c, int r, Art::Ground g) {
    if (On(c, r)) plan.ground[size_t(r) * size_t(plan.width) + size_t(c)] = g;
}

// The points are in map pixels, 40 to a cell. The line is kept in the plan for drawing, and the
// cells under it are flagged for the movement costs. `width` affects the drawing alone: the flags
// follow the centre line. A single point has no segment and flags nothing.
void MapBuilder::Line(const std::vector<std::pair<int, int>>& points, int width, bool river) {
    plan.lines.push_back({points, width, river});
    // The cells the line crosses, sampled every few pixels.
    for (size_t i = 1; i < points.size(); ++i) {
        auto [x0, y0] = points[i - 1];
        auto [x1, y1] = points[i];
        // One sample about every 4 pixels: a segment from (20, 20) to (100, 20) is 80 long, gets
        // 20 steps and flags columns 0, 1 and 2. At least one step is taken, since two equal
        // points would otherwise divide by zero below.
        int steps = std::max(1, int(std::hypot(x1 - x0, y1 - y0) / 4));
        for (int k = 0; k <= steps; ++k) {
            int x = x0 + (x1 - x0) * k / steps, y = y0 + (y1 - y0) * k / steps;
            int c = x / 40, r = y / 40;
            if (On(c, r)) (river ? riverCells_ : roadCells_)[size_t(r) * size_t(plan.width) + size_t(c)] = 1;
        }
    }
}

void MapBuilder::Road(std::vector<std::pair<int, int>> points, int width) { Line(points, width, false); }
void MapBuilder::River(std::vector<std::pair<int, int>> points, int width) { Line(points, width, true); }

// Places a picture at the cell's centre, shifted by dx and dy pixels. It does not mark the cell as
// taken; a caller that wants it kept free of other things must call Take, as Building and City do
// for theirs.
TDoodle* MapBuilder::Doodle(int32_t sprite, int c, int r, int dx, int dy) {
    TScenario& s = *scenario;
    const TDoodlePrototype* prototype = nullptr;
    for (const TDoodlePrototype& p : s.DoodlePrototypes)
        if (p.ID == sprite) prototype = &p;
    if (!prototype) throw std::runtime_error("no doodle prototype " + std::to_string(sprite));
    auto* d = new TDoodle(&s);
    d->SetPrototype(prototype);
    d->X = int16_t(c * kCellSize + kCellSize / 2 + dx);
    d->Y = int16_t(r * kCellSize + kCellSize / 2 + dy);
    d->ID = s.NewID();
    // The list is kept in drawing order, so the position is set before the insertion; changing it
    // afterwards would not move the object in the list.
    s.Objects.AddSorted(d, CompareDrawOrder);
    return d;
}

// The ID is the count before the insertion, so players are numbered from 0 in the order of the
// calls. Group, SetRelation and the scripts use these numbers, and the scripts expect the human as
// player 1.
TPlayer* MapBuilder::AddPlayer(uint8_t controller, uint8_t color, const std::string& name, int32_t gold) {
    TScenario& s = *scenario;
    auto* p = new TPlayer(&s);
    p->ID = s.Players.Count();
    p->Controller = controller;
    p->Color = color;
    p->Name = Platform::Utf8ToCp1250(name);
    p->Gold = gold;
    p->PictureKey = Art::psPlayerPicture + color;
    s.Players.Add(p);
    return p;
}

// Written on both sides, so the two players always get the same view of each other here. Both must
// have been added before.
void MapBuilder::SetRelation(int a, int b, uint8_t relation) {
    scenario->Players[a]->Relations[b] = relation;
    scenario->Players[b]->Relations[a] = relation;
}

// Makes a unit at the given level and registers it with the scenario, but it stands nowhere until
// Group gives it an owner. A non-zero `id` is kept, which is how a script can name a unit by a
// fixed ID; 0 draws a new one. An unknown kind throws.
TUnit* MapBuilder::Unit(int32_t kind, int16_t level, int32_t id) {
    TScenario& s = *scenario;
    const TUnitPrototype* prototype = FindUnitPrototype(kind);
    if (!prototype) throw std::runtime_error("no unit kind " + std::to_string(kind));
    auto* u = new TUnit();
    u->InitAtLevel(*prototype, level);
    u->ID = id ? id : s.NewID();
    s.Units.Add(u);
    s.Units.Sort();
    return u;
}

// Puts units on a cell as one group and marks the cell as taken. A group has three places, so pass
// at most three units. The sort is stable: heroes come to the front, and units of equal standing
// keep the caller's order, which decides who is first when there is no hero.
TGroup* MapBuilder::Group(int player, int c, int r, std::vector<TUnit*> units, uint8_t facing) {
    TScenario& s = *scenario;
    auto* g = new TGroup(&s);
    int32_t x, y;
    GetCellCentre(c, r, x, y);
    g->X = int16_t(x);
    g->Y = int16_t(y);
    g->PlayerIndex = uint8_t(player);
    g->Facing = facing;
    // Heroes lead: they stand first.
    std::stable_sort(units.begin(), units.end(), [](TUnit* a, TUnit* b) { return a->Hero > b->Hero; });
    for (size_t i = 0; i < units.size() && i < 3; ++i) {
        g->Units[i] = units[i];
        units[i]->Owner = g;
    }
    // One animal, undead or large-camp unit is enough to give the whole group camp 4. Other groups
    // get 0 to 3 from the number of objects placed so far, 10 objects giving 2, so adding
    // something earlier in a layout can change the look of later camps.
    bool beast = false;
    for (TUnit* u : units)
        beast |= u->Prototype && (u->Prototype->UnitType == utAnimal || u->Prototype->UnitType == utUndead ||
                                  u->Prototype->UnitType == utLargeCamp);
    g->CampVariant = beast ? 4 : int32_t(s.Objects.Count() % 4);
    g->ID = s.NewID();
    s.Objects.AddSorted(g, CompareDrawOrder);
    Take(c, r);
    return g;
}

// The picture is a doodle of its own; the TBuilding holds the cells. The cell (c, r) lies in the
// bottom row. With one cell to the left, right and up, a building at (10, 10) owns columns 9 to 11
// of rows 9 and 10, and is entered from the same columns of row 11. Unlike City, it leaves the
// ground and the saved costs as they are.
TBuilding* MapBuilder::Building(const std::string& name, int32_t sprite, int c, int r) {
    TScenario& s = *scenario;
    Doodle(sprite, c, r);
    const Art::DoodleArt& art = ArtOf(sprite);
    auto* b = new TBuilding(&s);
    b->Name = Platform::Utf8ToCp1250(name);
    b->DisplayName = b->Name;
    for (int rr = r - art.cellsUp; rr <= r; ++rr)
        for (int cc = c - art.cellsLeft; cc <= c + art.cellsRight; ++cc)
            if (On(cc, rr)) b->OwnCells->AddCell(cc, rr);
    for (int cc = c - art.cellsLeft; cc <= c + art.cellsRight; ++cc)
        if (On(cc, r + 1)) b->EntryCells->AddCell(cc, r + 1);
    // One row more than the building itself, so that the cells of its entry stay free too.
    for (int rr = r - art.cellsUp; rr <= r + 1; ++rr)
        for (int cc = c - art.cellsLeft; cc <= c + art.cellsRight; ++cc) Take(cc, rr);
    b->X = int16_t(c * kCellSize + kCellSize / 2);
    b->Y = int16_t(r * kCellSize + kCellSize / 2);
    b->ID = s.NewID();
    s.Objects.AddSorted(b, CompareDrawOrder);
    return b;
}

// Like Building, but it also paves its cells and flags them as city, which Finish turns into
// walls. It then sets up flags, pictures and merchants.
TCity* MapBuilder::City(const std::string& name, int32_t sprite, int c, int r, uint8_t owner, int flagType,
                        bool gateNorth) {
    TScenario& s = *scenario;
    TDoodle* picture = Doodle(sprite, c, r);
    const Art::DoodleArt& art = ArtOf(sprite);
    auto* city = new TCity(&s);
    city->Name = Platform::Utf8ToCp1250(name);
    city->DisplayName = city->Name;
    city->Owner = owner;
    for (int rr = r - art.cellsUp; rr <= r; ++rr)
        for (int cc = c - art.cellsLeft; cc <= c + art.cellsRight; ++cc) {
            if (!On(cc, rr)) continue;
            city->OwnCells->AddCell(cc, rr);
            SetGround(cc, rr, Art::grPaving);
            cityCells_[size_t(rr) * size_t(plan.width) + size_t(cc)] = 1;
        }
    // The gate is the row just outside the walls. For r = 10 and two cells up it is row 7 to the
    // north or row 11 to the south.
    const int gate = gateNorth ? r - art.cellsUp - 1 : r + 1;
    for (int cc = c - art.cellsLeft; cc <= c + art.cellsRight; ++cc)
        if (On(cc, gate)) city->EntryCells->AddCell(cc, gate);
    // A margin of one cell on each side is kept free, which covers the gate whichever way it
    // faces.
    for (int rr = r - art.cellsUp - 1; rr <= r + 1; ++rr)
        for (int cc = c - art.cellsLeft - 1; cc <= c + art.cellsRight + 1; ++cc) Take(cc, rr);
    for (int rr = r - art.cellsUp - 2; rr <= r + 2; ++rr)
        for (int cc = c - art.cellsLeft - 2; cc <= c + art.cellsRight + 2; ++cc)
            if (On(cc, rr)) city->VisibilityArea->AddCell(cc, rr);
    // Flag spots are offsets from the picture's own position in pixels, so they follow the doodle
    // and not the cell.
    for (const Art::FlagSpot& spot : Art::TownFlagSpots(sprite))
        city->Flags.Add(TFlagInfo{flagType, picture->X + spot.dx, picture->Y + spot.dy});
    // The same number picks both the city screen and the fight background, so the two picture
    // series must keep one order: other towns, castle, village.
    const int look = sprite == Art::osCastle ? 1 : sprite == Art::osVillage ? 2 : 0;
    city->ScreenPicture = Art::psCityScreen + look;
    city->ExtraArea->FightBackground = Art::psCityFightBackground + look;
    city->MusicID = 5;
    city->X = int16_t(c * kCellSize + kCellSize / 2);
    city->Y = int16_t(r * kCellSize + kCellSize / 2);

    // The six merchants with their wares.
    static const char* const titles[kCityMerchants] = {"Krčmár", "Mág", "Majster boja", "Bylinkárka", "Kováč",
                                                        "Kňaz"};
    // The order of the merchants is fixed: titles, room pictures and portraits go by this index,
    // and the casts below rely on which class sits at which place. Each merchant gets an ID from
    // the scenario's own counter, so a script can use it as a trigger.
    for (int i = 0; i < kCityMerchants; ++i) {
        TMerchant& m = *city->Merchants[i];
        m.ID = s.NewID();
        m.Enabled = 1;
        m.Name = Platform::Utf8ToCp1250(titles[i]);
        m.Picture = kMerchantRoomPictures + i;  // the merchant's room, a window picture
        m.Portrait = Art::psMerchantPortrait + i;
    }
    static_cast<TInnkeeperMerchant&>(*city->Merchants[0]).DrinkPrice = 15;
    // Prices are stored at the spell's ID less one. Spell 1 costs 80 and spell 14 costs 340.
    auto& mage = static_cast<TMageMerchant&>(*city->Merchants[1]);
    mage.ManaPrice = 2;
    // Each row sells a map spell with its combat twin (ID + 64): only spells whose twins match.
    for (int spell : {1, 2, 3, 14}) mage.SpellPrices[spell - 1] = 60 + 20 * spell;
    auto& master = static_cast<TBattleMasterMerchant&>(*city->Merchants[2]);
    // Skill 1 costs 150 and skill 4 costs 240, again stored at the ID less one.
    for (int skill : {1, 2, 3, 4}) master.SkillPrices[skill - 1] = 120 + 30 * skill;
    auto& herbalist = static_cast<THerbalistMerchant&>(*city->Merchants[3]);
    herbalist.HealingPrice = 3;
    herbalist.AbilityPrices[5 - 1] = 200;
    city->ID = s.NewID();
    s.Objects.AddSorted(city, CompareDrawOrder);
    return city;
}

// Both corners belong to the area: from (2, 3) to (4, 5) makes 9 cells. Cells off the map are left
// out. The mission scripts take the first area as theirs, so the order of these calls matters.
TArea* MapBuilder::Area(int c0, int r0, int c1, int r1, int32_t fightBackground) {
    auto* a = new TArea();
    a->ID = scenario->NewID();
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            if (On(c, r)) a->AddCell(c, r);
    a->FightBackground = fightBackground;
    scenario->Areas.Add(a);
    return a;
}

void MapBuilder::Briefing(const std::string& title, const std::string& text) {
    scenario->Description = Platform::Utf8ToCp1250(title);
    scenario->BriefingText = Platform::Utf8ToCp1250(text);
}

// A large map's thumbnail shows no detail that a plan of every fourth cell would not: the ground is
// drawn from that.
Art::GroundPlan MapBuilder::ThumbNailPlan() const {
    if (plan.width <= 64 && plan.height <= 64) return plan;
    const int k = 4;
    Art::GroundPlan small;
    small.width = plan.width / k;
    small.height = plan.height / k;
    small.seed = plan.seed;
    for (int r = 0; r < small.height; ++r)
        for (int c = 0; c < small.width; ++c) {
            size_t at = size_t(r * k) * size_t(plan.width) + size_t(c * k);
            small.ground.push_back(plan.ground[at]);
            small.heights.push_back(plan.heights[at]);
        }
    small.width -= small.width % 4;
    small.height -= small.height % 4;
    // Each line is copied, so the plan itself keeps its full size. Widths shrink with the map but
    // stay at 4 or more: 24 becomes 6, while 10 would become 2 and is raised to 4.
    for (Art::GroundLine line : plan.lines) {
        for (auto& p : line.points) p = {p.first / k, p.second / k};
        line.width = std::max(4, line.width / k);
        small.lines.push_back(line);
    }
    return small;
}

// Writes heights, costs, thumbnail and file names into the scenario and then saves it. With an
// empty `backgroundMember` no background is made and its bytes stay empty.
MapBuilder::Files MapBuilder::Finish(const std::string& backgroundMember) {
    TScenario& s = *scenario;
    size_t cells = plan.ground.size();
    s.SavedHeights = plan.heights;
    s.SavedCosts.resize(cells);
    // Later rules win, so their order matters. A river raises grass from 2 to 6 but leaves deep
    // water at 255; a road then brings the cell down to 1, even over water; a city comes last, so
    // a road drawn through it does not open the walls.
    for (size_t i = 0; i < cells; ++i) {
        uint8_t cost = GroundCost(plan.ground[i]);
        if (riverCells_[i]) cost = std::max<uint8_t>(cost, 6);
        if (roadCells_[i]) cost = 1;  // a bridge where a road crosses a river
        if (cityCells_[i]) cost = 255;  // walls and houses: a city is entered by its gate
        s.SavedCosts[i] = cost;
    }
    s.ThumbNail->Assign(*Art::GroundThumbnail(ThumbNailPlan(), 130, 100));
    Files files;
    if (!backgroundMember.empty()) {
        s.BackgroundFileName = backgroundMember;
        TBackground ground(0);
        // A background tile covers four cells each way, so a map 40 cells wide has 10 tiles
        // across. Sizes that are multiples of 4 are covered in full.
        ground.TilesAcross = int16_t(plan.width / 4);
        ground.TilesDown = int16_t(plan.height / 4);
        // release() hands each tile over to the background's list.
        for (auto& tile : Art::BackgroundTiles(plan)) ground.Tiles.push_back(tile.release());
        Platform::MemoryStream m;
        ground.SaveToStream(m);
        files.background = m.Bytes();
    }
    // Checked before saving, so that a longer name stops the work with a message. An empty
    // background name passes.
    for (const std::string* name :
         {&s.DoodlePrototypeFileName, &s.ObjectSpriteListName, &s.PlayerSpriteListName, &s.BackgroundFileName})
        if (name->size() > size_t(kHeaderNameLength))
            throw std::runtime_error("the scenario header holds names of 12 characters at most: " + *name);
    Platform::MemoryStream m;
    s.SaveToStream(m);
    files.scenario = m.Bytes();
    return files;
}

// Loads the scenario as the game would and returns what it saves again. The members are written to
// a temporary folder, and the global data path and scenario archive point there during the call,
// so nothing else may use these globals meanwhile.
Bytes MapBuilder::ThroughTheReader(const Bytes& scenario, const std::map<std::string, Bytes>& members) {
    std::string pattern = (std::filesystem::temp_directory_path() / "mkdata-XXXXXX").string();
    // mkdtemp replaces the X letters in place, so it needs a writable buffer that ends in a zero.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    if (!::mkdtemp(buffer.data())) throw std::runtime_error("cannot make a temporary folder");
    const std::string folder = std::string(buffer.data()) + "/";
    // Puts the globals back and deletes the folder, also when loading throws. It is declared
    // before the archive and the scenario, so it is destroyed after them, when they no longer use
    // the files.
    struct Cleanup {
        std::string folder, dataPath;
        Data::TArchive* archive;
        ~Cleanup() {
            Data2::ScenarioArchive = archive;
            Data::DataPath = dataPath;
            // With an error code remove_all reports a failure instead of throwing, which must not
            // happen in a destructor.
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    } cleanup{folder, Data::DataPath, Data2::ScenarioArchive};
    Data::WriteFolderArchive(folder + "scenario/", Data::TMemberList(members.begin(), members.end()));
    // The path must be switched after the folder is written and before the archive is opened,
    // because the archive is opened by its bare name.
    Data::DataPath = folder;
    Data::TArchive archive("scenario");
    Data2::ScenarioArchive = &archive;
    TScenario s(0, AIHandler::MakeAIHandler);
    Platform::MemoryStream in(scenario);
    s.LoadFromStream(in);
    Platform::MemoryStream out;
    s.SaveToStream(out);
    return out.Bytes();
}

}  // namespace MkData::Scenarios
