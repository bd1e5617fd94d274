// The state machine driven tick by tick: walking speeds, payment, turning, stops, engagement,
// casting, dying and the camp animations.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "world/spell.h"
#include "definitions/spell_prototype.h"
#include "engine/action_thread.h"
#include "services/game_settings.h"
#include "support/group_world.h"
#include "world/decoration.h"

using namespace GameData;
using GroupTest::GroupWorld;
using GroupTest::kEnemy;
using GroupTest::kHuman;

namespace {

// Shared ground for the tests below: orders are given to groups, time is advanced by Tick, and the
// outcome is read from the answer posted to the player. A posted answer stays until TakePosted, so
// tests giving a second order take the first answer away before they wait again.
class Movement : public GroupWorld {
protected:
    // The base set-up has to come first, because the flag is set on the scenario it provides.
    // Tests that call MakeMap set the flag again for the new map.
    void SetUp() override {
        GroupWorld::SetUp();
        // No idle turns: they would turn groups at random between orders.
        scenario->FightRunning = true;
    }
};

TEST_F(Movement, VisibleWalksTakeTenMovesPerCellAtEverySpeed) {
    // Indexed by the movement speed setting, 0 slowest to 4 fastest: the ticks between two moves.
    const int ticksPerStep[] = {7, 5, 4, 2, 1};
    for (int speed = 0; speed <= 4; ++speed)
        for (bool diagonal : {false, true}) {
            MakeMap(16, 16);
            scenario->FightRunning = true;
            Main::GameSettings.MovementSpeed = speed;
            TGroup* group = NewGroup(2, 2, kHuman);
            int targetRow = diagonal ? 4 : 2;
            group->MoveTo(4, targetRow, true, 0);
            std::vector<int> moveTicks;
            int x = group->X, y = group->Y;
            // Ends at the posted answer. The slowest walk needs about 20 x 7 = 140 ticks, so the
            // limit of 2000 only catches a walk that never ends.
            for (int tick = 1; tick < 2000 && Posted(kHuman).Kind == paNone; ++tick) {
                Tick();
                if (group->X != x || group->Y != y) {
                    moveTicks.push_back(tick);
                    // A cell is 40 pixels wide, so ten moves of 4 cross it. On a diagonal both
                    // axes move in the same tick, which keeps the count at ten.
                    EXPECT_LE(std::abs(group->X - x), 4);
                    x = group->X, y = group->Y;
                }
            }
            EXPECT_EQ(PostedResult(kHuman), arDone);
            // Two cells at ten moves each. It is an assertion because the gaps measured below mean
            // nothing if the count is wrong.
            ASSERT_EQ(moveTicks.size(), 20u) << "speed " << speed;
            // Starts at the second move: the ticks before the first one also hold whatever
            // precedes the walk, such as turning.
            for (size_t i = 1; i < moveTicks.size(); ++i)
                EXPECT_EQ(moveTicks[i] - moveTicks[i - 1], ticksPerStep[speed]) << "speed " << speed << " move " << i;
            EXPECT_EQ(group->X, 4 * 40 + 20);
            EXPECT_EQ(group->Y, targetRow * 40 + 20);
        }
}

TEST_F(Movement, StepsOutOfTheViewersSightJumpAWholeCell) {
    TGroup* group = NewGroup(2, 2, GroupTest::kEnemy);
    // The viewer is the human player, who has no group on the map, so nothing lets him see the
    // enemy walk.
    scenario->ViewingPlayer = Player(kHuman);
    scenario->ComputeRange(2, 2, group);
    group->MoveTo(5, 2, true, 0);
    int moves = 0, x = group->X;
    while (Posted(GroupTest::kEnemy).Kind == paNone && moves < 100) {
        Tick();
        if (group->X != x) {
            // Every change of position must be a whole cell; a 4-pixel move would mean the walk
            // was animated unseen.
            EXPECT_EQ(group->X - x, 40);
            x = group->X;
            ++moves;
        }
    }
    EXPECT_EQ(moves, 3);
}

// Walks the same route with sprites of no frames, one frame and more, since payment must depend on
// cells entered and not on the animation reaching some frame.
TEST_F(Movement, EachCellIsPaidOnceWhateverTheWalkSpritesFrameCount) {
    for (int frames : {0, 1, 2, 3, 10, 12}) {
        sprites.framesPerSprite = frames;
        MakeMap(16, 16);
        scenario->FightRunning = true;
        TGroup* group = NewGroup(2, 2, kHuman, 100);
        // One dear cell near the straight route makes the costs uneven, so a cell paid twice or
        // skipped shows up in the total.
        SetCost(4, 3, 30);
        group->MoveTo(6, 4, true, 0);
        TickUntilAnswered(kHuman);
        EXPECT_EQ(PostedResult(kHuman), arDone) << frames << " frames";
        EXPECT_EQ(group->Column(), 6);
        EXPECT_EQ(group->Row(), 4);
        // The walk paid exactly what the range says the target costs.
        scenario->ComputeRange(2, 2, group);
        // The range is computed from the starting cell (2, 2), not from where the group now
        // stands, so its value at (6, 4) is the price of the walk just made.
        EXPECT_EQ(100 - group->GetActionPoints(), scenario->RangeLayer[scenario->CellIndex(6, 4)])
            << frames << " frames";
    }
}

TEST_F(Movement, AGroupOffTheLatticeStillArrives) {
    TGroup* group = NewGroup(2, 2, kHuman);
    // From x = 103 the target centre 220 is 117 pixels away, no multiple of the 4-pixel move.
    // Arrival therefore has to settle on the centre exactly and not wait for a move to hit it.
    group->X = int16_t(group->X + 3);
    group->Y = int16_t(group->Y - 2);
    group->MoveTo(5, 3, true, 0);
    ASSERT_GT(TickUntilAnswered(kHuman, 5000), 0);
    EXPECT_EQ(PostedResult(kHuman), arDone);
    EXPECT_EQ(group->X, 5 * 40 + 20);
    EXPECT_EQ(group->Y, 3 * 40 + 20);
}

// Facings form a ring of eight. From 1 to 7 is two notches down through 0, not six up; from 6 to 1
// is three up through 7 and 0. The tie from 0 to 4 is settled upwards, and 2 to 2 must not turn at
// all.
TEST_F(Movement, TurningTakesTheShortWayOneNotchAtATime) {
    struct Case {
        int from, to;
        std::vector<int> through;
    } cases[] = {{0, 4, {1, 2, 3, 4}}, {1, 7, {0, 7}}, {6, 1, {7, 0, 1}}, {2, 2, {}}};
    for (const Case& c : cases) {
        MakeMap(16, 16);
        scenario->FightRunning = true;
        TGroup* group = NewGroup(5, 5, kHuman);
        group->Facing = uint8_t(c.from);
        group->FaceDirection(c.to);
        std::vector<int> seen;
        // Runs a fixed 100 ticks and does not stop at the target facing, so a turn that overshoots
        // or goes on would be recorded too.
        for (int tick = 0; tick < 100; ++tick) {
            int before = group->Facing;
            Tick();
            if (group->Facing != before) seen.push_back(group->Facing);
        }
        EXPECT_EQ(seen, c.through) << c.from << " to " << c.to;
        EXPECT_EQ(group->State, kGroupIdle);
    }
}

TEST_F(Movement, AnUnaffordableFirstStepEndsTheWalkWhereItStands) {
    TGroup* group = NewGroup(2, 2, kHuman, 9);
    group->MoveTo(3, 2, true, 0);
    // The range already says the cell cannot be paid: the order answers at once.
    EXPECT_EQ(PostedResult(kHuman), arNoActionPoints);
    EXPECT_EQ(Player(kHuman)->WalkStoppedShort, 1);
    // The first answer and its flag are cleared, or the second half would pass on what the first
    // one left behind.
    TakePosted(kHuman);
    Player(kHuman)->WalkStoppedShort = 0;
    // Points kept back count as well, found by the machine when the step begins.
    TGroup* other = NewGroup(8, 8, kHuman, 30);
    other->MoveTo(9, 8, true, 0);
    // Set after the order was accepted: 30 points satisfied the range, but only 30 - 25 = 5 may be
    // spent when the step begins.
    other->PointsToKeep = 25;
    TickUntilAnswered(kHuman);
    EXPECT_EQ(PostedResult(kHuman), arNoActionPoints);
    EXPECT_EQ(other->Column(), 8);
    EXPECT_EQ(other->GetActionPoints(), 30);
    EXPECT_EQ(Player(kHuman)->WalkStoppedShort, 1);
}

TEST_F(Movement, ADiscoveryStopsTheWalkAtTheNextFreeCell) {
    TGroup* group = NewGroup(2, 5, kHuman);
    NewGroup(3, 5, kHuman);
    group->MoveTo(7, 5, true, 0);
    // Raised after the order, with the walk already under way. Column 3 is held by another group,
    // so the first cell where it may stop is column 4.
    Player(kHuman)->Discovery = 1;
    TickUntilAnswered(kHuman);
    EXPECT_EQ(PostedResult(kHuman), arDiscovered);
    EXPECT_EQ(group->Column(), 4) << "walked on past the held cell";
    EXPECT_EQ(group->State, kGroupIdle);
}

TEST_F(Movement, AStopOrderEndsTheWalkAtTheNextFreeCentre) {
    TGroup* group = NewGroup(2, 5, kHuman);
    NewGroup(4, 5, kHuman);
    group->MoveTo(8, 5, true, 0);
    // Stopped on the way into (4, 5), which another group holds: it stops on the next cell.
    while (group->Column() < 4) Tick();
    group->Stop();
    TickUntilAnswered(kHuman);
    EXPECT_EQ(PostedResult(kHuman), arDone);
    EXPECT_EQ(group->Column(), 5);
    // In a network game the stop is not taken: every machine walks to the target.
    TakePosted(kHuman);
    // A single remotely controlled player is enough to make this a network game.
    Player(GroupTest::kNeutral)->Controller = kControllerRemote;
    group->MoveTo(9, 5, true, 0);
    Tick(30);
    group->Stop();
    TickUntilAnswered(kHuman);
    EXPECT_EQ(group->Column(), 9);
}

TEST_F(Movement, AnAttackFightsOnlyOnceBothFaceEachOther) {
    TGroup* attacker = NewGroup(2, 5, kHuman);
    TGroup* target = NewGroup(4, 5, kEnemy);
    target->SeenMark = 1;
    target->Facing = 0;
    scenario->RebuildOccupancy();
    attacker->MoveToGroup(target, kArrivalAttack, true, 0);
    int ticks = 0;
    // Bounded to 1000 ticks, so an engagement that never becomes a fight fails at the assertion
    // below and does not hang.
    while (Posted(kHuman).Kind == paNone && ticks++ < 1000) {
        Tick();
        // No fight while the packed target still turns towards the attacker.
        if (Posted(kHuman).Kind == paNone && attacker->Engagement) {
            EXPECT_NE(attacker->InFight, 1);
        }
    }
    ASSERT_EQ(Posted(kHuman).Kind, paFight);
    EXPECT_EQ(Posted(kHuman).Args[0], target->ID);
    // The attacker stops on the cell beside its target, one short of column 4, and the two then
    // face each other along the row.
    EXPECT_EQ(attacker->Column(), 3);
    EXPECT_EQ(attacker->Facing, kDirEast);
    EXPECT_EQ(target->Facing, kDirWest);
    EXPECT_EQ(attacker->InFight, 1);
    EXPECT_EQ(target->InFight, 1);
    // Once the fight starts, the note of who engages the target is cleared.
    EXPECT_EQ(target->EngagedBy, 0);
}

TEST_F(Movement, ACampIsFoughtWithoutTurningToTheAttacker) {
    // A camp centred on column 5 spans columns 4 to 6, so column 3 is already next to it. The
    // attacker also faces it, and one tick is enough to post the fight.
    TGroup* attacker = NewGroup(3, 5, kHuman);
    attacker->Facing = kDirEast;
    TGroup* camp = NewGroup(5, 5, kEnemy);
    camp->DeploymentState = kDeploymentCamp;
    camp->Facing = kDirSouth;
    attacker->Attack(camp);
    Tick();
    EXPECT_EQ(Posted(kHuman).Kind, paFight);
    EXPECT_EQ(camp->Facing, kDirSouth);
}

TEST_F(Movement, DyingUnitsLeaveCorpsesAndTheGroup) {
    TUnit* leader = NewUnit(100, true);
    TUnit* a = NewUnit();
    TUnit* b = NewUnit();
    TGroup* group = NewGroup(5, 5, kHuman, {leader, a, b});
    for (TUnit* u : {a, b}) {
        // The units are killed through their base value, and the recalculation brings the current
        // stats into line before CheckDying looks.
        u->BaseStats.HitPoints.Value = 0;
        u->RecalcStats(false);
    }
    b->KilledByScript = 1;
    EXPECT_TRUE(group->CheckDying());
    // Waits for both the command and the state to return to zero, since the group is at rest only
    // then; 400 ticks is the limit.
    for (int i = 0; i < 400 && (group->Command || group->State); ++i) Tick();
    EXPECT_EQ(group->State, kGroupIdle);
    ASSERT_EQ(group->GetUnitCount(), 1);
    EXPECT_EQ(group->Units[0], leader);
    int corpses = 0, forever = 0;
    for (TMapObject* object : scenario->Objects)
        if (object->Kind == kMapObjectNaturalCorpse) {
            auto* corpse = static_cast<TNaturalCorpse*>(object);
            ++corpses;
            EXPECT_EQ(corpse->X, group->X);
            EXPECT_EQ(corpse->DrawLayer, kCorpseDrawLayer);
            // -1 marks a corpse that never decays. Just one of the two units was killed by script,
            // so one such corpse is expected, while the other has at least a day left.
            if (corpse->DaysLeft == -1) {
                ++forever;
            } else {
                EXPECT_GE(corpse->DaysLeft, 1);
            }
        }
    EXPECT_EQ(corpses, 2);
    EXPECT_EQ(forever, 1);
    EXPECT_EQ(scenario->Units.Count(), 1);
}

// If the end of folding or unfolding were tied to a last frame, a sprite without frames would
// leave the group stuck; each must answer within 100 ticks.
TEST_F(Movement, CampAnimationsWithoutFramesStillEnd) {
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) SetCost(c, r, 5);
    TGroup* group = NewGroup(5, 5, kHuman, 50);
    group->Unfold();
    EXPECT_EQ(group->DeploymentState, kDeploymentUnfolding);
    TickUntilAnswered(kHuman, 100);
    EXPECT_EQ(PostedResult(kHuman), arDone);
    EXPECT_EQ(group->DeploymentState, kDeploymentCamp);
    TakePosted(kHuman);
    group->Fold();
    EXPECT_EQ(group->DeploymentState, kDeploymentFolding);
    TickUntilAnswered(kHuman, 100);
    EXPECT_EQ(PostedResult(kHuman), arDone);
    EXPECT_EQ(group->DeploymentState, kDeploymentPacked);
    // Unfolding and folding together took 12 of the 50 points on ground of cost 5.
    EXPECT_EQ(group->GetActionPoints(), 38);
}

