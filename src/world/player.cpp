// The player record, its mailbox and notification queue, relations and selection getters.
#include "world/player.h"

#include <chrono>
#include <string>
#include <thread>

#include "world/network_link.h"
#include "world/city.h"
#include "world/fog.h"
#include "world/group.h"
#include "world/scenario.h"

namespace GameData {

namespace {

// Longest single wait in WaitResult and WaitActionTaken, and the whole sleep while dead units are
// pending, so it bounds how late a worker sees StopFlag or a change nobody announced.
constexpr auto kPoll = std::chrono::milliseconds(kWorkerPollMilliseconds);

// The count is checked before reserve, so a damaged one is rejected instead of asking for a huge
// allocation: with 40 bytes left, at most 10 strings are accepted.
void ReadStrings(Platform::Stream& stream, std::vector<std::string>& list) {
    int32_t n = stream.ReadValue<int32_t>();
    // Every string holds at least its 4-byte length.
    Data::CheckData(n >= 0 && int64_t(n) <= stream.Remaining() / 4);
    list.clear();
    list.reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i) list.push_back(Data::ReadString(stream));
}

void WriteStrings(Platform::Stream& stream, const std::vector<std::string>& list) {
    stream.WriteValue<int32_t>(int32_t(list.size()));
    for (const std::string& s : list) Data::WriteString(stream, s);
}

}  // namespace

// The scenario must not be null here, though later methods allow for it. MakeComputerPlayer
// receives a player still under construction: members declared after AI, such as Lock, Changed and
// ArrivalArea, do not exist yet and must not be touched by it.
TPlayer::TPlayer(TScenario* scenario)
    : Scenario(scenario),
      Fog(std::make_unique<TFog>(this)),
      AI(scenario->MakeComputerPlayer(*this)),
      ArrivalArea(std::make_unique<TArea>()) {}

TPlayer::~TPlayer() {
    // A worker still running uses this player: stop it before anything goes.
    if (WorkerThread.joinable()) {
        // Destroying a joinable std::thread ends the program, so the join is needed. It returns
        // only once the worker has unwound, and the caller must not hold Lock, which both
        // RequestStop and the worker's waits take.
        RequestStop();
        WorkerThread.join();
    }
    ClearNotifications();
}

// Resets the game data only: the mailbox, result word, notifications, selection and worker thread
// stay as they are.
void TPlayer::Clear() {
    Data::TDataObject::Clear();
    Controller = kControllerHuman;
    Gold = 0;
    Color = 0;
    Name.clear();
    PictureKey = 0;
    Fog->Clear();
    Fog->DrawMinimap();
    for (uint8_t& r : Relations) r = kRelationNeutral;
    RevealedAreas.Clear();
    AI->Clear();
    WalkStoppedShort = Discovery = UnitDiscovered = LocationDiscovered = 0;
    ArrivalArea->Clear();
    Notes.clear();
    ConversationTexts.clear();
    SeenPrototypes.Clear();
}

// Reads fields in exactly the order and widths SaveToStream writes them; a change to one needs the
// same change in the other.
void TPlayer::LoadFromStream(Platform::Stream& stream) {
    Data::TDataObject::LoadFromStream(stream);
    Controller = stream.ReadValue<uint8_t>();
    Gold = stream.ReadValue<int32_t>();
    Color = stream.ReadValue<uint8_t>();
    Data::ReadString(stream, Name);
    PictureKey = stream.ReadValue<int32_t>();
    Fog->LoadFromStream(stream);
    Fog->DrawMinimap();
    stream.ReadBuffer(Relations, kMaxPlayers);
    WalkStoppedShort = stream.ReadValue<uint8_t>();
    Discovery = stream.ReadValue<uint8_t>();
    // Areas are stored as IDs and looked up in the scenario, so its Areas must be filled before a
    // player with revealed areas is loaded. An unknown ID aborts the load with an exception.
    int32_t areas = stream.ReadValue<int32_t>();
    Data::CheckData(areas >= 0 && int64_t(areas) <= stream.Remaining() / 4);
    for (int32_t i = 0; i < areas; ++i) {
        int32_t id = stream.ReadValue<int32_t>();
        TArea* area = Scenario ? Scenario->Areas.FindByID(id) : nullptr;
        if (!area) throw Platform::Exception("Object with given ID not found (" + std::to_string(id) + ").");
        RevealedAreas.Add(area);
    }
    AI->LoadFromStream(stream);
    ArrivalArea->LoadFromStream(stream);
    ReadStrings(stream, Notes);
    ReadStrings(stream, ConversationTexts);
    SeenPrototypes.LoadFromStream(stream);
}

