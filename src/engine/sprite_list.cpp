/*
 * Keeps sprites by ID in one of two ways. An ordinary list loads or copies complete sprites into
 * Sprites. A lazy list keeps its stream open with a directory of offsets, reads a sprite when it
 * is first acquired and deletes it when its last reference is released. Both ways use the same
 * layout: a head, a directory and then the sprite records. A lazy list must be opened before
 * sprites are requested. The lock covers lookups, loading and releasing, but not opening or
 * clearing, so these must not overlap with other use.
 */
#include "engine/sprite_list.h"

#include <cstdio>

#include "foundation/archive.h"
#include "platform/stream.h"

namespace Gfx {

using Data::CheckData;

namespace {

// IDs are ordered as unsigned numbers, so -1 counts as 4294967295 and sorts last. Comparing avoids
// the overflow that a subtraction could bring.
int CompareSpriteIDs(const TSprite* a, const TSprite* b) {
    uint32_t x = uint32_t(a->ID), y = uint32_t(b->ID);
    return x < y ? -1 : x > y ? 1 : 0;
}

// Signature and count; a count that the stream cannot hold the directory of is damage too.
int32_t ReadListHead(Platform::Stream& stream) {
    uint32_t signature = stream.ReadValue<uint32_t>();
    CheckData(signature == GfxlSignature);
    int32_t count = stream.ReadValue<int32_t>();
    CheckData(count >= 0 && count <= MaxSpriteListCount);
    // This comes before the callers reserve room, so a damaged count fails here and not in a huge
    // allocation.
    CheckData(int64_t(count) * GfxlEntrySize <= stream.Remaining());
    return count;
}

}  // namespace

TSpriteList::TSpriteList(int32_t flags) : Flags(flags) {}

TSpriteList::~TSpriteList() {
    ClearDirectory();
    stream_.reset();
    Sprites.Clear();
}

void TSpriteList::Clear() {
    if (Flags & slLazy) {
        ClearDirectory();
        stream_.reset();
    } else {
        Sprites.Clear();
    }
}

// Makes deep copies that belong to this list and take its Flags, not those of the source list.
// Only Sprites is copied; the directory of a lazy source is not consulted. Other kinds of object
// are left to the base class.
void TSpriteList::Assign(const Data::TDataObject& source) {
    const TSpriteList* other = dynamic_cast<const TSpriteList*>(&source);
    if (!other) {
        Data::TDataObject::Assign(source);
        return;
    }
    Sprites.SetCapacity(other->Sprites.Count());
    for (TSprite* sprite : other->Sprites) {
        auto copy = std::make_unique<TSprite>(Flags);
        copy->CopyFrom(*sprite);
        copy->ID = sprite->ID;
        Sprites.Add(copy.release());
    }
}

// Reads the sprites one after another and skips the directory, so the records must follow it
// without gaps, as SaveToStream writes them.
void TSpriteList::LoadFromStream(Platform::Stream& stream) {
    Data::TDataObject::LoadFromStream(stream);
    int32_t count = ReadListHead(stream);
    stream.Seek(int64_t(count) * GfxlEntrySize, Platform::SeekOrigin::Current);
    Sprites.SetCapacity(count);
    for (int32_t i = 0; i < count; ++i) {
        auto sprite = std::make_unique<TSprite>(Flags);
        sprite->LoadFromStream(stream);
        Sprites.Add(sprite.release());
    }
    Sprites.Sort(CompareSpriteIDs);
}

// Offsets are known only once the sprites are written, so the directory is first filled with zeros
// and overwritten afterwards. With 3 sprites and a directory at position 12, it takes 3 * 20 = 60
// bytes and the first offset is 72. Offsets count from the start of the stream, not of the list.
void TSpriteList::SaveToStream(Platform::Stream& stream) const {
    Data::TDataObject::SaveToStream(stream);
    stream.WriteValue<uint32_t>(GfxlSignature);
    stream.WriteValue<int32_t>(Sprites.Count());
    const int64_t directoryAt = stream.GetPosition();
    std::vector<uint8_t> zeros(size_t(Sprites.Count()) * GfxlEntrySize, 0);
    if (!zeros.empty()) stream.WriteBuffer(zeros.data(), int64_t(zeros.size()));
    std::vector<std::pair<uint32_t, uint32_t>> entries;
    for (const TSprite* sprite : Sprites) {
        entries.emplace_back(uint32_t(sprite->ID), uint32_t(stream.GetPosition()));
        sprite->SaveToStream(stream);
    }
    stream.SetPosition(directoryAt);
    for (const auto& [id, offset] : entries) {
        stream.WriteValue<uint32_t>(id);
        stream.WriteValue<uint32_t>(0);
        stream.WriteValue<uint32_t>(0);
        stream.WriteValue<uint32_t>(offset);
        stream.WriteValue<uint32_t>(0);
    }
    // Leaves the stream behind the last sprite; after the directory was patched, further writing
    // would otherwise overwrite the first record.
    stream.Seek(0, Platform::SeekOrigin::End);
}

// Takes ownership of the stream at once, so it is freed even if reading fails. The old stream is
// dropped first, and the new one is stored only when the directory is complete.
void TSpriteList::OpenFromStream(Platform::Stream* stream) {
    std::unique_ptr<Platform::Stream> owned(stream);
    ClearDirectory();
    stream_.reset();
    try {
        ID = owned->ReadValue<int32_t>();
        int32_t count = ReadListHead(*owned);
        // The whole directory in one read: {ID, 0, 0, offset, 0} of little-endian u32 each.
        std::vector<uint8_t> entries(size_t(count) * GfxlEntrySize);
        if (count > 0) owned->ReadBuffer(entries.data(), int64_t(entries.size()));
        Directory.resize(size_t(count));
        indexOfID_.reserve(size_t(count));
        for (size_t i = 0; i < Directory.size(); ++i) {
            const uint8_t* e = entries.data() + i * GfxlEntrySize;
            // Bytes are put together by hand, so the result does not depend on the machine's byte
            // order: 01 02 00 00 gives 513.
            Directory[i].ID = uint32_t(e[0]) | uint32_t(e[1]) << 8 | uint32_t(e[2]) << 16 | uint32_t(e[3]) << 24;
            Directory[i].Offset = uint32_t(e[12]) | uint32_t(e[13]) << 8 | uint32_t(e[14]) << 16 | uint32_t(e[15]) << 24;
            // The first entry of an ID is the one lookups find.
            indexOfID_.emplace(Directory[i].ID, int(i));
        }
    } catch (...) {
        ClearDirectory();
        throw;
    }
    stream_ = std::move(owned);
}

void TSpriteList::Open(Data::TArchive& archive, const std::string& fileName) {
    OpenFromStream(archive.Open(fileName));
}

// Callers such as Get already hold the lock, which is why it has to be recursive.
int TSpriteList::IndexOfID(uint32_t id) const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    auto found = indexOfID_.find(id);
    return found == indexOfID_.end() ? -1 : found->second;
}

