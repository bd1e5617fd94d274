// One frame of a test window holding every kind of toolkit control, drawn headless through the
// window system (windows, then the cursor, then the tooltip) and written as a PNG picture for
// looking at. The checks read the frame where each control must have painted itself.
#include "../../tools/mkdata/draw/image_file.cpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "common/toolkit_harness.h"
#include "engine/check_box.h"
#include "engine/dx_button.h"
#include "engine/dx_tooltip.h"
#include "engine/font.h"
#include "engine/list_box.h"
#include "engine/rect_draw.h"
#include "engine/scroll_bar.h"
#include "engine/sprite.h"
#include "platform/codepage.h"
#include "platform/stream.h"

using namespace DXWin;

namespace {

// These are RGB565 words, the form PixelAt reads back, so a check compares a frame pixel with a
// constant directly: kChecked 0x07E0 sets just the six green bits, kSelected 0x001F just the five
// blue ones.
constexpr uint32_t kFace = 0x4208;       // window face
constexpr uint32_t kEdge = 0xC618;       // light grey edges
constexpr uint32_t kButton = 0x632C;
constexpr uint32_t kButtonHot = 0x8C71;
constexpr uint32_t kChecked = 0x07E0;
constexpr uint32_t kTrack = 0x2104;
constexpr uint32_t kThumb = 0xFD20;
constexpr uint32_t kSelected = 0x001F;
constexpr uint32_t kHotRow = 0x39E7;
constexpr uint32_t kTip = 0xFFE0;
constexpr uint32_t kText = 0xFFFF;

// Runs the mkdata tool to build font number id into a temporary file, loads it from there and
// deletes the file. A tool that ends with a nonzero status gives false, with the font left
// untouched.
bool LoadFont(int id, Gfx::TFont& font) {
    const char* env = std::getenv("THORNVALE_MKDATA");
    const std::string tool = env && *env ? env : THORNVALE_BINARY_DIR "/tools/mkdata/mkdata";
    // The process id in the name keeps test processes running side by side from overwriting each
    // other's font.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("thornvale_toolkit_font_" + std::to_string(::getpid()) + ".fnt"))
                                 .string();
    const std::string command = tool + " font-build " + std::to_string(id) + " " + path + " >/dev/null";
    if (std::system(command.c_str()) != 0) return false;
    {
        // The inner block ends the stream's life before the file is removed.
        Platform::FileStream in(path, Platform::FileMode::OpenRead);
        font.LoadFromStream(in);
    }
    std::filesystem::remove(path);
    return true;
}

// A white arrow with a black edge; black is the colour key.
void MakeArrowCursor(Gfx::TSprite& sprite) {
    sprite.CreateBlank(12, 18, 16);
    sprite.ColorKey = 0;
    // Writes one pixel, low byte first, into rows of 12 two-byte pixels: (2, 5) starts at byte (5
    // * 12 + 2) * 2 = 124.
    auto put = [&](int x, int y, uint16_t v) {
        uint8_t* p = sprite.Frames[0].PixelData.data() + (size_t(y) * 12 + x) * 2;
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
    };
    // The edge is 0x0841, a near black, because a true 0 is the colour key and would not be drawn.
    // From row 12 on the diagonal lies beyond the 12 columns, so those rows run white to their
    // right end, until the bottom row closes the shape.
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x <= y && x < 12; ++x) put(x, y, (x == 0 || x == y || y == 17) ? 0x0841 : 0xFFFF);
}

// Keeps the visibility, text and position set on it and paints them in Draw, so that the tooltip
// shows up in the frame. The text goes to the font without conversion, which suits the plain ASCII
// hint used here.
class PaintedTooltip : public TDXTooltip {
public:
    explicit PaintedTooltip(Gfx::TFont& font) : font_(font) {}
    void SetVisible(bool v) override { visible_ = v; }
    bool IsVisible() override { return visible_; }
    void SetText(const std::string& t) override { text_ = t; }
    // The box sits 24 rows below the point given, more than the arrow's 18, so an arrow at that
    // point does not cover it.
    void SetPosition(int x, int y) override {
        x_ = x;
        y_ = y + 24;
    }
    void Update() override {}
    void Draw(Platform::Surface* s) override {
        if (!visible_) return;
        const int w = font_.GetTextWidth(text_) + 8;
        Gfx::FillSurfaceRect(s, x_, y_, w, font_.CellHeight + 4, kTip, nullptr);
        Gfx::FrameSurfaceRect(s, x_, y_, w, font_.CellHeight + 4, 0, nullptr);
        font_.DrawText(s, x_ + 4, nullptr, 0, text_, y_ + 2);
    }
    int x_ = 0, y_ = 0;

private:
    Gfx::TFont& font_;
    bool visible_ = false;
    std::string text_;
};

