// Turn start and end of a player, and the worker thread that plays a computer player's turn or
// replays a remote player's received actions.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>

#include "ai/ai_handler.h"
#include "engine/dx_application.h"
#include "foundation/random.h"
#include "platform/exceptions.h"
#include "world/city.h"
#include "world/group.h"
#include "world/network_link.h"
#include "world/player.h"
#include "world/scenario.h"
#include "world/unit.h"
#include "world/world_reader.h"

namespace GameData {

namespace {

constexpr auto kPollPeriod = std::chrono::milliseconds(10);

void Poll(const TPlayer& player) {
    if (player.StopFlag) throw EThreadTermination();
    std::this_thread::sleep_for(kPollPeriod);
    if (player.StopFlag) throw EThreadTermination();
}


// Whether the sender is the machine of one of the game's remote sides other than this one.
bool PlaysAnotherSide(const TPlayer& player, uint32_t sender) {
    if (sender == kNetSystemSender || sender == player.Scenario->LocalNetworkPlayer) return false;
    for (const TPlayer* other : player.Scenario->Players)
        if (other != &player && other->Controller == kControllerRemote && other->NetworkSender == sender) return true;
    return false;
}

void LogDroppedAction(const TPlayer& player, uint32_t sender, int32_t kind) {
    std::fprintf(stderr, "network: dropped an action (kind %d) for player %d from network player %u, "
                 "which does not play that side\n", int(kind), int(player.Index()), unsigned(sender));
}

// The remote player's turn: every action that player took on its own machine, in its order.
// Only that machine speaks for the player; the one exception is the orders of the other side of a
// fight, which its own machine sends through the player whose turn it is.
void ReplayRemoteTurn(TPlayer& player) {
    TScenario& scenario = *player.Scenario;
    for (;;) {
        if (player.StopFlag) throw EThreadTermination();
        uint32_t sender = 0;
        std::vector<uint8_t> bytes;
        for (;;) {
            TNetworkLink* link = NetworkLink();
            if (link && link->Receive(scenario.LocalNetworkPlayer, kNetReceiveToPlayer, sender, bytes)) break;
            Poll(player);
        }
        const TNetMessageMeaning meaning = ClassifyNetMessage(sender, bytes);
        if (meaning == TNetMessageMeaning::Ignored) continue;
        TNetActionMessage message{};
        const bool readable = ReadNetActionMessage(bytes.data(), bytes.size(), message);
        const bool fromItsMachine = sender == player.NetworkSender && sender != kNetSystemSender;
        if (meaning == TNetMessageMeaning::Action && !fromItsMachine && !PlaysAnotherSide(player, sender)) {
            // A peer that plays no side of the game may not act, nor end the game by a bad message.
            LogDroppedAction(player, sender, readable ? message.Action.Kind : -1);
            continue;
        }
        // A message cut short or too long would be read past its end: the peer broke the protocol.
        if (meaning == TNetMessageMeaning::ConnectionLost || !readable) {
            scenario.ConnectionLost = true;
            throw EThreadTermination();
        }
        const int32_t kind = message.Action.Kind;
        if (!fromItsMachine && kind != paFightOrders) {
            LogDroppedAction(player, sender, kind);
            continue;
        }
        // Fight orders and talk answers are given inside a modal dialog while the action before
        // them is still open.
        if (kind != paTalkAnswer && kind != paFightOrders) player.WaitResult();
        if (!player.PostActionAtSequence(message.Action, message.Sequence)) {
            // This machine has posted more than the sender had: the games went apart.
            scenario.ConnectionLost = true;
            throw EThreadTermination();
        }
        player.WaitActionTaken();
        if (kind == paEndTurn) return;
    }
}

// A worker that failed must still end its turn, or the game would wait on an idle map for ever:
// a computer player ends it as its AI would; a remote player's game is lost to this machine.
void EndFailedTurn(TPlayer& player) {
    if (player.Controller == kControllerRemote) {
        player.Scenario->ConnectionLost = true;
        return;
    }
    if (player.Controller != kControllerComputer) return;
    try {
        // An action posted before the failure is answered first, so that nothing is overwritten.
        while (player.GetResult() == arPending) Poll(player);
        const TPlayerAction end = MakeAction(paEndTurn);
        try {
            player.PostAction(true, end);
        } catch (const std::exception&) {
            // The network itself failed: the other machines are lost, this one still goes on.
            player.Scenario->ConnectionLost = true;
            player.PostAction(false, end);
        }
        // The main thread joins this thread right after its answer, so nothing may hold the
        // worker once the answer is there.
        while (player.GetResult() == arPending) Poll(player);
    } catch (const EThreadTermination&) {
    } catch (...) {
        // Nothing is left to try: the session's stop of the worker ends the game.
    }
}

}  // namespace

TWorldReader::TWorldReader(TPlayer& player) : lock_(player.Scenario->WorldLock) {
    while (!lock_.try_lock()) {
        if (player.StopFlag) throw EThreadTermination();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TWorldReader::~TWorldReader() { lock_.unlock(); }

void TPlayer::BeginTurn() {
    TScenario& scenario = *Scenario;
    // The count is read again at every step: a city's new turn may change the list.
    for (int i = 0; i < scenario.Objects.Count(); ++i) {
        TMapObject* object = scenario.Objects[i];
        if (object->Kind == kMapObjectGroup) {
            TGroup* group = static_cast<TGroup*>(object);
            if (GetRelationToGroup(group) == kRelationSelf) group->NewTurn();
        } else if (object->Kind == kMapObjectCity) {
            TCity* city = static_cast<TCity*>(object);
            if (GetRelationToCity(city) == kRelationSelf) city->NewTurn();
        }
    }
    RevealedAreas.Clear();
    for (TMapObject* object : scenario.Objects) {
        if (object->Kind != kMapObjectGroup) continue;
        static_cast<TGroup*>(object)->SeenMark = 0;
        object->ForceRedraw = 1;
    }
    ClearStopFlags();
    UpdateDiscoveries(false);
    scenario.RebuildOccupancy();
    scenario.UpdateAllFog();

    if (!SelectedObject) {
        if (RememberedSelection != 0) {
            // A remembered object that has gone meanwhile selects nothing.
            if (TMapObject* object = scenario.FindObjectByID(RememberedSelection)) SelectObject(object);
        } else {
            // The group of the player's unit with the lowest ID; only groups on the map count.
            TUnit* lowest = nullptr;
            for (TUnit* unit : scenario.Units) {
                TGroup* group = unit->GetGroup();
                if (!group || GetRelationToGroup(group) != kRelationSelf || scenario.Objects.IndexOf(group) < 0)
                    continue;
                if (!lowest || unit->ID < lowest->ID) lowest = unit;
            }
            if (lowest) SelectObject(lowest->GetGroup());
        }
    }

    if (Controller == kControllerHuman) {
        Base::NextRandom(Base::GameRandom);
        ClearNotifications();
        return;
    }
    if (Controller != kControllerComputer && Controller != kControllerRemote) return;
    Base::SeedRandom(Base::AIRandom, uint32_t(Base::NextRandom(Base::GameRandom)));
    if (WorkerThread.joinable()) StopThread();
    StopFlag = 0;
    WorkerError.clear();
    try {
        WorkerThread = std::thread(&TPlayer::ThreadEntry, this);
    } catch (const std::system_error&) {
        throw Platform::Exception("TActionThread: Thread could not be created.");
    }
}

void TPlayer::EndTurn() {
    if (SelectedObject) {
        RememberedSelection = SelectedObject->ID;
        SelectedObject->Deselect();
        SelectedObject = nullptr;
    } else {
        RememberedSelection = 0;
    }
    if (Controller == kControllerComputer || Controller == kControllerRemote) WaitThread();
}

void TPlayer::StopThread() {
    if (!WorkerThread.joinable()) return;
    RequestStop();
    WaitThread();
}

void TPlayer::WaitThread() {
    if (!WorkerThread.joinable()) return;
    try {
        WorkerThread.join();
    } catch (const std::system_error&) {
        throw Platform::Exception("Player thread handle not released.");
    }
    // The worker's error is shown here, on the main thread, once the worker is gone.
    if (!WorkerError.empty()) {
        const std::string error = std::move(WorkerError);
        WorkerError.clear();
        if (DXApp::Application) DXApp::Application->ShowError(error);
    }
}

int TPlayer::ThreadEntry(TPlayer* player) {
    try {
        player->ThreadMain();
    } catch (const std::exception& error) {
        player->WorkerError = error.what();
        EndFailedTurn(*player);
    } catch (...) {
        player->WorkerError = "Unknown error in the player's thread.";
        EndFailedTurn(*player);
    }
    return 0;
}

void TPlayer::ThreadMain() {
    try {
        if (Controller == kControllerComputer)
            AI->PlayTurn();
        else if (Controller == kControllerRemote)
            ReplayRemoteTurn(*this);
    } catch (const EThreadTermination&) {
    }
}

}  // namespace GameData