int TSpriteList::IndexOfSprite(const TSprite* sprite) const {
    // Entries that are not loaded hold a null sprite, so a search for null would otherwise match
    // one of them.
    if (!sprite) return -1;
    std::lock_guard<std::recursive_mutex> guard(lock_);
    for (size_t i = 0; i < Directory.size(); ++i)
        if (Directory[i].Sprite == sprite) return int(i);
    return -1;
}

void TSpriteList::RaiseNotFound(uint32_t id) const {
    char text[64];
    // IDs are unsigned: print them so, or large ones would read as negative.
    std::snprintf(text, sizeof text, "Sprite with given ID not found (%u).", id);
    throw Platform::Exception(text);
}

// Loads the sprite if needed and counts one more reference, to be matched by one ReleaseEntry. The
// caller must hold the lock, since all loads share the position of one stream. If loading throws,
// neither the entry nor its count has changed.
TSprite* TSpriteList::AcquireEntry(int index) {
    TSpriteEntry& e = Directory[size_t(index)];
    if (!e.Sprite) {
        if (!stream_) throw Platform::EReadError();
        auto sprite = std::make_unique<TSprite>(Flags & ~slLazy);
        stream_->SetPosition(e.Offset);
        sprite->LoadFromStream(*stream_);
        e.Sprite = sprite.release();
    }
    ++e.References;
    return e.Sprite;
}

