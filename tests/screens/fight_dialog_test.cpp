// The fight screen: the same fight played on the screen, tick by tick, and by the quick fight ends
// the same for the same seed and orders; and the order giving of a local human.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "ai/ai_handler_maker.h"
#include "combat/support/fight_world.h"
#include "common/toolkit_harness.h"
#include "engine/action_thread.h"
#include "engine/sprite.h"
#include "engine/sprite_fixtures.h"
#include "engine/sprite_list.h"
#include "platform/stream.h"
#include "foundation/random.h"
#include "screens/fight_dialog.h"
#include "world/after_effect.h"
#include "world/area.h"
#include "world/city.h"
#include "world/network_link.h"
#include "world/player_action.h"
#include "world/support/loopback_network.h"

namespace FightTest {
namespace {

using namespace GameData;
using Main::TFightDialog;

// Takes a fight-orders action from the acting player's mailbox as the session would.
bool Dispatch(TFightDialog& dialog, TPlayer* acting) {
    TPlayerAction action{};
    {
        std::lock_guard<std::mutex> lock(acting->Lock);
        action = acting->Mailbox;
        if (action.Kind != paFightOrders) return false;
        acting->Mailbox = TPlayerAction{};
    }
    Main::DispatchFightOrders(dialog, action);
    return true;
}

struct Outcome {
    std::map<int32_t, std::pair<int16_t, int16_t>> units;  // ID: hit points, experience
    Base::TRandomState random;
    bool operator==(const Outcome&) const = default;
};

class FightScreen : public FightWorld {
protected:
    ToolkitTest::Harness harness;
    std::unique_ptr<TFightDialog> dialog;
    TGroup* attacker = nullptr;
    TGroup* defender = nullptr;

    void SetUp() override {
        FightWorld::SetUp();
        dialog = std::make_unique<TFightDialog>(harness.system.get());
        scenario->CurrentPlayerIndex = kHuman;
    }
    void TearDown() override {
        Main::SetFightWait(nullptr);
        dialog.reset();
        FightWorld::TearDown();
    }
    // A fresh scenario whose players all have the controller given, and the generator seeded.
    void NewScenario(int32_t controller, uint32_t seed) {
        fight.Reset();
        scenario = std::make_unique<TScenario>(0, AIHandler::MakeAIHandler);
        for (int i = 0; i < 3; ++i) {
            auto* player = new TPlayer(scenario.get());
            player->ID = 100 + i;
            player->Controller = controller;
            scenario->Players.Add(player);
        }
        Player(kHuman)->Relations[kEnemy] = kRelationEnemy;
        Player(kEnemy)->Relations[kHuman] = kRelationEnemy;
        scenario->CurrentPlayerIndex = kHuman;
        Base::SeedRandom(Base::GameRandom, seed);
    }
    // Both sides played by computers, the same for the same seed.
    void Armies(uint32_t seed) {
        NewScenario(kControllerComputer, seed);
        Fight({{.hp = 30, .attack = 14}, {.hp = 26, .defence = 6}, {.hp = 34}},
              {{.hp = 28, .attack = 13}, {.hp = 40, .defence = 3}});
        attacker = fight.Attacker;
        defender = fight.Defender;
        fight.Reset();
    }
    Outcome Read() {
        Outcome o;
        for (TUnit* u : scenario->Units) o.units[u->ID] = {u->Stats.HitPoints.Value, u->Stats.Experiences};
        o.random = Base::GameRandom;
        return o;
    }
};

TEST_F(FightScreen, TheScreenAndTheQuickFightGiveTheSameResultForTheSameFight) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        // The screen, tick by tick.
        Armies(seed);
        dialog->StartGroupFight(attacker, defender);
        ASSERT_TRUE(dialog->Fight.Attacker);
        int ticks = 0;
        while (dialog->Fight.Attacker && ticks < 200000) {
            dialog->Update();
            Dispatch(*dialog, Player(kHuman));
            if (dialog->Fight.IsAIRunning()) std::this_thread::yield();
            ++ticks;
        }
        ASSERT_LT(ticks, 200000) << "the fight on the screen did not end";
        const Outcome screen = Read();

