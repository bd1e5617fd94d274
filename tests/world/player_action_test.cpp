// The action record and its network message are a wire format: machines exchange them byte for
// byte, so every kind is checked against the bytes it must produce.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "world/player_action.h"

using namespace GameData;

namespace {

using Bytes56 = std::array<uint8_t, kPlayerActionSize>;

Bytes56 Wire(const TPlayerAction& a) {
    Bytes56 b{};
    WriteActionBytes(a, b.data());
    return b;
}

// Little-endian int32 at a byte offset.
void Put(Bytes56& b, int offset, int32_t v) {
    for (int i = 0; i < 4; ++i) b[size_t(offset + i)] = uint8_t(uint32_t(v) >> (8 * i));
}

}  // namespace

TEST(PlayerAction, EveryKindLaysOutItsArgumentsAtTheirOffsets) {
    struct Case {
        const char* name;
        TPlayerAction action;
        std::vector<std::pair<int, int32_t>> words;  // offset, value; every other byte is 0
    } cases[] = {
        {"end turn", MakeAction(paEndTurn), {{0, 1}}},
        {"fight", MakeAction(paFight, {1007}), {{0, 2}, {4, 1007}}},
        {"result", MakeAction(paResult, {arCannotGo}), {{0, 3}, {4, 7}}},
        {"select none", MakeAction(paSelectObject, {0}), {{0, 4}}},
        {"cast", MakeAction(paCastSpell, {1003, 12, 40, -1}), {{0, 6}, {4, 1003}, {8, 12}, {12, 40}, {16, -1}}},
        {"unfold", MakeAction(paUnfoldGroup, {1010}), {{0, 7}, {4, 1010}}},
        {"fold", MakeAction(paFoldGroup, {1010}), {{0, 8}, {4, 1010}}},
        {"enter city", MakeAction(paEnterCity, {1100}), {{0, 10}, {4, 1100}}},
        {"attack city", MakeAction(paAttackCity, {1100}), {{0, 11}, {4, 1100}}},
        {"enter building", MakeAction(paEnterBuilding, {1200}), {{0, 12}, {4, 1200}}},
        {"leave city", MakeAction(paLeaveCity), {{0, 13}}},
        {"move city unit", MakeAction(paMoveCityUnit, {2, 1005, 1, -1}), {{0, 14}, {4, 2}, {8, 1005}, {12, 1}, {16, -1}}},
        {"select merchant", MakeAction(paSelectMerchant, {3}), {{0, 16}, {4, 3}}},
        {"merchant deal", MakeAction(paMerchantDeal, {2, 1005, 1, 17}), {{0, 17}, {4, 2}, {8, 1005}, {12, 1}, {16, 17}}},
        {"talk answer", MakeAction(paTalkAnswer, {2003}), {{0, 18}, {4, 2003}}},
    };
    for (const Case& c : cases) {
        Bytes56 expected{};
        for (auto [offset, value] : c.words) Put(expected, offset, value);
        EXPECT_EQ(Wire(c.action), expected) << c.name;
    }

    // Fight orders fill all twelve words after the flag.
    TPlayerAction orders = MakeAction(paFightOrders, {3});
    for (int i = 1; i < kActionArgs; ++i) orders.Args[i] = 0x01020304 * i;
    Bytes56 expected{};
    Put(expected, 0, 15);
    Put(expected, 4, 3);
    for (int i = 1; i < kActionArgs; ++i) Put(expected, 4 + 4 * i, 0x01020304 * i);
    EXPECT_EQ(Wire(orders), expected);
}

TEST(PlayerAction, PackedKindsPutTheirFlagsInSingleBytes) {
    // A move that meets a group, keeps 3 points and refreshes the range.
    Bytes56 move{};
    Put(move, 0, paMoveGroup);
    Put(move, 4, 17);
    Put(move, 8, -2);
    Put(move, 12, 2);
    move[16] = 1;  // join
    move[17] = 1;  // location
    Put(move, 20, 3);
    Put(move, 24, 1042);
    move[28] = 1;  // refresh
    TPlayerAction a = MakeMoveGroupAction(17, -2, 2, 1, 1, 3, 1042, 1);
    EXPECT_EQ(Wire(a), move);
    EXPECT_EQ(GetActionByte(a, kMoveJoinFlagOffset), 1);
    EXPECT_EQ(GetActionByte(a, kMoveRefreshFlagOffset), 1);
    EXPECT_EQ(GetActionByte(a, 18), 0);

    Bytes56 marks{};
    Put(marks, 0, paMarkUnits);
    marks[4] = 1;
    marks[6] = 1;
    EXPECT_EQ(Wire(MakeMarkUnitsAction(1, 0, 1)), marks);

    // Setting one byte leaves its neighbours in the same word alone.
    SetActionByte(a, kMoveLocationFlagOffset, 0);
    EXPECT_EQ(GetActionByte(a, kMoveJoinFlagOffset), 1);
    EXPECT_EQ(GetActionByte(a, kMoveLocationFlagOffset), 0);
}

