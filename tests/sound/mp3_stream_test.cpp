// MP3 fixtures are encoded by the data tool (libmp3lame) from WAV files written here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "common/temp_folder.h"
#include "foundation/archive.h"
#include "foundation/archive_writer.h"
#include "platform/stream.h"
#include "sound/audio_list.h"
#include "sound/ds_framework.h"
#include "sound/mp3_stream.h"
#include "sound/wav_stream.h"
#include "sound_test_util.h"

using namespace Astreams;
using Mp3::TMP3Stream;

namespace {

// The encoder's files, in one folder for the whole run, removed when it ends.
std::string TempPath(const std::string& name) {
    static const TestSupport::TempFolder folder;
    return folder / name;
}

// Encodes frames of a signal at the rate into an MP3 file and returns its bytes.
std::vector<uint8_t> MakeMp3(const std::string& name, int frames, int rate, int channels, double freq) {
    std::string wav = TempPath(name + ".wav"), mp3 = TempPath(name + ".mp3");
    {
        TWAVStream w;
        w.Open(new Platform::FileStream(wav, Platform::FileMode::Create), 0,
               TAudioFormat{uint32_t(rate), 16, uint32_t(channels)});
        auto s = SoundTest::Signal(frames, channels, freq, rate, 9000);
        w.Write(s.data(), frames);
        w.Close();
    }
    const char* tool = std::getenv("THORNVALE_MKDATA");
    EXPECT_NE(tool, nullptr);
    std::string command = std::string(tool ? tool : "mkdata") + " wav2mp3 '" + wav + "' '" + mp3 + "' >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    Platform::MemoryStream m;
    m.LoadFromFile(mp3);
    return m.Bytes();
}

int32_t ReadToEnd(TMP3Stream& s, std::vector<int16_t>* out = nullptr) {
    std::vector<int16_t> buffer(4000 * s.Format().Channels);
    int32_t total = 0;
    for (;;) {
        int32_t got = s.Read(buffer.data(), 4000);
        if (out) out->insert(out->end(), buffer.begin(), buffer.begin() + got * s.Format().Channels);
        total += got;
        if (got < 4000) return total;
    }
}

}  // namespace

TEST(Mp3Stream, DecodesToTheExpectedLengthAndRate) {
    auto bytes = MakeMp3("tone", 44100 * 2, 44100, 2, 500);
    TMP3Stream s;
    s.Open(SoundTest::Copy(bytes), afRead, {});
    EXPECT_EQ(s.Format().SampleRate, 44100u);
    EXPECT_EQ(s.Format().Channels, 2u);
    EXPECT_EQ(s.Format().BitsPerSample, 16u);
    // The length is the estimated duration plus one second: the end comes as a short read.
    EXPECT_NEAR(s.Length(), 44100 * 3, 2000);
    int32_t decoded = ReadToEnd(s);
    EXPECT_NEAR(decoded, 44100 * 2, 1200);
    EXPECT_LT(s.Position(), s.Length());
    EXPECT_EQ(s.Read(nullptr, 0), 0);
}

TEST(Mp3Stream, SeekToStartSkipsThreeFrames) {
    auto bytes = MakeMp3("seek", 22050 * 2, 22050, 1, 300);
    TMP3Stream fresh;
    fresh.Open(SoundTest::Copy(bytes), afRead, {});
    std::vector<int16_t> all;
    ReadToEnd(fresh, &all);
    TMP3Stream s;
    s.Open(SoundTest::Copy(bytes), afRead, {});
    std::vector<int16_t> head(1000);
    s.Read(head.data(), 1000);
    s.Seek(0);
    EXPECT_EQ(s.Position(), 0);
    std::vector<int16_t> after;
    ReadToEnd(s, &after);
    // Playback resumes with the fourth MPEG frame: what the first three decode to is skipped.
    Platform::MemoryStream raw(bytes);
    Platform::Mp3Decoder d;
    ASSERT_TRUE(d.Open(&raw));
    size_t firstThree = 0;
    for (int i = 0; i < 3; ++i) {
        const int16_t* samples;
        size_t n;
        ASSERT_TRUE(d.DecodeFrame(&samples, &n));
        firstThree += n / 2;
    }
    size_t skipped = all.size() - after.size();
    EXPECT_EQ(skipped, firstThree);
    ASSERT_GT(after.size(), 2000u);
    for (size_t i = 0; i < 2000; ++i) ASSERT_NEAR(after[i], all[i + skipped], 2) << i;
}

TEST(Mp3Stream, TwoStreamsDecodeSideBySide) {
    auto a = MakeMp3("a", 30000, 22050, 1, 300);
    auto b = MakeMp3("b", 30000, 22050, 2, 700);
    TMP3Stream one, two;
    one.Open(SoundTest::Copy(a), afRead, {});
    std::vector<int16_t> aloneA;
    ReadToEnd(one, &aloneA);
    one.Open(SoundTest::Copy(a), afRead, {});
    two.Open(SoundTest::Copy(b), afRead, {});
    std::vector<int16_t> mixedA(aloneA.size()), chunkB(2000);
    int32_t at = 0;
    while (at < int32_t(aloneA.size())) {
        int32_t got = one.Read(mixedA.data() + at, std::min<int32_t>(1000, int32_t(aloneA.size()) - at));
        two.Read(chunkB.data(), 1000);
        if (got == 0) break;
        at += got;
    }
    EXPECT_EQ(mixedA, aloneA);
}

