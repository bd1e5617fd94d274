// The definition tables read field by field, against records written out by hand here.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/error_message.h"
#include "definitions/game_definitions_tables.h"
#include "definitions/prototypes.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

using namespace GameData;
using namespace Data2;

namespace {

using TestSupport::MessageOf;

Platform::MemoryStream Table(const std::string& text) {
    return Platform::MemoryStream(std::vector<uint8_t>(text.begin(), text.end()));
}

// A unit record as a list of tokens, so that single fields can be replaced.
std::vector<std::string> UnitTokens() {
    // Token 0 is the ID. The defect tests address fields by their index in this list, so a token
    // added or removed here shifts the indices computed further down.
    std::vector<std::string> t = {"7"};
    // LEVEL EXPERIENCES MORALE price, then ten quadruples, then the curve and two reserved fields
    const int stats[48] = {2, 150, 50, 30, 24, 20, 4, 1, 3, 3, 1, 4, 10, 10, 2, 2, 1, 1, 0, 0,
                           12, 12, 1, 5, 2, 2, 0, 0, 8, 7, 1, 1, 6, 6, 1, 2, 5, 5, 1, 2,
                           4, 4, 1, 10, 100, 50, -3, 9};
    // Number i becomes token i + 1. Each quadruple runs Value, Base, Delta, Every: 24, 20, 4, 1
    // gives HitPoints a Base of 20 and a Delta of 4.
    for (int v : stats) t.push_back(std::to_string(v));
    // Sets are written with the highest bit first. In a full 64-digit set the first digit is
    // member 1 and lands in bit 63, the last digit is member 64 and lands in bit 0; a shorter text
    // such as 0101 fills the low bits and reads as 5.
    t.push_back("1" + std::string(63, '0'));        // learnable spells: member 1
    t.push_back(std::string(63, '0') + "1");        // known spells: member 64
    t.push_back("0101");                            // learnable skills: bits 2 and 0
    t.push_back("0");                               // skills had
    t.insert(t.end(), {"1001", "1002", "41", "1", "25"});
    // The number encodes its own place: set 2, entry 2 is 1100 + 20 + 2 = 1122, so a swapped row
    // or column shows up in the expected value.
    for (int s = 0; s < 10; ++s)
        for (int d = 0; d < 8; ++d) t.push_back(std::to_string(1100 + s * 10 + d));
    // The name carries a raw code page byte, written as a hex escape. Such an escape takes in
    // every hex digit that follows, so a letter from a to f right after it would need a split
    // literal. The description holds a semicolon and a hash inside quotes, which must stay part of
    // the text.
    t.insert(t.end(), {"2", "1", "\"Vlk \xe8ierny\"", "111", "0", "113", "3", "2", "\"Opis; #1\""});
    return t;
}

std::string Join(const std::vector<std::string>& tokens) {
    std::string s;
    for (const auto& t : tokens) s += t + "\r\n";
    return s;
}

// Title, count, then the same record count times, so with a count of 2 both records carry the same
// ID.
std::string UnitTable(const std::vector<std::string>& record, int count = 1) {
    std::string s = "\"Jednotky\"\r\n" + std::to_string(count) + "\r\n";
    for (int i = 0; i < count; ++i) s += Join(record);
    return s;
}

// Sounds by ID as a sound-effect list would hand them out: 0 none, unknown IDs raise.
struct FakeSounds {
    std::map<int32_t, TAudioStreamPtr> streams;
    // The returned function holds this, so the FakeSounds object must outlive each use of it.
    TSoundResolver Resolver() {
        return [this](int32_t id) -> TAudioStreamPtr {
            // Zero is answered before the lookup, so it means no sound and does not raise, unlike
            // other IDs that are not in the map.
            if (id == 0) return nullptr;
            auto it = streams.find(id);
            if (it == streams.end())
                throw Platform::Exception("Audio stream with given ID not found (" + std::to_string(id) + ").");
            return it->second;
        };
    }
};

// Makes a distinct pointer value out of a small number, 1 giving address 16. Nothing lies behind
// it: it may be compared but must not be dereferenced, and n must not be 0, which would look like
// no sound.
TAudioStreamPtr FakeStream(uintptr_t n) { return reinterpret_cast<TAudioStreamPtr>(n * 16); }

// 21 single fields followed by the ten Params, 31 tokens in all. The last token is 1 so that a
// reader that stops short or runs one field off is noticed at Params[9].
std::vector<std::string> SpellTokens(const std::string& id = "78") {
    return {id, "2", "\"Ohniv\xe1 strela\"", "\"Vrhne ohe\xf2.\"", "2", "2", "6", "4", "10", "2", "781",
            "782", "40", "3", "783", "0", "2", "150", "784", "42", "3",
            "5", "40", "0", "0", "0", "0", "0", "0", "0", "1"};
}

// Six leading fields, then two blocks of 48 numbers and four sets with the duration between them:
// 6 + 52 + 1 + 52 = 111 tokens.
std::vector<std::string> SkillTokens(const std::string& id = "5", const std::string& duration = "3") {
    std::vector<std::string> t = {id, "\"Bylink\xe1rstvo\"", "\"Odvar.\"", "1", "3", "77"};
    // Number 29 is the Base of the seventh quadruple: 4 leading numbers + 6 * 4 + 1 = 29, which is
    // Attack.Base.
    for (int i = 0; i < 48; ++i) t.push_back(i == 29 ? "2" : "0");
    t.insert(t.end(), {"0", "0", "0", "00001"});
    t.push_back(duration);
    // Number 8 is the Value of the second quadruple, 4 + 1 * 4 = 8, which is HPRegenerate.Value.
    // The two blocks differ in what they set, so reading one into the other's place is caught.
    for (int i = 0; i < 48; ++i) t.push_back(i == 8 ? "4" : "0");
    t.insert(t.end(), {"0", "0", "0", "0"});
    return t;
}

}  // namespace

