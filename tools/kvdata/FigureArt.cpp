// The figures are bodies of rounded cones, ellipsoids and boxes, seen along the view's slant
// (the ground's 34 : 22 foreshortening) and found by stepping along each pixel's line of sight
// to the nearest surface. Each surface takes its colour's light or shade by which way it faces
// the light from the upper left; a dark outline closes the figure.
#include "FigureArt.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
// The view's slant: a ground distance d away from the viewer rises d x kSin on the screen,
// a height h rises h x kCos.
constexpr double kSin = 22.0 / 34.0;
const double kCos = std::sqrt(1.0 - kSin * kSin);
constexpr uint32_t kOutline = 0xFF1C140Eu;
constexpr int kSamples = 2;         // per pixel side
constexpr double kBodySize = 1.12;  // map pixels per body unit
constexpr double kContourDepth = 2.5;

struct V3 {
    double x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Len(V3 a) { return std::sqrt(Dot(a, a)); }
double Rad(double degrees) { return degrees * kPi / 180.0; }

// Rotations of the body: a forward bend (the top goes forward) about the x axis and a turn to
// the right about the z axis.
V3 Bend(V3 v, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return {v.x, v.y * c + v.z * s, -v.y * s + v.z * c};
}
V3 Turn(V3 v, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return {v.x * c + v.y * s, -v.x * s + v.y * c, v.z};
}

struct Plane {
    V3 n;  // outward
    V3 q;  // a point on it
};

struct Prim {
    enum Kind : uint8_t { Cone, Ellipsoid, Box } kind = Cone;
    V3 a, b;  // cone: axis ends; ellipsoid, box: centre in a
    double ra = 0, rb = 0;
    double ys = 1;  // a cone's cross-section squashed front to back
    V3 r;           // ellipsoid radii, box half sizes
    Plane planes[2];
    int planeCount = 0;
    bool planeUnion = false;  // inside either plane's half (else inside both)
    uint32_t colour = 0;
    uint32_t colour2 = 0;  // right of the body's middle (x > 0)
    uint32_t patches = 0;
    bool flat = false;  // one tone (small bright things)
};

double ConeDistance(const Prim& p, V3 q) {
    V3 a = p.a, b = p.b;
    if (p.ys != 1) {
        q.y = a.y + (q.y - a.y) / p.ys;
        b.y = a.y + (b.y - a.y) / p.ys;
    }
    const V3 ba = b - a, qa = q - a;
    const double len2 = Dot(ba, ba);
    const double h = len2 > 0 ? std::clamp(Dot(qa, ba) / len2, 0.0, 1.0) : 0.0;
    const double r = p.ra + (p.rb - p.ra) * h;
    return (Len(qa - ba * h) - r) * std::min(1.0, p.ys);
}

double Distance(const Prim& p, V3 q) {
    double d = 0;
    switch (p.kind) {
    case Prim::Cone: d = ConeDistance(p, q); break;
    case Prim::Ellipsoid: {
        const V3 k = q - p.a;
        const V3 s{k.x / p.r.x, k.y / p.r.y, k.z / p.r.z};
        d = (Len(s) - 1.0) * std::min({p.r.x, p.r.y, p.r.z});
        break;
    }
    case Prim::Box: {
        const V3 k = q - p.a;
        const V3 o{std::fabs(k.x) - p.r.x, std::fabs(k.y) - p.r.y, std::fabs(k.z) - p.r.z};
        const V3 out{std::max(o.x, 0.0), std::max(o.y, 0.0), std::max(o.z, 0.0)};
        d = Len(out) + std::min(std::max({o.x, o.y, o.z}), 0.0);
        break;
    }
    }
    if (p.planeCount > 0) {
        double region = Dot(p.planes[0].n, q - p.planes[0].q);
        for (int i = 1; i < p.planeCount; ++i) {
            const double e = Dot(p.planes[i].n, q - p.planes[i].q);
            region = p.planeUnion ? std::min(region, e) : std::max(region, e);
        }
        d = std::max(d, region);
    }
    return d;
}

uint32_t Shade(uint32_t argb, int percent) {
    uint32_t out = argb & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
        out |= ((((argb >> shift) & 0xFF) * uint32_t(percent)) / 100) << shift;
    return out;
}

// The posed body in its own frame: x to its right, y forward, z up, feet on z = 0.
class Body {
public:
    Body(const FigureLook& look, const FigurePose& pose) : m_look(look), m_pose(pose) { Build(); }
    const std::vector<Prim>& Prims() const { return m_prims; }

private:
    void Build();
    V3 Upper(V3 v) const { return m_pelvis + Bend(v - m_pelvis, m_lean); }
    V3 UpperDir(V3 v) const { return Bend(v, m_lean); }
    // Head-frame points and directions: origin at the head's centre, y the face's way.
    V3 HeadDir(V3 v) const { return UpperDir(Turn(Bend(v, Rad(m_pose.headNod)), Rad(m_pose.headYaw))); }
    V3 HeadPt(V3 v) const { return m_head + HeadDir(v); }

