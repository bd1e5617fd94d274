/*
 * Checks game units and their timed after-effects against fixed expected numbers: set-up from a
 * definition, saving and loading, copying, stat calculation, wounds, sprite references and effect
 * icons. The fixture tests share a small world in which unit 1 is an "Orc" with 10 attack and 20
 * hit points, plus counters for loaded sprites and removed units. Current stats are derived from
 * the base stats and the effect list, so many tests change one of those, recalculate, and then
 * read the result. The last test stands apart from the fixture and exercises the reuse of
 * after-effect memory across threads.
 */
#include "world/unit.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "support/unit_fixture.h"

using namespace GameData;
using UnitTest::Block;

namespace {

// Builds an effect on the heap whose deltas are zero apart from attack and current hit points. The
// tests pass the pointer on to AddEffect and do not delete it themselves.
TAfterEffect* Effect(int32_t id, int32_t turns, int16_t attack = 0, int16_t hp = 0) {
    auto* e = new TAfterEffect;
    e->EffectID = id;
    e->TurnsLeft = turns;
    e->Delta.Attack.Value = attack;
    e->Delta.HitPoints.Value = hp;
    return e;
}

// Returns the unit's record as raw bytes, so tests can check offsets, damage single fields, or
// compare two units byte for byte.
std::vector<uint8_t> Saved(const TUnit& u) {
    Platform::MemoryStream out;
    u.SaveToStream(out);
    return out.Bytes();
}

}  // namespace

class Unit : public UnitTest::UnitFixture {};

TEST_F(Unit, InitFromPrototypeBindsWithoutSpread) {
    TUnitPrototype& p = UnitPrototype(1);
    p.Stats.Level = 3;
    p.Stats.HitPoints = {0, 20, 5, 1};
    p.Stats.Morale = 7;
    p.UnitType = -2;
    p.Hero = true;
    // Taken after the definition is edited and just before the unit is made, so the comparison
    // covers the creation alone: this way of making a unit must not draw a random number.
    Base::TRandomState before = Base::GameRandom;
    TUnit* u = NewUnit(1);
    EXPECT_EQ(Base::GameRandom, before);
    EXPECT_EQ(u->Prototype, &p);
    // The third number of a stat is its gain per level above the first: 20 + 5 * (3 - 1) = 30.
    EXPECT_EQ(u->BaseStats.HitPoints.Value, 30);
    // Level 3 starts with the experience needed to reach it: 2 * 100 + 50 * 3 * 2 / 2 = 350.
    EXPECT_EQ(u->BaseStats.Experiences, 350);
    // A new unit starts at 50 morale, whatever the definition says; here it says 7.
    EXPECT_EQ(u->BaseStats.Morale, 50);
    EXPECT_EQ(u->Stats, u->BaseStats);
    EXPECT_EQ(u->UnitType, -2);  // sign-extended
    EXPECT_EQ(u->Hero, 1);
    EXPECT_EQ(u->Name, "Orc");
    EXPECT_EQ(u->RecordWounds, 1);
    // Icon, map standing and map dying are loaded; nothing else.
    EXPECT_NE(u->Sprites.Icon, nullptr);
    // One icon plus two map sets of eight facings: 1 + 8 + 8 = 17.
    EXPECT_EQ(sprites->Total(), 17);
    EXPECT_EQ(u->Sprites.Portrait, nullptr);
}

TEST_F(Unit, InitAtLevelLearnsSpellsThenSpreadsTheBases) {
    AddSpell(2, 3);
    AddSpell(5, 9);
    TUnitPrototype& p = UnitPrototype(1);
    // Of the three learnable spells only 2 ends up known at level 4: spell 5 was added with level
    // 9, and 7 has nothing behind its bit and must be skipped without failing.
    p.Stats.LearnableSpells = SetBit(2) | SetBit(5) | SetBit(7);  // 7 has no definition
    p.Stats.Attack = {0, 100, 10, 1};
    TUnit u;
    Base::TRandomState before = Base::GameRandom;
    u.InitAtLevel(p, 4);
    // The count of random steps is part of the contract: an extra or missing draw would shift
    // every later result taken from the same generator.
    EXPECT_EQ(UnitTest::StepsBetween(before, Base::GameRandom), 10);
    EXPECT_EQ(u.BaseStats.Level, 4);
    EXPECT_EQ(u.BaseStats.Experiences, 3 * 100 + 50 * 4 * 3 / 2);
    EXPECT_EQ(u.BaseStats.KnownSpells, SetBit(2));
    // The spread changes the base, here by at most 10 either way from 100. The level gain of 10 *
    // 3 = 30 is then added on top of the spread base, not spread itself.
    EXPECT_GE(u.BaseStats.Attack.Base, 90);
    EXPECT_LE(u.BaseStats.Attack.Base, 110);
    EXPECT_EQ(u.BaseStats.Attack.Value, u.BaseStats.Attack.Base + 30);

    TUnit low;
    // Levels below 1 are raised to 1 instead of giving negative experience or gains.
    low.InitAtLevel(p, -3);
    EXPECT_EQ(low.BaseStats.Level, 1);
}

