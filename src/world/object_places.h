// TObjectPlaces: the objects of a list by the square of the map they stand in, so that the map
// view visits those near it instead of all of them. It is taken at the list's change count and
// the count of coordinate writes, and is out of date once either has moved.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/containers.h"
#include "platform/pixel_format.h"

namespace GameData {

class TMapObject;

class TObjectPlaces {
public:
    // Whether it was taken of this list as the list stands, with no coordinate written since.
    bool IsCurrent(const Data::TObjectList<TMapObject>& objects) const;
    void Take(const Data::TObjectList<TMapObject>& objects);
    // Sets the bit of the index in the list of every object standing within r; marks holds a
    // bit for every object of the list taken.
    void MarkWithin(const Platform::TRect& r, std::vector<uint64_t>& marks) const;
    // Sets the bit of index in marks.
    static void Mark(std::vector<uint64_t>& marks, uint32_t index) { marks[index / 64] |= uint64_t(1) << (index % 64); }
    // The indices of the cities, in list order.
    const std::vector<uint32_t>& Cities() const { return cities_; }

private:
    static constexpr int32_t kSquare = 256;
    const void* list_ = nullptr;
    uint64_t listChanges_ = 0, writes_ = 0;
    // The squares cover the places of all objects, row by row from (left_, top_).
    int32_t left_ = 0, top_ = 0, columns_ = 0, rows_ = 0;
    // An object's index in the list and its place, as taken.
    struct Member {
        uint32_t Index;
        int16_t X, Y;
    };
    std::vector<uint32_t> starts_;  // of each square's objects in members_, and the end
    std::vector<Member> members_;   // in list order within a square
    std::vector<uint32_t> cities_;

    int32_t ColumnOf(int32_t x) const;
    int32_t RowOf(int32_t y) const;
};

}  // namespace GameData
