// A small world for the unit tests: definitions, rule constants, a counting sprite source and
// fake groups, cities and players behind the unit's world hooks.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "foundation/random.h"
#include "world/services_unit_world.h"
#include "world/unit.h"
#include "world/unit_globals.h"

namespace UnitTest {

struct FakePlayer {
    int32_t controller = 0;
    int32_t relationToPlayer1 = 0;
    bool standAlone = false;
    int32_t levelCap = 0;
};

// Stands in for a group or a city; units only ever hold its address.
struct FakeObject {
    explicit FakeObject(int16_t k, FakePlayer* p = nullptr) : kind(k), player(p) {}
    int16_t kind = 0;
    FakePlayer* player = nullptr;  // a group's player, or the player a city's units follow
    int32_t deployment = 0;
    std::vector<GameData::TUnit*> units;
    bool forHire = false;
    bool noScreen = false;

    GameData::TMapObject* AsOwner() { return reinterpret_cast<GameData::TMapObject*>(this); }
};

class FakeWorld : public GameData::TUnitWorld {
public:
    int32_t difficulty = 1;
    std::vector<GameData::TUnit*> removed;

    static FakeObject& Of(const void* p) { return *static_cast<FakeObject*>(const_cast<void*>(p)); }
    static FakePlayer& P(GameData::TPlayer& p) { return *reinterpret_cast<FakePlayer*>(&p); }

    int16_t GetKind(const GameData::TMapObject& o) override { return Of(&o).kind; }
    GameData::TGroup* AsGroup(GameData::TMapObject& o) override { return reinterpret_cast<GameData::TGroup*>(&o); }
    GameData::TCity* AsCity(GameData::TMapObject& o) override { return reinterpret_cast<GameData::TCity*>(&o); }
    GameData::TPlayer* GetGroupPlayer(GameData::TGroup& g) override {
        return reinterpret_cast<GameData::TPlayer*>(Of(&g).player);
    }
    int32_t GetDeploymentState(GameData::TGroup& g) override { return Of(&g).deployment; }
    int GetGroupUnits(GameData::TGroup& g, GameData::TUnit* units[3]) override {
        int n = 0;
        for (GameData::TUnit* u : Of(&g).units) units[n++] = u;
        return n;
    }
    GameData::TPlayer* GetCityUnitOwner(GameData::TCity& c, const GameData::TUnit&) override {
        return reinterpret_cast<GameData::TPlayer*>(Of(&c).player);
    }
    bool IsUnitForHire(GameData::TCity& c, const GameData::TUnit&) override { return Of(&c).forHire; }
    bool HasNoScreen(GameData::TCity& c) override { return Of(&c).noScreen; }
    int32_t GetControllerType(GameData::TPlayer& p) override { return P(p).controller; }
    int32_t GetRelation(GameData::TPlayer& p, int32_t other) override {
        return other == 1 ? P(p).relationToPlayer1 : 0;
    }
    bool IsStandAlone(GameData::TPlayer& p) override { return P(p).standAlone; }
    int32_t GetLevelCap(GameData::TPlayer& p) override { return P(p).levelCap; }
    int32_t GetDifficulty() override { return difficulty; }
    void RemoveFromScenario(GameData::TUnit& unit) override {
        removed.push_back(&unit);
        delete &unit;
    }
};

// Hands out distinct fake sprite addresses and counts the references per sprite ID.
class CountingSprites : public GameData::TUnitSpriteSource {
public:
    std::map<int32_t, int> refs;
    std::map<int32_t, int> onSurface;

    Gfx::TSprite* Get(int32_t id) override {
        if (id == 0) return nullptr;
        ++refs[id];
        return reinterpret_cast<Gfx::TSprite*>(&cells_[id % kCells]);
    }
    void Release(Gfx::TSprite* s) override {
        int32_t id = GetID(s);
        ASSERT_GT(refs[id], 0) << "released sprite " << id << " more often than taken";
        --refs[id];
    }
    void MoveToSurface(Gfx::TSprite* s) override { ++onSurface[GetID(s)]; }
    int32_t GetID(const Gfx::TSprite* s) override {
        return int32_t(reinterpret_cast<const char*>(s) - cells_);
    }
    int Total() const {
        int n = 0;
        for (auto& [id, r] : refs) n += r;
        return n;
    }

private:
    static constexpr int kCells = 100000;
    char cells_[kCells] = {};
};

// Rule constants and one table of each kind of definition, installed for the unit rules.
class UnitFixture : public ::testing::Test {
protected:
    Data2::TRuleConstants rules;
    Data::TDynamicArray<GameData::TUnitPrototype> units;
    Data::TDynamicArray<GameData::TSpellPrototype> spells;
    Data::TDynamicArray<GameData::TSkillPrototype> skills;
    GameData::TUnitDefinitions definitions;
    FakeWorld world;
    CountingSprites* sprites = new CountingSprites;

    void SetUp() override;
    void TearDown() override;

    void SetRule(int position, int32_t value) { rules.Values[position] = value; }
    // Prototype with id and name; its statistics are a plain level-1 fighter.
    GameData::TUnitPrototype& AddUnitPrototype(int32_t id, const char* name);
    GameData::TSpellPrototype& AddSpell(int16_t id, int16_t level, int16_t type = 1);
    GameData::TSkillPrototype& AddSkill(int16_t id, int16_t minimumLevel);
    // Pointers into the tables stay valid only until the next Add; re-find by id.
    GameData::TUnitPrototype& UnitPrototype(int32_t id);

    // A unit bound to prototype id, its base block then replaced by stats and recalculated.
    GameData::TUnit* NewUnit(int32_t prototypeID = 1);
    std::vector<GameData::TUnit*> owned_;
};

// A plain statistics block: level, and hit points, mana and action points with fixed maxima.
GameData::TUnitStats Block(int16_t level, int16_t hp, int16_t mana, int16_t ap);

// Number of generator steps between two states (small counts only).
int StepsBetween(Base::TRandomState from, const Base::TRandomState& to);

}  // namespace UnitTest
