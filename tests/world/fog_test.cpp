#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "engine/sprite.h"
#include "support/small_world.h"
#include "world/city.h"
#include "world/fog.h"

using namespace GameData;
using WorldTest::SmallWorld;

namespace {

// The fog as rows of characters: 'o' visible now, '-' explored, '.' never seen.
std::vector<std::string> Picture(const TFog& fog) {
    std::vector<std::string> rows;
    for (int r = 0; r < fog.Height; ++r) {
        std::string row;
        for (int c = 0; c < fog.Width; ++c) row += ".-o"[fog.GetCell(c, r, 0)];
        rows.push_back(row);
    }
    return rows;
}

void SetPicture(TFog& fog, const std::vector<std::string>& rows) {
    for (int r = 0; r < fog.Height; ++r)
        for (int c = 0; c < fog.Width; ++c)
            fog.Cells[size_t(r * fog.Width + c)] = uint8_t(std::string(".-o").find(rows[size_t(r)][size_t(c)]));
}

void Update(TFog& fog) {
    fog.GatherSightSources();
    fog.Recompute();
    fog.DropSightSources();
}

TArea AreaOf(std::vector<TField> cells) {
    TArea area;
    area.Cells.SetLength(int(cells.size()));
    for (size_t i = 0; i < cells.size(); ++i) area.Cells[int(i)] = cells[i];
    return area;
}

int32_t Budget(const TFog& fog, int c, int r) { return fog.SightBudget[size_t(r * fog.Width + c)]; }

}  // namespace

TEST(Fog, SightOnFlatGround) {
    struct Case {
        int32_t sight;
        std::vector<std::string> expected;
    };
    const std::vector<std::string> ring = {"........", "........", "..ooo...", "..ooo...",
                                           "..ooo...", "........", "........", "........"};
    const Case cases[] = {
        {0, ring},
        {2, ring},
        {3, {"........", "..ooo...", ".ooooo..", ".ooooo..", ".ooooo..", "..ooo...", "........", "........"}},
    };
    for (const Case& c : cases) {
        SmallWorld world(8, 8);
        world.AddGroup(1, 3, 3, {world.NewUnit(c.sight)});
        TFog& fog = *world.Player(1).Fog;
        Update(fog);
        EXPECT_EQ(Picture(fog), c.expected) << "SIGHT " << c.sight;
    }

    // SIGHT 3, budget 15: the knight's-move cells are reached with nothing left, the corners of
    // ring 2 and everything beyond are not reached at all.
    SmallWorld world(8, 8);
    world.AddGroup(1, 3, 3, {world.NewUnit(1), world.NewUnit(3)});
    TFog& fog = *world.Player(1).Fog;
    fog.GatherSightSources();
    fog.Recompute();
    EXPECT_EQ(Budget(fog, 3, 3), 15);
    EXPECT_EQ(Budget(fog, 4, 3), 9);
    EXPECT_EQ(Budget(fog, 4, 4), 6);
    EXPECT_EQ(Budget(fog, 3, 1), 3);
    for (auto [c, r] : {std::pair{4, 1}, {2, 5}, {5, 2}, {1, 4}}) EXPECT_EQ(Budget(fog, c, r), 0) << c << "," << r;
    for (auto [c, r] : {std::pair{1, 1}, {5, 5}, {3, 0}, {6, 3}}) EXPECT_EQ(Budget(fog, c, r), -1) << c << "," << r;
}

TEST(Fog, HighSightCountsInThirtyTwoBits) {
    // 6000 x 6 - 3 does not fit 16 bits; wrapped round it would see nothing past the neighbours.
    SmallWorld world(12, 12);
    world.AddGroup(1, 0, 0, {world.NewUnit(6000)});
    TFog& fog = *world.Player(1).Fog;
    Update(fog);
    for (const std::string& row : Picture(fog)) EXPECT_EQ(row, std::string(12, 'o'));
}