        // The quick fight from the same start.
        Armies(seed);
        Main::SetFightWait([this](const std::function<bool()>& done) {
            while (!done())
                if (!Dispatch(*dialog, Player(kHuman))) std::this_thread::yield();
        });
        dialog->QuickGroupFight(attacker, defender);
        Main::SetFightWait(nullptr);
        const Outcome quick = Read();
        EXPECT_EQ(screen.units, quick.units);
        EXPECT_EQ(screen.random, quick.random);
        // The fight did happen: blows were struck.
        int hitPoints = 0;
        for (const auto& [id, u] : screen.units) hitPoints += u.first;
        EXPECT_LT(hitPoints, 30 + 26 + 34 + 28 + 40);
        EXPECT_GT(ticks, 100);
    }
}

// Casting sprites by unit kind, made before the fight (the spell preparation thread takes them
// too): a soldier's casting has four frames, a beast's one, a hero's two and the dragon form's
// three; the undead has none.
class CastingSprites : public TUnitSpriteSource {
public:
    explicit CastingSprites(Data::TDynamicArray<TUnitPrototype>& kinds) {
        for (int i = 0; i < kinds.Count(); ++i) {
            const int frames = FramesOf(kinds[i].ID);
            for (int facing = 0; facing < 8; ++facing) {
                const int32_t id = frames ? 600 + kinds[i].ID * 10 + facing : 0;
                kinds[i].Sprites[ussFightCasting][facing] = id;
                if (!id) continue;
                auto sprite = std::make_unique<Gfx::TSprite>(0);
                sprite->Frames.resize(size_t(frames));
                sprites[id] = std::move(sprite);
            }
        }
        SetUnitSpriteSource(this);
    }
    ~CastingSprites() override { SetUnitSpriteSource(nullptr); }
    static int FramesOf(int32_t kind) {
        switch (kind) {
            case kSoldier: return 4;
            case kBeast: return 1;
            case kHeroKind: return 2;
            case kDragonForm: return 3;
            default: return 0;
        }
    }
    Gfx::TSprite* Get(int32_t id) override {
        auto it = sprites.find(id);
        return it == sprites.end() ? nullptr : it->second.get();
    }
    void Release(Gfx::TSprite*) override {}
    void MoveToSurface(Gfx::TSprite*) override {}
    int32_t GetID(const Gfx::TSprite*) override { return 0; }

private:
    std::map<int32_t, std::unique_ptr<Gfx::TSprite>> sprites;
};

// One unit of a fight in which spells are cast, and the order it gets in every round.
struct Fighter {
    Numbers numbers;
    int32_t kind = kSoldier;
    int32_t spell = 0;      // the spell it casts on its target; 0: it attacks the target
    int target = -1;        // -1: no order
    int16_t manaLeft = -1;  // its mana at the start, when below its maximum
    // It keeps its spell order while it cannot pay for it (else it attacks instead, so that
    // every fight ends).
    bool waitsForHelp = false;
};

// What a unit is at one moment of a fight, after-effects included.
struct UnitState {
    int32_t kind = 0;
    std::string name;
    TUnitStats base, stats;
    std::vector<std::tuple<int32_t, int32_t, TUnitStats>> effects;  // ID, turns left, deltas
    bool operator==(const UnitState&) const = default;
};

// The fight before each round (and its groups' slots), and after its end.
struct Moment {
    std::map<int32_t, UnitState> units;
    std::vector<int32_t> slots;  // unit IDs of slots 0 .. 5, 0 for none; empty after the fight
    Base::TRandomState random;
    bool operator==(const Moment&) const = default;
};

struct FightRecord {
    std::vector<Moment> moments;
    bool ended = true;
};

std::string Show(const Moment& m) {
    std::string out;
    for (const auto& [id, u] : m.units) {
        out += "  unit " + std::to_string(id) + " kind " + std::to_string(u.kind) + ": hp " +
               std::to_string(u.stats.HitPoints.Value) + " mana " + std::to_string(u.stats.Mana.Value) + " ap " +
               std::to_string(u.stats.ActionPoints.Value) + " xp " + std::to_string(u.stats.Experiences) +
               " morale " + std::to_string(u.stats.Morale) + " effects";
        for (const auto& e : u.effects) out += " " + std::to_string(std::get<0>(e));
        out += "\n";
    }
    out += "  generator " + std::to_string(m.random.High) + ":" + std::to_string(m.random.Low) + "\n";
    return out;
}

struct SpellFight {
    const char* what;
    std::vector<Fighter> attackers, defenders;
    // What the fight is there for, seen in the quick fight's record.
    std::function<bool(const FightRecord&)> shows;
};

