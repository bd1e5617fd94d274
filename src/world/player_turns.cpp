// Turn start and end of a player, and the worker thread that plays a computer player's turn or
// replays a remote player's received actions.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <system_error>
#include <thread>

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

void LogDroppedAction(const TPlayer& player, uint32_t sender, int32_t kind, const char* why) {
    std::fprintf(stderr, "network: dropped an action (kind %d) for player %d from network player %u, %s\n",
                 int(kind), int(player.Index()), unsigned(sender), why);
}

constexpr const char* kNotItsSide = "which does not play that side";

bool IsKnownKind(int32_t kind) { return kind >= paEndTurn && kind <= paTalkAnswer; }

// Fight orders from another side's machine kept aside until their place in the sequence.
struct THeldOrders {
    uint32_t Sender = 0;
    TNetActionMessage Message{};
};
// More than a fight can have waiting at once: the oldest beyond these goes.
constexpr size_t kMaxHeldOrders = 8;

// The remote player's turn: every action that player took on its own machine, in its order.
// Only that machine speaks for the player; the one exception is the orders of the other side of a
// fight, which its own machine sends through the player whose turn it is. Every action is posted
// or refused at its number, and nothing waits for what may never come: another machine's orders
// are kept aside, while the replay goes on, until the fight waits for them at their number.
class TRemoteReplay {
public:
    explicit TRemoteReplay(TPlayer& player) : player_(player), scenario_(*player.Scenario) {}

    void Run() {
        for (;;) {
            if (player_.StopFlag) throw EThreadTermination();
            uint32_t sender = 0;
            std::vector<uint8_t> bytes;
            for (;;) {
                TNetworkLink* link = NetworkLink();
                if (link && link->Receive(scenario_.LocalNetworkPlayer, kNetReceiveToPlayer, sender, bytes)) break;
                Pause();
            }
            const TNetMessageMeaning meaning = ClassifyNetMessage(sender, bytes);
            if (meaning == TNetMessageMeaning::Ignored) continue;
            TNetActionMessage message{};
            const bool readable = ReadNetActionMessage(bytes.data(), bytes.size(), message);
            const bool fromItsMachine = sender == player_.NetworkSender && sender != kNetSystemSender;
            if (meaning == TNetMessageMeaning::Action && !fromItsMachine && !PlaysAnotherSide(player_, sender)) {
                // A peer that plays no side of the game may not act, nor end the game by a bad message.
                LogDroppedAction(player_, sender, readable ? message.Action.Kind : -1, kNotItsSide);
                continue;
            }
            // A message cut short or too long would be read past its end: the peer broke the protocol.
            if (meaning == TNetMessageMeaning::ConnectionLost || !readable) LoseConnection();
            const int32_t kind = message.Action.Kind;
            if (!fromItsMachine) {
                if (kind != paFightOrders) {
                    LogDroppedAction(player_, sender, kind, kNotItsSide);
                    continue;
                }
                if (held_.size() >= kMaxHeldOrders) {
                    LogDroppedAction(player_, held_.front().Sender, paFightOrders, "while more came");
                    held_.pop_front();
                }
                held_.push_back(THeldOrders{sender, message});
                PlaceHeld();
                continue;
            }
            Replay(message);
            if (kind == paEndTurn) {
                for (const THeldOrders& h : held_) LogDroppedAction(player_, h.Sender, paFightOrders, "at the end of the turn");
                return;
            }
        }
    }

private:
    // One poll period of any wait, in which the orders kept aside get their chance.
    void Pause() {
        PlaceHeld();
        Poll(player_);
    }

    [[noreturn]] void LoseConnection() {
        scenario_.ConnectionLost = true;
        throw EThreadTermination();
    }

    // Fight orders count only where the fight waits for the orders of the side that the sender
    // plays; between its order phases the fight decides when it waits again.
    TReplayVerdict FightOrdersVerdict(uint32_t sender, bool ownMachine) const {
        if (!scenario_.FightRunning) return ownMachine ? TReplayVerdict::Post : TReplayVerdict::Drop;
        const uint32_t awaited = scenario_.FightOrdersAwaited;
        if (awaited == 0) return TReplayVerdict::Wait;
        if (awaited == sender) return TReplayVerdict::Post;
        return ownMachine ? TReplayVerdict::Refuse : TReplayVerdict::Drop;
    }

    void PlaceHeld() {
        for (auto it = held_.begin(); it != held_.end();) {
            const uint32_t sender = it->Sender;
            const TReplayPlace place = player_.PlaceReplayedAction(
                it->Message.Action, it->Message.Sequence, [&] { return FightOrdersVerdict(sender, false); });
            if (place == TReplayPlace::Waiting) {
                ++it;
                continue;
            }
            if (place != TReplayPlace::Placed)
                LogDroppedAction(player_, sender, paFightOrders,
                                 place == TReplayPlace::Passed ? "after its place" : "which no fight waits for");
            it = held_.erase(it);
        }
    }

    // An action of the player's own machine, at its number: a kind that does not exist is refused
    // there, fight orders are taken when the fight waits for them (refused when it waits for
    // another side's), anything else is posted.
    void Replay(const TNetActionMessage& message) {
        const int32_t kind = message.Action.Kind;
        const bool known = IsKnownKind(kind);
        // Fight orders and talk answers are given inside a modal dialog while the action before
        // them is still open.
        if (known && kind != paTalkAnswer && kind != paFightOrders)
            while (player_.GetResult() == arPending || scenario_.DeadUnitsPending) Pause();
        const uint32_t sender = player_.NetworkSender;
        bool refused = !known;
        auto verdict = [&] {
            if (!known) return TReplayVerdict::Refuse;
            if (kind != paFightOrders) return TReplayVerdict::Post;
            const TReplayVerdict v = FightOrdersVerdict(sender, true);
            refused = v == TReplayVerdict::Refuse;
            return v;
        };
        for (;;) {
            const TReplayPlace place = player_.PlaceReplayedAction(message.Action, message.Sequence, verdict);
            if (place == TReplayPlace::Placed) break;
            // This machine has posted more than the sender had: the games went apart.
            if (place == TReplayPlace::Passed) LoseConnection();
            Pause();
        }
        if (refused) {
            LogDroppedAction(player_, sender, kind, known ? "while the fight waits for the other side" : "a kind that does not exist");
            return;
        }
        do Pause();
        while (player_.HasAction());
    }

    TPlayer& player_;
    TScenario& scenario_;
    std::deque<THeldOrders> held_;
};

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
            TRemoteReplay(*this).Run();
    } catch (const EThreadTermination&) {
    }
}

}  // namespace GameData