TEST_F(Unit, RecordRoundTrip) {
    TUnit* u = NewUnit(1);
    u->ID = 77;
    u->UnitType = -3;
    u->Hero = 1;
    u->Name = "\xC8" "ierny rytier";  // code page 1250 bytes pass unchanged
    u->OwnerIndex = 255;
    u->BaseStats.Experiences = 123;
    u->AddEffect(Effect(12, 3, 5));
    u->AddEffect(Effect(0, 2, -1, 4));
    u->Effects[1]->Kept = 1;
    // The +4 effect lifts current hit points to 24 of 20. One pass lowers the base but still shows
    // the excess, so a second is needed before the stats can equal those of the loaded unit, which
    // are calculated from the lowered base.
    u->RecalcStats(true);  // settle the excess that the hit-point effect raised

    std::vector<uint8_t> bytes = Saved(*u);
    // In order: ID, prototype ID, base stats, unit type, hero flag, name length, name, effect
    // count, two effects, owner index. The name has 13 bytes, so the record is 463 bytes long.
    ASSERT_EQ(bytes.size(), size_t(4 + 4 + 128 + 8 + 1 + 4 + u->Name.size() + 4 + 2 * 148 + 1));
    EXPECT_EQ(bytes[4], 1);                       // prototype ID
    EXPECT_EQ(bytes[136], uint8_t(-3));           // unit type, 8 bytes
    EXPECT_EQ(bytes[143], 0xFF);
    EXPECT_EQ(bytes[144], 1);                     // hero
    // The fixed part ends at 145; the name's 4-byte length and its text follow. With 13 name bytes
    // the effect count sits at 162, and the first effect starts 4 bytes later.
    size_t effects = 145 + 4 + u->Name.size();
    EXPECT_EQ(bytes[effects], 2);                 // count
    EXPECT_EQ(bytes[effects + 4 + 128], 3);       // first effect: turns left
    EXPECT_EQ(bytes[effects + 4 + 136], 12);      // effect id
    EXPECT_EQ(bytes.back(), 255);                 // owner index

    Platform::MemoryStream in(bytes);
    TUnit back;
    back.LoadFromStream(in);
    // Nothing may be left over, because whatever is stored after this unit would otherwise be read
    // from the wrong place.
    EXPECT_EQ(in.Remaining(), 0);
    EXPECT_EQ(back.ID, 77);
    EXPECT_EQ(back.Prototype, u->Prototype);
    EXPECT_EQ(back.BaseStats, u->BaseStats);
    EXPECT_EQ(back.Stats, u->Stats);  // recomputed from the base and the effects
    EXPECT_EQ(back.UnitType, -3);
    EXPECT_EQ(back.Hero, 1);
    EXPECT_EQ(back.Name, u->Name);
    EXPECT_EQ(back.OwnerIndex, 255);
    ASSERT_EQ(back.Effects.Count(), 2);
    EXPECT_EQ(back.Effects[1]->Kept, 1);
    EXPECT_EQ(back.Effects[1]->Delta.HitPoints.Value, 4);
    // Only the owner's index is in the record. The pointer stays null after loading and has to be
    // set by other means before owner lookups work.
    EXPECT_EQ(back.Owner, nullptr);
    EXPECT_EQ(Saved(back), bytes);
}