// Adds one known spell to the world, with ID 5, 4 mana and 7 action points, so payment and lookup
// can be checked by number.
class Casting : public Movement {
protected:
    void SetUp() override {
        Movement::SetUp();
        spells.SetLength(1);
        spells[0] = TSpellPrototype{};
        spells[0].ID = 5;
        spells[0].ManaCost = 4;
        spells[0].ActionPointCost = 7;
    }
    // Ticks run back to back here, far faster than the game's: let the preparation finish first.
    static void WaitForPreparation(TGroup* group) {
        for (int i = 0; i < 60000 && group->PreparationThread && group->PreparationThread->IsRunning(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

TEST_F(Casting, APreparedSpellIsTurnedToCastPaidAndHandedOver) {
    for (bool camp : {false, true}) {
        MakeMap(16, 16);
        scenario->FightRunning = true;
        TGroup* group = NewGroup(5, 5, kHuman, 50);
        if (camp) group->DeploymentState = kDeploymentCamp;
        TUnit* caster = group->Units[0];
        // The packed group aims three cells east and has to turn first; the camp aims at its own
        // cell.
        group->CastSpell(caster->ID, 5, camp ? 5 : 8, 5);
        WaitForPreparation(group);
        for (int i = 0; i < 2000 && !scenario->CastingSpell; ++i) {
            Tick();
            // A camp gets just five more ticks once it is casting. If it waited longer than that
            // for an animation, no spell would be there for the assertion below.
            if (camp && group->State == kGroupCasting) {
                Tick(5);
                break;
            }
        }
        ASSERT_NE(scenario->CastingSpell, nullptr) << "camp " << camp;
        EXPECT_EQ(scenario->CastingSpell->CasterID, caster->ID);
        EXPECT_EQ(scenario->CastingSpell->TargetColumn, camp ? 5 : 8);
        // 50 - 7 action points. The 6 mana on the next line is what the cost of 4 leaves of the
        // unit's 10.
        EXPECT_EQ(caster->Stats.ActionPoints.Value, 43);
        EXPECT_EQ(caster->Stats.Mana.Value, 6);
        EXPECT_EQ(group->State, kGroupIdle);
        EXPECT_EQ(group->Spell, nullptr);
        if (!camp) {
            EXPECT_EQ(group->Facing, kDirEast);
        }
    }
}

TEST_F(Casting, AFailedPreparationIsNotCast) {
    TGroup* group = NewGroup(5, 5, kHuman, 50);
    TUnit* caster = group->Units[0];
    // No prototype has ID 77, so preparation fails: the order is answered as blocked, no points
    // are taken and the group returns to idle.
    group->CastSpell(caster->ID, 77, 6, 5);
    WaitForPreparation(group);
    TickUntilAnswered(kHuman, 500);
    EXPECT_EQ(PostedResult(kHuman), arBlocked);
    EXPECT_EQ(scenario->CastingSpell, nullptr);
    EXPECT_EQ(caster->Stats.ActionPoints.Value, 50);
    EXPECT_EQ(group->State, kGroupIdle);
}

TEST_F(Casting, AGroupFreedWhilePreparingWaitsForItsThread) {
    TGroup* group = NewGroup(5, 5, kHuman, 50);
    group->CastSpell(group->Units[0]->ID, 5, 6, 5);
    // Deleted straight after the order, without waiting, so the preparation thread may still be at
    // work on the group. Deletion has to wait for that thread, or it would go on using freed
    // memory.
    scenario->DeleteObject(group, false);
    EXPECT_EQ(scenario->Objects.Count(), 0);
}

}  // namespace
