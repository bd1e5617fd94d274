// The whole definition side of the sample set as the game loads it at start-up, checked against
// values written here by hand from the tables' meaning; and defective copies of the set, each
// with one fault, refused with the error the player would see.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "common/sample_data.h"
#include "common/error_message.h"
#include "common/headless_display.h"
#include "common/temp_folder.h"
#include "engine/font.h"
#include "engine/gfx_encode.h"
#include "engine/sprite.h"
#include "engine/sprite_list.h"
#include "foundation/archive.h"
#include "definitions/archive_set.h"
#include "foundation/archive_writer.h"
#include "definitions/global_data.h"
#include "definitions/main_data.h"
#include "platform/codepage.h"
#include "platform/display.h"

using namespace Data2;

namespace {

using TestSupport::MessageOf;

// One sample set for the whole file, written by the data tool.
struct SampleSet {
    // The static is built on the first call and shared by the tests after that. If the constructor
    // throws, the next call tries again, so each test that needs the set reports the failure.
    static SampleSet& Get() {
        static SampleSet set;
        return set;
    }
    // File names are appended to this directly, so the folder has to end in a separator.
    const std::string& Path() const { return TestSupport::SampleDataFolder(); }

private:
    SampleSet() {
        // The tool writes all four archives, even the scenario archive that nothing fills yet.
        if (!std::filesystem::exists(Path() + "scenario.dat"))
            throw std::runtime_error("mkdata all wrote no scenario archive");
    }
};

// Read in binary so that line ends stay as they are in the source and the search texts with a line
// feed match. A file that cannot be opened gives an empty string, which Replaced then reports as
// text not found.
std::string SourceText(const std::string& name) {
    std::ifstream in(std::string(THORNVALE_SOURCE_DIR) + "/data/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A table as the game reads it: code page 1250, CR LF.
std::vector<uint8_t> AsTable(const std::string& utf8) {
    // Converted first, then the line ends are widened, so "3\n" becomes the bytes 3, CR, LF. The
    // source must have bare line feeds: a CR already there would be doubled.
    std::string cp = Platform::Utf8ToCp1250(utf8);
    std::vector<uint8_t> out;
    for (char c : cp) {
        if (c == '\n') out.push_back('\r');
        out.push_back(uint8_t(c));
    }
    return out;
}

// Changes the first occurrence and leaves later ones alone, so the search text must be long enough
// to hit the right place. It throws when the text is missing; otherwise an edit of the source
// tables could turn a defect test into a test of an intact set.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    if (at == std::string::npos) throw std::runtime_error("fixture text not found: " + from);
    return text.replace(at, from.size(), to);
}

// Opens the archives of the sample set and removes loose overrides afterwards.
class Loaded {
public:
    Loaded() {
        // The path must be set before OpenArchives, which looks for the archives there.
        Data::DataPath = SampleSet::Get().Path();
        OpenArchives();
    }
    ~Loaded() {
        // Released in the reverse of the order in which the tests create them. This also runs
        // after a creation that failed, when GlobalData or MainData is null.
        FreeGlobalData();
        FreeMainData();
        CloseArchives();
        // Without this an override written for one test would still be in force for the next.
        std::filesystem::remove_all(SampleSet::Get().Path() + "globals");
    }
};

// A loose file in the globals folder overrides the member of the same name; write it before the
// archives are opened.
void Override(const std::string& name, const std::string& utf8) {
    std::filesystem::create_directories(SampleSet::Get().Path() + "globals");
    Data::WriteLooseFile(SampleSet::Get().Path() + "globals/" + name, AsTable(utf8));
}

}  // namespace

TEST(SampleSet, LoadsOnTheWorkerAndHoldsWhatTheTablesSay) {
    Loaded loaded;
    // Every test here that needs the definitions creates the main data before them.
    CreateMainData();
    CreateGlobalDataOnWorker();
    ASSERT_NE(GlobalData, nullptr);
    const TGlobalData& g = *GlobalData;
    EXPECT_EQ(SaveFolder, SampleSet::Get().Path() + "Save/");

    // Main data: every slot filled, the loading picture full screen, nine videos.
    for (int i = 0; i < kMenuSpriteSlots; ++i) EXPECT_NE(MainData->CursorSprites[i], nullptr) << i;
    EXPECT_EQ(MainData->CursorSprites[msLoadingPicture]->Width, 800);
    EXPECT_EQ(MainData->CursorSprites[msLoadingPicture]->Height, 600);
    EXPECT_STREQ(MainData->VideoNames[0], "intro1.avi");
    EXPECT_STREQ(MainData->VideoNames[8], "defeat4.avi");

    // Units: eight kinds, two of them heroes.
    ASSERT_EQ(g.UnitPrototypes.Count(), 8);
    const auto& knight = g.UnitPrototypes[0];
    EXPECT_EQ(knight.ID, 1);
    EXPECT_STREQ(knight.Name, "Rytier");
    EXPECT_EQ(knight.Stats.HitPoints.Base, 30);
    EXPECT_EQ(knight.Stats.Defence.Value, 7);
    EXPECT_EQ(knight.WeaponClass, 1);
    EXPECT_EQ(knight.ArmourClass, 3);
    EXPECT_NE(knight.FightCry, nullptr);
    // Set 8, entry 3 under the numbering 1100 + 10 * set + entry.
    EXPECT_EQ(knight.Sprites[GameData::ussFightMelee][3], 1183);
    int heroes = 0;
    // The flag counts as 0 or 1, so the sum is the number of heroes.
    for (const auto& u : g.UnitPrototypes) heroes += u.Hero;
    EXPECT_EQ(heroes, 2);
    const auto& vanda = g.UnitPrototypes[g.IndexOfUnitPrototype(8)];
    EXPECT_STREQ(vanda.Name, "Vanda z Brezovej");
    // The set has 64 members, and the combat spells, whose IDs start at 65, are entered less 64:
    // spell 120 is member 56.
    EXPECT_TRUE(vanda.Stats.LearnableSpells & GameData::SetBit(120 - 64));
    EXPECT_EQ(vanda.IdleAnimationMode, GameData::iamRandomStart);
    const auto& skeleton = g.UnitPrototypes[g.IndexOfUnitPrototype(5)];
    EXPECT_EQ(skeleton.UnitType, 4);
    // Names are kept in code page 1250 while this source is UTF-8, so the expected text is
    // converted before the bytes are compared.
    EXPECT_STREQ(g.UnitPrototypes[g.IndexOfUnitPrototype(7)].Name, Platform::Utf8ToCp1250("Boris Železný").c_str());

    // Spells: both categories, every level, every type.
    ASSERT_EQ(g.SpellPrototypes.Count(), 71);
    // Indexed by category, 1 or 2, so element 0 stays empty. Types are gathered for combat spells
    // alone.
    std::set<int> levels[3], types;
    for (const auto& s : g.SpellPrototypes) {
        levels[s.Category].insert(s.Level);
        if (s.Category == GameData::scCombat) types.insert(s.Type);
    }
    EXPECT_EQ(levels[1], (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(levels[2], (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(types, (std::set<int>{1, 2, 3}));
    const auto& lightning = g.SpellPrototypes[g.IndexOfSpellPrototype(14)];
    EXPECT_STREQ(lightning.Name, "Blesk");
    EXPECT_EQ(lightning.Level, 3);
    EXPECT_EQ(lightning.Targets, GameData::stgEnemies | GameData::stgNeutrals);
    EXPECT_EQ(g.SpellPrototypes[g.IndexOfSpellPrototype(33)].Params[9], 3);
    // 62 lies in the gap between the two ranges of spell numbers.
    EXPECT_EQ(g.IndexOfSpellPrototype(62), -1);

    // Skills with and without a duration.
    ASSERT_EQ(g.SkillPrototypes.Count(), 8);
    EXPECT_EQ(g.SkillPrototypes[g.IndexOfSkillPrototype(1)].Duration, 0);
    EXPECT_EQ(g.SkillPrototypes[g.IndexOfSkillPrototype(1)].PermanentChange.Attack.Base, 2);
    EXPECT_EQ(g.SkillPrototypes[g.IndexOfSkillPrototype(5)].Duration, 3);
    EXPECT_EQ(g.SkillPrototypes[g.IndexOfSkillPrototype(5)].TemporaryChange.HPRegenerate.Value, 4);

    // Rules and campaign.
    EXPECT_EQ(g.Rules.DefaultMorale(), 50);
    EXPECT_EQ(g.Rules.MaxMorale(), 100);
    EXPECT_LT(g.Rules.HeightStep1(), g.Rules.HeightStep2());
    EXPECT_LT(g.Rules.HeightStep2(), g.Rules.HeightStep3());
    EXPECT_EQ(g.Rules.AttackCost(), 4);
    EXPECT_EQ(g.Rules.DifficultyPercent(1), 100);
    EXPECT_EQ(g.Rules.InterfaceSoundVolume(), 100);
    ASSERT_EQ(g.Campaign.Count, 3);
    EXPECT_STREQ(g.Campaign.Names[0], "mission1.scn");

    // Interface: every position has its picture but the fog's black amid explored cells, which
    // would show nothing and is left out so that the map view draws nothing there; the badge
    // sheet fits its cells.
    for (int i = 0; i < kInterfaceSprites; ++i) {
        if (i == 1033) continue;
        ASSERT_NE(g.InterfaceSprites[i], nullptr) << i;
    }
    EXPECT_EQ(g.InterfaceSprites[1033], nullptr);
    EXPECT_TRUE(g.InterfaceSprites[522]->CoversWholly(0));  // the black amid cells never seen hides the shade
    EXPECT_EQ(g.BadgeCellWidth, 16);
    // The sheet is a grid of 3 by 5 cells, 3 * 16 = 48 pixels wide; a picture of another size
    // would not divide evenly into badges.
    EXPECT_EQ(g.InterfaceSprites[kBadgeSheet]->Width, 3 * g.BadgeCellWidth);
    EXPECT_EQ(g.InterfaceSprites[kBadgeSheet]->Height, 5 * g.BadgeCellHeight);
    EXPECT_EQ(g.InterfaceSprites[1092]->Width, 568);
    EXPECT_EQ(g.InterfaceSprites[1092]->Height, 456);
    EXPECT_EQ(g.WindowPictureIDs[8], 9);
    EXPECT_EQ(g.WindowPictureIDs[56], 57);

    // Sounds, weather and music.
    for (int i = 0; i < kInterfaceSounds; ++i) EXPECT_NE(g.Sounds[i], nullptr) << i;
    // Weapon 1 with armour 1 leads to sound 7 and weapon 4 with armour 3 to sound 18, the ends of
    // the hit sounds. A weapon class of 0 has no hit sound and gives null.
    EXPECT_EQ(g.HitSound(1, 1), g.Sounds[7]);
    EXPECT_EQ(g.HitSound(4, 3), g.Sounds[18]);
    EXPECT_EQ(g.HitSound(0, 1), nullptr);
    EXPECT_EQ(g.WeatherSounds[wtRain].SoundID, 31);
    EXPECT_EQ(g.WeatherSounds[wtRain].Volume, 60);
    EXPECT_EQ(g.MusicIDs[muCredits], 3);

    // The nine standard fonts are held once each.
    for (int i = 0; i < kStandardFonts; ++i) {
        ASSERT_NE(g.Fonts[i], nullptr);
        // A count of 1 means that start-up took each font once and nothing else holds it yet.
        EXPECT_EQ(GlobalData->FontTable().Descriptions()[g.IndexOfFont(kStandardFontIDs[i])].ReferenceCount, 1);
    }
}

TEST(SampleSet, WithADisplayBlendedPicturesAndSpellIconsMoveToVideoMemory) {
    TestSupport::HeadlessDisplay display;  // outlives the definitions, which release their surfaces first
    Loaded loaded;
    CreateMainData();
    CreateGlobalDataOnWorker();
    // A sprite has moved when its surface is in video memory and the system copy is gone: the flag
    // is set and the pixel data is empty, while PixelBytes still tells how large the data was.
    auto moved = [](const Gfx::TSprite* s) {
        return s->OnVideoMemory() && (s->Flags & Gfx::sfSystemCopyFreed) && s->Frames[0].PixelData.empty() &&
               s->Frames[0].PixelBytes != 0;
    };
    const Gfx::TSprite* marker = MainData->CursorSprites[msClickMarker];
    ASSERT_TRUE(marker->IsBlended());
    EXPECT_TRUE(moved(marker));
    // The default cursor is not moved, which shows that the move picks out sprites and does not
    // take the whole list.
    EXPECT_FALSE(MainData->CursorSprites[msDefaultCursor]->OnVideoMemory());

    const Gfx::TSprite* explored = GlobalData->InterfaceSprites[10];  // a blended fog tile
    ASSERT_TRUE(explored->IsBlended());
    EXPECT_TRUE(moved(explored));
    EXPECT_FALSE(GlobalData->InterfaceSprites[1034]->OnVideoMemory());  // a keyed camp stays
    EXPECT_FALSE(GlobalData->InterfaceSprites[1092]->OnVideoMemory());

    // 141 is the icon of spell 14. The test has not asked for it before, so finding it loaded
    // shows that start-up holds the spell icons.
    const Gfx::TSprite* icon = GlobalData->SpellSpriteList().TryGetLoaded(141);
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(moved(icon));
}

TEST(SampleSet, FontsAreSharedByReferenceCount) {
    Loaded loaded;
    CreateMainData();
    CreateGlobalData();
    TGlobalData& g = *GlobalData;
    // A reference into the table, so it shows each change of the count and of the font pointer
    // below.
    const auto& d = g.FontTable().Descriptions()[g.IndexOfFont(28)];
    // Font 28 has no holder after start-up, so two acquisitions bring its count to exactly 2.
    Gfx::TFont* a = g.AcquireFont(28);
    Gfx::TFont* b = g.AcquireFont(28);
    EXPECT_EQ(a, b);
    EXPECT_GT(a->CellHeight, 0);
    EXPECT_EQ(d.ReferenceCount, 2);
    EXPECT_EQ(g.ReleaseFont(a), 1);
    EXPECT_EQ(g.ReleaseFont(b), 0);
    EXPECT_EQ(d.Font, nullptr);
    // A standard font stays held by the definitions.
    Gfx::TFont* third = g.AcquireFont(3);
    EXPECT_EQ(third, g.Fonts[2]);
    // The count went from 1 to 2 with this acquisition, so 1 is left: the hold that start-up took.
    EXPECT_EQ(g.ReleaseFont(third), 1);
    // Gives back the holds on the standard fonts. The destructor of Loaded frees the definitions
    // afterwards, which has to work with the fonts already released.
    g.ReleaseFonts();
    for (const auto& f : g.FontTable().Descriptions()) EXPECT_EQ(f.ReferenceCount, 0);
}

struct SetDefect {
    const char* name;
    const char* file;
    const char* from;
    const char* to;
    const char* message;
};

class DefectiveSet : public testing::TestWithParam<SetDefect> {};

TEST_P(DefectiveSet, FailsWithTheLoadersMessage) {
    const SetDefect& d = GetParam();
    // Must come before Loaded, whose constructor opens the archives; a loose file written later
    // would be too late.
    Override(d.file, Replaced(SourceText(d.file), d.from, d.to));
    Loaded loaded;
    CreateMainData();
    // The fault arises on the worker, yet the exception has to reach the calling thread with its
    // message intact.
    EXPECT_EQ(MessageOf([] { CreateGlobalDataOnWorker(); }), d.message);
    // A failed load must not leave a half-filled object behind.
    EXPECT_EQ(GlobalData, nullptr);
}

// Kept at namespace scope because a case below stores the pointer from c_str(), which must stay
// valid until the tests have run. 80 characters are one more than a unit name can hold.
const std::string kLongName = "\"" + std::string(80, 'x') + "\"";
// Each search text must occur in its source file, or Replaced throws. In MissingFont the
// description moves from ID 27 to 31, so the request for standard font 27 finds nothing.
// ShortIndex takes one name out of the index, so the reader reaches its end while a name is still
// wanted.
INSTANTIATE_TEST_SUITE_P(
    Copies, DefectiveSet,
    testing::Values(
        SetDefect{"UnitNameOneByteTooLong", "units.txt", "\"Rytier\"", kLongName.c_str(), "Invalid data."},
        SetDefect{"MissingSoundID", "units.txt", "111 112 113", "999 112 113",
                  "Audio stream with given ID not found (999)."},
        SetDefect{"MissingInterfaceSprite", "interface_sprites.txt", "\n1 2 3 4 5", "\n99999 2 3 4 5",
                  "Sprite with given ID not found (99999)."},
        SetDefect{"MissingFont", "fonts.txt", "27 font27.fnt", "31 font27.fnt",
                  "Font description with ID = 27 not found!"},
        SetDefect{"ShortIndex", "default.txt", "fonts.txt", "", "Stream read error"},
        SetDefect{"BadCount", "spells.txt", "\"Kúzla\"\n71", "\"Kúzla\"\n-71", "Invalid data."},
        SetDefect{"CampaignPastItsNames", "rules.txt", "; campaign\n3", "; campaign\n31", "Invalid data."},
        SetDefect{"SkillOutsideTheSets", "skills.txt", "; ---- Orlí zrak\n8", "; ---- Orlí zrak\n65",
                  "Invalid data."}),
    [](const testing::TestParamInfo<SetDefect>& info) { return info.param.name; });

TEST(SampleSet, AShortIndexStillGivesTheMainData) {
    Override("default.txt", Replaced(SourceText("default.txt"), "fonts.txt", ""));
    Loaded loaded;
    // The main data does not need the full index, so the same defect that stops the definitions
    // does not stop it.
    CreateMainData();
    EXPECT_NE(MainData->CursorSprites[msDefaultCursor], nullptr);
}

TEST(SampleSet, ANullSlotThatIsAlwaysDrawnIsRefused) {
    // Slot 2 may be empty; the default cursor (slot 1) is drawn every frame.
    {
        // The numbers fill the slots from 0 on, so the third one belongs to slot 2. The inner
        // scope matters: the destructor of Loaded deletes the globals folder, which has to happen
        // before the second override is written.
        Override("menu_sprites.txt", Replaced(SourceText("menu_sprites.txt"), "\n1 2 3", "\n1 2 0"));
        Loaded loaded;
        CreateMainData();
        EXPECT_EQ(MainData->CursorSprites[2], nullptr);
    }
    // Now the second number is 0, which empties slot 1.
    Override("menu_sprites.txt", Replaced(SourceText("menu_sprites.txt"), "\n1 2 3", "\n1 0 3"));
    Loaded loaded;
    EXPECT_EQ(MessageOf([] { CreateMainData(); }), "Invalid data.");
    EXPECT_EQ(MainData, nullptr);
}

TEST(SampleSet, AMissingArchiveIsNamed) {
    TestSupport::TempFolder empty;
    // The path stays on this folder after the test; each Loaded sets it again for itself.
    Data::DataPath = empty.Path();
    EXPECT_EQ(MessageOf([] { OpenArchives(); }), "Archive 'globals' not found.");
    CloseArchives();
}

TEST(SampleSet, SpellIconsMayBeZeroOrAbsent) {
    // Both changes are made to one text before it is written, since a second Override of the same
    // file would replace the first.
    std::string spells = Replaced(SourceText("spells.txt"), "; icon\n141\n", "; icon\n0\n");
    Override("spells.txt", Replaced(spells, "; icon\n601\n", "; icon\n99999\n"));
    Loaded loaded;
    CreateMainData();
    CreateGlobalData();
    const TGlobalData& g = *GlobalData;
    EXPECT_EQ(g.SpellPrototypes[g.IndexOfSpellPrototype(14)].IconSprite, 0);
    // The unknown number stays in the prototype and start-up goes on, whereas an unknown interface
    // sprite is an error.
    EXPECT_EQ(g.SpellPrototypes[g.IndexOfSpellPrototype(60)].IconSprite, 99999);
    EXPECT_NE(GlobalData->SpellSpriteList().TryGetLoaded(11), nullptr);  // other icons are held
}

TEST(SampleSet, AMenuListPastTheVideoMemoryFailsStartUpWithTheDisplaysError) {
    // Big blended frames cost little in the file (LZRW1-KH) and much as textures: a menu list of
    // eight 1024x1024 frames needs 32 MiB of textures, past a budget of 24 MiB.
    Data::DataPath = SampleSet::Get().Path();
    // Starts from the real menu list and adds to it, so the sprites the main data asks for by ID
    // are still there and the textures alone can fail.
    Gfx::TSpriteList list(0);
    {
        Data::TArchive graphics("graphics");
        list.LoadFromArchive(graphics, "menu.gfl");
    }
    // 1024 * 1024 * 4 bytes make 4 MiB a frame. All bytes are equal, so the frame compresses to
    // very little.
    std::vector<uint8_t> pixels(size_t(1024) * 1024 * 4, 0x40);
    for (int i = 0; i < 8; ++i) {
        auto* big = new Gfx::TSprite;
        big->ID = 90001 + i;
        big->EncodingWord = Gfx::encLZRW1KH;
        big->FormatWord = uint16_t(32 | 1 << 8);
        big->Width = big->Height = 1024;
        big->ColorKey = big->ShadowKey = Gfx::NoColorKey;
        // EncodeFrame is given the sprite, so its encoding, format, size and keys are set before
        // this call.
        big->Frames.push_back(Gfx::EncodeFrame(*big, pixels.data()));
        list.Sprites.Add(big);
    }
    Platform::MemoryStream image;
    list.SaveToStream(image);
    std::filesystem::create_directories(SampleSet::Get().Path() + "graphics");
    Data::WriteLooseFile(SampleSet::Get().Path() + "graphics/menu.gfl", image.Bytes());
    // Well under the 32 MiB of the unpacked frames, so the budget is broken by the textures and
    // not by the size of the file.
    EXPECT_LT(image.GetSize(), 8 << 20);

    TestSupport::HeadlessDisplay display;
    // Room for six of the 4 MiB frames, so the eight cannot all be placed.
    Platform::SetVideoMemoryBudget(int64_t(24) << 20);
    {
        Loaded loaded;
        EXPECT_EQ(MessageOf([] { CreateMainData(); }), "Create texture failed (DDERR_OUTOFVIDEOMEMORY).");
        EXPECT_EQ(MainData, nullptr);
    }
    Platform::SetVideoMemoryBudget(0);
    // Loaded clears the globals folder alone, so the enlarged list is removed here; left behind,
    // it would be loaded by every later test.
    std::filesystem::remove_all(SampleSet::Get().Path() + "graphics");
}

TEST(DefinitionLookups, FirstMatchInTableOrderWithSignExtendedIDs) {
    // Built empty, without archives, so the lookups run on exactly the records added below.
    TGlobalData g{TGlobalData::EmptyTag{}};
    // 5 occurs at index 0 and again at index 2; the lookup has to return the first.
    for (int16_t id : {5, -1, 5, 9}) {
        GameData::TSpellPrototype s{};
        s.ID = id;
        s.Level = int16_t(g.SpellPrototypes.Count());
        g.SpellPrototypes.Add(s);
        GameData::TSkillPrototype k{};
        k.ID = id;
        g.SkillPrototypes.Add(k);
        GameData::TUnitPrototype u{};
        u.ID = id;
        g.UnitPrototypes.Add(u);
    }
    EXPECT_EQ(g.IndexOfSpellPrototype(5), 0);
    EXPECT_EQ(g.IndexOfSpellPrototype(-1), 1);
    // 65535 has the same 16 bits as -1, but the stored ID is widened with its sign and compares as
    // -1, so there is no match.
    EXPECT_EQ(g.IndexOfSpellPrototype(65535), -1);
    EXPECT_EQ(g.IndexOfSpellPrototype(7), -1);
    EXPECT_EQ(g.IndexOfSkillPrototype(9), 3);
    EXPECT_EQ(g.IndexOfSkillPrototype(-1), 1);
    EXPECT_EQ(g.IndexOfUnitPrototype(5), 0);
    EXPECT_EQ(g.IndexOfUnitPrototype(4), -1);
}

TEST(SampleSet, TokensAfterTheEighteenNamesAreNeverRead) {
    // Text and a number follow the last name; the load succeeds because reading stops once the
    // wanted names are in.
    Override("default.txt", SourceText("default.txt") + "\"what follows\" 42 is ignored\n");
    Loaded loaded;
    CreateMainData();
    CreateGlobalData();
    EXPECT_EQ(GlobalData->UnitPrototypes.Count(), 8);
}