// The unit that stood in a slot at the start, as it was at moment i (before round i + 1, or at
// the end); null when it is gone.
const UnitState* UnitAt(const FightRecord& r, size_t i, int slot) {
    if (i >= r.moments.size() || r.moments[0].slots.empty()) return nullptr;
    auto it = r.moments[i].units.find(r.moments[0].slots[size_t(slot)]);
    return it == r.moments[i].units.end() ? nullptr : &it->second;
}

// Fights in which both sides cast, both fought on the screen, tick by tick, and as a quick
// fight. The orders of every round are written into the fight as the order phase leaves them,
// unchecked, so that a unit may hold a spell that it can pay for only once an earlier spell of
// the round has helped it.
class SpellFights : public FightScreen {
protected:
    std::unique_ptr<CastingSprites> sprites;

    void SetUp() override {
        FightScreen::SetUp();
        sprites = std::make_unique<CastingSprites>(units);
        auto spell = [&](int16_t id, int16_t level, int16_t type, int32_t targets, std::vector<int16_t> params) {
            TSpellPrototype& p = AddSpell(id, level, type, targets);
            for (size_t i = 0; i < params.size(); ++i) p.Params[i] = params[i];
        };
        spell(65, 1, stDefensive, stgFriends, {5, 100});               // heal
        spell(67, 2, stDefensive, stgFriends, {2, 100, 300});          // attack up, morale
        spell(78, 1, stOffensive, stgEnemies, {3, 200});               // damage
        spell(79, 1, stDefensive, stgFriends, {2, 50});                // defence up
        spell(85, 1, stNeutral, stgEnemies, {1000, 100});              // mana to 0
        spell(87, 3, stOffensive, stgEnemies, {1000, 100, kDragonForm});  // transformation
        spell(97, 1, stOffensive, stgEnemies, {100, 5000, 1});         // never wins its contest
        spell(102, 1, stDefensive, stgFriends, {4, 0});                // action points up
        spell(104, 2, stOffensive, stgEnemies, {100, 100});            // spell strike
        spell(114, 2, stDefensive, stgFriends, {});                    // level values
        spell(120, 3, stNeutral, stgFriends | stgCaster, {});          // copies of the caster
        spell(122, 2, stNeutral, stgEnemies, {1000, 100, 2, 1});       // turns on its own side
    }
    void TearDown() override {
        FightScreen::TearDown();
        sprites.reset();
    }

