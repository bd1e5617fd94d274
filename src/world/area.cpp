/*
 * Keeps an area's cells in one order, set by CompareCells, which adding, searching and the check
 * on loading all share. Cells changed directly must keep that order, or ContainsCell may miss
 * them. The nearest-cell search and the bounds check scan the whole list and do not depend on it.
 */
#include "world/area.h"

namespace GameData {

namespace {

// Row first, then column.
int CompareCells(const TField& a, const TField& b) {
    // Column 5 of row 1 thus comes before column 0 of row 2.
    if (a.Row != b.Row) return a.Row < b.Row ? -1 : 1;
    if (a.Column != b.Column) return a.Column < b.Column ? -1 : 1;
    return 0;
}

}  // namespace

TArea::~TArea() = default;

void TArea::LoadFromStream(Platform::Stream& stream) {
    Data::TDataObject::LoadFromStream(stream);
    Cells.LoadFromStream(stream);
    // Every search is a bisection: a record out of order would answer wrongly ever after.
    Data::CheckData(Cells.Count() < 2 || Data::ArePointersSorted(Cells.Items(), Cells.Count(), CompareCells));
    FightBackground = stream.ReadValue<int32_t>();
}

void TArea::SaveToStream(Platform::Stream& stream) const {
    Data::TDataObject::SaveToStream(stream);
    Cells.SaveToStream(stream);
    stream.WriteValue<int32_t>(FightBackground);
}

void TArea::Clear() {
    Cells.Clear();
    FightBackground = 0;
}

void TArea::AddCell(int32_t column, int32_t row) {
    Cells.AddSorted(TField{int16_t(column), int16_t(row)}, CompareCells);
}

bool TArea::ContainsCell(int32_t column, int32_t row) const {
    int index;
    return Cells.Find(TField{int16_t(column), int16_t(row)}, index, CompareCells);
}

int TArea::FindNearestCell(int32_t column, int32_t row) const {
    auto distance = [&](int64_t c, int64_t r) { return (c - column) * (c - column) + (r - row) * (r - row); };
    // Only a cell strictly nearer than the point (1000, 1000) is taken. From (0, 0) that limit is
    // 2000000, while cell (127, 127) is at 32258.
    int64_t best = distance(1000, 1000);
    int found = -1;
    for (int i = 0; i < Cells.Count(); ++i) {
        int64_t d = distance(Cells[i].Column, Cells[i].Row);
        if (d < best) {
            best = d;
            found = i;
        }
    }
    return found;
}

bool TArea::LiesWithin(int32_t width, int32_t height) const {
    // An area without cells fits a map of any size.
    for (const TField& cell : Cells)
        if (cell.Column < 0 || cell.Row < 0 || cell.Column >= width || cell.Row >= height) return false;
    return true;
}

}  // namespace GameData
