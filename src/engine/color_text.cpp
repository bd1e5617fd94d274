/*
 * Turns text with colour and font tags into positioned pieces and draws them. ParseColorText cuts
 * the text at its tags and adds one wrapped run per stretch of equal font and colour. Layout can
 * then replace the runs by single words, giving each a position and a kind that tells what follows
 * it, and spreads justified lines. The array owns its nodes but not the fonts they point to.
 */
#include "engine/color_text.h"

#include <algorithm>

#include "engine/pixel_rows.h"
#include "foundation/tokens.h"
#include "platform/exceptions.h"

namespace Gfx {

namespace {

bool IsBreak(char c) { return c == '\n' || c == '\r'; }
bool IsSeparator(char c) { return c == ' ' || IsBreak(c); }

int TextWidth(const TFont* font, const std::string& text) { return font ? font->GetTextWidth(text) : 0; }
int CellHeightOf(const TFont* font) { return font ? font->CellHeight : 0; }

}  // namespace

void TColorText::Add(TFont* font, uint32_t color, int x, int y, const std::string& text, int kind) {
    auto* node = new TColorTextNode{font, color, x, y, text, kind};
    Data::TDynamicArray<TColorTextNode*>::Add(node);
}

void TColorText::Clear() {
    // The array holds bare pointers, so the nodes are deleted before the pointers are dropped.
    for (TColorTextNode* node : *this) delete node;
    Data::TDynamicArray<TColorTextNode*>::Clear();
}

void TColorText::MoveFrom(TColorText& other) {
    // Without this test, moving onto itself would append to the array while walking it and then
    // empty it.
    if (&other == this) return;
    for (TColorTextNode* node : other) Data::TDynamicArray<TColorTextNode*>::Add(node);
    // Calls the base Clear on purpose: TColorText::Clear would delete the nodes that now belong to
    // this list.
    other.Data::TDynamicArray<TColorTextNode*>::Clear();
}

void TColorText::Layout(int width) {
    // Pass 1: one node per word, placed by a cursor that runs across all nodes.
    int x = 0, y = 0;
    // i is both the next run to split and the place where its words go in. Each insertion moves it
    // on, so after a run it stands on the following one.
    int i = 0;
    while (i < Count()) {
        TColorTextNode* source = (*this)[i];
        // Takes the run out of the array only; its text, font and colour are used until the delete
        // at the end of the loop.
        Delete(i);
        const std::string& t = source->Text;
        const size_t n = t.size();
        // Captures the cursor by reference, so a word gets the x and y of the moment it is
        // emitted.
        auto emit = [&](size_t begin, size_t end) {
            auto* node = new TColorTextNode{source->Font, source->Color, x, y, t.substr(begin, end - begin), ctkLastPiece};
            Insert(node, i++);
            return node;
        };
        size_t p = 0;
        size_t word = std::string::npos;
        while (p < n) {
            char c = t[p];
            if (!IsSeparator(c)) {
                if (word == std::string::npos) word = p;
                ++p;
                continue;
            }
            if (word != std::string::npos) {
                TColorTextNode* node = emit(word, p);
                // Measured together with one space, so any number of spaces between two words
                // makes a single gap.
                int wordWidth = TextWidth(source->Font, node->Text + " ");
                word = std::string::npos;
                while (p < n && t[p] == ' ') ++p;
                // Spaces before a break vanish: in "ab  \ncd" the word "ab" becomes the end of its
                // line and "cd" starts at x = 0 on the next.
                if (p < n && IsBreak(t[p])) {
                    node->Kind = t[p++] == '\n' ? ctkNewLine : ctkJustify;
                    x = 0;
                    y += CellHeightOf(source->Font);
                } else {
                    node->Kind = ctkSpace;
                    x += wordWidth;
                }
            } else if (IsBreak(c)) {
                // A break with no word right before it, as in the second of "\n\n" or at the start
                // of a run. It moves down one line and sets the kind of the last word placed, if
                // there is one.
                x = 0;
                y += CellHeightOf(source->Font);
                if (i > 0) (*this)[i - 1]->Kind = c == '\n' ? ctkNewLine : ctkJustify;
                ++p;
            } else {
                // A run that opens with a space after a word that ran to the end of the previous
                // run ("<B>brave<N> world"): that space still parts the two words.
                if (i > 0 && (*this)[i - 1]->Kind == ctkLastPiece) {
                    TColorTextNode* before = (*this)[i - 1];
                    before->Kind = ctkSpace;
                    // The cursor moved by the bare word when the previous run ended, so only the
                    // difference is added: widths 40 and 45 add 5. The kind is now ctkSpace, so
                    // further spaces add nothing.
                    x += TextWidth(before->Font, before->Text + " ") - TextWidth(before->Font, before->Text);
                }
                ++p;
            }
        }
        // A word that reaches the end of the run keeps ctkLastPiece, and the cursor moves by its
        // bare width so that the next run joins on directly.
        if (word != std::string::npos) {
            // The next run continues the same word or line without a gap.
            TColorTextNode* node = emit(word, n);
            x += TextWidth(source->Font, node->Text);
        }
        delete source;
    }

    // Pass 2: spread every line that ends with '\r' over the width.
    int start = 0;
    for (int j = 0; j < Count(); ++j) {
        int kind = (*this)[j]->Kind;
        // The last node closes a line as well, but only a line ending in ctkJustify is spread.
        if (kind != ctkNewLine && kind != ctkJustify && j != Count() - 1) continue;
        if (kind == ctkJustify) {
            int gaps = 0, sum = 0;
            for (int m = start; m <= j; ++m) {
                if ((*this)[m]->Kind == ctkSpace) ++gaps;
                sum += TextWidth((*this)[m]->Font, (*this)[m]->Text);
            }
            int passed = 0, left = 0;
            for (int m = start; m <= j; ++m) {
                TColorTextNode* node = (*this)[m];
                // Multiplying before dividing shares out the rounding: 30 spare pixels over 4 gaps
                // put the words 0, 7, 15, 22 and 30 further right. A line without gaps just sets
                // its pieces side by side.
                node->X = (gaps > 0 ? (width - sum) * passed / gaps : 0) + left;
                left += node->Font ? node->Font->GetMaxLineWidth(node->Text) : 0;
                // Counted after placing, because the gap lies behind this word.
                if (node->Kind == ctkSpace) ++passed;
            }
        }
        start = j + 1;
    }
}

void TColorText::Draw(Surface* surface, int x, const TRect* clip, int y) const {
    for (const TColorTextNode* node : *this)
        if (node->Font) node->Font->DrawText(surface, x + node->X, clip, node->Color, node->Text, y + node->Y);
}

// The lowest bottom edge of any piece with a font, or 0 when there is none.
int TColorText::GetHeight() const {
    int height = 0;
    for (const TColorTextNode* node : *this)
        if (node->Font) height = std::max(height, node->Y + node->Font->GetTextHeight(node->Text));
    return height;
}

void ParseColorText(std::string text, TColorText& colorText, int width, TFont* normal, TFont* bold,
                    TFont* italic) {
    TFont* font = normal;
    uint32_t color = 0;
    int penX = 0, penY = 0;
    while (!text.empty()) {
        size_t i = std::min(text.find('<'), text.size());
        // Copied before the pen goes to WrapTextFrom, so the node keeps the place where its run
        // begins.
        int x = penX, y = penY;
        std::string part = text.substr(0, i);
        std::string wrapped = font ? font->WrapTextFrom(width, part, penX, penY) : part;
        colorText.Add(font, color, x, y, wrapped, ctkLastPiece);
        text.erase(0, i);
        if (text.empty()) break;

        if (text.compare(0, 5, "<RGB(") == 0) {
            size_t e = text.find('>');
            if (e == std::string::npos) throw Platform::Exception("ColorText error: '>' not found!");
            // Between "<RGB(" and the ')' before the '>'.
            std::string params = e >= 6 ? text.substr(5, e - 6) : std::string();
            // For "<RGB(255,0,0)>" the '>' is at 13, so 7 characters from position 5 give
            // "255,0,0".
            size_t c1 = params.find(',');
            if (c1 == std::string::npos) throw Platform::Exception("ColorText error: too few parameters in RGB(,,)!");
            size_t c2 = params.find(',', c1 + 1);
            if (c2 == std::string::npos) throw Platform::Exception("ColorText error: too few parameters in RGB(,,)!");
            uint32_t r = uint32_t(Data::StrToInt(params.substr(0, c1)));
            uint32_t g = uint32_t(Data::StrToInt(params.substr(c1 + 1, c2 - c1 - 1)));
            uint32_t b = uint32_t(Data::StrToInt(params.substr(c2 + 1)));
            // Red, green and blue are first joined as 0xRRGGBB: 255, 128, 0 makes 0xFF8000. The
            // colour holds for all later runs until the next RGB tag; font tags leave it alone.
            color = PackRGB565(r * 65536u + g * 256u + b);
            text.erase(0, e + 1);
        } else {
            std::string tag = text.substr(0, 3);
            // Three characters go whether or not the tag is known, so the loop always moves on; an
            // unknown tag keeps the current font.
            text.erase(0, 3);
            if (tag == "<N>")
                font = normal;
            else if (tag == "<B>")
                font = bold;
            else if (tag == "<I>")
                font = italic;
        }
    }
}

}  // namespace Gfx
