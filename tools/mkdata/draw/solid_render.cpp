/*
 * Builds models out of simple solids and ray-casts them into a small canvas with parallel rays.
 * The Model methods store solids through Push, which stamps the current part number, and Add, Move
 * and Rotate then edit the stored list. Render keeps the solids where they are and turns the rays
 * and light into the model's frame instead. It boxes each solid on the screen, finds the nearest
 * hit per sample, shades each sample once, draws lines between parts, averages samples into
 * pixels, and finally adds the rim and the ground shadow. The later steps rely on the depth, part
 * and coverage left by the earlier ones.
 */
#include "solid_render.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace MkData {

Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

Vec3 Normalize(Vec3 v) {
    float l = std::sqrt(Dot(v, v));
    // A zero vector has no direction, so straight up stands in for it and no division by zero
    // occurs.
    return l > 0 ? v * (1.0f / l) : Vec3{0, 0, 1};
}

Vec3 TurnZ(Vec3 v, float angle) {
    // South (0, 1) turns towards east (1, 0) as the angle grows.
    float c = std::cos(angle), s = std::sin(angle);
    return {v.x * c + v.y * s, -v.x * s + v.y * c, v.z};
}

Vec3 RotateAbout(Vec3 v, Vec3 k, float angle) {
    // Rodrigues' rotation.
    float c = std::cos(angle), s = std::sin(angle);
    // k must have unit length; Rotate normalizes its axis before coming here.
    return v * c + Cross(k, v) * s + k * (Dot(k, v) * (1 - c));
}

Vec3 LightDirection() { return Normalize({-0.62f, -0.42f, 0.66f}); }
// Points towards the light, like LightDirection, but stands steeper, so shadows stay short: the
// sideways part is about 0.54 against 0.85 upwards, which puts a point's shadow about 0.64 of its
// height away.
Vec3 ShadowDirection() { return Normalize({-0.45f, -0.3f, 0.85f}); }