TEST_F(Unit, AfterEffectRecordIs148BytesAndDropsTheIcon) {
    TAfterEffect e;
    e.Delta.Level = 1;
    e.Delta.KnownSpells = 0xAB;
    e.TurnsLeft = -1;
    e.Reserved = 0x01020304;
    e.EffectID = 5003;
    e.Kept = 1;
    // The address serves only as a non-null marker and is never followed. Saving must write zeros
    // in its place, since a pointer means nothing in a later run.
    e.Icon = reinterpret_cast<Gfx::TSprite*>(&e);
    Platform::MemoryStream out;
    e.SaveToStream(out);
    const auto& b = out.Bytes();
    ASSERT_EQ(b.size(), 148u);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[120], 0xAB);
    EXPECT_EQ(b[128], 0xFF);
    EXPECT_EQ(b[131], 0xFF);
    // Numbers are stored lowest byte first, so 0x01020304 begins with 0x04.
    EXPECT_EQ(b[132], 0x04);
    EXPECT_EQ(b[136], 5003 & 0xFF);
    EXPECT_EQ(b[137], 5003 >> 8);
    EXPECT_EQ(b[140], 1);
    for (int i = 144; i < 148; ++i) EXPECT_EQ(b[i], 0);

    Platform::MemoryStream in(b);
    TAfterEffect back;
    // Starts from a non-null pointer to show that loading clears the field rather than leaving the
    // old value in place.
    back.Icon = reinterpret_cast<Gfx::TSprite*>(&back);
    back.LoadFromStream(in);
    EXPECT_EQ(back.Delta, e.Delta);
    EXPECT_EQ(back.TurnsLeft, -1);
    EXPECT_EQ(back.Reserved, 0x01020304);
    EXPECT_EQ(back.EffectID, 5003);
    EXPECT_EQ(back.Kept, 1);
    EXPECT_EQ(back.Icon, nullptr);
}

TEST_F(Unit, LoadRejectsBadRecords) {
    TUnit* u = NewUnit(1);
    u->AddEffect(Effect(3, 1));
    std::vector<uint8_t> good = Saved(*u);
    size_t countAt = 145 + 4 + u->Name.size();

    // A unit without a definition saves prototype 0 and cannot come back.
    TUnit bare;
    Platform::MemoryStream noProto(Saved(bare));
    TUnit a;
    try {
        a.LoadFromStream(noProto);
        FAIL() << "loaded a unit without definition";
    } catch (const Data::EInvalidData& e) {
        EXPECT_EQ(e.Message(), "Prototype not found.");
    }

    struct Case {
        const char* what;
        // The record holds one effect. A count of 2 asks for 148 more bytes when only the owner
        // index is left, and 0x7FFFFFFF times 148 does not fit in 32 bits. All three counts must
        // be refused as invalid data.
        int32_t count;
    } cases[] = {{"negative count", -1}, {"count beyond the record", 2}, {"huge count", 0x7FFFFFFF}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        // Overwrites the 4-byte effect count in place, lowest byte first, leaving the rest of the
        // record valid so that the count alone causes the failure.
        for (int i = 0; i < 4; ++i) bad[countAt + i] = uint8_t(uint32_t(c.count) >> (8 * i));
        Platform::MemoryStream in(bad);
        TUnit b;
        EXPECT_THROW(b.LoadFromStream(in), Data::EInvalidData) << c.what;
    }

    // Drops the last byte, the owner index. The effect count is still right, so the failure
    // appears as a read error from the stream and not as invalid data.
    std::vector<uint8_t> cut(good.begin(), good.end() - 1);
    Platform::MemoryStream in(cut);
    TUnit c;
    EXPECT_THROW(c.LoadFromStream(in), Platform::EReadError);
}

