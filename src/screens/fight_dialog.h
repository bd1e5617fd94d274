// TFightDialog: the fight screen. One window of the whole screen, made once and used for every fight the
// viewing player takes part in: each round is a machine of 17 phases stepped once per tick (the
// attackers' orders, the defenders' orders, a pause, the spells one by one with their animations,
// the defend orders, walking, both sides' melee, the end of the round). Fights nobody here watches
// are resolved at once by the quick fight, which runs the same rules without the animations, so
// both give the same result for the same fight.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "combat/fight_state.h"
#include "foundation/containers.h"
#include "platform/codepage.h"
#include "widgets/game_window.h"

namespace Gfx {
class TSprite;
}
namespace DXApp {
class TActionThread;
}
namespace DXWin {
class TDXButton;
}
namespace Platform {
class Surface;
}
namespace Astreams {
class TAudioStream;
}
namespace GameData {
class TCity;
class TGroup;
class TPlayer;
class TSpell;
class TUnit;
struct TPlayerAction;
}  // namespace GameData

namespace Main {

class TUnitInfoControl;

// Interface positions of the fight screen's own pictures. The arrow and the spell beam point up and
// are stretched from a unit to its target; the self-spell ring lies under a unit that casts on
// itself; the banners are the group badges of the map, one cell per player colour and slot.
constexpr int kFightArrowSprite = 1088;
constexpr int kFightSpellBeamSprite = 1089;
constexpr int kFightSelfSpellSprite = 1090;
// The entry of the window-picture table whose picture marks on the map a fight nobody here
// takes part in.
constexpr int kFightMarkerPicture = 54;
// The buttons' normal and highlight pictures: automatic orders, leave, confirm.
constexpr int kFightButtonSprites[3][2] = {{1106, 1107}, {1108, 1109}, {1136, 1137}};

// Cursor slots of the main data's cursor table for the fight.
constexpr int kFightCursorNormal = 1;
constexpr int kFightCursorAttack = 3;
constexpr int kFightCursorSpellInvalid = 4;
constexpr int kFightCursorSpellValid = 5;
constexpr int kFightCursorProtect = 23;

// A fight cursor of the main data's table; null without one.
Gfx::TSprite* FightCursor(int slot);
// An interface picture of the fight moved to video memory, which its drawing needs; null without one.
Gfx::TSprite* FightSprite(int position);
// The session's unit detail window for a unit, modal, with its top-left at (x, y).
void ShowFightUnitDetail(GameData::TUnit* unit, int32_t x, int32_t y);

// The screen's texts are written here in UTF-8; fonts and the message log take Windows-1250.
inline std::string FightText(const char* utf8) { return Platform::Utf8ToCp1250(utf8); }

// Animations of a unit on the fight screen.
enum TFightAnimation : int32_t {
    faStanding = 0,
    faWalking = 1,
    faMelee = 2,
    faCasting = 3,
    faDying = 4,
    faDead = 5,
    faHit = 6,
};

// The sprite sets a unit holds while the screen needs them.
constexpr uint32_t kHeldStanding = 0x01, kHeldWalking = 0x02, kHeldMelee = 0x04, kHeldDying = 0x08,
                   kHeldCasting = 0x10;

constexpr int kArenaLeft = 208, kArenaTop = 150, kArenaRight = 592, kArenaBottom = 534;
constexpr int kFightTile = 64;

// The phases of a fight round on the screen, stepped once per tick.
enum TFightPhase : int32_t {
    fpAttackerOrders = 0,        // the attacking side gives its orders
    fpDefenderOrders = 1,        // the defending side gives its orders
    fpPause = 2,                 // a short pause; the selection and the panel buttons go
    fpSpellQueue = 3,            // the round's spells queued in casting order
    fpSpells = 4,                // the spells shown one by one
    fpDefendOrders = 5,          // the defend orders turned into attacks before the melee
    fpWalkingSetUp = 6,
    fpWalking = 7,               // both sides walk to their targets
    fpAttackersMeleeSetUp = 8,
    fpAttackersMelee = 9,        // the attackers' melee animation
    fpAttackersStrike = 10,      // the attackers' blows land
    fpAttackersHits = 11,        // the hit and dying animations of those blows
    fpDefendersMeleeSetUp = 12,
    fpDefendersMelee = 13,
    fpDefendersStrike = 14,
    fpDefendersHits = 15,
    fpEndOfRound = 16,           // the next round, or the end of the fight after a pause
};

// Decisions of the side giving orders.
enum TFightDecision : int32_t { fdNone = 0, fdAutomatic = 1, fdLeave = 2, fdOrdersComplete = 3 };

struct TUnitData {
    int32_t X = 0, Y = 0;  // the feet, in arena pixels
    int32_t Facing = 0;
    int32_t Animation = faStanding;
    int32_t Target = -1;
    int32_t Frame = 0;
    int32_t PreviousTileX = -1, PreviousTileY = -1, EarlierTileX = -1, EarlierTileY = -1;
    uint32_t SpriteFlags = 0;
    Gfx::TSprite* Sprite = nullptr;  // chosen at every paint; not owned
};

class TFightDialog : public TGameWindow {
public:
    struct TSoundInfo {
        int32_t Delay = 0;
        int32_t Volume = 0;
        Astreams::TAudioStream* Stream = nullptr;
    };

