// The spans a sprite makes of its word-run and shadow rows for drawing: held to the rows read one
// pixel at a time, for random frames (damaged ones refused), for every frame of the sample data
// whole and cut at each edge, and for frames that change after they were drawn.
#include "engine/sprite_spans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/sample_data.h"
#include "engine/gfx_encode.h"
#include "engine/pixel_rows.h"
#include "engine/sprite.h"
#include "engine/sprite_list.h"
#include "foundation/archive.h"
#include "platform/bitmap.h"
#include "row_reference.h"
#include "sprite_fixtures.h"

using namespace Gfx;
using namespace RowReference;
using Platform::Bitmap;
using Platform::TRect;

namespace {

constexpr uint16_t Key = 0xF81F;

struct Random {
    uint32_t seed;
    uint32_t operator()(uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    }
};

std::vector<uint16_t> Noise(Random& next, size_t n) {
    std::vector<uint16_t> v(n);
    for (uint16_t& p : v) p = uint16_t(next(65536));
    return v;
}

// A part of a frame's rows and columns at random, now and then all of it.
struct Cut {
    int firstRow, rowCount, skip, count;
};
Cut RandomCut(Random& next, int width, int height) {
    if (next(4) == 0) return {0, height, 0, width};
    const int firstRow = int(next(uint32_t(height))), skip = int(next(uint32_t(width)));
    return {firstRow, 1 + int(next(uint32_t(height - firstRow))), skip, 1 + int(next(uint32_t(width - skip)))};
}

}  // namespace

// Frames of random word-run rows, one row damaged now and then: a frame gets spans only when every
// row is well formed and fits its width, and the spans paint what the rows say in any cut.
TEST(SpriteSpans, WordRunFramesPaintWhatTheirRowsSay) {
    Random next{777};
    int ready = 0, refused = 0;
    for (int round = 0; round < 3000; ++round) {
        const int height = 1 + int(next(5));
        std::vector<uint8_t> frame;
        // The frame is as wide as its widest row, now and then a pixel narrower (which refuses it)
        // or wider.
        int width = 1;
        for (int r = 0; r < height; ++r) {
            std::vector<uint8_t> row = RandomRunRow(next, 1 + int(next(60)), Key, true);
            width = std::max(width, int(ReadWordRuns(row).pixels.size()));
            if (next(6) == 0) Damage(next, row);
            frame.insert(frame.end(), row.begin(), row.end());
        }
        width = std::max(1, width + (next(10) == 0 ? -1 : int(next(3))));
        // The rows as the reference reads them, one after another by their length words.
        std::vector<ReferenceRow> rows;
        bool fits = true;
        for (size_t at = 0; int(rows.size()) < height;) {
            size_t length = 0;
            rows.push_back(ReadWordRuns(frame.data() + at, frame.size() - at, &length));
            fits = fits && rows.back().wellFormed && int(rows.back().pixels.size()) <= width;
            if (!fits) break;
            at += length;
        }
        TSpanRows spans;
        const bool made = PrepareWordRunSpans(frame.data(), frame.data() + frame.size(), width, height, spans);
        ASSERT_EQ(made, fits) << round;
        if (!made) {
            EXPECT_TRUE(spans.Spans.empty() && spans.RowStart.empty()) << round;
            ++refused;
            continue;
        }
        ++ready;
        for (int k = 0; k < 4; ++k) {
            const Cut cut = RandomCut(next, width, height);
            const int pitch = cut.count + 3;  // pixels; the target rows lie apart
            std::vector<uint16_t> canvas = Noise(next, size_t(pitch) * size_t(cut.rowCount)), want = canvas;
            DrawSpans(spans, reinterpret_cast<uint8_t*>(canvas.data()), 2 * pitch, cut.firstRow, cut.rowCount,
                      cut.skip, cut.count);
            for (int i = 0; i < cut.rowCount; ++i) {
                const auto line = want.begin() + ptrdiff_t(i) * pitch;
                const std::vector<uint16_t> painted =
                    Painted(rows[size_t(cut.firstRow + i)], std::vector<uint16_t>(line, line + pitch), cut.skip,
                            cut.count);
                std::copy(painted.begin(), painted.end(), line);
            }
            ASSERT_EQ(canvas, want) << "round " << round << " cut " << cut.firstRow << "+" << cut.rowCount << ", "
                                    << cut.skip << "+" << cut.count;
        }
    }
    // Both ways are walked often.
    EXPECT_GT(ready, 1000);
    EXPECT_GT(refused, 300);
}

