// The device context of a surface: the one drawing shape the game asks of it, an ellipse outline
// with a cosmetic pen (solid, or every other pixel) and a hollow brush.
#pragma once

#include <cstdint>

namespace Platform {

class Surface;

// Colours are 0x00BBGGRR, as the desktop's colour values are.
constexpr uint32_t MakeColorRef(uint8_t r, uint8_t g, uint8_t b) {
    return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16);
}

enum class PenStyle { Solid, Alternate, Null };
enum class BrushStyle { Null, Solid };

struct Pen {
    PenStyle style = PenStyle::Solid;
    int width = 1;
    uint32_t color = 0;
};
struct Brush {
    BrushStyle style = BrushStyle::Solid;
    uint32_t color = 0xFFFFFF;
};

class DeviceContext {
public:
    explicit DeviceContext(Surface& target) : target_(target) {}

    Pen SelectPen(const Pen& pen) {
        Pen old = pen_;
        pen_ = pen;
        return old;
    }
    Brush SelectBrush(const Brush& brush) {
        Brush old = brush_;
        brush_ = brush;
        return old;
    }
    const Pen& CurrentPen() const { return pen_; }

    // The ellipse inscribed in (left, top) .. (right - 1, bottom - 1), clipped to the surface.
    // Only the outline is drawn; a solid brush is not supported and leaves the inside untouched.
    // False for an ellipse too large to draw (sides above 32767).
    bool Ellipse(int left, int top, int right, int bottom);

private:
    void Plot(int x, int y, uint32_t pixel);

    Surface& target_;
    Pen pen_;
    Brush brush_;
};

}  // namespace Platform
