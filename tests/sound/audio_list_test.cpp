/*
 * Checks the audio list: a table of IDs, offsets, sizes and types with the sounds' bytes behind
 * it. Audx makes one small sound and List packs several into a list in memory, which the tests
 * open directly or, in one test, out of an archive. Several checks run with and without
 * preloading, since that decides when a broken entry is noticed and who owns the streams handed
 * out.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "common/error_message.h"
#include "common/temp_folder.h"
#include "foundation/archive.h"
#include "foundation/archive_writer.h"
#include "foundation/data_object.h"
#include "sound/audio_list.h"
#include "sound/ax_stream.h"
#include "sound_test_util.h"

using namespace Astreams;

namespace {

// The bytes are copied after Close, when the writer has finished with them. Ten frames give a
// 64-byte header and 20 bytes of samples.
std::vector<uint8_t> Audx(int frames, int16_t value) {
    auto bytes = SoundTest::NewBytes();
    TAXStream w;
    w.Open(SoundTest::Over(bytes), axWrite | axWritePCM, TAudioFormat{22050, 16, 1});
    std::vector<int16_t> s(size_t(frames), value);
    w.Write(s.data(), frames);
    w.Close();
    return *bytes;
}

struct Item {
    uint32_t id;
    uint8_t type;
    std::vector<uint8_t> data;
};

// Writes 8 bytes of signature and count, 16 bytes for each item, then the sounds back to back.
// Offsets count from the start of the sound data: two items of 84 bytes get offsets 0 and 84,
// while their data begins at byte 8 + 2 * 16 = 40. A count of -1 means the real number of items,
// so a test that wants a negative count passes -2.
std::vector<uint8_t> List(const std::vector<Item>& items, int64_t count = -1) {
    Platform::MemoryStream m;
    m.WriteValue<uint32_t>(0x4C445541);
    m.WriteValue<int32_t>(count != -1 ? int32_t(count) : int32_t(items.size()));
    uint32_t offset = 0;
    for (const auto& i : items) {
        m.WriteValue<uint32_t>(i.id);
        m.WriteValue<uint32_t>(offset);
        m.WriteValue<uint32_t>(uint32_t(i.data.size()));
        m.WriteValue<uint32_t>(i.type);
        offset += uint32_t(i.data.size());
    }
    for (const auto& i : items) m.WriteBuffer(i.data.data(), int64_t(i.data.size()));
    return m.Bytes();
}

int16_t FirstSample(TAudioStream* s) {
    int16_t v = 0;
    s->Read(&v, 1);
    return v;
}

// An empty result means that the list opened; after a failure the list must also be left without
// entries.
std::string OpenError(const std::vector<uint8_t>& bytes, bool preload) {
    TAudioList list;
    try {
        list.OpenFromStream(SoundTest::Copy(bytes), preload);
    } catch (const Platform::Exception& e) {
        EXPECT_EQ(list.Count(), 0);
        return e.Message();
    }
    return "";
}

}  // namespace

TEST(AudioList, FindsByIdAndHandsOutStreams) {
    auto bytes = List({{0, 1, Audx(10, 1)}, {5, 1, Audx(10, 2)}, {5, 1, Audx(10, 3)}, {0xFFFFFFF0u, 1, Audx(10, 4)}});
    for (bool preload : {false, true}) {
        TAudioList list;
        list.OpenFromStream(SoundTest::Copy(bytes), preload);
        EXPECT_EQ(list.Count(), 4);
        EXPECT_EQ(list.FindStream(0), nullptr);  // even though an entry has ID 0
        EXPECT_EQ(list.FindStream(6), nullptr);
        EXPECT_EQ(list.GetStream(0), nullptr);
        try {
            list.GetStream(7);
            FAIL();
        } catch (const Platform::Exception& e) {
            EXPECT_EQ(e.Message(), "Audio stream with given ID not found (7).");
        }
        TAudioStream* a = list.FindStream(5);
        TAudioStream* b = list.FindStream(5);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(FirstSample(a), 2);  // equal IDs: the first one
        TAudioStream* high = list.GetStream(0xFFFFFFF0u);  // compared unsigned
        ASSERT_TRUE(high);
        EXPECT_EQ(FirstSample(high), 4);
        if (preload) {
            EXPECT_EQ(a, b);  // one shared stream
        } else {
            EXPECT_NE(a, b);  // independent streams that the caller owns
            EXPECT_EQ(b->Position(), 0);
            EXPECT_EQ(FirstSample(b), 2);
            // Without preloading each request made its own stream, so three are deleted; with it a
            // and b are one pointer and would be freed twice.
            delete a;
            delete b;
            delete high;
        }
    }
}

TEST(AudioList, EmptyListOpens) {
    TAudioList list;
    list.OpenFromStream(SoundTest::Copy(List({})), false);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.FindStream(1), nullptr);
    EXPECT_THROW(list.GetStream(1), Platform::Exception);
}

TEST(AudioList, RejectsMalformedLists) {
    auto sound = Audx(10, 1);
    EXPECT_EQ(OpenError(List({{2, 1, sound}, {1, 1, sound}}), false), "Invalid data.");
    EXPECT_EQ(OpenError(List({{1, 3, sound}}), false), "Invalid data.");
    EXPECT_EQ(OpenError(List({{1, 0, sound}}), false), "Invalid data.");
    EXPECT_EQ(OpenError(List({}, -2), false), "Invalid data.");
    // A count that would need gigabytes is refused before anything is allocated.
    EXPECT_EQ(OpenError(List({{1, 1, sound}}, 0x7FFFFFFF), false), "Invalid data.");
    auto bad = List({});
    bad[0] = 'X';
    EXPECT_EQ(OpenError(bad, false), "Invalid data.");
    // A preloading list opens every entry at once: a broken one fails the list.
    auto broken = sound;
    broken[0] = 'Z';
    EXPECT_EQ(OpenError(List({{1, 1, sound}, {2, 1, broken}}), true), "Invalid AX file.");
    EXPECT_EQ(OpenError(List({{1, 1, sound}, {2, 1, broken}}), false), "");
}

TEST(AudioList, AnEntryWhoseRangeLeavesTheListGivesTheSubStreamsError) {
    // The list read from a ".dat" member (sub-streams of the member) and from memory.
    TestSupport::TempFolder dir;
    // The archive is opened by the bare name "sounds", so the data path must name the folder where
    // sounds.dat is written. It is global and therefore emptied again at the end.
    Data::DataPath = dir.Path();
    struct Case {
        const char* what;
        size_t field;  // byte of the entry's offset (12) or size (16)
        uint32_t value;
        const char* message;
    } cases[] = {
        {"size past the end", 16, 5000, "Invalid size of substream."},
        {"offset past the end", 12, 0xFFFFFFF0u, "Invalid offset of substream."},  // would wrap 32 bits
    };
    for (const Case& c : cases)
        for (bool fromArchive : {true, false})
            for (bool preload : {false, true}) {
                auto bytes = List({{1, 1, Audx(10, 1)}, {2, 1, Audx(10, 2)}});
                // Damages the first entry and leaves the second usable for the check below. The
                // list is 208 bytes long, so a size of 5000 ends far outside it; 0xFFFFFFF0 plus
                // the data start 40 would come out in 32 bits as 24, inside it.
                std::memcpy(bytes.data() + c.field, &c.value, 4);
                SCOPED_TRACE(testing::Message() << c.what << (fromArchive ? " in an archive" : " in memory")
                                                << (preload ? ", preloaded" : ""));
                TAudioList list;
                auto open = [&] {
                    if (!fromArchive) return list.OpenFromStream(SoundTest::Copy(bytes), preload);
                    Data::WriteDatArchive(dir / "sounds.dat", {{"effects.aul", bytes}});
                    // The archive is gone when this lambda returns, so the later FindStream calls
                    // show that the list can work without it.
                    Data::TArchive archive("sounds");
                    list.Open(archive, "effects.aul", preload);
                };
                // Preloading meets the bad range while opening; otherwise opening succeeds and the
                // error waits until that entry is requested.
                if (preload) {
                    EXPECT_EQ(TestSupport::MessageOf<Platform::EStreamError>(open), c.message);
                    continue;
                }
                open();
                EXPECT_EQ(TestSupport::MessageOf<Platform::EStreamError>([&] { list.FindStream(1); }), c.message);
                std::unique_ptr<TAudioStream> other(list.FindStream(2));
                EXPECT_EQ(FirstSample(other.get()), 2);
            }
    Data::DataPath.clear();
}

TEST(AudioList, StreamsLiveOnAfterTheirRequest) {
    TAudioList list;
    list.OpenFromStream(SoundTest::Copy(List({{1, 1, Audx(9000, 7)}})), false);
    std::unique_ptr<TAudioStream> s(list.FindStream(1));
    ASSERT_TRUE(s);
    list.Close();
    // The stream reads through its own copy of the entry, not the closed list.
    std::vector<int16_t> out(9000);
    EXPECT_EQ(s->Read(out.data(), 9000), 9000);
    EXPECT_EQ(out[8999], 7);
}