// The pitch counts bytes, not pixels. Nothing is clipped here, so x and y must lie on the surface.
uint16_t PixelAt(const Platform::Surface& s, int x, int y) {
    const uint8_t* p = s.Pixels() + size_t(y) * s.Pitch() + size_t(x) * 2;
    return uint16_t(p[0] | p[1] << 8);
}

TEST(ToolkitScreenshot, AWindowWithEveryControl) {
    ToolkitTest::Harness h;
    Gfx::TFont font;
    ASSERT_TRUE(LoadFont(3, font));
    auto caption = [&](Platform::Surface* s, const TRect& r, const std::string& text) {
        const std::string t = Platform::Utf8ToCp1250(text);
        font.DrawText(s, r.left + (r.right - r.left - font.GetTextWidth(t)) / 2, nullptr, kText, t,
                      r.top + (r.bottom - r.top - font.CellHeight) / 2);
    };

    auto* window = new TDXWindow(h.system.get(), wfCentered | wfDraggable, 24);
    window->SetSize(480, 320);
    window->Caption = "Nastavenia hry";
    window->OnDraw = [&](Platform::Surface* s, const TRect& r) {
        Gfx::FillSurfaceRect(s, r.left, r.top, r.right - r.left, r.bottom - r.top, kFace, nullptr);
        Gfx::FillSurfaceRect(s, r.left, r.top, r.right - r.left, 24, kSelected, nullptr);
        Gfx::FrameSurfaceRect(s, r.left, r.top, r.right - r.left, r.bottom - r.top, kEdge, nullptr);
        caption(s, TRect{r.left, r.top, r.right, r.top + 24}, window->Caption);
    };

    auto paintButton = [&](TDXButton* b) {
        // b is captured by value because the parameter is gone by the time the button is drawn;
        // caption is a local of the test and is held by reference.
        b->OnDraw = [&, b](Platform::Surface* s, const TRect& r) {
            // A pressed button shifts its caption by a pixel only while the pointer is on it, so
            // dragging off shows it released.
            const int shift = b->IsPressed() && b->IsHot() ? 1 : 0;
            Gfx::FillSurfaceRect(s, r.left, r.top, r.right - r.left, r.bottom - r.top, b->IsHot() ? kButtonHot : kButton,
                                 nullptr);
            Gfx::FrameSurfaceRect(s, r.left, r.top, r.right - r.left, r.bottom - r.top, b->IsFocused() ? kText : kEdge,
                                  nullptr);
            caption(s, TRect{r.left + shift, r.top + shift, r.right + shift, r.bottom + shift}, b->Caption);
        };
    };
    auto* yes = new TDXButton(window, window, cfTabStop);
    yes->SetBounds({300, 260, 380, 290});
    yes->Caption = "Áno";
    yes->ModalResult = 6;
    yes->SetDefault(true);
    paintButton(yes);
    auto* no = new TDXButton(window, window, cfTabStop);
    no->SetBounds({390, 260, 470, 290});
    no->Caption = "Nie";
    no->Hint = "Zavrie okno bez zmien";
    no->ModalResult = 7;
    no->SetCancel(true);
    paintButton(no);

    auto* music = new TDXCheckBox(window, window);
    music->SetBounds({20, 40, 200, 58});
    music->Caption = "Hudba";
    music->OnDraw = [&](Platform::Surface* s, const TRect& r) {
        Gfx::FrameSurfaceRect(s, r.left, r.top, 18, 18, kEdge, nullptr);
        if (music->Checked) Gfx::FillSurfaceRect(s, r.left + 4, r.top + 4, 10, 10, kChecked, nullptr);
        const std::string t = Platform::Utf8ToCp1250(music->Caption);
        font.DrawText(s, r.left + 26, nullptr, kText, t, r.top + (18 - font.CellHeight) / 2);
    };

    auto* bar = new TDXScrollBar(window, true, 24, 16);
    // The x of 0 does not last: the list lays the bar out beside itself, and a check below finds
    // it at 241.
    bar->SetBounds({0, 0, 16, 10});
    bar->OnDraw = [&](Platform::Surface* s, const TRect&) {
        for (TRect r : {bar->FirstArrowRect(), bar->SecondArrowRect()}) {
            Gfx::FillSurfaceRect(s, r.left, r.top, r.right - r.left, r.bottom - r.top, kButton, nullptr);
            Gfx::FrameSurfaceRect(s, r.left, r.top, r.right - r.left, r.bottom - r.top, kEdge, nullptr);
        }
        const TRect t = bar->TrackRect();
        Gfx::FillSurfaceRect(s, t.left, t.top, t.right - t.left, t.bottom - t.top, kTrack, nullptr);
        // The thumb is painted after the track it lies on. Its rectangle is in frame coordinates
        // already, which is why the check at the end uses it without adding the window's origin.
        const TRect th = bar->ThumbRect();
        Gfx::FillSurfaceRect(s, th.left, th.top, th.right - th.left, th.bottom - th.top, kThumb, nullptr);
    };
    auto* list = new TDXListBox(window, 220, 20, bar);
    list->SetPosition(20, 80);
    list->OnDraw = [&](Platform::Surface* s, const TRect& r) {
        Gfx::FrameSurfaceRect(s, r.left - 1, r.top - 1, r.right - r.left + 2, r.bottom - r.top + 2, kEdge, nullptr);
    };
    list->OnDrawItem = [&](Platform::Surface* s, const TRect& r, bool hot, bool selected, int index) {
        // A row both selected and under the pointer takes the selection colour; a row that is
        // neither shows the window face.
        if (selected || hot)
            Gfx::FillSurfaceRect(s, r.left, r.top, r.right - r.left, r.bottom - r.top, selected ? kSelected : kHotRow,
                                 nullptr);
        const std::string t = Platform::Utf8ToCp1250("Uložená hra č. " + std::to_string(index + 1));
        font.DrawText(s, r.left + 6, nullptr, kText, t, r.top + (20 - font.CellHeight) / 2);
    };
    list->ItemCount = 12;
    list->Rows = 8;
    list->UpdateLayout();

    Gfx::TSprite arrow;
    MakeArrowCursor(arrow);
    h.system->SetDefaultCursor(&arrow);
    auto* tip = new PaintedTooltip(font);
    h.system->SetTooltip(tip);

    window->Show();
    h.system->ProcessPending();
    // The centred window must land at (800 - 480) / 2 and (600 - 320) / 2, since the pointer and
    // pixel positions below are built on that origin.
    ASSERT_EQ(window->X, 160);
    ASSERT_EQ(window->Y, 140);

    // The player ticks the box, picks the third game, scrolls one row and rests on "Nie".
    h.ClickAt(165 + 20, 140 + 45);
    // The y of 265 is 45 below the list's top at 220; with rows 20 high that is row 2, counted
    // from 0.
    h.ClickAt(160 + 60, 140 + 80 + 2 * 20 + 5);
    h.MoveMouse(160 + 100, 140 + 80 + 5);
    h.Wheel(160 + 100, 140 + 80 + 5, -120);
    h.Tick();
    const int restX = 160 + 420, restY = 140 + 270;
    h.MoveMouse(restX, restY);
    // The hint is given time to come up; without a visible tooltip its position and pixel below
    // would mean nothing.
    h.Tick(60);
    ASSERT_TRUE(tip->IsVisible());
    h.Render();

    const Platform::Surface& s = *h.surface;
    MkData::Image image(s.Width(), s.Height());
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) image.at(x, y) = 0xFF000000 | Platform::UnpackRGB565Pixel(PixelAt(s, x, y));
    // Saved before the checks, so a frame that fails them can still be looked at.
    MkData::SaveImage(image, THORNVALE_BINARY_DIR "/toolkit_screenshot.png");

    EXPECT_TRUE(music->Checked);
    EXPECT_EQ(PixelAt(s, 160 + 20 + 8, 140 + 40 + 8), kChecked);
    EXPECT_EQ(list->Selected, 2);
    EXPECT_EQ(list->TopRow, 1);
    EXPECT_EQ(PixelAt(s, 160 + 21, 140 + 80 + 20 + 1), kSelected);  // the third item, now in row 2
    EXPECT_EQ(PixelAt(s, 160 + 301, 140 + 262), kButton);
    EXPECT_EQ(PixelAt(s, 160 + 391 + 40, 140 + 262), kButtonHot);  // under the pointer, clear of the text
    const TRect thumb = bar->ThumbRect();
    EXPECT_EQ(bar->X, 20 + 220 + 1);
    EXPECT_EQ(PixelAt(s, thumb.left + 2, thumb.top + 2), kThumb);
    EXPECT_EQ(PixelAt(s, tip->x_ + 1, tip->y_ + 1), kTip);
    EXPECT_EQ(PixelAt(s, restX + 2, restY + 5), 0xFFFF);  // the cursor, drawn over the button
}

}  // namespace