    void Build(const SpellFight& f, uint32_t seed) {
        // Both sides play at other machines, whose orders the test gives in their place.
        NewScenario(kControllerRemote, seed);
        auto side = [&](const std::vector<Fighter>& fighters) {
            std::vector<TUnit*> out;
            for (const Fighter& f : fighters) {
                TUnit* u = NewUnit(f.numbers, f.kind);
                if (f.spell) Teach(u, f.spell);
                if (f.manaLeft >= 0) {
                    u->BaseStats.Mana.Value = f.manaLeft;
                    u->RecalcStats(true);
                }
                out.push_back(u);
            }
            return out;
        };
        attacker = NewGroup(kHuman, side(f.attackers));
        defender = NewGroup(kEnemy, side(f.defenders));
    }
    Moment Take(bool fighting) const {
        Moment m;
        for (TUnit* u : scenario->Units) {
            UnitState& s = m.units[u->ID];
            s.kind = u->Prototype ? u->Prototype->ID : 0;
            s.name = u->Name;
            s.base = u->BaseStats;
            s.stats = u->Stats;
            for (const TAfterEffect* e : u->Effects) s.effects.emplace_back(e->EffectID, e->TurnsLeft, e->Delta);
        }
        if (fighting)
            for (int slot = 0; slot < kFightSlots; ++slot) {
                const TUnit* u = dialog->Fight.GetUnit(slot);
                m.slots.push_back(u ? u->ID : 0);
            }
        m.random = Base::GameRandom;
        return m;
    }
    // The side now giving orders gives them; before the attackers' orders the fight is recorded.
    // A spell stays aimed at a fallen target (it is paid for nothing); a blow goes to the first
    // living enemy instead.
    void Give(const SpellFight& f, FightRecord& record) {
        TFightDialog& d = *dialog;
        if (d.Phase == Main::fpAttackerOrders) record.moments.push_back(Take(true));
        if (record.moments.size() > 60) {
            // Not ending: the fight is broken off as when the other machine is lost.
            record.ended = false;
            scenario->ConnectionLost = true;
            return;
        }
        const int32_t none[12] = {};
        d.SetOrders(Main::fdOrdersComplete, none);
        const std::vector<Fighter>& side = d.Phase == Main::fpAttackerOrders ? f.attackers : f.defenders;
        for (int i = 0; i < kFightSideSlots; ++i) {
            const int slot = d.SideFirstSlot() + i;
            // A copy that a spell added fights with blows.
            const Fighter u = size_t(i) < side.size() ? side[size_t(i)] : Fighter{.target = 0};
            if (u.target < 0 || !d.Fight.IsUnitAlive(slot)) continue;
            const TSpellPrototype* spell = u.spell ? FindSpellPrototype(u.spell) : nullptr;
            if (spell && (u.waitsForHelp || d.Fight.GetUnit(slot)->CanCastSpell(*spell))) {
                d.Fight.SetSpellOrder(slot, u.target, u.spell);
                continue;
            }
            const int enemies = d.Phase == Main::fpAttackerOrders ? kFightSideSlots : 0;
            for (int t = enemies; t < enemies + kFightSideSlots; ++t)
                if (d.Fight.IsUnitAlive(t)) {
                    d.Fight.SetAttackOrder(slot, t);
                    break;
                }
        }
    }
    FightRecord OnScreen(const SpellFight& f, uint32_t seed) {
        Build(f, seed);
        FightRecord record;
        dialog->StartGroupFight(attacker, defender);
        int ticks = 0;
        for (; dialog->Fight.Attacker && ticks < 200000; ++ticks) {
            if (dialog->Phase <= Main::fpDefenderOrders && dialog->Decision == Main::fdNone) Give(f, record);
            dialog->Update();
            // A spell's animation is made ready on a thread while the screen waits: on a loaded
            // machine that takes longer than any number of ticks, and it is no time of the fight's.
            while (dialog->PreparationThread && dialog->PreparationThread->IsRunning()) std::this_thread::yield();
        }
        if (dialog->Fight.Attacker) {
            record.ended = false;
            dialog->Finish();
        }
        record.moments.push_back(Take(false));
        return record;
    }
    FightRecord Quickly(const SpellFight& f, uint32_t seed) {
        Build(f, seed);
        FightRecord record;
        Main::SetFightWait([&](const std::function<bool()>& done) {
            while (!done())
                if (dialog->Phase <= Main::fpDefenderOrders && dialog->Decision == Main::fdNone) Give(f, record);
        });
        dialog->QuickGroupFight(attacker, defender);
        Main::SetFightWait(nullptr);
        EXPECT_TRUE(record.ended) << "the quick fight did not end";
        record.moments.push_back(Take(false));
        return record;
    }
};

