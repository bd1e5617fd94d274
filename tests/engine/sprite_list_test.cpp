/*
 * Checks that a sprite list reads the same stored bytes in two ways: whole, as sprites sorted by
 * ID, or as a directory whose sprites are loaded on request. ListBytes saves a small list, and the
 * tests reopen those bytes, damage them or put them in an archive. In the lazy mode Get adds a
 * reference, Release takes one away and a preload holds one of its own; the sprite is unloaded
 * when the count reaches zero. The list takes over the stream given to OpenFromStream, even when
 * opening fails.
 */
#include "engine/sprite_list.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/archive.h"
#include "foundation/archive_writer.h"
#include "sprite_fixtures.h"

using namespace Gfx;
using namespace SpriteFixtures;

namespace {

// Two raw pixels of one colour, so the first pixel alone tells which record was loaded. The ID is
// set after Layout, which clears the sprite.
TSprite* MakeSprite(int32_t id, uint16_t colour) {
    auto* s = new TSprite(0);
    Layout(*s, 0, 0, 16, 0, 2, 1);
    s->ID = id;
    AddFrame(*s, std::vector<uint16_t>{colour, colour});
    return s;
}

// The bytes are a 12-byte head, 20 bytes of directory for each sprite, then the records in the
// order given here.
std::vector<uint8_t> ListBytes(std::vector<std::pair<int32_t, uint16_t>> sprites) {
    TSpriteList list(0);
    list.ID = 77;
    for (auto [id, c] : sprites) list.Sprites.Add(MakeSprite(id, c));
    Platform::MemoryStream m;
    list.SaveToStream(m);
    return m.Bytes();
}

// A stream that says when it is deleted.
class WatchedStream : public Platform::MemoryStream {
public:
    WatchedStream(std::vector<uint8_t> b, bool* deleted) : MemoryStream(std::move(b)), deleted_(deleted) {}
    ~WatchedStream() override { *deleted_ = true; }

private:
    // Must outlive the stream, whose destructor writes through it.
    bool* deleted_;
};

uint16_t FirstPixel(const TSprite* s) { return uint16_t(s->Frames[0].PixelData[0] | s->Frames[0].PixelData[1] << 8); }

}  // namespace

TEST(SpriteList, FullModeSortsByUnsignedIDAndLazyModeFindsTheRecords) {
    // The ID 0x80000000 is negative as int32_t, so a signed sort would put it first instead of
    // last.
    auto bytes = ListBytes({{5, 0x55}, {int32_t(0x80000000), 0x80}, {1, 0x11}});
    TSpriteList full(0);
    Platform::MemoryStream in(bytes);
    full.LoadFromStream(in);
    ASSERT_EQ(full.Sprites.Count(), 3);
    EXPECT_EQ(full.ID, 77);
    EXPECT_EQ(uint32_t(full.Sprites[0]->ID), 1u);
    EXPECT_EQ(uint32_t(full.Sprites[1]->ID), 5u);
    EXPECT_EQ(uint32_t(full.Sprites[2]->ID), 0x80000000u);

    TSpriteList lazy;
    lazy.OpenFromStream(new Platform::MemoryStream(bytes));
    ASSERT_EQ(lazy.Directory.size(), 3u);
    EXPECT_EQ(lazy.Directory[0].ID, 5u);
    // The first record follows the 12-byte head and three directory entries of 20 bytes: offset
    // 72.
    EXPECT_EQ(lazy.Directory[0].Offset, 12u + 60);
    EXPECT_EQ(lazy.Directory[1].ID, 0x80000000u);
    for (const auto& e : lazy.Directory) {
        EXPECT_EQ(e.Sprite, nullptr);
        EXPECT_EQ(bytes[e.Offset], uint8_t(e.ID));  // each offset points at its record's ID
    }
    EXPECT_EQ(FirstPixel(lazy.Get(0x80000000u)), 0x80);
    EXPECT_EQ(FirstPixel(lazy.Get(1)), 0x11);

    // Saving the full list again gives the same records in sorted order.
    TSpriteList copy(0);
    copy.Assign(full);
    ASSERT_EQ(copy.Sprites.Count(), 3);
    // Different pointers with equal pixels: Assign copies the sprites themselves.
    EXPECT_NE(copy.Sprites[0], full.Sprites[0]);
    EXPECT_EQ(copy.Sprites[2]->Frames[0].PixelData, full.Sprites[2]->Frames[0].PixelData);
}

TEST(SpriteList, ReferencesAndPinning) {
    TSpriteList list;
    list.OpenFromStream(new Platform::MemoryStream(ListBytes({{3, 1}, {4, 2}})));
    EXPECT_EQ(list.Get(0), nullptr);
    EXPECT_EQ(list.GetLoaded(3), nullptr);  // never requested: not loaded
    TSprite* a = list.Get(3);
    EXPECT_EQ(list.Get(3), a);
    EXPECT_EQ(list.Directory[0].References, 2);
    list.Release(a);
    // GetLoaded adds no reference. Two Gets made the count 2, the first Release left 1, and the
    // next one unloads the sprite.
    EXPECT_EQ(list.GetLoaded(3), a);
    list.Release(a);
    EXPECT_EQ(list.TryGetLoaded(3), nullptr);
    // The pointer may dangle by now, so Release may only compare it with the entries. The count
    // stays at 0 and does not fall to -1.
    list.Release(a);  // stale pointer: no entry holds it
    list.Release(nullptr);
    EXPECT_EQ(list.Directory[0].References, 0);
    EXPECT_NE(list.Get(3), nullptr);

    list.TryPreload(4);
    list.TryPreload(4);
    EXPECT_EQ(list.Directory[1].References, 1);
    TSprite* b = list.Get(4);
    list.Release(b);
    EXPECT_EQ(list.TryGetLoaded(4), b);  // the pin keeps it
    list.PreloadAll();
    // Sprite 3 has the reference from the last Get plus its new pin. Sprite 4 was pinned already,
    // and a second pin is not counted.
    EXPECT_EQ(list.Directory[0].References, 2);
    EXPECT_EQ(list.Directory[1].References, 1);
}

