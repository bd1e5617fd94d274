// Sprite commands of the data tool: a gallery list with a sprite of every encoding, composition and
// blend rule the game reads, a listing of any sprite list, and the export of a sprite's frames to
// PNG or BMP through the game's own reader and software drawing.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/gfx_encode.h"
#include "engine/pixel_rows.h"
#include "engine/sprite_list.h"
#include "foundation/archive.h"
#include "image_file.h"
#include "pictures.h"
#include "platform/bitmap.h"
#include "platform/stream.h"
#include "registry.h"

namespace MkData {

namespace {

using Gfx::TSprite;

// Full red and blue with no green in 5-6-5. A picture pixel that lands on this value is shifted by
// To16, so it cannot turn into a hole.
constexpr uint16_t GalleryKey = 0xF81F;

// Gives two bytes per pixel, low byte first, rows from the top without padding. Sixteen bits leave
// no room for alpha, so it is cut at 128: below that the pixel becomes the key, or 0 when the
// sprite has no key.
std::vector<uint8_t> To16(const Canvas& c, uint32_t key) {
    std::vector<uint8_t> out;
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            uint32_t v = c.Get(x, y);
            uint16_t p = Gfx::PackRGB565(v & 0xFFFFFF);
            // Flipping the lowest green bit turns 0xF81F into 0xF83F, a barely visible change.
            // This must come before the alpha test, or transparent pixels would be moved off the
            // key as well.
            if (p == key) p ^= 0x0020;  // the key means transparency only
            if ((v >> 24) < 128) p = key == Gfx::NoColorKey ? 0 : uint16_t(key);
            out.push_back(uint8_t(p));
            out.push_back(uint8_t(p >> 8));
        }
    return out;
}

// Bytes B, G, R, A (or B, G, R for 24 bits).
std::vector<uint8_t> ToBytes(const Canvas& c, int bytesPerPixel) {
    std::vector<uint8_t> out;
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            uint32_t v = c.Get(x, y);
            // Canvas pixels hold alpha in the top byte, so going up from the low byte gives B, G,
            // R, and a count of 3 simply drops the alpha.
            for (int k = 0; k < bytesPerPixel; ++k) out.push_back(uint8_t(v >> (8 * k)));
        }
    return out;
}

// Makes a sprite with its layout but no frames; the caller appends those. Each layout word packs
// two values, the second in the high byte: encoding 3 with composition 2 gives 0x0203, and 32 bits
// with blend 0x80 gives 0x8020. The hot spot is the centre.
std::unique_ptr<TSprite> NewSprite(int32_t id, int encoding, int composition, int bits, int blend, int w, int h,
                                   uint32_t key, uint32_t shadowKey = Gfx::NoColorKey) {
    auto s = std::make_unique<TSprite>(0);
    s->ID = id;
    s->EncodingWord = uint16_t(encoding | composition << 8);
    s->FormatWord = uint16_t(bits | blend << 8);
    s->Width = int16_t(w);
    s->Height = int16_t(h);
    s->HotX = int16_t(w / 2);
    s->HotY = int16_t(h / 2);
    s->ColorKey = key;
    s->ShadowKey = shadowKey;
    return s;
}

