// TPlayer: one player of a scenario: who controls it, its gold, colour, name and picture, its
// relations, its fog and computer brain, its selection, diary and bestiary, and the one-action
// mailbox and notification queue through which its worker thread and the main thread meet.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/containers.h"
#include "foundation/data_object.h"
#include "world/area.h"
#include "world/computer_player.h"
#include "world/player_action.h"
#include "world/world_constants.h"

namespace Gfx {
class TSprite;
}

namespace GameData {

class TScenario;
class TFog;
class TMapObject;
class TGroup;
class TCity;
class TUnit;

// Raised inside a worker thread to unwind it when its stop flag is set. It derives from nothing,
// so that no catch of the game's exceptions swallows it.
class EThreadTermination {};

// How long a waiting worker sleeps at most before it looks at its stop flag again.
constexpr int kWorkerPollMilliseconds = 10;

// What a replayed action does at its place in the action sequence, and where it stands.
enum class TReplayVerdict { Wait, Post, Refuse, Drop };
enum class TReplayPlace { Waiting, Placed, Dropped, Passed };


class TPlayer : public Data::TDataObject {
public:
    explicit TPlayer(TScenario* scenario);
    ~TPlayer() override;
    TPlayer(const TPlayer&) = delete;
    TPlayer& operator=(const TPlayer&) = delete;

    TScenario* Scenario = nullptr;
    uint8_t Controller = kControllerHuman;
    // The network player whose machine plays this side when it is remote: its worker replays
    // only what that machine sent. Set by the session for each game it starts; never saved.
    uint32_t NetworkSender = 0;
    int32_t Gold = 0;
    uint8_t Color = 0;
    std::string Name;
    int32_t PictureKey = 0;
    std::unique_ptr<TFog> Fog;
    uint8_t Relations[kMaxPlayers] = {};
    uint8_t WalkStoppedShort = 0;
    uint8_t Discovery = 0;
    uint8_t UnitDiscovered = 0;
    uint8_t LocationDiscovered = 0;
    TPlayerAction Mailbox{};  // guarded by Lock
    int32_t Result = arDone;  // guarded by Lock
    Data::TObjectList<TArea> RevealedAreas{false};
    std::thread WorkerThread;
    std::atomic<uint8_t> StopFlag{0};
    std::unique_ptr<TComputerPlayer> AI;
    // Guards the mailbox, the result word and the notifications; never held with another lock.
    std::mutex Lock;
    // Wakes a waiting worker when the result word or the mailbox changes, or a stop is asked.
    std::condition_variable Changed;
    Data::TDynamicArray<TNotification*> Notifications;  // owned, oldest first; guarded by Lock
    TMapObject* SelectedObject = nullptr;
    int32_t RememberedSelection = 0;
    std::unique_ptr<TArea> ArrivalArea;
    std::vector<std::string> Notes;
    std::vector<std::string> ConversationTexts;
    Data::TDynamicArray<int32_t> SeenPrototypes;

    void LoadFromStream(Platform::Stream& stream) override;
    void SaveToStream(Platform::Stream& stream) const override;
    void Clear() override;

    // Mailbox (player.cpp).
    void PostAction(bool send, const TPlayerAction& action);
    // A remote player's replay, one try without waiting: when the mailbox is empty and the
    // scenario's action sequence number equals sequence, verdict decides (under the lock, so that
    // nothing of the main thread slips in between) whether the action is posted without sending
    // it, refused with its number taken all the same (every machine counts alike), dropped, or
    // left for a later try. A replayed fight order or talk answer leaves the result word as it
    // is: it answers inside an action that is still open, and nothing answers it in turn.
    TReplayPlace PlaceReplayedAction(const TPlayerAction& action, uint32_t sequence,
                                     const std::function<TReplayVerdict()>& verdict);
    bool HasAction();
    // Takes the waiting action (the main thread); taking fight orders ends the fight's wait for them.
    void TakeAction(TPlayerAction& action);
    void SetResult(int32_t code);
    int32_t GetResult();
    void PostResult(int32_t code);
    int32_t WaitResult();
    void WaitActionTaken();

    // Notifications (player.cpp).
    void AddNotification(TNotification* notification);
    TNotification* PopNotification();
    TNotification* GetNotification(int index);
    int GetNotificationCount();
    void ClearNotifications();

    // Asks the worker to stop: its next wait raises EThreadTermination.
    void RequestStop();

    // Relations, selection getters and visibility (player.cpp).
    int32_t GetRelation(const TPlayer* other) const;
    int32_t GetRelationToGroup(const TGroup* group) const;
    int32_t GetRelationToCity(const TCity* city) const;
    TGroup* GetSelectedGroup() const;
    TCity* GetSelectedCity() const;
    TGroup* GetActiveGroup() const;
    void ClearStopFlags();
    // The unit rules' difficulty scaling for a value of this player (one rule for both).
    int32_t ScaleByDifficulty(int32_t value);
    // The scenario's player with that index; null when there is none.
    TPlayer* PlayerAt(int32_t index) const;
    int32_t Index() const;

    // Visibility and discovery (player_visibility.cpp).
    bool CanSee(const TMapObject* object) const;
    bool IsObjectDrawn(const TMapObject* object) const;
    void UpdateDiscoveries(bool report);

    // Selection, sight and seen units (player_sight.cpp).
    void SelectObject(TMapObject* object);
    void UpdateFog();
    Gfx::TSprite* GetPictureSprite() const;
    bool IsPresentInCity(const TCity* city) const;
    bool IsCellVisible(int32_t column, int32_t row) const;
    void AddSeenPrototype(const TUnit* unit);
    void RecordSeenPrototypes();

    // Turns and the worker thread (player_turns.cpp).
    void BeginTurn();
    void EndTurn();
    void StopThread();
    void WaitThread();
    static int ThreadEntry(TPlayer* player);
    void ThreadMain();
    // What went wrong in the last worker, for the main thread to show when it joins it.
    std::string WorkerError;

private:
    // The kind of the last action posted, so that the wait for an end-turn answer never holds
    // the worker while the main thread is joining it.
    int32_t lastPostedKind_ = paNone;
};

}  // namespace GameData
