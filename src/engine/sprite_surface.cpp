// Sprites on video memory: surface blocks of the stored record, and the surfaces and textures
// that frames are moved to.
#include <vector>

#include "engine/sprite.h"
#include "engine/sprite_display.h"
#include "platform/stream.h"
#include "platform/surface.h"

namespace Gfx {

using Data::CheckData;

void TSprite::ReadSurfaceFrames(Platform::Stream& stream, int count) {
    // Only plain surfaces of the display's own 16-bit format, of bounded size and with tightly
    // packed rows, can be made sound from a file.
    SpriteDisplayFormat display = CurrentSpriteDisplay();
    const Platform::PixelFormat& wanted = display.is565 ? Platform::FormatRGB565 : Platform::FormatRGB555;
    for (int i = 0; i < count; ++i) {
        Platform::SurfaceDesc s = Platform::ReadSurfaceDesc(stream);
        CheckData(s.size == Platform::SurfaceDescStoredSize);
        CheckData(s.width >= 1 && s.height >= 1 && s.width <= uint32_t(MaxSpriteSide) &&
                  s.height <= uint32_t(MaxSpriteSide));
        CheckData(s.pixelFormat == wanted && FormatWord == 16);
        CheckData(uint64_t(s.LinearSize()) == uint64_t(s.width) * s.height * 2);
        CheckData(int64_t(s.LinearSize()) <= stream.Remaining());
        if (!display.present) throw Platform::Exception("Surface sprites need the display.");
        stream.Seek(s.LinearSize(), Platform::SeekOrigin::Current);
    }
    CheckData(false);
}

void TSprite::WriteSurfaceFrames(Platform::Stream&) const {
    throw Platform::EWriteError("Surface sprites cannot be written without the display.");
}

void TSprite::DestroySurfaces() {
    Surfaces.clear();
    Flags &= ~sfOnVideoMemory;
}

void TSprite::ReleaseSurfaces() { DestroySurfaces(); }

void TSprite::MoveToSurface(bool) {
    if (!CurrentSpriteDisplay().present || OnVideoMemory()) return;
}

}  // namespace Gfx
