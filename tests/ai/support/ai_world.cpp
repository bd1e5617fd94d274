/*
 * Plays the main thread's part for a computer player's worker. The worker runs on a thread of its
 * own and posts actions; the calling thread polls for them, logs each one and hands back a result
 * until a flag says the work is over. The fog helpers write the player's cells directly, row after
 * row.
 */
#include "ai_world.h"

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <thread>

#include "world/fog.h"
#include "world/group.h"
#include "world/scenario.h"

namespace AITest {

using namespace GameData;

int32_t DefaultAnswer(TPlayer& player, const TPlayerAction& action) {
    if (action.Kind == paSelectObject) {
        player.SelectObject(action.Args[0] ? player.Scenario->FindObjectByID(action.Args[0]) : nullptr);
    } else if (action.Kind == paMarkUnits) {
        if (TGroup* group = player.GetActiveGroup())
            for (int i = 0; i < kGroupSlots; ++i) group->SplitMarks[i] = GetActionByte(action, kMarkUnitsOffset + i);
    }
    return arDone;
}

std::vector<TPlayerAction> RunWorker(TPlayer& player, const std::function<void()>& work, Responder respond) {
    // The default responder holds the player by reference, which is fine because it is not used
    // after this call returns.
    if (!respond) respond = [&player](const TPlayerAction& a) { return DefaultAnswer(player, a); };
    std::vector<TPlayerAction> log;
    std::atomic<bool> done{false};
    std::exception_ptr error;
    player.StopFlag = 0;
    std::thread worker([&] {
        try {
            work();
        } catch (const EThreadTermination&) {
        } catch (...) {
            // An exception that left the thread function would end the program, so it is kept and
            // thrown again on the calling thread after the join.
            error = std::current_exception();
        }
        // Set after the catch blocks, so a worker that throws ends the polling loop too.
        done = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done) {
        TPlayerAction action{};
        player.TakeAction(action);
        if (action.Kind == paNone) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the worker did not finish";
                player.RequestStop();
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(50));
            continue;
        }
        log.push_back(action);
        player.SetResult(respond(action));
    }
    worker.join();
    player.StopFlag = 0;
    if (error) std::rethrow_exception(error);
    return log;
}

void SeeAll(TPlayer& player, bool visible) {
    TFog& fog = *player.Fog;
    fog.Width = player.Scenario->Width;
    fog.Height = player.Scenario->Height;
    fog.Cells.assign(size_t(fog.Width) * size_t(fog.Height), visible ? kFogVisible : kFogUnexplored);
}

void SetFog(TPlayer& player, int32_t column, int32_t row, uint8_t value) {
    TFog& fog = *player.Fog;
    // A fog without cells is sized and made visible first; otherwise the index below would have
    // nothing to write to.
    if (fog.Cells.empty()) SeeAll(player);
    fog.Cells[size_t(row) * size_t(fog.Width) + size_t(column)] = value;
}

std::vector<int32_t> Kinds(const std::vector<TPlayerAction>& actions) {
    std::vector<int32_t> kinds;
    for (const TPlayerAction& a : actions) kinds.push_back(a.Kind);
    return kinds;
}

}  // namespace AITest