    Prim& Cone(V3 a, double ra, V3 b, double rb, uint32_t colour) {
        Prim p;
        p.kind = Prim::Cone;
        p.a = a;
        p.b = b;
        p.ra = ra;
        p.rb = rb;
        p.colour = p.colour2 = colour;
        m_prims.push_back(p);
        return m_prims.back();
    }
    Prim& Ellipsoid(V3 c, V3 r, uint32_t colour) {
        Prim p;
        p.kind = Prim::Ellipsoid;
        p.a = c;
        p.r = r;
        p.colour = p.colour2 = colour;
        m_prims.push_back(p);
        return m_prims.back();
    }
    Prim& Box(V3 c, V3 half, uint32_t colour) {
        Prim p;
        p.kind = Prim::Box;
        p.a = c;
        p.r = half;
        p.colour = p.colour2 = colour;
        m_prims.push_back(p);
        return m_prims.back();
    }
    void Leg(double side, const FigureLeg& leg);
    V3 Arm(double side, const FigureArm& arm);
    void Head();
    void Props(V3 handL, V3 handR);
    // --- t8f ---
    void Weapon(V3 handL, V3 handR);
    void Fall();
    V3 m_elbowL, m_elbowR;
    // --- end of t8f ---

    const FigureLook& m_look;
    const FigurePose& m_pose;
    std::vector<Prim> m_prims;
    double m_hip = 0;
    double m_lean = 0;
    V3 m_pelvis, m_neck, m_head;
    double m_headR = 2;
};

void Body::Leg(double side, const FigureLeg& leg) {
    const double a = Rad(leg.pitch), k = Rad(leg.knee);
    const V3 hip{side * 1.05, 0, m_hip};
    const V3 knee = hip + V3{0, std::sin(a), -std::cos(a)} * 4.0;
    V3 ankle = knee + V3{0, std::sin(a - k), -std::cos(a - k)} * 3.7;
    ankle.z = std::max(ankle.z, 0.55 + m_pose.lift);
    Cone(hip, 1.0, knee, 0.9, m_look.legs);
    Cone(knee, 0.9, ankle, 0.8, m_look.legs);
    Ellipsoid(ankle + V3{0, 0.55, -0.1}, {0.8, 1.35, 0.6}, m_look.shoes);
}

V3 Body::Arm(double side, const FigureArm& arm) {
    const double p = Rad(arm.pitch), s = Rad(arm.spread), e = Rad(arm.pitch + arm.elbow);
    const V3 shoulder = Upper({side * 2.75, 0, m_hip + 4.4});
    const V3 d1 = UpperDir({side * std::sin(s), std::sin(p) * std::cos(s), -std::cos(p) * std::cos(s)});
    const V3 d2 = UpperDir({side * std::sin(s) * 0.6, std::sin(e) * std::cos(s), -std::cos(e) * std::cos(s)});
    const V3 elbow = shoulder + d1 * 2.9;
    const V3 hand = elbow + d2 * 2.6;
    (side < 0 ? m_elbowL : m_elbowR) = elbow;
    const uint32_t sleeve = side > 0 && m_look.robe2 ? m_look.robe2 : m_look.robe;
    Cone(shoulder, 1.0, elbow, 0.9, Shade(sleeve, 88));
    Cone(elbow, 0.9, hand, 0.8, Shade(sleeve, 88));
    Ellipsoid(hand, {0.85, 0.85, 0.85}, m_look.skin);
    return hand;
}

void Body::Head() {
    const double r = m_headR;
    Ellipsoid(m_head, {r, r, r}, m_look.skin);
    // Hair over the top and the back of the head.
    Prim& hair = Ellipsoid(HeadPt({0, -0.25, 0.2}), {r + 0.2, r + 0.2, r + 0.2}, m_look.hair);
    hair.planes[0] = {HeadDir({0, 0, -1}), HeadPt({0, 0, 0.6 * r})};
    hair.planes[1] = {HeadDir({0, 1, 0}), HeadPt({0, -0.4 * r, 0})};
    hair.planeCount = 2;
    hair.planeUnion = true;
    const uint32_t hat = m_look.hat, hat2 = m_look.hat2;
    switch (m_look.hatKind) {
    case FigureHat::None: break;
    case FigureHat::Hood: {
        Prim& hood = Ellipsoid(HeadPt({0, -0.3, 0.15}), {r + 0.35, r + 0.4, r + 0.35}, hat);
        hood.planes[0] = {HeadDir({0, 1, 0.35}), HeadPt({0, 0.25 * r, 0})};
        hood.planeCount = 1;
        break;
    }
    case FigureHat::Cap: Ellipsoid(HeadPt({0, 0.35, 0.75 * r}), {r + 0.15, r + 0.45, 0.95}, hat); break;
    case FigureHat::Beret: Ellipsoid(HeadPt({0.3, -0.3, 0.95 * r}), {r + 0.35, r + 0.3, 0.85}, hat); break;
    case FigureHat::TallHat:
        Ellipsoid(HeadPt({0, 0, 0.6 * r}), {r + 0.9, r + 0.9, 0.4}, hat);
        Cone(HeadPt({0, 0, 0.6 * r}), r - 0.3, HeadPt({0, -0.2, 0.6 * r + 3.4}), r - 0.5, hat);
        break;
    case FigureHat::Brimmed:
        Ellipsoid(HeadPt({0, 0, 0.55 * r}), {r + 1.4, r + 1.4, 0.35}, hat);
        Cone(HeadPt({0, 0, 0.55 * r}), r - 0.2, HeadPt({0, 0, 0.55 * r + 1.9}), r - 0.45, hat);
        break;
    case FigureHat::Feathered:
        Ellipsoid(HeadPt({0.2, 0, 0.8 * r}), {r + 0.7, r + 0.6, 0.9}, hat);
        Cone(HeadPt({-0.8, -0.8, 1.1 * r}), 0.45, HeadPt({-1.6, -2.6, 1.1 * r + 3.2}), 0.3, hat2).flat = true;
        break;
    // --- t8f ---
    case FigureHat::Helmet:
        Ellipsoid(HeadPt({0, 0, 0.25 * r}), {r + 0.3, r + 0.3, r + 0.1}, hat).planes[0] = {
            HeadDir({0, 0, -1}), HeadPt({0, 0, 0.15 * r})};
        m_prims.back().planeCount = 1;
        Ellipsoid(HeadPt({0, 0, 0.2 * r}), {r + 1.2, r + 1.2, 0.3}, hat);
        Ellipsoid(HeadPt({0, 0, 1.25 * r}), {0.45, 0.45, 0.45}, hat2).flat = true;
        break;
    // --- end of t8f ---
    case FigureHat::Jester: {
        Prim& cap = Ellipsoid(HeadPt({0, -0.1, 0.45 * r}), {r + 0.25, r + 0.25, r * 0.8}, hat);
        cap.colour2 = hat2;
        for (double side : {-1.0, 1.0}) {
            const V3 tip = HeadPt({side * (r + 1.9), -0.3, 0.2 * r});
            Cone(HeadPt({side * 0.8, -0.1, 0.95 * r}), 0.95, tip, 0.45, side < 0 ? hat : hat2);
            Ellipsoid(tip, {0.6, 0.6, 0.6}, 0xFFF0C838u).flat = true;
        }
        break;
    }
    }
}

void Body::Props(V3 handL, V3 handR) {
    switch (m_look.prop) {
    case FigureProp::None:
    case FigureProp::Staff: break;
    case FigureProp::Bell: {
        if (m_pose.scroll >= 0)
            break;  // the bell hangs at the belt while the scroll is read
        const double b = Rad(m_pose.bell);
        const V3 axis = UpperDir({0, std::sin(b), -std::cos(b)});
        Cone(handR + axis * 0.4, 0.45, handR + axis * 2.3, 1.35, 0xFFE0B030u);
        Ellipsoid(handR + axis * 2.5, {0.4, 0.4, 0.4}, 0xFF604818u).flat = true;
        break;
    }
    case FigureProp::Bowl: Ellipsoid(handR + V3{0, 0.2, 0.5}, {1.0, 1.0, 0.55}, 0xFF8A6034u); break;
    case FigureProp::Scroll:
    case FigureProp::Balls: break;
    // --- t8f ---
    case FigureProp::Sword:
    case FigureProp::Bow:
    case FigureProp::Crossbow:
    case FigureProp::Musket:
        Weapon(handL, handR);
        break;
        // --- end of t8f ---
    }
    if (m_pose.scroll >= 0) {
        // Rolled up between the hands, or held open: a sheet hanging from the upper roll.
        const uint32_t paper = 0xFFF2E8C8u;
        Cone(handL + V3{0, 0.3, 0.2}, 0.6, handR + V3{0, 0.3, 0.2}, 0.6, paper);
        if (m_pose.scroll > 0) {
            const double h = 3.2 * m_pose.scroll;
            const V3 mid = (handL + handR) * 0.5 + V3{0, 0.5, 0.2 - h / 2};
            Box(mid, {std::max(1.0, std::fabs(handR.x - handL.x) / 2 - 0.2), 0.2, h / 2}, paper);
            Cone(handL + V3{0, 0.5, 0.2 - h}, 0.5, handR + V3{0, 0.5, 0.2 - h}, 0.5, 0xFFD8C8A0u);
        }
    }
    if (m_look.prop == FigureProp::Balls) {
        const uint32_t colours[3] = {0xFFE03028u, 0xFFF0D020u, 0xFF3060E0u};
        for (int i = 0; i < 3; ++i) {
            const double a = 2 * kPi * (m_pose.balls + i / 3.0);
            const V3 at = Upper({2.6 * std::cos(a), 3.0, m_hip + 8.3 + 3.4 * std::sin(a)});
            Ellipsoid(at, {0.85, 0.85, 0.85}, colours[i]).flat = true;
        }
    }
}

void Body::Build() {
    const FigureLook& l = m_look;
    const FigurePose& p = m_pose;
    m_hip = 8.0 - p.hipDrop + p.lift;
    m_lean = Rad(p.lean);
    m_pelvis = {0, 0, m_hip};
    m_neck = Upper({0, 0, m_hip + 5.1});
    m_headR = 2.3 * l.headSize;
    m_head = Upper({0, 0.15, m_hip + 5.6 + m_headR * 0.8});

    Leg(-1, p.legL);
    Leg(1, p.legR);
    // Torso, belt and robe.
    // The primitives live in a vector: no reference is kept past the next one added.
    const auto robe2 = l.robe2 ? l.robe2 : l.robe;
    Prim& torso = Cone(m_pelvis + V3{0, 0, 0.4}, 2.15, m_neck + V3{0, 0, -0.6}, 2.45, l.robe);
    torso.ys = 0.85;
    torso.colour2 = robe2;
    torso.patches = l.patches;
    if (l.trim) {
        Prim& belt = Cone(Upper({0, 0, m_hip + 0.9}), 2.3, Upper({0, 0, m_hip + 1.3}), 2.3, l.trim);
        belt.ys = 0.76;
    }
    const double hem = p.sitting ? 0.3 : l.robeBottom + p.lift;
    if (hem < m_hip + 0.5) {
        const double width = p.sitting ? l.robeWidth + 0.9 : l.robeWidth;
        Prim& skirt = Cone(Upper({0, 0, m_hip + 1.2}), 2.2, {0, p.sitting ? 1.6 : 0.0, hem}, width, l.robe);
        skirt.ys = 0.9;
        skirt.colour2 = robe2;
        skirt.patches = l.patches;
    }
    if (l.collar)
        Cone(m_neck + V3{0, 0, -0.9}, 2.75, m_neck + V3{0, 0, 0.1}, 1.5, l.collar).ys = 0.85;
    Cone(m_neck, 0.8, m_head, 0.8, l.skin);
    const V3 handL = Arm(-1, p.armL);
    const V3 handR = Arm(1, p.armR);
    Head();
    Props(handL, handR);
    Fall();
}

// --- t8f ---
void Body::Weapon(V3 handL, V3 handR) {
    const FigureLook& l = m_look;
    const auto unit = [](V3 v) {
        const double n = Len(v);
        return n > 1e-6 ? v * (1.0 / n) : V3{0, 1, 0};
    };
    const V3 forward = UpperDir({0, 1, 0}), up = UpperDir({0, 0, 1}), right = UpperDir({1, 0, 0});
    switch (l.prop) {
    case FigureProp::Sword: {
        // The blade goes on from the right forearm; a round shield on the left forearm.
        const V3 d = unit(handR - m_elbowR);
        Cone(handR - d * 0.9, 0.45, handR + d * 0.2, 0.45, l.wood).flat = true;
        Cone(handR + d * 0.3 - right * 1.1, 0.35, handR + d * 0.3 + right * 1.1, 0.35, l.metal).flat = true;
        Cone(handR + d * 0.4, 0.55, handR + d * 6.6, 0.3, l.metal);
        const V3 at = (handL + m_elbowL) * 0.5 + forward * 0.9 - right * 0.3;
        Ellipsoid(at, {1.9, 0.45, 2.3}, l.hat2);
        Ellipsoid(at + forward * 0.35, {0.6, 0.3, 0.6}, l.metal).flat = true;
        break;
    }
    case FigureProp::Bow: {
        // Upright in the left hand, the tips bent back towards the archer; the string to the
        // right hand as far as it is drawn.
        const V3 top = handL + up * 4.4 - forward * 1.1, bottom = handL - up * 4.4 - forward * 1.1;
        const V3 upperMid = handL + up * 2.4 - forward * 0.1, lowerMid = handL - up * 2.4 - forward * 0.1;
        for (const auto& [a, b] : {std::pair{handL, upperMid}, std::pair{upperMid, top},
                                   std::pair{handL, lowerMid}, std::pair{lowerMid, bottom}})
            Cone(a, 0.6, b, 0.48, l.wood).flat = true;
        const V3 nock = handL - forward * 1.1 + (handR - handL + forward * 1.1) * m_pose.draw;
        Cone(top, 0.18, nock, 0.18, 0xFFE8E0C8u).flat = true;
        Cone(nock, 0.18, bottom, 0.18, 0xFFE8E0C8u).flat = true;
        if (m_pose.draw > 0.5)
            Cone(nock, 0.2, handL + forward * 1.6, 0.2, 0xFFD8C8A0u).flat = true;
        break;
    }
    case FigureProp::Crossbow:
    case FigureProp::Musket: {
        const bool musket = l.prop == FigureProp::Musket;
        const V3 along = m_pose.weaponUp ? unit(up * 1.0 + forward * 0.15) : forward;
        const V3 butt = handR - along * (musket ? 1.6 : 1.2);
        const V3 muzzle = handR + along * (musket ? 9.0 : 5.2);
        Cone(butt, 0.75, handR + along * 1.6, 0.5, l.wood);
        if (musket) {
            Cone(handR + along * 1.2, 0.48, muzzle, 0.4, l.metal).flat = true;
        } else {
            Cone(handR + along * 1.2, 0.45, muzzle, 0.4, l.wood);
            // The prod across the front.
            const V3 prodMid = muzzle - along * 0.4;
            Cone(prodMid - right * 2.6 - along * 0.8, 0.3, prodMid, 0.35, l.metal).flat = true;
            Cone(prodMid, 0.35, prodMid + right * 2.6 - along * 0.8, 0.3, l.metal).flat = true;
        }
        break;
    }
    default: break;
    }
}

// Tips every part backwards about the feet and lifts the body onto the ground as it lies.
void Body::Fall() {
    if (m_pose.fall == 0)
        return;
    const double angle = -Rad(m_pose.fall);
    const double rise = 2.2 * std::sin(Rad(std::min(m_pose.fall, 90.0)));
    const auto move = [&](V3 v) { return Bend(v, angle) + V3{0, 0, rise}; };
    for (Prim& p : m_prims) {
        p.a = move(p.a);
        p.b = move(p.b);
        for (int i = 0; i < p.planeCount; ++i) {
            p.planes[i].n = Bend(p.planes[i].n, angle);
            p.planes[i].q = move(p.planes[i].q);
        }
        if (p.kind != Prim::Cone && m_pose.fall > 45)
            std::swap(p.r.y, p.r.z);
    }
}
// --- end of t8f ---

// Whether a patch of a ragged robe lies at a point of the body.
bool OnPatch(V3 q) {
    const int u = int(std::floor((q.x + 12) / 1.7)), v = int(std::floor(q.z / 2.1));
    return ((u * 7 + v * 5) % 6) == 0;
}

struct Hit {
    bool found = false;
    uint32_t colour = 0;
    double depth = 0;
};

// A primitive's bounding sphere, for skipping it on lines of sight that pass it by.
struct Bound {
    V3 centre;
    double radius = 0;
};
Bound BoundOf(const Prim& p) {
    switch (p.kind) {
    case Prim::Cone: return {(p.a + p.b) * 0.5, Len(p.b - p.a) / 2 + std::max(p.ra, p.rb)};
    case Prim::Ellipsoid: return {p.a, std::max({p.r.x, p.r.y, p.r.z})};
    case Prim::Box: return {p.a, Len(p.r)};
    }
    return {};
}

class Scene {
public:
    Scene(const Body& body, uint8_t direction) : m_prims(body.Prims()) {
        const double angle = direction * 2 * kPi / 256.0;
        m_forward = {std::sin(angle), std::cos(angle), 0};
        m_right = {std::cos(angle), -std::sin(angle), 0};
        for (const Prim& p : m_prims) {
            Bound b = BoundOf(p);
            b.centre = World(b.centre);
            m_bounds.push_back(b);
        }
    }

