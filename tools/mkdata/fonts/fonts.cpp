// The sample data's fonts and the step that writes them into the graphics archive.
#include "fonts.h"

#include <cstdio>
#include <stdexcept>

#include "definitions/font_descriptions.h"
#include "platform/stream.h"
#include "registry.h"

namespace MkData {

namespace {

// Own colours of the fonts the game draws in colour 0 (RGB565).
constexpr uint16_t MenuNormal = 0xEE4F;    // parchment gold
constexpr uint16_t MenuHover = 0xFF92;     // bright yellow
constexpr uint16_t MenuPressed = 0xF507;   // orange
constexpr uint16_t MenuDisabled = 0x83CD;  // grey
constexpr uint16_t Label = 0xE694;         // light parchment
constexpr uint16_t Title = 0xF64A;         // gold
constexpr uint16_t Cream = 0xF739;
constexpr uint16_t Price = 0xFF0F;         // light yellow

}  // namespace

// The list is built on the first call and lives until the program ends, so references and pointers
// into it stay valid. Callers depend on that: FindSampleFont hands out addresses of its elements.
const std::vector<SampleFont>& SampleFonts() {
    // After the face come the pixel size, the extra advance and the ink. Ink 0 leaves the colour
    // to the caller; the button fonts carry one of the four state colours and differ within their
    // group in nothing else that is drawn. Only font 3 names a second face, which draws its
    // figures at 9 pixels beside letters at 10.
    static const std::vector<SampleFont> fonts = {
        {1, "font01.fnt", "DejaVuSans.ttf", 11, 0, 0, "list texts"},
        {2, "font02.fnt", "DejaVuSans.ttf", 10, 0, 0, "spell details, version line, list rows"},
        {3, "font03.fnt", "DejaVuSans.ttf", 10, 0, 0, "normal: names, tooltips, messages, the unit panels' numbers (cached)",
         "DejaVuSansMono.ttf", 9},
        {4, "font04.fnt", "DejaVuSerif.ttf", 13, 0, 0, "talk, diary and dialog text (cached)"},
        {5, "font05.fnt", "DejaVuSans-Bold.ttf", 12, 0, 0, "hero names"},
        {6, "font06.fnt", "DejaVuSerif.ttf", 14, 0, 0, "briefing: normal"},
        {7, "font07.fnt", "DejaVuSerif-Bold.ttf", 14, 0, 0, "briefing: bold and title"},
        {8, "font08.fnt", "DejaVuSerif-Italic.ttf", 14, 0, 0, "briefing: italic"},
        {9, "font09.fnt", "DejaVuSerif-Bold.ttf", 20, 3, MenuDisabled, "menu button: disabled"},
        {10, "font10.fnt", "DejaVuSerif-Bold.ttf", 20, 3, MenuPressed, "menu button: pressed"},
        {11, "font11.fnt", "DejaVuSerif-Bold.ttf", 20, 3, MenuHover, "menu button: hover"},
        {12, "font12.fnt", "DejaVuSerif-Bold.ttf", 20, 3, MenuNormal, "menu button: normal"},
        {21, "font21.fnt", "DejaVuSans-Bold.ttf", 12, 0, Price, "prices and gold"},
        {22, "font22.fnt", "DejaVuSans-Bold.ttf", 13, 3, MenuDisabled, "city button: disabled"},
        {23, "font23.fnt", "DejaVuSans-Bold.ttf", 13, 3, MenuPressed, "city button: pressed"},
        {24, "font24.fnt", "DejaVuSans-Bold.ttf", 13, 3, MenuHover, "city button: hover"},
        {25, "font25.fnt", "DejaVuSans-Bold.ttf", 13, 3, MenuNormal, "city button: normal"},
        {26, "font26.fnt", "DejaVuSerif-Bold.ttf", 22, 3, Title, "city title"},
        {27, "font27.fnt", "DejaVuSerif-Bold.ttf", 20, 0, 0, "creature and unit names (encyclopedia, unit details)"},
        {28, "font28.fnt", "DejaVuSerif.ttf", 18, 0, Cream, "credits: first"},
        {29, "font29.fnt", "DejaVuSerif-Bold.ttf", 22, 0, Title, "credits: second"},
        {30, "font30.fnt", "DejaVuSans.ttf", 14, 0, Label, "menu labels, rows and check boxes"},
    };
    return fonts;
}

// The IDs have a gap between 12 and 21, so an ID is no index into the list and has to be searched
// for. An unknown ID gives null, which callers must check before use.
const SampleFont* FindSampleFont(int id) {
    for (const auto& f : SampleFonts())
        if (f.id == id) return &f;
    return nullptr;
}

// Translates a table row into raster options and fills the font from them. The glyph spacing is
// not set here; a caller that draws with the font sets it itself.
void BuildSampleFont(const SampleFont& sample, Gfx::TFont& font) {
    RasterOptions options;
    options.facePath = TrueTypeFolder() + "/" + sample.face;
    options.pixelSize = sample.pixelSize;
    options.extraAdvance = sample.extraAdvance;
    options.ink = sample.ink;
    // Without a face for figures the options keep their defaults, and the digits come from the
    // main face like the other glyphs.
    if (sample.figureFace) {
        options.figureFacePath = TrueTypeFolder() + "/" + sample.figureFace;
        options.figurePixelSize = sample.figureSize;
    }
    RasterizeFont(options, font);
    // Set after rasterising, because RasterizeFont clears the font before it fills it and does not
    // set an ID.
    font.ID = sample.id;
}

namespace {

// Uses the same SaveToStream as the font-build command, so an archive member and a font file
// written by hand have the same layout.
Bytes FontRecord(const Gfx::TFont& font) {
    Platform::MemoryStream s;
    font.SaveToStream(s);
    return s.Bytes();
}

// The font table of the definitions names the files; every one must be a font written here.
void CheckFontTable(const DataSet& set) {
    Platform::MemoryStream table;
    try {
        // Only a failure to open the file is forgiven. Reading the table stays outside the try
        // block, so an error raised there still stops the build.
        table.LoadFromFile(set.sourceDir + "fonts.txt");
    } catch (const Platform::EFOpenError&) {
        return;  // a data set without the definitions tables
    }
    Data::TDynamicArray<Data2::TFontDescription> fonts;
    Data2::ReadFontTable(table, fonts);
    for (const auto& d : fonts) {
        const SampleFont* sample = FindSampleFont(d.ID);
        // The null test comes first, since an unknown ID has no file name to compare. std::string
        // makes this a comparison of text, not of pointers. The check goes one way: the list here
        // may hold fonts that the table does not mention.
        if (!sample || std::string(sample->fileName) != d.FileName)
            throw std::runtime_error("fonts.txt: font " + std::to_string(d.ID) + " (" + d.FileName +
                                     ") is not a font the data tool builds");
    }
}

void WriteFonts(DataSet& set) {
    // Checked before the loop, so a table that does not match throws before any font is added to
    // the archive.
    CheckFontTable(set);
    for (const auto& sample : SampleFonts()) {
        Gfx::TFont font;
        BuildSampleFont(sample, font);
        set.AddMember("graphics", sample.fileName, FontRecord(font));
    }
}

int BuildFontCommand(const std::vector<std::string>& args) {
    if (args.size() != 2) throw std::runtime_error("usage: mkdata font-build ID OUT.fnt");
    const SampleFont* sample = FindSampleFont(std::stoi(args[0]));
    if (!sample) throw std::runtime_error("no sample font with ID " + args[0]);
    Gfx::TFont font;
    BuildSampleFont(*sample, font);
    // The output is opened only once the font is built, so an unknown ID or a TrueType file that
    // cannot be opened throws before the output file is touched.
    Platform::FileStream out(args[1], Platform::FileMode::Create);
    font.SaveToStream(out);
    std::printf("%s: font %d, cells %dx%d\n", args[1].c_str(), sample->id, font.CellWidth, font.CellHeight);
    return 0;
}

}  // namespace

MKDATA_STEP(300, "fonts", WriteFonts);
MKDATA_COMMAND("font-build", "ID OUT.fnt", "rasterise one sample font into a FONT file", BuildFontCommand);

}  // namespace MkData
