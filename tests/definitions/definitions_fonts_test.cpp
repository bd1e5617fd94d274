// Shared fonts: one object per description, counted by its holders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/error_message.h"
#include "engine/font.h"
#include "definitions/font_descriptions.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

using namespace Data2;

namespace {

using TestSupport::MessageOf;

// Takes any text, including bytes above 127, and copies it into the stream's vector, so a
// temporary string may be passed.
Platform::MemoryStream Table(const std::string& text) {
    return Platform::MemoryStream(std::vector<uint8_t>(text.begin(), text.end()));
}

// A table of three fonts whose loader notes what it loads; "broken.fnt" fails to load.
struct Fonts {
    // Declared before the table because the loader writes into it: members are built in this order
    // and destroyed in reverse, so the list outlives the loader that holds this.
    std::vector<std::string> loaded;
    TFontTable table{[this](Gfx::TFont& font, const char* name) {
        loaded.push_back(name);
        // The name is noted before the throw, so failed attempts are counted in loaded as well.
        if (std::string(name) == "broken.fnt") throw Platform::EReadError();
        font.CellWidth = 7;
    }};
    Fonts() {
        // The IDs are out of numeric order, so an index cannot pass for an ID: 27 sits at index 1
        // and 9 at index 2.
        auto s = Table("3\r\n3 font03.fnt\r\n27 \"font 27.fnt\"\r\n9 broken.fnt\r\n");
        ReadFontTable(s, table.Descriptions());
    }
    // Takes only IDs that are in the table; for others IndexOfFont gives -1, which is no valid
    // index.
    const TFontDescription& Of(int32_t id) { return table.Descriptions()[table.IndexOfFont(id)]; }
};

}  // namespace

TEST(FontTable, ReadsIDsAndFileNames) {
    Fonts f;
    ASSERT_EQ(f.table.Descriptions().Count(), 3);
    EXPECT_EQ(f.table.Descriptions()[1].ID, 27);
    EXPECT_STREQ(f.table.Descriptions()[1].FileName, "font 27.fnt");
    EXPECT_EQ(f.table.Descriptions()[1].ReferenceCount, 0);
    EXPECT_EQ(f.table.Descriptions()[1].Font, nullptr);
    EXPECT_EQ(f.table.IndexOfFont(9), 2);
    EXPECT_EQ(f.table.IndexOfFont(4), -1);

    // The stream ends after the count, so this message, and not a read error, shows that the count
    // itself was refused.
    auto negative = Table("-1\r\n");
    EXPECT_EQ(MessageOf([&] { ReadFontTable(negative, f.table.Descriptions()); }), "Invalid data.");
    auto tooLong = Table("1\r\n3 " + std::string(128, 'f') + "\r\n");
    EXPECT_EQ(MessageOf([&] { ReadFontTable(tooLong, f.table.Descriptions()); }), "Invalid data.");
}

TEST(FontTable, AcquiringTwiceSharesOneFontUntilBothRelease) {
    Fonts f;
    Gfx::TFont* a = f.table.AcquireFont(27);
    Gfx::TFont* b = f.table.AcquireFont(27);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->CellWidth, 7);
    EXPECT_EQ(f.Of(27).ReferenceCount, 2);
    EXPECT_EQ(f.loaded, std::vector<std::string>{"font 27.fnt"});
    EXPECT_EQ(f.table.IndexOfLoadedFont(a), 1);

    // ReleaseFont returns the holders left, 2 - 1 = 1, and nulls the caller's pointer even though
    // the font lives on for b.
    EXPECT_EQ(f.table.ReleaseFont(a), 1);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(f.Of(27).Font, b);
    EXPECT_EQ(f.table.ReleaseFont(b), 0);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(f.Of(27).Font, nullptr);
    // A third release through the nulled pointer changes nothing.
    EXPECT_EQ(f.table.ReleaseFont(b), 0);
    EXPECT_EQ(f.Of(27).ReferenceCount, 0);

    // The next holder loads it afresh.
    Gfx::TFont* c = f.table.AcquireFont(27);
    // One load for the first two holders together and one after the count had dropped to 0.
    EXPECT_EQ(f.loaded.size(), 2u);
    f.table.ReleaseFont(c);
}

TEST(FontTable, UnknownIDsAndForeignPointersAreRefused) {
    Fonts f;
    EXPECT_EQ(MessageOf([&] { f.table.AcquireFont(4); }), "Font description with ID = 4 not found!");
    Gfx::TFont foreign;
    Gfx::TFont* p = &foreign;
    EXPECT_EQ(MessageOf([&] { f.table.ReleaseFont(p); }), "Font description with given pointer not found!");
    // A refused release leaves the caller's pointer as it was.
    EXPECT_EQ(p, &foreign);
}

TEST(FontTable, AFontThatFailsToLoadLeavesItsDescriptionClean) {
    Fonts f;
    EXPECT_EQ(MessageOf([&] { f.table.AcquireFont(9); }), "Stream read error");
    EXPECT_EQ(f.Of(9).ReferenceCount, 0);
    EXPECT_EQ(f.Of(9).Font, nullptr);
    EXPECT_EQ(MessageOf([&] { f.table.AcquireFont(9); }), "Stream read error");
    // Both attempts reached the loader, so a failure is not remembered as a loaded font.
    EXPECT_EQ(f.loaded.size(), 2u);
    // Nothing half-loaded can be matched by pointer: a null release stays a no-op.
    Gfx::TFont* none = nullptr;
    EXPECT_EQ(f.table.ReleaseFont(none), 0);
}

TEST(FontTable, DeleteAllFreesFontsStillHeld) {
    Fonts f;
    f.table.AcquireFont(3);
    f.table.AcquireFont(3);
    // Two holds are outstanding here; the count goes from 2 to 0 without a ReleaseFont call.
    f.table.DeleteAll();
    EXPECT_EQ(f.Of(3).ReferenceCount, 0);
    EXPECT_EQ(f.Of(3).Font, nullptr);
}
