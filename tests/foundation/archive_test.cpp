/*
 * Writes small archives into temporary folders and checks how TArchive lists and opens members,
 * what BuildDatImage refuses and how InitDataPath derives DataPath. In the archive tests the
 * fixture points the global DataPath at its folder, a helper writes a packed ".dat", loose files
 * or both, and a TArchive made from the bare name is read through Listed and ReadMember. The files
 * must exist before the TArchive is made, because its constructor raises when it finds neither
 * form. DataPath and ProgramFolder are globals, so they are reset after use.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/error_message.h"
#include "common/temp_folder.h"
#include "foundation/archive.h"
#include "foundation/archive_writer.h"
#include "foundation/base.h"

using namespace Data;

namespace {

using TestSupport::MessageOf;

TMemberBytes Text(const std::string& s) { return TMemberBytes(s.begin(), s.end()); }

// Open hands back a raw stream that the caller owns; the unique_ptr deletes it on return and also
// when ReadBuffer throws.
std::string ReadMember(TArchive& archive, const std::string& name) {
    std::unique_ptr<TCryptoStream> s(archive.Open(name));
    std::string out(size_t(s->GetSize()), '\0');
    s->ReadBuffer(out.data(), int64_t(out.size()));
    return out;
}

std::vector<std::string> Listed(const TArchive& archive) {
    std::vector<std::string> names;
    for (int i = 0; i < archive.FileCount(); ++i) names.push_back(archive.GetFileName(i));
    return names;
}

// A data folder in a fresh temporary folder; DataPath points at it for the test's length.
class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override { DataPath = dir.Path(); }
    // DataPath is global and would otherwise keep naming a folder that goes away with the fixture.
    void TearDown() override { DataPath.clear(); }

    // A plain ".dat" image with hand-made entries, scrambled as the game reads it.
    void WriteRawDat(const std::string& name, int32_t count, const std::vector<TArchive::TFileEntry>& entries,
                     const TMemberBytes& data, uint32_t signature = DatSignature) {
        // Count and entries are written as given, unsorted and unchecked, so a test can make them
        // disagree. The header takes 4 + 4 + 8 = 16 bytes and an entry 4 + 4 + 32 = 40.
        Platform::MemoryStream image;
        image.WriteValue<uint32_t>(signature);
        image.WriteValue<int32_t>(count);
        image.WriteValue<uint64_t>(0);
        for (const auto& e : entries) {
            image.WriteValue<int32_t>(e.Offset);
            image.WriteValue<int32_t>(e.Size);
            image.WriteBuffer(e.Name, DatNameSize);
        }
        image.WriteBuffer(data.data(), int64_t(data.size()));
        WriteLooseFile(dir / name, image.Bytes());
    }

    TestSupport::TempFolder dir;
};

// The offset counts from the data start, not from the start of the file. A longer name is cut to
// 31 characters, so the field keeps its NUL.
TArchive::TFileEntry Entry(int32_t offset, int32_t size, const char* name) {
    TArchive::TFileEntry e{offset, size, {}};
    Base::BoundedStrCopy(e.Name, name, DatNameSize);
    return e;
}

}  // namespace

TEST_F(ArchiveTest, DatModeReadsMembersByNameWithoutRegardToCase) {
    std::string longName(31, 'n');
    WriteDatArchive(dir / "globals.dat",
                    {{"units.txt", Text("UNITS")}, {"default.txt", Text("DEFAULT")}, {longName, Text("LONG")}});
    TArchive a("globals");
    EXPECT_EQ(a.Mode(), TArchive::ModeDat);
    EXPECT_EQ(a.Path(), dir / "globals.dat");
    EXPECT_EQ(a.DataStart(), 16 + 3 * 40);
    EXPECT_EQ(Listed(a), (std::vector<std::string>{"default.txt", longName, "units.txt"}));
    EXPECT_EQ(ReadMember(a, "UNITS.TXT"), "UNITS");
    EXPECT_EQ(ReadMember(a, "default.txt"), "DEFAULT");
    // A longer request opens the member stored under its first 31 characters.
    EXPECT_EQ(ReadMember(a, longName + "123456789"), "LONG");
    EXPECT_EQ(MessageOf<Platform::EFOpenError>([&] { a.Open("missing.txt"); }), "File not found in archive.");
}

// In "xyzUV" a takes 3 bytes from offset 0 and b takes 2 from offset 3. The table stores b before
// a, so lookup must not rely on the stored order.
TEST_F(ArchiveTest, MemberOffsetsCountFromTheDataStart) {
    WriteRawDat("g.dat", 2, {Entry(3, 2, "b"), Entry(0, 3, "a")}, Text("xyzUV"));
    TArchive a("g");
    EXPECT_EQ(ReadMember(a, "a"), "xyz");
    EXPECT_EQ(ReadMember(a, "b"), "UV");
    WriteRawDat("empty.dat", 0, {}, {});
    TArchive e("empty");
    EXPECT_EQ(e.FileCount(), 0);
    EXPECT_EQ(e.DataStart(), 16);
}

// Units.TXT replaces the packed content, yet the list keeps the member's spelling, units.txt, and
// gains no second entry. The subfolder is not listed.
TEST_F(ArchiveTest, LooseFilesOverrideMembersAndJoinTheList) {
    WriteDatArchive(dir / "globals.dat", {{"units.txt", Text("packed")}, {"spells.txt", Text("packed spells")}});
    dir.MakeFolder("globals");
    WriteLooseFile(dir / "globals/Units.TXT", Text("loose"));
    WriteLooseFile(dir / "globals/extra.txt", Text("extra"));
    dir.MakeFolder("globals/sub");
    TArchive a("globals");
    EXPECT_EQ(a.Mode(), TArchive::ModeDat);
    EXPECT_EQ(Listed(a), (std::vector<std::string>{"extra.txt", "spells.txt", "units.txt"}));
    EXPECT_EQ(ReadMember(a, "units.txt"), "loose");
    EXPECT_EQ(ReadMember(a, "EXTRA.txt"), "extra");
    EXPECT_EQ(ReadMember(a, "spells.txt"), "packed spells");
    // A listed loose file deleted since must not reach the ".dat" range opener.
    std::remove((dir / "globals/extra.txt").c_str());
    EXPECT_EQ(MessageOf<Platform::EFOpenError>([&] { a.Open("extra.txt"); }), "File not found in archive.");
    int index;
    // The name is still in the archive's list, and OpenEntry takes an index instead of a name, so
    // it has to refuse the entry by itself.
    ASSERT_TRUE(a.Files().Find(Entry(0, 0, "extra.txt"), index, CompareFileEntries));
    EXPECT_THROW(a.OpenEntry(index), Platform::EFOpenError);
}

// The order fits letters compared as upper case: '_' (0x5F) follows 'Z' (0x5A) but would precede
// 'z' (0x7A), so _x.scn comes last.
TEST_F(ArchiveTest, FolderModeListsItsFilesSorted) {
    WriteFolderArchive(dir / "scenario/", {{"Zz.scn", Text("z")}, {"_x.scn", Text("x")}, {"map1.scn", Text("m")}});
    dir.MakeFolder("scenario/folder");
    TArchive a("scenario");
    EXPECT_EQ(a.Mode(), TArchive::ModeFolder);
    EXPECT_EQ(Listed(a), (std::vector<std::string>{"map1.scn", "Zz.scn", "_x.scn"}));
    EXPECT_EQ(ReadMember(a, "MAP1.SCN"), "m");
    EXPECT_EQ(MessageOf<Platform::EFOpenError>([&] { a.Open("none.scn"); }),
              "Cannot open file " + dir.Path() + "scenario/none.scn");
    EXPECT_THROW(a.Open("folder"), Platform::EFOpenError);
}

TEST_F(ArchiveTest, MissingArchivesAndUnsafeNamesAreRefused) {
    EXPECT_EQ(MessageOf<Platform::EStreamError>([] { TArchive("globals"); }), "Archive 'globals' not found.");
    EXPECT_EQ(MessageOf<Platform::EStreamError>([] { TArchive("globals", TArchive::ModeFolder); }),
              "Archive 'globals' not found.");
    dir.MakeFolder("sounds");
    dir.WriteText("secret.txt", "outside");
    WriteLooseFile(dir / "sounds/ok.bin", Text("ok"));
    TArchive a("sounds");
    // secret.txt does exist beside the sounds folder, so "../secret.txt" would reach a real file
    // if it were simply appended to the path; the name has to be refused for its form.
    for (const char* bad : {"", "../secret.txt", "..", "sub/ok.bin", "a\\b"})
        EXPECT_THROW(a.Open(bad), Platform::EFOpenError) << bad;
    EXPECT_EQ(ReadMember(a, "ok.bin"), "ok");
}

// The constructor reads the table, so damage there stops the whole archive, while a bad member
// range shows up only in Open. A count of 2 needs 2 * 40 = 80 bytes of table, but only 40 + 30 =
// 70 follow the header.
TEST_F(ArchiveTest, DamagedTablesRaiseInvalidData) {
    struct Case {
        const char* what;
        int32_t count;
        std::vector<TArchive::TFileEntry> entries;
        size_t dataSize;
        uint32_t signature;
    } cases[] = {
        {"signature", 0, {}, 0, 0x41544145},
        {"negative count", -1, {}, 0, DatSignature},
        {"count beyond the file", 0x7FFFFFFF, {Entry(0, 0, "a")}, 0, DatSignature},
        {"count one beyond the table", 2, {Entry(0, 0, "a")}, 30, DatSignature},
    };
    for (const auto& c : cases) {
        WriteRawDat("bad.dat", c.count, c.entries, TMemberBytes(c.dataSize, 0), c.signature);
        EXPECT_EQ(MessageOf<EInvalidData>([] { TArchive("bad"); }), "Invalid data.") << c.what;
    }
    TArchive::TFileEntry unterminated = Entry(0, 0, "");
    // Entry has already put a NUL into the name, so the whole field is overwritten to leave none.
    std::memset(unterminated.Name, 'a', DatNameSize);
    WriteRawDat("bad.dat", 1, {unterminated}, {});
    EXPECT_THROW(TArchive("bad"), EInvalidData);
    // The file ends before the count, so the short read raises EReadError instead of EInvalidData.
    WriteLooseFile(dir / "bad.dat", Text("DATA"));
    EXPECT_THROW(TArchive("bad"), Platform::EReadError);
}

// The 4 data bytes start at 16 + 2 * 40 = 96. Offset 2 with size 3 ends at 5, past them. Offset -2
// would land on byte 94, inside the table, so it must be refused although the file has that byte.
// 96 + 0x7FFFFFF0 exceeds int32, so a 32-bit sum would turn negative and could seem in range.
TEST_F(ArchiveTest, AMemberWhoseRangeLeavesTheFileFailsAloneWhenOpened) {
    struct Case {
        const char* what;
        TArchive::TFileEntry bad;
        const char* message;
    } cases[] = {
        {"range past the end", Entry(2, 3, "bad"), "Invalid size of substream."},
        {"negative size", Entry(0, -2, "bad"), "Invalid size of substream."},
        {"negative offset", Entry(-2, 1, "bad"), "Invalid offset of substream."},
        {"offset past the end", Entry(0x7FFFFFF0, 1, "bad"), "Invalid offset of substream."},
        {"range wrapping int32", Entry(1, 0x7FFFFFF0, "bad"), "Invalid size of substream."},
    };
    for (const auto& c : cases) {
        WriteRawDat("g.dat", 2, {c.bad, Entry(0, 4, "good")}, Text("good"));
        TArchive a("g");
        EXPECT_EQ(Listed(a), (std::vector<std::string>{"bad", "good"})) << c.what;
        EXPECT_EQ(MessageOf<Platform::EStreamError>([&] { a.Open("bad"); }), c.message) << c.what;
        EXPECT_EQ(ReadMember(a, "good"), "good") << c.what;
    }
}

TEST_F(ArchiveTest, AFolderOfManyLooseFilesListsEachNameOnce) {
    // Half of the loose files are also members, under other letter cases.
    TMemberList members;
    for (int i = 0; i < 2000; i += 2) members.push_back({"FILE" + std::to_string(i) + ".BIN", Text("packed")});
    WriteDatArchive(dir / "sounds.dat", members);
    dir.MakeFolder("sounds");
    for (int i = 0; i < 2000; ++i) WriteLooseFile(dir / ("sounds/file" + std::to_string(i) + ".bin"), Text("loose"));
    TArchive a("sounds");
    ASSERT_EQ(a.FileCount(), 2000);
    // Strict order between neighbours proves both sorting and uniqueness, since names that differ
    // only in case compare equal.
    for (int i = 1; i < a.FileCount(); ++i)
        EXPECT_LT(CompareFileEntries(a.Files()[i - 1], a.Files()[i]), 0) << a.GetFileName(i);
    EXPECT_EQ(ReadMember(a, "file1998.bin"), "loose");
}

TEST_F(ArchiveTest, LoadFromArchiveClosesTheStreamAlsoOnFailure) {
    struct TRecord : TDataObject {};
    WriteDatArchive(dir / "globals.dat", {{"rec.bin", {7, 0, 0, 0}}, {"short.bin", {1}}});
    TArchive a("globals");
    TRecord r;
    r.LoadFromArchive(a, "rec.bin");
    EXPECT_EQ(r.ID, 7);
    EXPECT_THROW(r.LoadFromArchive(a, "short.bin"), Platform::EReadError);
}

// A name of 32 characters leaves no room for the terminator in its field, and two names equal but
// for case could not be told apart by a lookup.
TEST(ArchiveWriter, RefusesNamesTheReaderCouldNotOpen) {
    for (TMemberList bad : {TMemberList{{"", {}}}, TMemberList{{std::string(32, 'a'), {}}},
                            TMemberList{{"a/b", {}}}, TMemberList{{"A.txt", {}}, {"a.TXT", {}}}})
        EXPECT_THROW(BuildDatImage(bad), EInvalidData);
    TMemberBytes image = BuildDatImage({{"b", {1, 2}}, {"A", {3}}});
    // Header, two entries and 3 data bytes make 99. Byte 96 is the first data byte and holds 3, so
    // A's data is laid out ahead of b's although b was passed first.
    EXPECT_EQ(image.size(), 16u + 80u + 3u);
    EXPECT_EQ(image[16 + 8], 'A');  // the table is sorted
    EXPECT_EQ(image[96], 3);
}

TEST(DataPath, FollowsDataIniBesideTheProgram) {
    TestSupport::TempFolder dir;
    std::string saved = Base::ProgramFolder;
    Base::ProgramFolder = dir.Path();
    // Section and key ignore case, quotes and blanks around the value are dropped, backslashes
    // become slashes and a missing closing slash is added. A relative value is placed below
    // ProgramFolder; no file, an empty value or a foreign section gives ProgramFolder itself.
    struct Case {
        const char* ini;  // nullptr: no data.ini
        std::string expected;
    } cases[] = {
        {nullptr, dir.Path()},
        {"[Main]\r\nDataPath=Data\r\n", dir.Path() + "Data/"},
        {"[main]\r\ndatapath = \"/games/data\"\r\n", "/games/data/"},
        {"[Main]\r\nDataPath=\\games\\data\\\r\n", "/games/data/"},
        {"[Main]\r\nDataPath=sub\\data\r\n", dir.Path() + "sub/data/"},
        {"[Main]\r\nDataPath=\r\n", dir.Path()},
        {"[Other]\r\nDataPath=x\r\n", dir.Path()},
    };
    for (const auto& c : cases) {
        // Without this a case could read the file left by the one before.
        std::remove((dir / "data.ini").c_str());
        if (c.ini) dir.WriteText("data.ini", c.ini);
        InitDataPath();
        EXPECT_EQ(DataPath, c.expected) << (c.ini ? c.ini : "no data.ini");
    }
    Base::ProgramFolder = saved;
    DataPath.clear();
}

TEST(DataPath, RelativePaths) {
    EXPECT_TRUE(IsRelativePath(""));
    EXPECT_TRUE(IsRelativePath("D"));
    EXPECT_TRUE(IsRelativePath("Data"));
    EXPECT_FALSE(IsRelativePath("/x"));
    EXPECT_FALSE(IsRelativePath("\\x"));
}
