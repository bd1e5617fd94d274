// What the fight and city screens draw, and where: the players' pictures and the message, the
// units' sprites, the order marks and ground markers, the banners, the damage numbers and the
// depth order on the fight screen; the cells, the title banner and a building's portrait on the
// city screen. Each check paints the screen with one thing changed and finds the pixels that
// changed where the screen's layout puts that thing, or paints it without the thing and draws the
// sprite that must be there at its place: the two pictures must be the same. All on the sample
// data's own pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "ai/ai_handler_maker.h"
#include "common/sample_pictures.h"
#include "support/sample_screens.h"
#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "engine/rect_draw.h"
#include "engine/window_system.h"
#include "foundation/archive.h"
#include "foundation/random.h"
#include "screens/city_screen.h"
#include "screens/face_grid.h"
#include "screens/screen_art.h"
#include "screens/fight_dialog.h"
#include "session/game.h"
#include "widgets/game_widgets.h"
#include "world/city.h"
#include "world/group.h"
#include "world/player.h"
#include "world/scenario.h"
#include "world/unit.h"
#include "world/unit_globals.h"

using namespace GameData;
using Platform::TRect;

namespace {

using ScreenTest::MakeGroup;
using ScreenTest::MakeUnit;

// A picture of the screen: 800 x 600 pixels of 16 bits.
using Picture = std::vector<uint16_t>;

Picture Read(Platform::Surface& s) {
    Picture p(size_t(s.Width()) * size_t(s.Height()));
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) std::memcpy(&p[size_t(y * s.Width() + x)], s.PixelAt(x, y), 2);
    return p;
}

