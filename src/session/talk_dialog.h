// TTalkDialog: one page of a scenario conversation on the downward-unrolling parchment: the
// speaker's portrait and name, the page text, and the page's answers as clickable lines. A click
// never answers by itself: it posts a talk-answer action to the current player, so that every
// machine of a network game gets the same answer in the same order; the session closes the dialog
// with the answer when it dispatches that action.
#pragma once

#include <cstdint>
#include <string>

#include "world/conversation.h"
#include "widgets/parchment.h"

namespace Gfx {
class TSprite;
}

namespace Main {

class TGameChoice;

// The modal result of a page without answers, and of the first answer line.
constexpr int32_t kTalkContinue = GameData::kTalkClosed;
constexpr int32_t kTalkFirstAnswer = GameData::kFirstAnswerResult;

class TTalkDialog : public TVertScrollWindow {
public:
    explicit TTalkDialog(DXWin::TDXWindowSystem* system);
    ~TTalkDialog() override;

    void Draw(Platform::Surface* surface, const TRect& rect) override;
    void Update() override;
    void KeyDown(uint32_t& key, uint32_t shift) override;

    // Lays the page out; raises "TTalkDialog: talker missing!" for a page without its speaker and
    // "TTalkDialog: <EndChoice> not found!" for an answer without its end.
    void SetText(Gfx::TSprite* ownerFace, const std::string& ownerName, const std::string& text,
                 const std::string& leaderName, Gfx::TSprite* leaderFace);
    void Continue();
    void ChoiceClicked(TGameChoice* choice);
    // The answer as dispatched: ends the modal loop.
    void CloseWith(int32_t answer);

    int32_t PortraitX = 0;
    Gfx::TSprite* Portrait = nullptr;
    std::string SpeakerName;
    int32_t TopMargin = 50;
    int32_t LeftMargin = 50;
    int32_t ChoiceCount = 0;
    bool AnsweredElsewhere = false;
    int32_t AutoAnswerCountdown = -1;
    // Set when this machine has posted the page's answer: a second click before the answer is
    // dispatched must not post again.
    bool AnswerPosted = false;

private:
    void PostAnswer(int32_t answer);
};

}  // namespace Main