void TPlayer::SaveToStream(Platform::Stream& stream) const {
    Data::TDataObject::SaveToStream(stream);
    stream.WriteValue<uint8_t>(Controller);
    stream.WriteValue<int32_t>(Gold);
    stream.WriteValue<uint8_t>(Color);
    Data::WriteString(stream, Name);
    stream.WriteValue<int32_t>(PictureKey);
    Fog->SaveToStream(stream);
    // Written as one raw block, so changing kMaxPlayers changes the stream layout.
    stream.WriteBuffer(Relations, kMaxPlayers);
    stream.WriteValue<uint8_t>(WalkStoppedShort);
    stream.WriteValue<uint8_t>(Discovery);
    stream.WriteValue<int32_t>(RevealedAreas.Count());
    for (const TArea* area : RevealedAreas) stream.WriteValue<int32_t>(area->ID);
    AI->SaveToStream(stream);
    ArrivalArea->SaveToStream(stream);
    WriteStrings(stream, Notes);
    WriteStrings(stream, ConversationTexts);
    SeenPrototypes.SaveToStream(stream);
}

// Mailbox.

void TPlayer::PostAction(bool send, const TPlayerAction& action) {
    // Numbering, sending and filling the mailbox happen under one lock, so PlaceReplayedAction on
    // this player cannot take the same number in between.
    std::lock_guard<std::mutex> guard(Lock);
    uint32_t& sequence = Scenario->ActionSequence;
    // Sent with the number it had before, so that every machine replays it at the same place.
    if (send)
        if (TNetworkLink* link = NetworkLink()) {
            uint8_t bytes[kNetActionMessageSize];
            WriteNetActionMessage(MakeNetActionMessage(sequence, action), bytes);
            link->Send(Scenario->LocalNetworkPlayer, kNetAllPlayers, kNetSendGuaranteed, bytes, sizeof bytes);
        }
    // If the number was 7, the message carries 7 and the count moves to 8; a receiver places the
    // action when its own count is 7.
    ++sequence;
    // There is one slot and no test that it is empty: an action not yet taken would be replaced.
    // Result goes back to arPending so that WaitResult cannot return the previous action's answer.
    Mailbox = action;
    Result = arPending;
    lastPostedKind_ = action.Kind;
    Changed.notify_all();
}

TReplayPlace TPlayer::PlaceReplayedAction(const TPlayerAction& action, uint32_t sequence,
                                          const std::function<TReplayVerdict()>& verdict) {
    std::lock_guard<std::mutex> guard(Lock);
    // The signed difference gives the order: local 5 against message 7 is -2, so the message
    // waits; local 2 against 4294967295 is 3, so it has passed even across the wrap.
    const uint32_t local = Scenario->ActionSequence;
    // Wrap-safe: a local number that has passed the message's can never come back to it.
    if (int32_t(local - sequence) > 0) return TReplayPlace::Passed;
    if (local != sequence || Mailbox.Kind != paNone) return TReplayPlace::Waiting;
    // The verdict runs with Lock held, and std::mutex is not recursive: it must not call methods
    // of this player that lock, such as HasAction or GetResult.
    switch (verdict()) {
        case TReplayVerdict::Wait: return TReplayPlace::Waiting;
        case TReplayVerdict::Drop: return TReplayPlace::Dropped;
        case TReplayVerdict::Refuse:
            // The number is used up but the mailbox and the result word stay untouched. Drop, by
            // contrast, leaves the number alone too.
            ++Scenario->ActionSequence;
            Changed.notify_all();
            return TReplayPlace::Placed;
        case TReplayVerdict::Post: break;
    }
    ++Scenario->ActionSequence;
    Mailbox = action;
    // For these two kinds lastPostedKind_ also keeps the enclosing action's kind, which WaitResult
    // consults.
    if (action.Kind != paFightOrders && action.Kind != paTalkAnswer) {
        Result = arPending;
        lastPostedKind_ = action.Kind;
    }
    Changed.notify_all();
    return TReplayPlace::Placed;
}

bool TPlayer::HasAction() {
    std::lock_guard<std::mutex> guard(Lock);
    return Mailbox.Kind != paNone;
}

void TPlayer::TakeAction(TPlayerAction& action) {
    std::lock_guard<std::mutex> guard(Lock);
    action = Mailbox;
    // Emptying the slot is what WaitActionTaken and a waiting replay look for; the notify below
    // wakes a waiter before its poll runs out.
    Mailbox = TPlayerAction{};
    // Under the lock, so that no worker takes the fight to be waiting still for what is taken.
    if (action.Kind == paFightOrders) Scenario->FightOrdersAwaited = 0;
    Changed.notify_all();
}

void TPlayer::SetResult(int32_t code) {
    std::lock_guard<std::mutex> guard(Lock);
    Result = code;
    Changed.notify_all();
}

int32_t TPlayer::GetResult() {
    std::lock_guard<std::mutex> guard(Lock);
    return Result;
}

// Unlike SetResult, this goes through the mailbox: it takes a sequence number and sets the result
// word to arPending. It is not sent to other machines.
void TPlayer::PostResult(int32_t code) { PostAction(false, MakeAction(paResult, {code})); }

