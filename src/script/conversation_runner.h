// Running conversations as the talk sequence of the game shows them: page by page, with the
// answers of the talk dialog, and the pass over all pending conversations after an action result.
// The game session supplies the dialog; tests and headless runs supply their own answers.
#pragma once

#include <cstdint>
#include <string>

namespace GameData {

class TScenario;
class TConversation;
class TGroup;

class TTalkSequence {
public:
    virtual ~TTalkSequence() = default;
    // Shows a page that has something to show; returns the dialog's result (kTalkClosed, or
    // kFirstAnswerResult + k for the answer k counted from 0).
    virtual int32_t ShowPage(TConversation& conversation, const std::string& text) = 0;
    // After a page whose commands put units on the map.
    virtual void RefreshMap() {}
    // After every page, shown or not (the game lets started animations end here).
    virtual void AfterPage(TConversation&) {}
    // A script fault: the conversation stops, the game goes on.
    virtual void ReportError(const std::string&) {}
};

// Runs every page of the conversation with the group. A fault of a page ends the run, is
// reported and returned (empty text: none); the conversation can be triggered again afterwards.
// A conversation that asked to be deleted is removed from the scenario and destroyed.
std::string RunConversation(TScenario& scenario, TConversation& conversation, TGroup* group, TTalkSequence& talk);

// The pass over pending conversations: quests first, then each queued conversation with the
// current player's active group, the quests again before the next one; dead units are dealt with
// after each run. Faults of checks and pages are reported and the pass goes on.
void RunPendingConversations(TScenario& scenario, TTalkSequence& talk);

}  // namespace GameData