// The gallery, by ID:
//   100 + 10e + c  badge animation of 4 frames, 16-bit keyed, encoding e (0..3), composition c (0..3)
//   200, 201       badge with a shadow mask, raw and byte-run
//   300 + 10r + e  glow spot blended by rule r (0 premultiplied, 1 additive, 2 alpha mix), raw or compressed
//   400 .. 402     opaque 16-bit gradient panel: raw, word-run without key, compressed rows
//   500, 501       opaque 32-bit and 24-bit gradient panels
void MakeGallery(Gfx::TSpriteList& list) {
    list.ID = 1;
    const int size = 32;
    for (int e = 0; e <= 3; ++e)
        for (int c = 0; c <= 3; ++c) {
            auto s = NewSprite(100 + 10 * e + c, e, c, 16, 0, size, size, GalleryKey);
            for (int f = 0; f < 4; ++f) {
                // The second argument runs through 1 to 4 and starts one further for each
                // encoding: encoding 3, frame 2 gives 1 + 5 % 4 = 2.
                Canvas pic = BadgeIcon(size, 1 + (e + f) % 4, f, 4);
                if ((c == 2 && f == 3) || (c == 3 && f == 0)) pic = GradientPanel(size, size, 0xFF404040, 0xFFC0C0C0);
                auto px = To16(pic, GalleryKey);
                // EncodeFrame gets the sprite along with the raw pixels, so the layout fields must
                // be set before the first frame is encoded.
                s->Frames.push_back(Gfx::EncodeFrame(*s, px.data()));
            }
            // The unique_ptr gives the sprite up here, so nothing in this function frees it
            // afterwards.
            list.Sprites.Add(s.release());
        }
    auto dark = BadgeShadow(size);
    for (int e = 0; e <= 1; ++e) {
        // Unlike the other gallery sprites, these two pass a shadow key, 0, and hand EncodeFrame a
        // mask of the badge's size as a third argument.
        auto s = NewSprite(200 + e, e, 0, 16, 0, size, size, GalleryKey, 0);
        auto px = To16(BadgeIcon(size, 2, 1, 8), GalleryKey);
        s->Frames.push_back(Gfx::EncodeFrame(*s, px.data(), dark.data()));
        list.Sprites.Add(s.release());
    }
    const uint8_t rules[3] = {Gfx::blendPremultiplied, Gfx::blendAdditive, 0x80};
    for (int r = 0; r < 3; ++r)
        for (int e : {0, 3}) {
            // The ID ends in 0 for encoding 0 and in 1 for encoding 3, so 321 is the alpha mix in
            // compressed form.
            auto s = NewSprite(300 + 10 * r + (e ? 1 : 0), e, 0, 32, rules[r], 48, 48, Gfx::NoColorKey);
            auto px = ToBytes(GlowSpot(48, r == 1 ? 0xFFB040 : 0x60A0FF, r == 0), 4);
            s->Frames.push_back(Gfx::EncodeFrame(*s, px.data()));
            list.Sprites.Add(s.release());
        }
    Canvas panel = GradientPanel(64, 24, 0xFF2850D0, 0xFFE0C020);
    // The position in this table is the last digit of the ID, not the encoding: 401 has encoding 2
    // and 402 has encoding 3.
    const int panelEncodings[3] = {0, 2, 3};
    for (int k = 0; k < 3; ++k) {
        auto s = NewSprite(400 + k, panelEncodings[k], 0, 16, 0, 64, 24, Gfx::NoColorKey);
        auto px = To16(panel, Gfx::NoColorKey);
        s->Frames.push_back(Gfx::EncodeFrame(*s, px.data()));
        list.Sprites.Add(s.release());
    }
    for (int bits : {32, 24}) {
        auto s = NewSprite(bits == 32 ? 500 : 501, 0, 0, bits, 0, 64, 24, Gfx::NoColorKey);
        auto px = ToBytes(panel, bits / 8);
        s->Frames.push_back(Gfx::EncodeFrame(*s, px.data()));
        list.Sprites.Add(s.release());
    }
}

int SpriteSample(const std::vector<std::string>& args) {
    if (args.size() != 1) throw std::runtime_error("usage: mkdata sprite-sample OUT.gfl");
    Gfx::TSpriteList gallery(0);
    MakeGallery(gallery);
    // The whole list is built in memory first, so an exception while encoding or saving to the
    // stream comes before the output file is touched.
    Platform::MemoryStream out;
    gallery.SaveToStream(out);
    out.SaveToFile(args[0]);
    std::printf("%d sprites written to %s\n", gallery.Sprites.Count(), args[0].c_str());
    return 0;
}