// Random shadow rows: spans only when every row fits, and they halve what the row walker halves.
TEST(SpriteSpans, ShadowFramesHalveWhatTheirRowsSay) {
    Random next{4242};
    for (int round = 0; round < 2000; ++round) {
        const int width = 1 + int(next(50)), height = 1 + int(next(5));
        std::vector<uint8_t> frame;
        for (int r = 0; r < height; ++r) {
            std::vector<uint8_t> row(2);
            const int bytes = 1 + int(next(8));
            for (int i = 0; i < bytes; ++i) row.push_back(uint8_t(next(4) == 0 ? next(256) : next(24) - 12));
            const int length = next(12) == 0 ? int(next(3)) : int(row.size());  // now and then below 3
            row[0] = uint8_t(length);
            row[1] = 0;
            frame.insert(frame.end(), row.begin(), row.end());
        }
        if (next(8) == 0) frame.resize(next(uint32_t(frame.size())));
        bool fits = true;
        for (size_t at = 0, r = 0; fits && int(r) < height; ++r) {
            const ShadowRow row = ReadShadowRow(frame.data() + at, frame.size() - at);
            fits = row.wellFormed;
            at += row.length;
        }
        TSpanRows spans;
        const uint8_t* end = frame.data() + frame.size();
        ASSERT_EQ(PrepareShadowSpans(frame.data(), end, width, height, spans), fits) << round;
        if (!fits) continue;
        const Cut cut = RandomCut(next, width, height);
        const uint16_t mask = next(2) ? ShadowMask565 : ShadowMask555;
        const int pitch = cut.count + 2;
        std::vector<uint16_t> canvas = Noise(next, size_t(pitch) * size_t(cut.rowCount)), want = canvas;
        ShadeSpans(spans, reinterpret_cast<uint8_t*>(canvas.data()), 2 * pitch, cut.firstRow, cut.rowCount, cut.skip,
                   cut.count, mask);
        const uint8_t* row = frame.data();
        for (int r = 0; r < cut.firstRow; ++r) row = SkipShadowRow(row, end);
        for (int i = 0; i < cut.rowCount; ++i)
            row = ShadeRowPart16(row, end, want.data() + ptrdiff_t(i) * pitch, cut.skip, cut.count, mask);
        ASSERT_EQ(canvas, want) << round;
    }
}