    // The line of sight through the screen point (x right, y down, from the feet).
    Hit Trace(double sx, double sy) const {
        const V3 dir{0, kCos, -kSin};
        const V3 origin{sx, -sy * kSin, -sy * kCos};
        // Only the primitives whose bounds the line meets, and only where it meets them.
        size_t near[64];
        size_t count = 0;
        double t = 1e9, end = -1e9;
        for (size_t i = 0; i < m_bounds.size() && count < 64; ++i) {
            const V3 oc = origin - m_bounds[i].centre;
            const double b = Dot(oc, dir);
            const double c = Dot(oc, oc) - (m_bounds[i].radius + 0.1) * (m_bounds[i].radius + 0.1);
            if (b * b - c <= 0)
                continue;
            near[count++] = i;
            t = std::min(t, -b - std::sqrt(b * b - c));
            end = std::max(end, -b + std::sqrt(b * b - c));
        }
        for (int step = 0; step < 120 && t < end; ++step) {
            const V3 q = Local(origin + dir * t);
            double d = 1e9;
            size_t index = 0;
            for (size_t k = 0; k < count; ++k) {
                const double e = Distance(m_prims[near[k]], q);
                if (e < d) {
                    d = e;
                    index = near[k];
                }
            }
            if (d < 0.02)
                return Colour(q, index, t);
            t += std::max(d * 0.9, 0.02);
        }
        return {};
    }

private:
    V3 Local(V3 w) const { return {Dot(w, m_right), Dot(w, m_forward), w.z}; }
    V3 World(V3 l) const { return m_right * l.x + m_forward * l.y + V3{0, 0, l.z}; }
    Hit Colour(V3 q, size_t index, double t) const {
        const Prim& p = m_prims[index];
        uint32_t colour = q.x > 0.0 ? p.colour2 : p.colour;
        if (p.patches && OnPatch(q))
            colour = p.patches;
        if (!p.flat) {
            // The surface's way, from the change of the primitive's distance around the point.
            const double h = 0.05;
            const V3 n = World({Distance(p, q + V3{h, 0, 0}) - Distance(p, q - V3{h, 0, 0}),
                                Distance(p, q + V3{0, h, 0}) - Distance(p, q - V3{0, h, 0}),
                                Distance(p, q + V3{0, 0, h}) - Distance(p, q - V3{0, 0, h})});
            const V3 light{-0.45, -0.55, 0.70};
            const double len = Len(n);
            if (len > 0 && Dot(n, light) / (len * Len(light)) < 0.12)
                colour = Shade(colour, 70);
        }
        return {true, colour, t};
    }

