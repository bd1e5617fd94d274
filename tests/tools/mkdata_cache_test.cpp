// The data tool's cache of the collected sample data: a set kept under its key comes back whole,
// a changed input or a damaged file is a miss, never a wrong set.
#include "../../tools/mkdata/data_cache.cpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "common/temp_folder.h"

namespace MkData {
// The faces folder the key covers; the test gives it an empty one.
std::string TrueTypeFolder() {
    // Static, so that each call returns the same path; a new folder on each call would change what
    // the key is taken from.
    static TestSupport::TempFolder faces;
    return faces.Path();
}
}  // namespace MkData

namespace {

using MkData::DataCache;
using MkData::DataSet;

// Gives each test a cache folder and a source folder of its own. The cache folder is passed
// through the environment, so it has to be set before a DataCache is made.
class MkdataCache : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.MakeFolder("cache");
        dir_.MakeFolder("source");
        dir_.WriteText("source/rules.txt", "42\r\n");
        ::setenv("THORNVALE_MKDATA_CACHE", (dir_ / "cache").c_str(), 1);
        source_.sourceDir = dir_ / "source/";
    }
    // The environment belongs to the whole process, so the setting must not outlive the test.
    void TearDown() override { ::unsetenv("THORNVALE_MKDATA_CACHE"); }

    static DataSet Sample() {
        DataSet s;
        s.AddMember("graphics", "units.gfl", {1, 2, 3, 4, 5});
        // A member without bytes has to survive the round trip too.
        s.AddMember("graphics", "empty.gfl", {});
        s.AddMember("globals", "rules.txt", {'4', '2'});
        s.AddLoose("Video/intro.avi", {9, 8, 7});
        return s;
    }
    // Finds the stored set by its extension, since its name is not known here. The result is empty
    // when nothing was stored.
    std::string SetFile() {
        for (const auto& e : std::filesystem::directory_iterator(dir_ / "cache"))
            if (e.path().extension() == ".set") return e.path().string();
        return {};
    }

    TestSupport::TempFolder dir_;
    DataSet source_;
};

TEST_F(MkdataCache, AStoredSetComesBackWholeAndAnotherSourceMisses) {
    {
        DataCache cache(source_);
        ASSERT_TRUE(cache.Enabled());
        DataSet empty = source_;
        EXPECT_FALSE(cache.Load(empty));
        cache.Store(Sample());
    }
    DataSet loaded = source_;
    // A second cache object, so the set has to come from the disk and not from the memory of the
    // one that stored it.
    DataCache cache(source_);
    ASSERT_TRUE(cache.Load(loaded));
    EXPECT_EQ(loaded.archives, Sample().archives);
    EXPECT_EQ(loaded.looseFiles, Sample().looseFiles);

    // A changed table is another key.
    dir_.WriteText("source/rules.txt", "43\r\n");
    DataSet changed = source_;
    // Made after the table was rewritten: Store is given only the sample set, so the key has to
    // come from the source passed here.
    DataCache other(source_);
    EXPECT_FALSE(other.Load(changed));
}

TEST_F(MkdataCache, ADamagedFileIsAMiss) {
    // The second tail gives its length of 16 explicitly, because a string built from the bare
    // literal would end at the first zero byte.
    struct Case {
        const char* what;
        size_t keep;        // bytes of the good file kept
        std::string tail;   // then these
    } cases[] = {
        {"cut short", 30, ""},
        {"a size past the end", 12, std::string("\x08\x00\x00\x00graphics\xFF\xFF\xFF\x7F", 16)},
        {"bytes after the last file", std::string::npos, "x"},
    };
    for (const Case& c : cases) {
        {
            DataCache cache(source_);
            DataSet probe = source_;
            // The result is left unchecked, since from the second case on the damaged file of the
            // case before is still there. Store then puts a whole set in its place.
            cache.Load(probe);
            cache.Store(Sample());
        }
        const std::string file = SetFile();
        ASSERT_FALSE(file.empty());
        std::string bytes;
        {
            std::ifstream in(file, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        // The smaller of the two sizes is taken because resize would lengthen a shorter file with
        // zeros.
        if (c.keep != std::string::npos) bytes.resize(std::min(bytes.size(), c.keep));
        bytes += c.tail;
        // The temporary stream is closed at the end of this statement, so the bytes are on file
        // before the cache reads them.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        DataSet loaded = source_;
        DataCache cache(source_);
        EXPECT_FALSE(cache.Load(loaded)) << c.what;
        // A miss must not leave behind the members read before the damage was met.
        EXPECT_TRUE(loaded.archives.empty()) << c.what;
    }
}

TEST_F(MkdataCache, OffMeansNoCache) {
    ::setenv("THORNVALE_MKDATA_CACHE", "off", 1);
    DataCache cache(source_);
    EXPECT_FALSE(cache.Enabled());
    DataSet s = source_;
    EXPECT_FALSE(cache.Load(s));
}

}  // namespace
