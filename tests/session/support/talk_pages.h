// The scenario's talk pages answered by the test as a player would: a page without answers is
// closed, a page with answers gets its first answer line clicked. Called from a fixture's idle
// handler, which the talk page's own loop keeps calling. A page still open long after it was
// answered fails the test and is closed, so that the game never waits on it for ever.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/game.h"
#include "session/talk_dialog.h"
#include "widgets/game_choice.h"

namespace SessionTest {

class TalkPages {
public:
    // True while a page of this machine's player is open (answered now or earlier).
    bool Answer() {
        Main::TTalkDialog* page = Main::Game ? Main::Game->TalkDialog : nullptr;
        // Another player's page waits for that player; a computer answers its own.
        if (!page || page->AnsweredElsewhere || !page->IsVisible()) {
            waited_ = 0;
            return false;
        }
        if (!page->AnswerPosted) {
            waited_ = 0;
            ++answered;
            Main::TGameChoice* first = nullptr;
            for (DXWin::TDXControl* c : page->Children)
                if ((first = dynamic_cast<Main::TGameChoice*>(c))) break;
            if (first)
                page->ChoiceClicked(first);
            else
                page->Continue();
            return true;
        }
        if (++waited_ > kPatience) {
            ADD_FAILURE() << "a talk page stayed open after its answer";
            page->CloseWith(Main::kTalkContinue);
        }
        return true;
    }

    int answered = 0;  // pages this machine's player answered

private:
    static constexpr int kPatience = 20000;  // idle passes: far beyond the dispatch of the answer
    int waited_ = 0;
};

}  // namespace SessionTest