    const std::vector<Prim>& m_prims;
    std::vector<Bound> m_bounds;
    V3 m_forward, m_right;
};

}  // namespace

FigurePicture DrawFigure(const FigureLook& look, const FigurePose& pose, uint8_t direction) {
    // Built at full size and scaled through the screen point, so that a child is the same body.
    const Body body(look, pose);
    const Scene scene(body, direction);
    const double k = look.scale * kBodySize;
    // --- t8f ---
    const int kLeft = look.large ? -26 : -12, kTop = look.large ? -40 : -30;
    const int kW = look.large ? 52 : 24, kH = look.large ? 48 : 34;
    // --- end of t8f ---
    Canvas32 full(kW + 2, kH + 2, 0);
    std::vector<double> depth(size_t(kW + 2) * size_t(kH + 2), 1e9);
    int minX = kW, minY = kH, maxX = -1, maxY = -1;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Sub-samples of the pixel; the colour met most often wins, the nearest on a tie.
            uint32_t colours[kSamples * kSamples];
            double depths[kSamples * kSamples];
            int hits = 0;
            for (int j = 0; j < kSamples; ++j)
                for (int i = 0; i < kSamples; ++i) {
                    const double sx = kLeft + x + (i + 0.5) / kSamples;
                    const double sy = kTop + y + (j + 0.5) / kSamples;
                    const Hit h = scene.Trace(sx / k, sy / k);
                    if (h.found) {
                        colours[hits] = h.colour;
                        depths[hits++] = h.depth;
                    }
                }
            if (hits * 2 < kSamples * kSamples)
                continue;
            uint32_t chosen = 0;
            int chosenCount = 0;
            double chosenDepth = 1e9;
            for (int a = 0; a < hits; ++a) {
                int count = 0;
                double nearest = 1e9;
                for (int b = 0; b < hits; ++b)
                    if (colours[b] == colours[a]) {
                        ++count;
                        nearest = std::min(nearest, depths[b]);
                    }
                if (count > chosenCount || (count == chosenCount && nearest < chosenDepth)) {
                    chosen = colours[a];
                    chosenCount = count;
                    chosenDepth = nearest;
                }
            }
            full.Plot(x + 1, y + 1, chosen);
            depth[size_t(y + 1) * size_t(kW + 2) + size_t(x + 1)] = chosenDepth;
            minX = std::min(minX, x + 1);
            minY = std::min(minY, y + 1);
            maxX = std::max(maxX, x + 1);
            maxY = std::max(maxY, y + 1);
        }
    FigurePicture out;
    if (maxX < 0)
        return out;
    // Inner contours: a pixel lying well behind its upper or left neighbour (an arm before the
    // body, the head over the shoulders) takes the outline's colour, so the parts stay apart.
    Canvas32 lined = full;
    for (int y = 1; y <= kH; ++y)
        for (int x = 1; x <= kW; ++x) {
            const double here = depth[size_t(y) * size_t(kW + 2) + size_t(x)];
            if (here >= 1e9)
                continue;
            for (const auto& [nx, ny] : {std::pair{x - 1, y}, std::pair{x + 1, y}, std::pair{x, y - 1}})
                if (here - depth[size_t(ny) * size_t(kW + 2) + size_t(nx)] > kContourDepth) {
                    lined.Plot(x, y, Shade(full.Get(x, y), 45));
                    break;
                }
        }
    full = lined;
    Outline(full, kOutline);
    --minX;
    --minY;
    ++maxX;
    ++maxY;
    // Every frame ends the same rows below the feet, so that a figure links into the same cell
    // whichever foot is forward.
    maxY = std::max(maxY, 1 - kTop + kFigureFeetRows - 1);
    out.picture = Canvas32(maxX - minX + 1, maxY - minY + 1, 0);
    for (int y = minY; y <= maxY; ++y)
        for (int x = minX; x <= maxX; ++x)
            out.picture.Plot(x - minX, y - minY, full.Get(x, y));
    // The feet's point (screen 0, 0) lies at the corner of pixel (1 - kLeft, 1 - kTop).
    out.anchorX = 1 - kLeft - minX;
    out.anchorY = 1 - kTop - minY;
    return out;
}

