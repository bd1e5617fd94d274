// The keyboard shortcuts of the game screens: one table of 71 bindings that the session fills
// once. Each screen's key handler tests the bindings it owns in a fixed order, and the controls
// that offer the same command show the key names at the end of their hints.
#pragma once

#include <cstdint>
#include <string>

namespace Main {

constexpr int kHotKeyCount = 71;
constexpr int kHotKeyNameSize = 20;

struct THotKey {
    int32_t Key = 0;     // virtual-key code; 0: no key
    int32_t AltKey = 0;  // a second code; 0: none
    char Name[kHotKeyNameSize] = {};
    char AltName[kHotKeyNameSize] = {};

    // Zeroes the binding, then stores the key and its name (cut to 19 characters), and the
    // second key with its name when that key is not 0.
    void Init(int32_t key, const char* name, int32_t altKey = 0, const char* altName = "");
    // True when the pressed key is one of the binding's (never for 0); a match consumes the key
    // (sets it to 0), so no later binding of the same handler matches it again.
    bool Match(int32_t& pressed) const;
    // "text", "text [name]" or "text [name/alt name]".
    std::string Hint(const std::string& text) const;
};

// Key handlers that use the table ignore a key that comes with Shift, Ctrl or Alt.
constexpr bool IsHotKeyShiftState(uint32_t shift) { return (shift & 0x07) == 0; }

// Positions in the table.
enum THotKeyIndex {
    // The adventure map.
    hkEndTurn = 0,
    hkNextGroup = 1,
    hkNextGroupWithAP = 2,
    hkToggleCamp = 3,
    hkDiary = 4,
    hkBestiary = 5,
    hkMainMenu = 6,
    hkSpellBook1 = 7,  // to 9: the spell book of unit 1 to 3 of the selected group
    // The fight screen.
    hkLeaveFight = 10,
    hkAutoOrders = 11,
    hkConfirmOrders = 12,
    hkFightSlot1 = 13,  // to 18: unit slots 1 to 6
    hkFightBackSpace = 19,
    hkFightSpellBook = 20,
    // The spell book.
    hkBookTab1 = 21,  // to 24
    hkBookPreviousPage = 25,
    hkBookNextPage = 26,
    hkBookFirstPage = 27,
    hkBookLastPage = 28,
    hkBookClose = 29,
    hkBookSpell1 = 30,  // to 37: the spell at position 1 to 8 of the open pages
    // The adventure map in game mode 0: a hero's group.
    hkHero1 = 38,  // to 53, see kHeroHotKeyUnits
    // The diary.
    hkDiaryTab1 = 54,  // to 57
    hkDiaryPreviousPage = 58,
    hkDiaryNextPage = 59,
    hkDiaryFirstPage = 60,
    hkDiaryLastPage = 61,
    hkDiaryClose = 62,
    // The bestiary.
    hkBestiaryTab1 = 63,  // to 65
    hkBestiaryPreviousPage = 66,
    hkBestiaryNextPage = 67,
    hkBestiaryFirstPage = 68,
    hkBestiaryLastPage = 69,
    hkBestiaryClose = 70,
};

constexpr int kHeroHotKeys = 16;
// The unit ID that each hero binding (hkHero1 + i) selects. Several heroes share a key: the map
// tests them in this order and only the first binding that matches is tried.
constexpr int32_t kHeroHotKeyUnits[kHeroHotKeys] = {500, 501, 519, 503, 504, 505, 506, 507,
                                                    508, 509, 512, 515, 516, 522, 517, 521};

// Zeroes the table and fills its 70 bindings (the hero binding of unit 519 has no key).
void InitHotKeys(THotKey (&table)[kHotKeyCount]);

}  // namespace Main