TEST_F(Unit, AssignAndCombatCopyKeepTheUnitType) {
    UnitTest::FakeObject group{kMapObjectGroup};
    TUnit* u = NewUnit(1);
    u->ID = 9;
    u->UnitType = 2;
    u->Owner = group.AsOwner();
    u->OwnerIndex = 3;
    u->DefenceBonus = 20;
    u->Wounds.Add({5, 0});
    u->AddEffect(Effect(12, 3, 5));

    TUnit copy;
    // The full copy keeps identity, name and owner and clones the effects, so either unit can
    // change or free its own list. The position within the owner and the wound list start afresh.
    copy.CopyFrom(*u);
    EXPECT_EQ(copy.ID, 9);
    EXPECT_EQ(copy.UnitType, 2);
    EXPECT_EQ(copy.Owner, u->Owner);
    EXPECT_EQ(copy.DefenceBonus, 20);
    EXPECT_EQ(copy.Name, "Orc");
    EXPECT_EQ(copy.Stats, u->Stats);
    ASSERT_EQ(copy.Effects.Count(), 1);
    EXPECT_NE(copy.Effects[0], u->Effects[0]);  // its own copy
    EXPECT_EQ(copy.OwnerIndex, 0);              // not copied
    EXPECT_EQ(copy.Wounds.Count(), 0);

    TUnit planner;
    // The planner's copy takes only what a fight needs: type, stats, defence bonus and effects.
    // Name and owner stay empty, so code given such a copy cannot rely on either.
    planner.CopyCombatState(*u);
    EXPECT_EQ(planner.UnitType, 2);
    EXPECT_EQ(planner.Stats, u->Stats);
    EXPECT_EQ(planner.DefenceBonus, 20);
    EXPECT_EQ(planner.Effects.Count(), 1);
    EXPECT_EQ(planner.Name, "");
    EXPECT_EQ(planner.Owner, nullptr);
}

TEST_F(Unit, OwnerLookupsAndDisplayName) {
    UnitTest::FakePlayer p1, p2;
    UnitTest::FakeObject group{kMapObjectGroup, &p1};
    UnitTest::FakeObject city{kMapObjectCity, &p2};
    city.forHire = true;
    city.noScreen = true;
    TUnit* u = NewUnit(1);
    // A unit without an owner has no player; the lookup answers null instead of failing.
    EXPECT_EQ(u->GetPlayer(), nullptr);
    u->Owner = group.AsOwner();
    EXPECT_NE(u->GetGroup(), nullptr);
    EXPECT_EQ(u->GetCity(), nullptr);
    EXPECT_EQ(u->GetPlayer(), reinterpret_cast<TPlayer*>(&p1));
    EXPECT_FALSE(u->IsForHire());
    u->Owner = city.AsOwner();
    EXPECT_EQ(u->GetGroup(), nullptr);
    EXPECT_EQ(u->GetPlayer(), reinterpret_cast<TPlayer*>(&p2));
    EXPECT_TRUE(u->IsForHire());
    EXPECT_TRUE(u->IsInCityWithoutScreen());

    // Writes the derived stats directly, since the name shows the current level and not the base
    // one. A recalculation in between would overwrite the value.
    u->Stats.Level = 3;
    EXPECT_EQ(u->GetDisplayName(), "Orc (3)");
    u->Stats.Level = 0;
    EXPECT_EQ(u->GetDisplayName(), "Orc");
}

// Ids 1 to 128 are spells, and only the newest effect of each such id adds to the stats. Id 0 and
// ids above 128 add up every time. All cases start from an attack of 10: {70, 1}, {70, 4}, {12, 2}
// gives 10 + 4 + 2 = 16.
TEST_F(Unit, RecalcStatsCountsTheNewestSpellEffectOnly) {
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, int16_t>> effects;  // id, ATTACK delta, oldest first
        int16_t attack;
    } cases[] = {
        {"newest of id 12 counts", {{12, 5}, {12, 3}}, 13},
        {"two drinks both count", {{0, -2}, {0, -2}}, 6},
        {"skill effects count each time", {{5001, 1}, {5001, 1}}, 12},
        {"ids above 128 count each time", {{200, 2}, {200, 2}}, 14},
        {"combat spell ids too", {{70, 1}, {70, 4}, {12, 2}}, 16},
        {"ids 64 and 65 apart", {{64, 1}, {65, 2}, {64, 3}, {65, 4}}, 17},
        {"ids 1 and 128 apart", {{128, 1}, {1, 2}, {128, 5}, {1, 3}}, 18},
        {"one effect of a spell id", {{128, 7}}, 17},
        {"negative ATTACK clamps to 0", {{0, -50}}, 0},
    };
    for (const Case& c : cases) {
        TUnit* u = NewUnit(1);
        for (auto [id, attack] : c.effects) u->AddEffect(Effect(id, 3, attack));
        EXPECT_EQ(u->Stats.Attack.Value, c.attack) << c.what;
    }
}