TEST(SpriteList, UnknownIDs) {
    TSpriteList list;
    list.OpenFromStream(new Platform::MemoryStream(ListBytes({})));
    EXPECT_TRUE(list.Directory.empty());
    try {
        list.Get(42);
        FAIL();
    } catch (const Platform::Exception& e) {
        EXPECT_EQ(e.Message(), "Sprite with given ID not found (42).");
    }
    EXPECT_THROW(list.Preload(42), Platform::Exception);
    // An unknown ID throws here, while a known sprite that is not loaded gives null.
    EXPECT_THROW(list.GetLoaded(42), Platform::Exception);
    try {
        list.Get(0xFFFFFFFEu);
    } catch (const Platform::Exception& e) {
        // The message prints the ID unsigned; as a signed number it would read -2.
        EXPECT_EQ(e.Message(), "Sprite with given ID not found (4294967294).");
    }
    EXPECT_EQ(list.TryGet(42), nullptr);
    EXPECT_EQ(list.TryGetLoaded(42), nullptr);
    EXPECT_NO_THROW(list.TryPreload(42));
}

TEST(SpriteList, DamagedRecords) {
    // The count in the head and the entries really present are set apart, so that a head can claim
    // more than the stream holds.
    auto head = [](uint32_t signature, int32_t count, size_t entries) {
        Record r;
        r.u32(1).u32(signature).u32(uint32_t(count));
        r.bytes(std::vector<uint8_t>(entries * 20, 0));
        return r.b;
    };
    struct Case { const char* what; std::vector<uint8_t> bytes; bool ok; };
    // The 65537 case brings its whole directory, which leaves the count as the only reason to
    // refuse it. The case of 1000 entries needs 20000 bytes and has 40.
    const Case cases[] = {
        {"signature", head(0x4C584646, 0, 0), false},
        {"negative count", head(GfxlSignature, -1, 0), false},
        {"count 65537", head(GfxlSignature, 65537, 65537), false},
        {"directory beyond the stream", head(GfxlSignature, 1000, 2), false},
        {"count 65536", head(GfxlSignature, 65536, 65536), true},
    };
    for (const auto& c : cases) {
        // Declared before the list, so it still exists if the list deletes its stream on leaving
        // the scope.
        bool deleted = false;
        TSpriteList list;
        if (c.ok) {
            EXPECT_NO_THROW(list.OpenFromStream(new WatchedStream(c.bytes, &deleted))) << c.what;
            EXPECT_FALSE(deleted);
            continue;
        }
        EXPECT_THROW(list.OpenFromStream(new WatchedStream(c.bytes, &deleted)), Data::EInvalidData) << c.what;
        EXPECT_TRUE(deleted) << c.what;
        EXPECT_TRUE(list.Directory.empty());
        TSpriteList full(0);
        Platform::MemoryStream in(c.bytes);
        EXPECT_THROW(full.LoadFromStream(in), Data::EInvalidData) << c.what;
    }

    // A damaged sprite record: the error reaches the caller and the entry stays unloaded.
    auto bytes = ListBytes({{9, 1}});
    // The only record starts at 12 + 20 = 32 and its signature follows the four bytes of the ID.
    bytes[12 + 20 + 4] = 'X';
    TSpriteList list;
    list.OpenFromStream(new Platform::MemoryStream(bytes));
    EXPECT_THROW(list.Get(9), Data::EInvalidData);
    EXPECT_EQ(list.Directory[0].Sprite, nullptr);
    EXPECT_EQ(list.Directory[0].References, 0);
    // TryGet gives null for an unknown ID only; damage still throws.
    EXPECT_THROW(list.TryGet(9), Data::EInvalidData);
}

TEST(SpriteList, OpensAScrambledArchiveMember) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(THORNVALE_BINARY_DIR) / "sprite_list_archive";
    fs::remove_all(dir);
    fs::create_directories(dir);
    Data::WriteDatArchive((dir / "graphics.dat").string(), {{"units.gfl", ListBytes({{10, 0xA}, {20, 0xB}})}});
    std::string saved = Data::DataPath;
    // DataPath is global, so the old value is put back for the tests that follow.
    Data::DataPath = dir.string() + "/";
    {
        // The inner scope ends the list first and then the archive, before the folder is removed.
        Data::TArchive archive("graphics");
        TSpriteList list;
        list.Open(archive, "units.gfl");
        EXPECT_EQ(FirstPixel(list.Get(20)), 0xB);
        EXPECT_EQ(FirstPixel(list.Get(10)), 0xA);
        list.Clear();
        EXPECT_TRUE(list.Directory.empty());
    }
    Data::DataPath = saved;
    fs::remove_all(dir);
}
