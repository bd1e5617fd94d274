// Colour text: runs of text in several fonts and colours, split into words, placed on lines and
// justified where a line ends with '\r'.
#pragma once

#include <cstdint>
#include <string>

#include "engine/font.h"
#include "foundation/containers.h"

namespace Gfx {

// How a node ends.
enum : int32_t {
    ctkLastPiece = 0,  // the last piece of its source run, nothing after it
    ctkNewLine = 1,    // ends a line broken by '\n'
    ctkJustify = 2,    // ends a line broken by '\r'; that line is spread over the width
    ctkSpace = 4,      // a word followed by a space
};

struct TColorTextNode {
    TFont* Font = nullptr;  // not owned
    uint32_t Color = 0;     // RGB565
    int32_t X = 0;          // relative to the colour text's origin
    int32_t Y = 0;
    std::string Text;
    int32_t Kind = ctkLastPiece;
};

// Owns its nodes.
class TColorText : public Data::TDynamicArray<TColorTextNode*> {
public:
    TColorText() = default;
    TColorText(const TColorText&) = delete;
    TColorText& operator=(const TColorText&) = delete;
    ~TColorText() { Clear(); }

    void Add(TFont* font, uint32_t color, int x, int y, const std::string& text, int kind);
    // Splits every node into words, places them in lines of the width and justifies the lines
    // that end with '\r'.
    void Layout(int width);
    void Draw(Surface* surface, int x, const TRect* clip, int y) const;
    int GetHeight() const;
    // Deletes every node.
    void Clear();
    // Moves every node of other to the end of this one, in order; other is left empty.
    void MoveFrom(TColorText& other);
};

// Appends the nodes of a marked-up text: "<N>", "<B>" and "<I>" choose the normal, bold or italic
// font, "<RGB(r,g,b)>" the colour; any other '<' drops three characters. Each run is wrapped to
// the width, continuing where the run before it ended.
void ParseColorText(std::string text, TColorText& colorText, int width, TFont* normal, TFont* bold,
                    TFont* italic);

}  // namespace Gfx
