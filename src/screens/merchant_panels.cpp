// The four merchants of the city screen: the tavern (beer and hiring), the mage (mana and
// spells), the battle master (skills) and the herbalist (healing and abilities). A panel only
// decides whether a deal is posted; the deal itself is made when it is dispatched, on every
// machine, through the city's merchant operations.
#include <algorithm>
#include <string>

#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "definitions/rule_ids.h"
#include "engine/dx_group.h"
#include "engine/font.h"
#include "engine/sprite.h"
#include "screens/city_screen.h"
#include "screens/face_grid.h"
#include "session/game.h"
#include "screens/screen_art.h"
#include "session/panel_draw.h"
#include "widgets/sprite_button.h"
#include "world/city.h"
#include "world/group.h"
#include "world/merchant.h"
#include "world/player.h"
#include "world/scenario.h"
#include "world/unit.h"
#include "world/unit_globals.h"

namespace Main {

using namespace GameData;

namespace {

// Seven columns by two rows show 14 units; the scroll bar appears from the 15th on.
constexpr int kHireColumns = 7;
constexpr int kHireVisibleRows = 2;

// These numbers index kPanelTexts and MerchantPanels and are compared with Building. The offer
// boxes lack a tavern entry, so their index is the building's number less one.
constexpr int kTavern = 0, kMage = 1, kBattleMaster = 2, kHerbalist = 3;

struct TPanelTexts {
    const char* priceHint;
    TScreenPicture icon;
    const char* firstHint;
    const char* firstCaption;
    const char* secondHint;
    const char* secondCaption;
};

// Rows stand in the order of the building constants. The texts are UTF-8 and pass through Cp
// before they reach a control.
const TPanelTexts kPanelTexts[4] = {
    {"Cena za jedno pivo", spBeerIcon, "Kúp pivo označenej jednotke", "Kúpiť pivo", "Najať zvolenú jednotku", "NAJAŤ"},
    {"Cena za obnovu many", spManaIcon, "Obnoviť manu zvolenej jednotke", "KÚPIŤ MANU", "Kúpiť zvolené kúzlo", "KÚPIŤ"},
    {"", spGoldIcon, "", "", "Vytrénovať zvolenú zručnosť", "KÚPIŤ"},
    {"Cena za vyliečenie zranení", spHealingIcon, "Vyliečiť zranenia zvolenej jednotke", "LIEČ",
     "Kúpiť zvolenú schopnosť", "KÚPIŤ"},
};

// What the checks of a spell, a skill and an ability say, in the order they are made.
struct TLearnMessages {
    const char* known;
    const char* notLearnable;
    const char* level;
    const char* gold;
};
const TLearnMessages kSpellMessages = {"Jednotka už pozná toto kúzlo", "Jednotka sa nemôže naučiť toto kúzlo",
                                       "Jednotka nemá dostatočný level pre toto kúzlo",
                                       "Nedostatok zlata na zakúpenie kúzla"};
const TLearnMessages kSkillMessages = {"Jednotka už pozná túto zručnosť", "Jednotka sa nemôže naučiť túto zručnosť",
                                       "Jednotka nemá dostatočný level pre túto zručnosť",
                                       "Nedostatok zlata na vytrénovanie zručnosti"};
// Abilities go through the same SkillRefusal as skills; this set of messages is what tells them
// apart for the player.
const TLearnMessages kAbilityMessages = {"Jednotka už má túto schopnosť", "Jednotka sa nemôže získať túto schopnosť",
                                         "Jednotka nemá dostatočný level pre túto schopnosť",
                                         "Nedostatok zlata na kúpenie schopnosti"};

// Indexed by deal kind, like kDealBuilding, so both tables must change together when a kind is
// added or moved.
const char* const kConfirmations[kDealKinds] = {"Jednotka najatá", "Mana obnovená",     "Kúzlo kúpené",
                                                "Zručnosť vytrénovaná", "Jednotka vyliečená", "Schopnosť získaná",
                                                "Pivo kúpené"};
// The building whose panel a deal refreshes.
constexpr int kDealBuilding[kDealKinds] = {kTavern, kMage, kMage, kBattleMaster, kHerbalist, kHerbalist, kTavern};

// Never negative: a value raised above its maximum counts as nothing missing. With a maximum of 30
// and a value of 22 it gives 8, which at a price of 3 per point costs 24.
int32_t Missing(const TUnit& unit, const TUnitStat& stat) { return std::max(0, unit.Stats.GetMax(stat) - stat.Value); }

// A unit with a hire price of 50 at level 3 costs 150. The grid's price label and the gold check
// in HireClick both use this function, so they cannot drift apart.
int32_t HirePrice(const TUnit& unit) { return int32_t(unit.Stats.HirePrice) * unit.Stats.Level; }

}  // namespace

// The price, gold and two service controls are shared by all four merchants, while each merchant
// has a group of its own for its grid or list. The shared ones start hidden.
void TCityWindow::CreateMerchantControls() {
    PriceDisplay = new TIconTextButton(this, this);
    PriceDisplay->SetPosition(229, 86);
    FirstServiceButton = new TMenuButton(this, this);
    FirstServiceButton->SetPosition(229, 125);
    GoldDisplay = new TIconTextButton(this, this);
    GoldDisplay->SetPosition(614, 86);
    GoldDisplay->Hint = Cp("Tvoje zlato");
    SecondServiceButton = new TMenuButton(this, this);
    SecondServiceButton->SetPosition(614, 125);
    // The handler looks at Building when the click comes, so it needs no rewiring when another
    // merchant opens. The battle master has no branch here because he has no first service.
    FirstServiceButton->OnClick = [this](DXWin::TDXControl*) {
        if (Building == kTavern) BeerClick();
        if (Building == kMage) ManaClick();
        if (Building == kHerbalist) HealClick();
    };
    SecondServiceButton->OnClick = [this](DXWin::TDXControl*) {
        if (Building == kTavern) HireClick();
        if (Building == kMage) SpellClick();
        if (Building == kBattleMaster) SkillClick();
        if (Building == kHerbalist) AbilityClick();
    };
    // The groups come first because the grid, the lists and their scroll bars are created on them.
    for (int i = 0; i < 4; ++i) {
        MerchantPanels[i] = new DXWin::TDXGroup(this, this, DXWin::cfEnabled);
    }
    HireGrid = new TFaceControl(MerchantPanels[kTavern], this);
    HireGrid->Columns = kHireColumns;
    HireGrid->MaxVisibleRows = kHireVisibleRows;
    HireGrid->RowCount = kHireVisibleRows;
    HireGrid->CellWidth = 104;
    HireGrid->CellHeight = 140;
    HireScrollBar = new TSpriteScrollBar(MerchantPanels[kTavern], true, 15, 30);
    HireScrollBar->Hide();
    HireGrid->ScrollBar = HireScrollBar;
    HireGrid->OnDrawCell = [this](int row, int column, const TRect& face, Platform::Surface* s) {
        DrawHireCell(row, column, face, s);
    };
    HireGrid->OnMouseDown = [this](int button, uint32_t, int x, int y) { HireGridMouseDown(button, x, y); };
    // The mage, battle master and herbalist take k = 0, 1 and 2, on panels 1 to 3. Only the mage's
    // box shows spell pairs. The scroll bar is made before its box, whose constructor takes it.
    for (int k = 0; k < 3; ++k) {
        DXWin::TDXGroup* panel = MerchantPanels[k + 1];
        OfferScrollBars[k] = new TSpriteScrollBar(panel, true, 15, 30);
        OfferBoxes[k] = new TSpellListBox(panel, 725, k == 0, 4, OfferScrollBars[k]);
        OfferBoxes[k]->SetPosition(25, 172);
    }
    // The casts give the braced list a single element type, which the loop needs as the controls
    // are of different classes.
    for (DXWin::TDXControl* c : {static_cast<DXWin::TDXControl*>(PriceDisplay),
                                 static_cast<DXWin::TDXControl*>(FirstServiceButton),
                                 static_cast<DXWin::TDXControl*>(GoldDisplay),
                                 static_cast<DXWin::TDXControl*>(SecondServiceButton)})
        c->Hide();
}

// Rebuilds the panel of the open building from current data; any other value of Building changes
// nothing. ExecuteMerchantAction uses it to show the result of a deal.
void TCityWindow::FillOpenPanel() {
    switch (Building) {
        case kTavern: FillTavernPanel(); break;
        case kMage: FillMagePanel(); break;
        case kBattleMaster: FillBattleMasterPanel(); break;
        case kHerbalist: FillHerbalistPanel(); break;
        default: break;
    }
}

namespace {

void SetTexts(TCityWindow& w, int building) {
    const TPanelTexts& t = kPanelTexts[building];
    w.PriceDisplay->Hint = Cp(t.priceHint);
    w.PriceDisplay->Icon = w.Art[t.icon];
    w.FirstServiceButton->Hint = Cp(t.firstHint);
    w.FirstServiceButton->MenuCaption = Cp(t.firstCaption);
    w.SecondServiceButton->Hint = Cp(t.secondHint);
    w.SecondServiceButton->MenuCaption = Cp(t.secondCaption);
    // The captions change with the building: centred again on their buttons.
    w.FirstServiceButton->CenterCaptionHorizontally();
    w.SecondServiceButton->CenterCaptionHorizontally();
}

// When the service does not apply, the price reads 0 and only the service button is disabled; the
// price display stays enabled either way.
void ShowPrice(TCityWindow& w, bool applies, int32_t price) {
    w.PriceDisplay->MenuCaption = std::to_string(applies ? price : 0);
    w.PriceDisplay->SetEnabled(true);
    w.FirstServiceButton->SetEnabled(applies);
}

}  // namespace

void TCityWindow::FillTavernPanel() {
    SetTexts(*this, kTavern);
    // Comes before SelectedUnit is read, since a script may have taken the unit since it was
    // selected. The other panels and the clicks on the selected unit do the same.
    ValidateSelection();
    // The cast gives null when the merchant is absent or of another kind; the panel is then filled
    // with a price of 0 and the beer button disabled.
    auto* innkeeper = dynamic_cast<TInnkeeperMerchant*>(Merchant(kTavern));
    const bool human = SelectedUnit && SelectedUnit->Prototype && SelectedUnit->Prototype->UnitType == utHuman;
    ShowPrice(*this, human && innkeeper, innkeeper ? innkeeper->DrinkPrice : 0);
    const int count = City ? City->UnitsForHire.Count() : 0;
    // Rounds up to whole rows but never below the two visible ones: 14 units make 2 rows, 15 make
    // 3.
    const int rows = count == 0 ? kHireVisibleRows : std::max(kHireVisibleRows, (count - 1) / kHireColumns + 1);
    HireGrid->RowCount = rows;
    HireGrid->UpdateSize();
    if (rows < 3) {
        HireScrollBar->Hide();
    } else {
        HireScrollBar->Minimum = 0;
        // The bar's value range covers the rows that can stand at the top: with 3 rows and 2
        // visible it runs from 0 to 1.
        HireScrollBar->Maximum = rows - kHireVisibleRows;
        HireScrollBar->UpdatePosition(false);
        HireScrollBar->Show();
    }
    // Centres the grid on x = 400. It has to follow UpdateSize, because the row count was changed
    // above, and the scroll bar is then placed from the grid's new position.
    HireGrid->SetPosition(400 - HireGrid->Width / 2, 175);
    HireScrollBar->SetBounds(TRect{HireGrid->X + HireGrid->Width - 7, 175, HireGrid->X + HireGrid->Width - 7 + 15, 175 + 260});
    SecondServiceButton->SetEnabled(count > 0);
}

void TCityWindow::DrawHireCell(int row, int column, const TRect& face, Platform::Surface* surface) {
    if (!City) return;
    // The row passed in counts from the top of the visible part, so the scroll offset is added:
    // first row 1, row 1, column 3 gives 2 * 7 + 3 = 17. Cells past the last unit stay empty.
    const int index = (row + HireGrid->FirstRow()) * kHireColumns + column;
    if (index < 0 || index >= City->UnitsForHire.Count()) return;
    TUnit* unit = City->UnitsForHire[index];
    unit->AcquireIcon();
    // A unit without an owner is framed in the colour of the current player, the one who could
    // hire it.
    const int ownerIndex = unit->OwnerIndex != kNoPlayer ? unit->OwnerIndex : CurrentPlayerIndex();
    DrawUnitPortrait(Art[spCellFrame], OwnerCellFrame(ownerIndex), unit, Art.PriceFont, std::to_string(HirePrice(*unit)),
                     true, true, HireGrid->IsCellHot(row, column), index == HireIndex, face, surface);
}

void TCityWindow::HireGridMouseDown(int button, int x, int y) {
    if (!City) return;
    int column, row;
    // CellAt is given the scroll offset, so the row it returns already counts from the top of the
    // list; adding FirstRow again, as drawing does, would pick the wrong unit.
    HireGrid->CellAt(x, y, HireGrid->FirstRow(), column, row);
    if (column < 0) return;
    const int index = row * kHireColumns + column;
    // The last row may be only partly filled, and a click on its empty cells is ignored.
    if (index >= City->UnitsForHire.Count()) return;
    if (button == DXWin::mbRight)
        ShowUnitDetail(City->UnitsForHire[index]);
    else if (button == DXWin::mbLeft)
        HireIndex = index;
}

void TCityWindow::FillMagePanel() {
    SetTexts(*this, kMage);
    ValidateSelection();
    auto* mage = dynamic_cast<TMageMerchant*>(Merchant(kMage));
    // Two conditions: the unit must have a mana pool at all, and it must not be full.
    const bool applies = SelectedUnit && SelectedUnit->Stats.GetMax(SelectedUnit->Stats.Mana) > 0 &&
                         SelectedUnit->Stats.Mana.Value < SelectedUnit->Stats.GetMax(SelectedUnit->Stats.Mana);
    // The unit is dereferenced only when applies holds, which already implies that one is
    // selected. ManaClick works the price out again by the same formula, as mana may have changed
    // since the panel was filled.
    ShowPrice(*this, applies && mage, applies && mage ? Missing(*SelectedUnit, SelectedUnit->Stats.Mana) * mage->ManaPrice : 0);
    // Cleared first so that an absent mage leaves an empty list and not the offers of an earlier
    // visit.
    MageOffers.Clear();
    if (mage) MageOffers.FillFrom(mage->SpellPrices);
    // Comes after the filling because SetOffers copies the count into the box. The box keeps a
    // pointer to MageOffers, a member of this window.
    OfferBoxes[0]->SetOffers(this, &MageOffers, SelectedUnit);
    SecondServiceButton->SetEnabled(MageOffers.Count > 0);
}

void TCityWindow::FillBattleMasterPanel() {
    SetTexts(*this, kBattleMaster);
    ValidateSelection();
    auto* master = dynamic_cast<TBattleMasterMerchant*>(Merchant(kBattleMaster));
    BattleMasterOffers.Clear();
    if (master) BattleMasterOffers.FillFrom(master->SkillPrices);
    // The selected unit goes along with the offers because the row colours depend on it; a change
    // of selection calls for another fill.
    OfferBoxes[1]->SetOffers(this, &BattleMasterOffers, SelectedUnit);
    SecondServiceButton->SetEnabled(BattleMasterOffers.Count > 0);
}

void TCityWindow::FillHerbalistPanel() {
    SetTexts(*this, kHerbalist);
    ValidateSelection();
    auto* herbalist = dynamic_cast<THerbalistMerchant*>(Merchant(kHerbalist));
    // Healing is offered as soon as a single hit point is missing and is charged per missing
    // point: 12 lost at a price of 2 cost 24.
    const bool applies = SelectedUnit && SelectedUnit->Stats.HitPoints.Value < SelectedUnit->Stats.GetMax(SelectedUnit->Stats.HitPoints);
    ShowPrice(*this, applies && herbalist,
              applies && herbalist ? Missing(*SelectedUnit, SelectedUnit->Stats.HitPoints) * herbalist->HealingPrice : 0);
    HerbalistOffers.Clear();
    if (herbalist) HerbalistOffers.FillFrom(herbalist->AbilityPrices);
    OfferBoxes[2]->SetOffers(this, &HerbalistOffers, SelectedUnit);
    SecondServiceButton->SetEnabled(HerbalistOffers.Count > 0);
}

// --- Clicks -----------------------------------------------------------------------------------
// Each posts the current player's deal once the screen's checks pass; the panels refill when the
// selection changes, yet a click may still come after a script took the unit: it is checked again.

void TCityWindow::BeerClick() {
    ValidateSelection();
    auto* innkeeper = dynamic_cast<TInnkeeperMerchant*>(Merchant(kTavern));
    if (!SelectedUnit || !innkeeper) return;
    // Gold equal to the price is enough. Nothing is deducted here; the deal carries the unit's ID
    // and the buyer, and the last argument is 0 because no item is chosen.
    if (CurrentGold() >= innkeeper->DrinkPrice)
        City->PostMerchantDeal(kDealDrink, SelectedUnit->ID, CurrentPlayerIndex(), 0);
    else
        Message(Cp("Nedostatok zlata na kúpenie piva"));
}

void TCityWindow::HireClick() {
    // Hiring depends on HireIndex and not on the selected unit, so the bounds are checked here:
    // the list can have shrunk since the cell was clicked.
    if (!City || HireIndex < 0 || HireIndex >= City->UnitsForHire.Count()) return;
    TUnit* unit = City->UnitsForHire[HireIndex];
    if (CurrentGold() < HirePrice(*unit))
        Message(Cp("Nedostatok zlata na najatie jednotky"));
    else
        City->PostMerchantDeal(kDealHire, unit->ID, CurrentPlayerIndex(), 0);
}

void TCityWindow::ManaClick() {
    ValidateSelection();
    auto* mage = dynamic_cast<TMageMerchant*>(Merchant(kMage));
    if (!SelectedUnit || !mage) return;
    if (CurrentGold() < Missing(*SelectedUnit, SelectedUnit->Stats.Mana) * mage->ManaPrice)
        Message(Cp("Nedostatok zlata na obnovenie many"));
    else
        City->PostMerchantDeal(kDealMana, SelectedUnit->ID, CurrentPlayerIndex(), 0);
}

void TCityWindow::HealClick() {
    ValidateSelection();
    auto* herbalist = dynamic_cast<THerbalistMerchant*>(Merchant(kHerbalist));
    if (!SelectedUnit || !herbalist) return;
    // Uses the same formula as the panel, but with the hit points at the moment of the click.
    if (CurrentGold() < Missing(*SelectedUnit, SelectedUnit->Stats.HitPoints) * herbalist->HealingPrice)
        Message(Cp("Nedostatok zlata na vyliečenie zranení"));
    else
        City->PostMerchantDeal(kDealHealing, SelectedUnit->ID, CurrentPlayerIndex(), 0);
}

void TCityWindow::SpellClick() {
    ValidateSelection();
    auto* mage = dynamic_cast<TMageMerchant*>(Merchant(kMage));
    TSpellListBox* box = OfferBoxes[0];
    // The bounds check also covers a box without a selection and a selection left over from a
    // longer list.
    if (!SelectedUnit || !mage || box->Selected < 0 || box->Selected >= MageOffers.Count) return;
    const TOffer offer = MageOffers.Entries[box->Selected];
    // Table indexes start at 0 and spell IDs at 1. If the second row holds index 3, the spell's ID
    // is 4 and its price is SpellPrices[3].
    const int32_t spell = offer.Index + 1;
    // Only the first failing check is reported, so gold is mentioned only when the unit could
    // otherwise learn the spell.
    const char* refusal = nullptr;
    if (SelectedUnit->KnowsSpell(spell))
        refusal = kSpellMessages.known;
    else if (!SelectedUnit->IsSpellLearnable(spell))
        refusal = kSpellMessages.notLearnable;
    else if (!SelectedUnit->HasSpellLevel(spell))
        refusal = kSpellMessages.level;
    else if (CurrentGold() < mage->SpellPrices[offer.Index])
        refusal = kSpellMessages.gold;
    if (refusal)
        Message(Cp(refusal));
    else
        City->PostMerchantDeal(kDealSpell, SelectedUnit->ID, CurrentPlayerIndex(), spell);
}

namespace {

// The checks of a skill or ability offer; null when the deal may be posted.
const char* SkillRefusal(const TUnit& unit, int32_t skill, int32_t price, int32_t gold, const TLearnMessages& m) {
    // The checks run from the unit's own limits to gold and then action points, and the first
    // failure gives the message. A unit short of both gold and action points is told about the
    // gold.
    if (unit.HasSkill(skill)) return m.known;
    if (!unit.IsSkillLearnable(skill)) return m.notLearnable;
    if (!unit.HasSkillLevel(skill)) return m.level;
    if (gold < price) return m.gold;
    const TSkillPrototype* prototype = FindSkillPrototype(skill);
    // A skill without a prototype counts as costing no action points.
    const int32_t cost = prototype ? prototype->ActionPointCost : 0;
    // The text is UTF-8 like those of the message tables; the callers convert whatever is returned
    // with Cp.
    if (unit.Stats.ActionPoints.Value < cost) return "Nedostatok akčných bodov!";
    return nullptr;
}

}  // namespace

void TCityWindow::SkillClick() {
    ValidateSelection();
    auto* master = dynamic_cast<TBattleMasterMerchant*>(Merchant(kBattleMaster));
    TSpellListBox* box = OfferBoxes[1];
    if (!SelectedUnit || !master || box->Selected < 0 || box->Selected >= BattleMasterOffers.Count) return;
    const TOffer offer = BattleMasterOffers.Entries[box->Selected];
    const int32_t skill = offer.Index + 1;
    // The current price is read from the merchant's table by the offer's index, not from the price
    // stored in the list when the panel was filled.
    if (const char* refusal = SkillRefusal(*SelectedUnit, skill, master->SkillPrices[offer.Index], CurrentGold(), kSkillMessages))
        Message(Cp(refusal));
    else
        City->PostMerchantDeal(kDealSkill, SelectedUnit->ID, CurrentPlayerIndex(), skill);
}

void TCityWindow::AbilityClick() {
    ValidateSelection();
    auto* herbalist = dynamic_cast<THerbalistMerchant*>(Merchant(kHerbalist));
    TSpellListBox* box = OfferBoxes[2];
    if (!SelectedUnit || !herbalist || box->Selected < 0 || box->Selected >= HerbalistOffers.Count) return;
    const TOffer offer = HerbalistOffers.Entries[box->Selected];
    // Abilities are numbered as skills and checked by the same unit calls; only the price table,
    // the messages and the deal kind differ from SkillClick.
    const int32_t skill = offer.Index + 1;
    if (const char* refusal =
            SkillRefusal(*SelectedUnit, skill, herbalist->AbilityPrices[offer.Index], CurrentGold(), kAbilityMessages))
        Message(Cp(refusal));
    else
        City->PostMerchantDeal(kDealAbility, SelectedUnit->ID, CurrentPlayerIndex(), skill);
}

// Applies a dispatched deal. The city is changed before the viewing check, because each machine
// must make the same change; only the panels and messages are left to those that are viewing.
void TCityWindow::ExecuteMerchantAction(int32_t deal, int32_t unitID, int32_t buyer, int32_t item) {
    if (!City) return;
    // Refused alike on every machine when the screen would not have posted it.
    const bool done = City->MerchantDeal(deal, unitID, buyer, item);
    if (!IsViewing()) return;
    if (done) {
        // Hiring shortens the list, so a choice at its end is pulled back: with 3 units and index
        // 2, the 2 that remain give index 1. An emptied list gives -1, which HireClick rejects.
        if (deal == kDealHire && HireIndex >= City->UnitsForHire.Count()) HireIndex = City->UnitsForHire.Count() - 1;
        const int building = kDealBuilding[deal];
        // The player may have another merchant open by the time the deal arrives; that panel is
        // then left alone, but the confirmation still appears.
        if (building == Building) FillOpenPanel();
        Message(Cp(kConfirmations[deal]));
    }
    // Runs for a refused deal too, so a viewing screen is brought up to date either way.
    UpdatePanels();
}

}  // namespace Main
