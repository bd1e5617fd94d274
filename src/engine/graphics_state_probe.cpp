/*
 * Finds the device's 16-bit pixel layout and measures whether it shifts textured quads, leaving
 * the results in DisplayIs565 and TexelOffset. The probe fills a corner with white, draws a black
 * quad over it and reads back the top left pixel. The layout has to be settled first, since the
 * fill value depends on it. The format choosers pass the device's list to ChooseTextureFormatFrom
 * and turn a failed search into an exception.
 */
#include <cstring>
#include <vector>

#include "engine/d3d_framework.h"
#include "engine/directx_errors.h"
#include "engine/graphics_state.h"
#include "engine/pixel_rows.h"

namespace Gfx {

using namespace Platform;
using D3DFrame::D3DFramework;

TTextureFormatChooser TextureFormatChooser = ChooseTextureFormat;

namespace {

std::vector<PixelFormat> CurrentTextureFormats() {
    return D3DFramework ? D3DFramework->CurrentTextureFormats() : std::vector<PixelFormat>{};
}

}  // namespace

void ChooseTextureFormat(PixelFormat& format) {
    if (!ChooseTextureFormatFrom(CurrentTextureFormats(), true, format))
        throw Platform::Exception("No valid textures enumerated.");
}

void ChooseUncompressedTextureFormat(PixelFormat& format) {
    if (!ChooseTextureFormatFrom(CurrentTextureFormats(), false, format))
        throw Platform::Exception("No valid textures enumerated.");
}

void ProbeDisplayFormat() {
    D3DFrame::TD3DFramework* fw = D3DFramework;
    // Without a framework the layout counts as RGB565 and TexelOffset keeps its value.
    DisplayIs565 = !fw || D3DFrame::IsRGB565Format(fw->ModeDescription().pixelFormat);
    if (!fw) return;

    uint32_t white = 0xFFFF;
    if (!DisplayIs565) white = 0x7FFF;

    PixelFormat format;
    TextureFormatChooser(format);
    SurfacePtr texture = fw->CreateTexture(40, 40, 0, &format);
    // Full alpha makes the blended quad replace the white beneath it.
    const std::vector<uint32_t> black(40 * 40, 0xFF000000u);
    UploadARGB(*texture, black.data(), 40, 40);

    Device3DPtr device = fw->GetDevice();
    if (device) device->BeginScene();
    fw->ClearBackBuffer();
    SurfacePtr back = fw->GetBackBuffer();
    TRect corner{0, 0, 40, 40};
    BltFx fx;
    fx.fillColor = white;
    if (back) back->Blt(&corner, nullptr, nullptr, BLT_COLORFILL | BLT_WAIT, &fx);

    // The texture may come out larger than asked, so the quad maps just the 40 texels filled: at a
    // width of 64, u ends at 0.625.
    const float w = float(texture->Width()), h = float(texture->Height());
    TLVertex quad[4];
    const float pos[4][2] = {{0, 0}, {40, 0}, {40, 40}, {0, 40}};
    const float uv[4][2] = {{0, 0}, {40 / w, 0}, {40 / w, 40 / h}, {0, 40 / h}};
    for (int i = 0; i < 4; ++i) {
        quad[i].x = pos[i][0];
        quad[i].y = pos[i][1];
        quad[i].u = uv[i][0];
        quad[i].v = uv[i][1];
    }
    if (device) {
        device->SetRenderState(RS_ALPHABLENDENABLE, 1);
        device->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
        device->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
        fw->SetTexture(texture, 0);
        device->DrawPrimitive(PT_TRIANGLEFAN, FVF_TLVERTEX, quad, 4, 0);
        device->EndScene();
    }

    TexelOffset = -0.01f;
    if (!back) throw DXWin::EDirectXError("Surface lock failed.", DDERR_NOTINITIALIZED);
    SurfaceDesc d;
    HResult hr = back->Lock(nullptr, d, LOCK_WAIT);
    if (Failed(hr)) throw DXWin::EDirectXError("Surface lock failed.", hr);
    uint16_t first;
    // The first word of the locked surface is pixel (0, 0); 0 means the black quad covered it.
    std::memcpy(&first, d.surface, 2);
    // The device left the corner pixel uncovered: it samples half a pixel up and to the left.
    if (first != 0) TexelOffset = -0.51f;
    back->Unlock();
    fw->ClearBackBuffer();
    texture.reset();
}

}  // namespace Gfx
