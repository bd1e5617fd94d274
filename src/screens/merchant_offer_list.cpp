/*
 * Packs a merchant's price table into a list of offers and paints them as rows of a list box. The
 * list keeps each offer's table index, from which drawing finds the spell pair or skill and clicks
 * later derive the ID. Drawing a row picks its colour from what the chosen unit can learn, fits
 * the description into the space left and remembers what was cut off. For the row under the
 * pointer that remainder becomes the tooltip. SetOffers must be called again after a list is
 * refilled, because the row count is taken there.
 */
#include "screens/merchant_offer_list.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "engine/dx_application.h"
#include "engine/font.h"
#include "engine/pixel_rows.h"
#include "engine/rect_draw.h"
#include "engine/sprite.h"
#include "engine/sprite_list.h"
#include "platform/codepage.h"
#include "session/game.h"
#include "screens/screen_art.h"
#include "session/panel_draw.h"
#include "widgets/game_widgets.h"
#include "world/city.h"
#include "world/scenario.h"
#include "world/unit.h"

namespace Main {

namespace {

// The school picture is drawn as a 72 by 72 square, so it fills the row's height, and kTextLeft
// starts the text right at its edge.
constexpr int kRowHeight = 72;
constexpr int kTitleFont = 3;
constexpr int kDescriptionFont = 1;
constexpr int kTooltipWidth = 300;
constexpr int kIconInset = 16;
constexpr int kTextLeft = 72;

// The panel is drawn one pixel inside the row on each side, which leaves the border free for the
// outline DrawItem adds last.
void FillShadedPanel(Platform::Surface* surface, const TRect& row) {
    if (Gfx::TSprite* panel = InterfaceSprite(kShadedPanelSprite)) {
        const TRect inner{row.left + 1, row.top + 1, row.right - 1, row.bottom - 1};
        panel->DrawStretched(surface, 0, inner, &row, true);
    }
}

void DrawPrice(Platform::Surface* surface, const TRect& row, int32_t price) {
    Gfx::TFont* font = Data2::GlobalData ? Data2::GlobalData->CityScreenFont : nullptr;
    if (!font) return;
    font->DrawText(surface, row.right - 50, &row, 0, std::to_string(price), row.top + 2);
}

// The text from the first character where the wrapped and the shortened text part.
std::string OverflowOf(const std::string& wrapped, const std::string& shortened) {
    if (wrapped == shortened) return {};
    // Walks both texts while they agree. With wrapped "abcdef" and shortened "abc..." it stops at
    // 3 and returns "def". The index cannot pass the end of wrapped, so substr is in range and
    // gives an empty text at worst.
    size_t i = 0;
    while (i < wrapped.size() && i < shortened.size() && wrapped[i] == shortened[i]) ++i;
    return wrapped.substr(i);
}

}  // namespace

// Row numbers and table indexes part ways here: prices 0, 50, 0, 30 give the entries {1, 50} and
// {3, 30}. Whoever handles a row must go through Entries to get back to the table. The list has as
// many slots as the table, so it cannot overflow.
void TOfferList::FillFrom(const int32_t (&prices)[kOfferSlots]) {
    Count = 0;
    for (int i = 0; i < kOfferSlots; ++i)
        if (prices[i] > 0) Entries[Count++] = TOffer{i, prices[i]};
}

// The first matching test wins, so a spell already known shows as known whatever the other tests
// would say. SpellClick refuses in the same order, which keeps colour and message in agreement.
uint32_t SpellOfferColor(const GameData::TUnit& unit, int32_t spellID) {
    if (unit.KnowsSpell(spellID)) return kOfferKnown;
    if (!unit.IsSpellLearnable(spellID)) return kOfferNotLearnable;
    return unit.HasSpellLevel(spellID) ? kOfferLearnable : kOfferLevelTooLow;
}

// Gold and action points play no part in the colour: a row shown as learnable can still be refused
// on the click.
uint32_t SkillOfferColor(const GameData::TUnit& unit, int32_t skillID) {
    if (unit.HasSkill(skillID)) return kOfferKnown;
    if (!unit.IsSkillLearnable(skillID)) return kOfferNotLearnable;
    return unit.HasSkillLevel(skillID) ? kOfferLearnable : kOfferLevelTooLow;
}

// For level 3 and cost 2 the result is the name followed by "(Úroveň: 3 AB: 2)"; with the cost
// alone it is "(AB: 2)", and with neither the brackets are left out. The name must not be null.
std::string SkillOfferTitle(const char* name, int32_t minimumLevel, int32_t actionPointCost) {
    char part[64];
    std::string level, cost;
    if (minimumLevel > 0) {
        std::snprintf(part, sizeof part, "%s: %d", Platform::Utf8ToCp1250("Úroveň").c_str(), int(minimumLevel));
        level = part;
    }
    if (actionPointCost > 0) {
        std::snprintf(part, sizeof part, "%s: %d", "AB", int(actionPointCost));
        cost = part;
    }
    std::string title = name;
    if (level.empty() && cost.empty()) return title;
    return title + "(" + level + (!level.empty() && !cost.empty() ? " " : "") + cost + ")";
}

int SchoolFrameOfOffer(int32_t index) { return index < 12 ? 0 : index < 24 ? 1 : index < 36 ? 2 : 3; }

// Brightness follows a triangle of 150 ticks: k is 180 at tick 0, 255 at tick 75 and 181 at tick
// 149. Divided by 170, that scales each channel by about 1.06 to 1.5, so the colour only
// brightens. A channel of 192 goes from 203 to 288, which is cut to 255; without the cut it would
// spill into the next channel. Black stays black.
uint32_t PulsedColor(uint32_t color, int32_t tickCount) {
    const int t = int(tickCount % 150) - 75;
    const uint32_t k = uint32_t(255 - std::abs(t));
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t c = (color >> shift) & 0xFF;
        out |= std::min<uint32_t>(255, c * k / 170) << shift;
    }
    return out;
}

