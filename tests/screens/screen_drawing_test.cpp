// What the fight and city screens draw, and where: the order marks, the banners, the damage numbers
// and the depth order of the units on the fight screen, and the cells of the city screen's grids.
// Each check paints the screen twice, with one thing changed, and finds the pixels that changed
// where the screen's layout puts that thing, on the sample data's own pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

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
#include "screens/fight_dialog.h"
#include "session/game.h"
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

    Picture Paint() {
        auto window = Framework().GetBackBuffer();
        Framework().GetDevice()->BeginScene();
        dialog.Paint(window.get(), TRect{0, 0, 800, 600});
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

    TScenario scenario{0};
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

// The city screen's three grids: the entering group along the bottom left, the defender rows from
// x 377 and the units in the city from x 674, both growing upward from the bottom edge by 130 a row.
class CityDrawing : public TestSupport::SampleDataDisplaySuite {};

TEST_F(CityDrawing, EachUnitIsDrawnInTheCellItsGridGivesIt) {
    TScenario s(0);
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
    auto paint = [&] {
        auto target = Framework().GetBackBuffer();
        Framework().GetDevice()->BeginScene();
        window.Draw(target.get(), window.GetScreenRect());
        Framework().GetDevice()->EndScene();
        return Read(*target);
    };
    const Picture all = paint();
    // A dragged unit keeps its cell but loses its portrait there: what changes is that cell.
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
        const TRect changed = Changed(all, paint());
        window.Drag.Unit = nullptr;
        window.Drag.Dragging = false;
        ASSERT_FALSE(Empty(changed));
        EXPECT_TRUE(Inside(changed, cell.box)) << Show(changed);
    }
    window.LeaveCity();
}

}  // namespace
