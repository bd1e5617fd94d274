// The adventure-map window's input: what lies under the mouse for the ordered group, the hover
// cursor and hint, clicks that become player actions or refusals in the message log, and the keys
// of the map.
#include <string>

#include "definitions/archive_set.h"
#include "definitions/main_data.h"
#include "engine/dx_application.h"
#include "engine/window_system.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "session/command_pad.h"
#include "session/game.h"
#include "session/group_panel.h"
#include "session/map_window.h"
#include "world/city.h"
#include "world/fog.h"
#include "world/group.h"
#include "world/location.h"
#include "world/player.h"
#include "world/scenario.h"
#include "world/unit.h"

namespace Main {

namespace {

// Windows virtual-key codes, compared in KeyDown with the same value as Platform::VK_LEFT and the
// other arrow keys.
constexpr int kKeyF6 = 0x75;
constexpr int kKeyF7 = 0x76;

// A group walking from cell to cell, in one of its steps or turns between them.
bool IsWalking(const GameData::TGroup* group) {
    return group && (group->State == GameData::kGroupTurningNextStep || group->State == GameData::kGroupWalking);
}

// Null while the main definitions are not loaded or when the slot is out of range, so the cursor
// table is not read past its ends.
Gfx::TSprite* CursorSprite(int slot) {
    if (!Data2::MainData || slot < 0 || slot >= Data2::kMenuSpriteSlots) return nullptr;
    return Data2::MainData->CursorSprites[slot];
}

// Takes map pixels, that is window coordinates plus the scroll offset. An index outside the object
// list, such as a negative one, becomes null.
GameData::TMapObject* ObjectAt(const GameData::TScenario& s, int32_t mapX, int32_t mapY) {
    const int index = s.PickObjectAt(mapX, mapY);
    return index >= 0 && index < s.Objects.Count() ? s.Objects[index] : nullptr;
}

// The literals here are UTF-8, while the log takes code page 1250 text, so they are converted on
// the way.
void AddMessage(const char* utf8) {
    if (Game) Game->AddMessage(Platform::Utf8ToCp1250(utf8));
}

void Post(GameData::TPlayer* player, const GameData::TPlayerAction& action) {
    if (player) player->PostAction(true, action);
}

}  // namespace

// A city selection from which orders can be given: an own or friendly city, or a neutral one in
// which the player has units.
static bool IsQualifyingCity(const GameData::TPlayer* player, const GameData::TCity* city) {
    // Both pointers are tested here, so callers may pass the result of a failed lookup. Presence
    // is asked only for a neutral city; with any relation beyond the three named the answer is no.
    if (!player || !city) return false;
    const int32_t relation = player->GetRelationToCity(city);
    return relation == GameData::kRelationSelf || relation == GameData::kRelationFriend ||
           (relation == GameData::kRelationNeutral && player->IsPresentInCity(city));
}

// True when the selected city's standing group exists and holds at least one unit.
// IsQualifyingCity has to stay the first term, because it rejects the null city that the later
// terms dereference.
bool TMapWindow::IsCityGroupSelected() const {
    GameData::TPlayer* player = Scenario ? Scenario->GetCurrentPlayer() : nullptr;
    GameData::TCity* city = player ? player->GetSelectedCity() : nullptr;
    return IsQualifyingCity(player, city) && city->StandingGroup && city->StandingGroup->GetUnitCount() > 0;
}

// A selected group that belongs to someone else does not end the search: the selected city is
// still tried. True implies that a scenario and a current player exist, which ClassifyTarget
// relies on.
bool TMapWindow::CanGiveOrders() const {
    GameData::TPlayer* player = Scenario ? Scenario->GetCurrentPlayer() : nullptr;
    if (!player) return false;
    if (GameData::TGroup* group = player->GetSelectedGroup())
        if (player->GetRelationToGroup(group) == GameData::kRelationSelf) return true;
    return IsCityGroupSelected();
}

// The group that would carry out an order. A selected group goes before a selected city, whose
// standing group may be null. Relations are not looked at, so ask CanGiveOrders first.
GameData::TGroup* TMapWindow::SelectedObject() const {
    GameData::TPlayer* player = Scenario ? Scenario->GetCurrentPlayer() : nullptr;
    if (!player) return nullptr;
    if (GameData::TGroup* group = player->GetSelectedGroup()) return group;
    if (GameData::TCity* city = player->GetSelectedCity()) return city->StandingGroup.get();
    return nullptr;
}

// A negative result means no way there, and -1 also stands for no scenario or no group. A city's
// standing group is planned with BuildPath, which is given no start cell; a group on the map
// starts from its own cell.
int TMapWindow::PathLengthTo(int32_t column, int32_t row) {
    GameData::TGroup* group = SelectedObject();
    if (!Scenario || !group) return -1;
    if (IsCityGroupSelected()) return Scenario->BuildPath(column, row, group);
    return Scenario->BuildPathBetween(group->Column(), group->Row(), column, row, group);
}

// Answers what a click would do while no orders can be given: 0 nothing, 1 a group to select, 2 a
// building or city to select, 3 the already selected city, which the click enters. LeftClick
// switches on these numbers and Hover tests them for non-zero.
int32_t TMapWindow::ClassifyObject(int32_t x, int32_t y, GameData::TMapObject*& object) const {
    object = nullptr;
    if (!Scenario) return 0;
    const int32_t mapX = x + Scenario->ScrollX, mapY = y + Scenario->ScrollY;
    // The sign tests are needed beside IsOnMap because integer division rounds towards zero: a
    // mapX of -5 gives column 0, which would pass for a cell of the map.
    if (!Scenario->IsOnMap(mapX / 40, mapY / 40) || mapX < 0 || mapY < 0) return 0;
    object = ObjectAt(*Scenario, mapX, mapY);
    if (!object) return 0;
    if (object->Kind == GameData::kMapObjectGroup) return 1;
    if (object->Kind == GameData::kMapObjectBuilding) return 2;
    if (object->Kind == GameData::kMapObjectCity) {
        auto* city = static_cast<GameData::TCity*>(object);
        GameData::TPlayer* player = Scenario->GetCurrentPlayer();
        // A city without a screen stays a plain target even when it is the selection.
        if (city->NoScreen) return 2;
        // The first click on a city selects it and the next one enters it, provided the player
        // qualifies there.
        if (player && player->GetSelectedCity() == city && IsQualifyingCity(player, city)) return 3;
        return 2;
    }
    // Objects of other kinds are withdrawn, so that Hover shows no name for something that cannot
    // be clicked.
    object = nullptr;
    return 0;
}

// Decides what an order at this point would mean. Hover turns the class into a cursor and
// LeftClick into an action, so both follow the same rules. The length of the path found is left in
// PathLength. Mind the order of the outputs: row comes before column here, while ScreenToTile
// takes column first.
int32_t TMapWindow::ClassifyTarget(int32_t x, int32_t y, int32_t& row, int32_t& column,
                                   GameData::TMapObject*& object) {
    // The outputs are reset before the first return, so a class reached without a path search
    // leaves PathLength at -1.
    row = column = 0;
    object = nullptr;
    PathLength = -1;
    if (!Scenario) return ccNothing;
    GameData::TScenario& s = *Scenario;
    const int32_t mapX = x + s.ScrollX, mapY = y + s.ScrollY;
    // CanGiveOrders also vouches for the current player, who is dereferenced further down without
    // another test.
    if (mapX < 0 || mapY < 0 || !s.IsOnMap(mapX / 40, mapY / 40) || !CanGiveOrders()) return ccNothing;
    GameData::TGroup* ordered = SelectedObject();
    GameData::TPlayer* player = s.GetCurrentPlayer();
    object = ObjectAt(s, mapX, mapY);
    ScreenToTile(x, y, column, row);
    // Pointing at the ordered group itself is no order. A city's standing group may be missing,
    // hence the null test.
    if (!ordered || object == ordered) return ccNothing;

    // Open ground: a length of 0 still counts as reachable, only a negative one is blocked.
    if (!object) {
        PathLength = PathLengthTo(column, row);
        return PathLength >= 0 ? ccWalk : ccBlocked;
    }
    if (object->Kind == GameData::kMapObjectGroup) {
        auto* target = static_cast<GameData::TGroup*>(object);
        if (player->GetRelationToGroup(target) == GameData::kRelationSelf) {
            // Whether the groups fit together is asked before the path, so the player learns the
            // real obstacle even when the target is also out of reach.
            const int32_t join = ordered->CanJoin(target);
            if (join == 1) return ccTooManyUnits;
            if (join == 2) return ccTwoHeroes;
            // Measured to the target's own cell, which may differ from the cell under the mouse.
            PathLength = PathLengthTo(target->Column(), target->Row());
            return PathLength >= 0 ? ccJoin : ccBlocked;
        }
        int32_t result = ccAttack;
        // A waiting conversation goes before hostility: even an enemy group is talked to rather
        // than attacked. Without one, a group that is neither the player's own nor an enemy gives
        // no order at all.
        if (target->HasConversation(player->Index(), 2))
            result = ccTalk;
        else if (player->GetRelationToGroup(target) != GameData::kRelationEnemy)
            return ccNothing;
        int32_t c = 0, r = 0;
        // For an attack or a talk the path leads to the cell that FindApproachCell picks for this
        // pair, not to the target's cell.
        if (!s.FindApproachCell(target, ordered, c, r)) return ccBlocked;
        PathLength = PathLengthTo(c, r);
        return PathLength >= 0 ? result : ccBlocked;
    }
    if (object->Kind == GameData::kMapObjectCity || object->Kind == GameData::kMapObjectBuilding) {
        auto* location = static_cast<GameData::TLocation*>(object);
        // Tested before any path search, since the standing group is already in this city and the
        // click just opens it.
        if (IsCityGroupSelected() && player->GetSelectedCity() == object) return ccEnterOwnCity;
        int32_t c = 0, r = 0;
        if (!s.FindEntryCell(location, ordered, c, r)) return ccBlocked;
        PathLength = PathLengthTo(c, r);
        if (PathLength < 0) return ccBlocked;
        if (object->Kind == GameData::kMapObjectBuilding) return ccEnter;
        auto* city = static_cast<GameData::TCity*>(object);
        // An enemy city without defenders is simply entered. LeftClick posts the same move for
        // both classes, so here the difference shows in the cursor.
        return player->GetRelationToCity(city) == GameData::kRelationEnemy && city->HasDefenders() ? ccAttackCity
                                                                                                  : ccEnter;
    }
    // An object of any other kind is treated like open ground at the cell under the mouse.
    PathLength = PathLengthTo(column, row);
    return PathLength >= 0 ? ccWalk : ccBlocked;
}

// Needs a scenario. The cases are ordered: a pending spell takes the cursor first, then a busy,
// dragged or covered map shows the normal one, and only then is the target classified.
void TMapWindow::Hover(int32_t x, int32_t y) {
    GameData::TScenario& s = *Scenario;
    int32_t column = 0, row = 0;
    ScreenToTile(x, y, column, row);
    if (Game && Game->PendingSpell) {
        SetCursor(CursorSprite(s.CanCastMapSpell(Game->PendingCasterSlot, Game->PendingSpell, column, row)
                                   ? kCursorSpellValid
                                   : kCursorSpellInvalid));
        return;
    }
    const int32_t mx = DXApp::Application ? DXApp::Application->MouseX : 0;
    const int32_t my = DXApp::Application ? DXApp::Application->MouseY : 0;
    // The window test uses the application's mouse position, not x and y, so that the map gives no
    // hints through a window lying over it.
    if (s.IsBusy() || Dragging || (WindowSystem && WindowSystem->GetWindowAt(mx, my) != this)) {
        SetCursor(CursorSprite(kCursorNormal));
        SetHint("");
        return;
    }
    GameData::TMapObject* object = nullptr;
    if (CanGiveOrders()) {
        int32_t r = 0, c = 0;
        // Runs the full classification, path search included, on each such call, so the cursor
        // foretells the click and PathLength is refreshed.
        SetCursor(CursorSprite(ClickClassCursor(ClassifyTarget(x, y, r, c, object))));
        // An object on a cell the viewing player has not explored keeps its name hidden.
        const bool unexplored =
            s.ViewingPlayer && s.ViewingPlayer->Fog &&
            s.ViewingPlayer->Fog->GetCell(column, row, GameData::kFogUnexplored) == GameData::kFogUnexplored;
        SetHint(object && !unexplored ? object->DisplayName : "");
        return;
    }
    SetCursor(CursorSprite(ClassifyObject(x, y, object) ? kCursorSelect : kCursorNormal));
    SetHint(object ? object->DisplayName : "");
}

// Handles three modes in turn: aiming a pending spell, selecting while no orders can be given, and
// ordering the selected group. The first two return before the target is classified.
void TMapWindow::LeftClick(int32_t x, int32_t y) {
    if (!Scenario) return;
    GameData::TScenario& s = *Scenario;
    GameData::TPlayer* player = s.GetCurrentPlayer();
    if (!player) return;
    using GameData::MakeAction;
    using GameData::MakeMoveGroupAction;
    if (Game && Game->PendingSpell) {
        int32_t column = 0, row = 0;
        ScreenToTile(x, y, column, row);
        // A cell where the spell cannot be cast leaves it pending, so the player can aim again.
        if (!s.CanCastMapSpell(Game->PendingCasterSlot, Game->PendingSpell, column, row)) return;
        GameData::TGroup* group = player->GetSelectedGroup();
        const int slot = Game->PendingCasterSlot;
        // The pending slot refers to the group selected now, not to the one selected when the
        // spell was chosen. If the slot is empty, nothing is posted and the spell stays pending.
        GameData::TUnit* caster = group && slot >= 0 && slot < GameData::kGroupSlots ? group->Units[slot] : nullptr;
        if (!caster) return;
        Post(player, MakeAction(GameData::paCastSpell, {caster->ID, Game->PendingSpell, column, row}));
        Game->PendingSpell = 0;
        Game->PendingCasterSlot = 0;
        StartClickMarker(x, y);
        return;
    }
    GameData::TMapObject* object = nullptr;
    if (!CanGiveOrders()) {
        switch (ClassifyObject(x, y, object)) {
            case 1:
            case 2: Post(player, MakeAction(GameData::paSelectObject, {object->ID})); break;
            case 3: Post(player, MakeAction(GameData::paEnterCity, {object->ID})); break;
            default: break;
        }
        return;
    }
    int32_t row = 0, column = 0;
    const int32_t cls = ClassifyTarget(x, y, row, column, object);
    const int32_t target = object ? object->ID : 0;
    // Stays true for the classes that post a move. Those get the click marker; refusals and
    // entering the own city do not.
    bool moved = true;
    switch (cls) {
        // The moves differ in their flags: the third argument is 1 for an attack and 2 for a talk,
        // the fourth marks a join, the fifth an entry. The seventh carries the target's ID, or 0
        // for a plain walk.
        case ccWalk: Post(player, MakeMoveGroupAction(column, row, 0, 0, 0, 0, 0, 1)); break;
        case ccJoin: Post(player, MakeMoveGroupAction(column, row, 0, 1, 0, 0, target, 1)); break;
        case ccAttack: Post(player, MakeMoveGroupAction(column, row, 1, 0, 0, 0, target, 1)); break;
        case ccTalk: Post(player, MakeMoveGroupAction(column, row, 2, 0, 0, 0, target, 1)); break;
        case ccEnter:
        // No cell is given, because the target's ID alone names the place to enter.
        case ccAttackCity: Post(player, MakeMoveGroupAction(0, 0, 0, 0, 1, 0, target, 1)); break;
        case ccEnterOwnCity:
            moved = false;
            Post(player, MakeAction(GameData::paEnterCity, {target}));
            break;
        case ccBlocked: moved = false, AddMessage("Cesta je blokovaná."); break;
        case ccTooManyUnits:
            moved = false;
            AddMessage("Nemôžeš sa spojiť - príliš veľa jednotiek v skupinách.");
            break;
        case ccTwoHeroes:
            moved = false;
            AddMessage("Nemôžeš sa spojiť - v oboch skupinách sú hrdinovia.");
            break;
        default: moved = false; break;
    }
    if (moved) StartClickMarker(x, y);
}

void TMapWindow::MouseDown(int button, uint32_t shift, int x, int y) {
    DXWin::TDXWindow::MouseDown(button, shift, x, y);
    // Scenario and the current player are used below without a test, so IsViewerTurn must be true
    // only when both exist.
    if (!IsViewerTurn() || Dragging || WaitingForScroll) return;
    GameData::TScenario& s = *Scenario;
    GameData::TPlayer* player = s.GetCurrentPlayer();
    // Any button halts a walking group. This has to come before the busy test, which could
    // otherwise turn the press away while the group is still moving.
    if (player->GetResult() == GameData::arPending) {
        GameData::TGroup* group = player->GetSelectedGroup();
        // A stop made here alone would part the machines of a network game: only alone.
        if (IsWalking(group) && Game && Game->Mode == gmSinglePlayer) group->Stop();
    }
    if (s.IsBusy()) return;
    if (button == DXWin::mbMiddle) {
        BeginDragScroll(x, y);
    } else if (button == DXWin::mbLeft) {
        const DXWin::TPoint screen = ClientToScreen({x, y});
        // A press in the border zone that scrolls the map is not taken as an order. The zone is
        // judged in screen coordinates, hence the conversion.
        if (EdgeScrollDirection(screen.x, screen.y) == 0) LeftClick(x, y);
    } else if (button == DXWin::mbRight) {
        // One press undoes one thing: the pending spell if there is one, otherwise the selection,
        // which is cleared by selecting ID 0.
        if (Game && Game->PendingSpell) {
            Game->PendingSpell = 0;
            Game->PendingCasterSlot = 0;
        } else if (player->SelectedObject) {
            Post(player, GameData::MakeAction(GameData::paSelectObject, {0}));
        }
    }
}

void TMapWindow::MouseUp(int button, uint32_t shift, int x, int y) {
    DXWin::TDXWindow::MouseUp(button, shift, x, y);
    if (button == DXWin::mbMiddle && Dragging) EndDragScroll();
}

void TMapWindow::MouseMove(uint32_t shift, int x, int y) {
    DXWin::TDXWindow::MouseMove(shift, x, y);
    // Ends a drag whose button release did not reach this window, for example because it happened
    // elsewhere.
    if (Dragging && !(shift & DXWin::ssMiddle)) EndDragScroll();
}

// The base class sees the key first and may use it up by setting it to 0.
void TMapWindow::KeyDown(uint32_t& key, uint32_t shift) {
    DXWin::TDXWindow::KeyDown(key, shift);
    if (key == 0 || !Game) return;
    if (!IsHotKeyShiftState(shift) || !Scenario || !Scenario->ViewingPlayer) return;
    GameData::TPlayer* current = Scenario->GetCurrentPlayer();
    // Keys work only while both the viewing and the current player are human, so nothing can be
    // steered during a computer player's turn.
    if (Scenario->ViewingPlayer->Controller != GameData::kControllerHuman || !current ||
        current->Controller != GameData::kControllerHuman || Scenario->IsBusy())
        return;
    int32_t pressed = int32_t(key);
    // From here on the key counts as used, even if nothing below matches it.
    key = 0;
    const THotKey* keys = Game->HotKeys;
    for (int i = 0; i < 3; ++i)
        if (keys[hkSpellBook1 + i].Match(pressed)) {
            if (Game->GroupPanel) Game->GroupPanel->OpenSpellBook(i);
            return;
        }
    if (Game->Mode == gmSinglePlayer)
        for (int i = 0; i < kHeroHotKeys; ++i)
            if (keys[hkHero1 + i].Match(pressed)) {
                GameData::TUnit* unit = Scenario->Units.FindByID(kHeroHotKeyUnits[i]);
                GameData::TGroup* group = unit ? unit->GetGroup() : nullptr;
                // The hero may be missing, in no group or in another player's group; the key then
                // does nothing but is still used up.
                if (group && group->GetPlayer() == current)
                    current->PostAction(true, GameData::MakeAction(GameData::paSelectObject, {group->ID}));
                return;
            }
    // The command pad may not exist; its keys are then matched without effect. All hot keys are
    // tried before the arrows, so one bound to an arrow wins over scrolling.
    TButtonWindow* pad = Game->CommandPad.get();
    if (keys[hkEndTurn].Match(pressed)) {
        if (pad) pad->EndTurn();
    } else if (keys[hkNextGroup].Match(pressed)) {
        if (pad) pad->NextGroup();
    } else if (keys[hkNextGroupWithAP].Match(pressed)) {
        if (pad) pad->NextGroupWithAP();
    } else if (keys[hkBestiary].Match(pressed)) {
        Game->ShowBestiary();
    } else if (keys[hkDiary].Match(pressed)) {
        if (pad) pad->OpenDiary();
    } else if (keys[hkToggleCamp].Match(pressed)) {
        if (pad) pad->ToggleCamp();
    } else if (keys[hkMainMenu].Match(pressed)) {
        Game->ReturnToMainMenu(0);
    } else if (pressed == Platform::VK_LEFT) {
        ScrollTo(Scenario->ScrollX - kKeyScrollStep, Scenario->ScrollY);
    } else if (pressed == Platform::VK_RIGHT) {
        ScrollTo(Scenario->ScrollX + kKeyScrollStep, Scenario->ScrollY);
    } else if (pressed == Platform::VK_UP) {
        ScrollTo(Scenario->ScrollX, Scenario->ScrollY - kKeyScrollStep);
    } else if (pressed == Platform::VK_DOWN) {
        ScrollTo(Scenario->ScrollX, Scenario->ScrollY + kKeyScrollStep);
    } else if (pressed == kKeyF6 || pressed == kKeyF7) {
        // Saving and loading change the game on this machine alone: not while a network game runs.
        if (Game->Mode == gmSinglePlayer) Game->ReturnToMainMenu(pressed == kKeyF6 ? 1 : 2);
    }
}

}  // namespace Main