TEST_F(SpellFights, TheScreenCastsTheSpellsOfTheQuickFightInItsOrderAndEndsTheSame) {
    auto paidBy = [](int slot) {
        return [slot](const FightRecord& r) {
            const UnitState *before = UnitAt(r, 0, slot), *after = UnitAt(r, 1, slot);
            return before && after && after->base.Mana.Value < before->base.Mana.Value;
        };
    };
    const SpellFight fights[] = {
        {"same type on both sides: the attacker's level 2 before the defenders' level 1; a unit turned "
         "on its own side",
         {{.numbers = {.level = 2}, .spell = 104, .target = 3}, {.target = 3}},
         {{.spell = 78, .target = 0}, {.spell = 78, .target = 1}, {.numbers = {.level = 2}, .spell = 122, .target = 1}},
         paidBy(0)},
        {"healing and after-effects of several levels on both sides",
         {{.numbers = {.level = 2}, .kind = kHeroKind, .spell = 67, .target = 1},
          {.target = 3},
          {.spell = 65, .target = 1}},
         {{.spell = 78, .target = 1}, {.numbers = {.level = 2}, .spell = 67, .target = 4}, {.spell = 79, .target = 3}},
         [](const FightRecord& r) {
             const UnitState* u = UnitAt(r, 1, 4);
             return u && !u->effects.empty();
         }},
        {"copies on both sides and a transformation",
         {{.numbers = {.level = 3}, .spell = 120, .target = 0}, {.numbers = {.level = 3}, .spell = 87, .target = 3}},
         {{.spell = 78, .target = 1}, {.numbers = {.level = 3}, .spell = 120, .target = 4}},
         [](const FightRecord& r) {
             if (r.moments.size() < 3) return false;
             const Moment& m = r.moments[1];
             bool transformed = false;
             for (const auto& [id, u] : m.units) transformed |= u.kind == kDragonForm;
             return transformed && m.slots[2] != 0 && m.slots[5] != 0;
         }},
        {"a caster whose casting sprite has one frame, and one without a casting sprite",
         {{.kind = kBeast, .spell = 78, .target = 3}, {.target = 3}},
         {{.target = 0}, {.kind = kUndead, .spell = 78, .target = 1}},
         paidBy(0)},
        {"a unit made able to cast by an earlier spell, and one made unable",
         {{.numbers = {.level = 2}, .spell = 114, .target = 1},
          {.spell = 78, .target = 3, .manaLeft = 0, .waitsForHelp = true},
          {.spell = 78, .target = 4}},
         {{.spell = 85, .target = 2}, {.target = 1}},
         [](const FightRecord& r) {
             const UnitState* u = UnitAt(r, 1, 1);
             return u && u->base.Mana.Value == u->base.Mana.Base - 2;
         }},
        {"a resisted spell of a caster that can pay for it only once",
         {{.numbers = {.mana = 2}, .spell = 97, .target = 3}, {.target = 3}},
         {{.spell = 78, .target = 0}},
         paidBy(0)},
    };
    for (const SpellFight& f : fights)
        for (uint32_t seed : {5u, 11u}) {
            SCOPED_TRACE(testing::Message() << f.what << ", seed " << seed);
            const FightRecord screen = OnScreen(f, seed);
            EXPECT_TRUE(screen.ended) << "the fight on the screen did not end";
            const FightRecord quick = Quickly(f, seed);
            EXPECT_TRUE(f.shows(quick)) << "the fight does not show what it is there for";
            EXPECT_EQ(screen.moments.size(), quick.moments.size()) << "rounds fought";
            for (size_t i = 0; i < std::min(screen.moments.size(), quick.moments.size()); ++i) {
                const std::string when =
                    i + 1 == quick.moments.size() ? "at the end" : "before round " + std::to_string(i + 1);
                EXPECT_TRUE(screen.moments[i] == quick.moments[i]) << when << "\non the screen:\n"
                                                                   << Show(screen.moments[i]) << "in the quick fight:\n"
                                                                   << Show(quick.moments[i]);
            }
        }
}

