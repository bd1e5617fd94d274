/*
 * Exercises pixel surfaces through their drawing interface: locking, filling, copying with and
 * without a colour key, stretching, loss and restoring, as well as the stored description and the
 * pixel packing helpers. Small surfaces are filled with known values, one operation runs, and the
 * pixels are read back one by one or as a row-by-row snapshot. Errors come back as result codes,
 * so the tests check both the code and that a refused call left the target alone. A lock bars
 * other work on its surface until Unlock, and a lost surface refuses work until Restore.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/display.h"
#include "platform/stream.h"
#include "platform/surface.h"

using namespace Platform;

namespace {

SurfacePtr Make565(int w, int h) { return Surface::Create(w, h, FormatRGB565); }

// Copying the two bytes instead of casting the pointer keeps the access free of alignment and
// aliasing trouble.
uint16_t Get(Surface& s, int x, int y) {
    uint16_t v;
    std::memcpy(&v, s.PixelAt(x, y), 2);
    return v;
}
void Put(Surface& s, int x, int y, uint16_t v) { std::memcpy(s.PixelAt(x, y), &v, 2); }

// Every pixel gets a value that tells where it came from.
void FillPattern(Surface& s) {
    // The high byte holds the row and the low byte the column, both counted from 1, so (1, 0)
    // becomes 0x102. No pixel is 0, which keeps the pattern distinct from a fresh, empty surface.
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) Put(s, x, y, uint16_t(0x100 * (y + 1) + x + 1));
}
// Lists the pixels row by row, so pixel (x, y) is found at index y * width + x.
std::vector<uint16_t> Snapshot(Surface& s) {
    std::vector<uint16_t> v;
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) v.push_back(Get(s, x, y));
    return v;
}

// A null rectangle fills the whole surface. The colour travels in the effects structure, since a
// fill has no source.
HResult Fill(Surface& s, const TRect* r, uint32_t value) {
    BltFx fx;
    fx.fillColor = value;
    return s.Blt(r, nullptr, nullptr, BLT_COLORFILL | BLT_WAIT, &fx);
}

}  // namespace

TEST(Surface, LockGivesRectangleStartPitchAndFormat) {
    auto s = Make565(7, 5);
    SurfaceDesc d;
    // Right and bottom are exclusive, so a bottom of 5 still fits a surface five rows high.
    TRect r{2, 3, 5, 5};
    ASSERT_EQ(s->Lock(&r, d, LOCK_WAIT), DD_OK);
    EXPECT_EQ(d.surface, s->PixelAt(2, 3));
    // Seven pixels of two bytes, without padding. The pitch, width and height describe the whole
    // surface; the rectangle moves just the start pointer.
    EXPECT_EQ(d.pitch, 14);
    EXPECT_EQ(d.width, 7u);
    EXPECT_EQ(d.height, 5u);
    EXPECT_TRUE(d.pixelFormat == FormatRGB565);
    SurfaceDesc again;
    // Locks do not nest: a second lock is refused even with the wait flag, and so is a fill.
    EXPECT_EQ(s->Lock(nullptr, again, LOCK_WAIT), DDERR_SURFACEBUSY);
    EXPECT_EQ(Fill(*s, nullptr, 1), DDERR_SURFACEBUSY);
    EXPECT_EQ(s->Unlock(), DD_OK);
    EXPECT_EQ(s->Unlock(), DDERR_NOTLOCKED);
    // The right edge 8 lies beyond the width of 7. The refused call must not leave the surface
    // locked.
    TRect outside{5, 0, 8, 2};
    EXPECT_EQ(s->Lock(&outside, d, LOCK_WAIT), DDERR_INVALIDRECT);
    EXPECT_FALSE(s->IsLocked());
}

TEST(Surface, ColourFillCoversTheRectangleWithTheLowBits) {
    auto s = Make565(6, 4);
    TRect r{1, 1, 4, 3};
    // On a 16-bit surface just 0x5678 of this value is used.
    ASSERT_EQ(Fill(*s, &r, 0x12345678), DD_OK);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(Get(*s, x, y), (x >= 1 && x < 4 && y >= 1 && y < 3) ? 0x5678 : 0) << x << "," << y;
    ASSERT_EQ(Fill(*s, nullptr, 0xFFFF), DD_OK);
    EXPECT_EQ(Get(*s, 5, 3), 0xFFFF);

    auto argb = Surface::Create(3, 2, FormatA8R8G8B8);
    // With 32 bits per pixel the whole value is stored, alpha included.
    ASSERT_EQ(Fill(*argb, nullptr, 0x80FF0102), DD_OK);
    uint32_t v;
    std::memcpy(&v, argb->PixelAt(2, 1), 4);
    EXPECT_EQ(v, 0x80FF0102u);
}

TEST(Surface, KeyedBlitComparesTheLowSixteenBits) {
    auto src = Make565(4, 1);
    auto dst = Make565(4, 1);
    const uint16_t row[4] = {0xFFFF, 0x1234, 0xFFFF, 0x0000};
    for (int x = 0; x < 4; ++x) Put(*src, x, 0, row[x]);
    Fill(*dst, nullptr, 0x0F0F);
    // A font cache keyed with 0xFFFFFF on a 16-bit surface: white is transparent.
    ColorKey key{0xFFFFFF, 0xFFFFFF};
    ASSERT_EQ(src->SetColorKey(CKEY_SRCBLT, &key), DD_OK);
    ASSERT_EQ(dst->Blt(nullptr, src.get(), nullptr, BLT_WAIT | BLT_KEYSRC, nullptr), DD_OK);
    EXPECT_EQ(Snapshot(*dst), (std::vector<uint16_t>{0x0F0F, 0x1234, 0x0F0F, 0x0000}));

    // Without the flag, or without a key, everything is copied.
    Fill(*dst, nullptr, 0x0F0F);
    ASSERT_EQ(dst->Blt(nullptr, src.get(), nullptr, BLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(Snapshot(*dst), (std::vector<uint16_t>{0xFFFF, 0x1234, 0xFFFF, 0x0000}));
    // A null key removes the one set before, so the keyed flag then has nothing to compare and the
    // copy is complete.
    src->SetColorKey(CKEY_SRCBLT, nullptr);
    Fill(*dst, nullptr, 0x0F0F);
    ASSERT_EQ(dst->Blt(nullptr, src.get(), nullptr, BLT_WAIT | BLT_KEYSRC, nullptr), DD_OK);
    EXPECT_EQ(Snapshot(*dst), (std::vector<uint16_t>{0xFFFF, 0x1234, 0xFFFF, 0x0000}));

    // Key 0 with a source rectangle onto a part of the target.
    ColorKey black{0, 0};
    src->SetColorKey(CKEY_SRCBLT, &black);
    Fill(*dst, nullptr, 0x0F0F);
    // Source columns 1 to 3 hold 0x1234, 0xFFFF and 0. The 0 matches the key, so target column 2
    // keeps its fill, and column 3 lies outside the target rectangle.
    TRect s{1, 0, 4, 1}, d{0, 0, 3, 1};
    ASSERT_EQ(dst->Blt(&d, src.get(), &s, BLT_WAIT | BLT_KEYSRC, nullptr), DD_OK);
    EXPECT_EQ(Snapshot(*dst), (std::vector<uint16_t>{0x1234, 0xFFFF, 0x0F0F, 0x0F0F}));
}

TEST(Surface, StretchedBlitTakesTheNearestSourcePixel) {
    auto src = Make565(2, 2);
    FillPattern(*src);  // 0x101 0x102 / 0x201 0x202
    auto dst = Make565(4, 4);
    ASSERT_EQ(dst->Blt(nullptr, src.get(), nullptr, BLT_WAIT, nullptr), DD_OK);
    // Doubling repeats each source pixel twice across and twice down.
    EXPECT_EQ(Snapshot(*dst), (std::vector<uint16_t>{0x101, 0x101, 0x102, 0x102, 0x101, 0x101, 0x102, 0x102, 0x201,
                                                     0x201, 0x202, 0x202, 0x201, 0x201, 0x202, 0x202}));
    auto big = Make565(4, 4);
    FillPattern(*big);
    auto small = Make565(2, 2);
    ASSERT_EQ(small->Blt(nullptr, big.get(), nullptr, BLT_WAIT, nullptr), DD_OK);
    // The expected pixels are source columns and rows 1 and 3. That fits sampling at pixel
    // centres: target 0 reads at 0.5 * 2 = 1 and target 1 at 1.5 * 2 = 3.
    EXPECT_EQ(Snapshot(*small), (std::vector<uint16_t>{0x202, 0x204, 0x402, 0x404}));
    // A keyed stretch leaves key pixels out.
    ColorKey key{0x102, 0x102};
    src->SetColorKey(CKEY_SRCBLT, &key);
    Fill(*dst, nullptr, 7);
    // The target is twice as wide but equally high. Target (3, 0) reads the key pixel 0x102 and
    // keeps its 7, while (3, 1) reads 0x202 and is drawn.
    TRect d{0, 0, 4, 2};
    ASSERT_EQ(dst->Blt(&d, src.get(), nullptr, BLT_WAIT | BLT_KEYSRC, nullptr), DD_OK);
    EXPECT_EQ(Get(*dst, 0, 0), 0x101);
    EXPECT_EQ(Get(*dst, 3, 0), 7);
    EXPECT_EQ(Get(*dst, 3, 1), 0x202);
}

TEST(Surface, OverlappingBlitsWithinOneSurfaceScrollCorrectly) {
    struct Case {
        int dx, dy;
    };
    // Source and target overlap in each case, and the offsets go both ways along both axes. A copy
    // in one fixed order would overwrite pixels it has yet to read: a move by one to the right
    // needs each row copied from its right end or through a buffer.
    for (Case c : {Case{1, 0}, Case{-1, 0}, Case{0, 1}, Case{0, -1}, Case{2, 1}, Case{-1, -2}}) {
        auto s = Make565(8, 7);
        FillPattern(*s);
        const std::vector<uint16_t> before = Snapshot(*s);
        TRect src{2, 2, 6, 5};
        TRect dst{src.left + c.dx, src.top + c.dy, src.right + c.dx, src.bottom + c.dy};
        ASSERT_EQ(s->Blt(&dst, s.get(), &src, BLT_WAIT, nullptr), DD_OK);
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x < 8; ++x) {
                uint16_t expected = before[y * 8 + x];
                // Inside the target the expected pixel is the old one found by undoing the shift;
                // outside it nothing may change.
                if (x >= dst.left && x < dst.right && y >= dst.top && y < dst.bottom)
                    expected = before[(y - c.dy) * 8 + (x - c.dx)];
                EXPECT_EQ(Get(*s, x, y), expected) << c.dx << "," << c.dy << " at " << x << "," << y;
            }
        }
    }
}

TEST(Surface, RectanglesOutsideASurfaceAreRefusedAndDrawNothing) {
    auto src = Make565(4, 4);
    FillPattern(*src);
    auto dst = Make565(4, 4);
    // In turn: a negative left edge, a right edge past the width, a bottom past the height, an
    // empty rectangle and one with left and right swapped. They are refused, not clipped.
    const TRect bad[] = {{-1, 0, 3, 3}, {2, 2, 5, 4}, {0, 0, 4, 5}, {2, 2, 2, 3}, {3, 1, 1, 2}};
    for (const TRect& r : bad) {
        EXPECT_EQ(dst->Blt(&r, src.get(), nullptr, BLT_WAIT, nullptr), DDERR_INVALIDRECT);
        EXPECT_EQ(dst->Blt(nullptr, src.get(), &r, BLT_WAIT, nullptr), DDERR_INVALIDRECT);
        EXPECT_EQ(Fill(*dst, &r, 0xFFFF), DDERR_INVALIDRECT);
    }
    // The target started as zeros while the pattern and the fill colour are not zero, so even a
    // partly drawn rectangle would show.
    EXPECT_EQ(Snapshot(*dst), std::vector<uint16_t>(16, 0));
    // Rotation is not offered: nothing is drawn.
    BltFx fx;
    fx.rotationAngle = 9000;
    EXPECT_EQ(dst->Blt(nullptr, src.get(), nullptr, BLT_WAIT | BLT_ROTATIONANGLE, &fx), DDERR_NOROTATIONHW);
    EXPECT_EQ(Snapshot(*dst), std::vector<uint16_t>(16, 0));
    // Surfaces of different formats do not convert.
    auto argb = Surface::Create(4, 4, FormatA8R8G8B8);
    EXPECT_EQ(dst->Blt(nullptr, argb.get(), nullptr, BLT_WAIT, nullptr), DDERR_INVALIDPIXELFORMAT);
}

TEST(Surface, LostSurfacesRefuseWorkUntilRestoredAndComeBackEmpty) {
    auto a = Make565(2, 2);
    auto b = Make565(2, 2);
    FillPattern(*a);
    MarkAllSurfacesLost();
    SurfaceDesc d;
    EXPECT_EQ(a->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(a->Lock(nullptr, d, LOCK_WAIT), DDERR_SURFACELOST);
    EXPECT_EQ(b->Blt(nullptr, a.get(), nullptr, BLT_WAIT, nullptr), DDERR_SURFACELOST);
    // Restore brings back just the surface it is called on, and with zeroed pixels instead of the
    // old pattern. The caller has to draw the contents again, and b stays lost.
    EXPECT_EQ(a->Restore(), DD_OK);
    EXPECT_EQ(a->IsLost(), DD_OK);
    EXPECT_EQ(Snapshot(*a), std::vector<uint16_t>(4, 0));
    EXPECT_EQ(b->IsLost(), DDERR_SURFACELOST);
}

TEST(Surface, StoredDescriptionIs124BytesWithTheSizeAtOffset16) {
    SurfaceDesc d;
    d.flags = SD_CAPS | SD_WIDTH | SD_HEIGHT | SD_PIXELFORMAT | SD_LINEARSIZE;
    d.width = 64;
    d.height = 32;
    // DXT5 stores each 4 by 4 block in 16 bytes, so 64 by 32 takes 16 * 8 * 16 = 2048.
    d.SetLinearSize(2048);
    // Any non-null address will do: it shows that the memory pointer is written as zero and comes
    // back as null.
    d.surface = &d;
    d.ckSrcBlt = ColorKey{5, 6};
    d.pixelFormat = MakeFourCCFormat(MakeFourCC('D', 'X', 'T', '5'));
    d.caps.caps = SCAPS_TEXTURE;
    d.textureStage = 3;
    MemoryStream m;
    WriteSurfaceDesc(m, d);
    ASSERT_EQ(m.GetSize(), SurfaceDescStoredSize);
    uint32_t at16;
    std::memcpy(&at16, m.Bytes().data() + 16, 4);
    EXPECT_EQ(at16, 2048u);
    uint32_t pointer;
    std::memcpy(&pointer, m.Bytes().data() + 36, 4);
    EXPECT_EQ(pointer, 0u);
    m.SetPosition(0);
    SurfaceDesc back = ReadSurfaceDesc(m);
    EXPECT_EQ(back.surface, nullptr);
    EXPECT_EQ(back.width, 64u);
    EXPECT_EQ(back.LinearSize(), 2048u);
    EXPECT_EQ(back.ckSrcBlt.high, 6u);
    EXPECT_TRUE(back.pixelFormat == d.pixelFormat);
    EXPECT_EQ(back.caps.caps, SCAPS_TEXTURE);
    EXPECT_EQ(back.textureStage, 3u);
}

TEST(PixelFormat, PacksAndUnpacksByMasks) {
    EXPECT_EQ(PackARGB(0xFFFFFFFF, FormatA4R4G4B4), 0xFFFFu);
    // Each channel keeps its top four bits: 80, FF, 80 and 00 become 8, F, 8 and 0.
    EXPECT_EQ(PackARGB(0x80FF8000, FormatA4R4G4B4), 0x8F80u);
    // Unpacking repeats the four bits, so F widens to FF and not to F0.
    EXPECT_EQ(UnpackARGB(0xF0F0, FormatA4R4G4B4), 0xFF00FF00u);
    EXPECT_EQ(UnpackARGB(0x1234, FormatRGB565) >> 24, 0xFFu);  // no alpha: opaque
    EXPECT_EQ(UnpackARGB(0xFFFF, FormatRGB565), 0xFFFFFFFFu);
    EXPECT_EQ(PackRGB565Pixel(0x00FFFFFF), 0xFFFF);
    EXPECT_EQ(PackRGB555Pixel(0x00FFFFFF), 0x7FFF);
    // Unlike UnpackARGB above, this helper leaves the low bits zero, so full white comes back as
    // F8, FC, F8.
    EXPECT_EQ(UnpackRGB565Pixel(0xFFFF), 0x00F8FCF8u);
}
