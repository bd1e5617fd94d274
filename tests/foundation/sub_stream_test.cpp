/*
 * Checks scrambled and plain file streams, and ranges of them, by writing a known byte pattern and
 * comparing what comes back. The scrambling depends on a key text, its hash and the absolute
 * position of a byte in the file, so many cases read ranges, pieces or patched spots to show that
 * the way a byte is reached does not matter. Writers that fill a file sit in inner scopes, so that
 * it is closed before it is read back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "common/temp_folder.h"
#include "foundation/scramble.h"
#include "foundation/sub_stream.h"

using namespace Data;
using Platform::FileMode;
using Platform::SeekOrigin;

namespace {

// Multiplying by the odd 37 runs through all 256 byte values before repeating, so a byte taken
// from the wrong place within that span shows up. Element 26 is 26 * 37 + 11 = 973, stored as 205.
std::vector<uint8_t> Pattern(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 37 + 11);
    return v;
}

// Takes the size first and rewinds, so the stream may stand anywhere before the call.
std::vector<uint8_t> ReadAll(Platform::Stream& s) {
    std::vector<uint8_t> v(size_t(s.GetSize()));
    s.SetPosition(0);
    s.ReadBuffer(v.data(), int64_t(v.size()));
    return v;
}

std::string GoldenFolder() { return THORNVALE_SOURCE_DIR "/tests/foundation/golden/"; }

}  // namespace

// These files were scrambled once and must read back for ever: a change of any scrambling
// constant makes every data set and saved game unreadable, and fails here first.
TEST(ScramblingFormat, GoldenFilesStillReadBack) {
    EXPECT_EQ(HashFileName("globals.dat"), 205u);
    EXPECT_EQ(HashFileName("scrambled_golden.bin"), 388u);
    TCryptoStream loose(GoldenFolder() + "Scrambled_Golden.BIN", FileMode::OpenRead);
    // The key is the file name without its folder and in lower case, so a file opened under
    // another casing still reads.
    EXPECT_EQ(loose.KeyText(), "scrambled_golden.bin");
    EXPECT_EQ(ReadAll(loose), Pattern(1000));

    TCryptoStream dat(GoldenFolder() + "golden.dat", FileMode::OpenRead);
    std::vector<uint8_t> image = ReadAll(dat);
    // The image is 16 + 80 bytes, then a 15-byte text line at 96, then the pattern from 111.
    // ASSERT stops here on a wrong size, since the iterators below could run past the end.
    ASSERT_EQ(image.size(), 16u + 80u + 15u + 1000u);
    EXPECT_EQ(std::string(image.begin(), image.begin() + 4), "DATA");
    EXPECT_EQ(std::string(image.begin() + 96, image.begin() + 111), "DEFAULT table\r\n");
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + 111, image.end()), Pattern(1000));
}

// Every byte follows the formula, whatever the key's length, the position (where the key and the
// table wrap, and beyond 32 bits) and the length of the piece.
TEST(ScrambleBuffer, FollowsTheByteFormula) {
    struct Case { std::string key; int64_t position; size_t length; };
    // Starting at 2^31 - 7, 1030 bytes cross the signed 32-bit limit after seven of them, and 2^32
    // + 3 lies past the unsigned one. The keys run from one character to 304, and one case has no
    // bytes at all.
    const Case cases[] = {
        {"units.txt", 1234, 600},       {"a", 0, 5000},
        {"ab", 1019, 3},                {"globals.dat", 1020, 1},
        {"globals.dat", 0, 0},          {"scenario.dat", 4093, 70000},
        {std::string(40, 'q'), 77, 2049}, {std::string(300, 'z') + ".sav", 5, 4000},
        {"sounds.dat", (int64_t(1) << 31) - 7, 1030}, {"map1.scn", (int64_t(1) << 32) + 3, 333},
    };
    for (const Case& c : cases) {
        const uint32_t h = HashFileName(c.key);
        std::vector<uint8_t> plain = Pattern(c.length), bytes = plain;
        ScrambleBuffer(bytes.data(), bytes.size(), c.key, h, c.position);
        for (size_t i = 0; i < plain.size(); ++i) {
            uint64_t p = uint64_t(c.position) + i;
            // The key character is complemented and the sum below wraps at 256. For units.txt at
            // 1234 the nine-character key gives index 1234 % 9 = 1, the n, 0x6E, so k is 0x91.
            // Reading back has to subtract k first and then apply the XOR.
            uint8_t k = uint8_t(~uint8_t(c.key[p % c.key.size()]));
            uint8_t t = ScrambleTable[(p + h) % ScramblePrime];
            ASSERT_EQ(bytes[i], uint8_t((plain[i] ^ t) + k)) << c.key << " at " << c.position << " byte " << i;
        }
        UnscrambleBuffer(bytes.data(), bytes.size(), c.key, h, c.position);
        ASSERT_EQ(bytes, plain) << c.key << " at " << c.position;
        // One key that a stream keeps, in pieces of every size read on from each other, and
        // once out of order: each piece follows the formula wherever the last one ended.
        const TScrambleKey kept(c.key, h);
        std::vector<uint8_t> pieces = plain;
        // Piece sizes go 1, 2, 3 up to 700 and start over, so pieces begin at 0, 1, 3, 6 and so
        // on; min cuts the last one to what is left.
        for (size_t at = 0, size = 1; at < pieces.size(); at += size, size = size % 700 + 1)
            kept.Scramble(pieces.data() + at, std::min(size, pieces.size() - at), c.position + int64_t(at));
        // The tail is unscrambled before the first three bytes, then all is scrambled again;
        // shorter inputs have no tail to take out of order.
        if (pieces.size() > 3) {
            kept.Unscramble(pieces.data() + 3, pieces.size() - 3, c.position + 3);
            kept.Unscramble(pieces.data(), 3, c.position);
            kept.Scramble(pieces.data(), pieces.size(), c.position);
        }
        // Unscrambled into another buffer, as from a mapped file, the source left as it was.
        const std::vector<uint8_t> scrambled = pieces;
        std::vector<uint8_t> copied(scrambled.size());
        for (size_t at = 0, size = 1; at < copied.size(); at += size, size = size % 700 + 1)
            kept.UnscrambleCopy(scrambled.data() + at, copied.data() + at, std::min(size, copied.size() - at),
                                c.position + int64_t(at));
        ASSERT_EQ(pieces, scrambled);
        ASSERT_EQ(copied, Pattern(c.length)) << c.key << " at " << c.position;
        ScrambleBuffer(plain.data(), plain.size(), c.key, h, c.position);
        ASSERT_EQ(pieces, plain) << c.key << " at " << c.position;
    }
    const std::string key = "units.txt";
    std::vector<uint8_t> run(64, 'A');
    ScrambleBuffer(run.data(), run.size(), key, HashFileName(key), 0);
    EXPECT_NE(run, std::vector<uint8_t>(64, run[0]));  // a repeated byte does not stay a run
}

TEST(TCryptoStream, WriteThenReadRoundTripsForEveryLength) {
    TestSupport::TempFolder dir;
    for (size_t n : {0, 1, 255, 256, 257, 1000, 5000}) {
        std::string path = dir / ("Round" + std::to_string(n) + ".bin");
        {
            TCryptoStream out(path, FileMode::Create);
            out.WriteBuffer(Pattern(n).data(), int64_t(n));
        }
        TCryptoStream in(path, FileMode::OpenRead);
        EXPECT_EQ(ReadAll(in), Pattern(n)) << n;
        // Two empty files are equal, so only a file with bytes can show that the disk holds
        // something other than the plain pattern.
        if (n > 0) {
            EXPECT_NE(dir.ReadBytes("Round" + std::to_string(n) + ".bin"), Pattern(n));
        }
    }
}

TEST(TCryptoStream, PatchingTheMiddleOfAFileKeepsAbsolutePositions) {
    TestSupport::TempFolder dir;
    std::string path = dir / "patch.sav";
    {
        TCryptoStream out(path, FileMode::Create);
        out.WriteBuffer(Pattern(1000).data(), 1000);
    }
    {
        TCryptoStream patch(path, FileMode::OpenReadWrite);
        EXPECT_TRUE(patch.PassThrough());
        // The ten bytes must be scrambled for positions 500 to 509; scrambled as if from 0 they
        // would read back wrong.
        patch.SetPosition(500);
        uint8_t ten[10] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
        patch.WriteBuffer(ten, 10);
    }
    std::vector<uint8_t> expected = Pattern(1000);
    std::fill(expected.begin() + 500, expected.begin() + 510, 9);
    TCryptoStream in(path, FileMode::OpenRead);
    EXPECT_EQ(ReadAll(in), expected);
}

TEST(TCryptoStream, RenamedFilesNoLongerUnscramble) {
    TestSupport::TempFolder dir;
    {
        TCryptoStream out(dir / "03.sav", FileMode::Create);
        out.WriteBuffer(Pattern(300).data(), 300);
    }
    std::rename((dir / "03.sav").c_str(), (dir / "04.sav").c_str());
    TCryptoStream renamed(dir / "04.sav", FileMode::OpenRead);
    EXPECT_NE(ReadAll(renamed), Pattern(300));
    // The key comes from the name, so the renamed file reads only when the old name is given as
    // the key.
    TCryptoStream keyed(dir / "04.sav", FileMode::OpenRead, "03.sav");
    EXPECT_EQ(ReadAll(keyed), Pattern(300));
}

TEST(TCryptoStream, RangesUnscrambleByAbsolutePosition) {
    TestSupport::TempFolder dir;
    std::string path = dir / "whole.dat";
    {
        TCryptoStream out(path, FileMode::Create);
        out.WriteBuffer(Pattern(2000).data(), 2000);
    }
    std::vector<uint8_t> all = Pattern(2000);
    // The range covers file bytes 100 to 999 and its sub-stream 150 to 159, both keyed by file
    // position. The sub-stream must be a TCryptoStream too, or it would hand out scrambled bytes.
    TCryptoStream range(path, 100, 900);
    EXPECT_EQ(range.GetSize(), 900);
    EXPECT_EQ(ReadAll(range), std::vector<uint8_t>(all.begin() + 100, all.begin() + 1000));
    std::unique_ptr<TSubStream> inner(range.CreateSubStream(50, 10));
    ASSERT_NE(dynamic_cast<TCryptoStream*>(inner.get()), nullptr);
    EXPECT_EQ(ReadAll(*inner), std::vector<uint8_t>(all.begin() + 150, all.begin() + 160));
    // Bytes read one at a time, with seeks in between, come out the same.
    range.Seek(-5, SeekOrigin::End);
    uint8_t b;
    range.ReadBuffer(&b, 1);
    // Five before the range's end is 895, and 100 + 895 is file byte 995.
    EXPECT_EQ(b, all[995]);
}

TEST(TSubStream, RangeChecksAndReadsOutsideTheRange) {
    TestSupport::TempFolder dir;
    dir.WriteBytes("f.bin", Pattern(100));
    std::string path = dir / "f.bin";
    EXPECT_NO_THROW(TSubStream(path, 0, 100));
    EXPECT_NO_THROW(TSubStream(path, 100, 0));
    // An offset equal to the file size is allowed with size 0, but one more is refused even for no
    // bytes. In the last case offset plus size does not fit in 64 bits, and it must still be
    // refused as a size.
    struct Case {
        int64_t offset, size;
        const char* message;
    } cases[] = {{-1, 1, "Invalid offset of substream."},
                 {101, 0, "Invalid offset of substream."},
                 {0, 101, "Invalid size of substream."},
                 {50, -1, "Invalid size of substream."},
                 {1, INT64_MAX, "Invalid size of substream."}};
    for (const auto& c : cases) {
        try {
            TSubStream s(path, c.offset, c.size);
            ADD_FAILURE() << c.offset << " " << c.size;
        } catch (const Platform::EStreamError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    TSubStream s(path, 10, 20);
    EXPECT_EQ(s.Seek(0, SeekOrigin::End), 20);
    uint8_t buffer[8];
    EXPECT_EQ(s.Read(buffer, 8), 0);
    // Seeking before the range is accepted: 20 - 30 gives -10, and a read there returns 0 and
    // raises no error.
    EXPECT_EQ(s.Seek(-30, SeekOrigin::Current), -10);
    EXPECT_EQ(s.Read(buffer, 8), 0);
    s.SetPosition(16);
    // Only 4 of the range's 20 bytes are left at 16, so the read comes up short; its first byte is
    // file byte 10 + 16 = 26.
    EXPECT_EQ(s.Read(buffer, 8), 4);
    EXPECT_EQ(buffer[0], Pattern(100)[26]);
    EXPECT_THROW(s.CreateSubStream(-1, 1), Platform::EStreamError);
    EXPECT_THROW(s.CreateSubStream(10, 11), Platform::EStreamError);
    std::unique_ptr<TSubStream> inner(s.CreateSubStream(10, 10));
    EXPECT_EQ(inner->RangeOffset(), 20);
    EXPECT_THROW(TSubStream(dir / "missing", FileMode::OpenRead), Platform::EFOpenError);
}

// A mapped file reads as the file does: every read size around the read-ahead, reads that end
// past the range, seeks back, ranges shared from the mapped stream, and bytes the file gained
// after it was mapped, which lie past the mapping.
TEST(TCryptoStream, MappedReadsMatchFileReads) {
    TestSupport::TempFolder dir;
    const std::string path = dir / "mapped.dat";
    {
        TCryptoStream out(path, FileMode::Create);
        out.WriteBuffer(Pattern(30000).data(), 30000);
    }
    TCryptoStream whole(path, FileMode::OpenRead);
    ASSERT_TRUE(whole.MapForReading());
    int64_t mapped = 0;
    ASSERT_NE(whole.MappedBytes(mapped), nullptr);
    EXPECT_EQ(mapped, 30000);
    // The file grows after the mapping; a range reaching into the new bytes is read from the file.
    {
        TCryptoStream grow(path, FileMode::OpenReadWrite);
        grow.SetPosition(30000);
        grow.WriteBuffer(Pattern(5000).data(), 5000);
    }
    std::vector<uint8_t> all = Pattern(30000), tail = Pattern(5000);
    all.insert(all.end(), tail.begin(), tail.end());
    // The range at 25000 lies half in the mapping and half in the bytes added later; the one at
    // 29000 ends exactly where the mapping does.
    struct Range { int64_t offset, size; } ranges[] = {{0, 30000}, {7, 20000}, {29000, 1000}, {25000, 10000}, {0, 0}};
    for (const Range& r : ranges) {
        std::unique_ptr<TCryptoStream> viaMap(whole.ShareRange(r.offset, r.size));
        TCryptoStream viaFile(path, r.offset, r.size);
        EXPECT_EQ(viaFile.MappedBytes(mapped), nullptr);
        for (int64_t size : {1, 3, 4095, 4096, 4097, 9000, 40000}) {
            // For the empty range the last position is -2, which must read as nothing.
            for (int64_t at : {int64_t(0), r.size / 2, r.size - 2}) {
                // Both buffers start with the same filler, so comparing them whole also catches a
                // read that writes past what it reports.
                std::vector<uint8_t> a(size_t(size), 0xEE), b(size_t(size), 0xEE);
                viaMap->SetPosition(at);
                viaFile.SetPosition(at);
                const int64_t got = viaMap->Read(a.data(), size);
                ASSERT_EQ(got, viaFile.Read(b.data(), size)) << r.offset << "+" << r.size << " at " << at << " size " << size;
                ASSERT_EQ(a, b) << r.offset << "+" << r.size << " at " << at << " size " << size;
                const int64_t from = r.offset + std::max<int64_t>(at, 0);
                ASSERT_TRUE(std::equal(a.begin(), a.begin() + got, all.begin() + from));
                EXPECT_EQ(viaMap->GetPosition(), viaFile.GetPosition());
            }
        }
    }
    // Plain ranges of the mapped file, and ranges of those, copy the same raw bytes.
    TSubStream raw(path, FileMode::OpenRead);
    ASSERT_TRUE(raw.MapForReading());
    std::unique_ptr<TSubStream> inner(raw.CreateSubStream(100, 29950));
    TSubStream rawFile(path, 100, 29950);
    // A plain stream leaves the bytes scrambled, so the two are compared with each other and not
    // with the pattern.
    EXPECT_EQ(ReadAll(*inner), ReadAll(rawFile));
    // Streams that write are not mapped.
    TCryptoStream writing(path, FileMode::OpenReadWrite);
    EXPECT_FALSE(writing.MapForReading());
}
