// Measuring, wrapping and shortening text in a bitmap font. Texts are code page 1250 bytes; the
// glyph of a character is the cell of its (unsigned) byte value.
#include "engine/text_layout.h"

#include <algorithm>

#include "engine/font.h"

namespace Gfx {

namespace {

bool IsBreak(char c) { return c == '\n' || c == '\r'; }
bool IsSeparator(char c) { return c == ' ' || IsBreak(c); }
// What a line drops before its first piece: blanks and control characters other than breaks.
bool IsDroppedAtLineStart(char c) { return c == ' ' || (uint8_t(c) < 32 && !IsBreak(c)); }

int RangeWidth(const TFont& font, const std::string& text, size_t begin, size_t end) {
    int w = 0;
    for (size_t i = begin; i < end; ++i) w += font.CharWidth(uint8_t(text[i]));
    return w;
}

}  // namespace

std::vector<TTextLine> BreakTextLines(const TFont& font, const std::string& text, int width, TWordSplit split,
                                      int startX) {
    std::vector<TTextLine> lines;
    const size_t n = text.size();
    size_t pos = 0;
    bool firstLine = true;
    while (pos < n) {
        TTextLine line;
        int w = firstLine ? startX : 0;
        // A continued text's first line already holds what came before it.
        bool holds = firstLine && startX > 0;
        firstLine = false;
        for (;;) {
            size_t p = pos;
            if (!holds)
                while (p < n && IsDroppedAtLineStart(text[p])) ++p;
            const size_t spaces = p;
            while (p < n && text[p] == ' ') ++p;
            const size_t word = p;
            while (p < n && !IsSeparator(text[p])) ++p;
            const int pieceWidth = RangeWidth(font, text, spaces, p);

            if (w + pieceWidth > width && (holds || p > word)) {
                if (holds) {
                    // The piece starts the next line; that line drops its spaces.
                    pos = spaces;
                    line.end = '\r';
                    break;
                }
                // A word wider than the line: as many characters as stay below the width, but
                // at least one, so the text always moves on.
                size_t q = word;
                int sum = font.CharWidth(uint8_t(text[q++]));
                while (q < p && sum + font.CharWidth(uint8_t(text[q])) < width) sum += font.CharWidth(uint8_t(text[q++]));
                line.text.append(text, word, q - word);
                w = sum;
                pos = q;
                if (split == TWordSplit::EndLine) {
                    // The last line has no break after it, even when its one glyph is too wide.
                    if (pos < n) line.end = '\r';
                    break;
                }
                holds = true;
                continue;
            }

            line.text.append(text, spaces, p - spaces);
            w += pieceWidth;
            holds = true;
            pos = p;
            if (pos >= n) break;
            if (IsBreak(text[pos])) {
                line.end = text[pos++];
                line.kept = true;
                break;
            }
        }
        line.width = w;
        lines.push_back(std::move(line));
    }
    return lines;
}

int TFont::GetTextWidth(const std::string& text) const { return RangeWidth(*this, text, 0, text.size()); }

int TFont::GetMaxLineWidth(const std::string& text) const {
    int widest = 0, w = 0;
    for (char c : text) {
        if (IsBreak(c)) {
            widest = std::max(widest, w);
            w = 0;
        } else {
            w += CharWidth(uint8_t(c));
        }
    }
    return std::max(widest, w);
}

int TFont::GetTextHeight(const std::string& text) const {
    auto breaks = std::count_if(text.begin(), text.end(), IsBreak);
    return CellHeight + (CellHeight + LineSpacing) * int(breaks);
}

std::string TFont::WrapText(int width, const std::string& text) const {
    std::string out;
    for (const auto& line : BreakTextLines(*this, text, width, TWordSplit::EndLine)) {
        out += line.text;
        if (line.end) out += line.end;
    }
    return out;
}

std::string TFont::WrapTextFrom(int width, const std::string& text, int& x, int& y) const {
    auto lines = BreakTextLines(*this, text, width, TWordSplit::EndLine, x);
    if (lines.empty()) return std::string();
    std::string out;
    for (const auto& line : lines) {
        out += line.text;
        if (line.end) out += line.end;
    }
    y += CellHeight * int(lines.size() - 1);
    if (lines.back().end) {
        // A break at the very end leaves the pen at the start of one more line.
        x = 0;
        y += CellHeight;
    } else {
        x = lines.back().width;
    }
    return out;
}

int TFont::GetWrappedHeight(const std::string& text, int width) const {
    return CellHeight * int(BreakTextLines(*this, text, width, TWordSplit::Continue).size());
}

void TFont::ShortenToWidth(std::string& text, int width, int position) const {
    if (GetMaxLineWidth(text) <= width) return;
    size_t n = position < 0 ? text.size() : std::min(size_t(position), text.size());
    text.insert(n, "...");
    while (n > 0 && GetMaxLineWidth(text) > width) text.erase(--n, 1);
}

void TFont::ShortenToSize(std::string& text, int width, int position, int height) const {
    if (GetTextHeight(text) <= height) return;
    size_t n = position < 0 ? text.size() : std::min(size_t(position), text.size());
    text.insert(n, "...");
    // Whole lines first, so the "..." joins the last line that still fits.
    while (n > 0 && GetTextHeight(text) > height) {
        size_t p = n;
        while (p > 0 && !IsBreak(text[p - 1])) --p;
        if (p == 0) {
            text.clear();
            return;
        }
        text.erase(p - 1, n - (p - 1));
        n = p - 1;
    }
    // Then whole words, or characters where the line has no space left to cut at.
    while (n > 0 && GetMaxLineWidth(text) > width) {
        size_t p = n;
        while (p > 0 && !IsSeparator(text[p - 1])) --p;
        if (p > 0 && text[p - 1] == ' ') {
            text.erase(p - 1, n - (p - 1));
            n = p - 1;
        } else {
            text.erase(--n, 1);
        }
    }
}

}  // namespace Gfx
