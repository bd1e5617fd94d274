// The game's collection templates: a counted block of plain values, a list of object pointers,
// a stored owning list of records, a ring-buffer queue and a single owning pointer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

#include "foundation/data_object.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace Data {

// The stored tag of every list: the bytes "list".
constexpr uint32_t ListTag = 0x7473696C;

// A counted block of plain values that always holds exactly Count() elements; new slots are zero.
// Stored as "list", int32 count and the raw elements (little-endian hosts only).
template <typename T>
class TDynamicArray {
    static_assert(std::is_trivially_copyable_v<T>, "TDynamicArray holds plain values only");

public:
    TDynamicArray() = default;
    TDynamicArray(const TDynamicArray& other) { *this = other; }
    TDynamicArray(TDynamicArray&& other) noexcept { swap(other); }
    TDynamicArray& operator=(const TDynamicArray& other) {
        if (this != &other) {
            TDynamicArray copy;
            copy.SetLength(other.count_);
            if (other.count_ > 0) std::memcpy(copy.items_, other.items_, sizeof(T) * size_t(other.count_));
            swap(copy);
        }
        return *this;
    }
    TDynamicArray& operator=(TDynamicArray&& other) noexcept {
        if (this != &other) {
            Clear();
            swap(other);
        }
        return *this;
    }
    ~TDynamicArray() { Clear(); }

    int Count() const { return count_; }
    T* Items() { return items_; }
    const T* Items() const { return items_; }
    T& operator[](int i) { return items_[i]; }
    const T& operator[](int i) const { return items_[i]; }
    T* begin() { return items_; }
    T* end() { return items_ + count_; }
    const T* begin() const { return items_; }
    const T* end() const { return items_ + count_; }

    void SetLength(int n) {
        if (n == count_) return;
        if (n <= 0) {
            Clear();
            return;
        }
        if (n > capacity_) {
            // Growing one slot at a time (Add, Insert) takes half as much again, and at least what
            // the allocator hands out anyway, so that a list that grows and shrinks by one (a
            // unit's after-effects) is not moved each time; a length set outright is what it asks.
            int want = n;
            if (n == count_ + 1) want = std::max({n, capacity_ + capacity_ / 2, int(32 / sizeof(T))});
            T* block = static_cast<T*>(std::realloc(static_cast<void*>(items_), sizeof(T) * size_t(want)));
            if (!block) throw Platform::EOutOfMemory();
            items_ = block;
            capacity_ = want;
        }
        if (n > count_) std::memset(static_cast<void*>(items_ + count_), 0, sizeof(T) * size_t(n - count_));
        count_ = n;
    }

    void Clear() {
        std::free(static_cast<void*>(items_));
        items_ = nullptr;
        count_ = 0;
        capacity_ = 0;
    }

    int Add(const T& value) {
        T copy = value;  // value may live inside the block that SetLength moves
        SetLength(count_ + 1);
        items_[count_ - 1] = copy;
        return count_ - 1;
    }

    void Insert(const T& value, int index) {
        T copy = value;
        SetLength(count_ + 1);
        std::memmove(static_cast<void*>(items_ + index + 1), static_cast<const void*>(items_ + index),
                     sizeof(T) * size_t(count_ - 1 - index));
        items_[index] = copy;
    }

    void Delete(int index) {
        std::memmove(static_cast<void*>(items_ + index), static_cast<const void*>(items_ + index + 1),
                     sizeof(T) * size_t(count_ - 1 - index));
        SetLength(count_ - 1);
    }

    int IndexOf(const T& value) const {
        for (int i = 0; i < count_; ++i)
            if (std::memcmp(static_cast<const void*>(items_ + i), static_cast<const void*>(&value), sizeof(T)) == 0)
                return i;
        return -1;
    }

    // Bisection for arrays held in the order of compare(element, key).
    template <typename Key, typename Compare>
    bool Find(const Key& key, int& index, Compare compare) const {
        return FindPointer(key, items_, count_, index, compare);
    }

    // compare(element, value): an equal value goes in front of the equal ones.
    template <typename Compare>
    int AddSorted(const T& value, Compare compare) {
        int index;
        Find(value, index, compare);
        Insert(value, index);
        return index;
    }

    template <typename Compare>
    void Sort(Compare compare) {
        SortPointers(items_, count_, compare);
    }

    void LoadFromStream(Platform::Stream& stream) {
        uint32_t tag = stream.ReadValue<uint32_t>();
        int32_t n = stream.ReadValue<int32_t>();
        // Check the count against what is left before touching the array.
        CheckData(tag == ListTag && n >= 0 && int64_t(n) <= stream.Remaining() / int64_t(sizeof(T)));
        Clear();
        SetLength(n);
        stream.ReadBuffer(items_, int64_t(sizeof(T)) * n);
    }