    explicit TFightDialog(DXWin::TDXWindowSystem* system);
    ~TFightDialog() override;

    GameData::TFightState Fight;
    int32_t Phase = fpAttackerOrders;
    int32_t Selected = -1;
    TRect Arena{kArenaLeft, kArenaTop, kArenaRight, kArenaBottom};
    int32_t PendingSpell = 0;
    std::string Message;
    bool OrdersLocked = false;
    std::unique_ptr<DXApp::TActionThread> PreparationThread;
    int32_t TickCounter = 0;
    GameData::TCity* City = nullptr;
    Gfx::TSprite* Background = nullptr;
    TUnitData Units[GameData::kFightSlots];
    Data::TDynamicArray<int32_t> SpellQueue;
    std::unique_ptr<GameData::TSpell> CurrentSpell;
    std::unique_ptr<GameData::TSpell> PreparedSpell;
    int32_t MarkerTicks = 0;
    Gfx::TSprite* SavedCursor = nullptr;
    bool MarkerMode = false;
    Gfx::TSprite* MarkerSprite = nullptr;
    int32_t MarkerX = 0, MarkerY = 0;
    int32_t HoverSlot = -1;
    int32_t Decision = fdNone;
    Data::TDynamicArray<TSoundInfo> SoundQueue;
    bool MarkerFinished = true;
    DXWin::TDXButton* ConfirmButton = nullptr;
    DXWin::TDXButton* AutoButton = nullptr;
    DXWin::TDXButton* LeaveButton = nullptr;
    TUnitInfoControl* Panels[GameData::kFightSlots] = {};
    // A remote side's message taken off the network before its place in the action sequence.
    std::vector<uint8_t> HeldNetMessage;

    // A fight's start and end, its panels, sprites and background (fight_dialog.cpp).
    void StartGroupFight(GameData::TGroup* attacker, GameData::TGroup* defender);
    void StartCityFight(GameData::TGroup* attacker, GameData::TCity* city, int32_t row);
    void Start(GameData::TGroup* attacker, GameData::TGroup* defender);
    void Open();
    void Finish();
    void Reset();
    void RedrawBackground();
    void ShowUnits();
    void HideUnitPanels();
    void ReleaseFightSprites();
    void ChooseBackground();

    // The phase machine (fight_phases.cpp). The toolkit's per-tick and key calls come straight here.
    void NextPhase();
    void Update() override;

    // The spells one by one (fight_casting.cpp).
    void PrepareSpell();