namespace {

constexpr float kNoHit = std::numeric_limits<float>::infinity();

// A default Hit means a miss, which is why the intersections return {} for one; callers compare t
// with kNoHit.
struct Hit {
    float t = kNoHit;
    Vec3 n;
};

// Each intersection takes a ray o + t d (d of unit length) and gives the nearest t > 0.
Hit HitEllipsoid(const Model::Solid& s, Vec3 o, Vec3 d, float limit) {
    Vec3 rel = o - s.a;
    // Into the ellipsoid's own axes, scaled to a unit sphere.
    Vec3 lo{Dot(rel, s.axes[0]) / s.radii.x, Dot(rel, s.axes[1]) / s.radii.y, Dot(rel, s.axes[2]) / s.radii.z};
    // The direction is scaled like the origin but not normalized again, so t found on the unit
    // sphere is also the distance along the original ray.
    Vec3 ld{Dot(d, s.axes[0]) / s.radii.x, Dot(d, s.axes[1]) / s.radii.y, Dot(d, s.axes[2]) / s.radii.z};
    float A = Dot(ld, ld), B = Dot(lo, ld), C = Dot(lo, lo) - 1;
    float h = B * B - A * C;
    if (h < 0) return {};
    // The nearer root is the entry point. For a ray that starts inside the solid it is negative,
    // so such a ray counts as a miss.
    float t = (-B - std::sqrt(h)) / A;
    if (t <= 0 || t >= limit) return {};
    Vec3 p = lo + ld * t;
    // Dividing by the radii a second time gives the gradient of the ellipsoid's equation, which
    // stands square to the surface; the plain direction from the centre would tilt the shading on
    // flat ellipsoids.
    Vec3 n = s.axes[0] * (p.x / s.radii.x) + s.axes[1] * (p.y / s.radii.y) + s.axes[2] * (p.z / s.radii.z);
    return {t, Normalize(n)};
}

// Tries the endless cylinder around the axis first, then a sphere at one end if the hit lies
// beyond the segment. The formulas leave out the squared length of rd, so rd must be a unit
// vector.
Hit HitCapsule(const Model::Solid& s, Vec3 ro, Vec3 rd, float limit) {
    const Vec3 ba = s.b - s.a, oa = ro - s.a;
    const float r = s.ra;
    float baba = Dot(ba, ba), bard = Dot(ba, rd), baoa = Dot(ba, oa), rdoa = Dot(rd, oa), oaoa = Dot(oa, oa);
    float A = baba - bard * bard, B = baba * rdoa - baoa * bard, C = baba * oaoa - baoa * baoa - r * r * baba;
    float h = B * B - A * C;
    // The round ends lie within the endless cylinder, so a ray that misses it misses them too.
    if (h < 0) return {};
    float t = A > 1e-9f ? (-B - std::sqrt(h)) / A : kNoHit;
    // Position along the axis scaled by the axis length: 0 at a, baba at b.
    float y = baoa + t * bard;
    if (!(t < kNoHit && y > 0 && y < baba)) {
        // The round ends.
        Vec3 oc = (y <= 0) ? oa : ro - s.b;
        float b2 = Dot(rd, oc), c2 = Dot(oc, oc) - r * r, h2 = b2 * b2 - c2;
        if (h2 <= 0) return {};
        t = -b2 - std::sqrt(h2);
    }
    if (t <= 0 || t >= limit) return {};
    Vec3 pa = ro + rd * t - s.a;
    // The clamped k picks the nearest point on the axis, so one formula gives the normal for both
    // the side and the round ends.
    float k = std::clamp(Dot(pa, ba) / baba, 0.0f, 1.0f);
    return {t, Normalize(pa - ba * k)};
}

// Intersects a cone cut flat at both ends, with radius ra at a and rb at b. A flat end can only be
// entered from beyond it, so at most one is tested before the sloping side. The end hits are
// returned without comparing t to limit; Render compares depths again for that reason.
Hit HitCone(const Model::Solid& s, Vec3 ro, Vec3 rd, float limit) {
    const Vec3 pa = s.a, pb = s.b;
    const float ra = s.ra, rb = s.rb;
    Vec3 ba = pb - pa, oa = ro - pa, ob = ro - pb;
    float m0 = Dot(ba, ba), m1 = Dot(oa, ba), m2 = Dot(rd, ba), m3 = Dot(rd, oa), m5 = Dot(oa, oa), m9 = Dot(ob, ba);
    auto dot2 = [](Vec3 v) { return Dot(v, v); };
    // m1 is negative when the origin lies beyond end a, and m9 is positive when it lies beyond end
    // b.
    if (m1 < 0) {
        // The test for landing within ra is multiplied through by m2, so the division waits until
        // the disc is known to be hit.
        if (std::abs(m2) > 1e-9f && dot2(oa * m2 - rd * m1) < ra * ra * m2 * m2) {
            float t = -m1 / m2;
            if (t > 0) return {t, Normalize(ba * -1.0f)};
        }
    } else if (m9 > 0) {
        if (std::abs(m2) > 1e-9f) {
            float t = -m9 / m2;
            if (t > 0 && dot2(ob + rd * t) < rb * rb) return {t, Normalize(ba)};
        }
    }
    // rr is the change of radius along the axis. With equal radii it is 0, hy becomes m0, and the
    // equation below is that of a plain cylinder.
    float rr = ra - rb, hy = m0 + rr * rr;
    float k2 = m0 * m0 - m2 * m2 * hy;
    float k1 = m0 * m0 * m3 - m1 * m2 * hy + m0 * ra * (rr * m2);
    float k0 = m0 * m0 * m5 - m1 * m1 * hy + m0 * ra * (rr * m1 * 2.0f - m0 * ra);
    float h = k1 * k1 - k2 * k0;
    // A k2 near zero means the ray runs parallel to the sloping side, where the quadratic cannot
    // be divided through.
    if (h < 0 || std::abs(k2) < 1e-12f) return {};
    float t = (-k1 - std::sqrt(h)) / k2;
    // As in the capsule, y runs from 0 at a to m0 at b, and hits outside belong to the cone's
    // endless continuation.
    float y = m1 + t * m2;
    if (y < 0 || y > m0 || t <= 0 || t >= limit) return {};
    return {t, Normalize((oa + rd * t) * (m0 * m0) + ba * (rr * ra * m0) - ba * (hy * y))};
}

// Clips the ray against each plane, the inside being where Dot(normal, p) <= offset. The ray
// enters at the farthest entry plane and leaves at the nearest exit plane. For sides at x = 2 and
// x = -2 and a ray from x = 10 heading towards -x, the first gives entry t = 8 and the second exit
// t = 12, so the hit is at 8.
Hit HitConvex(const Model::Solid& s, Vec3 ro, Vec3 rd) {
    float tNear = -kNoHit, tFar = kNoHit;
    Vec3 n;
    for (const auto& [normal, offset] : s.planes) {
        float denom = Dot(normal, rd), dist = offset - Dot(normal, ro);
        if (std::abs(denom) < 1e-9f) {
            // A parallel ray never crosses this plane: outside it the whole solid is missed,
            // inside it the plane has no say.
            if (dist < 0) return {};
            continue;
        }
        float t = dist / denom;
        if (denom < 0) {
            // The normal follows the latest entry plane, which is the face the ray finally comes
            // in through.
            if (t > tNear) tNear = t, n = normal;
        } else {
            tFar = std::min(tFar, t);
        }
        if (tNear > tFar) return {};
    }
    // As with the ellipsoid, a start inside the solid is no hit; a solid with no entry plane gives
    // none either.
    if (tNear <= 0 || tNear == -kNoHit) return {};
    return {tNear, n};
}

// The nearest hit closer than limit, or none.
Hit Intersect(const Model::Solid& s, Vec3 o, Vec3 d, float limit = kNoHit) {
    switch (s.kind) {
        case Model::Solid::kEllipsoid: return HitEllipsoid(s, o, d, limit);
        case Model::Solid::kCapsule: return HitCapsule(s, o, d, limit);
        case Model::Solid::kCone: return HitCone(s, o, d, limit);
        // Convex solids take no limit, so the caller must check the distance itself.
        default: return HitConvex(s, o, d);
    }
}

uint32_t Shade(const Material& m, Vec3 p, Vec3 n, Vec3 light, Vec3 toViewer, float ambient) {
    // The texture receives position and normal in the model's frame, so its pattern turns with the
    // model when the view's facing changes.
    uint32_t base = m.texture ? m.texture(p, n) : m.color;
    // Glowing materials skip light, sky and shine and keep their base colour.
    if (m.glows) return base | 0xFF000000;
    // Wrapped light: the shade side keeps some form instead of going flat.
    float lambert = std::max(0.0f, (Dot(n, light) + 0.3f) / 1.3f);
    // A little light from the sky on faces that look up, none from below.
    float sky = 0.08f * std::max(0.0f, n.z);
    // Lambert 0 leaves the ambient part and lambert 1 gives 1.12 before the sky is added, so fully
    // lit faces come out brighter than the base colour.
    float f = ambient + sky + (1.12f - ambient) * lambert;
    uint32_t c = ScaleColor(base, f);
    if (m.shine > 0) {
        // The highlight peaks where the normal points halfway between light and viewer; the power
        // of 24 keeps it small.
        Vec3 h = Normalize(light + toViewer);
        float spec = m.shine * std::pow(std::max(0.0f, Dot(n, h)), 24.0f);
        c = MixColor(c, 0xFFFFFFF0, std::min(1.0f, spec));
    }
    return c | 0xFF000000;
}

}  // namespace

