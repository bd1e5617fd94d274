/*
 * Puts a map under the fight tests' world. Setting up fills the scenario's cell layers and the
 * players' fogs, then installs a spell sprite list as the one the spells draw from. The helpers
 * build on that: groups are added to the scenario and the occupancy rebuilt, spell definitions go
 * into the shared list, and changes to a unit go into its base stats, followed by a recalculation.
 */
#include "support/map_spell_world.h"

#include <cstdio>

#include "engine/sprite_fixtures.h"
#include "platform/stream.h"
#include "world/rule_helpers.h"

namespace FightTest {

using namespace GameData;

namespace {

// Each frame is one flat 8 x 8 picture (64 pixels) of its own value: frame 0 is filled with
// 0x1111, frame 2 with 0x3333.
std::unique_ptr<Gfx::TSprite> FramedSprite(int32_t id, int frames) {
    auto s = std::make_unique<Gfx::TSprite>(0);
    SpriteFixtures::Layout(*s, Gfx::encRaw, 0, 16, 0, 8, 8);
    s->HotX = s->HotY = 4;
    for (int f = 0; f < frames; ++f) SpriteFixtures::AddFrame(*s, std::vector<uint16_t>(64, uint16_t(0x1111 * (f + 1))));
    s->ID = id;
    return s;
}

}  // namespace

void MapSpellWorld::SetUp() {
    // The base makes the scenario and its players, which everything below fills in.
    FightWorld::SetUp();
    TScenario& s = *scenario;
    s.Width = kMapWidth;
    s.Height = kMapHeight;
    const size_t cells = size_t(kMapWidth * kMapHeight);
    s.SavedHeights.assign(cells, 0);
    s.Heights.assign(cells, 0);
    s.SavedCosts.assign(cells, 10);
    s.Costs.assign(cells, 10);
    s.Occupancy.assign(cells, nullptr);
    s.RangeLayer.assign(cells, kRangeUnreachable);
    s.CostMap.assign(cells, 0);
    for (TPlayer* player : s.Players) {
        // Fogs made for the map's size, seeing everything until a test says otherwise.
        player->Fog = std::make_unique<TFog>(player);
        player->Fog->Cells.assign(cells, kFogVisible);
    }
    s.CurrentPlayerIndex = kHuman;
    s.ViewingPlayer = Player(kHuman);

    Gfx::TSpriteList full(0);
    for (int32_t id : {kCastSprite, kTravelSprite, kImpactSprite}) full.Sprites.Add(FramedSprite(id, id % 100).release());
    // The list is saved to memory and opened again from there, so spellSprites is loaded through
    // the stream format. Saving leaves the position at the end, hence the seek back.
    auto stream = std::make_unique<Platform::MemoryStream>();
    full.SaveToStream(*stream);
    stream->Seek(0, Platform::SeekOrigin::Begin);
    spellSprites.OpenFromStream(stream.release());
    SetSpellSpriteList(&spellSprites);
}

void MapSpellWorld::TearDown() {
    // The scenario goes first: a spell it still casts gives its sprites back to the list.
    scenario.reset();
    // The list is a member of the fixture and dies with it, so the global pointer to it is cleared
    // first.
    SetSpellSpriteList(nullptr);
    FightWorld::TearDown();
}

// Kinds are matched to members by position and may be fewer: three members with kinds {kBeast}
// give a beast and two soldiers.
TGroup* MapSpellWorld::GroupAt(int column, int row, int player, std::vector<Numbers> members,
                               std::vector<int32_t> kinds) {
    auto* group = new TGroup(scenario.get());
    int32_t x, y;
    GetCellCentre(column, row, x, y);
    group->X = int16_t(x);
    group->Y = int16_t(y);
    group->PlayerIndex = uint8_t(player);
    group->SeenMark = 1;
    scenario->AddObject(group);
    for (size_t i = 0; i < members.size(); ++i)
        group->AddUnit(NewUnit(members[i], i < kinds.size() ? kinds[i] : kSoldier), false, false, false);
    // The group was added and filled after the cell layer was made, so the layer is built anew to
    // take it in.
    scenario->RebuildOccupancy();
    return group;
}

// Each call moves the human's selection to the new group.
TGroup* MapSpellWorld::CasterAt(int column, int row, const Numbers& n) {
    TGroup* group = GroupAt(column, row, kHuman, {n});
    Player(kHuman)->SelectedObject = group;
    return group;
}

// Parameters not given stay zero and those after the tenth are dropped. The result is the element
// in the list, so a test can go on changing the definition.
TSpellPrototype& MapSpellWorld::MapSpell(int16_t id, std::vector<int16_t> params, int16_t level, int16_t type,
                                         int32_t targets) {
    TSpellPrototype p{};
    p.ID = id;
    p.Category = scMap;
    std::snprintf(p.Name, sizeof p.Name, "Kúzlo %d", id);
    p.Targets = targets;
    p.Level = level;
    p.ManaCost = 3;
    p.ActionPointCost = 2;
    p.CastExperience = 0;
    p.Type = type;
    p.CastFrameRepeat = p.TravelFrameRepeat = p.ImpactFrameRepeat = 1;
    p.TravelSpeed = 100;
    for (size_t i = 0; i < params.size() && i < 10; ++i) p.Params[i] = params[i];
    spells.Add(p);
    return spells[spells.Count() - 1];
}

void MapSpellWorld::GiveAbility(TUnit* unit, int32_t skill) {
    unit->BaseStats.Skills |= SetBit(skill);
    unit->RecalcStats(true);
}

// Nothing is clamped here: 15 points off a base of 40 leave 25, and more points than the unit has
// make the base value negative.
void MapSpellWorld::Wound(TUnit* unit, int32_t points) {
    unit->BaseStats.HitPoints.Value = int16_t(unit->BaseStats.HitPoints.Value - points);
    unit->RecalcStats(true);
}

}  // namespace FightTest