TEST_F(Unit, RecalcStatsClampsAndCorrectsTheBaseExcess) {
    TUnit* u = NewUnit(1);  // 20 hit points of 20
    u->BaseStats.HitPoints.Value = 15;
    // 15 - 200 = -185. The clamped calculation shows 0, while RecalcStats(false) lets the real sum
    // through.
    u->AddEffect(Effect(0, 3, 0, -200));
    EXPECT_EQ(u->Stats.HitPoints.Value, 0);
    u->RecalcStats(false);
    EXPECT_EQ(u->Stats.HitPoints.Value, -185);
    u->RemoveAllEffects();

    // An effect that raised the maximum expires: the current value keeps its excess until the
    // clamped recalculation has lowered the base.
    auto* boost = Effect(0, 1);
    boost->Delta.HitPoints.Base = 10;
    u->AddEffect(boost);
    // Healing stops at the raised maximum of 20 + 10 = 30, and the gain is stored in the base.
    // That is what leaves 10 points too many once the effect is gone.
    u->ChangeHitPoints(100);
    EXPECT_EQ(u->Stats.HitPoints.Value, 30);
    EXPECT_EQ(u->BaseStats.HitPoints.Value, 30);
    // Ageing removes the one-turn effect but leaves the stats alone, so the explicit recalculation
    // below is the first to see the lower maximum.
    u->AgeEffects();
    u->RecalcStats(true);
    EXPECT_EQ(u->Stats.HitPoints.Value, 30);      // still shows the excess
    EXPECT_EQ(u->BaseStats.HitPoints.Value, 20);  // but the base is corrected
    u->RecalcStats(true);
    EXPECT_EQ(u->Stats.HitPoints.Value, 20);

    u->BaseStats.Morale = 130;
    u->RecalcStats(true);
    EXPECT_EQ(u->Stats.Morale, 100);
    u->BaseStats.Morale = -4;
    u->RecalcStats(true);
    EXPECT_EQ(u->Stats.Morale, 0);

    // Creature class 4 always shows the default morale.
    UnitPrototype(1).UnitType = 4;
    u->BaseStats.Morale = 90;
    u->RecalcStats(true);
    EXPECT_EQ(u->Stats.Morale, 50);
}

TEST_F(Unit, CorrectingTheExcessAgainChangesNothingMore) {
    // Damaged data: a maximum below 0. Each load recalculates, so a second correction must find
    // nothing left to correct, or a saved game would change every time it is read.
    TUnit* u = NewUnit(1);
    // Current value 10 with a maximum of -5. The maximum counts as 0 here, so the base is lowered
    // to 0 and not to -5.
    u->BaseStats.ActionPoints = {10, -5, 0, 0};
    u->RecalcStats(true);
    EXPECT_EQ(u->BaseStats.ActionPoints.Value, 0);
    const TUnitStats once = u->BaseStats;
    u->RecalcStats(true);
    EXPECT_EQ(u->BaseStats, once);
}

TEST_F(Unit, EffectLifetimes) {
    TUnit* u = NewUnit(1);
    u->AddEffect(Effect(1, 1, 1));
    // An effect with 0 turns left still counts until the next ageing, which then removes it
    // together with the one that drops from 1 to 0.
    u->AddEffect(Effect(2, 0, 1));
    u->AddEffect(Effect(3, 2, 1));
    u->AddEffect(Effect(3, 5, 1));
    EXPECT_TRUE(u->HasEffect(2));
    // 10 + 1 + 1 + 1: the two effects of id 3 count once, as only the newer one adds to the stats.
    EXPECT_EQ(u->Stats.Attack.Value, 13);
    u->AgeEffects();
    ASSERT_EQ(u->Effects.Count(), 2);
    EXPECT_FALSE(u->HasEffect(1));
    EXPECT_FALSE(u->IsAffectedBy(2));
    EXPECT_EQ(u->Effects[0]->TurnsLeft, 1);
    EXPECT_EQ(u->Effects[1]->TurnsLeft, 4);
    EXPECT_EQ(u->Stats.Attack.Value, 13);  // ageing does not recalculate
    // Removes every effect with that id, not just the one in force, and recalculates, unlike
    // ageing.
    u->RemoveEffect(3);
    EXPECT_EQ(u->Effects.Count(), 0);
    EXPECT_EQ(u->Stats.Attack.Value, 10);
}