TSpellListBox::TSpellListBox(DXWin::TDXGroup* owner, int itemWidth, bool pairMode, int visibleRows,
                             DXWin::TDXScrollBar* scrollBar)
    : DXWin::TDXListBox(owner, itemWidth, kRowHeight, scrollBar), PairMode(pairMode) {
    // Rows is set after the base constructor has run, so the layout is worked out again with it.
    Rows = visibleRows;
    UpdateLayout();
}

// The list is kept by pointer and must outlive its use here. With the list or the unit missing,
// the item count stays as it was and DrawItem adds nothing to the base drawing.
void TSpellListBox::SetOffers(DXWin::TDXWindow* owner, TOfferList* offers, GameData::TUnit* unit) {
    OwnerWindow = owner;
    Offers = offers;
    Unit = unit;
    if (Offers && Unit) {
        ItemCount = Offers->Count;
        UpdateLayout();
    }
}

uint32_t TSpellListBox::PlayerColor() const {
    return Scenario && Scenario->CurrentPlayerIndex >= 0 ? PlayerIndexColor(Scenario->CurrentPlayerIndex) : 0;
}

// The wrapped text is kept beside the shortened copy because their difference is the overflow.
// Without the font both parts stay empty.
TSpellListBox::TFitted TSpellListBox::Fit(const char* description, int width, int height) {
    TFitted out;
    Gfx::TFont* font = GlobalFont(kDescriptionFont);
    if (!font) return out;
    const std::string wrapped = font->WrapText(width, description);
    out.shown = wrapped;
    font->ShortenToSize(out.shown, width, -1, height);
    out.overflow = OverflowOf(wrapped, out.shown);
    return out;
}

void TSpellListBox::DrawDescription(Platform::Surface* surface, const TFitted& text, int x, int y, const TRect& row,
                                    uint32_t color) {
    Gfx::TFont* font = GlobalFont(kDescriptionFont);
    if (!font) return;
    // The text is clipped two pixels above the row's bottom so that it stays off the outline.
    const TRect clip{row.left, row.top, row.right, row.bottom - 2};
    font->DrawText(surface, x, &clip, Gfx::PackRGB565(color), text.shown, y);
}

