// The base of every stored record, the invalid-data error that every reader raises, the stored
// form of strings, and the sort and search over pointer arrays that every sorted list uses.
#pragma once

#include <cstdint>
#include <string>

#include "platform/exceptions.h"
#include "platform/stream.h"

namespace Data {

class TArchive;

// Malformed data in a file, table or record.
class EInvalidData : public Platform::EStreamError {
public:
    EInvalidData() : Platform::EStreamError("Invalid data.") {}
    using Platform::EStreamError::EStreamError;
};

[[noreturn]] void RaiseInvalidData();
inline void CheckData(bool ok) {
    if (!ok) RaiseInvalidData();
}

// A record that can be copied, loaded, saved and cleared. The ID is the first field of every
// stored record; lists of records are sorted and searched by it.
class TDataObject {
public:
    int32_t ID = 0;

    TDataObject() = default;
    TDataObject(const TDataObject&) = default;
    TDataObject& operator=(const TDataObject&) = default;

    // Copies the contents of source; the base class cannot be copied and says so.
    virtual void Assign(const TDataObject& source);
    virtual ~TDataObject() = default;
    // Clears the object, then reads the ID; descendants read their own fields after the base.
    virtual void LoadFromStream(Platform::Stream& stream);
    virtual void SaveToStream(Platform::Stream& stream) const;
    // Returns the object to its empty state.
    virtual void Clear() {}

    // Clear, then Assign; nothing at all when source is this object.
    void CopyFrom(const TDataObject& source);
    // Opens the member, loads this object from it and closes it again (also when loading fails).
    void LoadFromArchive(TArchive& archive, const std::string& fileName);
};

// A stored string: int32 byte count, then the bytes without terminator and without byte 0.
// The count is checked against what the stream still holds before anything is allocated.
void ReadString(Platform::Stream& stream, std::string& text);
std::string ReadString(Platform::Stream& stream);
void WriteString(Platform::Stream& stream, const std::string& text);

// The one quicksort of the game. Its partition is fixed so that equal elements end in the same
// order on every machine; never replace it by std::sort. compare(a, b) < 0 when a comes first.
// Works on any array of copyable items (pointers or small records).
template <typename T, typename Compare>
void SortItems(T* items, int lo, int hi, Compare& compare) {
    while (lo < hi) {
        T pivot = items[(lo + hi) >> 1];
        int i = lo, j = hi;
        do {
            while (compare(items[i], pivot) < 0) ++i;
            while (compare(items[j], pivot) > 0) --j;
            if (i <= j) {
                T t = items[i];
                items[i] = items[j];
                items[j] = t;
                ++i;
                --j;
            }
        } while (i <= j);
        // The two parts sort apart, so taking them in either order gives the same result: the
        // smaller one recursively, the larger one by the loop, keeps the depth within log2 of
        // the count whatever the input's order (an adversarial one made it one frame per item).
        if (j - lo < hi - i) {
            if (lo < j) SortItems(items, lo, j, compare);
            lo = i;
        } else {
            if (i < hi) SortItems(items, i, hi, compare);
            hi = j;
        }
    }
}

template <typename T, typename Compare>
void SortPointers(T* items, int count, Compare compare) {
    if (count > 1) SortItems(items, 0, count - 1, compare);
}

// Lower-bound bisection over a sorted array, calling compare(item, key). index receives the
// first item not ordered before key (count when none); true when that item equals key.
template <typename T, typename Key, typename Compare>
bool FindPointer(const Key& key, const T* items, int count, int& index, Compare compare) {
    int lo = 0, hi = count - 1;
    while (lo <= hi) {
        int mid = (lo + hi) >> 1;
        if (compare(items[mid], key) < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    index = lo;
    return lo < count && compare(items[lo], key) == 0;
}

template <typename T, typename Compare>
bool ArePointersSorted(const T* items, int count, Compare compare) {
    for (int i = 1; i < count; ++i)
        if (compare(items[i], items[i - 1]) < 0) return false;
    return true;
}

}  // namespace Data
