// TSpriteList: sprites addressed by ID, stored as one "GFXL" record (a directory of 20-byte entries,
// then the sprite records). The game's lists run lazily: they keep the archive member open, read
// only the directory and load each sprite on first request, counting references.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/sprite.h"
#include "foundation/containers.h"

namespace Data {
class TArchive;
}

namespace Gfx {

constexpr uint32_t GfxlSignature = 0x4C584647;  // "GFXL"
constexpr int32_t slLazy = 0x10;
constexpr int32_t MaxSpriteListCount = 65536;
constexpr int GfxlEntrySize = 20;

struct TSpriteEntry {
    uint32_t ID = 0;
    TSprite* Sprite = nullptr;  // loaded sprite, null while not loaded
    int32_t References = 0;
    uint32_t Offset = 0;      // stream position of the sprite's record
    bool Preloaded = false;   // pinned for the list's lifetime
};

class TSpriteList : public Data::TDataObject {
public:
    // 0x10: lazy; every other bit goes to the sprites the list makes. The game's lists use 0x11.
    explicit TSpriteList(int32_t flags = slLazy | sfConvertToDisplay);
    ~TSpriteList() override;
    TSpriteList(const TSpriteList&) = delete;
    TSpriteList& operator=(const TSpriteList&) = delete;

    // Full mode: every sprite of the record at once.
    void Assign(const Data::TDataObject& source) override;
    void LoadFromStream(Platform::Stream& stream) override;
    void SaveToStream(Platform::Stream& stream) const override;
    void Clear() override;

    // Lazy mode: reads the directory and keeps the stream (which the list then owns, also when
    // opening fails).
    void OpenFromStream(Platform::Stream* stream);
    void Open(Data::TArchive& archive, const std::string& fileName);

    // Lookups by ID (0 names no sprite). Get, Preload and GetLoaded raise "Sprite with given ID not
    // found (%d)." for an ID that is not in the directory; the Try forms answer null or do nothing.
    TSprite* Get(uint32_t id);
    TSprite* TryGet(uint32_t id);
    void Preload(uint32_t id);
    void TryPreload(uint32_t id);
    void PreloadAll();
    TSprite* GetLoaded(uint32_t id);
    TSprite* TryGetLoaded(uint32_t id);
    // Gives back one reference; at none the sprite is deleted. Null or unknown sprites: nothing.
    void Release(TSprite* sprite);

    // Sprites that freed their system copy, around display changes and lost surfaces.
    void ReleaseSurfaces();
    void RecreateSurfaces();
    void RestoreSurfaces();

    int IndexOfID(uint32_t id) const;
    int IndexOfSprite(const TSprite* sprite) const;

    int32_t Flags;
    // Full mode: the sprites, owned, sorted by ID (as unsigned numbers) after loading.
    Data::TObjectList<TSprite> Sprites{true};
    // Lazy mode: one entry per sprite of the record.
    std::vector<TSpriteEntry> Directory;

private:
    TSprite* AcquireEntry(int index);
    void ReleaseEntry(int index);
    void ReloadEntry(int index);
    void ClearDirectory();
    [[noreturn]] void RaiseNotFound(uint32_t id) const;

    std::unique_ptr<Platform::Stream> stream_;
    // Directory position of each ID's first entry: lists hold thousands of sprites, and units
    // look up dozens each.
    std::unordered_map<uint32_t, int> indexOfID_;
    // Sprites may be fetched and given back on a worker (a spell being prepared) while the main
    // thread uses the same list: every lookup, load and release holds it.
    mutable std::recursive_mutex lock_;
};

}  // namespace Gfx
