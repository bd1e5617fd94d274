// `mkdata font-render`: a text drawn in a font through the game's own glyph drawing, saved as a
// picture for checking by eye.
#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "engine/font.h"
#include "engine/pixel_rows.h"
#include "engine/rect_draw.h"
#include "fonts.h"
#include "image_file.h"
#include "platform/codepage.h"
#include "platform/stream.h"
#include "platform/surface.h"
#include "registry.h"

namespace MkData {

namespace {

constexpr uint32_t Parchment = 0xE8D8B0;
constexpr uint32_t DarkWood = 0x302418;
const char* const SampleText = "Nedostatok akčných bodov! Príšerne žltučký kôň úpel ďábelské ódy. ÁÄČĎÉÍĹĽŇÓÔŔŠŤÚÝŽ";

uint32_t ParseColour(const std::string& s) {
    // std::stoul stops quietly at the first character that is not a hex digit, so the count of
    // used characters is compared with the length: "12G" uses two of three and is refused.
    size_t used = 0;
    unsigned long v = std::stoul(s, &used, 16);
    if (used != s.size() || v > 0xFFFFFF) throw std::runtime_error("colour must be RRGGBB: " + s);
    return uint32_t(v);
}

Image SurfaceToImage(Platform::Surface& surface) {
    Image image(surface.Width(), surface.Height());
    for (int y = 0; y < surface.Height(); ++y)
        for (int x = 0; x < surface.Width(); ++x) {
            const uint8_t* p = surface.PixelAt(x, y);
            // The pixel is put together from its two bytes, low byte first, whatever the byte
            // order of the machine.
            uint32_t v = uint32_t(p[0] | p[1] << 8);
            uint32_t r = (v >> 11) & 0x1F, g = (v >> 5) & 0x3F, b = v & 0x1F;
            // The top bits of each channel are repeated in its low bits, so that full strength
            // becomes 255 and not 248: red 31 gives 248 | 7.
            image.at(x, y) = 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
        }
    return image;
}

Platform::SurfacePtr NewSurface(int w, int h) {
    // Sizes below 1 are raised to 1, so a text that measures nothing still asks for a surface with
    // a pixel in it.
    return Platform::Surface::Create(std::max(w, 1), std::max(h, 1), Platform::FormatRGB565);
}

// A sample font by ID (spaced as the game spaces it), or a FONT file.
void LoadFont(const std::string& name, Gfx::TFont& font) {
    // A name made only of digits is taken as an ID, so a file with such a name has to be given
    // with a path, as ./12.
    bool number = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (number) {
        const SampleFont* sample = FindSampleFont(std::stoi(name));
        if (!sample) throw std::runtime_error("no sample font with ID " + name);
        BuildSampleFont(*sample, font);
        // BuildSampleFont widens every advance by extraAdvance and leaves the spacing alone, so it
        // is set here: 3 extra pixels give a spacing of -3.
        font.GlyphSpacing = -sample->extraAdvance;
        return;
    }
    Platform::FileStream in(name, Platform::FileMode::OpenRead);
    font.LoadFromStream(in);
}

Image RenderOne(Gfx::TFont& font, const std::string& text, uint32_t colour, uint32_t background, int width) {
    const int margin = 4;
    int w, h;
    // A positive width fixes the line length and the height follows from the wrapping; otherwise
    // the widest line of the text sets the width. The drawing below must take the same branch, or
    // the text would not match the measured surface.
    if (width > 0) {
        w = width;
        h = font.GetWrappedHeight(text, width);
    } else {
        w = font.GetMaxLineWidth(text);
        h = font.GetTextHeight(text);
    }
    auto surface = NewSurface(w + 2 * margin, h + 2 * margin);
    Gfx::FillSurfaceRect(surface.get(), 0, 0, surface->Width(), surface->Height(), Gfx::PackRGB565(background), nullptr);
    if (width > 0)
        font.DrawTextWrapped(surface.get(), Platform::TRect{margin, margin, margin + w, margin + h}, nullptr,
                             Gfx::PackRGB565(colour), text);
    else
        font.DrawText(surface.get(), margin, nullptr, Gfx::PackRGB565(colour), text, margin);
    return SurfaceToImage(*surface);
}

// Every sample font, one line each, on the background its ink is meant for.
Image RenderAll(const std::string& text) {
    struct Line {
        Gfx::TFont font;
        std::string text;
        uint32_t background;
    };
    // The vector has its full size from the start, so each font is built in place and never moved
    // by a growing vector.
    std::vector<Line> lines(SampleFonts().size());
    int width = 0, height = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const SampleFont& sample = SampleFonts()[i];
        BuildSampleFont(sample, lines[i].font);
        lines[i].font.GlyphSpacing = -sample.extraAdvance;
        char label[16];
        std::snprintf(label, sizeof(label), "%d: ", sample.id);
        lines[i].text = label + text;
        // Ink 0 marks a font that the caller colours, shown here in black on parchment; a font
        // with its own ink goes on the dark ground.
        lines[i].background = sample.ink ? DarkWood : Parchment;
        width = std::max(width, lines[i].font.GetTextWidth(lines[i].text));
        // The 4 extra pixels are 2 above and 2 below the text. The drawing loop must use the same
        // line height, or the last lines would miss the surface.
        height += lines[i].font.CellHeight + 4;
    }
    auto surface = NewSurface(width + 8, height);
    int y = 0;
    for (auto& line : lines) {
        int h = line.font.CellHeight + 4;
        Gfx::FillSurfaceRect(surface.get(), 0, y, surface->Width(), h, Gfx::PackRGB565(line.background), nullptr);
        // The colour is added to the ink, so 0 shows each font in its own ink.
        line.font.DrawText(surface.get(), 4, nullptr, 0, line.text, y + 2);
        y += h;
    }
    return SurfaceToImage(*surface);
}

int RenderCommand(const std::vector<std::string>& args) {
    std::vector<std::string> plain;
    uint32_t colour = 0, background = Parchment;
    int width = 0;
    for (const auto& a : args) {
        if (a.rfind("--color=", 0) == 0)
            colour = ParseColour(a.substr(8));
        else if (a.rfind("--background=", 0) == 0)
            background = ParseColour(a.substr(13));
        else if (a.rfind("--width=", 0) == 0)
            width = std::stoi(a.substr(8));
        else
            plain.push_back(a);
    }
    // The short form gets the sample text in the middle: "all out.png" becomes "all", the text,
    // "out.png", and the count of three below holds for both forms.
    if (plain.size() == 2 && plain[0] == "all") plain.insert(plain.begin() + 1, SampleText);
    if (plain.size() != 3) throw std::runtime_error("usage: mkdata font-render FONT|all [TEXT] OUT");
    // Fonts have one glyph for each byte of code page 1250, so the UTF-8 argument is converted
    // before it is measured or drawn.
    const std::string text = Platform::Utf8ToCp1250(plain[1]);
    Image image;
    if (plain[0] == "all") {
        // The colour, background and width options have no effect here; they reach only RenderOne.
        image = RenderAll(text);
    } else {
        Gfx::TFont font;
        LoadFont(plain[0], font);
        image = RenderOne(font, text, colour, background, width);
    }
    SaveImage(image, plain[2]);
    std::printf("%s: %dx%d\n", plain[2].c_str(), image.width, image.height);
    return 0;
}

}  // namespace

MKDATA_COMMAND("font-render", "FONT|all [TEXT] OUT.png|OUT.bmp [--color=RRGGBB] [--background=RRGGBB] [--width=N]",
               "draw a UTF-8 text in a sample font (by ID) or a FONT file, or every sample font", RenderCommand);

}  // namespace MkData
