/*
 * Fills the shortcut table and answers two questions about a binding: whether a pressed key
 * belongs to it, and what text its hint shows. InitHotKeys clears the table and then hands each
 * position its key codes and names through Init, so it has to run before Match or Hint can give a
 * useful answer. The same key may stand at several positions; as Match zeroes the caller's
 * variable on a hit, the first binding tested on that variable wins.
 */
#include "session/hotkeys.h"

#include <cstring>

#include "foundation/base.h"
#include "platform/messages.h"

namespace Main {

// The reset comes first so that a binding filled again without a second key does not keep the old
// one. altName is not read when altKey is 0.
void THotKey::Init(int32_t key, const char* name, int32_t altKey, const char* altName) {
    *this = THotKey{};
    Key = key;
    Base::BoundedStrCopy(Name, name, sizeof Name);
    if (altKey != 0) {
        AltKey = altKey;
        Base::BoundedStrCopy(AltName, altName, sizeof AltName);
    }
}

bool THotKey::Match(int32_t& pressed) const {
    if (pressed == 0) return false;
    if ((Key != 0 && pressed == Key) || (AltKey != 0 && pressed == AltKey)) {
        pressed = 0;
        return true;
    }
    return false;
}

// A binding whose Key is 0 shows no name, even if AltKey is set. With the text "Diary", the keys D
// and Num2 give "Diary [D/Num2]".
std::string THotKey::Hint(const std::string& text) const {
    if (Key == 0) return text;
    if (AltKey == 0) return text + " [" + Name + "]";
    return text + " [" + Name + "/" + AltName + "]";
}

void InitHotKeys(THotKey (&table)[kHotKeyCount]) {
    using namespace Platform;
    for (THotKey& binding : table) binding = THotKey{};
    // The virtual-key codes of the main block's digits equal the characters '0' to '9', so
    // digit(3) is '3'.
    auto digit = [](int n) { return int32_t('0' + n); };
    auto digitName = [](int n) { return std::string(1, char('0' + n)); };
    // The function keys have consecutive codes: f(4) is VK_F1 + 3, which is VK_F4.
    auto f = [](int n) { return int32_t(VK_F1 + n - 1); };
    auto fName = [](int n) { return "F" + std::to_string(n); };

    table[hkEndTurn].Init(VK_RETURN, "Enter", VK_NUMPAD0 + 7, "Num7");
    table[hkNextGroup].Init(VK_MULTIPLY, "Num*", VK_NUMPAD0 + 8, "Num8");
    table[hkNextGroupWithAP].Init(VK_ADD, "Num+", VK_NUMPAD0 + 9, "Num9");
    table[hkToggleCamp].Init('T', "T", VK_NUMPAD0 + 3, "Num3");
    table[hkDiary].Init('D', "D", VK_NUMPAD0 + 2, "Num2");
    table[hkBestiary].Init('C', "C", VK_NUMPAD0 + 1, "Num1");
    table[hkMainMenu].Init(VK_ESCAPE, "Esc", VK_NUMPAD0 + 5, "Num5");
    table[hkSpellBook1].Init('Q', "Q");
    table[hkSpellBook1 + 1].Init('W', "W");
    table[hkSpellBook1 + 2].Init('E', "E");

    // Keys repeat between screens: Esc is also hkMainMenu and Enter is also hkEndTurn. This works
    // only as long as a handler tests just the positions of its own screen.
    table[hkLeaveFight].Init(VK_ESCAPE, "Esc", 'R', "R");
    table[hkAutoOrders].Init(VK_SPACE, "Space", 'A', "A");
    table[hkConfirmOrders].Init(VK_RETURN, "Enter", 'F', "F");
    for (int i = 0; i < 6; ++i) table[hkFightSlot1 + i].Init(digit(i + 1), digitName(i + 1).c_str());
    table[hkFightBackSpace].Init(VK_BACK, "BkSpace");
    table[hkFightSpellBook].Init('C', "C", 'S', "S");

    for (int i = 0; i < 4; ++i) table[hkBookTab1 + i].Init(f(i + 1), fName(i + 1).c_str());
    table[hkBookPreviousPage].Init(VK_PRIOR, "PgUp");
    table[hkBookNextPage].Init(VK_NEXT, "PgDown");
    table[hkBookFirstPage].Init(VK_HOME, "Home");
    table[hkBookLastPage].Init(VK_END, "End");
    table[hkBookClose].Init(VK_ESCAPE, "Esc");
    for (int i = 0; i < 8; ++i) table[hkBookSpell1 + i].Init(digit(i + 1), digitName(i + 1).c_str());

    // The hero of unit 519 (hkHero1 + 2) has no key. The last two heroes are on the keys that
    // carry '-' and '=' on the main block.
    const int heroDigits[kHeroHotKeys] = {1, 2, -1, 3, 4, 5, 6, 7, 8, 9, 9, 9, 0, 0, -1, -1};
    // Positions 9, 10 and 11 all get '9', and 12 and 13 both get '0'. A -1 leaves the position
    // cleared; 14 and 15 are filled after the loop.
    for (int i = 0; i < kHeroHotKeys; ++i)
        if (heroDigits[i] >= 0) table[hkHero1 + i].Init(digit(heroDigits[i]), digitName(heroDigits[i]).c_str());
    table[hkHero1 + 14].Init(VK_OEM_MINUS, "-");
    table[hkHero1 + 15].Init(VK_OEM_PLUS, "=");

    for (int i = 0; i < 4; ++i) table[hkDiaryTab1 + i].Init(f(i + 1), fName(i + 1).c_str());
    table[hkDiaryPreviousPage].Init(VK_PRIOR, "PgUp");
    table[hkDiaryNextPage].Init(VK_NEXT, "PgDown");
    table[hkDiaryFirstPage].Init(VK_HOME, "Home");
    table[hkDiaryLastPage].Init(VK_END, "End");
    table[hkDiaryClose].Init(VK_ESCAPE, "Esc", VK_RETURN, "Enter");

    for (int i = 0; i < 3; ++i) table[hkBestiaryTab1 + i].Init(f(i + 1), fName(i + 1).c_str());
    table[hkBestiaryPreviousPage].Init(VK_PRIOR, "PgUp");
    table[hkBestiaryNextPage].Init(VK_NEXT, "PgDown");
    table[hkBestiaryFirstPage].Init(VK_HOME, "Home");
    table[hkBestiaryLastPage].Init(VK_END, "End");
    table[hkBestiaryClose].Init(VK_ESCAPE, "Esc", VK_RETURN, "Enter");
}

}  // namespace Main
