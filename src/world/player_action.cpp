/*
 * Builds the 56-byte action records and converts them, and the 68-byte network message around
 * them, to wire bytes and back. Both directions go through one pair of little-endian word helpers,
 * so the bytes do not depend on the machine's own byte order. The single-byte accessors use the
 * same offsets as the wire, so a flag packed into a record is found at that offset of the written
 * buffer. The result codes get their log texts here too.
 */
#include "world/player_action.h"

#include <cstring>

#include "platform/codepage.h"

namespace GameData {

namespace {

void PutInt32(uint8_t* out, int32_t value) {
    uint32_t v = uint32_t(value);
    for (int i = 0; i < 4; ++i) out[i] = uint8_t(v >> (8 * i));
}

int32_t GetInt32(const uint8_t* in) {
    uint32_t v = 0;
    // Each byte is widened to unsigned before the shift: as a plain int, a byte of 0x80 or more
    // shifted by 24 would reach the sign bit.
    for (int i = 0; i < 4; ++i) v |= uint32_t(in[i]) << (8 * i);
    return int32_t(v);
}

}  // namespace

TPlayerAction MakeAction(int32_t kind, std::initializer_list<int32_t> args) {
    TPlayerAction action{};
    action.Kind = kind;
    int i = 0;
    // Arguments beyond the thirteenth are dropped silently; those not given keep the 0 of the
    // initialisation.
    for (int32_t a : args)
        if (i < kActionArgs) action.Args[i++] = a;
    return action;
}

TPlayerAction MakeMoveGroupAction(int32_t column, int32_t row, int32_t mode, uint8_t join, uint8_t location,
                                  int32_t pointsToKeep, int32_t targetID, uint8_t refresh) {
    // The literal 0 holds the place of Args[3], whose bytes 16 and 17 take join and location.
    // Refresh goes to byte 28, the low byte of Args[6], which the list leaves at 0.
    TPlayerAction action = MakeAction(paMoveGroup, {column, row, mode, 0, pointsToKeep, targetID});
    SetActionByte(action, kMoveJoinFlagOffset, join);
    SetActionByte(action, kMoveLocationFlagOffset, location);
    SetActionByte(action, kMoveRefreshFlagOffset, refresh);
    return action;
}

TPlayerAction MakeMarkUnitsAction(uint8_t mark0, uint8_t mark1, uint8_t mark2) {
    TPlayerAction action = MakeAction(paMarkUnits);
    // The marks fill the three low bytes of Args[0]: marks 1, 0, 1 make it 0x00010001.
    SetActionByte(action, kMarkUnitsOffset, mark0);
    SetActionByte(action, kMarkUnitsOffset + 1, mark1);
    SetActionByte(action, kMarkUnitsOffset + 2, mark2);
    return action;
}

// The record is fourteen little-endian words; the kind is word 0 and argument n is word n.
uint8_t GetActionByte(const TPlayerAction& action, int offset) {
    // The offset is not checked: 56 would already index past Args. Offset 17 gives word 4, so
    // Args[3], shifted by 8.
    int word = offset / 4;
    uint32_t v = uint32_t(word == 0 ? action.Kind : action.Args[word - 1]);
    return uint8_t(v >> (8 * (offset % 4)));
}

void SetActionByte(TPlayerAction& action, int offset, uint8_t value) {
    int word = offset / 4;
    int32_t& w = word == 0 ? action.Kind : action.Args[word - 1];
    int shift = 8 * (offset % 4);
    // Only the addressed byte is cleared and replaced, so flags sharing the word survive in
    // whatever order they are set.
    uint32_t v = (uint32_t(w) & ~(0xFFu << shift)) | (uint32_t(value) << shift);
    w = int32_t(v);
}

void WriteActionBytes(const TPlayerAction& action, uint8_t out[kPlayerActionSize]) {
    PutInt32(out, action.Kind);
    for (int i = 0; i < kActionArgs; ++i) PutInt32(out + 4 + 4 * i, action.Args[i]);
}

TPlayerAction ReadActionBytes(const uint8_t in[kPlayerActionSize]) {
    TPlayerAction action{};
    action.Kind = GetInt32(in);
    for (int i = 0; i < kActionArgs; ++i) action.Args[i] = GetInt32(in + 4 + 4 * i);
    return action;
}

TNetActionMessage MakeNetActionMessage(uint32_t sequence, const TPlayerAction& action) {
    return TNetActionMessage{kNetActionMessageSize, kNetActionMessageType, sequence, action};
}

void WriteNetActionMessage(const TNetActionMessage& message, uint8_t out[kNetActionMessageSize]) {
    PutInt32(out, message.Size);
    PutInt32(out + 4, message.Type);
    PutInt32(out + 8, int32_t(message.Sequence));
    WriteActionBytes(message.Action, out + 12);
}

bool ReadNetActionMessage(const void* data, size_t size, TNetActionMessage& message) {
    // On refusal the message is left untouched.
    if (!data || size != size_t(kNetActionMessageSize)) return false;
    const uint8_t* in = static_cast<const uint8_t*>(data);
    message.Size = GetInt32(in);
    message.Type = GetInt32(in + 4);
    message.Sequence = uint32_t(GetInt32(in + 8));
    message.Action = ReadActionBytes(in + 12);
    return true;
}

std::string ResultMessage(int32_t code, bool locationDiscovered) {
    static const std::string kTexts[] = {
        Platform::Utf8ToCp1250("Zbadal si lokáciu!"),
        Platform::Utf8ToCp1250("Zbadal si jednotku!"),
        Platform::Utf8ToCp1250("Nedostatok akčných bodov!"),
        Platform::Utf8ToCp1250("Aspoň jeden musí zbaliť stan!"),
        Platform::Utf8ToCp1250("Niečo zavadzia v ceste!"),
        Platform::Utf8ToCp1250("Aspoň jedna jednotka musí zostať zaznačená!"),
        Platform::Utf8ToCp1250("Nemôžeš tam ísť!"),
    };
    switch (code) {
        case arDiscovered:
            return locationDiscovered ? kTexts[0] : kTexts[1];
        case arNoActionPoints:
        case arCampInTheWay:
        case arBlocked:
        case arAllMarked:
        case arCannotGo:
            // Relies on these five codes being consecutive and in the order of the texts:
            // arBlocked gives 5 - 3 + 2 = 4.
            return kTexts[code - arNoActionPoints + 2];
        default:
            return {};
    }
}

}  // namespace GameData
