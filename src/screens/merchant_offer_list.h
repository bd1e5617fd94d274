// What a merchant of the city screen offers and the list box that shows it: TOfferList, up to 64
// entries of a price table, and TSpellListBox, whose rows show a map spell beside its combat
// twin (spell pairs) or one skill or ability, with the price, a colour telling whether the
// chosen unit can learn it, and the rest of a long description as the row's tooltip.
#pragma once

#include <cstdint>
#include <string>

#include "engine/list_box.h"

namespace DXWin {
class TDXWindow;
}
namespace GameData {
class TScenario;
class TUnit;
}

namespace Main {

using Platform::TRect;

constexpr int kOfferSlots = 64;

struct TOffer {
    int32_t Index = 0;  // the item's ID - 1
    int32_t Price = 0;
};

struct TOfferList {
    int32_t Count = 0;
    TOffer Entries[kOfferSlots] = {};

    void Clear() { Count = 0; }
    // Every entry of a 64-price table above 0, in index order.
    void FillFrom(const int32_t (&prices)[kOfferSlots]);
};

// Row colours (0x00RRGGBB) by what the unit makes of an offer.
constexpr uint32_t kOfferLearnable = 0x00C000;
constexpr uint32_t kOfferKnown = 0xA0A0A0;
constexpr uint32_t kOfferLevelTooLow = 0x008000;
constexpr uint32_t kOfferNotLearnable = 0xD00000;

uint32_t SpellOfferColor(const GameData::TUnit& unit, int32_t spellID);
uint32_t SkillOfferColor(const GameData::TUnit& unit, int32_t skillID);
// A skill's title: its name, then in brackets its minimum level and action-point cost when above 0.
std::string SkillOfferTitle(const char* name, int32_t minimumLevel, int32_t actionPointCost);
// The school frame of a spell offer's index: 0 .. 11 frame 0, 12 .. 23 frame 1, 24 .. 35 frame 2, then 3.
int SchoolFrameOfOffer(int32_t index);
// The outline colour of a hovered row: the colour pulsing with the tick count.
uint32_t PulsedColor(uint32_t color, int32_t tickCount);

class TSpellListBox : public DXWin::TDXListBox {
public:
    TSpellListBox(DXWin::TDXGroup* owner, int itemWidth, bool pairMode, int visibleRows, DXWin::TDXScrollBar* scrollBar);

    void DrawItem(Platform::Surface* surface, const TRect& rect, bool hot, bool selected, int index) override;
    // Keeps the three; with both a list and a unit the rows become the list's entries.
    void SetOffers(DXWin::TDXWindow* owner, TOfferList* offers, GameData::TUnit* unit);
    // The colour of the player whose turn it is (outlines); 0 when nobody's.
    uint32_t PlayerColor() const;

    bool PairMode;
    TOfferList* Offers = nullptr;
    GameData::TUnit* Unit = nullptr;
    DXWin::TDXWindow* OwnerWindow = nullptr;
    // Whose turn it is decides the outline colour.
    const GameData::TScenario* Scenario = nullptr;

private:
    // A description wrapped to width and shortened to the box: what is drawn, and the part that
    // did not fit (empty when all of it did).
    struct TFitted {
        std::string shown, overflow;
    };
    static TFitted Fit(const char* description, int width, int height);
    void DrawDescription(Platform::Surface* surface, const TFitted& text, int x, int y, const TRect& row,
                         uint32_t color);
    void UpdateHint(const std::string& first, const std::string& second);
};

}  // namespace Main
