/*
 * Sorts a list's objects into a grid of squares, so that a search by rectangle looks only into the
 * squares it touches. Take copies each object's index and place into one array ordered by square,
 * with a table of where each square begins. MarkWithin reads those copies and not the objects, so
 * a caller has to check IsCurrent first and call Take again when it says no.
 */
#include "world/object_places.h"

#include <algorithm>

#include "world/map_object.h"

namespace GameData {

namespace {

// The square of v counted from origin, kept within [0, count).
int32_t SquareOf(int32_t v, int32_t origin, int32_t size, int32_t count) {
    // Widened so that the difference cannot overflow. With origin 100, size 256 and count 3, 50
    // gives square 0, 700 gives 2, and 5000 is held at 2.
    const int64_t d = int64_t(v) - origin;
    if (d < 0) return 0;
    return int32_t(std::min<int64_t>(d / size, count - 1));
}

}  // namespace

bool TObjectPlaces::IsCurrent(const Data::TObjectList<TMapObject>& objects) const {
    return list_ == &objects && listChanges_ == objects.Changes() && writes_ == TPlaceCoordinate::Writes();
}

int32_t TObjectPlaces::ColumnOf(int32_t x) const { return SquareOf(x, left_, kSquare, columns_); }
int32_t TObjectPlaces::RowOf(int32_t y) const { return SquareOf(y, top_, kSquare, rows_); }

void TObjectPlaces::Take(const Data::TObjectList<TMapObject>& objects) {
    // Read first: a write while the squares are sorted out must leave it out of date.
    list_ = &objects;
    listChanges_ = objects.Changes();
    writes_ = TPlaceCoordinate::Writes();
    const int n = objects.Count();
    cities_.clear();
    int32_t minX = INT16_MAX, minY = INT16_MAX, maxX = INT16_MIN, maxY = INT16_MIN;
    for (int i = 0; i < n; ++i) {
        const TMapObject& o = *objects[i];
        if (o.Kind == kMapObjectCity) cities_.push_back(uint32_t(i));
        minX = std::min<int32_t>(minX, o.X);
        minY = std::min<int32_t>(minY, o.Y);
        maxX = std::max<int32_t>(maxX, o.X);
        maxY = std::max<int32_t>(maxY, o.Y);
    }
    if (n == 0) minX = minY = maxX = maxY = 0;
    left_ = minX;
    top_ = minY;
    columns_ = (maxX - minX) / kSquare + 1;
    rows_ = (maxY - minY) / kSquare + 1;
    // Counted, then placed: each square's members stay in list order.
    starts_.assign(size_t(columns_) * size_t(rows_) + 1, 0);
    std::vector<uint32_t> squares(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const TMapObject& o = *objects[i];
        squares[size_t(i)] = uint32_t(RowOf(o.Y) * columns_ + ColumnOf(o.X));
        ++starts_[squares[size_t(i)] + 1];
    }
    // Turns counts into starting points: squares with 2, 0 and 3 objects give 0, 2, 2, 5.
    for (size_t s = 1; s < starts_.size(); ++s) starts_[s] += starts_[s - 1];
    members_.resize(size_t(n));
    std::vector<uint32_t> next(starts_.begin(), starts_.end() - 1);
    for (int i = 0; i < n; ++i) {
        const TMapObject& o = *objects[i];
        members_[next[squares[size_t(i)]]++] = Member{uint32_t(i), o.X, o.Y};
    }
}

void TObjectPlaces::MarkWithin(const Platform::TRect& r, std::vector<uint64_t>& marks) const {
    if (r.IsEmpty() || members_.empty()) return;
    const int32_t firstColumn = ColumnOf(r.left), lastColumn = ColumnOf(r.right - 1);
    const int32_t firstRow = RowOf(r.top), lastRow = RowOf(r.bottom - 1);
    for (int32_t row = firstRow; row <= lastRow; ++row) {
        const size_t square = size_t(row) * size_t(columns_);
        // The squares of a row lie one after another in members_, so one run covers all the
        // columns wanted.
        for (uint32_t k = starts_[square + size_t(firstColumn)]; k < starts_[square + size_t(lastColumn) + 1]; ++k) {
            const Member& m = members_[k];
            // Still needed for each member, as the outer squares can reach beyond r.
            if (m.X >= r.left && m.X < r.right && m.Y >= r.top && m.Y < r.bottom)
                Mark(marks, m.Index);
        }
    }
}

}  // namespace GameData
