// The game's bitmap fonts, rasterised from the DejaVu TrueType fonts: 256 glyph cells ordered by
// code page 1250, one ink colour each. This table is the one place that names the font files;
// the font description table of the sample data is built from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/font.h"

namespace MkData {

struct SampleFont {
    int id;
    const char* fileName;  // member of the "graphics" archive
    const char* face;      // file in the DejaVu folder
    int pixelSize;
    int extraAdvance;      // for fonts the game draws with a glyph spacing of -3
    uint16_t ink;          // RGB565; 0 draws exactly the colour asked for, others are "own colours"
    const char* use;
    // Figures drawn from this face at this size, as narrow as their ink and one pixel: the unit
    // panels write three-digit numbers over gauges 16 pixels apart.
    const char* figureFace = nullptr;
    int figureSize = 0;
};

const std::vector<SampleFont>& SampleFonts();
const SampleFont* FindSampleFont(int id);

// Key colour of every sample font: no ink uses it.
constexpr uint16_t SampleFontKey = 0xF81F;

struct RasterOptions {
    std::string facePath;
    int pixelSize = 12;
    int extraAdvance = 0;
    uint16_t ink = 0;
    uint16_t key = SampleFontKey;
    // Empty: the figures come from the face itself.
    std::string figureFacePath;
    int figurePixelSize = 0;
};

// Rasterises a TrueType font into a 16-bit FONT record of 256 cells.
void RasterizeFont(const RasterOptions& options, Gfx::TFont& font);
// The folder of the DejaVu fonts (THORNVALE_TTF_DIR overrides it).
std::string TrueTypeFolder();
// Builds a sample font from its table entry.
void BuildSampleFont(const SampleFont& sample, Gfx::TFont& font);

}  // namespace MkData
