/*
 * Lays out one conversation page and turns a click, a key or a computer player's countdown into a
 * posted talk-answer action. SetText reads the leading speaker tag and the answer tags and creates
 * the labels and choice lines. Continue and ChoiceClicked go through PostAnswer, while Update
 * posts by itself for a computer player; AnswerPosted holds them to one post between them. Posting
 * leaves the page open: it ends when CloseWith is called with the answer, or in Update when there
 * is no current player.
 */
#include "session/talk_dialog.h"

#include <algorithm>

#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "engine/font.h"
#include "engine/sprite.h"
#include "engine/sprite_list.h"
#include "platform/exceptions.h"
#include "platform/random.h"
#include "session/game.h"
#include "widgets/game_choice.h"
#include "widgets/game_label.h"
#include "widgets/game_widgets.h"
#include "world/group.h"
#include "world/player.h"
#include "world/scenario.h"

namespace Main {

namespace {

constexpr int kPortraitFrameSprite = 1086;
constexpr int kTextFont = 4;
constexpr int kNameFont = 3;
constexpr int32_t kPortraitColumn = 100;

GameData::TPlayer* CurrentPlayer() {
    return Game && Game->Scenario ? Game->Scenario->GetCurrentPlayer() : nullptr;
}

Gfx::TSpriteList* PortraitList() { return Data2::GlobalData ? &Data2::GlobalData->UnitSpriteList() : nullptr; }

}  // namespace

TTalkDialog::TTalkDialog(DXWin::TDXWindowSystem* system)
    : TVertScrollWindow(system, DXWin::wfModal | DXWin::wfCentered) {
    if (Data2::GlobalData) TopMargin = LeftMargin = 40;
    OnClick = [this](DXWin::TDXControl*) { Continue(); };
}

// Gives back the reference that SetText took with TryGet; the faces passed to SetText are not
// released here.
TTalkDialog::~TTalkDialog() {
    if (Portrait)
        if (Gfx::TSpriteList* list = PortraitList()) list->Release(Portrait);
    Portrait = nullptr;
}

void TTalkDialog::SetText(Gfx::TSprite* ownerFace, const std::string& ownerName, const std::string& page,
                          const std::string& leaderName, Gfx::TSprite* leaderFace) {
    const int32_t W = ParchmentWidth, H = ParchmentHeight, R = RollerHeight;
    Gfx::TFont* font = GlobalFont(kTextFont);
    // The first three characters name the speaker: "<0>" nobody, "<1>" the owner, "<2>" the
    // leader.
    const std::string speaker = page.substr(0, 3);
    std::string text = page.size() > 3 ? page.substr(3) : std::string();
    Gfx::TSprite* face = nullptr;
    if (speaker == "<0>") {
        SpeakerName.clear();
        PortraitX = 0;
    } else if (speaker == "<1>" || speaker == "<2>") {
        const bool owner = speaker == "<1>";
        face = owner ? ownerFace : leaderFace;
        SpeakerName = owner ? ownerName : leaderName;
        PortraitX = LeftMargin;
    } else {
        throw Platform::Exception("TTalkDialog: talker missing!");
    }
    if (Portrait)
        if (Gfx::TSpriteList* list = PortraitList()) list->Release(Portrait);
    Portrait = nullptr;
    if (face)
        if (Gfx::TSpriteList* list = PortraitList()) Portrait = list->TryGet(uint32_t(face->ID));

    int32_t y = TopMargin;
    // With margins of 40 and a portrait the text starts at x 140 and is W - 180 wide.
    const int32_t x = LeftMargin + (Portrait ? kPortraitColumn : 0);
    const int32_t w = W - 2 * LeftMargin - (PortraitX != 0 ? kPortraitColumn : 0);
    auto clip = [this](TRect& r) { GetVisibleRect(r); };
    ChoiceCount = 0;
    // Each round takes the text before the next answer and then that answer.
    // "Go?<CHOICE>Yes<ENDCHOICE><CHOICE>No<ENDCHOICE>" gives one label and two lines, which answer
    // kTalkFirstAnswer and kTalkFirstAnswer + 1.
    while (!text.empty()) {
        const size_t i = text.find("<CHOICE>");
        // When no answer is left, find gives npos and min takes the whole rest.
        const std::string before = text.substr(0, std::min(i, text.size()));
        if (!before.empty()) {
            auto* label = new TGameLabel(this, this, DXWin::cfEnabled | DXWin::cfVisible);
            const std::string wrapped = font ? font->WrapText(w, before) : before;
            const int32_t height = font ? font->GetWrappedHeight(before, w) : 0;
            label->SetText(wrapped);
            label->SetFont(font);
            label->SetClipHandler(clip);
            label->SetBounds(TRect{x, y, x + w, y + height});
            y += height;
        }
        if (i == std::string::npos) break;
        // 8 is the length of the opening tag, and the 11 below that of the closing one; both are
        // matched in upper case only.
        text.erase(0, i + 8);
        if (text.empty()) break;
        const size_t e = text.find("<ENDCHOICE>");
        if (e == std::string::npos) throw Platform::Exception("TTalkDialog: <EndChoice> not found!");
        const std::string answer = text.substr(0, e);
        auto* choice = new TGameChoice(this, this);
        const int32_t height = font ? font->GetWrappedHeight(answer, w) : 0;
        choice->SetText(font ? font->WrapText(w, answer) : answer);
        choice->SetFont(font);
        choice->SetClipHandler(clip);
        choice->SetBounds(TRect{x, y, x + w, y + height});
        choice->Answer = kTalkFirstAnswer + ChoiceCount;
        choice->OnClick = [this, choice](DXWin::TDXControl*) { ChoiceClicked(choice); };
        y += height;
        ++ChoiceCount;
        text.erase(0, e + 11);
    }
    // A portrait reserves 95 pixels for itself and the name under it, which makes 175 with margins
    // of 40. The lower limit of two roller heights is applied last, so it wins over H.
    int32_t height = std::max(y, Portrait ? TopMargin + 95 : 0) + TopMargin;
    height = std::max(std::min(height, H), 2 * R);
    SetSize(W, height);
}

void TTalkDialog::PostAnswer(int32_t answer) {
    GameData::TPlayer* current = CurrentPlayer();
    // Only a human current player posts here; Update handles a computer player's page itself.
    if (ModalResult != 0 || AnswerPosted || !current || current->Controller != GameData::kControllerHuman) return;
    // The viewer answers only its own pages; another player's page waits for that player's action.
    if (AnsweredElsewhere) return;
    AnswerPosted = true;
    current->PostAction(true, GameData::MakeAction(GameData::paTalkAnswer, {answer}));
}

void TTalkDialog::Continue() {
    // A page with answers needs one of them picked; a click beside them does nothing.
    if (ChoiceCount > 0) return;
    PostAnswer(kTalkContinue);
}

void TTalkDialog::ChoiceClicked(TGameChoice* choice) {
    if (choice) PostAnswer(choice->Answer);
}

void TTalkDialog::CloseWith(int32_t answer) {
    SetModalResult(answer);
    Close();
}

void TTalkDialog::KeyDown(uint32_t& key, uint32_t shift) {
    TVertScrollWindow::KeyDown(key, shift);
    if ((shift & (DXWin::ssShift | DXWin::ssCtrl | DXWin::ssAlt)) || ChoiceCount > 0) return;
    // Escape, Enter and Space move on from a page without answers; zeroing key marks it as used.
    if (key == 27 || key == 13 || key == 32) {
        key = 0;
        Continue();
    }
}

void TTalkDialog::Update() {
    GameData::TPlayer* current = CurrentPlayer();
    if (!current) {
        Close();
        TVertScrollWindow::Update();
        return;
    }
    // A negative countdown means no automatic answer. A countdown of 3 waits three updates and
    // posts on the fourth, then becomes -1 so that it does not fire again.
    if (AutoAnswerCountdown >= 0 && current->Controller == GameData::kControllerComputer) {
        if (AutoAnswerCountdown < 1) {
            // Posted and sent like a click: the other machines of a network game wait for this
            // player's answer, and the dispatch closes the page here as it does there. Only this
            // machine draws it, so the game's own generator, which all machines share, stays out.
            const int32_t answer = ChoiceCount > 0 ? kTalkFirstAnswer + Platform::RandomNext() % ChoiceCount : kTalkContinue;
            AutoAnswerCountdown = -1;
            // PostAnswer would refuse a computer player, so its checks of the result and of
            // AnswerPosted are repeated here.
            if (ModalResult == 0 && !AnswerPosted) {
                AnswerPosted = true;
                current->PostAction(true, GameData::MakeAction(GameData::paTalkAnswer, {answer}));
            }
        } else {
            --AutoAnswerCountdown;
        }
    }
    TVertScrollWindow::Update();
}

void TTalkDialog::Draw(Platform::Surface* surface, const TRect& rect) {
    // Such a page is not drawn, yet Update still runs and the dialog waits for its answer.
    if (AnsweredElsewhere) return;
    TVertScrollWindow::Draw(surface, rect);
    // Without a portrait the speaker's name is not drawn either.
    if (!Portrait) return;
    TRect clip;
    GetVisibleRect(clip);
    const int32_t px = rect.left + PortraitX, py = rect.top + TopMargin;
    Portrait->Draw(surface, 0, px, py, &clip);
    if (Gfx::TSprite* frame = InterfaceSprite(kPortraitFrameSprite))
        frame->Draw(surface, 0, px - frame->HotX, py - frame->HotY, &clip);
    GameData::DrawTextCentered(GlobalFont(kNameFont), surface, px + 40, &clip, 0, SpeakerName, py + 85);
}

}  // namespace Main