    // Walking and blows (fight_melee.cpp).
    static int32_t FacingTo(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    int32_t FreeNeighbour(int slot, int32_t tileX, int32_t tileY) const;
    static bool IsAdjacent(int32_t ax, int32_t ay, int32_t bx, int32_t by);
    void DestTile(int slot, int32_t& tileX, int32_t& tileY) const;
    int32_t DestTileX(int slot) const;
    int32_t DestTileY(int slot) const;
    int32_t UnitScreenX(int slot) const { return kArenaLeft + Units[slot].X; }
    int32_t UnitScreenY(int slot) const { return kArenaTop + Units[slot].Y; }

    // Animations and their sounds (fight_animation.cpp).
    void QueueSound(Astreams::TAudioStream* stream, int32_t volume);
    void PlayDueSounds();
    bool AnimateDeaths();
    void AnimateIdle();
    bool AnimateHits();

    // Orders, retreat and the quick fight (fight_orders.cpp).
    void KeyDown(uint32_t& key, uint32_t shift) override;
    using TGameWindow::MouseDown;
    using TGameWindow::MouseMove;
    void MouseDown(int button, int x, int y);
    void MouseMove(int x, int y);
    int HitTest(int x, int y) const;
    void UnitClicked(int slot);
    void ClearOrderOrSelection(int slot);
    void SetTargetMarker(int slot);
    void Confirm();
    void RequestAutoOrders();
    void Leave();
    void SendOrders();
    void SetOrders(int32_t decision, const int32_t words[12]);
    void UpdateButtons();
    void QuickFight(GameData::TGroup* attacker, GameData::TGroup* defender);
    void QuickGroupFight(GameData::TGroup* attacker, GameData::TGroup* defender);
    void QuickCityFight(GameData::TGroup* attacker, GameData::TCity* city, int32_t row);
    void OpenSpellBook(int slot);
    void SelectButtonEnter(int slot);
    void SelectButtonClick(int slot);
    void SpellBookButtonClick(int slot) { OpenSpellBook(slot); }
    void PollNetwork();
    void DrawButton(DXWin::TDXButton* button, Platform::Surface* surface, const TRect& rect);

    // Drawing (fight_drawing.cpp).
    void Paint(Platform::Surface* surface, const TRect& rect);
    static int CompareDrawOrder(const TUnitData* a, const TUnitData* b);
    static void DrawPlayerBanner(int index, const GameData::TPlayer* player, int x, int y, Platform::Surface* surface);
    void PaintPanelBanner(int slot, Platform::Surface* surface, int anchorX, int anchorY);

    // Who is giving orders now: the attacking side in its order phase, else the defending side.
    GameData::TGroup* OrderingGroup() const;
    GameData::TPlayer* ActingPlayer() const;
    bool IsSideLocal() const;
    int SideFirstSlot() const { return Phase == fpAttackerOrders ? 0 : GameData::kFightSideSlots; }

private:
    void SetPanelButtons(int slot, bool select, bool spellBook, bool active);
    void UpdatePanels();
    void EndRound();
    void BuildSpellQueue();
    void RunSpells();
    void StopPreparation();
    void SetUpWalking();
    bool StepWalking();
    void SetUpMelee(int first);
    bool StepMelee(int first);
    void Turn(TUnitData& u, int32_t to, bool counterClockwiseWhenCloser);
    void AcquireSet(int slot, uint32_t flag, int direction);
    void ReleaseSet(int slot, uint32_t flag);
    void RunOrderPhase();
    bool QuickRound();
    bool QuickSide(bool attacker);
    bool IsRemoteSideOrdering() const;
    bool IsFightVisible(const GameData::TGroup* attacker, const GameData::TGroup* defender) const;
    bool NetworkLost() const;
    void UpdateCursor(int slot);
};

// How the quick fight waits while orders come from elsewhere: the application's nested loop
// until the condition holds (the game's frames, and with them the acting player's mailbox, go on
// meanwhile). Tests put their own loop in its place; null: the application's again.
using TFightWait = std::function<void(const std::function<bool()>& done)>;
void SetFightWait(TFightWait wait);

// What the session does with an action of kind 15 taken from the acting player's mailbox.
void DispatchFightOrders(TFightDialog& dialog, const GameData::TPlayerAction& action);

}  // namespace Main
