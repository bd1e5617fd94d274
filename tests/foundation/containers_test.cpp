/*
 * Checks the container templates for growth, order, ownership, ring wrap and their stored binary
 * form. TRecord is the element used for the object lists: it counts its live instances in
 * liveRecords, which lets the ownership tests see a leak or a double delete. StoredList builds
 * list bytes by hand, so loading is tested apart from saving and single header bytes can be
 * damaged. Tests that read liveRecords set it to 0 first, because the counter is shared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/containers.h"

using namespace Data;
using Platform::MemoryStream;

namespace {

int liveRecords = 0;

struct TRecord : TDataObject {
    int16_t value = 0;
    TRecord() { ++liveRecords; }
    // Copies must be counted as well, or their destructors would push liveRecords below the true
    // number.
    TRecord(const TRecord& o) : TDataObject(o), value(o.value) { ++liveRecords; }
    ~TRecord() override { --liveRecords; }
    void Assign(const TDataObject& source) override {
        // The cast to a reference throws std::bad_cast if the source is another type, before a
        // field is changed.
        const auto& o = dynamic_cast<const TRecord&>(source);
        ID = o.ID;
        value = o.value;
    }
    void LoadFromStream(Platform::Stream& s) override {
        // The base part holds the ID and comes first in the stream; SaveToStream and StoredList
        // keep the same order.
        TDataObject::LoadFromStream(s);
        value = s.ReadValue<int16_t>();
        CheckData(value >= 0);  // a negative value stands for a damaged record in these tests
    }
    void SaveToStream(Platform::Stream& s) const override {
        TDataObject::SaveToStream(s);
        s.WriteValue<int16_t>(value);
    }
    void Clear() override { value = 0; }
};

// The layout is the list ID in bytes 0 to 3, the tag in 4 to 7, the count in 8 to 11, then 6 bytes
// per record. The damage tests below rely on these positions.
std::vector<uint8_t> StoredList(int32_t listID, const std::vector<std::pair<int32_t, int16_t>>& records) {
    MemoryStream s;
    s.WriteValue<int32_t>(listID);
    s.WriteValue<uint32_t>(ListTag);
    s.WriteValue<int32_t>(int32_t(records.size()));
    for (auto [id, v] : records) {
        s.WriteValue<int32_t>(id);
        s.WriteValue<int16_t>(v);
    }
    return s.Bytes();
}

std::vector<int32_t> IDs(const TDataList<TRecord>& list) {
    std::vector<int32_t> out;
    for (const TRecord* r : list) out.push_back(r->ID);
    return out;
}

}  // namespace

TEST(TDynamicArray, GrowsZeroFilledAndKeepsOldSlots) {
    TDynamicArray<int32_t> a;
    a.Add(7);
    a.Add(8);
    a.SetLength(4);
    EXPECT_EQ(a.Count(), 4);
    EXPECT_EQ(std::vector<int32_t>(a.begin(), a.end()), (std::vector<int32_t>{7, 8, 0, 0}));
    // Insert takes the value first and then the index: 7, 8, 0, 0 becomes 5, 7, 8, 0, 0, and
    // Delete(2) then takes out the 8.
    a.Insert(5, 0);
    a.Delete(2);
    EXPECT_EQ(std::vector<int32_t>(a.begin(), a.end()), (std::vector<int32_t>{5, 7, 0, 0}));
    EXPECT_EQ(a.IndexOf(0), 2);
    EXPECT_EQ(a.IndexOf(9), -1);
    a.SetLength(0);
    EXPECT_EQ(a.Items(), nullptr);

    // Slots given up and taken again come back zero, though the block kept them.
    for (int32_t v : {1, 2, 3, 4, 5}) a.Add(v);
    // Slots 2 to 4 held 3, 4 and 5. Add puts 9 into the first of them, and the other two must read
    // as 0 when SetLength takes them back.
    a.SetLength(2);
    a.Add(9);
    a.SetLength(5);
    EXPECT_EQ(std::vector<int32_t>(a.begin(), a.end()), (std::vector<int32_t>{1, 2, 9, 0, 0}));
    a.Delete(0);
    a.Insert(6, 4);
    EXPECT_EQ(std::vector<int32_t>(a.begin(), a.end()), (std::vector<int32_t>{2, 9, 0, 0, 6}));
    TDynamicArray<int32_t> copy = a;
    copy.SetLength(6);
    EXPECT_EQ(std::vector<int32_t>(copy.begin(), copy.end()), (std::vector<int32_t>{2, 9, 0, 0, 6, 0}));
}

// The keys end up as 1, 2, 3, 3. The later 3 (tag 2) goes in front of the earlier one (tag 0), and
// Find reports the first of the equal run, index 2.
TEST(TDynamicArray, AddSortedPutsEqualValuesInFront) {
    struct Pair {
        int16_t key, tag;
    };
    auto cmp = [](const Pair& e, const Pair& k) { return e.key - k.key; };
    TDynamicArray<Pair> a;
    for (Pair p : {Pair{3, 0}, Pair{1, 1}, Pair{3, 2}, Pair{2, 3}}) a.AddSorted(p, cmp);
    std::vector<int> tags;
    for (const Pair& p : a) tags.push_back(p.tag);
    EXPECT_EQ(tags, (std::vector<int>{1, 3, 2, 0}));
    int index;
    EXPECT_TRUE(a.Find(Pair{3, 0}, index, cmp));
    EXPECT_EQ(index, 2);
}

// The form is a four-byte tag, a 32-bit count and the raw elements, low byte first: -2 is FE FF
// and 0x102 is 02 01. Loading replaces the old content, here the 9.
TEST(TDynamicArray, StoredFormRoundTrips) {
    TDynamicArray<int16_t> a;
    MemoryStream empty;
    a.SaveToStream(empty);
    EXPECT_EQ(empty.Bytes(), (std::vector<uint8_t>{'l', 'i', 's', 't', 0, 0, 0, 0}));
    a.Add(-2);
    a.Add(0x102);
    MemoryStream s;
    a.SaveToStream(s);
    EXPECT_EQ(s.Bytes(), (std::vector<uint8_t>{'l', 'i', 's', 't', 2, 0, 0, 0, 0xFE, 0xFF, 2, 1}));
    s.SetPosition(0);
    TDynamicArray<int16_t> b;
    b.Add(9);
    b.LoadFromStream(s);
    EXPECT_EQ(std::vector<int16_t>(b.begin(), b.end()), (std::vector<int16_t>{-2, 0x102}));
    empty.SetPosition(0);
    b.LoadFromStream(empty);
    EXPECT_EQ(b.Count(), 0);
}

// The header and length must be checked before the old elements are given up. In the last case two
// elements need 4 bytes and only 3 follow. TDataList differs: it is cleared before a load that
// fails.
TEST(TDynamicArray, DamagedStoredFormsLeaveTheArrayUnchanged) {
    std::vector<std::vector<uint8_t>> cases = {
        {'l', 'i', 's', 'x', 0, 0, 0, 0},                 // wrong tag
        {'l', 'i', 's', 't', 0xFF, 0xFF, 0xFF, 0xFF},     // negative count
        {'l', 'i', 's', 't', 0xFF, 0xFF, 0xFF, 0x3F},     // count far beyond the stream
        {'l', 'i', 's', 't', 2, 0, 0, 0, 1, 0, 2},        // one byte short
    };
    for (const auto& bytes : cases) {
        TDynamicArray<int16_t> a;
        a.Add(42);
        MemoryStream s(bytes);
        EXPECT_THROW(a.LoadFromStream(s), EInvalidData);
        ASSERT_EQ(a.Count(), 1);
        EXPECT_EQ(a[0], 42);
    }
}

// The null entry takes a slot like any other but is no record, so one live record remains after
// Delete(0). Delete keeps the capacity.
TEST(TObjectList, OwnershipDeletesExactlyOnce) {
    liveRecords = 0;
    {
        TObjectList<TRecord> owning(true);
        owning.Add(new TRecord);
        owning.Add(new TRecord);
        owning.Add(nullptr);
        EXPECT_EQ(owning.Capacity(), 3);
        owning.Delete(0);
        EXPECT_EQ(liveRecords, 1);
        EXPECT_EQ(owning.Capacity(), 3);
        // The stranger lives on the stack and is not in the list, so Remove must neither delete it
        // nor shorten the list.
        TRecord stranger;
        owning.Remove(&stranger);
        EXPECT_EQ(owning.Count(), 2);
    }
    EXPECT_EQ(liveRecords, 0);
    TRecord kept;
    {
        // Without the constructor argument the list does not own its items; deleting kept, a local
        // variable, would be an error.
        TObjectList<TRecord> borrowing;
        borrowing.Add(&kept);
        borrowing.Delete(0);
        borrowing.Add(&kept);
    }
    EXPECT_EQ(liveRecords, 1);
}

TEST(TObjectList, SortFindAndAddSortedUseTheCallbacks) {
    TRecord r[4];
    int keys[] = {4, 1, 3, 2};
    TObjectList<TRecord> list;
    for (int i = 0; i < 4; ++i) {
        r[i].ID = keys[i];
        list.Add(&r[i]);
    }
    auto byID = [](const TRecord* a, const TRecord* b) { return a->ID - b->ID; };
    EXPECT_FALSE(list.IsSorted(byID));
    list.Sort(byID);
    EXPECT_TRUE(list.IsSorted(byID));
    int index;
    // Find takes a comparison of an item with a bare key, so no dummy record is needed. It relies
    // on the order made by Sort: 1, 2, 3, 4 puts key 3 at index 2.
    EXPECT_TRUE(list.Find(3, [](const TRecord* a, int key) { return a->ID - key; }, index));
    EXPECT_EQ(index, 2);
    TRecord extra;
    extra.ID = 0;
    EXPECT_EQ(list.AddSorted(&extra, byID), 0);
}

// The flag decides whether loaded records are put in ID order. The unsorted list must save back to
// the same bytes, list ID included.
TEST(TDataList, LoadsSortedOrAsStored) {
    auto bytes = StoredList(77, {{5, 1}, {2, 2}, {9, 3}});
    TDataList<TRecord> sorted(true), unsorted(false);
    MemoryStream a(bytes), b(bytes);
    sorted.LoadFromStream(a);
    unsorted.LoadFromStream(b);
    EXPECT_EQ(sorted.ID, 77);
    EXPECT_EQ(IDs(sorted), (std::vector<int32_t>{2, 5, 9}));
    EXPECT_EQ(IDs(unsorted), (std::vector<int32_t>{5, 2, 9}));
    MemoryStream out;
    unsorted.SaveToStream(out);
    EXPECT_EQ(out.Bytes(), bytes);
}

TEST(TDataList, FindAndGetByID) {
    auto bytes = StoredList(1, {{0, 1}, {4, 2}, {8, 3}});
    TDataList<TRecord> list(true);
    MemoryStream s(bytes);
    list.LoadFromStream(s);
    // ID 0 means no object: both lookups return null even though a record with that ID is in the
    // list. For other missing IDs FindByID returns null and GetByID raises.
    EXPECT_EQ(list.FindByID(0), nullptr);
    EXPECT_EQ(list.GetByID(0), nullptr);
    ASSERT_NE(list.FindByID(8), nullptr);
    EXPECT_EQ(list.FindByID(8)->value, 3);
    EXPECT_EQ(list.FindByID(7), nullptr);
    try {
        list.GetByID(7);
        FAIL();
    } catch (const Platform::Exception& e) {
        EXPECT_STREQ(e.what(), "Object with given ID not found (7).");
    }
}

// Record 5 has the value -1, which fails CheckData. It must be deleted by the load since it never
// joins the list, and record 6 is not loaded.
TEST(TDataList, FailedElementIsDeletedAndEarlierOnesStay) {
    liveRecords = 0;
    {
        auto bytes = StoredList(1, {{3, 1}, {4, 2}, {5, -1}, {6, 4}});
        TDataList<TRecord> list(true);
        MemoryStream s(bytes);
        EXPECT_THROW(list.LoadFromStream(s), EInvalidData);
        EXPECT_EQ(IDs(list), (std::vector<int32_t>{3, 4}));
        EXPECT_EQ(liveRecords, 2);
    }
    EXPECT_EQ(liveRecords, 0);
}

TEST(TDataList, DamagedHeadersRaiseInvalidData) {
    auto wrongTag = StoredList(1, {{3, 1}});
    wrongTag[4] = 'L';
    auto negative = StoredList(1, {});
    negative[8] = negative[9] = negative[10] = negative[11] = 0xFF;
    auto huge = StoredList(1, {{3, 1}});
    // Byte 11 is the high byte of the count, so 1 becomes 0x10000001, far more records than the
    // stream holds.
    huge[11] = 0x10;
    for (const auto& bytes : {wrongTag, negative, huge}) {
        TDataList<TRecord> list;
        list.Add(new TRecord);
        MemoryStream s(bytes);
        EXPECT_THROW(list.LoadFromStream(s), EInvalidData);
        EXPECT_EQ(list.Count(), 0);  // the load cleared it first
    }
}

TEST(TDataList, CopyFromMakesDeepCopiesAndKeepsOwnID) {
    TDataList<TRecord> source(true), target(true);
    source.ID = 1;
    target.ID = 2;
    for (int i = 1; i <= 3; ++i) {
        auto* r = new TRecord;
        r->ID = i;
        r->value = int16_t(10 * i);
        source.Add(r);
    }
    target.Add(new TRecord);
    // The record already in target is replaced, not kept beside the copies. Different pointers
    // with equal values show that the two lists share no records.
    target.CopyFrom(source);
    EXPECT_EQ(target.ID, 2);
    ASSERT_EQ(target.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(target[i], source[i]);
        EXPECT_EQ(target[i]->value, source[i]->value);
    }
}

// A ring of 4 takes 3 values, so the third Push fills it. A round makes four pushes and four pops,
// which carries the queue once around the ring: round 0 passes 0 to 3, round 1 passes 4 to 7. The
// refused 99 must leave no trace in that order.
TEST(TQueue, HoldsRingSizeMinusOneInOrderAcrossTheWrap) {
    TQueue<int16_t> q(4);
    EXPECT_TRUE(q.IsEmpty());
    try {
        q.Pop();
        FAIL();
    } catch (const Platform::Exception& e) {
        EXPECT_STREQ(e.what(), "Queue underflow.");
    }
    int16_t next = 0, expect = 0;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 3; ++i) q.Push(next++);
        EXPECT_TRUE(q.IsFull());
        try {
            q.Push(99);
            FAIL();
        } catch (const Platform::Exception& e) {
            EXPECT_STREQ(e.what(), "Queue overflow.");
        }
        EXPECT_EQ(q.Pop(), expect++);
        EXPECT_EQ(q.Pop(), expect++);
        q.Push(next++);
        while (!q.IsEmpty()) EXPECT_EQ(q.Pop(), expect++);
    }
}

TEST(AutoPtr, DeletesUnlessReleased) {
    liveRecords = 0;
    { Base::AutoPtr<TDataObject> p(new TRecord); }
    EXPECT_EQ(liveRecords, 0);
    TRecord* raw;
    {
        Base::AutoPtr<TRecord> p(new TRecord);
        // After release the AutoPtr no longer owns the record, so the test has to delete it
        // itself.
        raw = p.release();
    }
    EXPECT_EQ(liveRecords, 1);
    delete raw;
}
