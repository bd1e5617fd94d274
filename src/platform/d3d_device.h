// The 3D device in software: a render target, a viewport, recorded render and texture-stage states,
// eight texture stages that hold their textures, and triangle fans of transformed, lit vertices
// drawn by the rasteriser. Only alpha blending and texture filtering change pixels.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "platform/display.h"
#include "platform/display_results.h"
#include "platform/surface.h"

namespace Platform {

// Transformed, lit vertex with one texture coordinate set (32 bytes).
constexpr uint32_t FVF_TLVERTEX = 0x1C4;
struct TLVertex {
    float x = 0, y = 0, z = 0, rhw = 1;
    uint32_t diffuse = 0x00FFFFFF;
    uint32_t specular = 0x00FFFFFF;
    float u = 0, v = 0;
};
static_assert(sizeof(TLVertex) == 32);

constexpr uint32_t PT_TRIANGLEFAN = 6;

enum RenderState : uint32_t {
    RS_SHADEMODE = 9,
    RS_DITHERENABLE = 26,
    RS_ALPHABLENDENABLE = 27,
    RS_SRCBLEND = 19,
    RS_DESTBLEND = 20,
    RS_LIGHTING = 137,
    RS_AMBIENT = 139,
};
enum BlendFactor : uint32_t {
    BLEND_ZERO = 1,
    BLEND_ONE = 2,
    BLEND_SRCCOLOR = 3,
    BLEND_INVSRCCOLOR = 4,
    BLEND_SRCALPHA = 5,
    BLEND_INVSRCALPHA = 6,
};
enum ShadeMode : uint32_t { SHADE_FLAT = 1, SHADE_GOURAUD = 2 };

enum TextureStageState : uint32_t {
    TSS_COLOROP = 1,
    TSS_COLORARG1 = 2,
    TSS_COLORARG2 = 3,
    TSS_ALPHAOP = 4,
    TSS_ALPHAARG1 = 5,
    TSS_ALPHAARG2 = 6,
    TSS_ADDRESS = 12,
    TSS_MAGFILTER = 16,
    TSS_MINFILTER = 17,
    TSS_MIPFILTER = 18,
};
enum TextureFilter : uint32_t { TFILTER_NONE = 0, TFILTER_POINT = 1, TFILTER_LINEAR = 2 };
enum TextureAddress : uint32_t { TADDRESS_WRAP = 1, TADDRESS_CLAMP = 3 };
constexpr uint32_t TA_DIFFUSE = 0, TA_CURRENT = 1, TA_TEXTURE = 2;
constexpr uint32_t TOP_DISABLE = 1, TOP_SELECTARG1 = 2, TOP_MODULATE = 4;

enum TransformType : uint32_t { TRANSFORM_WORLD = 1, TRANSFORM_VIEW = 2, TRANSFORM_PROJECTION = 3 };
struct Matrix {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

struct Viewport {
    uint32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0.0f, maxZ = 1.0f;
};

constexpr int MaxTextureStages = 8;

class Device3D {
public:
    Device3D(const Device3DInfo& info, SurfacePtr target);

    HResult GetCaps(Device3DDesc& out) const {
        out = info_.desc;
        return DD_OK;
    }
    HResult EnumTextureFormats(const std::function<bool(const PixelFormat&)>& callback) const;

    HResult SetRenderTarget(SurfacePtr target);
    SurfacePtr GetRenderTarget() const { return target_; }
    // Where the rasteriser samples inside a pixel.
    float PixelCenter() const { return info_.pixelCenter; }
    HResult SetViewport(const Viewport& vp);
    HResult GetViewport(Viewport& out) const {
        out = viewport_;
        return DD_OK;
    }

    HResult SetRenderState(uint32_t state, uint32_t value);
    uint32_t GetRenderState(uint32_t state) const;
    HResult SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value);
    uint32_t GetTextureStageState(uint32_t stage, uint32_t type) const;
    HResult SetTransform(uint32_t type, const Matrix& m);

    // Stages hold a reference to their texture until another replaces it.
    HResult SetTexture(uint32_t stage, SurfacePtr texture);
    SurfacePtr GetTexture(uint32_t stage) const { return stage < MaxTextureStages ? textures_[stage] : nullptr; }
    // How many SetTexture calls reached the device (the framework's cache avoids repeats).
    int SetTextureCalls() const { return setTextureCalls_; }

    HResult BeginScene();
    HResult EndScene();
    bool InScene() const { return inScene_; }

    // Triangle fans of FVF_TLVERTEX vertices only.
    HResult DrawPrimitive(uint32_t primitiveType, uint32_t fvf, const TLVertex* vertices, uint32_t count,
                          uint32_t flags);

private:
    Device3DInfo info_;
    SurfacePtr target_;
    Viewport viewport_;
    std::map<uint32_t, uint32_t> renderStates_;
    std::array<std::map<uint32_t, uint32_t>, MaxTextureStages> stageStates_;
    std::array<SurfacePtr, MaxTextureStages> textures_;
    std::map<uint32_t, Matrix> transforms_;
    bool inScene_ = false;
    int setTextureCalls_ = 0;
};

}  // namespace Platform