TEST(UnitTable, ReadsEveryFieldInTableOrder) {
    FakeSounds sounds;
    sounds.streams = {{111, FakeStream(1)}, {113, FakeStream(3)}};
    auto stream = Table(UnitTable(UnitTokens()));
    Data::TDynamicArray<TUnitPrototype> units;
    ReadUnitPrototypes(stream, units, sounds.Resolver());

    ASSERT_EQ(units.Count(), 1);
    const TUnitPrototype& u = units[0];
    EXPECT_EQ(u.ID, 7);
    EXPECT_EQ(u.Stats.Level, 2);
    EXPECT_EQ(u.Stats.Experiences, 150);
    EXPECT_EQ(u.Stats.HirePrice, 30);
    EXPECT_EQ(u.Stats.HitPoints.Base, 20);
    EXPECT_EQ(u.Stats.HitPoints.Delta, 4);
    EXPECT_EQ(u.Stats.Attack.Base, 7);
    // The last of the ten quadruples, 4, 4, 1, 10, so a slip anywhere in the quadruples before it
    // would show here.
    EXPECT_EQ(u.Stats.Sight.Every, 10);
    EXPECT_EQ(u.Stats.ExperienceDelta, 50);
    EXPECT_EQ(u.Stats.Reserved1, -3);
    EXPECT_EQ(u.Stats.Reserved2, 9);
    // Token order of the sets differs from block order.
    EXPECT_EQ(u.Stats.LearnableSpells, uint64_t(1) << 63);
    EXPECT_EQ(u.Stats.KnownSpells, 1u);
    EXPECT_EQ(u.Stats.LearnableSkills, 5u);
    EXPECT_EQ(u.Stats.Skills, 0u);
    EXPECT_EQ(u.IconSprite, 1001);
    EXPECT_EQ(u.PortraitSprite, 1002);
    EXPECT_EQ(u.EncyclopediaPicture, 41);
    EXPECT_EQ(u.IdleAnimationMode, iamLoop);
    EXPECT_EQ(u.IdleAnimationPeriod, 25);
    EXPECT_EQ(u.Sprites[ussMapStanding][0], 1100);
    EXPECT_EQ(u.Sprites[ussMapWalking][2], 1122);
    EXPECT_EQ(u.Sprites[ussFightMelee][7], 1187);
    EXPECT_EQ(u.Sprites[ussFightCasting][7], 1197);
    EXPECT_EQ(u.UnitType, 2);
    EXPECT_TRUE(u.Hero);
    EXPECT_STREQ(u.Name, "Vlk \xe8ierny");
    EXPECT_EQ(u.FightCry, FakeStream(1));
    // Sound ID 0 in the record: the resolver answers null and the unit simply has no such sound.
    EXPECT_EQ(u.DeathSound1, nullptr);
    EXPECT_EQ(u.DeathSound2, FakeStream(3));
    EXPECT_EQ(u.WeaponClass, 3);
    EXPECT_EQ(u.ArmourClass, 2);
    EXPECT_STREQ(u.Description, "Opis; #1");
}

