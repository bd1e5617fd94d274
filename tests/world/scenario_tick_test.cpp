/*
 * Drives the scenario's clock by hand and checks what each tick or new day leaves behind: dead
 * units turned into corpses, ageing corpses, finished animations, spells, background sounds and
 * the occupancy grid. Death takes two steps: CheckDeadUnits orders the groups to die and marks
 * dead units as pending, and RemoveDeadUnits later lays the corpses, which Tick does by itself
 * once the dying is over. The helpers supply a small map and made-up dying sprites, so no game
 * data is loaded. The sprite source and the sound volume are global, so they are put back after
 * use.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "world/spell.h"
#include "common/sound_listener.h"
#include "platform/random.h"
#include "services/game_settings.h"
#include "support/small_world.h"
#include "world/decoration.h"

using namespace GameData;
using WorldTest::MakeSprite;
using WorldTest::SmallWorld;

namespace {

// The units' sprites by ID: dying sprite 500 + facing, five frames each.
class DyingSprites : public TUnitSpriteSource {
public:
    // The source is registered for the whole program, so it must be taken back when this object
    // goes; otherwise a later test would reach a dead object.
    DyingSprites() { SetUnitSpriteSource(this); }
    ~DyingSprites() override { SetUnitSpriteSource(nullptr); }
    Gfx::TSprite* Get(int32_t id) override {
        if (id == 0) return nullptr;
        // Each sprite is made on first request and then kept, so the same ID gives the same
        // pointer and a test can compare a corpse's sprite by address.
        auto& s = sprites[id];
        if (!s) s = MakeSprite(30, 30, [](int, int) { return uint16_t(0x1234); }, Gfx::NoColorKey, 5);
        return s.get();
    }
    // Nothing to free here: the map owns the sprites until the source itself goes.
    void Release(Gfx::TSprite*) override {}
    void MoveToSurface(Gfx::TSprite*) override {}
    int32_t GetID(const Gfx::TSprite*) override { return 0; }
    std::map<int32_t, std::unique_ptr<Gfx::TSprite>> sprites;
};

struct TickWorld {
    TickWorld() : world(8, 8) {
        // Every facing gets its own ID, 500 to 507, so a corpse's sprite tells which way its group
        // was facing.
        for (int f = 0; f < 8; ++f) world.Prototype().Sprites[ussMapDying][f] = 500 + f;
    }
    // Hit points of 0 make a unit that is already dead when it joins its group.
    TUnit* Unit(int16_t hitPoints = 10) { return world.NewUnit(2, hitPoints); }
    std::vector<TNaturalCorpse*> Corpses() {
        std::vector<TNaturalCorpse*> out;
        for (TMapObject* o : world.Scenario().Objects)
            if (o->Kind == kMapObjectNaturalCorpse) out.push_back(static_cast<TNaturalCorpse*>(o));
        return out;
    }
    SmallWorld world;
    DyingSprites sprites;
};

}  // namespace

TEST(ScenarioTick, DeadUnitsBecomeCorpses) {
    TickWorld t;
    TScenario& s = t.world.Scenario();
    TGroup* wiped = t.world.AddGroup(1, 2, 2, {t.Unit(0), t.Unit(0), t.Unit(0)});
    wiped->Facing = 1;
    // Kept now, because the group is gone from the map by the time the corpses are compared with
    // its position.
    const int16_t wipedX = wiped->X, wipedY = wiped->Y;
    TUnit* survivor = t.Unit();
    TUnit* fallen = t.Unit(0);
    fallen->KilledByScript = 1;
    TGroup* hit = t.world.AddGroup(2, 5, 5, {survivor, fallen});
    t.world.Player(1).SelectedObject = wiped;
    t.world.Player(2).SelectedObject = wiped;
    // Only gives the order to die. Groups and units are all still there afterwards, which leaves
    // time for the dying to be shown.
    s.CheckDeadUnits();
    EXPECT_TRUE(s.DeadUnitsPending);
    EXPECT_EQ(wiped->Command, kGroupCommandDie);
    EXPECT_EQ(hit->Command, kGroupCommandDie);

    s.RemoveDeadUnits();
    EXPECT_EQ(s.Objects.IndexOf(wiped), -1);
    // Both players had selected the wiped group, its owner and the enemy; neither may keep a
    // pointer to a group that has been removed.
    EXPECT_EQ(t.world.Player(1).SelectedObject, nullptr);
    EXPECT_EQ(t.world.Player(2).SelectedObject, nullptr);
    EXPECT_EQ(hit->Units[0], survivor);
    // The slot is emptied and the survivor keeps its own place in slot 0.
    EXPECT_EQ(hit->Units[1], nullptr);
    EXPECT_EQ(s.Units.Count(), 1);
    const auto corpses = t.Corpses();
    // Three from the wiped group and one from the group that lives on.
    ASSERT_EQ(corpses.size(), 4u);
    int atWiped = 0;
    for (TNaturalCorpse* c : corpses) {
        EXPECT_EQ(c->DrawLayer, kCorpseDrawLayer);
        EXPECT_EQ(c->Frame, 4);  // the last frame of the dying sprite: the unit as it lies
        if (c->X == wipedX && c->Y == wipedY) {
            ++atWiped;
            EXPECT_EQ(c->Sprite, t.sprites.sprites[501].get());  // the group's facing
            EXPECT_GE(c->DaysLeft, 1);  // rand mod 4 + 3 - 2
            EXPECT_LE(c->DaysLeft, 4);
        } else {
            EXPECT_EQ(c->DaysLeft, -1);  // killed by a script: stays for good
        }
    }
    EXPECT_EQ(atWiped, 3);
}

TEST(ScenarioTick, CorpsesAgeDayByDay) {
    TickWorld t;
    TScenario& s = t.world.Scenario();
    std::vector<TNaturalCorpse*> corpses;
    for (int32_t days : {2, 1, 0, -1}) {
        auto* c = new TNaturalCorpse(&s);
        // Days of 2, 1, 0 and -1 give the rows 180, 140, 100 and 60, so no two corpses share a
        // place.
        c->Setup(500, 0, days, kCorpseDrawLayer, 100, int16_t(100 + 40 * days));
        s.Objects.Add(c);
        corpses.push_back(c);
    }
    // Set to something other than 0, so that the clearing by the new day can be seen.
    s.LastDrawFlags = kDrawAll;
    s.NewDay();
    EXPECT_EQ(s.Day, 1);
    EXPECT_EQ(s.LastDrawFlags, 0u);
    // The first day takes 2 down to 1, removes the corpses with 1 and 0 days left, and leaves -1
    // alone because it never runs out. Only entries 0 and 3 of the local list are looked at from
    // here on.
    ASSERT_EQ(t.Corpses().size(), 2u);
    EXPECT_EQ(corpses[0]->DaysLeft, 1);
    EXPECT_EQ(corpses[3]->DaysLeft, -1);
    for (int day = 0; day < 5; ++day) s.NewDay();
    ASSERT_EQ(t.Corpses().size(), 1u);
    EXPECT_EQ(t.Corpses()[0], corpses[3]);
}

TEST(ScenarioTick, OneTickInOrder) {
    TickWorld t;
    TScenario& s = t.world.Scenario();
    auto frames = MakeSprite(10, 10, [](int, int) { return uint16_t(1); }, Gfx::NoColorKey, 2);
    auto* done = new TAnimation(&s);  // no sprite: ends at its first tick
    auto* playing = new TAnimation(&s);
    playing->Sprite = frames.get();
    playing->FrameRepeat = 1;
    s.Objects.Add(done);
    s.Objects.Add(playing);
    auto* later = new TDrawing(&s);
    // Objects waiting here join the map's list during the tick, which the checks below see as an
    // empty waiting list.
    s.PendingObjects.Add(later);
    s.Tick();
    EXPECT_EQ(s.TickCounter, 1);
    EXPECT_EQ(s.Objects.IndexOf(done), -1);
    // One animation ended in this tick but the other still has a frame to show, so the flag has to
    // stay off.
    EXPECT_FALSE(s.NoAnimationRunning);
    EXPECT_GE(s.Objects.IndexOf(later), 0);
    EXPECT_EQ(s.PendingObjects.Count(), 0);
    playing->Sprite = nullptr;  // never freed by the animation: the test owns it
    // Without its sprite the second animation now ends just as the first one did, and with none
    // left the flag turns on.
    s.Tick();
    EXPECT_TRUE(s.NoAnimationRunning);
    EXPECT_EQ(s.Objects.IndexOf(playing), -1);
}

// A map spell that kills: its effect at the hit, the corpses once the dying has finished, and the
// caster's answer only after that.
TEST(ScenarioTick, ASpellEndsOnlyAfterItsDeadAreLaid) {
    // Three ticks walk through the dying: order given, group dying, group idle again. The spell
    // and the caster's answer have to wait through the first two.
    TickWorld t;
    TScenario& s = t.world.Scenario();
    s.CurrentPlayerIndex = 1;
    TGroup* victim = t.world.AddGroup(2, 4, 4, {t.Unit(0)});
    auto* spell = new TSpell();
    spell->Start(100, 100, 180, 180);
    s.CastingSpell = spell;
    t.world.Player(1).SetResult(arPending);
    s.CheckDeadUnits();  // what the spell's effect would do
    s.Tick();
    EXPECT_TRUE(s.DeadUnitsPending);  // still dying: command 5 pending
    EXPECT_EQ(s.CastingSpell, spell);
    EXPECT_EQ(t.world.Player(1).Mailbox.Kind, paNone);
    // Set by hand in place of the group's own handling of the order: the command has been taken
    // and the dying is under way.
    victim->Command = kGroupCommandNone;
    victim->State = kGroupDying;
    s.Tick();
    EXPECT_TRUE(s.DeadUnitsPending);
    // The dying is over. This one tick now lays the corpse, ends the spell and posts the answer to
    // the caster.
    victim->State = kGroupIdle;
    s.Tick();
    EXPECT_FALSE(s.DeadUnitsPending);
    EXPECT_EQ(t.Corpses().size(), 1u);
    EXPECT_EQ(s.CastingSpell, nullptr);
    EXPECT_EQ(t.world.Player(1).Mailbox.Kind, paResult);
    // The caster learns that the action is done only here; an earlier answer would let it act
    // while the dead still stood on the map.
    EXPECT_EQ(t.world.Player(1).Mailbox.Args[0], arDone);
}

TEST(ScenarioTick, BackgroundSoundsNowAndThen) {
    TickWorld t;
    TScenario& s = t.world.Scenario();
    TestSupport::SoundListener sounds;
    // The volume is a program-wide setting, so it is put back at the end for the tests that
    // follow.
    const int32_t savedVolume = Main::GameSettings.SFXVolume;
    struct Case {
        int32_t sfx;
        bool fight, city, sounds;
        bool heard;
    };
    // The fields are volume, fight running, city screen open, sounds present and heard. Only the
    // first case may be heard; each of the others has one thing that keeps the map silent.
    for (Case c : {Case{60, false, false, true, true}, Case{0, false, false, true, true}, Case{60, true, false, true, false},
                   Case{60, false, true, true, false}, Case{60, false, false, false, false}}) {
        sounds.listSounds.clear();
        Main::GameSettings.SFXVolume = c.sfx;
        s.FightRunning = c.fight;
        s.CityScreenOpen = c.city;
        s.BackgroundSounds.SetLength(c.sounds ? 2 : 0);
        if (c.sounds) {
            s.BackgroundSounds[0] = 41;
            s.BackgroundSounds[1] = 42;
        }
        // The same seed for each case, so they differ only in their settings and not in their
        // luck.
        Platform::RandomSeed(3);
        // Without a running application the game time stays at 0, a multiple of 2000 at every tick.
        for (int i = 0; i < 100; ++i) s.Tick();
        EXPECT_EQ(!sounds.listSounds.empty(), c.heard) << c.sfx;
        // A hundred ticks at one in five give about 20 sounds; 50 leaves room for chance but
        // catches a sound at every tick.
        EXPECT_LT(sounds.listSounds.size(), 50u);  // about one tick in five
        for (auto [id, volume] : sounds.listSounds) {
            EXPECT_TRUE(id == 41 || id == 42);
            EXPECT_GE(volume, 0);
            // At volume 60 the values run from 0 to 59. At volume 0 nothing may have been heard,
            // so this loop has no turns.
            EXPECT_LT(volume, std::max(c.sfx, 1));
        }
    }
    Main::GameSettings.SFXVolume = savedVolume;
}

TEST(ScenarioTick, OccupancyIsTheCurrentPlayersView) {
    SmallWorld world(8, 8);
    TScenario& s = world.Scenario();
    TGroup* own = world.AddGroup(1, 1, 1);
    TGroup* foreign = world.AddGroup(2, 5, 5);
    TGroup* seen = world.AddGroup(2, 6, 2);
    seen->SeenMark = 1;
    TGroup* sentinel = world.AddGroup(2, 0, 7);
    // A deliberately wrong entry: the group stands at (0, 7), not here. Whether it survives shows
    // if the grid was rebuilt.
    s.Occupancy[size_t(s.CellIndex(3, 3))] = sentinel;
    s.RebuildOccupancy();  // no current player: left as it was
    EXPECT_EQ(s.Occupancy[size_t(s.CellIndex(3, 3))], sentinel);
    s.CurrentPlayerIndex = 1;
    s.RebuildOccupancy();
    // A rebuild starts from an empty grid, so the wrong entry is gone and not merely written over.
    EXPECT_EQ(s.Occupancy[size_t(s.CellIndex(3, 3))], nullptr);
    EXPECT_EQ(s.Occupancy[size_t(s.CellIndex(1, 1))], own);
    // The enemy group at (5, 5) carries no seen mark, so its cell reads as free to player 1; the
    // marked one at (6, 2) does show up.
    EXPECT_EQ(s.Occupancy[size_t(s.CellIndex(5, 5))], nullptr);
    EXPECT_EQ(s.Occupancy[size_t(s.CellIndex(6, 2))], seen);
    (void)foreign;
}

TEST(ScenarioTick, TheCastersSlotByUnitID) {
    SmallWorld world(8, 8);
    TUnit* a = world.NewUnit();
    TUnit* b = world.NewUnit();
    TUnit* other = world.NewUnit();
    TGroup* group = world.AddGroup(1, 1, 1, {a, b});
    EXPECT_EQ(world.Scenario().UnitSlotByID(group, b), 1);
    // A unit from outside the group and a missing group both give -1, so the caller has to check
    // before using the result as an index.
    EXPECT_EQ(world.Scenario().UnitSlotByID(group, other), -1);
    EXPECT_EQ(world.Scenario().UnitSlotByID(nullptr, a), -1);
}