// The three sight constants come from the definitions unbounded. Far past sense they must still
// compute without overflow: on flat ground a huge distance factor makes every angle 0, and a
// huge tolerance lets every reached cell count, so both see what a group of SIGHT 3 sees.
TEST(Fog, SightConstantsOfAnySizeComputeWithoutOverflow) {
    struct Case {
        const char* what;
        int32_t scale, eye, tolerance;
    };
    const Case cases[] = {
        {"distance factor", INT32_MAX, 1, 5},
        {"tolerance", 1, 10, INT32_MAX},
        {"eye height", 1, INT32_MIN, 5},
    };
    const std::vector<std::string> sight3 = {"........", "..ooo...", ".ooooo..", ".ooooo..",
                                             ".ooooo..", "..ooo...", "........", "........"};
    for (const Case& c : cases) {
        SmallWorld world(8, 8);
        world.Rules().Values[Data2::rcSightDistanceScale] = c.scale;
        world.Rules().Values[Data2::rcSightEyeHeight] = c.eye;
        world.Rules().Values[Data2::rcSightAngleTolerance] = c.tolerance;
        world.AddGroup(1, 3, 3, {world.NewUnit(3)});
        TFog& fog = *world.Player(1).Fog;
        Update(fog);
        EXPECT_EQ(Picture(fog), sight3) << c.what;
    }
}

TEST(Fog, ARidgeHidesWhatLiesBehindIt) {
    // Row 2 eastwards from the group at column 2: flat, the ridge at column 4, flat behind it.
    for (bool ridge : {false, true}) {
        SmallWorld world(12, 8);
        if (ridge)
            for (int r = 0; r < 8; ++r) world.SetHeight(4, r, 300);
        world.AddGroup(1, 2, 2, {world.NewUnit(4)});
        TFog& fog = *world.Player(1).Fog;
        fog.GatherSightSources();
        fog.Recompute();
        EXPECT_EQ(fog.GetCell(3, 2, 9), kFogVisible) << ridge;
        EXPECT_EQ(fog.GetCell(4, 2, 9), kFogVisible) << ridge;
        // Behind the ridge the light still passes (the ridge is higher: +2), but the cell lies
        // below the ridge's elevation angle by more than the tolerance.
        EXPECT_EQ(Budget(fog, 5, 2), 3) << ridge;
        EXPECT_EQ(fog.GetCell(5, 2, 9), ridge ? kFogUnexplored : kFogVisible) << ridge;
    }
}

TEST(Fog, StatesOnRecomputeRevealAndHide) {
    SmallWorld world(8, 4);
    TGroup* group = world.AddGroup(1, 1, 1);
    TFog& fog = *world.Player(1).Fog;
    Update(fog);
    EXPECT_EQ(Picture(fog), (std::vector<std::string>{"ooo.....", "ooo.....", "ooo.....", "........"}));

    // Walking on: what it saw stays explored, and never returns to unexplored by itself.
    group->X = 5 * 40 + 20;
    Update(fog);
    EXPECT_EQ(Picture(fog), (std::vector<std::string>{"---.ooo.", "---.ooo.", "---.ooo.", "........"}));

    // A revealed area gives sight until the next recompute that no longer has it.
    TArea revealed = AreaOf({{0, 3}, {1, 3}});
    world.Player(1).RevealedAreas.Add(&revealed);
    Update(fog);
    EXPECT_EQ(Picture(fog)[3], "oo......");
    world.Player(1).RevealedAreas.Clear();
    Update(fog);
    EXPECT_EQ(Picture(fog)[3], "--......");

    // Reveal raises only; hide forgets explored cells but leaves the visible ones.
    TArea strip = AreaOf({{2, 3}, {3, 3}, {4, 0}, {5, 0}, {7, 3}, {9, 9}});
    fog.RevealArea(strip, kFogExplored);
    EXPECT_EQ(Picture(fog)[3], "----...-");
    EXPECT_EQ(fog.GetCell(5, 0, 9), kFogVisible);
    fog.HideArea(strip);
    EXPECT_EQ(Picture(fog), (std::vector<std::string>{"---.ooo.", "---.ooo.", "---.ooo.", "--......"}));

    EXPECT_TRUE(fog.IsAreaVisible(strip));
    EXPECT_FALSE(fog.IsAreaExplored(strip));
    EXPECT_TRUE(fog.IsAreaExplored(AreaOf({{0, 0}, {5, 1}})));
    EXPECT_FALSE(fog.IsAreaVisible(AreaOf({{0, 0}, {0, 3}})));
    EXPECT_TRUE(fog.IsAreaExplored(AreaOf({})));
    EXPECT_FALSE(fog.IsAreaVisible(AreaOf({})));

    fog.ResetCells();
    for (const std::string& row : Picture(fog)) EXPECT_EQ(row, "........");
}

