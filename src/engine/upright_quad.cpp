#include "engine/upright_quad.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/graphics_state.h"
#include "engine/sprite.h"

namespace Gfx {

using namespace Platform;

namespace {

TRect Moved(const TRect& r, int32_t dx, int32_t dy) { return TRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// Everything a mapping depends on, by value, so that an answer stays true whatever surfaces come
// and go.
struct MappingKey {
    int32_t textureWidth, textureHeight;
    bool argb;
    float scaleX, scaleY, texelOffset, pixelCenter;
    // The visible part from the frame's place, and the clip's edges from the visible part's.
    int32_t left, top, right, bottom;
    int32_t cutLeft, cutTop, cutRight, cutBottom;
    bool operator==(const MappingKey&) const = default;
};

struct MappingEntry {
    MappingKey key{};
    bool known = false, mapped = false;
    uint32_t filter = 0;
    TexelMapping mapping{};  // from the frame's place
};

std::array<MappingEntry, 256>& Mappings() {
    thread_local std::array<MappingEntry, 256> entries{};
    return entries;
}

}  // namespace

uint32_t UprightQuad(const TSprite& s, const Surface& source, int x, int y, const TRect& visible, QuadVertex (&q)[4]) {
    const float T = TexelOffset, W = float(source.Width()), H = float(source.Height());
    const float sx = s.ScaleX, sy = s.ScaleY;
    // Edges at source pixel p sample (p - T); the left and top edges of the frame sample 0.
    auto u = [&](int p) { return p == 0 ? 0.0f : (float(p) - T) * sx / W; };
    auto v = [&](int p) { return p == 0 ? 0.0f : (float(p) - T) * sy / H; };
    const int sl = visible.left - x, st = visible.top - y, sr = visible.right - x, sb = visible.bottom - y;
    const float l = float(visible.left), t = float(visible.top), r = float(visible.right), b = float(visible.bottom);
    q[0] = {l, t, u(sl), v(st)};
    q[1] = {r, t, u(sr), v(st)};
    q[2] = {r, b, u(sr), v(sb)};
    q[3] = {l, b, u(sl), v(sb)};
    return (sx != 1.0f || sy != 1.0f) ? TFILTER_LINEAR : TFILTER_POINT;
}

void ToVertices(const QuadVertex (&q)[4], TLVertex (&v)[4]) {
    for (int i = 0; i < 4; ++i) {
        v[i].x = q[i].x;
        v[i].y = q[i].y;
        v[i].u = q[i].u;
        v[i].v = q[i].v;
    }
}

void TUprightMappings::Reset(const Surface& target, const TRect& viewport, float pixelCenter) {
    target_ = &target;
    viewport_ = viewport;
    clip_ = IntersectRect(viewport, target.Bounds());
    pixelCenter_ = pixelCenter;
    // The rasteriser's sums of places and the pixel centre are exact, and so the same wherever the
    // frame stands, for a centre of few binary digits; it draws into 16- and 32-bit targets only.
    const float scaled = pixelCenter * 65536.0f;
    remembers_ = std::fabs(pixelCenter) <= 4.0f && scaled == std::trunc(scaled) &&
                 (target.BytesPerPixel() == 2 || target.BytesPerPixel() == 4);
}

bool TUprightMappings::Work(const TSprite& s, const Surface& texture, int x, int y, const TRect& visible,
                            TexelMapping& out, uint32_t& filter) const {
    if (!target_) return false;
    QuadVertex q[4];
    RasterState state;
    state.minFilter = state.magFilter = filter = UprightQuad(s, texture, x, y, visible, q);
    state.pixelCenter = pixelCenter_;
    TLVertex v[4];
    ToVertices(q, v);
    return OneTexelAPixelMapping(*target_, viewport_, v, 4, texture, state, out);
}

bool TUprightMappings::Find(const TSprite& s, const Surface& texture, int x, int y, const TRect& visible,
                            TexelMapping& out, uint32_t& filter) const {
    // Places this far out are still exact in the quad's floats and the rasteriser's doubles.
    constexpr int32_t kNear = 1 << 22;
    auto near = [](int32_t v) { return v > -kNear && v < kNear; };
    if (!remembers_ || !near(x) || !near(y) || !near(visible.left) || !near(visible.top) || !near(visible.right) ||
        !near(visible.bottom))
        return Work(s, texture, x, y, visible, out, filter);
    // Beyond the pixel centre's reach (at most 4 pixels) an edge of the viewport outside the
    // visible part cuts nothing, wherever it lies.
    const MappingKey key{texture.Width(),
                  texture.Height(),
                  texture.Format() == FormatA8R8G8B8,
                  s.ScaleX,
                  s.ScaleY,
                  TexelOffset,
                  pixelCenter_,
                  visible.left - x,
                  visible.top - y,
                  visible.right - x,
                  visible.bottom - y,
                  std::max(clip_.left - visible.left, -8),
                  std::max(clip_.top - visible.top, -8),
                  std::min(clip_.right - visible.right, 8),
                  std::min(clip_.bottom - visible.bottom, 8)};
    uint32_t h = uint32_t(key.textureWidth) * 0x10001u ^ uint32_t(key.textureHeight);
    for (int32_t part : {key.left, key.top, key.right, key.bottom, key.cutLeft, key.cutTop, key.cutRight, key.cutBottom})
        h = (h ^ uint32_t(part)) * 0x9E3779B1u;
    std::array<MappingEntry, 256>& entries = Mappings();
    MappingEntry& e = entries[(h >> 16) % entries.size()];
    if (!e.known || !(e.key == key)) {
        e.key = key;
        e.known = true;
        TexelMapping at{};
        e.mapped = Work(s, texture, x, y, visible, at, e.filter);
        e.mapping = e.mapped ? TexelMapping{Moved(at.pixels, -x, -y), at.column, at.row} : TexelMapping{};
    }
    filter = e.filter;
    if (!e.mapped) return false;
    out = TexelMapping{Moved(e.mapping.pixels, x, y), e.mapping.column, e.mapping.row};
    return true;
}

}  // namespace Gfx
