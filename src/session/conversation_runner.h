// The session's side of running scenario conversations (the script runner steps through the
// pages): each shown page goes, with the chosen answer only, into the current player's
// conversation log, which the diary shows.
#pragma once

#include <cstdint>
#include <string>

namespace Main {

// A page's text reduced to what was said: speaker marks dropped, of the answers only the chosen
// one (1 the first, 0 none). Raises "AddTextToNotes: <ENDCHOIE> not found!" for an answer
// without its end and "AddTextToNotes: Unknown command!" for any other tag.
std::string ReduceToAnswer(const std::string& text, int32_t answer);
// Appends the reduced page as one line to the current player's conversation log.
void AddTextToNotes(const std::string& text, int32_t answer);
// The chosen answer of a page from the talk dialog's result: 0 for "continue" and for any result
// that is not one of the page's answers (a dialog closed because the game went away).
int32_t ChosenAnswer(int32_t dialogResult, int32_t choiceCount);

}  // namespace Main
