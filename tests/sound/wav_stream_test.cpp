/*
 * Feeds TWAVStream small WAV files built byte by byte in memory and checks the lengths, samples
 * and error messages that come out. MakeWav turns a WavLayout into bytes, and the layout's
 * defaults describe a file that opens, so a test changes only the field it is about. OpenError
 * reduces an attempt to open to its message, with an empty string for success. The writing test
 * goes the other way: the stream fills a shared byte buffer, which is compared with a known header
 * and then read back. The time conversions are checked separately, mainly for their rounding.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "sound/wav_stream.h"
#include "sound_test_util.h"

using namespace Astreams;
using SoundTest::Copy;
using SoundTest::NewBytes;
using SoundTest::Over;

namespace {

// Writes the low byte first whatever the byte order of the machine: 22050, or 0x5622, becomes 22
// 56 00 00.
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void PutTag(std::vector<uint8_t>& b, const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(t[i]));
}

// The default 40 data bytes at 2 channels of 16 bits, 4 bytes a frame, make 10 frames. Tests that
// expect a length count on these values.
struct WavLayout {
    uint16_t tag = 1;
    uint16_t channels = 2;
    uint32_t rate = 22050;
    uint16_t bits = 16;
    uint32_t fmtSize = 16;
    bool listChunk = false;
    bool oddChunk = false;
    std::vector<uint8_t> data = std::vector<uint8_t>(40, 7);
};

std::vector<uint8_t> MakeWav(const WavLayout& w) {
    std::vector<uint8_t> b;
    PutTag(b, "RIFF");
    // The size is not known yet; it is copied over these four bytes at the end.
    Put32(b, 0);
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    Put32(b, w.fmtSize);
    Put16(b, w.tag);
    Put16(b, w.channels);
    Put32(b, w.rate);
    // Bytes per second, with the defaults 22050 * 2 * 2 = 88200.
    Put32(b, w.rate * w.channels * (w.bits / 8));
    Put16(b, uint16_t(w.channels * (w.bits / 8)));
    Put16(b, w.bits);
    // The fields above take 16 bytes, so a larger size is filled up with zeros. A smaller one,
    // such as 14, changes only the declared size; the 16 bytes are still written.
    for (uint32_t i = 16; i < w.fmtSize; ++i) b.push_back(0);
    // RIFF chunks start at even offsets. The pad byte is not counted in the chunk's size, so a
    // reader has to skip it as well: size 19 takes 20 bytes.
    if (w.fmtSize & 1) b.push_back(0);
    if (w.listChunk) {
        PutTag(b, "LIST");
        Put32(b, 4);
        PutTag(b, "INFO");
    }
    if (w.oddChunk) {
        PutTag(b, "junk");
        Put32(b, 3);
        // Three bytes of content and the pad byte that the declared size of 3 leaves out.
        b.insert(b.end(), {1, 2, 3, 0});
    }
    PutTag(b, "data");
    Put32(b, uint32_t(w.data.size()));
    b.insert(b.end(), w.data.begin(), w.data.end());
    // The RIFF size leaves out its own tag and size field, 8 bytes.
    uint32_t riff = uint32_t(b.size() - 8);
    std::memcpy(b.data() + 4, &riff, 4);
    return b;
}

std::string OpenError(const std::vector<uint8_t>& bytes) {
    TWAVStream s;
    try {
        s.Open(Copy(bytes), afRead, {});
    } catch (const EAudioStreamError& e) {
        return e.Message();
    } catch (const Platform::Exception& e) {
        // The prefix keeps an exception of another type from matching an expected message, even if
        // its text is the same.
        return "other: " + e.Message();
    }
    return "";
}

}  // namespace

TEST(AudioTime, ConversionsRoundLikeMulDiv) {
    struct Case {
        int32_t value, rate, frames, ms;
    };
    EXPECT_EQ(MillisecondsToFrames(500, 44100), 22050);
    // 500 * 11025 / 1000 is 5512.5.
    EXPECT_EQ(MillisecondsToFrames(500, 11025), 5513);  // half rounds up
    EXPECT_EQ(MillisecondsToFrames(1, 44100), 44);
    EXPECT_EQ(MillisecondsToFrames(1, 8000), 8);
    EXPECT_EQ(FramesToMilliseconds(1, 44100), 0);
    EXPECT_EQ(FramesToMilliseconds(23, 44100), 1);
    // 121250 * 1000 / 44100 is about 2749.4. The product, 121250000, still fits 32 bits, but
    // longer sounds need a wider intermediate.
    EXPECT_EQ(FramesToMilliseconds(121250, 44100), 2749);
    EXPECT_EQ(MulDiv(-3, 1, 2), -2);  // away from zero, as on Windows
    EXPECT_EQ(MulDiv(5, 5, 0), -1);
}

TEST(WavStream, WrittenFileHasHeaderAndReadsBack) {
    auto bytes = NewBytes();
    auto samples = SoundTest::Signal(1000, 2);
    {
        TWAVStream w;
        w.Open(Over(bytes), 0, TAudioFormat{22050, 16, 2});
        w.Write(samples.data(), 600);
        // Write counts frames while the pointer counts samples, so 600 stereo frames end at sample
        // 1200.
        w.Write(samples.data() + 1200, 400);
        EXPECT_EQ(w.Length(), 1000);
        w.Close();
    }
    ASSERT_EQ(bytes->size(), 44u + 4000u);
    // The sizes are low byte first: 0x0FC4 is 4036, the 4044 bytes less 8; 0x015888 is 88200 bytes
    // a second; 0x0FA0 is 4000 bytes of samples.
    const uint8_t expectHead[] = {'R', 'I', 'F', 'F', 0xC4, 0x0F, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                  16, 0, 0, 0, 1, 0, 2, 0, 0x22, 0x56, 0, 0, 0x88, 0x58, 1, 0,
                                  4, 0, 16, 0, 'd', 'a', 't', 'a', 0xA0, 0x0F, 0, 0};
    EXPECT_EQ(0, std::memcmp(bytes->data(), expectHead, 44));

    TWAVStream r;
    r.Open(Over(bytes), afRead, {});
    EXPECT_EQ(r.Format().SampleRate, 22050u);
    EXPECT_EQ(r.Length(), 1000);
    std::vector<int16_t> back(2000);
    EXPECT_EQ(r.Read(back.data(), 1000), 1000);
    EXPECT_EQ(back, samples);
    r.Seek(10);
    int16_t frame[2];
    r.Read(frame, 1);
    EXPECT_EQ(frame[0], samples[20]);
    EXPECT_EQ(r.Position(), 11);
    try {
        // The position is 11 of 1000, so 989 frames are left and 990 is one too many.
        r.Read(back.data(), 990);
        FAIL();
    } catch (const EAudioStreamError& e) {
        EXPECT_EQ(e.Message(), "Reading past end of stream.");
    }
}

TEST(WavStream, SkipsForeignChunksAndLongFormat) {
    WavLayout w;
    w.listChunk = true;
    w.oddChunk = true;
    w.fmtSize = 19;
    w.channels = 1;
    w.bits = 8;
    TWAVStream s;
    s.Open(Copy(MakeWav(w)), afRead, {});
    EXPECT_EQ(s.Length(), 40);
    EXPECT_EQ(s.BytesPerFrame(), 1);
    uint8_t first;
    s.Read(&first, 1);
    EXPECT_EQ(first, 7);
}

TEST(WavStream, RejectsWhatItCannotPlay) {
    struct Case {
        const char* name;
        WavLayout layout;
        const char* message;
    };
    std::vector<Case> cases;
    // The change is a generic parameter because each lambda has a type of its own.
    auto add = [&](const char* name, auto change, const char* message) {
        WavLayout s;
        change(s);
        cases.push_back({name, s, message});
    };
    add("96000 Hz", [](WavLayout& s) { s.rate = 96000; }, "");
    add("96001 Hz", [](WavLayout& s) { s.rate = 96001; }, "Invalid WAV file.");
    add("0 Hz", [](WavLayout& s) { s.rate = 0; }, "Invalid WAV file.");
    add("24 bit", [](WavLayout& s) { s.bits = 24; }, "Invalid WAV file.");
    add("3 channels", [](WavLayout& s) { s.channels = 3; }, "Invalid WAV file.");
    add("ADPCM tag", [](WavLayout& s) { s.tag = 0x11; }, "Compressed WAV files are not supported.");
    add("short fmt", [](WavLayout& s) { s.fmtSize = 14; }, "Invalid WAV file.");
    for (const auto& c : cases) EXPECT_EQ(OpenError(MakeWav(c.layout)), c.message) << c.name;

    auto good = MakeWav(WavLayout{});
    auto bad = good;
    bad[0] = 'X';
    EXPECT_EQ(OpenError(bad), "Invalid WAV file.");
    bad = good;
    // The chunk still declares 40 bytes while 36 are left.
    bad.resize(bad.size() - 4);  // data chunk larger than the file
    EXPECT_EQ(OpenError(bad), "Invalid WAV file.");
    bad = good;
    uint32_t huge = 0xFFFFFFF0u;  // chunk size that would wrap a 32-bit offset
    // Offset 16 holds the size of the format chunk, whose content starts at 20. In 32 bits 20 +
    // 0xFFFFFFF0 would wrap to 4, back inside the file.
    std::memcpy(bad.data() + 16, &huge, 4);
    EXPECT_EQ(OpenError(bad), "Invalid WAV file.");
}

TEST(WavStream, StaysUsableAfterFailedOpen) {
    TWAVStream s;
    auto bad = MakeWav(WavLayout{});
    bad[8] = 'X';
    EXPECT_THROW(s.Open(Copy(bad), afRead, {}), EAudioStreamError);
    s.Open(Copy(MakeWav(WavLayout{})), afRead, {});
    EXPECT_EQ(s.Length(), 10);
}