// With a count of 2, from Preload and one Get, the first release leaves the sprite in memory and
// the second deletes it.
void TSpriteList::ReleaseEntry(int index) {
    TSpriteEntry& e = Directory[size_t(index)];
    if (--e.References <= 0) {
        delete e.Sprite;
        e.Sprite = nullptr;
        e.References = 0;
    }
}

// Reads the record again into the same object, so pointers held by callers and the reference count
// stay valid.
void TSpriteList::ReloadEntry(int index) {
    TSpriteEntry& e = Directory[size_t(index)];
    if (!e.Sprite || !stream_) return;
    // The frames come back into memory; a surface record sets the bit again as it loads.
    e.Sprite->Flags &= ~sfSystemCopyFreed;
    stream_->SetPosition(e.Offset);
    e.Sprite->LoadFromStream(*stream_);
}

// Deletes loaded sprites whatever their reference count, so pointers obtained from the list must
// no longer be used.
void TSpriteList::ClearDirectory() {
    if (!(Flags & slLazy)) return;
    for (TSpriteEntry& e : Directory) delete e.Sprite;
    Directory.clear();
    indexOfID_.clear();
}

// ID 0 stands for no sprite and gives null, while an unknown ID throws. Each sprite returned has
// to be handed back through Release.
TSprite* TSpriteList::Get(uint32_t id) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (id == 0) return nullptr;
    int i = IndexOfID(id);
    if (i < 0) RaiseNotFound(id);
    return AcquireEntry(i);
}

TSprite* TSpriteList::TryGet(uint32_t id) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (id == 0) return nullptr;
    int i = IndexOfID(id);
    return i < 0 ? nullptr : AcquireEntry(i);
}

// Holds one reference of its own, however often it is called, so the sprite survives matched pairs
// of Get and Release.
void TSpriteList::Preload(uint32_t id) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (id == 0) return;
    int i = IndexOfID(id);
    if (i < 0) RaiseNotFound(id);
    if (Directory[size_t(i)].Preloaded) return;
    AcquireEntry(i);
    // Set only after loading has succeeded, so a failed preload can be tried again.
    Directory[size_t(i)].Preloaded = true;
}

void TSpriteList::TryPreload(uint32_t id) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (id == 0) return;
    int i = IndexOfID(id);
    if (i < 0 || Directory[size_t(i)].Preloaded) return;
    AcquireEntry(i);
    Directory[size_t(i)].Preloaded = true;
}

void TSpriteList::PreloadAll() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    for (size_t i = 0; i < Directory.size(); ++i) {
        if (Directory[i].Preloaded) continue;
        AcquireEntry(int(i));
        Directory[i].Preloaded = true;
    }
}

// Neither loads nor counts a reference. Null also means a known sprite that is not in memory, and
// the pointer lasts only as long as others hold references.
TSprite* TSpriteList::GetLoaded(uint32_t id) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (id == 0) return nullptr;
    int i = IndexOfID(id);
    if (i < 0) RaiseNotFound(id);
    return Directory[size_t(i)].Sprite;
}

TSprite* TSpriteList::TryGetLoaded(uint32_t id) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (id == 0) return nullptr;
    int i = IndexOfID(id);
    return i < 0 ? nullptr : Directory[size_t(i)].Sprite;
}

// Null and sprites that are not in the directory are ignored.
void TSpriteList::Release(TSprite* sprite) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    int i = IndexOfSprite(sprite);
    if (i >= 0) ReleaseEntry(i);
}

void TSpriteList::ReleaseSurfaces() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    for (TSpriteEntry& e : Directory)
        if (e.Sprite && (e.Sprite->Flags & sfSystemCopyFreed)) e.Sprite->DestroySurfaces();
}

void TSpriteList::RecreateSurfaces() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    for (size_t i = 0; i < Directory.size(); ++i) {
        TSprite* s = Directory[i].Sprite;
        // Sprites that still have their system copy are left alone. The test must precede
        // ReloadEntry, which clears the bit.
        if (!s || !(s->Flags & sfSystemCopyFreed)) continue;
        // The pixels must be read back from the stream first, as there is no copy in memory to
        // fill the new surfaces from.
        ReloadEntry(int(i));
        s->MoveToSurface(true);
    }
}

void TSpriteList::RestoreSurfaces() { RecreateSurfaces(); }

}  // namespace Gfx
