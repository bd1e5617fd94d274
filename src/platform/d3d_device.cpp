/*
 * Models a Direct3D-style device in software: the setters record state, and DrawPrimitive gathers
 * what it needs from it and passes the triangles to the rasterizer. Bad arguments are answered
 * with an error code before anything is stored, so a failed call leaves the previous state in
 * place. The viewport belongs to the render target and is reset whenever a new target is set.
 * Drawing uses the blend states plus the texture and filters of stage 0.
 */
#include "platform/d3d_device.h"

#include "platform/rasterizer.h"

namespace Platform {

// Fills in starting values so that a caller who sets nothing still gets defined results: opaque
// drawing, point filtering and wrapped texture addresses. The target may be null, in which case
// viewports and drawing are refused until SetRenderTarget succeeds.
Device3D::Device3D(const Device3DInfo& info, SurfacePtr target) : info_(info), target_(std::move(target)) {
    if (target_) viewport_ = Viewport{0, 0, uint32_t(target_->Width()), uint32_t(target_->Height()), 0.0f, 1.0f};
    renderStates_[RS_ALPHABLENDENABLE] = 0;
    renderStates_[RS_SRCBLEND] = BLEND_ONE;
    renderStates_[RS_DESTBLEND] = BLEND_ZERO;
    renderStates_[RS_SHADEMODE] = SHADE_GOURAUD;
    renderStates_[RS_DITHERENABLE] = 0;
    renderStates_[RS_AMBIENT] = 0;
    for (auto& s : stageStates_) {
        s[TSS_COLOROP] = TOP_DISABLE;
        s[TSS_COLORARG1] = TA_TEXTURE;
        s[TSS_COLORARG2] = TA_CURRENT;
        s[TSS_ALPHAOP] = TOP_DISABLE;
        s[TSS_ALPHAARG1] = TA_TEXTURE;
        s[TSS_ADDRESS] = TADDRESS_WRAP;
        s[TSS_MAGFILTER] = TFILTER_POINT;
        s[TSS_MINFILTER] = TFILTER_POINT;
        s[TSS_MIPFILTER] = TFILTER_NONE;
    }
    // Overrides the loop above for stage 0 alone; the later stages stay disabled.
    stageStates_[0][TSS_COLOROP] = TOP_MODULATE;
    stageStates_[0][TSS_ALPHAOP] = TOP_SELECTARG1;
}

HResult Device3D::EnumTextureFormats(const std::function<bool(const PixelFormat&)>& callback) const {
    if (Failed(info_.textureEnumResult)) return info_.textureEnumResult;
    // A callback that returns false ends the listing early, which still counts as success.
    for (const PixelFormat& f : info_.textureFormats)
        if (!callback(f)) break;
    return DD_OK;
}

HResult Device3D::SetRenderTarget(SurfacePtr target) {
    if (!target || !(target->Caps().caps & SCAPS_3DDEVICE)) return DDERR_INVALIDCAPS;
    if (target->BytesPerPixel() != 2 && target->BytesPerPixel() != 4) return DDERR_INVALIDPIXELFORMAT;
    target_ = std::move(target);
    // The old viewport might not fit the new target, so it is replaced by the full area. A caller
    // wanting a smaller one has to set it again after each change of target.
    viewport_ = Viewport{0, 0, uint32_t(target_->Width()), uint32_t(target_->Height()), 0.0f, 1.0f};
    return DD_OK;
}

HResult Device3D::SetViewport(const Viewport& vp) {
    if (!target_) return D3DERR_VIEWPORTHASNODEVICE;
    // The sums are made in 64 bits because in 32 bits a huge x could wrap and pass: 0xFFFFFFFF
    // plus a width of 2 would become 1. Writing the depth test as a negation also rejects NaN, for
    // which every comparison is false.
    if (vp.width == 0 || vp.height == 0 || uint64_t(vp.x) + vp.width > uint64_t(target_->Width()) ||
        uint64_t(vp.y) + vp.height > uint64_t(target_->Height()) || !(vp.minZ <= vp.maxZ))
        return DDERR_INVALIDPARAMS;
    viewport_ = vp;
    return DD_OK;
}

HResult Device3D::SetRenderState(uint32_t state, uint32_t value) {
    renderStates_[state] = value;
    return DD_OK;
}

uint32_t Device3D::GetRenderState(uint32_t state) const {
    // Looks the state up with find so that reading an unset one gives 0 without adding an entry.
    auto it = renderStates_.find(state);
    return it == renderStates_.end() ? 0 : it->second;
}

HResult Device3D::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
    if (stage >= MaxTextureStages) return DDERR_INVALIDPARAMS;
    stageStates_[stage][type] = value;
    return DD_OK;
}

