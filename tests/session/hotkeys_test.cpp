// The key table as the screens use it: which binding a key press lands on, that a match consumes
// the key, and the hints that carry the key names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/codepage.h"
#include "session/hotkeys.h"

using namespace Main;

namespace {

struct Table {
    Table() { InitHotKeys(keys); }
    THotKey keys[kHotKeyCount];
};

// The first binding from `first` to `last` that takes the key, as a key handler tests them; -1
// for none. The key is left as the handler would see it afterwards.
int FirstMatch(const Table& t, int first, int last, int32_t& key) {
    for (int i = first; i <= last; ++i)
        if (t.keys[i].Match(key)) return i;
    return -1;
}

TEST(HotKeys, KeyPressesLandOnTheirBinding) {
    struct Case {
        const char* what;
        int first, last;  // the bindings one handler owns, in the order it tests them
        int32_t key;
        int expected;
    };
    const Case cases[] = {
        {"map: Enter ends the turn", 0, 9, 13, hkEndTurn},
        {"map: numpad 7 ends the turn too", 0, 9, 103, hkEndTurn},
        {"map: numpad 8 is the next group", 0, 9, 104, hkNextGroup},
        {"map: numpad 9 is the next group with enough action points", 0, 9, 105, hkNextGroupWithAP},
        {"map: numpad 5 opens the main menu", 0, 9, 101, hkMainMenu},
        {"map: W opens the second unit's spell book", 0, 9, 'W', hkSpellBook1 + 1},
        {"map: an unbound key lands nowhere", 0, 9, 'Z', -1},
        {"fight: R leaves the fight", 10, 20, 'R', hkLeaveFight},
        {"fight: 6 picks the sixth slot", 10, 20, '6', hkFightSlot1 + 5},
        {"fight: S opens the spell book", 10, 20, 'S', hkFightSpellBook},
        {"spell book: F4 is the fourth tab", 21, 37, 115, hkBookTab1 + 3},
        {"spell book: 8 is the eighth spell", 21, 37, '8', hkBookSpell1 + 7},
        {"heroes: 1 is the first hero", 38, 53, '1', hkHero1},
        {"heroes: 3 skips the hero without a key", 38, 53, '3', hkHero1 + 3},
        {"heroes: 9 is only ever hero 509", 38, 53, '9', hkHero1 + 9},
        {"heroes: 0 is only ever hero 516", 38, 53, '0', hkHero1 + 12},
        {"heroes: the minus key", 38, 53, 0xBD, hkHero1 + 14},
        {"heroes: the equals key", 38, 53, 0xBB, hkHero1 + 15},
        {"diary: Enter closes it", 54, 62, 13, hkDiaryClose},
        {"bestiary: F3 is the third tab", 63, 70, 114, hkBestiaryTab1 + 2},
        {"bestiary: F4 has no tab", 63, 70, 115, -1},
        {"key 0 never matches, also not a binding without a second key", 0, 70, 0, -1},
    };
    Table t;
    for (const Case& c : cases) {
        int32_t key = c.key;
        EXPECT_EQ(FirstMatch(t, c.first, c.last, key), c.expected) << c.what;
        // A match consumes the key; a miss leaves it for the next handler.
        EXPECT_EQ(key, c.expected >= 0 ? 0 : c.key) << c.what;
    }
}

TEST(HotKeys, AConsumedKeyMatchesNoLaterBinding) {
    Table t;
    int32_t key = '9';
    ASSERT_TRUE(t.keys[hkHero1 + 9].Match(key));
    EXPECT_FALSE(t.keys[hkHero1 + 10].Match(key));
    EXPECT_FALSE(t.keys[hkHero1 + 11].Match(key));
}

TEST(HotKeys, HintsCarryTheKeyNames) {
    Table t;
    const std::string book = Platform::Utf8ToCp1250("Kúzelná kniha");
    EXPECT_EQ(t.keys[hkEndTurn].Hint("Koniec kola"), "Koniec kola [Enter/Num7]");
    EXPECT_EQ(t.keys[hkSpellBook1].Hint(book), book + " [Q]");
    EXPECT_EQ(t.keys[hkBookPreviousPage].Hint("x"), "x [PgUp]");
    EXPECT_EQ(t.keys[hkHero1 + 2].Hint("x"), "x");
}

TEST(HotKeys, TheTableHoldsSeventyBindings) {
    Table t;
    int bound = 0;
    for (int i = 0; i < kHotKeyCount; ++i) {
        const THotKey& k = t.keys[i];
        if (k.Key != 0) ++bound;
        EXPECT_NE(k.Name[0] == 0, k.Key != 0) << i;
        EXPECT_EQ(k.AltName[0] != 0, k.AltKey != 0) << i;
        EXPECT_EQ(k.Name[kHotKeyNameSize - 1], 0) << i;
    }
    EXPECT_EQ(bound, 70);
    EXPECT_EQ(t.keys[hkHero1 + 2].Key, 0);
    EXPECT_EQ(kHeroHotKeyUnits[2], 519);
}

TEST(HotKeys, InitCutsLongNamesAndDropsTheNameOfAMissingSecondKey) {
    THotKey k;
    k.Init(65, "A very long key name indeed", 0, "ignored");
    EXPECT_EQ(std::string(k.Name), "A very long key nam");
    EXPECT_EQ(k.AltKey, 0);
    EXPECT_EQ(k.AltName[0], 0);
    k.Init(66, "B");
    EXPECT_EQ(std::string(k.Name), "B");
}

TEST(HotKeys, KeysWithModifiersAreIgnored) {
    EXPECT_TRUE(IsHotKeyShiftState(0));
    EXPECT_TRUE(IsHotKeyShiftState(0x08));  // a mouse button flag is no modifier
    for (uint32_t modifier : {0x01u, 0x02u, 0x04u, 0x07u}) EXPECT_FALSE(IsHotKeyShiftState(modifier)) << modifier;
}

}  // namespace