TEST(UnitTable, KeepsTableOrderAndAcceptsAnEmptyTable) {
    auto stream = Table(UnitTable(UnitTokens(), 2));
    Data::TDynamicArray<TUnitPrototype> units;
    // An empty resolver is accepted although the record names sounds 111 and 113. Two records with
    // the same ID are both kept as well; the reader does not look for duplicates.
    ReadUnitPrototypes(stream, units, nullptr);
    EXPECT_EQ(units.Count(), 2);

    auto empty = Table("\"Jednotky\"\r\n0\r\n");
    // The array still holds the two units of the first read, so a count of 0 also shows that
    // reading replaces the contents instead of appending.
    ReadUnitPrototypes(empty, units, nullptr);
    EXPECT_EQ(units.Count(), 0);
}

TEST(UnitTable, NameOf79BytesFitsAnd80DoNot) {
    auto record = UnitTokens();
    // Tokens before the name: ID 1, numbers 48, sets 4, pictures and idle animation 5, sprites 80,
    // then unit type and hero flag 2, which makes index 140.
    size_t name = 1 + 48 + 4 + 5 + 80 + 2;
    record[name] = std::string(79, 'a');
    auto ok = Table(UnitTable(record));
    Data::TDynamicArray<TUnitPrototype> units;
    ReadUnitPrototypes(ok, units, nullptr);
    EXPECT_EQ(std::string(units[0].Name), std::string(79, 'a'));

    // With its terminating zero this name would need 81 bytes, one more than the longest accepted
    // name takes.
    record[name] = std::string(80, 'a');
    auto bad = Table(UnitTable(record));
    EXPECT_EQ(MessageOf([&] { ReadUnitPrototypes(bad, units, nullptr); }), "Invalid data.");
}

struct Defect {
    const char* name;
    size_t token;  // index in the record
    const char* value;
    const char* message;
};

class UnitDefects : public testing::TestWithParam<Defect> {};

TEST_P(UnitDefects, RefuseTheTable) {
    FakeSounds sounds;
    sounds.streams = {{111, FakeStream(1)}, {113, FakeStream(3)}};
    auto record = UnitTokens();
    // A single token differs from a record that reads without error, and both sound IDs of that
    // record are known, so the message can come from this token alone.
    record[GetParam().token] = GetParam().value;
    auto stream = Table(UnitTable(record));
    Data::TDynamicArray<TUnitPrototype> units;
    EXPECT_EQ(MessageOf([&] { ReadUnitPrototypes(stream, units, sounds.Resolver()); }), GetParam().message);
}

// These work out as 56, 57 and 139. They follow the layout of UnitTokens and have to change with
// it; kHero + 2 is the token of the first sound.
constexpr size_t kIdleMode = 1 + 48 + 4 + 3, kIdlePeriod = kIdleMode + 1, kHero = kIdlePeriod + 1 + 80 + 1;
// The name of each case becomes part of the test's name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, UnitDefects,
    testing::Values(Defect{"HeroTwo", kHero, "2", "Invalid data."},
                    Defect{"LoopWithPeriodZero", kIdlePeriod, "0", "Invalid data."},
                    Defect{"LoopWithNegativePeriod", kIdlePeriod, "-25", "Invalid data."},
                    Defect{"ModeThree", kIdleMode, "3", "Invalid data."},
                    Defect{"NegativeMode", kIdleMode, "-1", "Invalid data."},
                    Defect{"NotANumber", 3, "x1", "'x1' is not a valid integer value"},
                    Defect{"BadSet", 49, "0120", "'0120' is not a valid binary value."},
                    Defect{"MissingSound", kHero + 2, "112", "Audio stream with given ID not found (112)."}),
    [](const testing::TestParamInfo<Defect>& info) { return info.param.name; });

