// The game started headless on the sample data, as far as its main menu, ready to play: a
// briefing or the credits that come up are read and closed with Esc, and the test drives the game tick by tick
// as the application's clock would.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "frontend/credits_window.h"
#include "screens/fight_dialog.h"
#include "platform/input.h"
#include "services/game_sound.h"
#include "support/start_up_fixture.h"
#include "session/support/talk_pages.h"
#include "screens/army_transfer_screen.h"
#include "widgets/briefing.h"
#include "widgets/sprite_button.h"
#include "world/army_transfer.h"

namespace SessionTest {

class GameSession : public StartUp {
protected:
    void SetUp() override {
        Main::InitializeGame(nullptr, Platform::ShowCommand::Normal);
        backend_->SetIdleHandler([this] {
            clock_.Advance(1);
            DXWin::TDXWindow* active = DXWin::WindowSystem->ActiveWindow;
            if (talk.Answer()) return;
            // The army-transfer screen between missions: the player takes units along as far as
            // the new map allows, then is done.
            if (auto* transfer = dynamic_cast<Main::TTransferWindow*>(active)) {
                while (transfer->CanTransferMore() && transfer->Transfer->AvailableUnits.Count() > 0)
                    transfer->Transfer->TransferUnit(transfer->Transfer->AvailableUnits[0]);
                transfer->DoneButton->OnClick(transfer->DoneButton);
                return;
            }
            // A fight that comes to the viewer's screen: the side leaves, or else fights on with
            // the orders given automatically.
            if (dynamic_cast<Main::TFightDialog*>(active)) {
                if (fightIdles_ == 0) ++fights;
                const uint32_t keys[] = {Platform::VK_ESCAPE, ' ', Platform::VK_RETURN};
                if (fightIdles_ % 100 == 0) Press(keys[(fightIdles_ / 100) % 3]);
                ++fightIdles_;
                return;
            }
            fightIdles_ = 0;
            auto* book = dynamic_cast<Main::TScenarioBookWindow*>(active);
            auto* roll = dynamic_cast<Main::TCreditsWindow*>(active);
            // Another window between two books: the next book may live where the last one did.
            if (!book && !roll) answered_ = nullptr;
            if ((!book && !roll) || active == answered_) return;
            answered_ = active;
            Press(Platform::VK_ESCAPE);
            if (book) {
                briefings.push_back(book->Title);
                musicDuringBriefing = Track(GameData::kMusicTrack).CurrentAudioID;
            } else {
                ++credits;
            }
        });
    }
    void TearDown() override { backend_->SetIdleHandler(nullptr); }

    void Press(uint32_t key) {
        Platform::InputEvent down;
        down.kind = Platform::InputEvent::Kind::KeyDown;
        down.virtualKey = key;
        backend_->InjectEvent(down);
    }

    // The sound tracks as the update thread leaves them.
    DSFrame::TSoundTrack Track(int i) {
        DSFrame::DSFramework->Lock();
        DSFrame::TSoundTrack copy;
        const DSFrame::TSoundTrack& t = DSFrame::DSFramework->Track(i);
        copy.Flags = t.Flags;
        copy.CurrentAudioID = t.CurrentAudioID;
        copy.RequestPending = t.RequestPending;
        DSFrame::DSFramework->Unlock();
        return copy;
    }

    // One tick of the application: its counters, then the game's tick hook.
    void Tick() {
        // The test ticks only outside the game's modal loops: a book seen after this is a new one,
        // even where it lives at the last one's address.
        answered_ = nullptr;
        ++application_.TickCount;
        application_.GameTime += 10;
        clock_.Advance(10);
        Main::GameTickHook();
    }
    // Ticks until the condition holds; false once both the given number of ticks and a minute
    // of real time have passed. Computer players think on worker threads in real time, which a
    // loaded machine slows down: each tick gives them a moment, and the ticks go on for them.
    bool TickUntil(const std::function<bool()>& done, int maxTicks = 20000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (int i = 0; i < maxTicks || std::chrono::steady_clock::now() < end; ++i) {
            if (done()) return true;
            Tick();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return done();
    }

    std::vector<std::string> briefings;
    uint32_t musicDuringBriefing = 0;
    int credits = 0;
    int fights = 0;  // fights shown on the viewer's screen
    TalkPages talk;  // the scenario's talk pages, answered with their first answer

private:
    int fightIdles_ = 0;
    DXWin::TDXWindow* answered_ = nullptr;
};

}  // namespace SessionTest
