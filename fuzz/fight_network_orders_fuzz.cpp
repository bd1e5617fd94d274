// What the fight screen takes off the network while the other machine's side gives its orders
// (the first byte: bit 0 a player's message rather than the system's, bit 1 an action still
// waiting in the mailbox; the rest is the message). Only a whole fight-orders action in its place
// in the sequence may reach the mailbox, and only legal orders the fight; anything else a peer
// sends ends the network game and, at the next tick, the fight.
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "../tests/combat/support/fight_definitions.h"
#include "ai/ai_handler_maker.h"
#include "engine/window_system.h"
#include "foundation/random.h"
#include "screens/fight_dialog.h"
#include "world/group.h"
#include "world/network_link.h"
#include "world/player.h"
#include "world/player_action.h"
#include "world/scenario.h"
#include "world/unit.h"

namespace {

using namespace GameData;

constexpr uint32_t kHere = 1, kThere = 2;

// The other machine: whatever it sent waits for this one; what this one sends is dropped.
class OneWayLink : public TNetworkLink {
public:
    std::deque<std::pair<uint32_t, std::vector<uint8_t>>> waiting;
    void Send(uint32_t, uint32_t, uint32_t, const void*, size_t) override {}
    bool IsConnected(uint32_t) override { return true; }
    bool Receive(uint32_t to, uint32_t, uint32_t& sender, std::vector<uint8_t>& message) override {
        if (to != kHere || waiting.empty()) return false;
        sender = waiting.front().first;
        message = std::move(waiting.front().second);
        waiting.pop_front();
        return true;
    }
};

void TakeFightOrders(Main::TFightDialog& dialog, TPlayer& acting) {
    if (acting.Mailbox.Kind != paFightOrders) return;
    TPlayerAction action{};
    acting.TakeAction(action);
    Main::DispatchFightOrders(dialog, action);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FightSupport::TFightDefinitions definitions(3, 30, 40, 12, 10, 6, 3);
    if (size < 1) return 0;
    Base::SeedRandom(Base::GameRandom, 5);
    OneWayLink link;
    SetNetworkLink(&link);
    {
        auto scenario = std::make_unique<TScenario>(0, AIHandler::MakeAIHandler);
        for (int i = 0; i < 3; ++i) scenario->Players.Add(new TPlayer(scenario.get()));
        scenario->Players[1]->Controller = kControllerHuman;
        scenario->Players[2]->Controller = kControllerRemote;
        scenario->Players[2]->NetworkSender = kThere;
        scenario->CurrentPlayerIndex = 1;
        scenario->LocalNetworkPlayer = kHere;
        TGroup* groups[2];
        for (int side = 0; side < 2; ++side) {
            groups[side] = new TGroup(scenario.get());
            groups[side]->PlayerIndex = uint8_t(side + 1);
            scenario->Objects.Add(groups[side]);
            for (int i = 0; i < 2; ++i) {
                auto* unit = new TUnit;
                unit->InitFromPrototype(definitions.units[0]);
                scenario->RegisterUnit(unit, true);
                groups[side]->AddUnit(unit, false, false, false);
            }
        }
        TPlayer& acting = *scenario->Players[1];
        DXWin::TDXWindowSystem system;
        auto dialog = std::make_unique<Main::TFightDialog>(&system);
        dialog->StartGroupFight(groups[0], groups[1]);
        dialog->Confirm();
        TakeFightOrders(*dialog, acting);
        dialog->Update();
        if (dialog->Phase != 1) __builtin_trap();

        const uint32_t sender = data[0] & 1 ? kThere : kNetSystemSender;
        std::vector<uint8_t> message(data + 1, data + size);
        // A message that claims the next place in the sequence, so that legal orders get through.
        if (message.size() >= 12) {
            const uint32_t sequence = scenario->ActionSequence + ((data[0] & 2) ? 1 : 0);
            std::memcpy(message.data() + 8, &sequence, 4);
        }
        if (data[0] & 2) acting.PostAction(false, MakeAction(paResult));
        link.waiting.emplace_back(sender, std::move(message));
        for (int tick = 0; tick < 4 && dialog->Fight.Attacker; ++tick) {
            dialog->Update();
            const int32_t kind = acting.Mailbox.Kind;
            if (kind != paNone && kind != paFightOrders && kind != paResult) __builtin_trap();
            if (kind == paResult) {
                TPlayerAction taken{};
                acting.TakeAction(taken);
            }
            TakeFightOrders(*dialog, acting);
            if (scenario->ConnectionLost) continue;
            for (int slot = 3; slot < kFightSlots; ++slot) {
                const TFightOrder& o = dialog->Fight.Orders[slot];
                if (o.Kind == foAttack && !IsAttackerSlot(o.Target)) __builtin_trap();
                if (o.Kind == foDefend && (IsAttackerSlot(o.Target) || !dialog->Fight.HasUnit(o.Target))) __builtin_trap();
            }
        }
        if (scenario->ConnectionLost && dialog->Fight.Attacker) __builtin_trap();
        if (dialog->Fight.Attacker) dialog->Finish();
    }
    SetNetworkLink(nullptr);
    return 0;
}