namespace {
// Gives the solid a sphere that encloses it, which Render uses to reject rays early; one too small
// would cut pieces off. Ends 10 apart with radii 2 and 3 give 5 + 3 = 8.
void Bound(Model::Solid& s) {
    switch (s.kind) {
        case Model::Solid::kEllipsoid:
            s.boundCentre = s.a;
            s.boundRadius = std::max({s.radii.x, s.radii.y, s.radii.z});
            break;
        case Model::Solid::kCapsule:
        case Model::Solid::kCone: {
            s.boundCentre = (s.a + s.b) * 0.5f;
            Vec3 half = (s.b - s.a) * 0.5f;
            s.boundRadius = std::sqrt(Dot(half, half)) + std::max(s.ra, s.rb);
            break;
        }
        default: break;
    }
}
}  // namespace

// The kind and shape must be filled in before this call, because Bound reads them. Convex solids
// arrive with a sphere already set by their builder, since none can be read off the planes
// directly.
void Model::Push(Solid s, const Material& m) {
    s.material = m;
    s.part = part_;
    if (s.kind != Solid::kConvex) Bound(s);
    solids_.push_back(std::move(s));
}

void Model::Ellipsoid(Vec3 centre, Vec3 radii, const Material& m, float turn, float tilt) {
    Solid s{};
    s.kind = Solid::kEllipsoid;
    s.a = centre;
    s.radii = radii;
    // Tilt leans the ellipsoid's z axis towards its own y (forwards), then the whole turns.
    Vec3 ax{1, 0, 0}, ay{0, std::cos(tilt), -std::sin(tilt)}, az{0, std::sin(tilt), std::cos(tilt)};
    // The three axes stay square to each other and of unit length, which HitEllipsoid needs to use
    // plain dot products as coordinates.
    s.axes[0] = TurnZ(ax, turn);
    s.axes[1] = TurnZ(ay, turn);
    s.axes[2] = TurnZ(az, turn);
    Push(std::move(s), m);
}