namespace {

// A 16-bit frame of word-run or raw rows and its shadow rows, read pixel by pixel from the stored
// rows: what each pixel gets (Untouched, Open: left by a transparent run, or the pixel) and whether
// the shadow halves it.
constexpr int Untouched = -1, Open = -2;
struct ReferencePicture {
    std::vector<int> pixels;
    std::vector<uint8_t> halved;
};

ReferencePicture ReadFrame(const TSprite& s, int index) {
    const TFrame& f = s.Frames[size_t(index)];
    const size_t w = size_t(s.Width);
    ReferencePicture out{std::vector<int>(w * size_t(s.Height), Untouched), std::vector<uint8_t>(w * size_t(s.Height))};
    size_t at = 0;
    for (size_t r = 0; r < size_t(s.Height); ++r) {
        int* line = out.pixels.data() + r * w;
        if (s.Encoding() == encWordRun) {
            size_t length = 0;
            const ReferenceRow row = ReadWordRuns(f.PixelData.data() + at, f.PixelBytes - at, &length);
            EXPECT_TRUE(row.wellFormed);
            at += length;
            for (size_t c = 0; c < row.pixels.size() && c < w; ++c) line[c] = row.pixels[c] < 0 ? Open : row.pixels[c];
            if (length == 2) std::fill(line, line + w, Open);
        } else {
            for (size_t c = 0; c < w; ++c, at += 2) {
                const int v = f.PixelData[at] | f.PixelData[at + 1] << 8;
                line[c] = s.HasColorKey() && uint32_t(v) == s.ColorKey ? Untouched : v;
            }
        }
    }
    if (!s.HasShadowKey() || f.ShadowBytes == 0) return out;
    at = 0;
    for (size_t r = 0; r < size_t(s.Height); ++r) {
        const ShadowRow row = ReadShadowRow(f.ShadowData.data() + at, f.ShadowBytes - at);
        EXPECT_TRUE(row.wellFormed);
        at += row.length;
        for (size_t c = 0; c < row.halved.size() && c < w; ++c) out.halved[r * w + c] = row.halved[c];
    }
    return out;
}

// The picture drawn at (x, y) within visible onto a 16-bit target. Unkeyed rows drawn whole fill
// what they leave open with white.
void Paint(const TSprite& s, const ReferencePicture& picture, Bitmap& target, int x, int y, const TRect& visible,
           bool whole) {
    const bool fillOpen = whole && !s.HasColorKey();
    for (int r = visible.top; r < visible.bottom; ++r) {
        uint16_t* line = reinterpret_cast<uint16_t*>(target.ScanLine(r));
        const size_t first = size_t(r - y) * size_t(s.Width) - size_t(x);
        for (int c = visible.left; c < visible.right; ++c) {
            const int v = picture.pixels[first + size_t(c)];
            if (v >= 0) line[c] = uint16_t(v);
            if (v == Open && fillOpen) line[c] = 0xFFFF;
            if (picture.halved[first + size_t(c)]) line[c] = uint16_t((line[c] & ShadowMask565) >> 1);
        }
    }
}

// Draws the frame through the sprite and through the reference at the same places and clips.
void ExpectSameAsReference(const TSprite& s, int frame, const std::string& what) {
    const int w = s.Width, h = s.Height;
    // The frames drawn, in order, as the sprite composes them.
    std::vector<ReferencePicture> layers;
    if (s.Composition() == compBaseLast) layers.push_back(ReadFrame(s, s.FrameCount() - 1));
    if (s.Composition() == compBaseFirst && frame != 0) layers.push_back(ReadFrame(s, 0));
    layers.push_back(ReadFrame(s, frame));

    Bitmap got(w + 8, h + 8), want(w + 8, h + 8);
    const TRect none{-1, -1, -1, -1};
    // Whole; cut by each edge of the target by one pixel, half and all but one; cut by a clip on
    // every side by one pixel and to its middle.
    struct Place {
        int x, y;
        TRect clip;
    };
    std::vector<Place> places{{4, 4, none}, {4, 4, TRect{5, 5, w + 3, h + 3}},
                              {4, 4, TRect{4 + w / 4, 4 + h / 4, 4 + w - w / 4, 4 + h - h / 4}}};
    for (int cut : {1, std::max(1, w / 2), std::max(1, w - 1)}) {
        places.push_back({-cut, 4, none});
        places.push_back({w + 8 - (w - cut), 4, none});
    }
    for (int cut : {1, std::max(1, h / 2), std::max(1, h - 1)}) {
        places.push_back({4, -cut, none});
        places.push_back({4, h + 8 - (h - cut), none});
    }
    const size_t bytes = size_t(got.Pitch()) * size_t(got.Height());
    // A ground of many colours, so that a halving or a skipped pixel shows; it moves by a byte a place.
    std::vector<uint8_t> ground(bytes + places.size());
    for (size_t i = 0; i < ground.size(); ++i) ground[i] = uint8_t(i * 37);
    for (size_t place = 0; place < places.size(); ++place) {
        const Place& at = places[place];
        const TRect* clip = at.clip.left < 0 ? nullptr : &at.clip;
        std::memcpy(got.Bits(), ground.data() + place, bytes);
        std::memcpy(want.Bits(), ground.data() + place, bytes);
        s.DrawToBitmap(got, frame, at.x, at.y, clip);
        const TRect dest{at.x, at.y, at.x + w, at.y + h};
        TRect bounds{0, 0, want.Width(), want.Height()};
        if (clip) bounds = Platform::IntersectRect(bounds, *clip);
        const TRect visible = Platform::IntersectRect(bounds, dest);
        if (!visible.IsEmpty())
            for (const ReferencePicture& layer : layers) Paint(s, layer, want, at.x, at.y, visible, visible == dest);
        if (std::memcmp(got.Bits(), want.Bits(), bytes) == 0) continue;
        for (int y = 0; y < got.Height(); ++y)
            for (int x = 0; x < got.Width(); ++x)
                ASSERT_EQ(got.GetPixel(x, y), want.GetPixel(x, y))
                    << what << " frame " << frame << " at " << at.x << "," << at.y << (clip ? " clipped" : "")
                    << ": pixel " << x << "," << y;
    }
}

}  // namespace

