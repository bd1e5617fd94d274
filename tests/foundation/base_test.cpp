/*
 * Checks the base helpers at their edges: bounded string writes, file name handling, binary digit
 * parsing, file enumeration, library loading and program start-up. The tests call the functions
 * directly and are independent of one another, except that InitProgramPath and DoneProgramPath
 * form a pair around the global ProgramFolder. Where a function reports failure by an exception,
 * the message text is often checked too, so rewording a message breaks tests here.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

#include "common/temp_folder.h"
#include "foundation/base.h"
#include "platform/paths.h"

using namespace Base;

// The 'x' fill exposes bytes that were not written. Size 0 must leave the field alone, and size 1
// has room for the terminator only.
TEST(BoundedStrCopy, CutsZeroFillsAndTerminates) {
    char field[6];
    std::memset(field, 'x', sizeof field);
    BoundedStrCopy(field, "abc", 0);
    EXPECT_EQ(field[0], 'x');
    BoundedStrCopy(field, "abc", 1);
    EXPECT_EQ(field[0], 0);
    BoundedStrCopy(field, "ab", 6);
    // memcmp looks at the whole field; a string comparison would stop at the first NUL and miss a
    // tail that was not zeroed.
    EXPECT_EQ(0, std::memcmp(field, "ab\0\0\0\0", 6));
    BoundedStrCopy(field, "abcde", 6);
    EXPECT_STREQ(field, "abcde");
    BoundedStrCopy(field, "abcdef", 6);
    EXPECT_STREQ(field, "abcde");
}

TEST(BoundedSprintf, CutsAndTerminates) {
    char field[5];
    std::memset(field, 'x', sizeof field);
    BoundedSprintf(field, 0, "%d", 1);
    EXPECT_EQ(field[0], 'x');
    // The full text would be "03save"; five bytes hold four characters and the terminator.
    BoundedSprintf(field, sizeof field, "%.2d%s", 3, "save");
    EXPECT_STREQ(field, "03sa");
    BoundedSprintf(field, sizeof field, "%d", 7);
    EXPECT_STREQ(field, "7");
}

// Only the last extension is dropped. The separator added is '/', it is not doubled, and an empty
// path stays empty instead of turning into the root folder.
TEST(FileNames, TitleAndTrailingSeparator) {
    EXPECT_EQ(ExtractFileTitle("Save/game1.sav"), "game1");
    EXPECT_EQ(ExtractFileTitle("a.b.c"), "a.b");
    EXPECT_EQ(ExtractFileTitle("/x/noext"), "noext");
    std::string p = "/games";
    AddTrailingBackslash(p);
    EXPECT_EQ(p, "/games/");
    AddTrailingBackslash(p);
    EXPECT_EQ(p, "/games/");
    std::string empty;
    AddTrailingBackslash(empty);
    EXPECT_EQ(empty, "");
}

TEST(StrToBitSet, LastDigitIsBitZero) {
    EXPECT_EQ(StrToBitSet("101"), 5u);
    EXPECT_EQ(StrToBitSet("0"), 0u);
    EXPECT_EQ(StrToBitSet("1" + std::string(63, '0')), 1ull << 63);
    EXPECT_EQ(StrToBitSet("1" + std::string(64, '0')), 0u);  // the 65th digit adds nothing
    EXPECT_EQ(StrToBitSet(std::string(64, '1')), ~0ull);
    for (const char* bad : {"", "12", "1 0", "x"}) {
        try {
            StrToBitSet(bad);
            // ADD_FAILURE records the miss and lets the loop go on to the remaining inputs, where
            // FAIL would leave the test.
            ADD_FAILURE() << bad;
        } catch (const Platform::EConvertError& e) {
            EXPECT_EQ(e.Message(), std::string("'") + bad + "' is not a valid binary value.");
        }
    }
}

TEST(HasNulWithin, LooksAtTheFirstNBytesOnly) {
    const char field[4] = {'a', 'b', 'c', 0};
    EXPECT_TRUE(HasNulWithin(field, 4));
    EXPECT_FALSE(HasNulWithin(field, 3));
}

// The pattern ignores case, so *.sav also finds Two.SAV, and sub.sav is skipped although its name
// matches. Two.SAV comes first because 'T' (0x54) sorts before 'o' (0x6F) by byte value.
TEST(EnumFiles, ReportsFilesButNotFolders) {
    TestSupport::TempFolder dir;
    dir.WriteText("one.sav", "1");
    dir.WriteText("Two.SAV", "2");
    dir.WriteText("three.txt", "3");
    dir.MakeFolder("sub.sav");
    std::vector<std::string> paths;
    int n = EnumFiles(dir / "*.sav",
                      [&](const std::string& path, const Platform::FileInfo& info, void* user) {
                          EXPECT_EQ(user, &paths);
                          EXPECT_FALSE(info.IsFolder);
                          paths.push_back(path);
                      },
                      &paths);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(paths, (std::vector<std::string>{dir / "Two.SAV", dir / "one.sav"}));
    EXPECT_EQ(EnumFiles(dir / "*.*", [](auto&, auto&, void*) {}, nullptr), 3);
    EXPECT_EQ(EnumFiles(dir / "missing/*.*", [](auto&, auto&, void*) {}, nullptr), 0);
    // An exception from the callback has to pass through EnumFiles to the caller.
    EXPECT_THROW(EnumFiles(dir / "*.*", [](auto&, auto&, void*) { throw std::runtime_error("stop"); }, nullptr),
                 std::runtime_error);
}

TEST(DynamicLibrary, FailuresCarryTheirMessages) {
    try {
        LoadDynamicLibrary("libnothing-such.so");
        FAIL();
    } catch (const Platform::Exception& e) {
        // rfind with position 0 tests for a prefix. The text inside the parentheses is left open,
        // apart from the final full stop.
        EXPECT_EQ(e.Message().rfind("Load library 'libnothing-such.so' failed (", 0), 0u) << e.Message();
        EXPECT_EQ(e.Message().back(), '.');
    }
    Platform::LibraryHandle libm = LoadDynamicLibrary("libm.so.6");
    EXPECT_NE(GetLibraryFunction(libm, "cos"), nullptr);
    try {
        GetLibraryFunction(libm, "no_such_function");
        FAIL();
    } catch (const Platform::Exception& e) {
        EXPECT_EQ(e.Message().rfind("Function 'no_such_function' not found in library (", 0), 0u) << e.Message();
    }
    FreeDynamicLibrary(libm);
    // A null handle must be accepted without an exception.
    FreeDynamicLibrary(nullptr);
}

TEST(InitProgramPath, SetsTheProgramFolderAndRaisesOnExhaustedHeap) {
    InitProgramPath();
    EXPECT_EQ(ProgramFolder, Platform::GetProgramFolder());
    // Calling the installed handler is what a failed allocation does (a real failure would trip
    // the sanitizers' own allocation checks).
    std::new_handler handler = std::get_new_handler();
    ASSERT_NE(handler, nullptr);
    EXPECT_THROW(handler(), Platform::EOutOfMemory);
    // DoneProgramPath undoes the folder set above, leaving ProgramFolder empty again.
    DoneProgramPath();
    EXPECT_TRUE(ProgramFolder.empty());
}