TEST(Mp3Stream, APreloadedListOfManyEntriesSharesItsFileAndDecodesOnDemand) {
    // An "AUDL" list of 300 MP3 entries (all over the same bytes), read from a ".dat" member.
    const auto mp3 = MakeMp3("entry", 11025, 22050, 1, 400);
    constexpr int kEntries = 300;
    Platform::MemoryStream list;
    list.WriteValue<uint32_t>(0x4C445541);
    list.WriteValue<int32_t>(kEntries);
    for (int i = 0; i < kEntries; ++i) {
        list.WriteValue<uint32_t>(uint32_t(i + 1));
        list.WriteValue<uint32_t>(0);
        list.WriteValue<uint32_t>(uint32_t(mp3.size()));
        list.WriteValue<uint32_t>(alTypeMP3);
    }
    list.WriteBuffer(mp3.data(), int64_t(mp3.size()));
    TestSupport::TempFolder dir;
    Data::DataPath = dir.Path();
    Data::WriteDatArchive(dir / "sounds.dat", {{"effects.aul", list.Bytes()}});
    auto openFiles = [] {
        auto entries = std::filesystem::directory_iterator("/proc/self/fd");
        return int(std::distance(std::filesystem::begin(entries), std::filesystem::end(entries)));
    };
    const int filesBefore = openFiles();
    const int decodersBefore = Platform::Mp3Decoder::OpenDecoders();
    TAudioList sounds;
    {
        Data::TArchive archive("sounds");
        sounds.Open(archive, "effects.aul", true);
    }
    EXPECT_LE(openFiles(), filesBefore + 1);  // one handle for all the entries
    EXPECT_EQ(Platform::Mp3Decoder::OpenDecoders(), decodersBefore);

    // Two entries read side by side, each from its own position, both decoding while they play.
    TMP3Stream alone;
    alone.Open(SoundTest::Copy(mp3), afRead, {});
    std::vector<int16_t> expected(1000), first(1000), last(1000);
    ASSERT_EQ(alone.Read(expected.data(), 1000), 1000);
    TAudioStream* a = sounds.FindStream(1);
    TAudioStream* b = sounds.FindStream(kEntries);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->Read(first.data(), 500), 500);
    ASSERT_EQ(b->Read(last.data(), 1000), 1000);
    ASSERT_EQ(a->Read(first.data() + 500, 500), 500);
    EXPECT_EQ(first, expected);
    EXPECT_EQ(last, expected);
    EXPECT_EQ(Platform::Mp3Decoder::OpenDecoders(), decodersBefore + 3);
    // At the end of its data an entry gives its decoder back; a seek brings it again.
    std::vector<int16_t> rest(20000);
    EXPECT_LT(a->Read(rest.data(), 20000), 20000);
    EXPECT_EQ(Platform::Mp3Decoder::OpenDecoders(), decodersBefore + 2);
    a->Seek(0);
    EXPECT_GT(a->Read(rest.data(), 100), 0);
    sounds.Close();
    Data::DataPath.clear();
}

TEST(Mp3Stream, NotAnMp3) {
    TMP3Stream s;
    std::vector<uint8_t> junk(5000);
    for (size_t i = 0; i < junk.size(); ++i) junk[i] = uint8_t(i * 37 % 251 == 255 ? 0 : i * 37 % 251);
    for (auto& b : junk)
        if (b == 0xFF) b = 0;  // no frame sync anywhere
    try {
        s.Open(SoundTest::Copy(junk), afRead, {});
        FAIL();
    } catch (const Platform::Exception& e) {
        EXPECT_EQ(e.Message(), "Error opening MP3.");
    }
    EXPECT_EQ(s.Read(junk.data(), 10), 0);
    EXPECT_THROW(s.Open(SoundTest::Copy({}), afRead, {}), Platform::Exception);
}

TEST(Mp3Stream, TooShortToLoopEndsInsteadOfSpinning) {
    // Two MPEG frames: after the seek to the start drops three, a restart gives nothing at all.
    auto bytes = MakeMp3("short", 900, 22050, 1, 400);
    TMP3Stream s;
    s.Open(SoundTest::Copy(bytes), afRead, {});
    auto sys = std::make_unique<Platform::HeadlessSoundSystem>(true);
    auto* out = sys.get();
    DSFrame::TDSFramework fw(nullptr, std::move(sys));
    fw.Open(-1, 0x28, 16, 3, 500, 44100, 16, 2);
    fw.PlayStream(0, &s, 100, 0, false, true);
    for (int i = 0; i < 40 && fw.IsTrackPlaying(0); ++i) {
        out->Render(4410);
        fw.UpdateTracks();
    }
    EXPECT_FALSE(fw.IsTrackPlaying(0));
}