int32_t TPlayer::WaitResult() {
    int32_t code;
    bool endTurn;
    {
        std::unique_lock<std::mutex> guard(Lock);
        for (;;) {
            // Tested before the result, so a stop wins even over an answer that has already
            // arrived.
            if (StopFlag) throw EThreadTermination();
            if (Result != arPending) break;
            Changed.wait_for(guard, kPoll);
        }
        // Code and kind are copied under the same lock, so they belong together. The lock is then
        // released, leaving the main thread free to use the mailbox while dead units are pending.
        code = Result;
        endTurn = lastPostedKind_ == paEndTurn;
    }
    // Once the end of the turn is answered the main thread joins this worker: it must not wait.
    if (!endTurn)
        while (Scenario->DeadUnitsPending) {
            if (StopFlag) throw EThreadTermination();
            std::this_thread::sleep_for(kPoll);
        }
    return code;
}

// Waits only until the action is taken, not until it is answered; WaitResult does that.
void TPlayer::WaitActionTaken() {
    std::unique_lock<std::mutex> guard(Lock);
    for (;;) {
        if (StopFlag) throw EThreadTermination();
        if (Mailbox.Kind == paNone) return;
        Changed.wait_for(guard, kPoll);
    }
}

void TPlayer::RequestStop() {
    std::lock_guard<std::mutex> guard(Lock);
    // Set under Lock so that the change cannot fall between a waiter's test of the flag and its
    // sleep, where the notify would be lost.
    StopFlag = 1;
    Changed.notify_all();
}

// Notifications.

void TPlayer::AddNotification(TNotification* notification) {
    std::lock_guard<std::mutex> guard(Lock);
    Notifications.Add(notification);
}

// Ownership passes to the caller, since ClearNotifications no longer sees the removed entry. An
// empty queue gives null.
TNotification* TPlayer::PopNotification() {
    std::lock_guard<std::mutex> guard(Lock);
    if (Notifications.Count() == 0) return nullptr;
    TNotification* n = Notifications[0];
    Notifications.Delete(0);
    return n;
}

// The queue keeps ownership and the lock ends on return, so the pointer holds only until that
// entry is popped and deleted or the queue is cleared.
TNotification* TPlayer::GetNotification(int index) {
    std::lock_guard<std::mutex> guard(Lock);
    return index >= 0 && index < Notifications.Count() ? Notifications[index] : nullptr;
}

int TPlayer::GetNotificationCount() {
    std::lock_guard<std::mutex> guard(Lock);
    return Notifications.Count();
}

void TPlayer::ClearNotifications() {
    std::lock_guard<std::mutex> guard(Lock);
    for (TNotification* n : Notifications) delete n;
    Notifications.Clear();
}

// Relations and selection.

TPlayer* TPlayer::PlayerAt(int32_t index) const {
    // An index outside the list, such as -1, gives null, which GetRelation turns into
    // kRelationNone for groups and cities without a player.
    if (!Scenario || index < 0 || index >= Scenario->Players.Count()) return nullptr;
    return Scenario->Players[index];
}

int32_t TPlayer::Index() const { return Scenario ? Scenario->Players.IndexOf(this) : -1; }

// Reads this player's own table, so the other side's view may differ. The self test comes first,
// so a player's own slot in Relations is not consulted.
int32_t TPlayer::GetRelation(const TPlayer* other) const {
    if (!other) return kRelationNone;
    if (other == this) return kRelationSelf;
    int32_t index = other->Index();
    // An index means something only within one scenario, and one of kMaxPlayers or more would read
    // past Relations.
    if (index < 0 || index >= kMaxPlayers || Scenario != other->Scenario) return kRelationNone;
    return Relations[index];
}

int32_t TPlayer::GetRelationToGroup(const TGroup* group) const {
    return group ? GetRelation(PlayerAt(group->PlayerIndex)) : kRelationNone;
}

int32_t TPlayer::GetRelationToCity(const TCity* city) const {
    return city ? GetRelation(PlayerAt(city->Owner)) : kRelationNone;
}

TGroup* TPlayer::GetSelectedGroup() const {
    // The Kind test is what makes the static_cast valid.
    return SelectedObject && SelectedObject->Kind == kMapObjectGroup ? static_cast<TGroup*>(SelectedObject)
                                                                     : nullptr;
}

TCity* TPlayer::GetSelectedCity() const {
    return SelectedObject && SelectedObject->Kind == kMapObjectCity ? static_cast<TCity*>(SelectedObject) : nullptr;
}

TGroup* TPlayer::GetActiveGroup() const {
    if (TGroup* group = GetSelectedGroup()) return group;
    if (TCity* city = GetSelectedCity())
        if (city->StandingGroup->Units[0]) return city->StandingGroup.get();
    return nullptr;
}

// UnitDiscovered and LocationDiscovered are left alone; Clear resets those.
void TPlayer::ClearStopFlags() {
    WalkStoppedShort = 0;
    Discovery = 0;
}

// The qualifier is needed: inside the class the bare name finds this one-argument member and hides
// the free function.
int32_t TPlayer::ScaleByDifficulty(int32_t value) { return GameData::ScaleByDifficulty(this, value); }

}  // namespace GameData
