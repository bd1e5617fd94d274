/*
 * Sorts, searches and stores small hand-made inputs and compares the results with exact expected
 * values. The sorting cases give SortPointers an array and a three-way comparer, then check the
 * order with ArePointersSorted, as text or item by item. The stream cases write to or read from a
 * MemoryStream and check the bytes, the position it is left at and the exception raised. Every
 * case builds its own data, so none depends on another having run.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <string>
#include <vector>

#include "common/sanitizers.h"
#include "common/sort_adversary.h"
#include "foundation/data_object.h"

using namespace Data;
using Platform::MemoryStream;

namespace {

struct Tagged {
    int key;
    char tag;
};

// A tie returns 0 and ignores the tag, so the tag reveals in which order equal keys ended.
int CompareKeys(const Tagged* a, const Tagged* b) { return a->key < b->key ? -1 : a->key > b->key ? 1 : 0; }

// Takes the vector by value and sorts pointers into that copy, so they stay valid until the text
// is built and the elements themselves do not move. The text joins key and tag in sorted order:
// {1,'a'}, {0,'c'} gives "0c1a".
std::string SortedTags(std::vector<Tagged> values) {
    std::vector<Tagged*> items;
    for (auto& v : values) items.push_back(&v);
    SortPointers(items.data(), int(items.size()), CompareKeys);
    EXPECT_TRUE(ArePointersSorted(items.data(), int(items.size()), CompareKeys));
    std::string out;
    for (auto* p : items) out += std::to_string(p->key) + p->tag;
    return out;
}

struct Counted : TDataObject {
    int clears = 0;
    void Clear() override { ++clears; }
};

}  // namespace

// The partition is fixed so equal elements end in the same order everywhere; these orders are
// what it produces and what std::sort or a stable sort would not.
TEST(SortPointers, EqualElementsEndInTheFixedOrder) {
    EXPECT_EQ(SortedTags({{1, 'a'}, {1, 'b'}, {0, 'c'}}), "0c1b1a");
    EXPECT_EQ(SortedTags({{2, 'a'}, {1, 'b'}, {2, 'c'}, {1, 'd'}, {2, 'e'}}), "1d1b2e2a2c");
    EXPECT_EQ(SortedTags({{1, 'a'}, {1, 'b'}, {1, 'c'}, {1, 'd'}}), "1c1d1a1b");
    EXPECT_EQ(SortedTags({{5, 'x'}, {2, 'y'}, {9, 'z'}}), "2y5x9z");
    EXPECT_EQ(SortedTags({}), "");
    EXPECT_EQ(SortedTags({{3, 'q'}}), "3q");
}

TEST(SortPointers, LargeInputsWithManyDuplicatesSort) {
    std::vector<Tagged> values;
    // 7919 leaves 2 when divided by 13, so the keys run 0, 2, 4 and on through all 13 values, each
    // used about 385 times.
    for (int i = 0; i < 5000; ++i) values.push_back({(i * 7919) % 13, 'x'});
    std::vector<Tagged*> items;
    for (auto& v : values) items.push_back(&v);
    SortPointers(items.data(), int(items.size()), CompareKeys);
    EXPECT_TRUE(ArePointersSorted(items.data(), int(items.size()), CompareKeys));
}

TEST(SortPointers, TheKillerAdversarysOrderSortsWithinASmallStack) {
    // The order McIlroy's adversary finds against the partition still sorts in quadratic time
    // (the benchmark shows it), but within log2 n frames: on a thread of 256 KiB of stack,
    // where a frame per two items would overflow in any build.
    // Under the thread sanitizer, whose frames are larger and whose steps slower, fewer items
    // still overflow a frame per two items.
    std::vector<int> order = SortAdversary::KillerOrder(TestSupport::kUnderThreadSanitizer ? 25000 : 100000);
    struct Job {
        std::vector<int>* items;
        static void* Run(void* self) {
            auto& items = *static_cast<Job*>(self)->items;
            SortPointers(items.data(), int(items.size()), SortAdversary::CompareValues());
            return nullptr;
        }
    } job{&order};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, &Job::Run, &job), 0);
    // The thread works on order and job, which live in this frame, so it must have ended before
    // order is read.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    for (int i = 0; i < int(order.size()); ++i) ASSERT_EQ(order[size_t(i)], i);
}

TEST(FindPointer, GivesTheLowerBound) {
    std::vector<int> values{1, 3, 3, 3, 7};
    auto cmp = [](int item, int key) { return item < key ? -1 : item > key ? 1 : 0; };
    // index is the first position whose item is not below the key: 3 gives 1, the first of three
    // equals; the absent 2 also gives 1, where it would be inserted; 8 gives 5, the count.
    struct Case {
        int key;
        int index;
        bool found;
    } cases[] = {{0, 0, false}, {1, 0, true}, {2, 1, false}, {3, 1, true}, {7, 4, true}, {8, 5, false}};
    for (const auto& c : cases) {
        int index = -1;
        EXPECT_EQ(FindPointer(c.key, values.data(), int(values.size()), index, cmp), c.found) << c.key;
        EXPECT_EQ(index, c.index) << c.key;
    }
    int index = -1;
    EXPECT_FALSE(FindPointer(5, values.data(), 0, index, cmp));
    EXPECT_EQ(index, 0);
}

TEST(ArePointersSorted, DetectsTheFirstDescent) {
    auto cmp = [](int a, int b) { return a - b; };
    std::vector<int> ok{1, 1, 2, 2}, bad{1, 3, 2};
    EXPECT_TRUE(ArePointersSorted(ok.data(), 0, cmp));
    EXPECT_TRUE(ArePointersSorted(ok.data(), 4, cmp));
    EXPECT_FALSE(ArePointersSorted(bad.data(), 3, cmp));
}

TEST(StoredString, RoundTripsAndUsesTheCountForm) {
    MemoryStream s;
    WriteString(s, "");
    // The literal is split because a hex escape takes every hex digit that follows, and a and b
    // are hex digits.
    WriteString(s, "\x8A" "ab c");
    // Each string is a four-byte count, low byte first, then the raw bytes with no terminator.
    EXPECT_EQ(s.Bytes(), (std::vector<uint8_t>{0, 0, 0, 0, 5, 0, 0, 0, 0x8A, 'a', 'b', ' ', 'c'}));
    s.SetPosition(0);
    EXPECT_EQ(ReadString(s), "");
    EXPECT_EQ(s.GetPosition(), 4);
    EXPECT_EQ(ReadString(s), "\x8A" "ab c");
}

TEST(StoredString, DamagedFormsRaiseInvalidData) {
    // The first case shows that the text is consumed before it is refused: 4 count bytes and 3 of
    // text leave the stream at 7. The third claims INT32_MAX bytes while one follows.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int64_t endPosition;  // where a byte-0 text leaves the stream; -1 when not checked
    } cases[] = {
        {"byte 0 inside", {3, 0, 0, 0, 'a', 0, 'b'}, 7},
        {"negative count", {0xFF, 0xFF, 0xFF, 0xFF}, -1},
        {"count beyond the stream", {0xFF, 0xFF, 0xFF, 0x7F, 'a'}, -1},
        {"count one beyond", {2, 0, 0, 0, 'a'}, -1},
    };
    for (const auto& c : cases) {
        MemoryStream s(c.bytes);
        try {
            ReadString(s);
            ADD_FAILURE() << c.what;
        } catch (const EInvalidData& e) {
            EXPECT_STREQ(e.what(), "Invalid data.") << c.what;
            if (c.endPosition >= 0) {
                EXPECT_EQ(s.GetPosition(), c.endPosition) << c.what;
            }
        }
    }
    // Here the count itself is cut to two bytes, which raises a read error.
    MemoryStream shortCount(std::vector<uint8_t>{1, 0});
    EXPECT_THROW(ReadString(shortCount), Platform::EReadError);
}

TEST(TDataObject, LoadClearsFirstAndReadsExactlyTheID) {
    // The ID is stored low byte first, 0x2A being 42; the trailing 0x99 must stay unread for
    // whatever follows the object.
    MemoryStream s(std::vector<uint8_t>{0x2A, 0, 0, 0, 0x99});
    Counted o;
    o.LoadFromStream(s);
    EXPECT_EQ(o.ID, 42);
    EXPECT_EQ(o.clears, 1);
    EXPECT_EQ(s.GetPosition(), 4);
    MemoryStream out;
    o.SaveToStream(out);
    EXPECT_EQ(out.Bytes(), (std::vector<uint8_t>{0x2A, 0, 0, 0}));
}

TEST(TDataObject, CopyFromSelfDoesNothingAndBaseRefusesAssignment) {
    Counted a, b;
    a.CopyFrom(a);
    EXPECT_EQ(a.clears, 0);
    try {
        a.CopyFrom(b);
        FAIL();
    } catch (const Platform::Exception& e) {
        EXPECT_STREQ(e.what(), "Object doesn't support assignment.");
    }
    // Clear had already run when the refusal was raised, so a refused copy does not leave the
    // target untouched.
    EXPECT_EQ(a.clears, 1);
}

TEST(EInvalidData, IsAStreamError) {
    try {
        CheckData(false);
        FAIL();
    } catch (const Platform::EStreamError& e) {
        EXPECT_STREQ(e.what(), "Invalid data.");
    }
    EXPECT_NO_THROW(CheckData(true));
}