TEST(SpriteSpans, EveryWordRunAndShadowFrameOfTheSampleDataDrawsAsItsRowsSay) {
    const std::string saved = Data::DataPath;
    Data::DataPath = TestSupport::SampleDataFolder();
    int wordRunFrames = 0, shadowFrames = 0;
    {
        Data::TArchive graphics("graphics");
        for (int i = 0; i < graphics.FileCount(); ++i) {
            const std::string name = graphics.GetFileName(i);
            if (name.size() < 4 || name.substr(name.size() - 4) != ".gfl") continue;
            TSpriteList list;
            list.Open(graphics, name);
            for (const auto& entry : list.Directory) {
                TSprite* s = list.Get(entry.ID);
                const bool wordRuns = s->Encoding() == encWordRun, shaded = s->HasShadowKey();
                if (s->FormatWord == 16 && s->Width > 0 && s->Height > 0 && !s->OnVideoMemory() &&
                    (wordRuns || (shaded && s->Encoding() == encRaw))) {
                    for (int f = 0; f < s->DrawableFrames(); ++f) {
                        ExpectSameAsReference(*s, f, name + " sprite " + std::to_string(entry.ID));
                        if (HasFatalFailure()) break;
                        wordRunFrames += wordRuns;
                        shadowFrames += shaded && s->Frames[size_t(f)].ShadowBytes > 0;
                    }
                }
                list.Release(s);
                if (HasFatalFailure()) break;
            }
            if (HasFatalFailure()) break;
        }
    }
    Data::DataPath = saved;
    EXPECT_GT(wordRunFrames, 100);
    EXPECT_GT(shadowFrames, 10);
}