// "FILE" (a plain list) or "ARCHIVE:MEMBER" (a member of a .dat file or archive folder).
void OpenList(Gfx::TSpriteList& list, const std::string& where) {
    // The last colon separates the member, so a member name cannot contain one, while the archive
    // path can.
    size_t colon = where.rfind(':');
    if (colon == std::string::npos) {
        auto* file = new Platform::FileStream(where, Platform::FileMode::OpenRead);
        list.OpenFromStream(file);
        return;
    }
    // For "data/art.dat:units" the member is "units"; the path loses its ending and splits into
    // folder "data/" and name "art". Trailing slashes go first, so that an archive folder written
    // as "data/art/" gives the same result.
    std::string archivePath = where.substr(0, colon), member = where.substr(colon + 1);
    while (!archivePath.empty() && archivePath.back() == '/') archivePath.pop_back();
    if (archivePath.size() > 4 && archivePath.substr(archivePath.size() - 4) == ".dat")
        archivePath.resize(archivePath.size() - 4);
    size_t slash = archivePath.rfind('/');
    std::string folder = slash == std::string::npos ? "./" : archivePath.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? archivePath : archivePath.substr(slash + 1);
    // TArchive is given only a name, so the folder goes through Data::DataPath. That setting is
    // shared with other code, so it is put back both on success and before an exception is passed
    // on.
    std::string saved = Data::DataPath;
    Data::DataPath = folder;
    try {
        Data::TArchive archive(name);
        list.Open(archive, member);
    } catch (...) {
        Data::DataPath = saved;
        throw;
    }
    Data::DataPath = saved;
}

int SpriteInfo(const std::vector<std::string>& args) {
    if (args.size() != 1) throw std::runtime_error("usage: mkdata sprite-info LIST|ARCHIVE:MEMBER");
    Gfx::TSpriteList list(Gfx::slLazy);
    OpenList(list, args[0]);
    std::printf("list %d: %zu sprites\n", list.ID, list.Directory.size());
    for (const auto& e : list.Directory) {
        TSprite* s = list.Get(e.ID);
        std::printf("%10u  at %-8u %4dx%-4d hot %d,%d  frames %-3d encoding %d composition %d  %d bits blend 0x%02X"
                    "  key %08X shadow %08X\n",
                    e.ID, e.Offset, s->Width, s->Height, s->HotX, s->HotY, s->FrameCount(), s->Encoding(),
                    s->Composition(), s->BitsPerPixel(), s->BlendMode(), s->ColorKey, s->ShadowKey);
        // Released only after its fields are printed, and before the next one is fetched, so the
        // loop holds one sprite at a time.
        list.Release(s);
    }
    return 0;
}