TEST(Fog, WhoseEyesCount) {
    SmallWorld world(12, 4, 4);
    world.SetRelation(1, 2, kRelationFriend);
    world.SetRelation(1, 3, kRelationEnemy);
    world.AddGroup(2, 1, 1);                                // a friend's group shares its sight
    world.AddGroup(3, 5, 1);                                // an enemy's does not
    TGroup* empty = world.AddGroup(1, 9, 1);                // emptied, about to leave the map
    empty->Units[0] = nullptr;
    TGroup* outside = world.AddGroup(1, 0, 0);              // off the map: no sight at all
    outside->X = -60;                                       // column -1 (-30 would still be 0)
    TFog& fog = *world.Player(1).Fog;
    fog.GatherSightSources();
    EXPECT_EQ(fog.SightGroups.Count(), 2);
    fog.Recompute();
    fog.DropSightSources();
    EXPECT_EQ(fog.SightGroups.Count(), 0);
    EXPECT_EQ(Picture(fog), (std::vector<std::string>{"ooo.........", "ooo.........", "ooo.........", "............"}));
}

TEST(Fog, EdgeTilesFromTheThreeByThreeBlock) {
    // Distinct stand-ins for the 1024 edge tiles; only their positions matter here.
    Data2::TGlobalData definitions{Data2::TGlobalData::EmptyTag{}};
    std::vector<std::unique_ptr<Gfx::TSprite>> tiles;
    for (int i = 0; i < Data2::kInterfaceSprites; ++i) {
        tiles.push_back(std::make_unique<Gfx::TSprite>(0));
        definitions.InterfaceSprites[i] = tiles.back().get();
    }
    Data2::TGlobalData* saved = Data2::GlobalData;
    Data2::GlobalData = &definitions;

    struct Case {
        std::vector<std::string> block;  // 3 x 3 around the cell
        int first;                        // interface sprite, -1 none
        int second;
    };
    const Case cases[] = {
        {{"ooo", "ooo", "ooo"}, -1, 10 + 0x3FF},
        {{"ooo", "o.o", "ooo"}, 10 + 0x1EF, 10 + 0x3EF},
        {{"---", "---", "---"}, 10, 10 + 0x3FF},
        {{"...", "...", "..."}, 10, 10 + 0x200},
        {{"o-.", "o-.", "o-."}, 10 + 0x49, 10 + 0x2DB},
        {{"o..", "...", "..-"}, 10 + 0x001, 10 + 0x301},
    };
    for (const Case& c : cases) {
        SmallWorld world(3, 3);
        TFog& fog = *world.Player(1).Fog;
        SetPicture(fog, c.block);
        Gfx::TSprite *first = nullptr, *second = nullptr;
        fog.EdgeTiles(1, 1, first, second);
        EXPECT_EQ(first, c.first < 0 ? nullptr : tiles[size_t(c.first)].get()) << c.block[0] << c.block[1] << c.block[2];
        EXPECT_EQ(second, tiles[size_t(c.second)].get()) << c.block[0] << c.block[1] << c.block[2];
    }

    // Cells beyond the map count as never seen: the top-left corner of a clear map.
    SmallWorld world(4, 4);
    TFog& fog = *world.Player(1).Fog;
    SetPicture(fog, {"oooo", "oooo", "oooo", "oooo"});
    Gfx::TSprite *first = nullptr, *second = nullptr;
    fog.EdgeTiles(0, 0, first, second);
    EXPECT_EQ(first, tiles[10 + 0x1B0].get());
    EXPECT_EQ(second, tiles[10 + 0x3B0].get());

    Data2::GlobalData = saved;
}

