// The records that carry a player's wishes and their answers: the 56-byte player action, its
// 68-byte network message, the result codes of a mailbox, and the notifications that tell a
// player (in practice its computer brain) what happened on the map.
#pragma once

#include <cstdint>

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

// A wire record: sent between machines byte for byte as it lies in memory.
struct TPlayerAction {
    int32_t Kind;
    int32_t Args[13];
};
static_assert(sizeof(TPlayerAction) == 56);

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
    uint32_t Sequence;
    TPlayerAction Action;
};
static_assert(sizeof(TNetActionMessage) == 68);

enum TNotificationKind : int32_t {
    nkUnitSeen = 1,
    nkSpellSeen = 2,
    nkUnitDiscovered = 3,
    nkUnitEnteredCity = 4,
};

struct TNotification {
    int32_t Kind;
    int16_t Column;
    int16_t Row;
    int32_t UnitID;
    int32_t Parameter;
};

}  // namespace GameData