TEST(UnitTable, StillModeNeedsNoPeriodAndRandomStartDoes) {
    auto record = UnitTokens();
    record[kIdleMode] = "0";
    record[kIdlePeriod] = "0";
    auto still = Table(UnitTable(record));
    Data::TDynamicArray<TUnitPrototype> units;
    // Mode 0 with period 0 passes; modes 1 and 2 both insist on a period above 0.
    ReadUnitPrototypes(still, units, nullptr);
    EXPECT_EQ(units[0].IdleAnimationPeriod, 0);

    record[kIdleMode] = "2";
    auto random = Table(UnitTable(record));
    EXPECT_EQ(MessageOf([&] { ReadUnitPrototypes(random, units, nullptr); }), "Invalid data.");
    record[kIdlePeriod] = "-3";
    auto negative = Table(UnitTable(record));
    EXPECT_EQ(MessageOf([&] { ReadUnitPrototypes(negative, units, nullptr); }), "Invalid data.");
}

TEST(DefinitionTables, CountsAreCheckedBeforeAnythingIsAllocated) {
    Data::TDynamicArray<TUnitPrototype> units;
    // The count 2 is plausible but just one record follows, so the reader runs into the end of the
    // stream. The other two counts are refused for their value, which gives the other message.
    for (const char* count : {"-1", "2000000000", "2"}) {
        auto stream = Table("\"Jednotky\"\r\n" + std::string(count) + "\r\n" + Join(UnitTokens()));
        EXPECT_EQ(MessageOf([&] { ReadUnitPrototypes(stream, units, nullptr); }),
                  std::string(count) == "2" ? "Stream read error" : "Invalid data.")
            << count;
    }
}

TEST(SpellTable, ReadsEveryFieldAndPinsTheIcon) {
    FakeSounds sounds;
    sounds.streams = {{40, FakeStream(4)}, {42, FakeStream(5)}};
    std::vector<int32_t> icons;
    auto stream = Table("\"K\xfazla\"\r\n1\r\n" + Join(SpellTokens()));
    Data::TDynamicArray<TSpellPrototype> spells;
    // The last argument is called with each icon ID; the list collects those calls.
    ReadSpellPrototypes(stream, spells, sounds.Resolver(), [&](int32_t id) { icons.push_back(id); });

    ASSERT_EQ(spells.Count(), 1);
    const TSpellPrototype& s = spells[0];
    EXPECT_EQ(s.ID, 78);
    EXPECT_EQ(s.Category, scCombat);
    EXPECT_STREQ(s.Name, "Ohniv\xe1 strela");
    EXPECT_STREQ(s.Description, "Vrhne ohe\xf2.");
    EXPECT_EQ(s.Targets, stgEnemies);
    EXPECT_EQ(s.Level, 2);
    EXPECT_EQ(s.ManaCost, 6);
    EXPECT_EQ(s.ActionPointCost, 4);
    EXPECT_EQ(s.CastExperience, 10);
    EXPECT_EQ(s.Type, stOffensive);
    EXPECT_EQ(s.IconSprite, 781);
    EXPECT_EQ(s.CastSprite, 782);
    EXPECT_EQ(s.CastSound, FakeStream(4));
    EXPECT_EQ(s.CastFrameRepeat, 3);
    EXPECT_EQ(s.TravelSprite, 783);
    EXPECT_EQ(s.TravelSound, nullptr);
    EXPECT_EQ(s.TravelFrameRepeat, 2);
    EXPECT_EQ(s.TravelSpeed, 150);
    EXPECT_EQ(s.ImpactSprite, 784);
    EXPECT_EQ(s.ImpactSound, FakeStream(5));
    EXPECT_EQ(s.ImpactFrameRepeat, 3);
    EXPECT_EQ(s.Params[0], 5);
    EXPECT_EQ(s.Params[1], 40);
    EXPECT_EQ(s.Params[9], 1);
    // Of the four sprites in the record, 781 to 784, the icon alone is reported to the callback.
    EXPECT_EQ(icons, std::vector<int32_t>{781});
}