    void SaveToStream(Platform::Stream& stream) const {
        stream.WriteValue<uint32_t>(ListTag);
        stream.WriteValue<int32_t>(count_);
        if (count_ > 0) stream.WriteBuffer(items_, int64_t(sizeof(T)) * count_);
    }

    void swap(TDynamicArray& other) noexcept {
        std::swap(items_, other.items_);
        std::swap(count_, other.count_);
        std::swap(capacity_, other.capacity_);
    }

private:
    T* items_ = nullptr;
    int count_ = 0;
    int capacity_ = 0;  // slots allocated; those past count_ hold nothing
};

// A list of object pointers; when it owns them it deletes them on removal and on Clear.
// The capacity grows one slot at a time.
template <typename T>
class TObjectList {
public:
    explicit TObjectList(bool ownsObjects = false) : owns_(ownsObjects) {}
    TObjectList(const TObjectList&) = delete;
    TObjectList& operator=(const TObjectList&) = delete;
    virtual ~TObjectList() { Clear(); }

    int Count() const { return count_; }
    int Capacity() const { return capacity_; }
    // Counts the changes of the list's members or order, so that what is worked out from the
    // list can tell when to work it out again. Writes through Items() or begin() must Touch().
    uint64_t Changes() const { return changes_; }
    void Touch() { ++changes_; }
    bool OwnsObjects() const { return owns_; }
    void SetOwnsObjects(bool owns) { owns_ = owns; }
    T** Items() { return items_; }
    T* const* Items() const { return items_; }
    T* operator[](int i) const { return items_[i]; }
    T** begin() { return items_; }
    T** end() { return items_ + count_; }
    T* const* begin() const { return items_; }
    T* const* end() const { return items_ + count_; }

    void SetCapacity(int n) {
        if (n < count_) n = count_;
        if (n == capacity_) return;
        if (n == 0) {
            std::free(items_);
            items_ = nullptr;
            capacity_ = 0;
            return;
        }
        T** block = static_cast<T**>(std::realloc(items_, sizeof(T*) * size_t(n)));
        if (!block) throw Platform::EOutOfMemory();
        items_ = block;
        capacity_ = n;
    }

    int Add(T* item) {
        if (count_ == capacity_) SetCapacity(count_ + 1);
        items_[count_] = item;
        ++changes_;
        return count_++;
    }

    void Insert(T* item, int index) {
        if (count_ == capacity_) SetCapacity(count_ + 1);
        ++changes_;
        std::memmove(items_ + index + 1, items_ + index, sizeof(T*) * size_t(count_ - index));
        items_[index] = item;
        ++count_;
    }

    void Delete(int index) {
        ++changes_;
        if (owns_ && items_[index]) {
            T* item = items_[index];
            items_[index] = nullptr;
            delete item;
        }
        std::memmove(items_ + index, items_ + index + 1, sizeof(T*) * size_t(count_ - 1 - index));
        --count_;
    }

    // Takes the item out without deleting it, even from an owning list.
    T* Extract(int index) {
        ++changes_;
        T* item = items_[index];
        std::memmove(items_ + index, items_ + index + 1, sizeof(T*) * size_t(count_ - 1 - index));
        --count_;
        return item;
    }

    int IndexOf(const T* item) const {
        for (int i = 0; i < count_; ++i)
            if (items_[i] == item) return i;
        return -1;
    }

    void Remove(const T* item) {
        int i = IndexOf(item);
        if (i >= 0) Delete(i);
    }

    void Clear() {
        ++changes_;
        if (owns_)
            for (int i = 0; i < count_; ++i)
                if (items_[i]) {
                    T* item = items_[i];
                    items_[i] = nullptr;
                    delete item;
                }
        std::free(items_);
        items_ = nullptr;
        count_ = capacity_ = 0;
    }

    // compare(const T* a, const T* b) -> int.
    template <typename Compare>
    void Sort(Compare compare) {
        ++changes_;
        SortPointers(items_, count_, compare);
    }

    void Exchange(int i, int j) {
        ++changes_;
        std::swap(items_[i], items_[j]);
    }

    // compare(const T* item, const Key& key) -> int.
    template <typename Key, typename Compare>
    bool Find(const Key& key, Compare compare, int& index) const {
        return FindPointer(key, items_, count_, index, compare);
    }

    template <typename Compare>
    int AddSorted(T* item, Compare compare) {
        int index;
        Find(item, compare, index);
        Insert(item, index);
        return index;
    }

    template <typename Compare>
    bool IsSorted(Compare compare) const {
        return ArePointersSorted(items_, count_, compare);
    }

private:
    T** items_ = nullptr;
    int count_ = 0;
    int capacity_ = 0;
    uint64_t changes_ = 0;
    bool owns_;
};