uint32_t Device3D::GetTextureStageState(uint32_t stage, uint32_t type) const {
    if (stage >= MaxTextureStages) return 0;
    auto it = stageStates_[stage].find(type);
    return it == stageStates_[stage].end() ? 0 : it->second;
}

HResult Device3D::SetTransform(uint32_t type, const Matrix& m) {
    transforms_[type] = m;
    return DD_OK;
}

HResult Device3D::SetTexture(uint32_t stage, SurfacePtr texture) {
    if (stage >= MaxTextureStages) return DDERR_INVALIDPARAMS;
    if (texture && !(texture->Caps().caps & SCAPS_TEXTURE)) return DDERR_INVALIDCAPS;
    // Counts each accepted call, including those that clear the stage or set the same texture
    // again.
    ++setTextureCalls_;
    textures_[stage] = std::move(texture);
    return DD_OK;
}

HResult Device3D::BeginScene() {
    if (inScene_) return D3DERR_SCENE_IN_SCENE;
    inScene_ = true;
    return DD_OK;
}

HResult Device3D::EndScene() {
    if (!inScene_) return D3DERR_SCENE_NOT_IN_SCENE;
    inScene_ = false;
    return DD_OK;
}

// Accepts only triangle fans of transformed vertices. The checks run from the arguments to the
// target to the texture, so when several things are wrong the first in that order decides the
// error code. The last parameter is ignored.
HResult Device3D::DrawPrimitive(uint32_t primitiveType, uint32_t fvf, const TLVertex* vertices, uint32_t count,
                                uint32_t) {
    if (primitiveType != PT_TRIANGLEFAN) return D3DERR_INVALIDPRIMITIVETYPE;
    if (fvf != FVF_TLVERTEX) return D3DERR_INVALIDVERTEXFORMAT;
    if (!vertices || count < 3) return DDERR_INVALIDPARAMS;
    if (!target_) return D3DERR_INVALID_DEVICE;
    if (target_->IsLocked()) return DDERR_SURFACEBUSY;
    if (Failed(target_->IsLost())) return DDERR_SURFACELOST;
    // A null texture is allowed and handed on to the rasterizer as it is.
    const Surface* texture = textures_[0].get();
    if (texture && texture->IsLocked()) return DDERR_SURFACEBUSY;
    if (texture && Failed(texture->IsLost())) return DDERR_SURFACELOST;
    RasterState st;
    st.alphaBlend = GetRenderState(RS_ALPHABLENDENABLE) != 0;
    st.srcBlend = GetRenderState(RS_SRCBLEND);
    st.destBlend = GetRenderState(RS_DESTBLEND);
    st.minFilter = GetTextureStageState(0, TSS_MINFILTER);
    st.magFilter = GetTextureStageState(0, TSS_MAGFILTER);
    st.pixelCenter = info_.pixelCenter;
    // Turns position and size into edges: x 10 with width 100 gives left 10 and right 110.
    // SetViewport has already made sure that the edges lie within the target.
    const TRect clip{int32_t(viewport_.x), int32_t(viewport_.y), int32_t(viewport_.x + viewport_.width),
                     int32_t(viewport_.y + viewport_.height)};
    return RasterizeTriangleFan(*target_, clip, vertices, int(count), texture, st);
}

}  // namespace Platform