TEST(SpellTable, OnlyNumbersWithAnEffectAreSpells) {
    struct Case {
        // Accepted are the edges of two ranges, 1 to 61 and 65 to 125. 65537 is 65536 + 1 and
        // would turn into the valid number 1 if it were cut to 16 bits before the check.
        const char* id;
        bool ok;
    } cases[] = {{"0", false}, {"1", true}, {"61", true}, {"62", false}, {"64", false},
                 {"65", true}, {"125", true}, {"126", false}, {"-1", false}, {"65537", false}};
    for (const auto& c : cases) {
        auto stream = Table("\"K\xfazla\"\r\n1\r\n" + Join(SpellTokens(c.id)));
        Data::TDynamicArray<TSpellPrototype> spells;
        EXPECT_EQ(MessageOf([&] { ReadSpellPrototypes(stream, spells, nullptr, nullptr); }),
                  c.ok ? "(no error)" : "Invalid data.")
            << c.id;
    }
}

TEST(SkillTable, ReadsBothChanges) {
    // The second record can be read correctly only if the first consumed exactly its own tokens.
    // It also shows that ID 64 and a duration of 0 are accepted.
    auto stream = Table("\"Zru\xe8nosti\"\r\n2\r\n" + Join(SkillTokens()) + Join(SkillTokens("64", "0")));
    Data::TDynamicArray<TSkillPrototype> skills;
    ReadSkillPrototypes(stream, skills);

    ASSERT_EQ(skills.Count(), 2);
    const TSkillPrototype& s = skills[0];
    EXPECT_EQ(s.ID, 5);
    EXPECT_STREQ(s.Name, "Bylink\xe1rstvo");
    EXPECT_EQ(s.MinimumLevel, 1);
    EXPECT_EQ(s.ActionPointCost, 3);
    EXPECT_EQ(s.SpareValue, 77);
    EXPECT_EQ(s.PermanentChange.Attack.Base, 2);
    EXPECT_EQ(s.PermanentChange.Skills, 1u);
    EXPECT_EQ(s.Duration, 3);
    EXPECT_EQ(s.TemporaryChange.HPRegenerate.Value, 4);
    EXPECT_EQ(s.TemporaryChange.Attack.Base, 0);
    EXPECT_EQ(skills[1].ID, 64);
    EXPECT_EQ(skills[1].Duration, 0);
}

TEST(SkillTable, IDsOutsideTheSetBitsAreRefused) {
    // The skill sets have 64 members, so 0 and 65 are the nearest numbers on either side without a
    // bit.
    for (const char* id : {"0", "65", "-5"}) {
        auto stream = Table("\"Zru\xe8nosti\"\r\n1\r\n" + Join(SkillTokens(id)));
        Data::TDynamicArray<TSkillPrototype> skills;
        EXPECT_EQ(MessageOf([&] { ReadSkillPrototypes(stream, skills); }), "Invalid data.") << id;
    }
}

TEST(RuleTable, ReadsTheConstantsByNameAndTheCampaign) {
    std::string text;
    // Constant i has the value 3 * i, so an expected value divided by 3 gives its index:
    // AttackCost 39 is constant 13, and InterfaceSoundVolume 123 is the last one, 41.
    for (int i = 0; i < 42; ++i) text += std::to_string(i * 3) + "\r\n";
    text += "2\r\nprvy.scn \"druh\xfd.scn\"\r\n";
    auto stream = Table(text);
    TRuleConstants rules;
    TCampaign campaign{};
    ReadRuleTable(stream, rules, campaign);
    EXPECT_EQ(rules.DefaultMorale(), 0);
    EXPECT_EQ(rules.MaxMorale(), 3);
    EXPECT_EQ(rules.AttackCost(), 39);
    EXPECT_EQ(rules.CityDefenceBonus(), 51);
    EXPECT_EQ(rules.DamageExperience(), 81);
    EXPECT_EQ(rules.CorpseLifetime(), 102);
    EXPECT_EQ(rules.DifficultyPercent(0), 105);
    EXPECT_EQ(rules.DifficultyPercent(2), 111);
    EXPECT_EQ(rules.InterfaceSoundVolume(), 123);
    EXPECT_EQ(rules[14], 42);
    ASSERT_EQ(campaign.Count, 2);
    EXPECT_STREQ(campaign.Names[0], "prvy.scn");
    EXPECT_STREQ(campaign.Names[1], "druh\xfd.scn");
}

