// The records that carry a player's wishes and their answers: the 56-byte player action, its
// 68-byte network message, the result codes of a mailbox, and the notifications that tell a
// player (in practice its computer brain) what happened on the map.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace GameData {

// Kinds of player action; 0 is an empty mailbox.
enum TPlayerActionKind : int32_t {
    paNone = 0,
    paEndTurn = 1,
    paFight = 2,
    paResult = 3,
    paSelectObject = 4,
    paMoveGroup = 5,
    paCastSpell = 6,
    paUnfoldGroup = 7,
    paFoldGroup = 8,
    paMarkUnits = 9,
    paEnterCity = 10,
    paAttackCity = 11,
    paEnterBuilding = 12,
    paLeaveCity = 13,
    paMoveCityUnit = 14,
    paFightOrders = 15,
    paSelectMerchant = 16,
    paMerchantDeal = 17,
    paTalkAnswer = 18,
};

// The result word of a mailbox; 0 while an action waits for its answer.
enum TActionResult : int32_t {
    arPending = 0,
    arDone = 1,
    arDiscovered = 2,
    arNoActionPoints = 3,
    arCampInTheWay = 4,
    arBlocked = 5,
    arAllMarked = 6,
    arCannotGo = 7,
    arEvent = 8,
};

constexpr int kActionArgs = 13;
constexpr int kPlayerActionSize = 56;

// A wire record: sent between machines byte for byte, little-endian. Posters zero the whole
// record before filling it, so the arguments that a kind leaves alone are 0.
struct TPlayerAction {
    int32_t Kind;
    int32_t Args[kActionArgs];
};
static_assert(sizeof(TPlayerAction) == kPlayerActionSize);

// Byte offsets inside the record of the two kinds that pack bytes into argument words.
constexpr int kMoveJoinFlagOffset = 16;
constexpr int kMoveLocationFlagOffset = 17;
constexpr int kMoveRefreshFlagOffset = 28;
constexpr int kMarkUnitsOffset = 4;

constexpr int32_t kNetActionMessageSize = 68;
constexpr int32_t kNetActionMessageType = 1;

struct TNetActionMessage {
    int32_t Size;  // always 68
    int32_t Type;  // always 1
    uint32_t Sequence;  // the sender's action sequence number when it posted
    TPlayerAction Action;
};
static_assert(sizeof(TNetActionMessage) == kNetActionMessageSize);

// A zeroed action of the kind with its first arguments.
TPlayerAction MakeAction(int32_t kind, std::initializer_list<int32_t> args = {});
// paMoveGroup with its packed bytes.
TPlayerAction MakeMoveGroupAction(int32_t column, int32_t row, int32_t mode, uint8_t join, uint8_t location,
                                  int32_t pointsToKeep, int32_t targetID, uint8_t refresh);
// paMarkUnits: the split marks of the selected group's slots 0, 1 and 2.
TPlayerAction MakeMarkUnitsAction(uint8_t mark0, uint8_t mark1, uint8_t mark2);

// The byte at an offset of the 56-byte record (0 .. 55), as the wire holds it.
uint8_t GetActionByte(const TPlayerAction& action, int offset);
void SetActionByte(TPlayerAction& action, int offset, uint8_t value);

void WriteActionBytes(const TPlayerAction& action, uint8_t out[kPlayerActionSize]);
TPlayerAction ReadActionBytes(const uint8_t in[kPlayerActionSize]);

// {68, 1, sequence, action}.
TNetActionMessage MakeNetActionMessage(uint32_t sequence, const TPlayerAction& action);
void WriteNetActionMessage(const TNetActionMessage& message, uint8_t out[kNetActionMessageSize]);
// A peer's message as it came off the network. Only a buffer of exactly 68 bytes is read: a
// shorter or longer one is refused (false) rather than read past its end. The size and type
// fields are passed on as they stand.
bool ReadNetActionMessage(const void* data, size_t size, TNetActionMessage& message);

// The message-log text of a result code in code page 1250; empty for codes without one.
std::string ResultMessage(int32_t code, bool locationDiscovered);

enum TNotificationKind : int32_t {
    nkUnitSeen = 1,
    nkSpellSeen = 2,
    nkUnitDiscovered = 3,
    nkUnitEnteredCity = 4,
};

// A note to a player, created on the heap and owned by the receiving player's queue.
struct TNotification {
    int32_t Kind;
    int16_t Column;
    int16_t Row;
    int32_t UnitID;
    int32_t Parameter;
};
static_assert(sizeof(TNotification) == 16);

}  // namespace GameData
