/*
 * Shows one unit's portrait, gauges and numbers on a panel in one of three arrangements. The side
 * given at construction picks a layout, which fixes the background, the two child buttons, the
 * hint areas and the places where Draw paints. SetUnit switches the unit; Draw reads its stats
 * afresh each time, and Update turns the last mouse position into a hint with current values. The
 * buttons paint through callbacks that lead to PaintPortrait and PaintSpellBookButton.
 */
#include "session/unit_panel.h"

#include <cstdio>

#include "definitions/rule_constants.h"
#include "engine/font.h"
#include "engine/sprite.h"
#include "platform/codepage.h"
#include "session/game.h"
#include "session/panel_draw.h"
#include "session/panel_sprites.h"
#include "widgets/game_widgets.h"
#include "world/group.h"
#include "world/player.h"
#include "world/unit.h"
#include "world/unit_globals.h"

namespace Main {

namespace {

// All places are relative to the panel's top left corner. An empty hint rectangle is skipped by
// Update, which is how an area is left out.
struct TPanelLayout {
    int width, height;
    int backgroundX;
    DXWin::TPoint portrait, spellBook, gauges;
    TRect hints[uhCount];
    // Numbers of morale, sight, attack, counter-attack and defence; x < 0: not shown.
    DXWin::TPoint numbers[5];
    DXWin::TPoint level;
};

TRect Column(int left) { return TRect{left, 10, left + 16, 105}; }

const TPanelLayout& Layout(int side) {
    // The hint rectangles stand in the order of the uh constants, while the gauges are drawn
    // health first, from gauges.x in steps of 16. In the first layout the gauges start at 130 and
    // their strips at 126, 142, 158 and 174, each 4 pixels left of its gauge. The second and third
    // layouts omit sight: its number has x -1 and its rectangle is empty.
    static const TPanelLayout layouts[3] = {
        {238, 114, 0, {15, 11}, {96, 39}, {130, 38},
         {Column(142), Column(126), Column(158), Column(174), {200, 10, 235, 29}, {200, 29, 235, 48},
          {200, 48, 235, 67}, {200, 67, 235, 86}, {200, 86, 235, 105}, {96, 72, 122, 84}},
         {{225, 10}, {225, 29}, {225, 49}, {225, 68}, {225, 87}}, {114, 71}},
        {195, 132, -6, {100, 11}, {72, 40}, {10, 38},
         {Column(23), Column(7), Column(39), Column(55), {0, 112, 35, 131}, {}, {35, 112, 70, 131},
          {70, 112, 105, 131}, {105, 112, 140, 131}, {72, 71, 97, 84}},
         {{25, 113}, {-1, 0}, {60, 113}, {95, 113}, {130, 113}}, {90, 70}},
        {194, 132, 0, {15, 11}, {96, 39}, {130, 38},
         {Column(142), Column(126), Column(158), Column(174), {53, 112, 88, 131}, {}, {88, 112, 123, 131},
          {123, 112, 158, 131}, {158, 112, 193, 131}, {96, 72, 122, 84}},
         {{76, 113}, {-1, 0}, {111, 113}, {146, 113}, {181, 113}}, {115, 71}},
    };
    return layouts[side >= 0 && side <= 2 ? side : 0];
}

std::string Cp(const char* utf8) { return Platform::Utf8ToCp1250(utf8); }

// The translated name fills the first %s. Formats with a single number leave b unread, which
// printf allows, and a text longer than 159 characters is cut.
std::string Format(const char* name, const char* format, int a, int b = 0) {
    char text[160];
    std::snprintf(text, sizeof text, format, Cp(name).c_str(), a, b);
    return text;
}

std::string Number(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

}  // namespace

std::string UnitHintText(const GameData::TUnit& unit, int area) {
    const GameData::TUnitStats& s = unit.Stats;
    switch (area) {
        case uhActionPoints: return Format("Akčné body", "%s: %d/%d", s.ActionPoints.Value, s.GetMax(s.ActionPoints));
        case uhHealth: return Format("Zdravie", "%s: %d/%d", s.HitPoints.Value, s.GetMax(s.HitPoints));
        case uhMana: return Format("Mana", "%s: %d/%d", s.Mana.Value, s.GetMax(s.Mana));
        // The total so far, and in brackets the total for the next level: at level 3 that is the
        // value for level 4.
        case uhExperience:
            return Format("Skúsenosti", "%s: %d (%d)", s.Experiences, s.GetExperienceForLevel(s.Level + 1));
        case uhMorale:
            return Format("Morálka", "%s: %d/%d", s.Morale, GameData::RuleConstant(Data2::rcMaxMorale));
        case uhSight: return Format("Dohľad", "%s: %d", s.Sight.Value);
        case uhAttack: return Format("Útok", "%s: %d", s.Attack.Value);
        case uhCounterAttack: return Format("Protiútok", "%s: %d", s.CounterAttack.Value);
        case uhDefence: return Format("Obrana", "%s: %d", s.Defence.Value);
        case uhLevel: return Format("Úroveň", "%s: %d", s.Level);
        default: return "";
    }
}

// Side is limited to 0 to 2 before it is stored, since Draw also adds it to kUnitPanelBackgrounds,
// where another value would pick some other sprite.
TUnitInfoControl::TUnitInfoControl(DXWin::TDXGroup* owner, DXWin::TDXWindow* parent, int side, uint32_t flags)
    : DXWin::TDXGroup(owner, parent, flags), Side(side >= 0 && side <= 2 ? side : 0) {
    const TPanelLayout& l = Layout(Side);
    SetSize(l.width, l.height);
    for (int i = 0; i < uhCount; ++i) HintRects[i] = l.hints[i];
    PortraitButton = new DXWin::TDXButton(this, parent, DXWin::cfEnabled | DXWin::cfVisible);
    PortraitButton->SetBounds(TRect{l.portrait.x, l.portrait.y, l.portrait.x + 80, l.portrait.y + 80});
    PortraitButton->Hint = Cp(Side == kUnitPanelSideMap ? "Odznač/Zaznač jednotku" : "Vyber jednotku");
    PortraitButton->OnDraw = [this](Platform::Surface* surface, const TRect& rect) { PaintPortrait(surface, rect); };
    PortraitButton->OnMouseDown = [this](int button, uint32_t, int x, int y) {
        if (button != DXWin::mbRight || !Unit || !PortraitButton->ContainsPoint(x, y)) return;
        if (Game) Game->ShowUnitDetail(Unit, DetailX, DetailY);
    };
    SpellBookButton = new DXWin::TDXButton(this, parent, DXWin::cfEnabled | DXWin::cfVisible);
    SpellBookButton->SetBounds(TRect{l.spellBook.x, l.spellBook.y, l.spellBook.x + 28, l.spellBook.y + 28});
    SpellBookButton->Hint = Cp("Kúzelná kniha");
    SpellBookButton->OnDraw = [this](Platform::Surface* surface, const TRect& rect) {
        PaintSpellBookButton(surface, rect);
    };
}

TUnitInfoControl::~TUnitInfoControl() = default;

// Setting the same unit again changes nothing. A different one clears ActiveFrame and Marked, so a
// caller that wants either must set it after this call. Null is allowed: it hides the spell-book
// button and leaves the gauges and numbers undrawn.
void TUnitInfoControl::SetUnit(GameData::TUnit* unit) {
    if (unit == Unit) return;
    Unit = unit;
    ActiveFrame = false;
    Marked = false;
    if (Unit) Unit->AcquireIcon();
    SpellBookButton->SetVisible(Unit && Unit->HasUsableSpell());
}

// A request made during a slide is dropped, not queued, so a new target has to wait until
// Slide.Active is false.
void TUnitInfoControl::SlideTo(int32_t x, int32_t y, int32_t duration) {
    if ((X == x && Y == y) || Slide.Active) return;
    Slide.Begin(*this, x, y, duration);
}

void TUnitInfoControl::MouseMove(uint32_t shift, int x, int y) {
    DXWin::TDXGroup::MouseMove(shift, x, y);
    MouseX = x;
    MouseY = y;
}

void TUnitInfoControl::Update() {
    DXWin::TDXGroup::Update();
    // Done before the unit test, so that an empty panel slides too.
    if (Slide.Active) Slide.Step(*this);
    if (!Unit) return;
    // Worked out on every update and not only on mouse moves, so that the hint follows the unit's
    // values under a resting mouse.
    std::string text;
    for (int i = 0; i < uhCount; ++i) {
        const TRect& r = HintRects[i];
        if (!r.IsEmpty() && MouseX >= r.left && MouseX < r.right && MouseY >= r.top && MouseY < r.bottom) {
            text = UnitHintText(*Unit, i);
            break;
        }
    }
    if (Hint != text) Hint = text;
}

void TUnitInfoControl::Draw(Platform::Surface* surface, const TRect& rect) {
    const TPanelLayout& l = Layout(Side);
    if (Gfx::TSprite* back = InterfaceSprite(kUnitPanelBackgrounds + Side))
        back->Draw(surface, 0, rect.left + l.backgroundX, rect.top, nullptr);
    Gfx::TFont* font = GlobalFont(kMessageFontID);
    const int32_t gx = rect.left + l.gauges.x, gy = rect.top + l.gauges.y;
    // The gauge labels belong to the panel itself and are drawn without a unit as well.
    if (font) {
        static const char* labels[4] = {"Z", "AB", "M", "S"};
        for (int i = 0; i < 4; ++i)
            GameData::DrawTextCentered(font, surface, gx + 16 * i + 4, nullptr, 0, labels[i],
                                       gy + 59 - font->CellHeight / 2);
    }
    if (Unit) {
        const GameData::TUnitStats& s = Unit->Stats;
        if (Gfx::TFont* nameFont = GlobalFont(Unit->Hero ? kHeroFontID : kMessageFontID)) {
            // Upper case comes first, since it changes the letters' widths and the limit of 90
            // pixels is for the name as drawn.
            std::string name = UpperCase1250(Unit->Name);
            nameFont->ShortenToWidth(name, 90, -1);
            nameFont->DrawText(surface, rect.left + l.portrait.x, nullptr, 0, name, rect.top + 93);
        }
        DrawValueGauge(surface, InterfaceSprite(kHealthGauge), gx, -1, s.HitPoints.Value, s.GetMax(s.HitPoints), gy);
        DrawValueGauge(surface, InterfaceSprite(kActionPointsGauge), gx + 16, -1, s.ActionPoints.Value,
                       s.GetMax(s.ActionPoints), gy);
        DrawValueGauge(surface, InterfaceSprite(kManaGauge), gx + 32, -1, s.Mana.Value, s.GetMax(s.Mana), gy);
        // Runs between the thresholds of the current and the next level, so it shows the progress
        // within the level and not the total.
        DrawValueGauge(surface, InterfaceSprite(kExperienceGauge), gx + 48, s.GetExperienceForLevel(s.Level),
                       s.Experiences, s.GetExperienceForLevel(s.Level + 1), gy);
        if (font) {
            const int values[5] = {s.Morale, s.Sight.Value, s.Attack.Value, s.CounterAttack.Value, s.Defence.Value};
            for (int i = 0; i < 5; ++i)
                if (l.numbers[i].x >= 0)
                    GameData::DrawTextCentered(font, surface, rect.left + l.numbers[i].x, nullptr, 0,
                                               Number(values[i]), rect.top + l.numbers[i].y);
            GameData::DrawTextCentered(font, surface, rect.left + l.level.x, nullptr, 0, Number(s.Level),
                                       rect.top + l.level.y);
        }
    }
    DXWin::TDXGroup::Draw(surface, rect);
}

// The layers go from bottom to top: icon, effect icons, death overlay, dimming, frame, glow, and
// last the callback, which can paint over them all. A missing sprite drops only its own layer.
void TUnitInfoControl::PaintPortrait(Platform::Surface* surface, const TRect& rect) {
    if (Unit) {
        if (Gfx::TSprite* icon = Unit->Sprites.Icon) icon->Draw(surface, 0, rect.left, rect.top, &rect);
        Unit->DrawEffectIcons(surface, rect.left, rect.top, nullptr);
        // If the stretched drawing fails, the overlay is drawn at its own size and clipped to the
        // portrait.
        if (Unit->IsDead())
            if (Gfx::TSprite* death = InterfaceSprite(kDeathOverlay))
                if (death->DrawStretched(surface, 0, rect, nullptr, true) != Platform::DD_OK)
                    death->Draw(surface, 0, rect.left, rect.top, &rect);
    }
    if (Marked)
        if (Gfx::TSprite* dim = InterfaceSprite(kDimmingOverlay)) dim->Draw(surface, 0, rect.left, rect.top, &rect);
    int frame = kPortraitFrame;
    // The active unit's frame shows its player: index 2 gives kOwnerFrames + 2. No player, or an
    // index outside 0 to kMaxPlayers - 1, gives the first owner frame.
    if (ActiveFrame && Unit) {
        GameData::TPlayer* owner = Unit->GetPlayer();
        const int index = owner ? owner->Index() : 0;
        frame = kOwnerFrames + (index >= 0 && index < GameData::kMaxPlayers ? index : 0);
    }
    if (Gfx::TSprite* f = InterfaceSprite(frame)) f->Draw(surface, 0, rect.left - f->HotX, rect.top - f->HotY, nullptr);
    if (Highlight && PortraitButton->IsEnabled())
        if (Gfx::TSprite* glow = InterfaceSprite(kHighlightOverlay))
            glow->Draw(surface, 0, rect.left - glow->HotX, rect.top - glow->HotY, nullptr);
    if (OnPortraitPaint) OnPortraitPaint(surface, rect);
}

void TUnitInfoControl::PaintSpellBookButton(Platform::Surface* surface, const TRect& rect) {
    // While the unit's group is in the selected city the button is not painted, whatever its
    // state.
    if (Unit)
        if (GameData::TGroup* group = Unit->GetGroup())
            if (group->IsInSelectedCity()) return;
    const bool enabled = SpellBookButton->IsEnabled();
    Gfx::TSprite* icon = InterfaceSprite(enabled ? kSpellBookButtonEnabled : kSpellBookButtonDisabled);
    if (!icon) return;
    // The icon is centred in the button: one 20 pixels wide in a button of 28 starts at 4, or at 5
    // while pressed. A disabled button does not shift.
    const int shift = enabled && SpellBookButton->IsPressed() ? 1 : 0;
    icon->Draw(surface, 0, rect.left + (rect.Width() - icon->Width) / 2 + shift,
               rect.top + (rect.Height() - icon->Height) / 2 + shift, nullptr);
}

}  // namespace Main