// A capsule is stored like a cone with equal radii; only the kind tells the intersection to round
// the ends.
void Model::Capsule(Vec3 a, Vec3 b, float r, const Material& m) { Cone(a, b, r, r, m, Solid::kCapsule); }

void Model::Cone(Vec3 a, Vec3 b, float ra, float rb, const Material& m) { Cone(a, b, ra, rb, m, Solid::kCone); }

void Model::Cone(Vec3 a, Vec3 b, float ra, float rb, const Material& m, int kind) {
    Solid s{};
    s.kind = Solid::Kind(kind);
    s.a = a;
    s.b = b;
    s.ra = ra;
    s.rb = rb;
    Push(std::move(s), m);
}

// The sphere of centre and radius must enclose the whole solid, as rays passing outside it are
// never tested. The normals should have unit length, because the hit normal goes to shading as it
// is.
void Model::Convex(const std::vector<std::pair<Vec3, float>>& planes, Vec3 centre, float radius, const Material& m) {
    Solid s{};
    s.kind = Solid::kConvex;
    s.planes = planes;
    s.boundCentre = centre;
    s.boundRadius = radius;
    Push(std::move(s), m);
}

namespace {
// Planes of a solid given in its own frame (turned about z, centred on c), moved to the model.
std::vector<std::pair<Vec3, float>> Place(const std::vector<std::pair<Vec3, float>>& local, Vec3 c, float turn) {
    std::vector<std::pair<Vec3, float>> out;
    for (const auto& [n, d] : local) {
        Vec3 wn = Normalize(TurnZ(n, turn));
        // Turning keeps the length, so the unturned normal can supply it.
        float len = std::sqrt(Dot(n, n));
        // The offset is divided by the same length as the normal, then shifted by the centre.
        // Normal (0, 0, 2) with d = 6 means z <= 3, and around a centre at z = 5 it becomes z <=
        // 8.
        out.emplace_back(wn, d / len + Dot(wn, c));
    }
    return out;
}
}  // namespace

void Model::Box(Vec3 centre, Vec3 half, const Material& m, float turn) {
    std::vector<std::pair<Vec3, float>> p = {{{1, 0, 0}, half.x},  {{-1, 0, 0}, half.x}, {{0, 1, 0}, half.y},
                                             {{0, -1, 0}, half.y}, {{0, 0, 1}, half.z},  {{0, 0, -1}, half.z}};
    // The sphere reaches exactly to the corners.
    Convex(Place(p, centre, turn), centre, std::sqrt(Dot(half, half)), m);
}

void Model::GableRoof(Vec3 centre, Vec3 half, float rise, const Material& m, float turn) {
    // Slopes from the eaves (y = +-half.y at z = half.z) up to the ridge (y = 0 at z = half.z + rise).
    Vec3 south{0, rise, half.y}, north{0, -rise, half.y};
    // With half.y = 4, half.z = 1 and rise = 2, off is 8 + 4 = 12; at y = 0 the slope then gives
    // 4z = 12, so the ridge is at z = 3.
    float off = rise * half.y + half.y * half.z;  // both pass through (0, +-half.y, half.z)
    std::vector<std::pair<Vec3, float>> p = {{{1, 0, 0}, half.x}, {{-1, 0, 0}, half.x}, {{0, 1, 0}, half.y},
                                             {{0, -1, 0}, half.y}, {{0, 0, -1}, half.z}, {south, off}, {north, off}};
    // Lifting the top by rise moves no point farther from the centre than rise, so adding it keeps
    // the sphere large enough.
    Convex(Place(p, centre, turn), centre, std::sqrt(Dot(half, half)) + rise, m);
}

// base is the middle of the bottom face, not the middle of the solid. With hx = 3 and height = 6,
// a side is 6x + 3z <= 18: x is 3 at the bottom and 0 at z = 6.
void Model::Pyramid(Vec3 base, float hx, float hy, float height, const Material& m, float turn) {
    // Each side passes through a base edge and the apex (0, 0, height).
    std::vector<std::pair<Vec3, float>> p = {{{0, 0, -1}, 0},
                                             {{height, 0, hx}, height * hx},
                                             {{-height, 0, hx}, height * hx},
                                             {{0, height, hy}, height * hy},
                                             {{0, -height, hy}, height * hy}};
    // Seen from half the height, a base corner is at most 1.5 times the largest of hx, hy and
    // height away, reached when all three are equal.
    Convex(Place(p, base, turn), base + Vec3{0, 0, height / 2}, std::max({hx, hy, height}) * 1.5f, m);
}

