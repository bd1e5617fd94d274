/*
 * Runs the mkdata tool as a separate process and checks what it leaves on disk. One test packs the
 * same folder as a single archive and as a loose folder, reads both through TArchive and unpacks
 * the archive again; the other looks at the data.ini that the "all" command writes. The tool's
 * exit status is the only thing taken from the process itself, since its output is thrown away.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "common/temp_folder.h"
#include "platform/paths.h"
#include "foundation/archive.h"
#include "platform/stream.h"

namespace {

std::string Tool() {
    // A variable that is unset or set to nothing falls back to the tool in the build folder.
    const char* env = std::getenv("THORNVALE_MKDATA");
    return env && *env ? env : THORNVALE_BINARY_DIR "/tools/mkdata/mkdata";
}

int Mkdata(const std::string& args) {
    // Returns the raw status of std::system, so callers compare it only with zero.
    return std::system(("'" + Tool() + "' " + args + " >/dev/null 2>&1").c_str());
}

std::string Member(Data::TArchive& archive, const std::string& name) {
    std::unique_ptr<Data::TCryptoStream> s(archive.Open(name));
    std::string out(size_t(s->GetSize()), '\0');
    s->ReadBuffer(out.data(), int64_t(out.size()));
    return out;
}

}  // namespace

TEST(MkdataArchives, PackedFoldersReadBackInBothFormsAndUnpack) {
    ASSERT_TRUE(Platform::FileExists(Tool())) << Tool();
    TestSupport::TempFolder dir;
    dir.MakeFolder("plain");
    dir.WriteText("plain/Default.txt", "units.txt\r\n");
    dir.WriteText("plain/units.txt", std::string(700, 'u'));
    // The / of the folder binds tighter than +, so each path is complete before it joins the
    // command.
    ASSERT_EQ(Mkdata("pack " + dir / "plain" + " " + dir / "out/globals.dat"), 0);
    ASSERT_EQ(Mkdata("pack --folder " + dir / "plain" + " " + dir / "loose/globals"), 0);

    for (const std::string& folder : {dir / "out/", dir / "loose/"}) {
        Data::DataPath = folder;
        Data::TArchive archive("globals");
        ASSERT_EQ(archive.FileCount(), 2) << folder;
        // The file was packed as Default.txt; asking in capitals shows that letter case does not
        // matter in either form.
        EXPECT_EQ(Member(archive, "DEFAULT.TXT"), "units.txt\r\n");
        EXPECT_EQ(Member(archive, "units.txt"), std::string(700, 'u'));
    }
    // The path is global and would otherwise still name this test's temporary folder in later
    // tests.
    Data::DataPath.clear();
    // Member bytes are scrambled with the archive's key, loose files with their own.
    EXPECT_NE(dir.ReadBytes("loose/globals/units.txt"), dir.ReadBytes("plain/units.txt"));

    ASSERT_EQ(Mkdata("unpack " + dir / "out/globals.dat" + " " + dir / "back"), 0);
    EXPECT_EQ(dir.ReadBytes("back/units.txt"), dir.ReadBytes("plain/units.txt"));
    EXPECT_EQ(dir.ReadBytes("back/Default.txt"), dir.ReadBytes("plain/Default.txt"));
    EXPECT_EQ(Mkdata("list " + dir / "out/globals.dat"), 0);
    EXPECT_NE(Mkdata("list " + dir / "out/missing.dat"), 0);
}

TEST(MkdataArchives, AllWritesADataIniThatPointsBesideIt) {
    TestSupport::TempFolder dir;
    ASSERT_EQ(Mkdata("all " + dir / "set"), 0);
    auto ini = dir.ReadBytes("set/data.ini");
    EXPECT_NE(std::string(ini.begin(), ini.end()).find("[Main]\r\nDataPath=.\r\n"), std::string::npos);
}