// Repeats the top bits of each channel in the low ones, so that 0 stays 0 and the maximum becomes
// 255; a red of 16 becomes 132. ExportFrame needs the full range, since a plain shift would leave
// white at 248 and distort the alpha.
uint32_t Expand16(uint32_t p) {
    uint32_t r = (p >> 11) & 0x1F, g = (p >> 5) & 0x3F, b = p & 0x1F;
    return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

// The frame as the game draws it, once over black and once over white; the difference gives
// back the alpha of keyed, shaded and blended pixels.
Image ExportFrame(const TSprite& s, int frame, bool wide) {
    const auto format = wide ? Platform::BitmapFormat::Bits32 : Platform::BitmapFormat::Bits16;
    Platform::Bitmap black(s.Width, s.Height, format), white(s.Width, s.Height, format);
    white.Fill(wide ? 0x00FFFFFF : 0xFFFF);
    s.DrawToBitmap(black, frame, 0, 0, nullptr);
    s.DrawToBitmap(white, frame, 0, 0, nullptr);
    Image img(s.Width, s.Height);
    for (int y = 0; y < s.Height; ++y)
        for (int x = 0; x < s.Width; ++x) {
            uint32_t b = black.GetPixel(x, y), w = white.GetPixel(x, y);
            if (!wide) {
                b = Expand16(b);
                w = Expand16(w);
            }
            // Over black a pixel shows colour times alpha; over white it also gets the uncovered
            // share of 255, so the difference is 255 minus alpha. With 100 over black and 227 over
            // white, the difference is 127, the alpha 128 and the colour 100 * 255 / 128 = 199.
            // The largest channel difference decides.
            int diff = 0;
            for (int sh : {0, 8, 16}) diff = std::max(diff, int((w >> sh) & 0xFF) - int((b >> sh) & 0xFF));
            uint32_t alpha = uint32_t(255 - std::clamp(diff, 0, 255));
            // Stays 0 for a fully transparent pixel, which also avoids dividing by zero. The limit
            // of 255 keeps a rounded-up channel from spilling into the next one.
            uint32_t rgb = 0;
            if (alpha)
                for (int sh : {0, 8, 16}) rgb |= std::min(255u, ((b >> sh) & 0xFF) * 255 / alpha) << sh;
            img.at(x, y) = alpha << 24 | rgb;
        }
    return img;
}

int SpriteExport(const std::vector<std::string>& args) {
    if (args.size() < 3 || args.size() > 4 || (args.size() == 4 && args[3] != "--bmp" && args[3] != "--png"))
        throw std::runtime_error("usage: mkdata sprite-export LIST|ARCHIVE:MEMBER ID OUTPREFIX [--png|--bmp]");
    const std::string ext = args.size() == 4 && args[3] == "--bmp" ? ".bmp" : ".png";
    char* endp = nullptr;
    unsigned long id = std::strtoul(args[1].c_str(), &endp, 10);
    // Rejects trailing characters such as "12x"; an empty argument parses as 0 and fails too. The
    // upper limit matters where unsigned long has 64 bits, because the ID is cut to 32 below.
    if (!endp || *endp || id == 0 || id > 0xFFFFFFFFul) throw std::runtime_error("bad sprite ID " + args[1]);
    Gfx::TSpriteList list(Gfx::slLazy | Gfx::sfConvertToDisplay);
    OpenList(list, args[0]);
    TSprite* s = list.Get(uint32_t(id));
    if (s->Width == 0 || s->Height == 0) throw std::runtime_error("the sprite has no pixels");
    // Must come before the choice of format: a sprite left at 24 bits would be drawn into 16-bit
    // bitmaps and lose colour precision.
    if (s->BitsPerPixel() == 24 && !s->IsBlended()) s->ConvertToDisplay(32, true);
    // Blended sprites go through 16-bit bitmaps even when their own pixels have 32 bits.
    const bool wide = !s->IsBlended() && s->BitsPerPixel() == 32;
    const int frames = s->DrawableFrames();
    for (int f = 0; f < frames; ++f) {
        std::string path = args[2];
        // A single frame keeps the plain name, "out.png"; several are numbered from "out-000.png".
        if (frames > 1) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, "-%03d", f);
            path += suffix;
        }
        path += ext;
        SaveImage(ExportFrame(*s, f, wide), path);
        std::printf("%s\n", path.c_str());
    }
    list.Release(s);
    return 0;
}

}  // namespace

// The handlers are local to this file and are reached from outside through these entries. The
// argument texts repeat those in the handlers' usage errors, so change both together.
MKDATA_COMMAND("sprite-sample", "OUT.gfl", "write a sprite list with a sprite of every encoding, composition and blend rule",
               SpriteSample);
MKDATA_COMMAND("sprite-info", "LIST|ARCHIVE:MEMBER", "list the sprites of a sprite list with their layouts", SpriteInfo);
MKDATA_COMMAND("sprite-export", "LIST|ARCHIVE:MEMBER ID OUTPREFIX [--png|--bmp]",
               "draw every frame of a sprite with the game's own drawing into PNG or BMP files", SpriteExport);

}  // namespace MkData