// The box round the pixels where two pictures differ; empty (right <= left) when none do.
TRect Changed(const Picture& a, const Picture& b, int width = 800) {
    TRect box{100000, 100000, -1, -1};
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) {
            const int x = int(i) % width, y = int(i) / width;
            box = {std::min<int>(box.left, x), std::min<int>(box.top, y), std::max<int>(box.right, x + 1),
                   std::max<int>(box.bottom, y + 1)};
        }
    return box;
}
bool Empty(const TRect& r) { return r.right <= r.left; }
bool Inside(const TRect& inner, const TRect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}
std::string Show(const TRect& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

// A fight between three knights, archers and mages and three wolves, skeletons and a dragon, on the
// stand-alone map's ground, stopped wherever a test wants it.
class FightDrawing : public TestSupport::SampleDataDisplaySuite {
protected:
    void SetUp() override {
        Base::SeedRandom(Base::GameRandom, 7);
        scenario.LoadFromArchive(*Data2::ScenarioArchive, "standalone.scn");
        for (TPlayer* p : scenario.Players) p->Controller = kControllerComputer;
        scenario.Players[1]->Relations[2] = kRelationEnemy;
        scenario.Players[2]->Relations[1] = kRelationEnemy;
        scenario.CurrentPlayerIndex = 1;
        attackers = MakeGroup(scenario, 1, 1, {MakeUnit(scenario, 1, 4), MakeUnit(scenario, 2, 4), MakeUnit(scenario, 3, 5)});
        defenders = MakeGroup(scenario, 2, 3, {MakeUnit(scenario, 4, 3), MakeUnit(scenario, 5, 3), MakeUnit(scenario, 6, 2)});
        dialog.StartGroupFight(attackers, defenders);
        dialog.Phase = Main::fpPause;
    }
    void TearDown() override { dialog.Reset(); }

    // The screen, and then, when given, what a test draws over it in the same scene.
    Picture Paint(const std::function<void(Platform::Surface*)>& over = {}) {
        auto window = Framework().GetBackBuffer();
        Framework().GetDevice()->BeginScene();
        dialog.Paint(window.get(), TRect{0, 0, 800, 600});
        if (over) over(window.get());
        Framework().GetDevice()->EndScene();
        return Read(*window);
    }
    int X(int slot) const { return dialog.UnitScreenX(slot); }
    int Y(int slot) const { return dialog.UnitScreenY(slot); }
    // Where a living unit's banner lies: above its head, on the side away from the enemy.
    TRect Banner(int slot) const {
        const int w = Data2::GlobalData->BadgeCellWidth, h = Data2::GlobalData->BadgeCellHeight;
        const int left = slot < kFightSideSlots ? X(slot) - 30 : X(slot) + 30 - w;
        return {left, Y(slot) - 40, left + w, Y(slot) - 40 + h};
    }
    // Takes the unit out of the picture (and its banner with it).
    void Away(int slot) { dialog.Units[slot].X = 5000; }

    TScenario scenario{0, AIHandler::MakeAIHandler};
    TGroup* attackers = nullptr;
    TGroup* defenders = nullptr;
    DXWin::TDXWindowSystem system;
    Main::TFightDialog dialog{&system};
};

TEST_F(FightDrawing, AnOrderIsMarkedFromTheUnitToItsTargetOnceItsSideMayBeSeen) {
    struct Row {
        const char* what;
        int32_t phase;
        uint8_t controller;  // of the attacking side
        TFightOrder order;   // of slot 0
        bool marked;
    } rows[] = {
        {"an attack, in the pause", Main::fpPause, kControllerComputer, {true, foAttack, -1, 4}, true},
        {"a spell on an enemy, in the pause", Main::fpPause, kControllerComputer, {true, foSpell, 70, 5}, true},
        {"a computer's attack in its own order phase", Main::fpAttackerOrders, kControllerComputer,
         {true, foAttack, -1, 4}, false},
        {"a local attacker sees its own orders at once", Main::fpAttackerOrders, kControllerHuman,
         {true, foAttack, -1, 4}, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        dialog.Phase = r.phase;
        scenario.Players[1]->Controller = r.controller;
        dialog.Fight.Orders[0] = TFightOrder{true, foNone, -1, -1};
        const Picture plain = Paint();
        dialog.Fight.Orders[0] = r.order;
        const TRect changed = Changed(plain, Paint());
        if (!r.marked) {
            EXPECT_TRUE(Empty(changed)) << Show(changed);
            continue;
        }
        ASSERT_FALSE(Empty(changed));
        // The mark runs between the two units and no further than the width of its picture.
        const int t = r.order.Target;
        const TRect span{std::min(X(0), X(t)) - 32, std::min(Y(0), Y(t)) - 32, std::max(X(0), X(t)) + 32,
                         std::max(Y(0), Y(t)) + 32};
        EXPECT_TRUE(Inside(changed, span)) << Show(changed) << " outside " << Show(span);
        EXPECT_GT(changed.right - changed.left, std::abs(X(t) - X(0)) / 2) << "it reaches across";
    }
    // A spell on itself: the ring round the unit, and no longer once the spells have been cast.
    dialog.Fight.Orders[0] = TFightOrder{true, foNone, -1, -1};
    const Picture plain = Paint();
    dialog.Fight.Orders[0] = TFightOrder{true, foSpell, 70, 0};
    const TRect ring = Changed(plain, Paint());
    ASSERT_FALSE(Empty(ring));
    EXPECT_TRUE(Inside(ring, TRect{X(0) - 64, Y(0) - 64, X(0) + 64, Y(0) + 64})) << Show(ring);
    dialog.Phase = Main::fpDefendOrders;
    const Picture cast = Paint();
    dialog.Fight.Orders[0] = TFightOrder{true, foNone, -1, -1};
    EXPECT_TRUE(Empty(Changed(cast, Paint())));
}

TEST_F(FightDrawing, EveryLivingUnitCarriesItsSidesBannerAboveItsHead) {
    // The banner cell of each slot and colour, drawn alone on a plain ground at the place the
    // layout gives it: on the screen its opaque pixels must stand there unchanged, over the units.
    auto window = Framework().GetBackBuffer();
    constexpr uint16_t kPlain = 0x0841;
    const Picture screen = Paint();
    for (int slot = 0; slot < kFightSlots; ++slot) {
        SCOPED_TRACE(slot);
        Gfx::FillSurfaceRect(window.get(), 0, 0, 800, 600, kPlain, nullptr);
        const TRect b = Banner(slot);
        Main::TFightDialog::DrawPlayerBanner(slot % kFightSideSlots, dialog.Fight.GetUnit(slot)->GetPlayer(), b.left,
                                             b.top, window.get());
        const Picture alone = Read(*window);
        int opaque = 0, same = 0;
        for (int y = b.top; y < b.bottom; ++y)
            for (int x = b.left; x < b.right; ++x) {
                const size_t i = size_t(y * 800 + x);
                if (alone[i] == kPlain) continue;
                ++opaque;
                same += screen[i] == alone[i];
            }
        EXPECT_GT(opaque, 20);
        EXPECT_EQ(same, opaque);
        EXPECT_TRUE(Inside(Changed(Picture(alone.size(), kPlain), alone), b)) << "one cell of the sheet only";
    }
    // A dead unit has none.
    const TRect b = Banner(4);
    const Picture before = Paint();
    dialog.Fight.GetUnit(4)->Stats.HitPoints.Value = 0;
    const TRect changed = Changed(before, Paint());
    EXPECT_FALSE(Empty(changed));
    EXPECT_TRUE(changed.left < b.right && changed.right > b.left && changed.top < b.bottom && changed.bottom > b.top);
}

TEST_F(FightDrawing, ADamageNumberRisesFromAboveTheUnitAndDarkensWithItsAge) {
    TUnit* unit = dialog.Fight.GetUnit(1);
    const Picture plain = Paint();
    for (int age : {0, 100}) {
        SCOPED_TRACE(age);
        unit->Wounds.Clear();
        unit->Wounds.Add(TWoundInfo{17, age});
        const Picture with = Paint();
        const TRect number = Changed(plain, with);
        ASSERT_FALSE(Empty(number));
        const int top = Y(1) - age / 10 - 70;
        EXPECT_NEAR((number.left + number.right) / 2, X(1), 2) << Show(number) << " centred on the unit";
        EXPECT_GE(number.top, top);
        EXPECT_LE(number.top, top + 4) << "its top at " << top;
        EXPECT_LT(number.bottom - number.top, 30);
        // Its pixels are red, the darker the older.
        const uint16_t red = Gfx::RGBToDisplayColor(uint32_t(255 - age / 2) << 16);
        int reds = 0;
        for (int y = number.top; y < number.bottom; ++y)
            for (int x = number.left; x < number.right; ++x) reds += with[size_t(y * 800 + x)] == red;
        EXPECT_GT(reds, 5);
    }
}

// The wounds of one age make one number, their sum, in the damage font; a unit's numbers of
// different ages stand apart, each at its own height and in its own red. The screen is the screen
// without wounds with exactly those numbers drawn on it.
TEST_F(FightDrawing, EachAgesWoundsShowTheirSumInTheDamageFont) {
    struct Number {
        int damage, age;
    };
    struct Row {
        const char* what;
        std::vector<TWoundInfo> wounds;  // oldest first, as they are taken
        std::vector<Number> shown;
    } rows[] = {
        {"one wound", {{17, 0}}, {{17, 0}}},
        {"two blows of one tick are summed", {{5, 0}, {12, 0}}, {{17, 0}}},
        {"blows of two ticks stand apart", {{5, 30}, {12, 0}}, {{5, 30}, {12, 0}}},
        {"an old wound is darker and higher", {{4, 150}}, {{4, 150}}},
    };
    Gfx::TFont* font = Data2::GlobalData->Fonts[2];
    ASSERT_NE(font, nullptr);
    TUnit* unit = dialog.Fight.GetUnit(4);
    unit->Wounds.Clear();
    const Picture plain = Paint();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        for (const TWoundInfo& w : r.wounds) unit->Wounds.Add(w);
        const Picture shown = Paint();
        unit->Wounds.Clear();
        const Picture expected = Paint([&](Platform::Surface* surface) {
            const TRect screen{0, 0, 800, 600};
            for (const Number& n : r.shown)
                DrawTextCentered(font, surface, X(4), &screen, Gfx::RGBToDisplayColor(uint32_t(255 - n.age / 2) << 16),
                                 std::to_string(n.damage), Y(4) - n.age / 10 - 70);
        });
        ASSERT_FALSE(Empty(Changed(plain, expected)));
        const TRect wrong = Changed(expected, shown);
        EXPECT_TRUE(Empty(wrong)) << "differs in " << Show(wrong);
    }
}

TEST_F(FightDrawing, UnitsOnARowOverlapFromTheLeftAndTheDeadLieUnderTheLiving) {
    // Two attackers close together: the knight (slot 0) and the archer (slot 1).
    struct Row {
        const char* what;
        int dx, dy;        // of the archer from the knight
        bool knightDead;
        int onTop;         // the slot whose pixels show where both are drawn
    } rows[] = {
        {"on one row the left one overlaps", 12, 0, false, 0},
        {"on one row, the other way round", -12, 0, false, 1},
        {"further down is further in front", 0, 10, false, 1},
        {"a dead unit lies under a living one behind it", 0, -10, true, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        dialog.Units[0] = Main::TUnitData{};
        dialog.Units[0].X = 150;
        dialog.Units[0].Y = 200;
        dialog.Units[0].Animation = r.knightDead ? Main::faDead : Main::faStanding;
        dialog.Units[1] = dialog.Units[0];
        dialog.Units[1].Animation = Main::faStanding;
        dialog.Units[1].X += r.dx;
        dialog.Units[1].Y += r.dy;
        const Main::TUnitData knight = dialog.Units[0], archer = dialog.Units[1];
        Away(0);
        Away(1);
        const Picture none = Paint();
        dialog.Units[0] = knight;
        const Picture onlyKnight = Paint();
        Away(0);
        dialog.Units[1] = archer;
        const Picture onlyArcher = Paint();
        dialog.Units[0] = knight;
        const Picture both = Paint();
        const TRect banners[2] = {Banner(0), Banner(1)};
        auto inBanner = [&](int x, int y) {
            for (const TRect& b : banners)
                if (x >= b.left && x < b.right && y >= b.top && y < b.bottom) return true;
            return false;
        };
        int overlap = 0, right = 0, wrong = 0;
        for (size_t i = 0; i < both.size(); ++i) {
            const int x = int(i) % 800, y = int(i) / 800;
            if (onlyKnight[i] == none[i] || onlyArcher[i] == none[i] || onlyKnight[i] == onlyArcher[i] || inBanner(x, y))
                continue;
            ++overlap;
            right += both[i] == (r.onTop == 0 ? onlyKnight[i] : onlyArcher[i]);
            wrong += both[i] == (r.onTop == 0 ? onlyArcher[i] : onlyKnight[i]);
        }
        // Where both stand, the front one's pixels show; only its half-transparent edges mix.
        EXPECT_GT(overlap, 20);
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(right, overlap * 9 / 10);
    }
}

// Each unit stands where the fight puts it (attackers on the lower-left diagonal looking up
// right, defenders on the upper-right one looking down left), drawn with the sprite of its
// animation and facing, hot spot on its feet, and its banner over it: the screen with that unit
// alone is the screen without units with exactly those two pictures drawn on it.
TEST_F(FightDrawing, EachUnitIsItsAnimationsSpriteForItsFacingWithItsHotSpotOnItsPlace) {
    struct Row {
        const char* what;
        int slot;
        int animation, facing, frame;  // -1: as the fight's start leaves them
        int set;                       // the sprite set that must be drawn
    } rows[] = {
        {"the first attacker at the start", 0, -1, -1, -1, ussFightStanding},
        {"the second attacker at the start", 1, -1, -1, -1, ussFightStanding},
        {"the third attacker at the start", 2, -1, -1, -1, ussFightStanding},
        {"the first defender at the start", 3, -1, -1, -1, ussFightStanding},
        {"the second defender at the start", 4, -1, -1, -1, ussFightStanding},
        {"the third defender at the start", 5, -1, -1, -1, ussFightStanding},
        {"a walker, frame 3 facing right", 0, Main::faWalking, 2, 3, ussFightWalking},
        {"a blow, frame 1 facing up", 4, Main::faMelee, 4, 1, ussFightMelee},
        {"a dead unit is drawn from its dying set", 1, Main::faDead, 5, 100, ussFightDying},
    };
    const Main::TUnitData start[kFightSlots] = {dialog.Units[0], dialog.Units[1], dialog.Units[2],
                                                dialog.Units[3], dialog.Units[4], dialog.Units[5]};
    for (int s = 0; s < kFightSlots; ++s) Away(s);
    const Picture none = Paint();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const int i = r.slot % kFightSideSlots;
        const bool attacker = r.slot < kFightSideSlots;
        // The arena's origin (208, 150) and the start's places and facings.
        const int x = 208 + (attacker ? 32 + 64 * i : 224 + 64 * i), y = 150 + (attacker ? 224 + 64 * i : 32 + 64 * i);
        ASSERT_EQ(start[r.slot].X + 208, x);
        ASSERT_EQ(start[r.slot].Y + 150, y);
        ASSERT_EQ(start[r.slot].Facing, attacker ? 3 : 7);
        TUnit* unit = dialog.Fight.GetUnit(r.slot);
        const int16_t hp = unit->Stats.HitPoints.Value;
        const bool dead = r.animation == Main::faDead;
        if (dead) unit->Stats.HitPoints.Value = 0;
        dialog.Units[r.slot] = start[r.slot];
        Main::TUnitData& u = dialog.Units[r.slot];
        if (r.animation >= 0) {
            u.Animation = r.animation;
            u.Facing = r.facing;
            u.Frame = r.frame;
        }
        // The screen holds a walk's and a blow's sprites only while they are shown.
        if (r.set == ussFightWalking) unit->AcquireFightWalkSprites();
        if (r.set == ussFightMelee) unit->AcquireFightAttackSprite(u.Facing);
        Gfx::TSprite* sprite = unit->Sprites.Sets[r.set][u.Facing];
        ASSERT_NE(sprite, nullptr);
        ASSERT_GT(sprite->DrawableFrames(), 0);
        const int frame = u.Frame % sprite->DrawableFrames();
        const Picture shown = Paint();
        Away(r.slot);
        const Picture expected = Paint([&](Platform::Surface* surface) {
            sprite->Draw(surface, frame, x - sprite->HotX, y - sprite->HotY, nullptr);
            const int w = Data2::GlobalData->BadgeCellWidth;
            if (!dead)
                Main::TFightDialog::DrawPlayerBanner(i, unit->GetPlayer(), attacker ? x - 30 : x + 30 - w, y - 40, surface);
        });
        unit->Stats.HitPoints.Value = hp;
        if (r.set == ussFightWalking) unit->ReleaseFightWalkSprites();
        if (r.set == ussFightMelee) unit->ReleaseFightAttackSprite(u.Facing);
        ASSERT_FALSE(Empty(Changed(none, expected)));
        const TRect wrong = Changed(expected, shown);
        EXPECT_TRUE(Empty(wrong)) << "differs in " << Show(wrong);
    }
    for (int s = 0; s < kFightSlots; ++s) dialog.Units[s] = start[s];
}

// An order's mark is the sprite its kind names, laid from the unit's feet to its target's (a spell
// on itself: the ring about its feet), and so is a ground marker, and the units stand over them:
// where no unit is drawn the screen is the screen without the mark with that sprite drawn over
// it, and under a unit the mark is hidden.
TEST_F(FightDrawing, OrderMarksAndGroundMarkersAreTheirSpritesUnderTheUnits) {
    struct Row {
        const char* what;
        int slot;
        TFightOrder order;
        int sprite;  // interface sprite of the mark
    } rows[] = {
        {"an attack is an arrow", 0, {true, foAttack, -1, 4}, Main::kFightArrowSprite},
        {"a defence is an arrow", 5, {true, foDefend, -1, 2}, Main::kFightArrowSprite},
        {"a spell on an enemy is a beam", 1, {true, foSpell, 70, 3}, Main::kFightSpellBeamSprite},
        {"a spell on itself is a ring", 2, {true, foSpell, 70, 2}, Main::kFightSelfSpellSprite},
    };
    for (int s = 0; s < kFightSlots; ++s) dialog.Fight.Orders[s] = TFightOrder{true, foNone, -1, -1};
    const Main::TUnitData start[kFightSlots] = {dialog.Units[0], dialog.Units[1], dialog.Units[2],
                                                dialog.Units[3], dialog.Units[4], dialog.Units[5]};
    const Picture plain = Paint();
    for (int s = 0; s < kFightSlots; ++s) Away(s);
    const Picture ground = Paint();
    for (int s = 0; s < kFightSlots; ++s) dialog.Units[s] = start[s];
    // Where no unit stands, the screen is the expected one; under the units the mark is hidden.
    auto check = [&](const Picture& shown, const Picture& expected) {
        int marked = 0, wrong = 0, hidden = 0;
        for (size_t p = 0; p < plain.size(); ++p) {
            const bool unitThere = plain[p] != ground[p];
            if (!unitThere) {
                marked += shown[p] != plain[p];
                wrong += shown[p] != expected[p];
            } else if (expected[p] != plain[p]) {
                hidden += shown[p] == plain[p];
            }
        }
        EXPECT_GT(marked, 50) << "the mark shows";
        EXPECT_EQ(wrong, 0) << "and is that sprite at that place";
        EXPECT_GT(hidden, 20) << "the units stand over it";
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Gfx::TSprite* sprite = Main::InterfaceSprite(r.sprite);
        ASSERT_NE(sprite, nullptr);
        dialog.Fight.Orders[r.slot] = r.order;
        const Picture shown = Paint();
        dialog.Fight.Orders[r.slot] = TFightOrder{true, foNone, -1, -1};
        const int t = r.order.Target;
        const Picture expected = Paint([&](Platform::Surface* surface) {
            sprite->MoveToSurface(false);
            if (t == r.slot)
                sprite->DrawRotated(surface, 0, X(t), Y(t), 0.0f, 1.0f, 0.8f);
            else
                sprite->DrawBeam(0, X(r.slot), Y(r.slot), X(t), Y(t), 3);
        });
        check(shown, expected);
    }
    // The selected unit's ground marker, its group's, twice as wide and 1.6 times as high about its
    // feet, runs on the marker clock (a frame every 10 ticks); the hovered unit's stands still.
    struct Marker {
        const char* what;
        int selected, hover;
        int slot, frame;
    } markers[] = {
        {"the selected unit's", 1, -1, 1, 3},
        {"the hovered unit's", -1, 4, 4, 0},
    };
    dialog.MarkerTicks = 30;
    for (const Marker& m : markers) {
        SCOPED_TRACE(m.what);
        Gfx::TSprite* sprite = dialog.Fight.GetUnit(m.slot)->GetGroup()->GetMarkerSprite();
        ASSERT_NE(sprite, nullptr);
        ASSERT_GT(sprite->DrawableFrames(), 0);
        dialog.Selected = m.selected;
        dialog.HoverSlot = m.hover;
        const Picture shown = Paint();
        dialog.Selected = dialog.HoverSlot = -1;
        const Picture expected = Paint([&](Platform::Surface* surface) {
            sprite->MoveToSurface(false);
            const int frame = m.frame % sprite->DrawableFrames();
            // A display that cannot turn a keyed picture stretches it about the same middle.
            if (sprite->DrawRotated(surface, frame, X(m.slot), Y(m.slot), 0.0f, 2.0f, 1.6f) != Platform::DD_OK) {
                const int w = int(float(sprite->Width) * 2.0f), h = int(float(sprite->Height) * 1.6f);
                const int left = X(m.slot) - w / 2, top = Y(m.slot) - h / 2;
                sprite->DrawStretched(surface, frame, TRect{left, top, left + w, top + h}, nullptr, true);
            }
        });
        check(shown, expected);
    }
}

// Above the arena: the attacking player's picture with its top-left at (5, 5), the defending
// player's with its top-right at (795, 5), and the message centred on x 400 from y 20 in the
// message font. Each is that picture or text, drawn there over the screen without it.
TEST_F(FightDrawing, ThePlayersPicturesAndTheMessageStandWhereTheLayoutPutsThem) {
    Gfx::TFont* font = Data2::GlobalData->Fonts[3];
    ASSERT_NE(font, nullptr);
    const std::string message = "Boj sa zacal...";
    for (int side = 0; side < 3; ++side) {
        SCOPED_TRACE(side == 0 ? "the attacker's picture" : side == 1 ? "the defender's picture" : "the message");
        TPlayer* player = side == 0 ? attackers->GetPlayer() : defenders->GetPlayer();
        Gfx::TSprite* picture = side < 2 ? player->GetPictureSprite() : nullptr;
        if (side < 2) {
            ASSERT_NE(picture, nullptr);
        }
        dialog.Message = message;
        const Picture shown = Paint();
        const int32_t key = player->PictureKey;
        if (side < 2)
            player->PictureKey = 0;
        else
            dialog.Message.clear();
        const Picture without = Paint();
        const Picture expected = Paint([&](Platform::Surface* surface) {
            const TRect screen{0, 0, 800, 600};
            if (side < 2)
                picture->Draw(surface, 0, side == 0 ? 5 : 795 - picture->Width, 5, &screen);
            else
                DrawTextCentered(font, surface, 400, &screen, 0, message, 20);
        });
        player->PictureKey = key;
        ASSERT_FALSE(Empty(Changed(without, expected)));
        const TRect wrong = Changed(expected, shown);
        EXPECT_TRUE(Empty(wrong)) << "differs in " << Show(wrong);
    }
    dialog.Message.clear();
}

// The city screen's three grids: the entering group along the bottom left, the defender rows from
// x 377 and the units in the city from x 674, both growing upward from the bottom edge by 130 a row.
class CityDrawing : public TestSupport::SampleDataDisplaySuite {};

TEST_F(CityDrawing, EachUnitIsDrawnInTheCellItsGridGivesIt) {
    TScenario s(0, AIHandler::MakeAIHandler);
    s.LoadFromArchive(*Data2::ScenarioArchive, "standalone.scn");
    s.CreateSurfaces();
    s.ViewingPlayer = s.GetCurrentPlayer();
    TCity* city = nullptr;
    for (TMapObject* o : s.Objects)
        if (o->Kind == kMapObjectCity && !city && static_cast<TCity*>(o)->NoScreen == 0) city = static_cast<TCity*>(o);
    ASSERT_NE(city, nullptr);
    city->SetOwner(s.CurrentPlayerIndex, kCityOwnerGiveArmy);
    city->SetDefenderRowCount(2);
    TGroup* group = MakeGroup(s, s.CurrentPlayerIndex, 2,
                              {MakeUnit(s, 1, 2), MakeUnit(s, 2, 2), MakeUnit(s, 3, 2)});
    std::vector<TUnit*> defenders, inside;
    for (int i = 0; i < 4; ++i) {
        TUnit* u = MakeUnit(s, 1 + i % 3, 1);
        u->OwnerIndex = kNoPlayer;
        const int row = i / 2, slot = row * kGroupSlots + i % 2;
        if (city->DefenderSlots[slot]) city->RemoveDefenderAt(slot, false, false);
        city->AddDefender(row, u, false, false, false);
        defenders.push_back(u);
    }
    for (int i = 0; i < 2; ++i) {
        TUnit* u = MakeUnit(s, 2, 1);
        u->OwnerIndex = kNoPlayer;
        city->AddUnit(u, false, false, false);
    }
    Main::TCityWindow window(nullptr);
    ScreenTest::OpenExpanded(window, s, city, group);
    for (TUnit* u : city->UnitsInside) inside.push_back(u);
    auto paint = [&](const std::function<void(Platform::Surface*)>& over = {}) {
        auto target = Framework().GetBackBuffer();
        Framework().GetDevice()->BeginScene();
        window.Draw(target.get(), window.GetScreenRect());
        if (over) over(target.get());
        Framework().GetDevice()->EndScene();
        return Read(*target);
    };
    const Picture all = paint();
    // A dragged unit keeps its cell but loses its portrait there: what changes is that cell, and
    // what goes is the unit's own portrait, drawn in the cell's 80 x 80 face square 9 pixels in
    // and 11 down.
    struct Cell {
        const char* grid;
        TUnit* unit;
        TRect box;
    };
    const int defenderRows = std::max(1, city->DefenderRows), insideRows = int(inside.size());
    const int defendersTop = 600 - 130 * std::min(4, defenderRows), insideTop = 600 - 130 * std::min(4, insideRows);
    std::vector<Cell> cells;
    for (int c = 0; c < kGroupSlots; ++c)
        cells.push_back({"group", city->StandingGroup->Units[c], {94 * c, 470, 94 * c + 94, 600}});
    for (int slot = 0; slot < city->DefenderSlots.Count(); ++slot)
        if (TUnit* u = city->DefenderSlots[slot]) {
            const int x = 377 + 94 * (slot % kGroupSlots), y = defendersTop + 130 * (slot / kGroupSlots);
            cells.push_back({"defenders", u, {x, y, x + 94, y + 130}});
        }
    for (int i = 0; i < insideRows && i < 4; ++i)
        cells.push_back({"inside", inside[size_t(i)], {674, insideTop + 130 * i, 674 + 94, insideTop + 130 * i + 130}});
    ASSERT_EQ(cells.size(), 3u + 4u + 2u);
    for (const Cell& cell : cells) {
        SCOPED_TRACE(std::string(cell.grid) + " " + Show(cell.box));
        ASSERT_NE(cell.unit, nullptr);
        window.Drag.Unit = cell.unit;
        window.Drag.Dragging = true;
        const TRect face{cell.box.left + 9, cell.box.top + 11, cell.box.left + 89, cell.box.top + 91};
        Gfx::TSprite* icon = cell.unit->Sprites.Icon;
        ASSERT_NE(icon, nullptr);
        const TRect changed = Changed(all, paint());
        const Picture portrait = paint([&](Platform::Surface* surface) { icon->Draw(surface, 0, face.left, face.top, &face); });
        window.Drag.Unit = nullptr;
        window.Drag.Dragging = false;
        ASSERT_FALSE(Empty(changed));
        EXPECT_TRUE(Inside(changed, cell.box)) << Show(changed);
        int same = 0;
        for (int y = face.top; y < face.bottom; ++y)
            for (int x = face.left; x < face.right; ++x) same += all[size_t(y * 800 + x)] == portrait[size_t(y * 800 + x)];
        EXPECT_EQ(same, 80 * 80) << "pixels of its face square are the portrait's";
    }
    // The title banner centred on x 400 with its top at 15, under the city's name; and the open
    // building's portrait at (27, 24). Each is that picture, drawn there over the screen without it.
    struct Picturing {
        const char* what;
        int building;
        Gfx::TSprite** sprite;
        int x, y;  // its top-left; x -1: centred on 400
    } pictures[] = {
        {"the title banner", Main::kBuildingOverview, &window.Art.Pictures[Main::spBanner], -1, 15},
        {"the tavern keeper's portrait", 0, &window.BuildingPortraits[0], 27, 24},
        {"the mage's portrait", 1, &window.BuildingPortraits[1], 27, 24},
    };
    const std::string name = city->Name;
    for (const Picturing& p : pictures) {
        SCOPED_TRACE(p.what);
        if (p.building != Main::kBuildingOverview) window.SelectMerchant(p.building);
        // No title over the banner, which would stand in front of it.
        city->Name.clear();
        Gfx::TSprite* sprite = *p.sprite;
        ASSERT_NE(sprite, nullptr);
        const Picture shown = paint();
        *p.sprite = nullptr;
        const int x = p.x < 0 ? 400 - sprite->Width / 2 : p.x;
        const Picture without = paint();
        const Picture expected = paint([&](Platform::Surface* surface) { sprite->Draw(surface, 0, x, p.y, nullptr); });
        *p.sprite = sprite;
        city->Name = name;
        EXPECT_FALSE(Empty(Changed(without, expected)));
        const TRect wrong = Changed(expected, shown);
        EXPECT_TRUE(Empty(wrong)) << "differs in " << Show(wrong);
        if (p.building != Main::kBuildingOverview) window.CloseBuilding();
    }
    window.LeaveCity();
}

}  // namespace