TEST_F(Unit, PlannerTrialsUndoUnmarkedEffects) {
    TUnit* u = NewUnit(1);
    u->AddEffect(Effect(12, 3, 2));
    // Marks the effects present before a trial. Undoing the trial removes those added since and
    // clears the marks, so the next trial starts clean.
    u->MarkEffects();
    u->AddEffect(Effect(13, 3, 4));
    EXPECT_TRUE(u->RemoveUnmarkedEffects());
    ASSERT_EQ(u->Effects.Count(), 1);
    EXPECT_EQ(u->Effects[0]->EffectID, 12);
    EXPECT_EQ(u->Effects[0]->Kept, 0);

    // A unit summoned in the trial leaves the scenario at once.
    auto* summoned = new TUnit;
    summoned->InitFromPrototype(UnitPrototype(1));
    summoned->AddEffect(Effect(kEffectOneFightUnit, 1));
    // False means that the unit itself is gone: its one-fight effect was not marked, so undoing
    // the trial takes the whole unit out. Callers must check the result before using the unit
    // again.
    EXPECT_FALSE(summoned->RemoveUnmarkedEffects());
    ASSERT_EQ(world.removed.size(), 1u);
    EXPECT_EQ(world.removed[0], summoned);
}

TEST_F(Unit, EndOfFightRestoresTransformationAndKeepsMapEffects) {
    AddUnitPrototype(2, "Dragon");
    TUnit* u = NewUnit(1);
    u->AddEffect(Effect(12, 3, 2));
    u->AddEffect(Effect(70, 3, 4));
    // Sets up a transformed unit by hand: the real definition is parked in SavedPrototype while
    // the unit carries the dragon's definition and name.
    u->SavedPrototype = u->Prototype;
    u->Prototype = &UnitPrototype(2);
    u->Name = "Dragon";
    u->AddEffect(Effect(kEffectTransformation, 3));
    // The end of a fight drops spell 70 and the transformation but keeps spell 12, so attack is 10
    // + 2 = 12. The definition and name come back from SavedPrototype, which is then cleared.
    EXPECT_TRUE(u->RemoveCombatEffects());
    EXPECT_EQ(u->Prototype, &UnitPrototype(1));
    EXPECT_EQ(u->SavedPrototype, nullptr);
    EXPECT_EQ(u->Name, "Orc");
    ASSERT_EQ(u->Effects.Count(), 1);
    EXPECT_EQ(u->Effects[0]->EffectID, 12);
    EXPECT_EQ(u->Stats.Attack.Value, 12);

    auto* summoned = new TUnit;
    summoned->InitFromPrototype(UnitPrototype(1));
    summoned->AddEffect(Effect(kEffectOneFightUnit, 1));
    EXPECT_FALSE(summoned->RemoveCombatEffects());
    EXPECT_EQ(world.removed.size(), 1u);
}

TEST_F(Unit, WoundsAgeOutAfter199Ticks) {
    TUnit* u = NewUnit(1);
    u->Wounds.Add({3, 0});
    // The first wound gets a head start of 100 ticks. After 99 more it is 199 old and still kept;
    // the next tick removes it, while the later two have reached 100.
    for (int t = 0; t < 100; ++t) u->AgeWounds();
    u->Wounds.Add({4, 0});
    u->Wounds.Add({2, 0});
    for (int t = 0; t < 99; ++t) u->AgeWounds();
    ASSERT_EQ(u->Wounds.Count(), 3);
    EXPECT_EQ(u->Wounds[0].Age, 199);
    u->AgeWounds();
    ASSERT_EQ(u->Wounds.Count(), 2);
    EXPECT_EQ(u->Wounds[0].Damage, 4);
    EXPECT_EQ(u->Wounds[0].Age, 100);

    // Two hits in the same tick show as one number.
    u->TakeDamage(1);
    u->TakeDamage(2);
    // Wounds of equal age are added together, oldest first: 4 + 2 = 6 at age 100, and 1 + 2 = 3 at
    // age 0.
    std::vector<TWoundInfo> shown = u->GetWoundNumbers();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].Damage, 6);
    EXPECT_EQ(shown[0].Age, 100);
    EXPECT_EQ(shown[1].Damage, 3);
    EXPECT_EQ(shown[1].Age, 0);
}