// A frame drawn once and then changed draws as a sprite that never drew would: replaced pixels,
// pixels converted in place, another sprite's frames assigned, a new shadow, a new width.
TEST(SpriteSpans, AFrameChangedAfterItsFirstDrawDrawsAsChanged) {
    using namespace SpriteFixtures;
    const int w = 9, h = 4;
    auto picture = [&](int seed) {
        std::vector<uint16_t> p(size_t(w) * h);
        for (size_t i = 0; i < p.size(); ++i) p[i] = (i + size_t(seed)) % 4 == 0 ? Key : uint16_t(0x1082 * (i + 1) + seed);
        return p;
    };
    std::vector<uint8_t> darkA(size_t(w) * h), darkB(size_t(w) * h);
    for (size_t i = 0; i < darkA.size(); ++i) {
        darkA[i] = i % 3 == 0;
        darkB[i] = i % 5 < 2;
    }
    auto make = [&](TSprite& s, int seed, const std::vector<uint8_t>& dark) {
        Layout(s, encWordRun, 0, 16, 0, w, h, Key, 0);
        AddFrame(s, picture(seed), &dark);
    };
    // A picture of one colour but for a transparent pixel, encoded for s.
    auto plain = [](const TSprite& s, uint16_t colour, const std::vector<uint8_t>& dark) {
        std::vector<uint16_t> p(size_t(s.Width) * size_t(s.Height), colour);
        p[3] = Key;
        return EncodeFrame(s, reinterpret_cast<const uint8_t*>(p.data()), dark.data());
    };
    struct Change {
        const char* what;
        std::function<void(TSprite&)> apply;  // made to a drawn sprite and to a fresh one alike
    };
    const Change changes[] = {
        {"pixels replaced", [&](TSprite& s) { s.Frames[0] = plain(s, 0x7777, darkB); }},
        {"converted to 555 in place", [](TSprite& s) { s.ConvertToDisplay(16, false); }},
        {"another sprite assigned",
         [&](TSprite& s) {
             TSprite from;
             Layout(from, encWordRun, 0, 16, 0, s.Width, s.Height, Key, 0);
             from.Frames.push_back(plain(from, 0x1234, darkB));
             s.Assign(from);
         }},
        {"shadow replaced",
         [&](TSprite& s) {
             const TFrame redone = plain(s, 0x2345, darkB);
             s.Frames[0].ShadowData = redone.ShadowData;
             s.Frames[0].ShadowBytes = redone.ShadowBytes;
         }},
        {"narrower", [](TSprite& s) { s.Width = int16_t(s.Width - 2); }},
    };
    for (const Change& change : changes) {
        TSprite drawn, fresh;
        make(drawn, 1, darkA);
        make(fresh, 1, darkA);
        Bitmap a(w + 4, h + 4), b(w + 4, h + 4);
        for (int x : {2, -2}) drawn.DrawToBitmap(a, 0, x, 2, nullptr);  // whole and clipped
        change.apply(drawn);
        change.apply(fresh);
        for (int x : {2, -2}) {
            a.Fill(0xFFFF);
            b.Fill(0xFFFF);
            drawn.DrawToBitmap(a, 0, x, 2, nullptr);
            fresh.DrawToBitmap(b, 0, x, 2, nullptr);
            for (int y = 0; y < a.Height(); ++y)
                for (int c = 0; c < a.Width(); ++c)
                    ASSERT_EQ(a.GetPixel(c, y), b.GetPixel(c, y)) << change.what << " at " << x << ": " << c << "," << y;
        }
    }
}

// A frame with a row too long for its width gets no spans: the row decoders draw it as ever, a
// whole draw stopping after that row (cut to the width), a clipped one going on.
TEST(SpriteSpans, AFrameWithARowTooLongDrawsThroughTheRowDecoders) {
    std::vector<uint8_t> rows;
    auto row = [&](std::vector<int> controls, std::vector<uint16_t> pixels) {
        const size_t length = 2 + controls.size() + 2 * pixels.size();
        rows.push_back(uint8_t(length));
        rows.push_back(uint8_t(length >> 8));
        for (int c : controls) rows.push_back(uint8_t(int8_t(c)));
        for (uint16_t p : pixels) {
            rows.push_back(uint8_t(p));
            rows.push_back(uint8_t(p >> 8));
        }
    };
    row({4, 0}, {1, 2, 3, 4});
    row({5, 0}, {5, 6, 7, 8, 9});  // five pixels in a frame four wide
    row({-4, 0}, {10});
    TSprite s;
    SpriteFixtures::Layout(s, encWordRun, 0, 16, 0, 4, 3, Key);
    s.Frames.push_back(TFrame{uint32_t(rows.size()), rows, 0, {}});
    struct Case {
        int x;
        std::vector<uint32_t> want;  // the 4 x 3 target, row by row (0 untouched)
    };
    const Case cases[] = {
        {0, {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0}},
        {-1, {2, 3, 4, 0, 6, 7, 8, 0, 10, 10, 10, 0}},
    };
    for (const Case& c : cases) {
        Bitmap target(4, 3);
        s.DrawToBitmap(target, 0, c.x, 0, nullptr);
        std::vector<uint32_t> got;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) got.push_back(target.GetPixel(x, y));
        EXPECT_EQ(got, c.want) << "at " << c.x;
    }
}