// A stored list of records that owns them: ID, "list", count, then each element's own record.
// With sorted set the elements are ordered by ascending ID after every load, and found by ID.
template <typename T>
class TDataList : public TDataObject {
    static_assert(std::is_base_of_v<TDataObject, T>, "TDataList holds TDataObject descendants");

public:
    explicit TDataList(bool sorted = true) : sorted_(sorted) {}
    ~TDataList() override { list_.Clear(); }

    bool Sorted() const { return sorted_; }
    TObjectList<T>& List() { return list_; }
    const TObjectList<T>& List() const { return list_; }
    int Count() const { return list_.Count(); }
    T* operator[](int i) const { return list_[i]; }
    T** begin() { return list_.begin(); }
    T** end() { return list_.end(); }
    T* const* begin() const { return list_.begin(); }
    T* const* end() const { return list_.end(); }
    int Add(T* item) { return list_.Add(item); }

    void Assign(const TDataObject& source) override {
        auto* other = dynamic_cast<const TDataList<T>*>(&source);
        if (!other) {
            TDataObject::Assign(source);
            return;
        }
        list_.SetCapacity(other->Count());
        for (T* element : *other) {
            T* copy = new T();
            try {
                copy->CopyFrom(*element);
            } catch (...) {
                delete copy;
                throw;
            }
            list_.Add(copy);
        }
    }

    void LoadFromStream(Platform::Stream& stream) override {
        TDataObject::LoadFromStream(stream);
        uint32_t tag = stream.ReadValue<uint32_t>();
        CheckData(tag == ListTag);
        int32_t n = stream.ReadValue<int32_t>();
        // Every element holds at least its 4-byte ID, so a larger count is damage.
        CheckData(n >= 0 && int64_t(n) <= stream.Remaining() / 4);
        list_.SetCapacity(n);
        for (int32_t i = 0; i < n; ++i) {
            T* element = new T();
            try {
                element->LoadFromStream(stream);
            } catch (...) {
                delete element;
                throw;
            }
            list_.Add(element);
        }
        if (sorted_) Sort();
    }

    void SaveToStream(Platform::Stream& stream) const override {
        TDataObject::SaveToStream(stream);
        stream.WriteValue<uint32_t>(ListTag);
        stream.WriteValue<int32_t>(list_.Count());
        for (const T* element : list_) element->SaveToStream(stream);
    }

    void Clear() override { list_.Clear(); }

    static int CompareItemIDs(const T* a, const T* b) { return a->ID < b->ID ? -1 : a->ID > b->ID ? 1 : 0; }
    static int CompareID(const T* a, int32_t id) { return a->ID < id ? -1 : a->ID > id ? 1 : 0; }

    void Sort() { list_.Sort(CompareItemIDs); }

    T* FindByID(int32_t id) const {
        if (id == 0) return nullptr;
        int index;
        return list_.Find(id, CompareID, index) ? list_[index] : nullptr;
    }

    T* GetByID(int32_t id) const {
        if (id == 0) return nullptr;
        T* found = FindByID(id);
        if (!found) throw Platform::Exception("Object with given ID not found (" + std::to_string(id) + ").");
        return found;
    }

private:
    TObjectList<T> list_{true};
    bool sorted_;
};

// A ring buffer of ring size n that holds at most n - 1 elements.
template <typename T>
class TQueue : public TDynamicArray<T> {
public:
    explicit TQueue(int ringSize) { this->SetLength(ringSize); }

    bool IsEmpty() const { return read_ == write_; }
    bool IsFull() const { return this->Count() <= 1 || (write_ + 1) % this->Count() == read_; }

    void Push(const T& value) {
        if (IsFull()) throw Platform::Exception("Queue overflow.");
        (*this)[write_] = value;
        write_ = (write_ + 1) % this->Count();
    }

    T Pop() {
        if (IsEmpty()) throw Platform::Exception("Queue underflow.");
        T value = (*this)[read_];
        read_ = (read_ + 1) % this->Count();
        return value;
    }

    // Empties the queue without freeing the ring.
    void Reset() { read_ = write_ = 0; }

private:
    int read_ = 0;
    int write_ = 0;
};

}  // namespace Data

namespace Base {

// A single owning pointer that deletes its object when it goes out of scope.
template <typename T>
class AutoPtr {
public:
    explicit AutoPtr(T* p = nullptr) : p_(p) {}
    AutoPtr(const AutoPtr&) = delete;
    AutoPtr& operator=(const AutoPtr&) = delete;
    ~AutoPtr() { delete p_; }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // Hands the object over; the pointer no longer deletes it.
    T* release() {
        T* p = p_;
        p_ = nullptr;
        return p;
    }
    void reset(T* p = nullptr) {
        if (p == p_) return;
        delete p_;
        p_ = p;
    }

private:
    T* p_;
};

}  // namespace Base