// Appends copies of the other model's solids with their parts renumbered, so outlines still
// separate them from the parts already here. If part_ is 2 and other uses parts 0 and 1, they
// become 3 and 4 and part_ ends at 5 for what is pushed next. The other model must not be this
// one, since the loop reads its list while this list grows.
void Model::Add(const Model& other) {
    int base = part_ + 1, last = part_;
    for (Solid s : other.solids_) {
        s.part += base;
        last = std::max(last, s.part);
        solids_.push_back(std::move(s));
    }
    part_ = last + 1;
}

void Model::Move(Vec3 offset) {
    for (Solid& s : solids_) {
        s.a = s.a + offset;
        s.b = s.b + offset;
        s.boundCentre = s.boundCentre + offset;
        // A plane moves by the share of the offset that lies along its normal.
        for (auto& [n, d] : s.planes) d += Dot(n, offset);
    }
}

void Model::Rotate(Vec3 pivot, Vec3 axis, float angle) {
    axis = Normalize(axis);
    auto point = [&](Vec3 p) { return RotateAbout(p - pivot, axis, angle) + pivot; };
    for (Solid& s : solids_) {
        s.a = point(s.a);
        s.b = point(s.b);
        s.boundCentre = point(s.boundCentre);
        // Axes are directions, so they turn without the pivot.
        for (Vec3& ax : s.axes) ax = RotateAbout(ax, axis, angle);
        for (auto& [n, d] : s.planes) {
            Vec3 turned = RotateAbout(n, axis, angle);
            // Keeps the plane's distance from the pivot. With the pivot at x = 10, normal (1, 0,
            // 0) and d = 12, that distance is 2; after a quarter turn about z the normal is (0, 1,
            // 0) and d is 12 - 10 + 0 = 2. The old normal is needed here, so n is replaced
            // afterwards.
            d = d - Dot(n, pivot) + Dot(turned, pivot);
            n = turned;
        }
    }
}

View PortraitView(int width, int height, float hotX, float hotY, float scale) {
    View v;
    v.width = width;
    v.height = height;
    v.hotX = hotX;
    v.hotY = hotY;
    v.scale = scale;
    v.a = 0.26f;  // about 15 degrees from above
    v.b = 0.966f;
    v.shadow = false;
    return v;
}

