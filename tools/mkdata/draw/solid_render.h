// A small renderer of solid shapes (ellipsoids, capsules, cones, convex blocks) for figures,
// buildings and props: every picture is cast from one model, lit by one light from the upper left,
// outlined, and casts its shadow on the ground, so that all of them share one look. Models are
// built in pixels of the finished picture: x east, y south, z up, the origin on the ground at the
// sprite's hot spot.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "canvas.h"

namespace MkData {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(Vec3 a, Vec3 b);
Vec3 Normalize(Vec3 v);
// Turned about the vertical axis by angle (radians) from south towards east.
Vec3 TurnZ(Vec3 v, float angle);
// Turned by angle (radians, right-handed) about the unit axis.
Vec3 RotateAbout(Vec3 v, Vec3 axis, float angle);

// The light of every picture, towards the light: from the west, a little from the north, above.
Vec3 LightDirection();
// Shadows fall as from a higher sun, so that they stay short on the map.
Vec3 ShadowDirection();

// What a surface looks like at a point (model coordinates) with its normal.
using SurfaceColor = std::function<uint32_t(const Vec3& point, const Vec3& normal)>;

struct Material {
    uint32_t color = 0xFF808080;
    float shine = 0;        // 0 matt .. 1 polished metal
    bool glows = false;     // drawn at full colour, no shading (fire, magic)
    SurfaceColor texture;   // when set, gives the colour instead of color
};

class Model {
public:
    // Solids are numbered in the order added; a part number groups solids that blend into one
    // another with no line between them (the limbs of a figure get their own parts).
    void Ellipsoid(Vec3 centre, Vec3 radii, const Material& m, float turn = 0, float tilt = 0);
    void Sphere(Vec3 centre, float r, const Material& m) { Ellipsoid(centre, {r, r, r}, m); }
    void Capsule(Vec3 a, Vec3 b, float r, const Material& m);
    // A cone cut at both ends: radius ra at a, rb at b (equal radii make a cylinder, 0 a point).
    void Cone(Vec3 a, Vec3 b, float ra, float rb, const Material& m);
    // A block of half sizes along its own axes, turned about the vertical axis.
    void Box(Vec3 centre, Vec3 half, const Material& m, float turn = 0);
    // A roof: a block whose top ends in a ridge along its x axis (gable ends face east and west);
    // the ridge rises rise above the eaves at centre.z + half.z.
    void GableRoof(Vec3 centre, Vec3 half, float rise, const Material& m, float turn = 0);
    // A pyramid on a square or rectangular base centred on base.
    void Pyramid(Vec3 base, float halfX, float halfY, float height, const Material& m, float turn = 0);
    // A convex solid from planes (normal, offset): inside where dot(normal, p) <= offset.
    void Convex(const std::vector<std::pair<Vec3, float>>& planes, Vec3 centre, float radius, const Material& m);

    void NewPart() { ++part_; }
    // Every solid of other, each of its parts a new part here.
    void Add(const Model& other);
    // Everything added so far moved by offset, or turned by angle (radians, right-handed) about
    // the axis through pivot.
    void Move(Vec3 offset);
    void Rotate(Vec3 pivot, Vec3 axis, float angle);

    struct Solid;
    const std::vector<Solid>& Solids() const { return solids_; }

private:
    void Push(Solid s, const Material& m);
    void Cone(Vec3 a, Vec3 b, float ra, float rb, const Material& m, int kind);

    std::vector<Solid> solids_;
    int part_ = 0;
};

// How a picture is cast. The camera looks from the south and above: a model point lands at
// screen (hotX + x, hotY + a * y - b * z) times scale.
struct View {
    int width = 64, height = 64;
    float hotX = 32, hotY = 56;
    float a = 1.0f, b = 0.8f;  // the map's view: the ground as the map shows it, heights rising
    float scale = 1.0f;
    float facing = 0;          // the model turned about the vertical axis (radians, south to east)
    int samples = 3;           // per pixel and axis
    bool outline = true;       // a dark line around the picture and between parts
    bool shadow = true;        // the ground shadow into the darkening mask
    bool alpha = false;        // soft edges as alpha (for blended sprites) instead of keyed pixels
    uint32_t outlineColor = 0xFF1C140E;
    float ambient = 0.36f;
};
// The portrait's view: from the front, a little from above.
View PortraitView(int width, int height, float hotX, float hotY, float scale);

Canvas Render(const Model& model, const View& view);

struct Model::Solid {
    enum Kind { kEllipsoid, kCapsule, kCone, kConvex } kind;
    Vec3 a, b;          // centre (ellipsoid), or the two ends
    Vec3 radii;         // ellipsoid
    Vec3 axes[3];       // ellipsoid: its own axes
    float ra = 0, rb = 0;
    std::vector<std::pair<Vec3, float>> planes;
    Vec3 boundCentre;
    float boundRadius = 0;
    Material material;
    int part = 0;
};

}  // namespace MkData