TEST(RuleTable, CampaignCountMustFitTheThirtyNames) {
    std::string constants;
    for (int i = 0; i < 42; ++i) constants += "1\r\n";
    std::string names;
    // There are 31 names whatever the count says, so a count of 31 is refused for its size and not
    // because the names run out. With 30 the last name is left unread and raises nothing.
    for (int i = 0; i < 31; ++i) names += "m" + std::to_string(i) + ".scn\r\n";
    struct Case {
        const char* count;
        const char* message;
    } cases[] = {{"30", "(no error)"}, {"31", "Invalid data."}, {"-1", "Invalid data."}, {"0", "(no error)"}};
    for (const auto& c : cases) {
        auto stream = Table(constants + c.count + "\r\n" + names);
        TRuleConstants rules;
        TCampaign campaign{};
        EXPECT_EQ(MessageOf([&] { ReadRuleTable(stream, rules, campaign); }), c.message) << c.count;
    }
}

TEST(SoundTable, HoldsInterfaceSoundsWeatherAndMusic) {
    std::string text;
    // The value is ten times the position, counted from 1. The table is 19 sound IDs, four weather
    // pairs of sound and volume, and three music IDs: 19 + 8 + 3 = 30.
    for (int i = 1; i <= 30; ++i) text += std::to_string(i * 10) + " ";
    text += "\r\n";
    auto stream = Table(text);
    TSoundTable table;
    ReadSoundTable(stream, table);
    EXPECT_EQ(table.SoundIDs[0], 10);
    EXPECT_EQ(table.SoundIDs[18], 190);
    EXPECT_EQ(table.Weather[wtRain].SoundID, 200);
    EXPECT_EQ(table.Weather[wtRain].Volume, 210);
    EXPECT_EQ(table.Weather[wtSandStorm].Volume, 270);
    EXPECT_EQ(table.MusicIDs[muMainMenu], 280);
    EXPECT_EQ(table.MusicIDs[muCredits], 300);
}

TEST(SoundTable, HitSoundByWeaponAndArmourClass) {
    // The index is 7 + (weapon - 1) * 3 + (armour - 1): weapon 4 with armour 3 gives 7 + 9 + 2 =
    // 18. Weapon classes run from 1 to 4 and armour classes from 1 to 3; outside them the result
    // is -1.
    EXPECT_EQ(HitSoundIndex(1, 1), 7);
    EXPECT_EQ(HitSoundIndex(1, 3), 9);
    EXPECT_EQ(HitSoundIndex(2, 1), 10);
    EXPECT_EQ(HitSoundIndex(4, 3), 18);
    EXPECT_EQ(HitSoundIndex(0, 1), -1);
    EXPECT_EQ(HitSoundIndex(5, 1), -1);
    EXPECT_EQ(HitSoundIndex(1, 4), -1);
    EXPECT_EQ(HitSoundIndex(1, 0), -1);
}

TEST(MainDataTables, VideoNamesFitTheirFields) {
    std::string names;
    for (int i = 0; i < 8; ++i) names += "v" + std::to_string(i) + ".avi\r\n";
    char videos[kVideoNames][kVideoNameSize];
    // The ninth name has 127 characters and fills its field together with the terminating zero;
    // one more character is refused below.
    auto ok = Table(names + std::string(127, 'n') + "\r\n");
    ReadVideoTable(ok, videos);
    EXPECT_STREQ(videos[0], "v0.avi");
    EXPECT_EQ(std::string(videos[8]), std::string(127, 'n'));
    auto bad = Table(names + std::string(128, 'n') + "\r\n");
    EXPECT_EQ(MessageOf([&] { ReadVideoTable(bad, videos); }), "Invalid data.");
}

TEST(MainDataTables, TheIndexNeedsEveryNameItIsAskedFor) {
    auto stream = Table("a.txt \"b c.gfl\"\r\nd.txt\r\n");
    // Names are taken token by token, so it does not matter how they are spread over lines, and
    // quotes keep the space inside a name.
    EXPECT_EQ(ReadDefinitionIndex(stream, 3), (std::vector<std::string>{"a.txt", "b c.gfl", "d.txt"}));
    auto shortIndex = Table("a.txt\r\nb.txt\r\n");
    EXPECT_EQ(MessageOf([&] { ReadDefinitionIndex(shortIndex, 3); }), "Stream read error");
}