// Content is painted first and the outline last, so the outline stays on top. The overflow texts
// are gathered on the way but used only if this row is hovered.
void TSpellListBox::DrawItem(Platform::Surface* surface, const TRect& rect, bool hot, bool selected, int index) {
    DXWin::TDXListBox::DrawItem(surface, rect, hot, selected, index);
    if (!Offers || !Unit) return;
    Gfx::TFont* title = GlobalFont(kTitleFont);
    // With a cell height of 16, the title takes 18 pixels and a 72 pixel row leaves 72 - 18 - 2 =
    // 52 for the description.
    const int titleHeight = title ? title->CellHeight + 2 : 2;
    const int w = rect.Width(), h = rect.Height();
    std::string firstOverflow, secondOverflow;
    if (index >= 0 && index < Offers->Count) {
        const TOffer offer = Offers->Entries[index];
        if (PairMode) {
            const GameData::TSpellPrototype* map = GameData::GetMapSpellPrototype(offer.Index);
            const GameData::TSpellPrototype* combat = GameData::GetCombatSpellPrototype(offer.Index);
            // Both spells of the pair must exist; otherwise the row gets no content, though it can
            // still be outlined.
            if (map && combat) {
                FillShadedPanel(surface, rect);
                const int half = w / 2;
                if (Gfx::TSprite* school = InterfaceSprite(kSchoolFrameSprites + SchoolFrameOfOffer(offer.Index))) {
                    school->DrawStretched(surface, 0, TRect{rect.left, rect.top, rect.left + 72, rect.top + 72}, &rect, true);
                    school->DrawStretched(surface, 0, TRect{rect.left + half, rect.top, rect.left + half + 72, rect.top + 72},
                                          &rect, true);
                }
                const GameData::TSpellPrototype* spells[2] = {map, combat};
                for (int k = 0; k < 2; ++k) {
                    const int x = rect.left + k * half;
                    if (Data2::GlobalData && spells[k]->IconSprite != 0)
                        if (Gfx::TSprite* icon =
                                Data2::GlobalData->SpellSpriteList().TryGetLoaded(uint32_t(spells[k]->IconSprite)))
                            icon->Draw(surface, 0, x + kIconInset, rect.top + kIconInset, &rect);
                    std::string name = spells[k]->Name;
                    if (spells[k]->Level >= 1) name += " (" + std::to_string(spells[k]->Level) + ")";
                    if (title) title->DrawText(surface, x + kTextLeft, &rect, 0, name, rect.top + 2);
                }
                DrawPrice(surface, rect, offer.Price);
                // One colour serves both halves, taken from the map spell's ID, since the pair is
                // a single offer.
                const uint32_t color = SpellOfferColor(*Unit, map->ID);
                // The text starts 72 pixels into its half and is 80 narrower than it, leaving an 8
                // pixel gap. In a row 725 wide each half is 362 and the text 282.
                const TFitted first = Fit(map->Description, half - 80, h - titleHeight - 2);
                const TFitted second = Fit(combat->Description, half - 80, h - titleHeight - 2);
                DrawDescription(surface, first, rect.left + kTextLeft, rect.top + titleHeight, rect, color);
                DrawDescription(surface, second, rect.left + half + kTextLeft, rect.top + titleHeight, rect, color);
                firstOverflow = first.overflow;
                secondOverflow = second.overflow;
            }
        } else if (const GameData::TSkillPrototype* skill = GameData::GetSkillPrototype(offer.Index)) {
            FillShadedPanel(surface, rect);
            const uint32_t color = SkillOfferColor(*Unit, skill->ID);
            if (title)
                title->DrawText(surface, rect.left + 12, &rect, Gfx::PackRGB565(color),
                                SkillOfferTitle(skill->Name, skill->MinimumLevel, skill->ActionPointCost), rect.top + 2);
            DrawPrice(surface, rect, offer.Price);
            const TFitted text = Fit(skill->Description, w - 20, h - titleHeight - 2);
            DrawDescription(surface, text, rect.left + 12, rect.top + titleHeight, rect, color);
            firstOverflow = text.overflow;
        }
    }
    // The row's own flag is not enough: the box must be hot as well. A row both hovered and
    // selected gets only the pulsing outline.
    const bool hovered = IsHot() && hot;
    if (!hovered) {
        if (selected) Gfx::FrameSurfaceRect(surface, rect.left, rect.top, w, h, Gfx::PackRGB565(PlayerColor()), nullptr);
        return;
    }
    const int32_t ticks = DXApp::Application ? DXApp::Application->TickCount.load() : 0;
    Gfx::FrameSurfaceRect(surface, rect.left, rect.top, w, h, Gfx::PackRGB565(PulsedColor(PlayerColor(), ticks)), nullptr);
    UpdateHint(firstOverflow, secondOverflow);
}

// With both halves cut, the hint is "..." and the first rest, a line break, then "..." and the
// second rest. If nothing was cut, the hint becomes empty, which clears the one left by another
// row.
void TSpellListBox::UpdateHint(const std::string& first, const std::string& second) {
    std::string text;
    if (!first.empty()) text += "..." + first;
    if (!second.empty()) {
        if (!text.empty()) text += "\n";
        text += "..." + second;
    }
    std::replace(text.begin(), text.end(), '\r', ' ');
    if (Gfx::TFont* font = GlobalFont(kTitleFont)) text = font->WrapText(kTooltipWidth, text);
    // This runs on each draw of a hovered row, so Hint is touched only when the text differs.
    if (text != Hint) Hint = text;
}

}  // namespace Main
