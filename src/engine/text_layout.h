// The line breaking shared by wrapped drawing, wrapping into a new text and wrapped heights.
#pragma once

#include <string>
#include <vector>

namespace Gfx {

class TFont;

struct TTextLine {
    std::string text;  // the line's characters, without the dropped spaces at a break
    int width = 0;     // counted from the start x for the first line of a continued text
    char end = 0;      // '\n' or '\r' after the line (kept or inserted), 0 at the end of the text
    bool kept = false; // the break came from the text itself
};

enum class TWordSplit {
    EndLine,   // the pieces of a word too wide for a line each end their line
    Continue,  // the line goes on after the piece, so the rest of the word may join it
};

// Breaks text into lines of at most width pixels. startX is what the first line already holds.
std::vector<TTextLine> BreakTextLines(const TFont& font, const std::string& text, int width, TWordSplit split,
                                      int startX = 0);

}  // namespace Gfx
