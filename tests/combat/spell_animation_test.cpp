// A spell being cast: the lengths of its phases and its hit frame by kind, its frames, sounds and
// visibility, the records that show a map spell to the viewing player, and its sprites fetched on
// a worker while the main thread uses the same list.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <thread>

#include "foundation/random.h"
#include "support/map_spell_world.h"

namespace FightTest {
namespace {

using namespace GameData;

Astreams::TAudioStream* FakeSound(uintptr_t n) { return reinterpret_cast<Astreams::TAudioStream*>(n * 16); }

class SpellAnimation : public MapSpellWorld {
protected:
    TSpellPrototype& Animated(int16_t id, int32_t castRepeat = 1, int32_t impactRepeat = 2, int32_t speed = 100) {
        TSpellPrototype& p = MapSpell(id, {4, 0});
        p.CastSprite = kCastSprite;
        p.TravelSprite = kTravelSprite;
        p.ImpactSprite = kImpactSprite;
        p.CastFrameRepeat = castRepeat;
        p.TravelFrameRepeat = 1;
        p.ImpactFrameRepeat = impactRepeat;
        p.TravelSpeed = speed;
        return p;
    }
    std::unique_ptr<TSpell> Started(const TSpellPrototype& p, int sx, int sy, int tx, int ty) {
        auto spell = std::make_unique<TSpell>();
        spell->Scenario = scenario.get();
        spell->SetPrototype(&p, 77);
        spell->Start(sx, sy, tx, ty);
        spell->TargetColumn = tx / 40;
        spell->TargetRow = ty / 40;
        return spell;
    }
};

TEST_F(SpellAnimation, PhaseLengthsAndTheHitFrameByKind) {
    struct Row {
        int16_t id;
        int distance, speed;
        uint32_t cast, travel, impact, hit, total;
    } rows[] = {
        {60, 100, 100, 0, 100, 10, 100, 110}, {60, 0, 100, 0, 0, 10, 0, 10},       {60, 100, 50, 0, 200, 10, 200, 210},
        {98, 100, 100, 4, 100, 100, 204, 204}, {29, 100, 100, 0, 100, 10, 110, 110}, {31, 100, 100, 0, 100, 10, 270, 270},
        {21, 100, 100, 0, 0, 10, 8, 10},      {33, 100, 100, 0, 0, 20, 0, 20},      {23, 100, 100, 4, 0, 10, 14, 14},
        {61, 100, 100, 0, 0, 10, 10, 10},     {82, 100, 100, 0, 304, 10, 309, 314}, {5, 100, 100, 0, 0, 10, 5, 10},
        {78, 100, 0, 0, 0, 10, 0, 10},  // no speed: no flight
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.id << " at " << r.distance << " / " << r.speed);
        spells.Clear();
        auto spell = Started(Animated(r.id, 1, 2, r.speed), 20, 20, 20 + r.distance, 20);
        EXPECT_EQ(spell->CastLength, r.cast);
        EXPECT_EQ(spell->TravelLength, r.travel);
        EXPECT_EQ(spell->ImpactLength, r.impact);
        EXPECT_EQ(spell->HitFrame, r.hit);
        EXPECT_EQ(spell->TotalLength, r.total);
        // Hit exactly once, finished from the step after the last frame.
        int hits = 0, steps = 0;
        while (!spell->Finished && steps < 1000) {
            spell->Step();
            ++steps;
            hits += spell->Hit;
        }
        EXPECT_EQ(hits, 1);
        EXPECT_EQ(steps, int(r.total) + 2);
    }
}

TEST_F(SpellAnimation, SoundsPlayAtThePhasesStartsWhereTheViewerSeesThem) {
    TSpellPrototype& p = Animated(60);
    p.CastSound = FakeSound(1);
    p.TravelSound = FakeSound(2);
    p.ImpactSound = FakeSound(3);
    auto missile = Started(p, 20, 20, 220, 20);
    for (int i = 0; i < 300 && !missile->Finished; ++i) missile->Step();
    ASSERT_EQ(sounds.effects.size(), 3u);
    EXPECT_EQ(sounds.effects[0].stream, FakeSound(1));
    EXPECT_EQ(sounds.effects[2].stream, FakeSound(3));
    EXPECT_EQ(sounds.effects[2].volume, 77);

    // Without cast or travel: all three at frame 0. The viewer does not see the target: no impact
    // sound, and still a hit.
    TSpellPrototype& q = Animated(5);
    q.CastSound = FakeSound(1);
    q.TravelSound = FakeSound(2);
    q.ImpactSound = FakeSound(3);
    sounds.effects.clear();
    auto burst = Started(q, 20, 20, 20, 20);
    burst->Step();
    EXPECT_EQ(sounds.effects.size(), 3u);
    sounds.effects.clear();
    SetFog(kHuman, 5, 0, kFogExplored);
    auto hidden = Started(q, 20, 20, 220, 20);
    bool hit = false;
    for (int i = 0; i < 50 && !hidden->Finished; ++i) {
        hidden->Step();
        hit = hit || hidden->Hit;
    }
    EXPECT_EQ(sounds.effects.size(), 2u);
    EXPECT_TRUE(hit);
}

TEST_F(SpellAnimation, AMissileShowsItsLaunchFramesThenLoopsAndOnlyWhereTheViewerSees) {
    auto spell = Started(Animated(60, 1, 1), 20, 20, 220, 20);
    std::vector<std::pair<const Gfx::TSprite*, int>> shown;
    for (int i = 0; i < 206; ++i) {
        spell->Step();
        ASSERT_LE(spell->DrawInfos.Count(), 1);
        if (spell->DrawInfos.Count() == 1) shown.push_back({spell->DrawInfos[0]->Sprite, spell->DrawInfos[0]->Frame});
    }
    // shown[i] is frame i + 1: launch frames covered / 20 over the first 80 pixels.
    ASSERT_EQ(shown.size(), 204u);  // frames 1 to 204: the impact ends with frame 204
    EXPECT_EQ(shown[0].first, spell->CastSprite);
    EXPECT_EQ(shown[0].second, 0);
    EXPECT_EQ(shown[39].second, 2);
    EXPECT_EQ(shown[78].first, spell->CastSprite);
    EXPECT_EQ(shown[78].second, 3);
    EXPECT_EQ(shown[79].first, spell->TravelSprite);
    EXPECT_EQ(shown[79].second, 80 % 3);
    EXPECT_EQ(shown[80].second, 81 % 3);
    EXPECT_EQ(shown[199].first, spell->ImpactSprite);
    // A viewer that sees neither end gets no records, and the spell still hits.
    FogAll(kHuman, kFogExplored);
    auto unseen = Started(Animated(17), 20, 20, 220, 20);
    bool hit = false;
    for (int i = 0; i < 300 && !unseen->Finished; ++i) {
        unseen->Step();
        EXPECT_EQ(unseen->DrawInfos.Count(), 0);
        hit = hit || unseen->Hit;
    }
    EXPECT_TRUE(hit);
}

TEST_F(SpellAnimation, TheRevealingCircleShimmersCellByCellWithinItsRadius) {
    // Radius (P0 - P1 x (8 - L) / 100) / 2 = 2 for the caster; 21 cells lie within 2.5 cells.
    CasterAt(5, 5);
    TSpellPrototype& p = Animated(33, 1, 1);
    auto spell = Started(p, 220, 220, 220, 220);
    spell->CasterID = Caster()->ID;
    EXPECT_EQ(spell->HitFrame, 0u);
    std::set<std::pair<int, int>> cells;
    std::set<int> starts;
    for (int i = 0; i < 12; ++i) {
        spell->Step();
        for (const TSpellDrawInfo* d : spell->DrawInfos) {
            const int dx = (d->X - 220) / 40, dy = (d->Y - 220) / 40;
            EXPECT_LE(dx * dx + dy * dy, 6);
            if (cells.insert({dx, dy}).second) starts.insert(int(spell->Frame));
        }
    }
    EXPECT_EQ(cells.size(), 21u);
    EXPECT_GT(starts.size(), 1u);
}

TEST_F(SpellAnimation, SpritesAreFetchedOnWorkersWhileTheMainThreadUsesTheList) {
    TSpellPrototype& p = Animated(60);
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&p] {
            for (int i = 0; i < 200; ++i) {
                TSpell spell;
                spell.SetPrototype(&p, 10);
            }
        });
    for (int i = 0; i < 400; ++i) spellSprites.Release(spellSprites.Get(kImpactSprite));
    for (std::thread& t : workers) t.join();
    for (const Gfx::TSpriteEntry& e : spellSprites.Directory) {
        EXPECT_EQ(e.References, 0);
        EXPECT_EQ(e.Sprite, nullptr);
    }
}

}  // namespace
}  // namespace FightTest