TEST_F(Unit, SpriteCacheTakesOneReferencePerSprite) {
    TUnit* u = NewUnit(1);
    int base = sprites->Total();
    u->AcquireIdleSprites();
    EXPECT_EQ(sprites->Total(), base);  // already loaded
    u->AcquireWalkSprites();
    // Acquiring a set twice must not take a second reference, because a single release gives back
    // just one and the sprites would never be freed.
    u->AcquireWalkSprites();
    EXPECT_EQ(sprites->Total(), base + 8);
    // Sprite ids in the fixture are 1000 * definition + 100 + 10 * set + facing, with the icon at
    // 1001 and the portrait at 1002.
    EXPECT_EQ(sprites->refs[1000 + 100 + 2 * 10 + 5], 1);
    u->AcquirePortrait();
    u->AcquireFightIdleSprites();
    u->AcquireFightAttackSprite(3);
    u->AcquireFightAttackSprite(3);
    EXPECT_EQ(sprites->Total(), base + 8 + 1 + 8 + 1);
    EXPECT_EQ(sprites->onSurface[1002], 1);                      // portrait to video memory
    EXPECT_EQ(sprites->onSurface[1000 + 100 + 8 * 10 + 3], 1);   // fight melee, facing 3
    EXPECT_EQ(sprites->onSurface[1000 + 100 + 2 * 10 + 5], 0);   // map sets stay
    // Gives back the eight fight idle sprites and the one attack facing. The portrait and the map
    // sets are not part of it.
    u->ReleaseFightSprites();
    EXPECT_EQ(sprites->Total(), base + 8 + 1);
    u->ReleaseWalkSprites();
    // A second release finds the set already empty and must not lower the counts again.
    u->ReleaseWalkSprites();
    EXPECT_EQ(sprites->Total(), base + 1);

    // A sprite ID of 0 is no sprite.
    UnitPrototype(1).Sprites[ussMapCasting][0] = 0;
    u->AcquireCastSprites();
    EXPECT_EQ(u->Sprites.Sets[ussMapCasting][0], nullptr);
    EXPECT_EQ(sprites->Total(), base + 1 + 7);
    u->ReleaseAllSprites();
    EXPECT_EQ(sprites->Total(), 0);
}

TEST_F(Unit, ReloadSpritesFollowsAChangeOfDefinition) {
    AddUnitPrototype(2, "Dragon");
    TUnit* u = NewUnit(1);
    u->AcquirePortrait();
    u->AcquireFightAttackSprite(2);
    auto refsBefore = sprites->refs;
    // With the same definition, the reference counts must come out exactly as before.
    u->ReloadSprites();  // the definition did not change
    EXPECT_EQ(sprites->refs, refsBefore);

    u->Prototype = &UnitPrototype(2);
    // Swaps what is loaded for the same pieces of the new definition and loads nothing extra:
    // icon, two map sets, portrait and one melee facing, 1 + 16 + 1 + 1 = 19.
    u->ReloadSprites();
    EXPECT_EQ(sprites->refs[1001], 0);
    EXPECT_EQ(sprites->refs[2001], 1);
    EXPECT_EQ(sprites->refs[1002], 0);
    EXPECT_EQ(sprites->refs[2002], 1);
    EXPECT_EQ(sprites->refs[2000 + 100 + 8 * 10 + 2], 1);  // the loaded melee facing follows
    EXPECT_EQ(sprites->refs[2000 + 100 + 8 * 10 + 3], 0);  // others stay unloaded
    EXPECT_EQ(sprites->Total(), 1 + 16 + 1 + 1);
}