TEST_F(FightScreen, TheBackgroundIsTheCitysOwnElseTheDefendersAreasElseOneOfTheScenarios) {
    Gfx::TSpriteList pictures(0);
    for (int32_t id : {300, 301, 302, 310}) {
        auto picture = std::make_unique<Gfx::TSprite>(0);
        SpriteFixtures::Layout(*picture, Gfx::encRaw, 0, 16, 0, 8, 8);
        SpriteFixtures::AddFrame(*picture, std::vector<uint16_t>(64, uint16_t(id)));
        picture->ID = id;
        pictures.Sprites.Add(picture.release());
    }
    auto stream = std::make_unique<Platform::MemoryStream>();
    pictures.SaveToStream(*stream);
    stream->Seek(0, Platform::SeekOrigin::Begin);
    scenario->PlayerSprites = std::make_unique<Gfx::TSpriteList>();
    scenario->PlayerSprites->OpenFromStream(stream.release());
    scenario->FightBackgrounds.Add(300);
    scenario->FightBackgrounds.Add(301);
    auto* ruin = new TArea;
    ruin->AddCell(5, 5);
    ruin->FightBackground = 302;
    scenario->Areas.Add(ruin);
    constexpr int16_t kInRuin = 5 * 40 + 20;

    struct Case {
        const char* what;
        bool atCity;
        int32_t cityBackground;
        bool inRuin;
        std::set<int32_t> expected;
    };
    const Case cases[] = {
        {"two groups in the open: one of the scenario's", false, 0, false, {300, 301}},
        {"the defenders stand in an area with a background", false, 0, true, {302}},
        {"a city with its own, in that area", true, 310, true, {310}},
        {"a city without its own", true, 0, false, {300, 301}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TGroup* attackers = NewGroup(kHuman, {NewUnit()});
        if (c.atCity) {
            auto* city = new TCity(scenario.get());
            city->Owner = kEnemy;
            city->ExtraArea->FightBackground = c.cityBackground;
            city->AddDefender(0, NewUnit(), false, false, false);
            if (c.inRuin) city->FightGroup->X = city->FightGroup->Y = kInRuin;
            scenario->Objects.Add(city);
            dialog->StartCityFight(attackers, city, 0);
        } else {
            TGroup* defenders = NewGroup(kEnemy, {NewUnit()});
            if (c.inRuin) defenders->X = defenders->Y = kInRuin;
            dialog->StartGroupFight(attackers, defenders);
        }
        ASSERT_TRUE(dialog->Background);
        EXPECT_TRUE(c.expected.count(dialog->Background->ID)) << dialog->Background->ID;
        dialog->Finish();
        EXPECT_FALSE(dialog->Background);
    }
}

TEST_F(FightScreen, ALocalAttackerGivesOrdersByClicksAndKeys) {
    Fight({{}, {}}, {{}, {}});
    TGroup* attacker = fight.Attacker;
    TGroup* defender = fight.Defender;
    fight.Reset();
    dialog->StartGroupFight(attacker, defender);
    TFightDialog& f = *dialog;
    ASSERT_EQ(f.Phase, Main::fpAttackerOrders);
    ASSERT_TRUE(f.IsSideLocal());
    // Click an attacker, then a defender: an attack order.
    f.UnitClicked(0);
    EXPECT_EQ(f.Selected, 0);
    f.UnitClicked(3);
    EXPECT_EQ(f.Fight.Orders[0].Kind, foAttack);
    EXPECT_EQ(f.Fight.Orders[0].Target, 3);
    // The key '5' acts as a click on slot 4.
    uint32_t key = '5';
    f.KeyDown(key, 0);
    EXPECT_EQ(f.Fight.Orders[0].Target, 4);
    // Right clicks: deselect first, then clear the clicked unit's order.
    f.ClearOrderOrSelection(0);
    EXPECT_EQ(f.Selected, -1);
    f.ClearOrderOrSelection(0);
    EXPECT_EQ(f.Fight.Orders[0].Kind, foNone);
    // A click on one's own selected unit clears its order too.
    f.UnitClicked(1);
    f.UnitClicked(3);
    f.UnitClicked(1);
    EXPECT_EQ(f.Fight.Orders[1].Kind, foNone);
    // Confirm sends the side's orders as one action; they count once the session hands them back.
    f.UnitClicked(4);
    f.Confirm();
    TPlayerAction posted = Player(kHuman)->Mailbox;
    EXPECT_EQ(posted.Kind, paFightOrders);
    EXPECT_EQ(posted.Args[0], Main::fdOrdersComplete);
    EXPECT_EQ(f.Phase, Main::fpAttackerOrders);
    ASSERT_TRUE(Dispatch(f, Player(kHuman)));
    f.Update();
    EXPECT_EQ(f.Phase, Main::fpDefenderOrders);
    EXPECT_EQ(f.Fight.Orders[1].Target, 4);
    // Input for a side that is not local does nothing.
    f.UnitClicked(3);
    EXPECT_EQ(f.Selected, -1);
}

TEST_F(FightScreen, OrdersFromOutsideAreTakenOnlyWhenLegalAndOnlyInTheOrderPhases) {
    Fight({{}}, {{}});
    TGroup* attacker = fight.Attacker;
    TGroup* defender = fight.Defender;
    fight.Reset();
    dialog->StartGroupFight(attacker, defender);
    TFightDialog& f = *dialog;
    int32_t words[12] = {};
    TFightOrder bad{true, foAttack, -1, 9};  // a target slot that does not exist
    EncodeFightOrder(bad, words);
    f.SetOrders(Main::fdOrdersComplete, words);
    EXPECT_EQ(f.Fight.Orders[0].Kind, foNone);
    EXPECT_EQ(f.Decision, Main::fdOrdersComplete);
    f.Phase = Main::fpDefendOrders;
    f.Decision = Main::fdNone;
    f.SetOrders(Main::fdLeave, words);
    EXPECT_EQ(f.Decision, Main::fdNone);
}

TEST(FightDrawOrder, TheFallenLieUnderTheLivingAndNearerUnitsCoverFartherOnes) {
    using Main::TUnitData;
    auto at = [](int32_t x, int32_t y, int32_t animation) {
        TUnitData u;
        u.X = x, u.Y = y, u.Animation = animation;
        return u;
    };
    struct Case {
        const char* what;
        TUnitData a, b;
        int expected;  // -1: a is drawn first
    };
    const Case cases[] = {
        {"a dead unit under one walking over its tile", at(96, 96, Main::faDead), at(96, 90, Main::faWalking), -1},
        {"a dying unit under a standing one further up", at(96, 200, Main::faDying), at(96, 20, Main::faStanding), -1},
        {"a hit unit counts as living", at(96, 200, Main::faHit), at(96, 20, Main::faDead), 1},
        {"the farther unit (smaller y) first", at(40, 100, Main::faStanding), at(300, 101, Main::faStanding), -1},
        {"on one row the one further right first", at(100, 64, Main::faMelee), at(160, 64, Main::faStanding), 1},
        {"the same place", at(32, 32, Main::faDead), at(32, 32, Main::faDying), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TFightDialog::CompareDrawOrder(&c.a, &c.b), c.expected) << c.what;
        EXPECT_EQ(TFightDialog::CompareDrawOrder(&c.b, &c.a), -c.expected) << c.what;
    }
}

// The defending side plays at another machine: its orders come over the network while this
// machine's human attacker is the acting player, and nobody else reads the network meanwhile.
class RemoteDefender : public FightScreen {
protected:
    static constexpr uint32_t kHere = 1, kThere = 2, kStranger = 3;
    std::unique_ptr<WorldTest::LoopbackNetwork> network;

    void SetUp() override {
        FightScreen::SetUp();
        network = std::make_unique<WorldTest::LoopbackNetwork>(std::vector<uint32_t>{kHere, kThere, kStranger});
        scenario->LocalNetworkPlayer = kHere;
        Player(kEnemy)->Controller = kControllerRemote;
        Player(kEnemy)->NetworkSender = kThere;
    }
    void TearDown() override {
        network.reset();
        FightScreen::TearDown();
    }
    // The defenders' orders as the other machine sends them: its first unit attacks slot 0.
    static TPlayerAction DefenderOrders() {
        TPlayerAction action{};
        action.Kind = paFightOrders;
        action.Args[0] = Main::fdOrdersComplete;
        EncodeFightOrder(TFightOrder{true, foAttack, 0, 0}, &action.Args[1]);
        return action;
    }
    // A fight whose attackers have confirmed: the screen waits in the defenders' order phase for the
    // other machine.
    void StartAndConfirm() {
        Fight({{}, {}}, {{}, {}});
        TGroup* a = fight.Attacker;
        TGroup* d = fight.Defender;
        fight.Reset();
        dialog->StartGroupFight(a, d);
        const size_t sent = network->Waiting(kThere);
        dialog->Confirm();
        ASSERT_TRUE(Dispatch(*dialog, Player(kHuman)));
        dialog->Update();
        ASSERT_EQ(dialog->Phase, Main::fpDefenderOrders);
        EXPECT_EQ(network->Waiting(kThere), sent + 1) << "the attackers' orders went to the other machine";
    }
};

TEST_F(RemoteDefender, TheOtherMachinesOrdersAreTakenAtTheirPlaceInTheSequence) {
    StartAndConfirm();
    TFightDialog& f = *dialog;
    f.Update();  // nothing has come yet
    EXPECT_EQ(f.Phase, Main::fpDefenderOrders);
    // An action still waits in the mailbox: the message is kept until it has been taken.
    Player(kHuman)->PostAction(false, MakeAction(paResult));
    network->Deliver(kThere, kHere, scenario->ActionSequence, DefenderOrders());
    f.Update();
    EXPECT_EQ(Player(kHuman)->Mailbox.Kind, paResult);
    TPlayerAction taken{};
    Player(kHuman)->TakeAction(taken);
    network->Deliver(kThere, kHere, scenario->ActionSequence + 1, DefenderOrders());  // the one after it
    f.Update();
    ASSERT_TRUE(Dispatch(f, Player(kHuman)));
    EXPECT_FALSE(scenario->ConnectionLost);
    f.Update();
    EXPECT_EQ(f.Phase, Main::fpPause);
    EXPECT_EQ(f.Fight.Orders[3].Kind, foAttack);
    EXPECT_EQ(f.Fight.Orders[3].Target, 0);
}

TEST_F(RemoteDefender, OrdersFromAMachineThatPlaysNoSideAreDropped) {
    StartAndConfirm();
    TFightDialog& f = *dialog;
    network->Deliver(kStranger, kHere, scenario->ActionSequence, DefenderOrders());
    f.Update();
    EXPECT_EQ(Player(kHuman)->Mailbox.Kind, paNone);
    EXPECT_FALSE(scenario->ConnectionLost);
    EXPECT_EQ(f.Phase, Main::fpDefenderOrders);
    network->Deliver(kThere, kHere, scenario->ActionSequence, DefenderOrders());
    f.Update();
    ASSERT_TRUE(Dispatch(f, Player(kHuman)));
    f.Update();
    EXPECT_EQ(f.Phase, Main::fpPause);
}

TEST_F(RemoteDefender, AnythingButItsOrdersInStepEndsTheNetworkGameAndTheFight) {
    struct Case {
        const char* what;
        std::function<void(WorldTest::LoopbackNetwork&, uint32_t sequence)> send;
        bool lost;
    };
    const Case cases[] = {
        {"an ignored system message",
         [](auto& n, uint32_t) { n.DeliverSystem(kHere, 0x21); }, false},
        {"the session lost", [](auto& n, uint32_t) { n.DeliverSystem(kHere, kNetSessionLost); }, true},
        {"the host migrated", [](auto& n, uint32_t) { n.DeliverSystem(kHere, kNetHostMigrated); }, true},
        {"orders out of step", [](auto& n, uint32_t seq) { n.Deliver(kThere, kHere, seq - 1, DefenderOrders()); }, true},
        {"another kind of action",
         [](auto& n, uint32_t seq) { n.Deliver(kThere, kHere, seq, MakeAction(paEndTurn)); }, true},
        {"a message cut short", [](auto& n, uint32_t) { n.DeliverBytes(kThere, kHere, std::vector<uint8_t>(20, 0)); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartAndConfirm();
        c.send(*network, scenario->ActionSequence);
        dialog->Update();
        EXPECT_EQ(Player(kHuman)->Mailbox.Kind, paNone) << "nothing reaches the mailbox";
        EXPECT_EQ(bool(scenario->ConnectionLost), c.lost);
        // A lost connection ends the fight at the next tick instead of waiting for ever.
        dialog->Update();
        EXPECT_EQ(dialog->Fight.Attacker == nullptr, c.lost);
        if (dialog->Fight.Attacker) dialog->Finish();
        scenario->ConnectionLost = false;
        while (network->Waiting(kHere) > 0) {
            uint32_t sender;
            std::vector<uint8_t> bytes;
            network->Receive(kHere, 0, sender, bytes);
        }
    }
}

TEST_F(RemoteDefender, TheQuickFightTakesTheOtherMachinesOrdersAndStopsWhenItIsLost) {
    Player(kHuman)->Controller = kControllerComputer;
    Fight({{.hp = 30, .attack = 14}}, {{.hp = 60, .defence = 6}});
    TGroup* a = fight.Attacker;
    TGroup* d = fight.Defender;
    fight.Reset();
    // The other machine answers every round; after three rounds it is gone.
    int rounds = 0;
    Main::SetFightWait([&](const std::function<bool()>& done) {
        for (int i = 0; i < 100000 && !done(); ++i) {
            if (Dispatch(*dialog, Player(kHuman))) continue;
            if (dialog->Phase == Main::fpDefenderOrders && network->Waiting(kHere) == 0 && Player(kHuman)->Mailbox.Kind == paNone) {
                if (++rounds > 3)
                    network->DeliverSystem(kHere, kNetSessionLost);
                else
                    network->Deliver(kThere, kHere, scenario->ActionSequence, DefenderOrders());
            }
            std::this_thread::yield();
        }
    });
    dialog->QuickGroupFight(a, d);
    EXPECT_GE(rounds, 4);
    EXPECT_TRUE(scenario->ConnectionLost);
    EXPECT_FALSE(scenario->FightRunning);
    EXPECT_FALSE(dialog->Fight.Attacker);
    // The defender's blows landed: its orders were the other machine's.
    EXPECT_LT(a->Units[0]->Stats.HitPoints.Value, 30);
}

}  // namespace
}  // namespace FightTest
