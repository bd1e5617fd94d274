/*
 * Builds the solid model of one unit in one moment of its movement, from capsules, cones,
 * ellipsoids, boxes and convex slabs, with z up and the front towards +y. UnitModel is the way in:
 * it picks the wolf, the dragon or a person, and for people LookOf supplies the fixed appearance
 * while RigOf turns the pose into joint angles that Person then builds on. Parts are placed from
 * joint to joint, so whatever a hand holds follows the arm. The topple of a dying unit is applied
 * last, to the finished model. No state is kept between calls, so equal arguments give an equal
 * model.
 */
#include "unit_models.h"

#include <algorithm>
#include <cmath>

#include "noise.h"
#include "surface_textures.h"

namespace MkData {

namespace {

constexpr float kPi = 3.14159265f;

// The four helpers differ in shine, in the flag that marks a glowing surface and in whether a
// paint function is given. Cloth's seed varies the mottling, so garments of the same weave need
// not share one pattern.
Material Matt(uint32_t c) { return Material{c, 0, false, {}}; }
Material Metal(uint32_t c, float shine = 0.8f) { return Material{c, shine, false, {}}; }
// Also used for near-black details such as eye sockets, pupils and the helm's eye slit, not just
// for things that give light.
Material Glow(uint32_t c) { return Material{c, 0, true, {}}; }
Material Cloth(uint32_t c, uint32_t seed = 1) { return Material{c, 0, false, Mottled(c, 2.5f, 0.08f, seed)}; }

// Runs from 0 to 1 with zero slope at both ends, so movements joined end to end meet without a
// jerk. There is no clamp: 0.5 gives 0.5, but 2 gives -4, so the caller must keep t within 0..1.
float Ease(float t) { return t * t * (3 - 2 * t); }

// The end of a limb of the given length from its joint: hanging straight down, swung forward
// (towards +y) by forward radians and out to the side (sign: which side) by out radians.
Vec3 Limb(Vec3 joint, float length, float forward, float out) {
    // The direction has length 1 for any pair of angles, so a limb keeps its length however it
    // swings. With both angles 0 it is (0, 0, -1), and with forward at a quarter turn it is (0, 1,
    // 0), level and to the front.
    Vec3 d{std::sin(out), std::sin(forward) * std::cos(out), -std::cos(forward) * std::cos(out)};
    return joint + d * length;
}

Vec3 Unit(Vec3 v) { return Normalize(v); }

// --- People -----------------------------------------------------------------------------------

enum class Head { Helm, Hood, WizardHat, Skull, HornedHelm, LongHair, Bald };
// Also decides the hand: the bow goes in the left, the others in the right.
enum class Weapon { Sword, Bow, Staff, RustySword, GreatSword, Wand, None };

// What stays the same for a kind in every pose. The defaults describe a plain figure with legs, so
// LookOf has to set just what departs from that.
struct Look {
    uint32_t skin, hair, torso, legs, boots, arms;
    Material torsoMaterial, legMaterial;
    Head head;
    Weapon weapon;
    bool shield = false;
    bool robe = false;      // a long skirt instead of legs
    bool cape = false;
    bool bones = false;     // thin limbs
    bool beard = false;
    // LookOf leaves this gold for every kind; it colours hems, girdles, buckles and headbands.
    uint32_t trim = 0xFFD8B048;
    // Read only when shield is set, as capeColor is only when cape is set.
    uint32_t shieldColor = 0, shieldCharge = 0;
    uint32_t capeColor = 0;
    // Also moves the shoulder joints outwards, so the arms keep clear of a broader chest: 1.0 puts
    // them 5.5 from the middle, 1.25 about 6.7.
    float bulk = 1.0f;      // shoulders and chest
};

// Kinds are told apart here and nowhere in Person, which looks at the fields alone. Some fields
// stand for more than their name says: Person gives the tabard to whoever wears Head::Helm, and
// bare forearms to whoever has Head::LongHair.
Look LookOf(int kind) {
    Look l{};
    switch (kind) {
        case ukKnight:
            l.skin = 0xFFE0B08A, l.hair = 0xFF6A4A2A;
            l.torso = 0xFFB4BCC8, l.legs = 0xFF9CA4B0, l.boots = 0xFF6E747E, l.arms = 0xFFB4BCC8;
            l.torsoMaterial = Metal(0xFFB4BCC8), l.legMaterial = Metal(0xFF9CA4B0, 0.6f);
            l.head = Head::Helm, l.weapon = Weapon::Sword, l.shield = true;
            l.shieldColor = 0xFF2C4C9C, l.shieldCharge = 0xFFF0ECE0;
            l.bulk = 1.1f;
            break;
        case ukArcher:
            l.skin = 0xFFE4B48E, l.hair = 0xFF8A5A2A;
            l.torso = 0xFF4E7A34, l.legs = 0xFF6A5038, l.boots = 0xFF4A3422, l.arms = 0xFF4E7A34;
            l.torsoMaterial = Cloth(0xFF4E7A34), l.legMaterial = Cloth(0xFF6A5038, 2);
            l.head = Head::Hood, l.weapon = Weapon::Bow;
            break;
        case ukMage:
            l.skin = 0xFFE2B290, l.hair = 0xFFE8E8E8;
            l.torso = 0xFF4A64C8, l.legs = 0xFF4A64C8, l.boots = 0xFF2A2A40, l.arms = 0xFF4A64C8;
            l.torsoMaterial = Cloth(0xFF4A64C8), l.legMaterial = Cloth(0xFF425AB8, 3);
            l.head = Head::WizardHat, l.weapon = Weapon::Staff, l.robe = true, l.beard = true;
            l.bulk = 0.95f;
            break;
        case ukSkeleton:
            l.skin = 0xFFE4DCC4, l.hair = 0xFFE4DCC4;
            l.torso = 0xFFE4DCC4, l.legs = 0xFFE4DCC4, l.boots = 0xFFD8D0B8, l.arms = 0xFFE4DCC4;
            l.torsoMaterial = Matt(0xFFE4DCC4), l.legMaterial = Matt(0xFFE0D8C0);
            l.head = Head::Skull, l.weapon = Weapon::RustySword, l.shield = true, l.bones = true;
            l.shieldColor = 0xFF6A4A2C, l.shieldCharge = 0xFF4A3A30;
            l.bulk = 0.85f;
            break;
        case ukWarlord:
            l.skin = 0xFFD8A47E, l.hair = 0xFF5A3A1E;
            l.torso = 0xFF4A4E58, l.legs = 0xFF3E424A, l.boots = 0xFF2E2A26, l.arms = 0xFF4A4E58;
            l.torsoMaterial = Metal(0xFF4A4E58, 0.9f), l.legMaterial = Metal(0xFF3E424A, 0.7f);
            l.head = Head::HornedHelm, l.weapon = Weapon::GreatSword, l.cape = true, l.beard = true;
            l.capeColor = 0xFF9C2024, l.bulk = 1.2f;
            break;
        case ukInnkeeper:
            l.skin = 0xFFE8B48C, l.hair = 0xFF6A3E20;
            l.torso = 0xFFE8E0CC, l.legs = 0xFF5A4030, l.boots = 0xFF3A2818, l.arms = 0xFFE8E0CC;
            l.torsoMaterial = Cloth(0xFFE8E0CC, 6), l.legMaterial = Cloth(0xFF5A4030, 7);
            l.head = Head::Bald, l.weapon = Weapon::None, l.beard = true, l.bulk = 1.25f;
            break;
        case ukHerbalist:
            l.skin = 0xFFE4B898, l.hair = 0xFFB8B4A8;
            l.torso = 0xFF6A7A44, l.legs = 0xFF5A6A3A, l.boots = 0xFF3A3020, l.arms = 0xFF6A7A44;
            l.torsoMaterial = Cloth(0xFF6A7A44, 8), l.legMaterial = Cloth(0xFF5A6A3A, 9);
            l.head = Head::Hood, l.weapon = Weapon::None, l.robe = true, l.bulk = 0.9f;
            break;
        // Also catches any kind without a case of its own. The wolf and the dragon would land here
        // too, but UnitModel sends them elsewhere first.
        default:  // the sorceress
            l.skin = 0xFFEEC4A4, l.hair = 0xFF8C2A1C;
            l.torso = 0xFF3A2434, l.legs = 0xFFB0304C, l.boots = 0xFF2A1A22, l.arms = 0xFFEEC4A4;
            l.torsoMaterial = Cloth(0xFF3A2434, 4), l.legMaterial = Cloth(0xFFB0304C, 5);
            l.head = Head::LongHair, l.weapon = Weapon::Wand, l.robe = true, l.cape = true;
            l.capeColor = 0xFF2A1A3A, l.bulk = 0.85f;
            break;
    }
    return l;
}

// Where the limbs of a person are in a pose.
struct Rig {
    float lift = 0;                        // the whole body up (a step's bounce)
    float legL = 0, legR = 0;              // thigh swing forward
    float kneeL = 0, kneeR = 0;            // shin bend back
    float armL = 0.15f, armR = 0.15f;      // upper arm swing forward
    float outL = 0.18f, outR = 0.18f;      // upper arm out to the side
    float elbowL = 0.35f, elbowR = 0.35f;  // forearm bend forward
    float lean = 0;                        // the body leaning forward
    float capeSway = 0;
    float glow = 0;                        // a spell gathering in the hands, 0..1
};

// Works in layers: walking or breathing sets the base, then strike, cast, gesture and fall each
// overwrite the joints they need. The order decides who wins, so fall comes last and takes arms
// and legs from anything before it. A negative walk, strike, cast or fall means that movement is
// off, while gesture is off at 0.
Rig RigOf(const Pose& p, const Look& look) {
    Rig r;
    if (p.walk >= 0) {
        // One step cycle is walk going from 0 to 1, and both ends give the same pose, so the
        // frames loop.
        float s = std::sin(2 * kPi * p.walk), c = std::cos(2 * kPi * p.walk);
        r.legL = 0.5f * s, r.legR = -0.5f * s;
        // A knee bends only while its thigh is swinging forward, which lifts that foot past the
        // standing one. At walk 0 the left thigh is upright and moving forward, so its knee is
        // bent 0.7 and the right one is straight; at 0.5 they change places.
        r.kneeL = 0.7f * std::max(0.0f, c), r.kneeR = 0.7f * std::max(0.0f, -c);
        // Each arm swings against the leg of its own side.
        r.armL = -0.45f * s + 0.1f, r.armR = 0.45f * s + 0.1f;
        // Highest when the legs pass each other and zero at full stride, so the body bounces twice
        // in a cycle.
        r.lift = 0.8f * std::abs(c);
        r.lean = 0.06f;
        r.capeSway = 0.25f + 0.1f * std::abs(s);
    } else {
        // Standing: a slow breath.
        float b = std::sin(2 * kPi * p.breath);
        r.lift = 0.3f * b;
        r.armL += 0.04f * b, r.armR += 0.04f * b;
        r.capeSway = 0.04f * (1 + b);
    }
    if (p.strike >= 0) {
        // Wind up behind the head, cut down in front, come back.
        float t = p.strike;
        // The three stretches meet at their ends: the arm rises to 2.9 at t = 0.4, drops to 2.9 -
        // 2.6 = 0.3 at 0.65 and settles to 0.3 - 0.15 = 0.15 at 1, which is the resting angle.
        // Changing one number means changing its neighbour, or the arm jumps between frames.
        float a = t < 0.4f ? Ease(t / 0.4f) * 2.9f
                  : t < 0.65f ? 2.9f - Ease((t - 0.4f) / 0.25f) * 2.6f
                              : 0.3f - 0.15f * Ease((t - 0.65f) / 0.35f);
        r.armR = a;
        // The elbow is bent for the wind-up and almost straight for the cut, which makes the blade
        // reach further.
        r.elbowR = t < 0.4f ? 0.9f : 0.2f;
        r.outR = 0.25f;
        r.lean = t > 0.4f && t < 0.8f ? 0.18f : 0.05f;
        r.legL = 0.3f, r.legR = -0.25f;
    }
    if (p.cast >= 0) {
        // Rises from 0 to 1 at the middle of the cast and falls back, so the arms and the glow
        // return to where they began.
        float t = std::sin(kPi * p.cast);
        r.armL = r.armR = 0.3f + 1.3f * t;
        r.outL = r.outR = 0.25f + 0.35f * t;
        r.elbowL = r.elbowR = 0.2f;
        r.glow = t;
    }
    if (p.gesture > 0) {
        // Now and then: raises the right hand.
        r.armR = 0.15f + 1.5f * p.gesture;
        r.elbowR = 0.35f + 0.6f * p.gesture;
        // Only staff and wand light up at a gesture. For the others this sets the glow to 0, even
        // one that a cast has just set.
        r.glow = look.weapon == Weapon::Staff || look.weapon == Weapon::Wand ? p.gesture : 0;
    }
    if (p.fall >= 0) {
        // The knees give way faster than the fall itself and are fully bent at 1 / 1.6 = 0.625.
        // UnitModel tips the body over during the same time.
        float t = std::min(1.0f, p.fall * 1.6f);
        r.kneeL = r.kneeR = 0.9f * t;
        r.legL = r.legR = 0.35f * t;
        r.armL = r.armR = 0.6f + 1.4f * Ease(p.fall);
        r.outL = r.outR = 0.5f;
    }
    return r;
}

// A disc shield facing forward and a little out, with a charge in the middle.
void Shield(Model& m, Vec3 centre, Vec3 facing, float r, uint32_t field, uint32_t charge, uint32_t rim) {
    Vec3 n = Unit(facing);
    Vec3 up{0, 0, 1};
    // Two axes in the plane of the disc, for painting on it. They come from the cross product with
    // the vertical, so facing must not point straight up or down.
    Vec3 across = Unit(Cross(up, n)), upward = Cross(n, across);
    // Copies what it uses, since the paint is called after this function has returned; captured
    // references would dangle.
    SurfaceColor paint = [=](const Vec3& p, const Vec3& nn) {
        Vec3 rel = p - centre;
        float u = Dot(rel, across), v = Dot(rel, upward);
        float d = std::sqrt(u * u + v * v);
        // The second test gives the rim colour to the edge and the back, where the surface does
        // not look along the shield's facing. For r = 5.6 the face ends 4.7 from the middle.
        if (d > r * 0.84f || Dot(nn, n) < 0.5f) return rim;
        // A cross on the face.
        if (std::abs(u) < r * 0.16f || std::abs(v - r * 0.1f) < r * 0.16f) return charge;
        return ScaleColor(field, 0.92f + 0.16f * (v / r));
    };
    m.Cone(centre - n * 0.7f, centre + n * 0.7f, r, r * 0.96f, Material{field, 0.35f, false, paint});
    m.Sphere(centre + n * 0.8f, r * 0.18f, Metal(rim));
}

void Blade(Model& m, Vec3 hand, Vec3 dir, float length, float width, uint32_t steel, uint32_t hilt) {
    dir = Unit(dir);
    Vec3 side = Unit(Cross(dir, Vec3{0, 0, 1}));
    // A blade pointing straight up or down has no cross product with the vertical, so the guard
    // takes the x axis instead. A proper unit vector gives 1 here, which 0.5 tells apart from a
    // vanished one.
    if (Dot(side, side) < 0.5f) side = {1, 0, 0};
    // Grip and pommel behind the hand, the guard across, the blade beyond.
    m.Capsule(hand - dir * 2.2f, hand + dir * 0.8f, 0.55f, Matt(hilt));
    m.Sphere(hand - dir * 2.6f, 0.8f, Metal(0xFFD8B048));
    m.Capsule(hand + dir * 1.0f - side * 2.4f, hand + dir * 1.0f + side * 2.4f, 0.55f, Metal(0xFFD8B048));
    // The length counts from the hand, not from the guard, so a sword of 13 shows 11.8 of steel.
    m.Cone(hand + dir * 1.2f, hand + dir * length, width, 0.15f, Metal(steel, 1.0f));
}

// A bow held upright in the hand, its string towards the body.
void Bow(Model& m, Vec3 hand, float draw) {
    Material wood = Material{0xFF7A4A24, 0.3f, false, {}};
    const int n = 6;
    Vec3 prev{};
    for (int i = 0; i <= n; ++i) {
        float t = float(i) / n * 2 - 1;  // -1 bottom .. 1 top
        // The stave is a parabola through seven points: the tips at y = -1 and the grip at 1.2,
        // ahead of them. Six capsules join the points, thinner towards the tips.
        Vec3 p = hand + Vec3{0, 2.2f * (1 - t * t) - 1.0f, t * 11};
        if (i) m.Capsule(prev, p, 0.55f - 0.15f * std::abs(t), wood);
        prev = p;
    }
    // Two straight halves that meet behind the grip. With draw 0 the string is one line at y = -1;
    // with 0.8 its middle goes back to -3.
    m.Capsule(hand + Vec3{0, -1.0f - draw, 11}, hand + Vec3{0, -1.0f - draw * 2.5f, 0}, 0.18f, Matt(0xFFE8E0C8));
    m.Capsule(hand + Vec3{0, -1.0f - draw * 2.5f, 0}, hand + Vec3{0, -1.0f - draw, -11}, 0.18f, Matt(0xFFE8E0C8));
}

void Staff(Model& m, Vec3 hand, float glow, bool wand) {
    if (wand) {
        m.Capsule(hand - Vec3{0, 0, 2}, hand + Vec3{0, 2.5f, 8}, 0.55f, Matt(0xFF3A2418));
        Vec3 tip = hand + Vec3{0, 2.9f, 9.5f};
        // Glow from 0 to 1 both enlarges the tip, here from 1.6 to 2.8, and shifts it to the
        // brighter colour. The staff's knob below works the same way.
        m.Sphere(tip, 1.6f + glow * 1.2f, Glow(MixColor(0xFFE05A20, 0xFFFFE080, glow)));
        return;
    }
    m.Capsule(hand - Vec3{0, 0.4f, 16}, hand + Vec3{0, 0.6f, 14}, 0.8f, Material{0xFF6A4424, 0.2f, false, Bark(0xFF6A4424, 9)});
    Vec3 top = hand + Vec3{0, 0.7f, 16.5f};
    m.Sphere(top, 2.3f + glow * 1.0f, Glow(MixColor(0xFF60A8F0, 0xFFE8F8FF, glow)));
}

// Builds from the ground up, in model units: hips at 19.5, shoulders at 30.5 and the middle of the
// head at 36.5. All three rise by the same lift, so the bounce never stretches the body.
Model Person(const Look& look, const Pose& pose) {
    Model m;
    const Rig r = RigOf(pose, look);
    const float bulk = look.bulk;
    const float hipZ = 19.5f + r.lift, shoulderZ = 30.5f + r.lift, headZ = 36.5f + r.lift;
    const float limb = look.bones ? 0.95f : 1.0f;
    const Material legs = look.legMaterial, boots = Matt(look.boots);

    // Legs, or the robe that hides them.
    if (!look.robe) {
        for (int side : {-1, 1}) {
            float swing = side < 0 ? r.legL : r.legR, knee = side < 0 ? r.kneeL : r.kneeR;
            Vec3 hip{2.5f * float(side), 0, hipZ};
            Vec3 k = Limb(hip, 9.5f, swing, 0.04f * float(side));
            // Limb takes angles from the vertical, not from the limb before, so the shin gets the
            // thigh's swing less the knee bend. Thigh and shin are 18.5 together, which brings a
            // straight leg's ankle to about 1 above the ground.
            Vec3 ankle = Limb(k, 9.0f, swing - knee, 0.02f * float(side));
            m.NewPart();
            m.Capsule(hip, k, (look.bones ? 0.9f : 2.1f) * limb, legs);
            m.Capsule(k, ankle, (look.bones ? 0.8f : 1.8f) * limb, look.bones ? legs : boots);
            m.Ellipsoid(ankle + Vec3{0, 1.4f, -0.4f}, {1.6f, 2.8f, 1.2f}, boots);
        }
    }
    m.NewPart();
    // Pelvis and body.
    if (look.bones) {
        m.Ellipsoid({0, 0, hipZ + 0.5f}, {3.6f, 2.2f, 1.8f}, look.torsoMaterial);
        m.Capsule({0, -0.8f, hipZ}, {0, -0.8f, shoulderZ - 2}, 0.9f, look.torsoMaterial);  // the spine
        SurfaceColor ribs = [](const Vec3& p, const Vec3&) {
            // The 100 keeps the first argument of fmod positive. Its remainder takes the sign of
            // that argument, so below zero all would count as less than 0.8 and the stripes would
            // be lost. Each 1.8 of height has 0.8 of bone and 1.0 of dark gap.
            return std::fmod(p.z + 100.0f, 1.8f) < 0.8f ? 0xFFE8E0CAu : 0xFF2A2420u;
        };
        m.Ellipsoid({0, 0.3f, shoulderZ - 4.5f}, {4.4f, 3.0f, 4.8f}, Material{0xFFE4DCC4, 0, false, ribs});
    } else if (look.robe) {
        // walk is negative when standing, and the max turns that into a still hem.
        float hem = 0.8f * std::sin(2 * kPi * std::max(0.0f, pose.walk));
        // The lower end has a fixed height while the upper one follows the hips, so the robe stays
        // on the ground when the body rises.
        m.Cone({0, hem * 0.6f, 0.3f}, {0, 0, hipZ + 3}, 7.4f, 4.3f, look.legMaterial);
        m.Cone({0, hem * 0.6f, 0.0f}, {0, hem * 0.55f, 1.2f}, 7.5f, 7.35f, Metal(look.trim, 0.4f));  // the hem
        m.Ellipsoid({0, 0, shoulderZ - 5}, {4.6f * bulk, 3.2f, 6.2f}, look.torsoMaterial);
        m.Cone({0, 0, hipZ + 2.0f}, {0, 0, hipZ + 3.2f}, 4.6f, 4.5f, Metal(look.trim, 0.6f));  // girdle
    } else {
        m.Ellipsoid({0, 0, hipZ + 1.0f}, {4.2f * bulk, 3.0f, 3.2f}, look.legMaterial);
        m.Ellipsoid({0, 0.3f, shoulderZ - 5}, {5.2f * bulk, 3.5f, 6.6f}, look.torsoMaterial);
        m.Cone({0, 0, hipZ + 2.4f}, {0, 0, hipZ + 3.8f}, 4.5f * bulk, 4.5f * bulk, Matt(0xFF4A3020));  // belt
        m.Sphere({0, 3.1f, hipZ + 3.1f}, 1.0f, Metal(look.trim));
        if (look.head == Head::Helm) {
            // A tabard with a cross over the mail.
            SurfaceColor tabard = [](const Vec3& p, const Vec3&) {
                bool cross = std::abs(p.x) < 1.0f || std::abs(p.z - 26.5f) < 1.0f;
                return cross ? 0xFFE8E4D8u : 0xFF2C4C9Cu;
            };
            m.Box({0, 3.1f, shoulderZ - 6 + r.lift * 0}, {3.8f, 0.6f, 6.2f}, Material{0xFF2C4C9C, 0, false, tabard});
        }
    }
    if (look.cape) {
        // Built as a model of its own so that the rotation about the shoulder line turns the cape
        // alone, not the body already in m.
        Model cape;
        cape.Box({0, -3.9f, shoulderZ - 9.5f}, {5.2f * bulk, 0.55f, 9.8f}, Cloth(look.capeColor, 7));
        cape.Rotate({0, -3.6f, shoulderZ}, {1, 0, 0}, -r.capeSway);
        m.NewPart();
        m.Add(cape);
    }
    // Arms with what they hold.
    Vec3 hands[2];
    for (int side : {-1, 1}) {
        float swing = side < 0 ? r.armL : r.armR, out = side < 0 ? r.outL : r.outR;
        float elbow = side < 0 ? r.elbowL : r.elbowR;
        Vec3 shoulder{(4.9f * bulk + 0.6f) * float(side), 0, shoulderZ - 0.5f};
        Vec3 e = Limb(shoulder, 6.4f, swing, out * float(side));
        // The elbow bend is added to the upper arm's swing, as the angle is from the vertical.
        // Only half of the outward angle is passed on, which brings the forearms closer to upright
        // than the upper arms.
        Vec3 hand = Limb(e, 6.0f, swing + elbow, out * 0.5f * float(side));
        m.NewPart();
        Material sleeve = look.robe || look.weapon == Weapon::Bow ? look.torsoMaterial : look.torsoMaterial;
        float ra = look.bones ? 0.8f : 1.6f * std::min(1.1f, bulk);
        m.Capsule(shoulder, e, ra, sleeve);
        m.Capsule(e, hand, ra * 0.85f, look.head == Head::LongHair ? Matt(look.skin) : sleeve);
        // Shine above 0.5 stands for armour, so the knight (0.8) and the warlord (0.9) get metal
        // gloves and the others bare hands.
        m.Sphere(hand, look.bones ? 1.0f : 1.3f, look.torsoMaterial.shine > 0.5f ? Metal(look.arms) : Matt(look.skin));
        if (!look.bones) m.Sphere(shoulder + Vec3{0.3f * float(side), 0, 0.4f}, 2.0f * bulk, look.torsoMaterial);
        hands[side < 0 ? 0 : 1] = hand;
        Vec3 forearm = Unit(hand - e);
        // A quarter turn about the sideways axis sets the blade nearly square to the forearm, so
        // it sweeps with the arm in a strike.
        Vec3 bladeDir = RotateAbout(forearm, {1, 0, 0}, kPi / 2);
        if (side > 0) {
            m.NewPart();
            switch (look.weapon) {
                case Weapon::Sword: Blade(m, hand, bladeDir, 13, 0.9f, 0xFFD8DCE4, 0xFF4A2E1A); break;
                case Weapon::RustySword: Blade(m, hand, bladeDir, 11, 0.85f, 0xFF9A7A5A, 0xFF3A2A1E); break;
                case Weapon::GreatSword: Blade(m, hand, bladeDir, 19, 1.25f, 0xFFC8CCD8, 0xFF2A1A12); break;
                case Weapon::Staff: Staff(m, hand, r.glow, false); break;
                case Weapon::Wand: Staff(m, hand, r.glow, true); break;
                // The bow comes here too; it is built in the left hand's branch below.
                default: break;
            }
        } else {
            if (look.shield) {
                m.NewPart();
                // Taken from elbow and hand, so the shield moves with the forearm, then pushed
                // outwards and to the front to clear the arm.
                Vec3 mid = (e + hand) * 0.5f + Vec3{-1.6f, 1.4f, 0};
                Shield(m, mid, {-0.45f, 1, 0.1f}, look.bones ? 4.6f : 5.6f, look.shieldColor, look.shieldCharge,
                       look.bones ? 0xFF5A4A3A : 0xFFC8CCD4);
            }
            if (look.weapon == Weapon::Bow) {
                m.NewPart();
                // The string is drawn by the same amount for the whole cast; only the glow grows
                // and fades.
                Bow(m, hand + Vec3{0, 0.8f, 0}, pose.cast >= 0 ? 0.8f : 0.0f);
            }
        }
    }
    // Staff and wand show the glow at their own tip. For the rest it is a ball halfway between the
    // hands, which is why both hand positions are kept from the loop above.
    if (r.glow > 0 && look.weapon != Weapon::Staff && look.weapon != Weapon::Wand) {
        m.NewPart();
        m.Sphere((hands[0] + hands[1]) * 0.5f + Vec3{0, 2, 1}, 1.5f + 2.0f * r.glow, Glow(MixColor(0xFFF0C040, 0xFFFFFFF0, r.glow)));
    }
    if (r.glow > 0 && look.weapon == Weapon::Bow) {
        // An archer's spell: the arrow on the string lights up.
        m.Capsule(hands[0] + Vec3{0, 0.8f, 0}, hands[0] + Vec3{0, 10, 0.5f}, 0.35f, Glow(0xFFFFF0A0));
    }
    if (look.weapon == Weapon::Bow) {
        // The quiver on the back.
        m.NewPart();
        m.Cone({3, -3.6f, shoulderZ - 12}, {-1.5f, -3.8f, shoulderZ + 1}, 1.7f, 1.9f, Matt(0xFF6A4424));
        for (float dx : {-0.8f, 0.0f, 0.8f}) m.Sphere({-1.5f + dx, -3.8f, shoulderZ + 2}, 0.7f, Matt(0xFFF0EEE8));
    }

    // Head and what covers it.
    m.NewPart();
    const Vec3 head{0, 0.4f, headZ};
    const float hr = 4.2f;
    if (look.head == Head::Skull) {
        m.Ellipsoid(head, {3.7f, 3.9f, 4.1f}, Matt(look.skin));
        m.Ellipsoid(head + Vec3{0, 1.4f, -3.2f}, {2.6f, 2.2f, 1.3f}, Matt(0xFFD8D0B8));  // jaw
        for (float x : {-1.5f, 1.5f}) m.Sphere(head + Vec3{x, 3.1f, 0.3f}, 1.15f, Glow(0xFF201812));
        m.Sphere(head + Vec3{0, 3.4f, -1.3f}, 0.6f, Glow(0xFF201812));
    } else {
        m.Sphere(head, hr, Matt(look.skin));
        // The detailed face has eyes with iris and pupil, brows, mouth and ears; without it there
        // are just two dark dots and a nose. A skull takes the other branch and ignores this flag.
        if (pose.face) {
            const uint32_t iris = look.head == Head::LongHair ? 0xFF3A7A4A : look.head == Head::Hood ? 0xFF5A4028 : 0xFF3A5A8A;
            for (float x : {-1.55f, 1.55f}) {
                Vec3 eye = head + Vec3{x, hr - 0.75f, 0.45f};
                m.Ellipsoid(eye, {0.95f, 0.55f, 0.62f}, Matt(0xFFF4F0E8));
                m.Sphere(eye + Vec3{x * 0.05f, 0.42f, 0}, 0.46f, Matt(iris));
                m.Sphere(eye + Vec3{x * 0.05f, 0.72f, 0}, 0.22f, Glow(0xFF100C0A));
                // The brow above, thicker at the inner end.
                m.Capsule(eye + Vec3{-x * 0.55f, 0.15f, 1.05f}, eye + Vec3{x * 0.55f, -0.05f, 0.85f}, 0.28f, Matt(ScaleColor(look.hair, 0.8f)));
            }
            m.Ellipsoid(head + Vec3{0, hr + 0.15f, -0.7f}, {0.75f, 1.0f, 1.25f}, Matt(ScaleColor(look.skin, 0.97f)));
            m.Capsule(head + Vec3{-0.95f, hr - 0.45f, -2.2f}, head + Vec3{0.95f, hr - 0.45f, -2.2f}, 0.28f,
                      Matt(look.head == Head::LongHair ? 0xFFA8384A : 0xFF8A4A3E));
            for (float x : {-1.0f, 1.0f}) m.Ellipsoid(head + Vec3{x * (hr - 0.2f), -0.2f, 0}, {0.6f, 1.0f, 1.3f}, Matt(look.skin));
        } else {
            for (float x : {-1.5f, 1.5f}) m.Sphere(head + Vec3{x, hr - 0.5f, 0.4f}, 0.65f, Glow(0xFF1E1612));
            m.Sphere(head + Vec3{0, hr + 0.1f, -0.6f}, 0.8f, Matt(ScaleColor(look.skin, 0.95f)));  // nose
        }
    }
    if (look.beard) {
        // The mage's beard reaches 3.3 + 4.8 = 8.1 below the middle of the head, the others' 6.3.
        m.Ellipsoid(head + Vec3{0, 2.6f, -3.3f}, {3.0f, 2.0f, look.head == Head::WizardHat ? 4.8f : 3.0f},
                    Material{look.hair, 0, false, Mottled(look.hair, 1.2f, 0.12f, 21)});
    }
    switch (look.head) {
        case Head::Helm: {
            Material steel = Metal(0xFFC0C6D0, 0.9f);
            // The helm is wider than the head by 0.3 to 0.5, so it encloses the sphere. The eye
            // slit is set further out still, or the steel would cover it.
            m.Cone(head - Vec3{0, 0, 4.4f}, head + Vec3{0, 0, 2.6f}, hr + 0.5f, hr + 0.3f, steel);
            m.Ellipsoid(head + Vec3{0, 0, 2.4f}, {hr + 0.3f, hr + 0.3f, 2.2f}, steel);
            m.Box(head + Vec3{0, hr + 0.25f, 0.4f}, {3.0f, 0.5f, 0.45f}, Glow(0xFF181410));  // eye slit
            m.Ellipsoid(head + Vec3{0, -1.0f, 6.0f}, {0.9f, 3.6f, 2.4f}, Cloth(0xFFB02424, 22), 0, -0.4f);  // plume
            break;
        }
        case Head::Hood:
            // Set back by 0.8, the hood ends at y = 4.0 in front while the head reaches 4.2, which
            // leaves the face showing. Enlarging it or moving it forward would swallow the face.
            // The long hair below relies on the same trick, with 3.8.
            m.Ellipsoid(head + Vec3{0, -0.8f, 0.8f}, {hr + 0.7f, hr + 0.6f, hr + 0.6f}, look.torsoMaterial);
            m.Cone(head + Vec3{0, -2.5f, 3.5f}, head + Vec3{0, -5.5f, 6.5f}, 2.5f, 0.3f, look.torsoMaterial);
            break;
        case Head::WizardHat: {
            Material felt = Cloth(0xFF34489C, 23);
            m.Cone(head + Vec3{0, 0, 2.4f}, head + Vec3{0, 0, 2.9f}, 6.2f, 6.0f, felt);
            m.Cone(head + Vec3{0, 0, 2.6f}, head + Vec3{0, -1.5f, 9}, 4.4f, 2.2f, felt);
            // Starts where the cone below ends, with the same radius 2.2, so the bend in the hat
            // has no step.
            m.Cone(head + Vec3{0, -1.5f, 9}, head + Vec3{0, -4.5f, 12.5f}, 2.2f, 0.2f, felt);
            m.Cone(head + Vec3{0, 0, 2.9f}, head + Vec3{0, 0, 3.9f}, 4.45f, 4.35f, Metal(0xFFD8B048, 0.5f));
            break;
        }
        case Head::HornedHelm: {
            Material iron = Metal(0xFF5A5E68, 0.9f);
            m.Ellipsoid(head + Vec3{0, 0, 1.2f}, {hr + 0.4f, hr + 0.4f, hr - 0.2f}, iron);
            m.Cone(head + Vec3{0, 0, -0.4f}, head + Vec3{0, 0, 0.6f}, hr + 0.6f, hr + 0.6f, Metal(look.trim, 0.6f));
            for (int side : {-1, 1}) {
                Vec3 base = head + Vec3{3.6f * float(side), 0, 2.4f};
                m.Cone(base, base + Vec3{3.2f * float(side), 0.6f, 4.6f}, 1.2f, 0.15f, Matt(0xFFE8DCC0));
            }
            m.Box(head + Vec3{0, hr + 0.2f, -0.2f}, {0.5f, 0.5f, 2.0f}, iron);  // nose guard
            break;
        }
        case Head::LongHair: {
            Material hair = Material{look.hair, 0.2f, false, Mottled(look.hair, 1.0f, 0.14f, 24)};
            m.Ellipsoid(head + Vec3{0, -0.6f, 0.9f}, {hr + 0.4f, hr + 0.2f, hr + 0.3f}, hair);
            m.Ellipsoid(head + Vec3{0, -2.6f, -5.5f}, {3.8f, 1.8f, 7.0f}, hair);
            m.Cone(head + Vec3{0, 0, 2.0f}, head + Vec3{0, 0, 2.8f}, hr + 0.45f, hr + 0.45f, Metal(look.trim));
            m.Sphere(head + Vec3{0, hr + 0.35f, 2.6f}, 0.8f, Glow(0xFF60E0A0));
            break;
        }
        case Head::Bald:
            // A fringe of hair round the back of the head.
            m.Ellipsoid(head + Vec3{0, -1.2f, -0.6f}, {hr + 0.3f, hr - 0.6f, 2.2f}, Material{look.hair, 0.1f, false, Mottled(look.hair, 1.0f, 0.12f, 25)});
            break;
        default: break;
    }
    return m;
}

// --- The wolf ---------------------------------------------------------------------------------

Model Wolf(const Pose& pose) {
    Model m;
    SurfaceColor fur = [](const Vec3& p, const Vec3& n) {
        // The noise is stretched along the body, as y is scaled far less than x, so it reads as
        // streaks of hair.
        float streak = ValueNoise(p.x * 1.7f + p.z * 0.4f, p.y * 0.45f, 31);
        uint32_t back = MixColor(0xFF5E6064, 0xFF8A8C8E, streak);
        // Pale below, dark along the spine.
        if (n.z < -0.2f) back = MixColor(back, 0xFFCCC8C0, std::min(1.0f, -n.z * 1.4f));
        if (n.z > 0.8f) back = ScaleColor(back, 0.78f);
        return back;
    };
    Material coat{0xFF767878, 0, false, fur};
    // Legs are numbered front left, front right, back left, back right, matching legX and legY
    // below. A positive headDip raises the head and a negative one lowers it.
    float lift = 0, legs[4] = {0, 0, 0, 0}, headDip = 0, jaw = 0, tail = 0.3f;
    if (pose.walk >= 0) {
        float s = std::sin(2 * kPi * pose.walk);
        // A trot: the diagonal pairs swing together.
        legs[0] = legs[3] = 0.55f * s;
        legs[1] = legs[2] = -0.55f * s;
        lift = 0.7f * std::abs(std::cos(2 * kPi * pose.walk));
        tail = 0.45f;
    } else {
        lift = 0.25f * std::sin(2 * kPi * pose.breath);
        tail = 0.3f + 0.1f * std::sin(2 * kPi * pose.breath);
    }
    if (pose.strike >= 0) {
        float t = std::sin(kPi * pose.strike);
        headDip = -2.5f * t;
        jaw = t;
        legs[0] = legs[1] = 0.5f * t;
        legs[2] = legs[3] = -0.3f * t;
    }
    if (pose.cast >= 0) {
        // A howl: the head raised, the jaw open.
        float t = std::sin(kPi * pose.cast);
        headDip = 4.5f * t;
        jaw = t;
    }
    const float bodyZ = 11 + lift;
    m.NewPart();
    m.Ellipsoid({0, -1, bodyZ}, {4.0f, 10.5f, 4.3f}, coat);
    m.Ellipsoid({0, 5.5f, bodyZ + 1}, {4.6f, 5.2f, 5.0f}, coat);  // the chest and ruff
    const float legX[4] = {-2.6f, 2.6f, -2.6f, 2.6f}, legY[4] = {6, 6, -7.5f, -7.5f};
    for (int i = 0; i < 4; ++i) {
        m.NewPart();
        Vec3 top{legX[i], legY[i], bodyZ - 1.5f};
        Vec3 knee = Limb(top, 5.5f, legs[i], 0);
        // The lower front legs follow only 0.3 of the swing and stay near upright, while the hind
        // ones exaggerate it with 1.4.
        Vec3 paw = Limb(knee, 5.0f, legs[i] * (i < 2 ? 0.3f : 1.4f), 0);
        m.Capsule(top, knee, 1.5f, coat);
        m.Capsule(knee, paw, 1.1f, coat);
        m.Ellipsoid(paw + Vec3{0, 0.8f, 0}, {1.3f, 1.8f, 0.9f}, Matt(0xFF4A4A4C));
    }
    m.NewPart();
    // The head is a separate model so that ears, eyes and both jaws turn together about a point at
    // the neck.
    Model head;
    Vec3 h{0, 13.5f, bodyZ + 4 + headDip * 0.3f};
    head.Ellipsoid(h, {3.4f, 3.8f, 3.3f}, coat);
    head.Cone(h + Vec3{0, 2.0f, -0.8f}, h + Vec3{0, 7.5f, -1.6f - jaw * 0.5f}, 2.2f, 1.0f, coat);
    head.Sphere(h + Vec3{0, 7.6f, -1.3f - jaw * 0.5f}, 0.9f, Matt(0xFF1A1A1A));
    // The lower jaw is a part of its own only while the mouth is open; its tip drops by up to 2.4
    // more as jaw goes to 1.
    if (jaw > 0) head.Cone(h + Vec3{0, 2.0f, -2.2f}, h + Vec3{0, 6.8f, -3.0f - jaw * 2.4f}, 1.5f, 0.6f, coat);
    for (int side : {-1, 1}) {
        head.Cone(h + Vec3{1.9f * float(side), -0.6f, 2.0f}, h + Vec3{2.5f * float(side), -1.2f, 5.6f}, 1.2f, 0.1f, coat);
        head.Sphere(h + Vec3{1.4f * float(side), 2.9f, 1.0f}, 0.6f, Glow(0xFFF0C030));
    }
    if (headDip != 0) head.Rotate({0, 9, bodyZ + 2}, {1, 0, 0}, headDip * 0.1f);
    m.Add(head);
    m.NewPart();
    Vec3 root{0, -10.5f, bodyZ + 1};
    // tail sets the carriage: 0 hangs 6 below the root, 1 is level. At rest 0.3 gives a drop of
    // 4.2, and trotting 0.45 gives 3.3.
    m.Capsule(root, root + Vec3{0, -5.5f, -6.0f * (1 - tail)}, 1.3f, coat);
    m.Ellipsoid(root + Vec3{0, -7.0f, -7.5f * (1 - tail) + 0.5f}, {1.8f, 3.2f, 1.8f}, coat, 0, 0.6f);
    return m;
}

// --- The dragon -------------------------------------------------------------------------------

Model Dragon(const Pose& pose) {
    Model m;
    SurfaceColor scales = [](const Vec3& p, const Vec3& n) {
        // Overlapping scales, a golden belly.
        float u = p.y * 0.9f + p.z * 0.3f, v = p.x * 0.9f + p.z * 0.5f;
        // floor rather than a cast keeps the fraction fu within 0..1 for negative positions too,
        // as behind the middle of the body.
        int row = int(std::floor(u / 2.2f));
        // Every other row is moved by half a scale, 1.1 of 2.2, like bricks.
        float shift = (row & 1) ? 1.1f : 0.0f;
        float fu = u / 2.2f - float(row), fv = (v + shift) / 2.2f - std::floor((v + shift) / 2.2f);
        uint32_t c = 0xFFA42A22;
        if (n.z < -0.35f) c = 0xFFD8A848;
        // Distance to the nearest seam: the start of the row, or the line at fv = 0.5. At u = 3.3
        // the row is 1 and fu 0.5; v = 0 then gives fv 0.5, so edge 0 and a dark seam, while v =
        // 1.1 gives fv 0 and edge 0.5, the lit middle of a scale.
        float edge = std::min(fu, std::abs(fv - 0.5f) * 2);
        return edge < 0.18f ? ScaleColor(c, 0.7f) : ScaleColor(c, 0.92f + 0.18f * fu);
    };
    Material hide{0xFFA42A22, 0.25f, false, scales};
    Material horn = Matt(0xFFE8DEC0), membrane = Material{0xFF7A1E24, 0, false, Mottled(0xFF7A1E24, 3, 0.1f, 41)};
    // fire below zero means no flame at all. The later blocks overwrite the earlier ones, so a
    // cast decides neck, jaw and wings even over a strike.
    float lift = 0, flap = 0.35f, legs[4] = {0, 0, 0, 0}, neck = 0, jaw = 0, fire = -1;
    if (pose.walk >= 0) {
        float s = std::sin(2 * kPi * pose.walk);
        legs[0] = legs[3] = 0.35f * s;
        legs[1] = legs[2] = -0.35f * s;
        lift = 0.8f * std::abs(std::cos(2 * kPi * pose.walk));
        flap = 0.3f + 0.15f * s;
    } else {
        lift = 0.4f * std::sin(2 * kPi * pose.breath);
        flap = 0.35f + 0.6f * pose.gesture;
        neck = 0.4f * pose.gesture;
    }
    if (pose.strike >= 0) {
        float t = std::sin(kPi * pose.strike);
        neck = -0.5f * t;
        jaw = t;
        flap = 0.35f + 0.4f * t;
    }
    if (pose.cast >= 0) {
        float t = std::sin(kPi * pose.cast);
        jaw = 0.8f;
        fire = t;
        neck = 0.15f;
        flap = 0.6f;
    }
    const float bodyZ = 17 + lift;
    m.NewPart();
    m.Ellipsoid({0, 0, bodyZ}, {7.5f, 15, 7.5f}, hide);
    m.Ellipsoid({0, 9, bodyZ + 2}, {7, 7, 7.5f}, hide);
    const float legX[4] = {-5.5f, 5.5f, -5.5f, 5.5f}, legY[4] = {9, 9, -8, -8};
    for (int i = 0; i < 4; ++i) {
        m.NewPart();
        Vec3 top{legX[i], legY[i], bodyZ - 2};
        // The constant angles bend the legs at rest, front and hind pairs in opposite ways; the
        // lower leg has the opposite constant and so brings the foot back under the body.
        Vec3 knee = Limb(top, 8, legs[i] + (i < 2 ? 0.2f : -0.3f), 0.1f * (legX[i] > 0 ? 1 : -1));
        Vec3 foot = Limb(knee, 8, legs[i] * 0.5f + (i < 2 ? -0.2f : 0.3f), 0);
        m.Capsule(top, knee, 3.0f, hide);
        m.Capsule(knee, foot, 2.2f, hide);
        for (float dx : {-1.4f, 0.0f, 1.4f}) m.Cone(foot + Vec3{dx, 1.2f, 0}, foot + Vec3{dx * 1.3f, 3.6f, -0.8f}, 0.6f, 0.05f, horn);
    }
    // The neck and head.
    m.NewPart();
    // Neck, head, horns, spikes and flame are collected here and turned once about the base of the
    // neck. Anything that should follow the head must be added before the Rotate below.
    Model front;
    Vec3 base{0, 13, bodyZ + 3};
    Vec3 mid = base + Vec3{0, 6, 8};
    Vec3 head = mid + Vec3{0, 5, 7};
    front.Capsule(base, mid, 4.0f, hide);
    front.Capsule(mid, head, 3.2f, hide);
    front.Ellipsoid(head + Vec3{0, 2.5f, 0}, {3.6f, 5.5f, 3.2f}, hide);
    front.Cone(head + Vec3{0, 5, -0.5f}, head + Vec3{0, 10.5f, -1.5f}, 2.8f, 1.6f, hide);  // snout
    front.Cone(head + Vec3{0, 4.5f, -2.2f}, head + Vec3{0, 9.5f, -3.5f - jaw * 3.5f}, 2.0f, 1.0f, hide);  // jaw
    for (int side : {-1, 1}) {
        front.Cone(head + Vec3{2.2f * float(side), -1.5f, 2}, head + Vec3{3.2f * float(side), -7, 5.5f}, 1.2f, 0.1f, horn);
        front.Sphere(head + Vec3{2.3f * float(side), 4.2f, 1.4f}, 0.8f, Glow(0xFFFFD020));
        front.Sphere(head + Vec3{1.1f * float(side), 10.3f, -0.6f}, 0.45f, Glow(0xFF201010));
    }
    // Spikes along the neck.
    for (int i = 0; i < 3; ++i) {
        // At 0.2, 0.5 and 0.8 of the straight line from base to head, then lifted onto the neck.
        Vec3 p = base + (head - base) * (0.2f + 0.3f * float(i)) + Vec3{0, -1.5f, 3};
        front.Cone(p, p + Vec3{0, -2.5f, 3}, 1.2f, 0.05f, horn);
    }
    if (fire > 0) {
        Vec3 mouth = head + Vec3{0, 11, -2.5f};
        // The outer flame grows to 20 long and 6 wide in radius at the height of the cast. The
        // inner, paler one stays shorter and thinner (15 and 3.8), so it lies within.
        front.Cone(mouth, mouth + Vec3{0, 4 + 16 * fire, -5 * fire}, 1.4f, 1.5f + 4.5f * fire, Glow(0xFFF07020));
        front.Cone(mouth, mouth + Vec3{0, 3 + 12 * fire, -4 * fire}, 0.9f, 1.0f + 2.8f * fire, Glow(0xFFFFE070));
    }
    front.Rotate(base, {1, 0, 0}, neck);
    m.Add(front);
    // The tail, thinning.
    m.NewPart();
    Vec3 prev{0, -13, bodyZ};
    float r = 4.2f;
    for (int i = 1; i <= 5; ++i) {
        // The phase moves with i, so the sway runs down the tail as a wave, and one walk cycle
        // brings it back to its start. Standing, the max holds it still.
        float sway = std::sin(float(i) * 0.8f + 2 * kPi * std::max(0.0f, pose.walk)) * 1.5f;
        Vec3 p = prev + Vec3{sway + float(i) * 0.6f, -5.5f, -2.6f};
        // Keeps the joints of the tail off the ground. The five drops of 2.6 take it from 17 to 4,
        // so at rest the limit is not reached.
        if (p.z < 1.5f) p.z = 1.5f;
        m.Cone(prev, p, r, r * 0.72f, hide);
        // The next piece starts at the radius this one ended with, so the tail has no steps. After
        // five pieces 4.2 has shrunk to about 0.8.
        prev = p, r *= 0.72f;
    }
    m.Cone(prev, prev + Vec3{1, -4, 0}, 1.8f, 0.05f, horn);
    // Wings: a bony arm and a membrane from the shoulders, raised by flap.
    for (int side : {-1, 1}) {
        m.NewPart();
        float sx = float(side);
        Vec3 root{5.5f * sx, 6, bodyZ + 5};
        Vec3 elbow = root + Vec3{11 * sx * std::cos(flap), -3, 11 * std::sin(flap) + 3};
        // The outer wing turns 1.4 times as far as the inner one, which curls the wing as it
        // rises.
        Vec3 tip = elbow + Vec3{10 * sx * std::cos(flap * 1.4f), -8, 9 * std::sin(flap * 1.4f) + 2};
        Vec3 trail{9 * sx, -12, bodyZ + 3};
        m.Capsule(root, elbow, 1.3f, hide);
        m.Capsule(elbow, tip, 0.9f, hide);
        // The membrane: a thin slab spanning root, tip and trailing point.
        Vec3 n = Unit(Cross(tip - root, trail - root));
        if (n.z < 0) n = n * -1.0f;
        Vec3 centre = (root + tip + trail + elbow) * 0.25f;
        // Each plane is an outward normal with its distance, the solid being what lies behind all
        // of them. These two leave 0.35 on either side of the centre, a membrane 0.7 thick.
        std::vector<std::pair<Vec3, float>> planes{{n, Dot(n, centre) + 0.35f}, {n * -1.0f, -Dot(n, centre) + 0.35f}};
        const Vec3 corners[4] = {root, elbow, tip, trail};
        for (int i = 0; i < 4; ++i) {
            Vec3 a = corners[i], b = corners[(i + 1) % 4];
            Vec3 out = Unit(Cross(b - a, n));
            // The left and right wings run round their corners in opposite senses, so the cross
            // product may point inwards. Comparing with the centre turns each side outwards; one
            // left wrong would cut the membrane away.
            if (Dot(out, centre - a) > 0) out = out * -1.0f;
            planes.push_back({out, Dot(out, a)});
        }
        m.Convex(planes, centre, 22, membrane);
    }
    return m;
}

}  // namespace

// Fixed figures, not measured from the model, so they have to be kept in step by hand when limbs
// or headgear change. The mage needs more than the default because his hat ends 12.5 above the
// middle of the head, at 49. The wolf's ears reach 20.6.
float UnitHeight(int kind) {
    switch (kind) {
        case ukWolf: return 22;
        case ukDragon: return 48;
        case ukMage: return 52;
        default: return 42;
    }
}

Model UnitModel(int kind, const Pose& pose) {
    Model m = kind == ukWolf ? Wolf(pose) : kind == ukDragon ? Dragon(pose) : Person(LookOf(kind), pose);
    if (pose.fall >= 0) {
        // Nothing tips during the first 0.15 of the fall, when people's knees are already giving
        // way. The clamp keeps Ease within its range.
        float t = Ease(std::clamp((pose.fall - 0.15f) / 0.85f, 0.0f, 1.0f));
        if (kind == ukWolf || kind == ukDragon) {
            // Beasts roll onto their side.
            m.Rotate({0, 0, 0}, {0, 1, 0}, t * kPi / 2 * 0.92f);
            m.Move({0, 0, t * (kind == ukDragon ? 6.0f : 3.5f)});
        } else {
            // People topple sideways as the viewer sees them, so that whichever way they faced
            // they come to lie across the picture, over the middle of their cell.
            const float side = std::sin(pose.facing) > 0.1f ? 1.0f : -1.0f;
            // The directions are meant as the viewer sees them, so they are turned back by the
            // facing into the model's own frame. With facing 0 they stay as they are, and side is
            // -1 because the sine is not above 0.1.
            const Vec3 across = TurnZ({side, 0, 0}, -pose.facing), along = TurnZ({0, 1, 0}, -pose.facing);
            m.Rotate({0, 0, 0}, along, side * t * kPi / 2 * 0.94f);
            // The body turns about its feet and would lie wholly to one side of them. Moving it
            // back by 15 against the direction of the fall centres it, and the 3 raises it to rest
            // on the ground.
            m.Move(across * (-t * 15.0f) + Vec3{0, 0, t * 3.0f});
        }
    }
    return m;
}

}  // namespace MkData