TEST_F(Unit, EffectIconsFillRowsOfFourUpwards) {
    AddSpell(12, 1).IconSprite = 512;
    AddSpell(30, 1);
    AddSpell(70, 1);
    AddSpell(100, 1);
    TUnit* u = NewUnit(1);
    Gfx::TSprite* own = reinterpret_cast<Gfx::TSprite*>(u);
    u->AddEffect(Effect(12, 3));
    // It is left out without leaving a gap, so the places on screen and the positions in the
    // effect list drift apart. EffectIndex ties each icon back to its effect.
    u->AddEffect(Effect(5004, 3));  // a learnt skill without icon: no place
    u->AddEffect(Effect(30, 3));
    u->AddEffect(Effect(70, 3));
    u->AddEffect(Effect(0, 3));
    u->Effects[4]->Icon = own;
    u->AddEffect(Effect(100, 3));
    // The same spell twice gets two icons, although only the newer one counts in the stats.
    u->AddEffect(Effect(12, 3));

    std::vector<TEffectIcon> icons = u->GetEffectIcons(100, 200);
    ASSERT_EQ(icons.size(), 6u);
    struct Expect {
        int effect, left, bottom, frame;
    } expected[] = {
        {0, 106, 274, 1132}, {2, 123, 274, 1134}, {3, 140, 274, 1132},
        {4, 157, 274, -1},   {5, 106, 257, 1135}, {6, 123, 257, 1132},
    };
    for (size_t i = 0; i < icons.size(); ++i) {
        const TEffectIcon& ic = icons[i];
        EXPECT_EQ(ic.EffectIndex, expected[i].effect) << i;
        EXPECT_EQ(ic.IconRect, (Platform::TRect{expected[i].left, expected[i].bottom - 16, expected[i].left + 16,
                                                expected[i].bottom}))
            << i;
        EXPECT_EQ(ic.FrameSprite, expected[i].frame) << i;
    }
    EXPECT_EQ(icons[0].SpellIconID, 512);
    // The frame reaches 3 beyond the icon on each side: 106 - 3 = 103 and 274 + 3 = 277.
    EXPECT_EQ(icons[0].FrameRect, (Platform::TRect{103, 255, 125, 277}));
    EXPECT_EQ(icons[3].OwnIcon, own);
    // The marker is not a real sprite, so it is taken out before the unit and its effects are torn
    // down.
    u->Effects[4]->Icon = nullptr;
}

// Freed after-effects are handed out again: however many come and go, and on whichever thread
// they go, every live one has a block of its own and starts empty.
TEST(AfterEffects, MadeAgainAfterDeletingTheyAreDistinctAndEmpty) {
    auto makeMany = [](int n) {
        std::vector<std::unique_ptr<TAfterEffect>> made;
        for (int i = 0; i < n; ++i) {
            made.push_back(std::make_unique<TAfterEffect>());
            // Ids start at 1 and other fields are filled too, so a block reused without being
            // cleared shows up as a non-empty new effect.
            made.back()->EffectID = i + 1;
            made.back()->Delta.Level = int16_t(i);
            made.back()->Delta.LearnableSkills = ~uint64_t(0);
        }
        return made;
    };
    for (int round = 0; round < 3; ++round) {
        // More than a thread keeps; the ones made on the other thread are deleted here.
        std::vector<std::unique_ptr<TAfterEffect>> made = makeMany(300);
        // Ownership crosses threads both ways: 50 effects made there outlive the thread, and 40
        // made here are freed there. The join right after the start keeps the two threads from
        // touching the vector at once.
        std::thread([&] {
            std::vector<std::unique_ptr<TAfterEffect>> theirs = makeMany(50);
            for (int i = 0; i < 50; ++i) made.push_back(std::move(theirs[size_t(i)]));
            for (int i = 0; i < 40; ++i) made[size_t(i)].reset();  // freed on a thread that then ends
        }).join();
        // The first 40 entries are already null and would collide in the set below. Removing
        // another 150 leaves 350 - 40 - 150 = 160 live effects.
        made.erase(made.begin(), made.begin() + 40);
        made.erase(made.begin() + 100, made.begin() + 250);  // back to this thread's keeping
        std::vector<std::unique_ptr<TAfterEffect>> again = makeMany(0);
        for (int i = 0; i < 200; ++i) again.push_back(std::make_unique<TAfterEffect>());
        std::set<const TAfterEffect*> blocks;
        for (const auto& e : made) blocks.insert(e.get());
        for (const auto& e : again) {
            EXPECT_TRUE(blocks.insert(e.get()).second) << "a block handed out twice";
            EXPECT_EQ(e->Delta, TUnitStats{});
            EXPECT_EQ(e->EffectID, 0);
            EXPECT_EQ(e->Icon, nullptr);
        }
        // The survivors must still carry their ids; a 0 would mean that a live block had been
        // handed out and cleared.
        for (const auto& e : made) EXPECT_NE(e->EffectID, 0);
    }
}
