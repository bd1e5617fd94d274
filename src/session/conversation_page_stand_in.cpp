// Stand-in until the conversation language is in: a page is shown as it is stored, its scripts
// unrun.
#include "script/conversation.h"
#include "session/conversation_runner.h"

namespace Main {

std::string ConversationPageText(GameData::TConversation& conversation, int32_t page) {
    conversation.UnitsChanged = 0;
    return page >= 0 && page < int32_t(conversation.Pages.size()) ? conversation.Pages[size_t(page)] : std::string();
}

}  // namespace Main
