/*
 * Checks the IMA ADPCM codec and the AX stream that stores ADPCM or PCM behind a 64-byte header.
 * Encode writes samples into shared bytes, and the tests read them back whole, after seeks, or in
 * turns through saved states, comparing with the source, with a plain reference decoder or with
 * digests. ADPCM samples depend on the ones before them, so a seek needs the codec state stored
 * once per block in the seek table behind the data; many cases therefore sit on block boundaries.
 * Other tests patch single header or table bytes and expect the file to be refused.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "sound/ax_stream.h"
#include "sound_test_util.h"

using namespace Astreams;
using SoundTest::Copy;
using SoundTest::NewBytes;
using SoundTest::Over;

namespace {

// The standard IMA ADPCM decoder written out plainly, independent of the stream's tables.
struct ReferenceIma {
    int predictor = 0, index = 0;
    // Bits 0 to 2 of the code give the size of the change in parts of the current step, bit 3 its
    // sign. From the start state, code 7 gives 0 + 7 + 3 + 1 = 11 and moves the index to 8, where
    // the step is 16.
    int16_t Decode(int code) {
        static const int steps[89] = {
            7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
            25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
            88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
            307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
            1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
            3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
            12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
        static const int adjust[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
        int step = steps[index];
        // Each part is shifted and truncated by itself. One multiplication, (2 * 7 + 1) * 7 / 8,
        // would give 13 instead of 11 for code 7 at step 7, and the error would carry into every
        // later sample.
        int diff = step >> 3;
        if (code & 4) diff += step;
        if (code & 2) diff += step >> 1;
        if (code & 1) diff += step >> 2;
        predictor += (code & 8) ? -diff : diff;
        if (predictor > 32767) predictor = 32767;
        if (predictor < -32768) predictor = -32768;
        index += adjust[code & 7];
        // The index must stay within 0 to 88, because the next call looks up the step with it
        // unchecked.
        if (index < 0) index = 0;
        if (index > 88) index = 88;
        return int16_t(predictor);
    }
};

// Samples are passed as 16-bit values whatever the format, and the frame count follows from their
// bytes. They are written in chunks so that the encoder has to carry its state from one Write to
// the next; with the odd default of 777, mono chunks also end in the middle of a byte. Without
// axWritePCM in the extra flags the result is ADPCM.
std::shared_ptr<std::vector<uint8_t>> Encode(const std::vector<int16_t>& samples, uint32_t channels,
                                             uint32_t extraFlags = 0, uint32_t rate = 22050,
                                             uint32_t bits = 16, int chunk = 777) {
    auto bytes = NewBytes();
    TAXStream w;
    w.Open(Over(bytes), axWrite | extraFlags, TAudioFormat{rate, bits, channels});
    int bpf = int(channels * bits / 8);
    int frames = int(samples.size() * 2 / size_t(bpf));
    const uint8_t* p = reinterpret_cast<const uint8_t*>(samples.data());
    for (int at = 0; at < frames; at += chunk) {
        int n = std::min(chunk, frames - at);
        w.Write(p + size_t(at) * bpf, n);
    }
    w.Close();
    return bytes;
}

// Expects 16-bit samples and a stream at its start: from a later position the buffer would end in
// zeros.
std::vector<int16_t> ReadAll(TAXStream& s) {
    std::vector<int16_t> out(size_t(s.Length()) * s.Format().Channels);
    s.Read(out.data(), s.Length() - s.Position());
    return out;
}

std::string OpenError(const std::vector<uint8_t>& bytes, uint32_t flags = afRead) {
    TAXStream s;
    try {
        s.Open(Copy(bytes), flags, {});
    } catch (const Platform::Exception& e) {
        return e.Message();
    }
    return "";
}

}  // namespace

TEST(ImaAdpcm, TablesAndByteCounts) {
    const int32_t row0[16] = {0, 1, 3, 4, 7, 8, 10, 11, 0, -1, -3, -4, -7, -8, -10, -11};
    for (int c = 0; c < 16; ++c) EXPECT_EQ(ImaDeltas.v[0][c], row0[c]) << c;
    // The largest step with code 7: 4095 + 32767 + 16383 + 8191 = 61436, more than 16 bits hold,
    // so the table needs wider entries.
    EXPECT_EQ(ImaDeltas.v[88][7], 61436);
    // Mono packs two codes into a byte and rounds up, so 5 frames take 3 bytes; stereo takes one
    // byte for each frame.
    EXPECT_EQ(ADPCMBytes(5, 1), 3);
    EXPECT_EQ(ADPCMBytes(4, 1), 2);
    EXPECT_EQ(ADPCMBytes(5, 2), 5);
    EXPECT_EQ(ADPCMBytes(0, 1), 0);
    EXPECT_EQ(ADPCMBytes(1, 1), 1);
    EXPECT_EQ(ADPCMBytes(0x7FFFFFFF, 2), 0x7FFFFFFF);  // no 32-bit overflow
}

TEST(ImaAdpcm, EncoderWorkedExampleAndClamping) {
    TImaChannel ch;
    std::vector<int> in = {0, 1000, 1000, 1000, 1000, -1000};
    for (int i = 0; i < 10; ++i) in.push_back(32767);
    std::vector<uint32_t> codes;
    std::vector<int> outs;
    for (int x : in) {
        codes.push_back(ImaEncode(ch, x));
        outs.push_back(ch.Predictor);
    }
    // The step starts at 7, so the jump to 1000 is followed slowly: code 7 adds 11, 30, 63 and
    // 136, reaching 240. Code 15 then subtracts 293, which gives -53. Near the top, 24453 is 8314
    // short with step 15289; code 2 adds 1911 + 7644 = 9555, and the sum 34008 is clamped to
    // 32767.
    std::vector<uint32_t> expectCodes = {0, 7, 7, 7, 7, 15, 7, 7, 7, 7, 7, 2, 0, 0, 0, 0};
    EXPECT_EQ(codes, expectCodes);
    std::vector<int> expectFirst = {0, 11, 41, 104, 240, -53, 578, 1935, 4845, 11081, 24453, 32767, 32767};
    EXPECT_EQ(std::vector<int>(outs.begin(), outs.begin() + 13), expectFirst);
    // Decoding clamps both ways and keeps the step index inside the table.
    TImaChannel hi{32000, 88};
    // 32000 + 61436 is far above the 16-bit range, and the index would go from 88 to 96; both are
    // held at their limits.
    EXPECT_EQ(ImaDecode(hi, 7), 32767);
    EXPECT_EQ(hi.StepIndex, 88);
    TImaChannel lo{-32000, 88};
    EXPECT_EQ(ImaDecode(lo, 15), -32768);
    TImaChannel bottom{0, 0};
    ImaDecode(bottom, 0);
    EXPECT_EQ(bottom.StepIndex, 0);
}

TEST(AXStream, DecodesLikeTheReferenceDecoder) {
    for (uint32_t channels : {1u, 2u}) {
        auto samples = SoundTest::Signal(5001, int(channels), 300, 22050, 20000);
        auto bytes = Encode(samples, channels);
        // Decode the raw nibbles with the reference decoder.
        std::vector<int16_t> expect;
        ReferenceIma l, r;
        const uint8_t* data = bytes->data() + 64;
        for (int f = 0; f < 5001; ++f) {
            // Mono holds the earlier frame in the low half of a byte, so frame 3 is the high half
            // of byte 1. Stereo holds left in the low half and right in the high half, each
            // channel with its own decoder state.
            if (channels == 1) {
                uint8_t b = data[f / 2];
                expect.push_back(l.Decode((f & 1) ? b >> 4 : b & 15));
            } else {
                expect.push_back(l.Decode(data[f] & 15));
                expect.push_back(r.Decode(data[f] >> 4));
            }
        }
        TAXStream s;
        s.Open(Over(bytes), afRead, {});
        EXPECT_EQ(s.Header().Codec, axCodecADPCM);
        EXPECT_EQ(s.Header().DataSize, uint32_t(ADPCMBytes(5001, channels)));
        EXPECT_EQ(ReadAll(s), expect) << channels;
        // And the codec follows the signal closely.
        double err = 0;
        for (size_t i = 0; i < expect.size(); ++i) err += std::abs(expect[i] - samples[i]);
        EXPECT_LT(err / double(expect.size()), 600) << channels;
    }
}

TEST(AXStream, PcmRoundTrips) {
    auto stereo = SoundTest::Signal(9000, 2);
    auto bytes = Encode(stereo, 2, axWritePCM, 44100);
    EXPECT_EQ(bytes->size(), 64u + 9000u * 4u);
    TAXStream s;
    s.Open(Over(bytes), afRead, {});
    EXPECT_FALSE(s.HoldsWholeData());
    EXPECT_EQ(ReadAll(s), stereo);

    std::vector<uint8_t> eight(301);
    for (size_t i = 0; i < eight.size(); ++i) eight[i] = uint8_t(i * 7);
    auto b8 = NewBytes();
    {
        TAXStream w;
        w.Open(Over(b8), axWrite | axWritePCM, TAudioFormat{11025, 8, 1});
        w.Write(eight.data(), 301);
        w.Close();
    }
    TAXStream r8;
    r8.Open(Over(b8), afRead, {});
    EXPECT_TRUE(r8.HoldsWholeData());  // shorter than one buffer
    std::vector<uint8_t> back(301);
    r8.Read(back.data(), 301);
    EXPECT_EQ(back, eight);

    TAXStream refuse;
    try {
        refuse.Open(Over(NewBytes()), axWrite | axWritePCM | axRequire16Bit, TAudioFormat{11025, 8, 1});
        FAIL();
    } catch (const EAudioStreamError& e) {
        EXPECT_EQ(e.Message(), "Only 16-bit wave can be encoded.");
    }
}

TEST(AXStream, SeekTableAtBlockBoundaries) {
    auto mono = SoundTest::Signal(axSeekBlock, 1);
    auto bytes = Encode(mono, 1, 0, 22050, 16, 4000);
    // The writer keeps the state at the very end too: two entries for exactly one block.
    EXPECT_EQ(bytes->size(), 64u + 32768u + 16u);
    TAXStream s;
    s.Open(Over(bytes), afRead, {});
    // Of the two 8-byte entries in the file one is loaded, since 65536 frames make a single block
    // and the second entry describes the state after the last frame.
    EXPECT_EQ(s.SeekTableCount(), 1);
    auto all = ReadAll(s);
    s.Seek(axSeekBlock);  // the end: no loaded entry, decoded on from the last one
    EXPECT_EQ(s.Position(), axSeekBlock);
    s.Seek(100);
    int16_t v;
    s.Read(&v, 1);
    EXPECT_EQ(v, all[100]);
    EXPECT_THROW(s.Seek(axSeekBlock + 1), EAudioStreamError);
}

TEST(AXStream, SeekingGivesTheSamplesOfDecodingFromTheStart) {
    const int frames = 3 * axSeekBlock + 1234;
    for (uint32_t channels : {1u, 2u}) {
        auto samples = SoundTest::Signal(frames, int(channels), 200);
        auto bytes = Encode(samples, channels, 0, 22050, 16, 10007);
        TAXStream ref;
        ref.Open(Over(bytes), afRead, {});
        auto all = ReadAll(ref);
        for (uint32_t flags : {afRead, afRead | axNoSeekTable, afRead | axWholeData}) {
            TAXStream s;
            s.Open(Over(bytes), flags, {});
            // Chosen to jump both ways and to hit the edges of the 65536-frame blocks. Reading
            // three frames from 131071 runs over the boundary at 131072, odd targets begin in the
            // high half of a mono byte, and frames - 3 reads exactly to the end.
            const int32_t targets[] = {70000, 5, 131072, 131071, 190000, 0, 65536, 65535, frames - 3, 99999};
            for (int32_t t : targets) {
                SCOPED_TRACE(testing::Message() << "frame " << t << " flags " << flags << " ch " << channels);
                s.Seek(t);
                std::vector<int16_t> got(3 * channels);
                s.Read(got.data(), 3);
                for (uint32_t i = 0; i < 3 * channels; ++i)
                    ASSERT_EQ(got[i], all[size_t(t) * channels + i]) << "frame " << t << " flags " << flags;
            }
            s.Seek(frames);
            EXPECT_EQ(s.Position(), frames);
        }
    }
    // PCM: seek within and outside the buffered range.
    auto pcm = SoundTest::Signal(20000, 2);
    auto bytes = Encode(pcm, 2, axWritePCM);
    TAXStream s;
    s.Open(Over(bytes), afRead, {});
    for (int32_t t : {500, 400, 19000, 3, 1024, 1023}) {
        s.Seek(t);
        int16_t f[2];
        s.Read(f, 1);
        EXPECT_EQ(f[0], pcm[size_t(t) * 2]);
        EXPECT_EQ(f[1], pcm[size_t(t) * 2 + 1]);
    }
}

TEST(AXStream, SharedStateLetsTwoReadersInterleave) {
    auto mono = SoundTest::Signal(3000, 1);
    auto bytes = Encode(mono, 1);
    TAXStream s;
    s.Open(Over(bytes), afRead | axWholeData, {});
    auto all = ReadAll(s);
    s.Seek(0);
    // Both readers begin with the state at frame 0. Each one saves again after its read; otherwise
    // the next round would repeat the same frames. After ten rounds they have read 1000 and 1500
    // frames from the one stream.
    TAudioStreamState a, b;
    s.SaveState(a);
    s.SaveState(b);
    std::vector<int16_t> ga, gb;
    for (int round = 0; round < 10; ++round) {
        int16_t buf[150];
        s.RestoreState(a);
        s.Read(buf, 100);
        ga.insert(ga.end(), buf, buf + 100);
        s.SaveState(a);
        s.RestoreState(b);
        s.Read(buf, 150);
        gb.insert(gb.end(), buf, buf + 150);
        s.SaveState(b);
    }
    EXPECT_EQ(ga, std::vector<int16_t>(all.begin(), all.begin() + 1000));
    EXPECT_EQ(gb, std::vector<int16_t>(all.begin(), all.begin() + 1500));
}

TEST(AXStream, RejectsInconsistentHeaders) {
    auto good = *Encode(SoundTest::Signal(70001, 1), 1);
    EXPECT_EQ(OpenError(good), "");
    auto patch = [&](size_t at, uint32_t v) {
        auto b = good;
        std::memcpy(b.data() + at, &v, 4);
        return OpenError(b);
    };
    struct Case {
        const char* name;
        size_t at;
        uint32_t value;
    };
    const Case cases[] = {
        {"signature", 0, 0x12345678},       {"codec 3", 4, 3},
        {"rate 0", 8, 0},                   {"rate 96001", 8, 96001},
        {"3 channels", 12, 3},              {"8-bit ADPCM", 16, 8},
        {"negative frames", 20, 0xFFFFFFFF}, {"data size one more", 24, uint32_t(ADPCMBytes(70001, 1) + 1)},
        {"huge frames", 20, 0x7FFFFFFF},
    };
    for (const auto& c : cases) EXPECT_EQ(patch(c.at, c.value), "Invalid AX file.") << c.name;
    // A truncated seek table and a step index beyond the codec tables.
    auto cut = good;
    cut.resize(cut.size() - 1);
    EXPECT_EQ(OpenError(cut), "Invalid AX file.");
    auto badStep = good;
    // The table begins behind the 64 header bytes and 35001 data bytes, and its second entry 8
    // bytes later. The step index follows the 16-bit predictor in an entry; 89 is one more than
    // the highest index. Opening without the seek table does not look at it.
    size_t entry1 = 64 + size_t(ADPCMBytes(70001, 1)) + 8;
    badStep[entry1 + 2] = 89;
    EXPECT_EQ(OpenError(badStep), "Invalid AX file.");
    EXPECT_EQ(OpenError(badStep, afRead | axNoSeekTable), "");
    EXPECT_EQ(OpenError(std::vector<uint8_t>(10, 0)), "Stream read error");
}

TEST(AXStream, EmptyStreamOpensAndEnds) {
    auto bytes = Encode({}, 2);
    EXPECT_EQ(bytes->size(), 64u);
    TAXStream s;
    s.Open(Over(bytes), afRead, {});
    EXPECT_EQ(s.Length(), 0);
    s.Seek(0);
    EXPECT_EQ(s.Read(nullptr, 0), 0);
    int16_t x[2];
    EXPECT_THROW(s.Read(x, 1), EAudioStreamError);
}

namespace {

// An "AUDX" ADPCM file written byte by byte: runs of random codes (which drive the predictor into
// both clamps and the step index to the top) and of small codes (which bring the index down), and a
// second seek-table entry that decoding through the first block does not reach, so that seeking
// past it and reading through it give other samples.
std::vector<uint8_t> FixedAdpcmFile(uint32_t channels, int32_t frames) {
    std::vector<uint8_t> file;
    auto put32 = [&file](uint32_t v) {
        for (int i = 0; i < 4; ++i) file.push_back(uint8_t(v >> (8 * i)));
    };
    const int64_t dataBytes = ADPCMBytes(frames, channels);
    // Eight 32-bit fields fill the first 32 bytes; the rest of the 64-byte header is zero.
    for (uint32_t v : {0x58445541u, axCodecADPCM, 22050u, channels, 16u, uint32_t(frames), uint32_t(dataBytes), 0u})
        put32(v);
    file.resize(64, 0);
    uint32_t seed = 99 + channels;
    for (int64_t i = 0; i < dataBytes; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const uint8_t b = uint8_t(seed >> 24);
        // Of every 9000 bytes the last 3000 are masked to codes 0 to 3, each of which lowers the
        // step index by one.
        file.push_back((i / 3000) % 3 == 2 ? uint8_t(b & 0x33) : b);
    }
    if (channels == 1 && (frames & 1)) file.back() &= 0x0F;
    // An entry is predictor and step index, twice. The first is the true start state; the second
    // is deliberately not what decoding arrives at. Files of more than 65536 frames get both,
    // shorter ones the first alone.
    const int16_t entries[2][4] = {{0, 0, 0, 0}, {-1234, 40, 32000, 88}};
    for (int e = 0; e < (frames - 1) / axSeekBlock + 1; ++e)
        for (int16_t v : entries[std::min(e, 1)]) {
            file.push_back(uint8_t(v));
            file.push_back(uint8_t(uint16_t(v) >> 8));
        }
    return file;
}

}  // namespace

// The samples that fixed data decodes to, through reads of every size, seeks in both directions and
// across the seek table's block, and states saved and put back, in each way of holding the data.
// Digests of them as they were before decoding was sped up.
TEST(AXStream, FixedDataDecodesToTheSameSamples) {
    struct Case { uint32_t channels; int32_t frames; uint32_t flags; uint64_t digest; };
    // Reading from the file and holding the whole data must give one digest. Without the seek
    // table it differs for the long files, because a seek into the second block then decodes on
    // from the first instead of taking the made-up entry.
    const Case cases[] = {
        {1, 70001, afRead, 12300430413135715017u},
        {1, 70001, afRead | axWholeData, 12300430413135715017u},
        {1, 70001, afRead | axNoSeekTable, 11245031330251595150u},
        {2, 70000, afRead, 3264921849241516884u},
        {2, 70000, afRead | axWholeData, 3264921849241516884u},
        {2, 70000, afRead | axNoSeekTable, 12437582549856810032u},
        {1, 5001, afRead, 9948472779336788919u},
        {2, 4095, afRead, 13465251418906589195u},
    };
    for (const Case& c : cases) {
        TAXStream s;
        s.Open(Copy(FixedAdpcmFile(c.channels, c.frames)), c.flags, {});
        uint64_t hash = 0xCBF29CE484222325ull;
        std::vector<int16_t> buffer;
        auto read = [&](int32_t n) {
            // A request past the end throws, so the size is cut to what is left. With 5001 frames
            // the fifth read asks for 4096 and gets 896.
            n = std::min(n, s.Length() - s.Position());
            buffer.assign(size_t(n) * c.channels, 0);
            s.Read(buffer.data(), n);
            for (int16_t v : buffer) hash = (hash ^ uint16_t(v)) * 0x100000001B3ull;
        };
        const int32_t sizes[] = {1, 2, 7, 4095, 4096, 4097, 333, 10000};
        for (int i = 0; s.Position() < std::min(30000, c.frames); ++i) read(sizes[i % 8]);
        // Reading 20 frames from 65530 runs through the block boundary, while 65540 is reached by
        // a seek beyond it. Positions outside the short files are skipped.
        for (int32_t at : {65530, 65540, 10, c.frames - 5, 3}) {
            if (at < 0 || at > c.frames) continue;
            s.Seek(at);
            read(20);
        }
        TAudioStreamState state;
        // The state is taken at frame 23, after the last seek and read, so the same 100 frames go
        // into the digest twice if restoring works.
        s.SaveState(state);
        read(100);
        s.RestoreState(state);
        read(100);
        s.Seek(s.Length());
        EXPECT_EQ(hash, c.digest) << c.channels << " channels, " << c.frames << " frames, flags " << c.flags;
    }
}
