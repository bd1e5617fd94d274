/*
 * Shows one unit in a modal window: portrait, name, statistics, active spells and abilities, with
 * a hint for the spell or ability under the mouse. SetUnit supplies the unit and acquires its
 * portrait, which Close releases. Draw paints the parts from the unit's current state, while
 * Update asks HintAt what lies at the mouse position. Drawing and hints build their lists with the
 * same ActiveSpellEffects and AbilityIDs and repeat the same position arithmetic, so a change of
 * layout has to be made in both.
 */
#include "definitions/screen_size.h"
#include "screens/unit_detail.h"

#include <algorithm>
#include <cstdio>

#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "engine/dx_application.h"
#include "engine/font.h"
#include "engine/pixel_rows.h"
#include "engine/sprite.h"
#include "engine/sprite_list.h"
#include "screens/screen_art.h"
#include "session/panel_draw.h"
#include "widgets/game_widgets.h"
#include "world/after_effect.h"
#include "world/unit.h"
#include "world/unit_globals.h"

namespace Main {

using namespace GameData;

namespace {

constexpr int kKeyEscape = 27;
constexpr int kTextFont = 4;
constexpr int kNameFont = 27;
constexpr int kHintFont = 3;
constexpr int kMaxSpells = 12;
constexpr int kMaxAbilities = 10;
// Added to a skill id, this gives the id of the effect that holds the skill's remaining turns:
// skill 7 is looked up as effect 5007.
constexpr int kTimedAbilityEffect = 5000;

int Maximum(const TUnitStats& block, const TUnitStat& stat) { return block.GetMax(stat); }

const TSpellPrototype* SpellOf(int32_t id) { return FindSpellPrototype(id); }
const TSkillPrototype* SkillOf(int32_t id) { return FindSkillPrototype(id); }

// Pieces one after another from x, each in its colour.
void DrawPieces(Platform::Surface* surface, Gfx::TFont* font, int x, int y, const std::vector<TStatPiece>& pieces) {
    for (const TStatPiece& p : pieces) {
        // Colour 0 is passed on unpacked, the same value the plain labels use.
        font->DrawText(surface, x, nullptr, p.color ? Gfx::PackRGB565(p.color) : 0, p.text, y);
        x += font->GetMaxLineWidth(p.text);
    }
}

}  // namespace

// Compares a value with its base: 8 against 10 gives kDetailLower, 12 against 10 gives
// kDetailHigher, equal values give 0. The flag matters just for a zero above a negative base,
// which then stays plain.
uint32_t DetailColor(int32_t value, int32_t base, bool plainWhenZero) {
    if (value < base) return kDetailLower;
    if (value > base) return plainWhenZero && value == 0 ? 0 : kDetailHigher;
    return 0;
}

// Builds the text as pieces so that each number can have its own colour while the separators stay
// plain. A value of 12 with maximum 20, Delta 2 and Every 3 reads "12/20 + 2/3".
std::vector<TStatPiece> DetailStatPieces(const TUnitStats& effective, const TUnitStat& stat, const TUnitStats& base,
                                         const TUnitStat& baseStat) {
    std::vector<TStatPiece> out;
    out.push_back({std::to_string(stat.Value), DetailColor(stat.Value, baseStat.Value, true)});
    out.push_back({"/", 0});
    const int max = Maximum(effective, stat), baseMax = Maximum(base, baseStat);
    out.push_back({std::to_string(max), DetailColor(max, baseMax, false)});
    // The base Delta counts as well, so a growth the unit has lost still appears, as 0 in the
    // lower colour. With Every at zero the part is left out.
    if ((stat.Delta > 0 || baseStat.Delta > 0) && stat.Every > 0) {
        out.push_back({" + ", 0});
        out.push_back({std::to_string(stat.Delta), DetailColor(stat.Delta, baseStat.Delta, false)});
        out.push_back({"/", 0});
        out.push_back({std::to_string(stat.Every), DetailColor(stat.Every, baseStat.Every, false)});
    }
    return out;
}

std::string AbilityLine(const TUnit& unit, int32_t skillID, int width) {
    const TSkillPrototype* skill = SkillOf(skillID);
    if (!skill) return {};
    std::string text = skill->Name;
    // Stays -1 when no turns are appended; otherwise it is the offset where the suffix begins.
    // "Shield" with 3 turns left becomes "Shield (3)" with position 6, and ShortenToWidth receives
    // both.
    int position = -1;
    for (int i = 0; i < unit.Effects.Count(); ++i)
        if (unit.Effects[i]->EffectID == kTimedAbilityEffect + skillID) {
            char turns[32];
            std::snprintf(turns, sizeof turns, " (%d)", int(unit.Effects[i]->TurnsLeft));
            position = int(text.size());
            text += turns;
            break;
        }
    if (Gfx::TFont* font = GlobalFont(kTextFont)) font->ShortenToWidth(text, width, position);
    return text;
}

TUnitDetailWindow::TUnitDetailWindow(DXWin::TDXWindowSystem* system, uint32_t flags)
    : TGameWindow(system, flags | DXWin::wfModal | DXWin::wfCentered) {
    // The bounds take in the whole screen, although Draw fills just 540 by 560 with the
    // background.
    SetBounds(TRect{0, 0, kScreenWidth, kScreenHeight});
    Background = InterfaceSprite(kUnitDetailBackgroundSprite);
    // Stretched drawing takes the picture from video memory.
    if (Background) Background->MoveToSurface(false);
    OnKeyDown = [this](uint32_t& key, uint32_t) {
        if (key == kKeyEscape) {
            // The key arrives by reference, so whoever raised the event sees 0 afterwards instead
            // of Escape.
            key = 0;
            Close();
        }
    };
    OnMouseDown = [this](int button, uint32_t, int, int) {
        if (button == DXWin::mbLeft || button == DXWin::mbRight) Close();
    };
    OnMouseUp = [](int, uint32_t, int, int) {};
}

TUnitDetailWindow::~TUnitDetailWindow() = default;

void TUnitDetailWindow::SetUnit(TUnit* unit) {
    // Null is accepted: the lists and the hint are then empty and Draw paints no unit parts.
    Unit = unit;
    if (Unit) Unit->AcquirePortrait();
}

void TUnitDetailWindow::Close() {
    if (Unit) Unit->ReleasePortrait();
    // The modal result is set before the base class closes the window.
    SetModalResult(1);
    TDXWindow::Close();
}

// Returns indices into Unit->Effects, not effect ids, so callers can also read TurnsLeft. They
// hold only while the effect list is unchanged, which is why each draw and each hint asks again.
// Effects without a spell prototype are skipped, and the limit of 12 fills three rows of four
// icons.
std::vector<int32_t> TUnitDetailWindow::ActiveSpellEffects() const {
    std::vector<int32_t> out;
    if (!Unit) return out;
    for (int i = 0; i < Unit->Effects.Count() && int(out.size()) < kMaxSpells; ++i)
        if (SpellOf(Unit->Effects[i]->EffectID)) out.push_back(i);
    return out;
}

std::vector<int32_t> TUnitDetailWindow::AbilityIDs() const {
    std::vector<int32_t> out;
    if (!Unit) return out;
    // Ids run upwards from 1, which fixes the order of the lines. Skills without a prototype are
    // dropped here, and HintAt relies on that when it uses the prototype unchecked. Ten lines of
    // 16 end at y + 530, inside the clip's y + 535.
    for (int32_t id = 1; id <= 64 && int(out.size()) < kMaxAbilities; ++id)
        if (Unit->HasSkill(id) && SkillOf(id)) out.push_back(id);
    return out;
}

void TUnitDetailWindow::Draw(Platform::Surface* surface, const TRect& rect) {
    const int x = OriginX + X, y = OriginY + Y;
    if (Background) Background->DrawStretched(surface, 0, TRect{x, y, x + 540, y + 560}, nullptr, true);
    if (Unit) {
        if (Gfx::TSprite* picture = Unit->Sprites.Portrait) picture->Draw(surface, 0, x + 75, y + 95, nullptr);
        // The frame is drawn over the portrait and shifted by its hot spot, so that the hot spot
        // falls on the portrait's corner: HotX 5 puts it at x + 70.
        if (Gfx::TSprite* frame = InterfaceSprite(kUnitPictureFrameSprite))
            frame->Draw(surface, 0, x + 75 - frame->HotX, y + 95 - frame->HotY, nullptr);
        if (Gfx::TFont* font = GlobalFont(kNameFont))
            font->DrawText(surface, x + 270 - font->GetTextWidth(Unit->Name) / 2, nullptr, 0, Unit->Name, y + 30);
        DrawStatistics(surface);
        DrawSpells(surface);
        DrawAbilities(surface);
    }
    TGameWindow::Draw(surface, rect);
}

void TUnitDetailWindow::DrawStatistics(Platform::Surface* surface) {
    Gfx::TFont* font = GlobalFont(kTextFont);
    if (!font) return;
    const int x = OriginX + X, y0 = OriginY + Y;
    const TUnitStats& e = Unit->Stats;
    const TUnitStats& b = Unit->BaseStats;
    // The running line position. Both lambdas capture it by reference; statLine moves it down by
    // 16, but label does not, so rows written by hand must advance it themselves.
    int y = y0 + 75;
    auto label = [&](const char* text, bool indented) { font->DrawText(surface, x + (indented ? 335 : 325), nullptr, 0, Cp(text), y); };
    auto statLine = [&](const char* text, const TUnitStat& stat, const TUnitStat& baseStat, bool indented) {
        label(text, indented);
        DrawPieces(surface, font, x + 415, y, DetailStatPieces(e, stat, b, baseStat));
        y += 16;
    };
    char value[64];
    label("Úroveň:", false);
    font->DrawText(surface, x + 415, nullptr, 0, std::to_string(e.Level), y);
    y += 16;
    label("Skúsenosti:", false);
    // Current experience, then in brackets the amount for the next level: a unit at level 3 shows
    // the figure for level 4.
    std::snprintf(value, sizeof value, "%d (%d)", int(e.Experiences), int(e.GetExperienceForLevel(e.Level + 1)));
    font->DrawText(surface, x + 415, nullptr, 0, value, y);
    y += 32;
    statLine("Zdravie:", e.HitPoints, b.HitPoints, false);
    // Regeneration rows appear just for a positive current value; when one is missing, the rows
    // below move up.
    if (e.HPRegenerate.Value > 0) statLine("regenerácia", e.HPRegenerate, b.HPRegenerate, true);
    statLine("Akčné body:", e.ActionPoints, b.ActionPoints, false);
    statLine("Mana:", e.Mana, b.Mana, false);
    if (e.ManaRegenerate.Value > 0) statLine("regenerácia", e.ManaRegenerate, b.ManaRegenerate, true);
    label("Morálka:", false);
    // Morale takes its maximum from the rule constants, not from the stat block, and is drawn
    // without comparison colours.
    std::snprintf(value, sizeof value, "%d/%d", int(e.Morale), int(RuleConstant(Data2::rcMaxMorale)));
    font->DrawText(surface, x + 415, nullptr, 0, value, y);
    y += 16;
    if (e.MoraleRegenerate.Value > 0) statLine("regenerácia", e.MoraleRegenerate, b.MoraleRegenerate, true);
    y += 16;
    statLine("Dohľad:", e.Sight, b.Sight, false);
    statLine("Útok:", e.Attack, b.Attack, false);
    statLine("Protiútok:", e.CounterAttack, b.CounterAttack, false);
    statLine("Obrana:", e.Defence, b.Defence, false);
}

void TUnitDetailWindow::DrawSpells(Platform::Surface* surface) {
    Gfx::TFont* font = GlobalFont(kTextFont);
    const int x = OriginX + X, y = OriginY + Y;
    const TRect clip{x + 40, y + 350, x + 270, y + 535};
    if (font) font->DrawText(surface, x + 40, &clip, 0, Cp("Aktívne kúzla:"), y + 350);
    const std::vector<int32_t> effects = ActiveSpellEffects();
    for (size_t i = 0; i < effects.size(); ++i) {
        const TAfterEffect& effect = *Unit->Effects[effects[i]];
        // Four icons to a row at a pitch of 50: i = 5 is column 1, row 1, at x + 90, y + 420.
        // HintAt repeats this formula.
        const int ix = x + 40 + int(i % 4) * 50, iy = y + 370 + int(i / 4) * 50;
        Gfx::TSprite* icon = nullptr;
        if (const TSpellPrototype* spell = SpellOf(effect.EffectID); spell && spell->IconSprite != 0)
            icon = Data2::GlobalData->SpellSpriteList().TryGetLoaded(uint32_t(spell->IconSprite));
        if (icon) icon->Draw(surface, 0, ix, iy, &clip);
        if (font) {
            char turns[16];
            std::snprintf(turns, sizeof turns, "(%d)", int(effect.TurnsLeft));
            // Without an icon a 40 by 40 cell is assumed, so the turns still land in its bottom
            // right corner. With w 40 and a text 18 wide they start at ix + 22.
            const int w = icon ? icon->Width : 40, h = icon ? icon->Height : 40;
            font->DrawText(surface, ix + w - font->GetTextWidth(turns), &clip, 0, turns, iy + h - font->CellHeight);
        }
    }
}

void TUnitDetailWindow::DrawAbilities(Platform::Surface* surface) {
    Gfx::TFont* font = GlobalFont(kTextFont);
    if (!font) return;
    const int x = OriginX + X, y = OriginY + Y;
    // The clip begins where that of the spells ends, at x + 270, and its width of 250 is also the
    // limit given to AbilityLine.
    const TRect clip{x + 270, y + 350, x + 520, y + 535};
    font->DrawText(surface, x + 270, &clip, 0, Cp("Schopnosti/artefakty:"), y + 350);
    const std::vector<int32_t> skills = AbilityIDs();
    for (size_t d = 0; d < skills.size(); ++d)
        font->DrawText(surface, x + 270, &clip, 0, AbilityLine(*Unit, skills[d], 250), y + 370 + int(d) * 16);
}

std::string TUnitDetailWindow::HintAt(int mx, int my) const {
    if (!Unit) return {};
    const int x = OriginX + X, y = OriginY + Y;
    const std::vector<int32_t> effects = ActiveSpellEffects();
    for (size_t i = 0; i < effects.size(); ++i) {
        const int ix = x + 40 + int(i % 4) * 50, iy = y + 370 + int(i / 4) * 50;
        // The sensitive area is a fixed 40 by 40 whatever the icon's size, so the 10 pixels
        // between cells give no hint.
        if (mx >= ix && mx < ix + 40 && my >= iy && my < iy + 40)
            if (const TSpellPrototype* spell = SpellOf(Unit->Effects[effects[i]]->EffectID))
                return std::string(spell->Name) + "\n" + spell->Description;
    }
    Gfx::TFont* font = GlobalFont(kTextFont);
    const std::vector<int32_t> skills = AbilityIDs();
    for (size_t d = 0; d < skills.size(); ++d) {
        const TSkillPrototype* skill = SkillOf(skills[d]);
        // Measures the name alone, so the turns suffix does not react to the mouse. Without the
        // font the width is 0 and no line can be hit. Line d = 2 covers y + 402 up to y + 415,
        // leaving two pixels free before the next.
        const int ly = y + 370 + int(d) * 16, w = font ? font->GetTextWidth(skill->Name) : 0;
        if (mx >= x + 270 && mx < x + 270 + w && my >= ly && my < ly + 14)
            return std::string(skill->Name) + "\n" + skill->Description;
    }
    return {};
}

void TUnitDetailWindow::Update() {
    const int mx = DXApp::Application ? DXApp::Application->MouseX : 0;
    const int my = DXApp::Application ? DXApp::Application->MouseY : 0;
    std::string text = HintAt(mx, my);
    // Wrapping comes before the comparison because Hint holds the wrapped text; comparing the raw
    // text would see a change on each update of a wrapped hint. Off all items the text is empty,
    // which clears the hint.
    if (Gfx::TFont* font = GlobalFont(kHintFont)) text = font->WrapText(300, text);
    if (text != Hint) Hint = text;
    TGameWindow::Update();
}

}  // namespace Main