TEST(Fog, MinimapShadesCellsAndDotsVisibleGroups) {
    SmallWorld world(4, 4, 5);
    world.Player(2).Color = 2;  // red
    world.Player(3).Color = 9;  // out of range: drawn as colour 0
    world.AddGroup(2, 1, 1);
    world.AddGroup(3, 3, 3);
    world.AddGroup(4, 3, 0);  // on an explored cell: not shown
    TFog& fog = *world.Player(1).Fog;
    SetPicture(fog, {"ooo-", "ooo.", "ooo.", "-.oo"});
    fog.DrawMinimap();
    const std::vector<uint8_t>& px = fog.Minimap->Frames[0].PixelData;
    ASSERT_EQ(px.size(), 4u * 16);
    auto at = [&](int c, int r) {
        const uint8_t* p = &px[size_t(r * 4 + c) * 4];
        return std::vector<int>{p[2], p[1], p[0], p[3]};  // red, green, blue, alpha
    };
    EXPECT_EQ(fog.Minimap->FormatWord, 0xFF20);
    EXPECT_EQ(at(1, 1), (std::vector<int>{255, 0, 0, 255}));
    for (auto [c, r] : {std::pair{0, 1}, {2, 1}, {1, 0}, {1, 2}}) EXPECT_EQ(at(c, r), (std::vector<int>{255, 0, 0, 0}));
    EXPECT_EQ(at(0, 0), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(at(3, 0), (std::vector<int>{0, 0, 0, 128}));
    EXPECT_EQ(at(3, 1), (std::vector<int>{0, 0, 0, 255}));
    EXPECT_EQ(at(3, 3), (std::vector<int>{80, 80, 80, 255}));
    EXPECT_EQ(at(2, 3), (std::vector<int>{80, 80, 80, 0}));
    EXPECT_EQ(at(3, 2), (std::vector<int>{80, 80, 80, 0}));
}

TEST(Fog, RecordHoldsOneStateByteACellSizedByTheScenario) {
    SmallWorld world(4, 4);
    TFog& fog = *world.Player(1).Fog;
    fog.ID = 77;
    SetPicture(fog, {"oo--", "....", "-o-o", "...."});
    Platform::MemoryStream out;
    fog.SaveToStream(out);
    ASSERT_EQ(out.Bytes().size(), 4u + 16);

    TFog& other = *world.Player(2).Fog;
    Platform::MemoryStream in(out.Bytes());
    other.LoadFromStream(in);
    EXPECT_EQ(other.ID, 77);
    EXPECT_EQ(Picture(other), Picture(fog));

    TFog& copy = *world.Player(0).Fog;
    copy.Assign(fog);
    EXPECT_EQ(Picture(copy), Picture(fog));
    copy.Clear();
    for (const std::string& row : Picture(copy)) EXPECT_EQ(row, "....");

    // A state byte that is none of the three, or a record cut short, is damage.
    std::vector<uint8_t> bad = out.Bytes();
    bad[4 + 5] = 3;
    Platform::MemoryStream badIn(bad);
    EXPECT_THROW(other.LoadFromStream(badIn), Data::EInvalidData);
    std::vector<uint8_t> cut(out.Bytes().begin(), out.Bytes().end() - 1);
    Platform::MemoryStream cutIn(cut);
    EXPECT_THROW(other.LoadFromStream(cutIn), Platform::EStreamError);
}

// The sight rules decide game state through square roots and arc tangents. Every machine must
// get the same cells, so the outcome on rough ground is pinned: a change of floating-point
// settings (contraction, fast math) or of the formulas shows here first.
TEST(Fog, RoughGroundGivesThePinnedPicture) {
    SmallWorld world(32, 32, 2);
    uint32_t seed = 2024;
    for (int r = 0; r < 32; ++r)
        for (int c = 0; c < 32; ++c) {
            seed = seed * 1664525u + 1013904223u;
            world.SetHeight(c, r, int16_t((seed >> 16) % 400 + (c > 12 && c < 16 ? 500 : 0)));
        }
    world.AddGroup(1, 5, 5, {world.NewUnit(7)});
    world.AddGroup(1, 20, 9, {world.NewUnit(5), world.NewUnit(9)});
    world.AddGroup(1, 14, 26, {world.NewUnit(12)});
    TFog& fog = *world.Player(1).Fog;
    Update(fog);
    uint64_t hash = 1469598103934665603ull;
    int visible = 0;
    for (uint8_t state : fog.Cells) {
        hash = (hash ^ state) * 1099511628211ull;
        visible += state == kFogVisible;
    }
    EXPECT_EQ(visible, 604);
    EXPECT_EQ(hash, 17483417015702783163ull);
}