FigureShadow DrawFigureShadow(double scale) {
    // An ellipse on the ground, a little to the right and back, away from the light.
    const double rx = 4.6 * scale, ry = 2.3 * scale;
    const int w = int(std::ceil(rx * 2)) + 1, h = int(std::ceil(ry * 2)) + 1;
    FigureShadow s;
    s.picture = Canvas32(w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double u = (x + 0.5 - w / 2.0) / rx, v = (y + 0.5 - h / 2.0) / ry;
            if (u * u + v * v <= 1.0)
                s.picture.Plot(x, y, 0x5A101820u);
        }
    s.dx = -w / 2 + 1;
    s.dy = -h / 2 - 1;
    return s;
}

FigurePose BlendPose(const FigurePose& a, const FigurePose& b, double t) {
    const auto mix = [t](double x, double y) { return x + (y - x) * t; };
    const auto arm = [&](const FigureArm& x, const FigureArm& y) {
        return FigureArm{mix(x.pitch, y.pitch), mix(x.spread, y.spread), mix(x.elbow, y.elbow)};
    };
    const auto leg = [&](const FigureLeg& x, const FigureLeg& y) {
        return FigureLeg{mix(x.pitch, y.pitch), mix(x.knee, y.knee)};
    };
    FigurePose p = t < 0.5 ? a : b;
    p.legL = leg(a.legL, b.legL);
    p.legR = leg(a.legR, b.legR);
    p.armL = arm(a.armL, b.armL);
    p.armR = arm(a.armR, b.armR);
    p.hipDrop = mix(a.hipDrop, b.hipDrop);
    p.lift = mix(a.lift, b.lift);
    p.lean = mix(a.lean, b.lean);
    p.headYaw = mix(a.headYaw, b.headYaw);
    p.headNod = mix(a.headNod, b.headNod);
    p.bell = mix(a.bell, b.bell);
    if (a.scroll >= 0 && b.scroll >= 0)
        p.scroll = mix(a.scroll, b.scroll);
    p.balls = mix(a.balls, b.balls);
    // --- t8f ---
    p.fall = mix(a.fall, b.fall);
    p.draw = mix(a.draw, b.draw);
    // --- end of t8f ---
    return p;
}