TEST(PlayerAction, BytesFromTheWireComeBackUnchanged) {
    // Whatever a peer sends, including bytes no poster of ours fills, is replayed as it came.
    Bytes56 in{};
    for (size_t i = 0; i < in.size(); ++i) in[i] = uint8_t(0xA5 ^ (i * 37));
    TPlayerAction a = ReadActionBytes(in.data());
    EXPECT_EQ(Wire(a), in);
    for (int offset = 0; offset < kPlayerActionSize; ++offset) EXPECT_EQ(GetActionByte(a, offset), in[size_t(offset)]);

    // A move whose refresh byte is 0 stays 0 through the wire.
    TPlayerAction noRefresh = MakeMoveGroupAction(1, 2, 0, 0, 0, 0, 0, 0);
    Bytes56 b = Wire(noRefresh);
    EXPECT_EQ(GetActionByte(ReadActionBytes(b.data()), kMoveRefreshFlagOffset), 0);
}

TEST(PlayerAction, NetworkMessageIsSizeTypeSequenceAndAction) {
    TPlayerAction a = MakeAction(paMerchantDeal, {6, 1005, 2, 0});
    uint8_t out[kNetActionMessageSize];
    WriteNetActionMessage(MakeNetActionMessage(0x01020304, a), out);
    const uint8_t head[12] = {68, 0, 0, 0, 1, 0, 0, 0, 4, 3, 2, 1};
    EXPECT_EQ(std::memcmp(out, head, 12), 0);
    Bytes56 action = Wire(a);
    EXPECT_EQ(std::memcmp(out + 12, action.data(), kPlayerActionSize), 0);

    TNetActionMessage m{};
    ASSERT_TRUE(ReadNetActionMessage(out, sizeof out, m));
    EXPECT_EQ(m.Sequence, 0x01020304u);
    EXPECT_EQ(Wire(m.Action), action);

    // A message of another type is still read as it stands: every machine takes it alike.
    out[4] = 7;
    ASSERT_TRUE(ReadNetActionMessage(out, sizeof out, m));
    EXPECT_EQ(m.Type, 7);
    EXPECT_EQ(m.Action.Kind, paMerchantDeal);

    // A buffer of any other length is refused, never read past its end.
    std::vector<uint8_t> shortMessage(out, out + 67), longMessage(69, 0);
    EXPECT_FALSE(ReadNetActionMessage(shortMessage.data(), shortMessage.size(), m));
    EXPECT_FALSE(ReadNetActionMessage(longMessage.data(), longMessage.size(), m));
    EXPECT_FALSE(ReadNetActionMessage(nullptr, 68, m));
}

TEST(PlayerAction, ResultMessagesInTheGamesCodePage) {
    EXPECT_EQ(ResultMessage(arPending, false), "");
    EXPECT_EQ(ResultMessage(arDone, false), "");
    EXPECT_EQ(ResultMessage(arEvent, true), "");
    EXPECT_EQ(ResultMessage(arDiscovered, true), "Zbadal si lok\xE1" "ciu!");
    EXPECT_EQ(ResultMessage(arDiscovered, false), "Zbadal si jednotku!");
    EXPECT_EQ(ResultMessage(arNoActionPoints, false), "Nedostatok ak\xE8n\xFD" "ch bodov!");
    EXPECT_EQ(ResultMessage(arCampInTheWay, false), "Aspo\xF2 jeden mus\xED zbali\x9D stan!");
    EXPECT_EQ(ResultMessage(arBlocked, false), "Nie\xE8o zavadzia v ceste!");
    EXPECT_EQ(ResultMessage(arAllMarked, false), "Aspo\xF2 jedna jednotka mus\xED zosta\x9D zazna\xE8" "en\xE1!");
    EXPECT_EQ(ResultMessage(arCannotGo, false), "Nem\xF4\x9E" "e\x9A tam \xEDs\x9D!");
}