Canvas Render(const Model& model, const View& view) {
    const int S = std::max(1, view.samples);
    const int W = view.width * S, H = view.height * S;

    // On the screen a scales the ground's y and b the height z. They need not form a unit pair, so
    // k corrects for their length wherever the projection is inverted.
    const float a = view.a, b = view.b, k = a * a + b * b;
    // Moving along (0, b, a) changes a*y - b*z by nothing, so this is the line of sight behind one
    // screen point.
    const Vec3 toViewer = Normalize({0, b, a});
    const float turnC = std::cos(view.facing), turnS = std::sin(view.facing);
    // Into the model's frame (turned back by the facing) and out of it.
    auto toModel = [&](Vec3 v) { return Vec3{v.x * turnC - v.y * turnS, v.x * turnS + v.y * turnC, v.z}; };
    auto toWorld = [&](Vec3 v) { return Vec3{v.x * turnC + v.y * turnS, -v.x * turnS + v.y * turnC, v.z}; };
    // The rays and the light in the model's own frame.
    const Vec3 dirModel = toModel(toViewer * -1.0f);
    const Vec3 toViewerModel = toModel(toViewer);
    const Vec3 lightModel = toModel(LightDirection());
    // Ray origins are pushed this far back towards the viewer; the model has to lie within that
    // distance to be in front of them.
    constexpr float kFar = 4000.0f;
    // A ray's origin is affine in the screen position: o = base + px * stepX + py * stepY.
    const Vec3 rayBase = toModel(Vec3{-view.hotX / view.scale, -view.hotY / view.scale * a / k, view.hotY / view.scale * b / k} +
                                 toViewer * kFar);
    const Vec3 rayStepX = toModel(Vec3{1 / view.scale, 0, 0});
    // One pixel down must raise a*y - b*z by 1 / scale, and dividing by k ensures it: with a = b =
    // 1, k is 2 and the step is (0.5, -0.5) / scale, which gives exactly 1 / scale.
    const Vec3 rayStepY = toModel(Vec3{0, a / k / view.scale, -b / k / view.scale});

    auto screen = [&](Vec3 m) {
        Vec3 w = toWorld(m);
        return std::pair{view.hotX + w.x * view.scale, view.hotY + (a * w.y - b * w.z) * view.scale};
    };
    struct Box {
        int x0, y0, x1, y1;
    };
    std::vector<Box> boxes;
    // Starts inside out, so if no solid touches the canvas ux0 stays at or above ux1 and an empty
    // canvas is returned further down.
    int ux0 = W, uy0 = H, ux1 = 0, uy1 = 0;  // the samples any solid may cover
    for (const Model::Solid& s : model.Solids()) {
        // The solid's box on the screen: from its ends for capsules and cones, from its axes for
        // ellipsoids, from its bounding sphere otherwise.
        float sx0, sx1, sy0, sy1;
        if (s.kind == Model::Solid::kCapsule || s.kind == Model::Solid::kCone) {
            auto [ax, ay] = screen(s.a);
            auto [bx, by] = screen(s.b);
            float r = std::max(s.ra, s.rb) * view.scale, ry = r * std::sqrt(k);
            sx0 = std::min(ax, bx) - r, sx1 = std::max(ax, bx) + r, sy0 = std::min(ay, by) - ry, sy1 = std::max(ay, by) + ry;
        } else if (s.kind == Model::Solid::kEllipsoid) {
            auto [cx, cy] = screen(s.a);
            float ex = 0, ey = 0;
            const float radii[3] = {s.radii.x, s.radii.y, s.radii.z};
            for (int i = 0; i < 3; ++i) {
                Vec3 w = toWorld(s.axes[i]);
                // Summing the reach of all three axes gives a box somewhat larger than the
                // ellipsoid's outline, which costs a few extra rays but cuts nothing off.
                ex += std::abs(w.x) * radii[i];
                ey += std::abs(a * w.y - b * w.z) * radii[i];
            }
            ex *= view.scale, ey *= view.scale;
            sx0 = cx - ex, sx1 = cx + ex, sy0 = cy - ey, sy1 = cy + ey;
        } else {
            auto [cx, cy] = screen(s.boundCentre);
            float rx = s.boundRadius * view.scale, ry = rx * std::sqrt(k);
            sx0 = cx - rx, sx1 = cx + rx, sy0 = cy - ry, sy1 = cy + ry;
        }
        // The projection is in pixels; multiplying by S turns it into samples, with one spare on
        // each side against rounding.
        int x0 = std::max(0, int(std::floor(sx0 * S)) - 1), x1 = std::min(W, int(std::ceil(sx1 * S)) + 1);
        int y0 = std::max(0, int(std::floor(sy0 * S)) - 1), y1 = std::min(H, int(std::ceil(sy1 * S)) + 1);
        // Stored even when empty, because the casting loop looks up boxes by the solid's index.
        boxes.push_back({x0, y0, x1, y1});
        if (x0 >= x1 || y0 >= y1) continue;
        ux0 = std::min(ux0, x0), uy0 = std::min(uy0, y0), ux1 = std::max(ux1, x1), uy1 = std::max(uy1, y1);
    }
    // The sample buffers cover only that box. Each sample keeps the nearest solid and its normal;
    // it is shaded once, when every solid has been cast.
    const int UW = std::max(0, ux1 - ux0), UH = std::max(0, uy1 - uy0);
    std::vector<float> depth(size_t(UW) * UH, kNoHit);
    std::vector<Vec3> normal(size_t(UW) * UH);
    // The solid's index is kept in 16 bits, with -1 for no hit, so a model may hold at most 32768
    // solids.
    std::vector<int16_t> hitSolid(size_t(UW) * UH, -1);
    auto index = [&](int i, int j) { return size_t(j - uy0) * UW + size_t(i - ux0); };
    const auto& solids = model.Solids();
    for (size_t n = 0; n < solids.size(); ++n) {
        const Model::Solid& s = solids[n];
        const auto [x0, y0, x1, y1] = boxes[n];
        const float r2 = s.boundRadius * s.boundRadius;
        for (int j = y0; j < y1; ++j) {
            const float py = (float(j) + 0.5f) / S;
            for (int i = x0; i < x1; ++i) {
                const float px = (float(i) + 0.5f) / S;
                Vec3 o = rayBase + rayStepX * px + rayStepY * py;
                // Rays that pass the bounding sphere by cannot hit.
                Vec3 rel = s.boundCentre - o;
                float along = Dot(rel, dirModel);
                // The squared distance from the sphere's centre to the ray, by Pythagoras; this
                // needs dirModel to have unit length.
                if (Dot(rel, rel) - along * along > r2) continue;
                size_t at = index(i, j);
                // The ray starts again just before the solid, which keeps the sums of the
                // intersection small enough for single precision.
                const float skip = along - s.boundRadius - 1;
                Hit h = Intersect(s, o + dirModel * skip, dirModel, depth[at] - skip);
                // Depth is compared again because cone ends and convex solids ignore the limit. On
                // a tie the solid added first keeps the sample.
                if (h.t == kNoHit || h.t + skip >= depth[at]) continue;
                depth[at] = h.t + skip;
                normal[at] = h.n;
                hitSolid[at] = int16_t(n);
            }
        }
    }
    std::vector<uint32_t> color(size_t(UW) * UH, 0);
    std::vector<int16_t> part(size_t(UW) * UH, -1);
    for (int j = uy0; j < uy1; ++j)
        for (int i = ux0; i < ux1; ++i) {
            size_t at = index(i, j);
            if (hitSolid[at] < 0) continue;
            const Model::Solid& s = solids[size_t(hitSolid[at])];
            // The same ray as in the casting loop. The stored depth includes the skip, so it is
            // measured from this full origin.
            Vec3 o = rayBase + rayStepX * ((float(i) + 0.5f) / S) + rayStepY * ((float(j) + 0.5f) / S);
            color[at] = Shade(s.material, o + dirModel * depth[at], normal[at], lightModel, toViewerModel, view.ambient);
            part[at] = int16_t(s.part);
        }
    Canvas out(view.width, view.height);
    if (ux0 >= ux1) return out;

    // Lines between parts where one lies clearly in front of the other: darken the far side.
    if (view.outline) {
        // The gap must exceed one and a half pixels' worth of model units, so parts that merely
        // touch get no line. At scale 2 that is 0.75 units.
        const float step = 1.5f / view.scale;
        std::vector<uint8_t> line(size_t(UW) * UH, 0);
        for (int j = uy0; j < uy1; ++j)
            for (int i = ux0; i < ux1; ++i) {
                size_t at = index(i, j);
                if (part[at] < 0) continue;
                // Looking one and two samples away makes the line up to two samples wide.
                for (auto [di, dj] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {2, 0}, {-2, 0}, {0, 2}, {0, -2}}) {
                    int ni = i + di, nj = j + dj;
                    if (ni < ux0 || nj < uy0 || ni >= ux1 || nj >= uy1) continue;
                    size_t n = index(ni, nj);
                    if (part[n] >= 0 && part[n] != part[at] && depth[at] > depth[n] + step) {
                        line[at] = 1;
                        break;
                    }
                }
            }
        for (int j = uy0; j < uy1; ++j)
            for (int i = ux0; i < ux1; ++i)
                if (line[index(i, j)]) color[index(i, j)] = MixColor(color[index(i, j)], view.outlineColor, 0.75f);
    }

    // Rounds outwards to whole pixels: with S = 3 and ux1 = 10, px1 is 12 / 3 = 4, so pixel 3 with
    // its samples 9 to 11 is included.
    const int px0 = ux0 / S, py0 = uy0 / S, px1 = std::min(view.width, (ux1 + S - 1) / S), py1 = std::min(view.height, (uy1 + S - 1) / S);
    // Marks how each pixel was filled: 0 untouched, 1 full colour, 2 thin edge. It stays 0 in
    // alpha mode, where the rim is not drawn.
    std::vector<uint8_t> solid(size_t(view.width) * view.height, 0);
    for (int y = py0; y < py1; ++y)
        for (int x = px0; x < px1; ++x) {
            int n = 0;
            float r = 0, g = 0, bl = 0;
            for (int j = 0; j < S; ++j)
                for (int i = 0; i < S; ++i) {
                    const int si = x * S + i, sj = y * S + j;
                    // A border pixel can reach past the sample buffers; those samples count as
                    // uncovered.
                    if (si < ux0 || sj < uy0 || si >= ux1 || sj >= uy1) continue;
                    size_t at = index(si, sj);
                    if (part[at] < 0) continue;
                    ++n;
                    r += float(Red(color[at])), g += float(Green(color[at])), bl += float(Blue(color[at]));
                }
            if (n == 0) continue;
            const float cover = float(n) / float(S * S);
            // The average takes only the samples that hit something, so the empty ones reduce the
            // coverage and do not darken the colour.
            uint32_t c = Rgb(int(r / n + 0.5f), int(g / n + 0.5f), int(bl / n + 0.5f));
            if (view.alpha) {
                out.At(x, y) = WithAlpha(c, int(cover * 255 + 0.5f));
            } else if (cover >= 0.45f) {
                out.At(x, y) = c;
                solid[size_t(y) * view.width + x] = 1;
            } else if (view.outline) {
                // A thin edge: the outline mixed into it keeps it from looking cut.
                out.At(x, y) = MixColor(view.outlineColor, c, cover);
                solid[size_t(y) * view.width + x] = 2;
            }
        }

    if (view.outline && !view.alpha) {
        std::vector<uint32_t> edge;
        std::vector<std::pair<int, int>> where;
        // The rim lies just outside the figure, so the search goes one pixel beyond its box.
        for (int y = std::max(0, py0 - 1); y < std::min(view.height, py1 + 1); ++y)
            for (int x = std::max(0, px0 - 1); x < std::min(view.width, px1 + 1); ++x) {
                if (solid[size_t(y) * view.width + x]) continue;
                uint32_t next = 0;
                for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    int nx = x + dx, ny = y + dy;
                    // Only full pixels start a rim, so thin edges do not grow a second one. If
                    // several neighbours qualify, the last one tried sets the colour, the one
                    // above coming last.
                    if (out.Inside(nx, ny) && solid[size_t(ny) * view.width + nx] == 1) next = out.Get(nx, ny);
                }
                if (next) edge.push_back(MixColor(view.outlineColor, next, 0.22f)), where.push_back({x, y});
            }
        for (size_t i = 0; i < edge.size(); ++i) out.At(where[i].first, where[i].second) = edge[i];
    }

    if (view.shadow) {
        // Each solid darkens the ground pixels around where its bounding sphere's shadow falls.
        const Vec3 sun = ShadowDirection();
        const Vec3 lightRay = toModel(sun);
        auto onGround = [&](Vec3 m) {
            Vec3 w = toWorld(m);
            // Follows the light down to z = 0. A point 8.5 above the origin lands at (4.5, 3),
            // whatever the length of sun.
            return w - sun * (w.z / sun.z);
        };
        for (const Model::Solid& s : model.Solids()) {
            // Where the solid's shadow falls: around the ground points under its ends or centre.
            Vec3 g0, g1;
            float reach;
            if (s.kind == Model::Solid::kCapsule || s.kind == Model::Solid::kCone) {
                g0 = onGround(s.a), g1 = onGround(s.b);
                // A slanting light stretches a sphere's shadow to at most its radius over sun.z,
                // so this reach covers it in each direction.
                reach = std::max(s.ra, s.rb) / sun.z;
            } else {
                g0 = g1 = onGround(s.boundCentre);
                reach = s.boundRadius / sun.z;
            }
            float gx0 = std::min(g0.x, g1.x) - reach, gx1 = std::max(g0.x, g1.x) + reach;
            float gy0 = std::min(g0.y, g1.y) - reach, gy1 = std::max(g0.y, g1.y) + reach;
            int x0 = std::max(0, int(std::floor(view.hotX + gx0 * view.scale)));
            int x1 = std::min(view.width, int(std::ceil(view.hotX + gx1 * view.scale)) + 1);
            int y0 = std::max(0, int(std::floor(view.hotY + a * gy0 * view.scale)));
            int y1 = std::min(view.height, int(std::ceil(view.hotY + a * gy1 * view.scale)) + 1);
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    // Pixels the figure already covers stay as they are, and those another solid
                    // has shaded need no second test.
                    if (Alpha(out.Get(x, y)) >= 128 || out.Shadow(x, y)) continue;
                    // Inverts the projection for a point on the ground, so view.a must not be zero
                    // when shadows are on.
                    float X = (float(x) + 0.5f - view.hotX) / view.scale, Y = (float(y) + 0.5f - view.hotY) / view.scale / a;
                    Vec3 ground = toModel(Vec3{X, Y, 0.05f});
                    // One hit anywhere towards the light is enough, so no limit is passed.
                    if (Intersect(s, ground, lightRay).t < kNoHit) out.MarkShadow(x, y);
                }
        }
    }
    return out;
}

}  // namespace MkData
