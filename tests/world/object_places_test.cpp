// The objects by place, as the map view finds those near it: every write of a coordinate counts,
// and what is marked within a rectangle is exactly what stands in it.
#include <gtest/gtest.h>

#include <vector>

#include "support/map_fixture.h"
#include "world/city.h"
#include "world/decoration.h"
#include "world/object_places.h"

using namespace GameData;
using Platform::TRect;

namespace {

TEST(ObjectPlaces, EveryWriteOfACoordinateCounts) {
    auto scenario = MapTest::MakeScenario(4, 4);
    TDrawing a(scenario.get()), b(scenario.get());
    b.X = 70;
    b.Y = -9;
    struct Case {
        const char* name;
        void (*write)(TDrawing& a, const TDrawing& b);
        uint64_t writes;
    } cases[] = {
        {"a number", [](TDrawing& a, const TDrawing&) { a.X = 5; }, 1},
        {"another's coordinate", [](TDrawing& a, const TDrawing& b) { a.Y = b.Y; }, 1},
        {"both at once", [](TDrawing& a, const TDrawing&) { a.X = a.Y = 0; }, 2},
        {"the same value again", [](TDrawing& a, const TDrawing&) { a.X = int16_t(a.X); }, 1},
        {"reading only", [](TDrawing& a, const TDrawing& b) { a.DrawLayer = int16_t(a.X + b.Y); }, 0},
    };
    for (const Case& c : cases) {
        const uint64_t before = TPlaceCoordinate::Writes();
        c.write(a, b);
        EXPECT_EQ(TPlaceCoordinate::Writes() - before, c.writes) << c.name;
    }
    EXPECT_EQ(a.X, 0);
    EXPECT_EQ(a.Y, 0);
}

TEST(ObjectPlaces, MarksWhatStandsWithinAndKnowsWhenItIsOutOfDate) {
    auto scenario = MapTest::MakeScenario(4, 4);
    Data::TObjectList<TMapObject> list(true);
    // Places spread over squares and beyond the map on every side, some on the edges of the
    // rectangles below; two cities among them.
    const int16_t places[][2] = {{0, 0},      {255, 255},  {256, 256},   {-300, 40},  {5000, -700}, {1023, 512},
                                 {1024, 511}, {-1, -1},    {32767, 10},  {10, -32768}, {600, 600},  {599, 601},
                                 {2000, 3000}, {2001, 2999}, {700, 100}, {100, 700}};
    for (size_t i = 0; i < std::size(places); ++i) {
        TMapObject* o = i % 7 == 3 ? static_cast<TMapObject*>(new TCity(scenario.get()))
                                   : static_cast<TMapObject*>(new TDrawing(scenario.get()));
        o->X = places[i][0];
        o->Y = places[i][1];
        list.Add(o);
    }
    TObjectPlaces index;
    EXPECT_FALSE(index.IsCurrent(list));
    index.Take(list);
    EXPECT_TRUE(index.IsCurrent(list));
    EXPECT_EQ(index.Cities(), (std::vector<uint32_t>{3, 10}));

    const TRect rects[] = {{0, 0, 256, 256},       {-300, -700, 5001, 3001}, {600, 600, 601, 601},  {599, 600, 600, 602},
                           {1023, 511, 1025, 513}, {-32768, -32768, 0, 0},   {100, 100, 100, 900},  {30000, 0, 40000, 20},
                           {-2000, 30, -299, 41},  {2001, 2999, 2002, 3000}, {-5, -5, 5, 5},        {700, 100, 701, 101}};
    for (const TRect& r : rects) {
        std::vector<uint64_t> marks(1, 0);
        index.MarkWithin(r, marks);
        uint64_t expected = 0;
        for (size_t i = 0; i < std::size(places); ++i)
            if (places[i][0] >= r.left && places[i][0] < r.right && places[i][1] >= r.top && places[i][1] < r.bottom)
                expected |= uint64_t(1) << i;
        EXPECT_EQ(marks[0], expected) << r.left << "," << r.top << " " << r.right << "," << r.bottom;
    }

    // Out of date after any coordinate is written, and after the list changes.
    list[5]->Y = list[5]->Y;
    EXPECT_FALSE(index.IsCurrent(list));
    index.Take(list);
    list.Exchange(1, 2);
    EXPECT_FALSE(index.IsCurrent(list));
    index.Take(list);
    Data::TObjectList<TMapObject> other(false);
    EXPECT_FALSE(index.IsCurrent(other));
}

}  // namespace
