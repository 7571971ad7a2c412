#include "SoldierPoses.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The frame a shot leaves after, counted from its phase's first frame: the bow's full draw, the
// crossbow's and musket's steady aim.
constexpr uint32_t kBowShotFrame = 2;
constexpr uint32_t kGunShotFrame = 1;

// How a kind holds its weapon: loosely while walking, shouldered on the march, at the ready.
struct Holds {
    FigureArm carryL, carryR;  // walking (the free arm swings)
    bool swingL = true, swingR = false;
    FigureArm marchL, marchR;
    bool marchUp = false;
    FigureArm readyL, readyR;
    double readyDraw = 0;
};

Holds HoldsOf(uint32_t type) {
    Holds h;
    switch (type) {
    case kFigureSwordsman:
        h.carryL = {35, 4, 55};
        h.carryR = {15, 8, 45};
        h.swingL = false;
        h.swingR = true;
        h.marchL = {35, 4, 55};
        h.marchR = {40, 10, 80};
        h.readyL = {60, 0, 35};
        h.readyR = {55, 12, 60};
        break;
    case kFigureArcher:
        // The bow hangs clear of the robe.
        h.carryL = {12, 30, 20};
        h.carryR = {0, 6, 10};
        h.swingL = false;
        h.swingR = true;
        h.marchL = {25, 26, 40};
        h.marchR = {0, 6, 10};
        h.readyL = {75, 8, 8};
        h.readyR = {70, -8, 40};
        break;
    default:  // crossbow and musket: the same grip
        h.carryL = {0, 6, 10};
        h.carryR = {20, 8, 70};
        h.marchL = {0, 6, 10};
        h.marchR = {25, 10, 85};
        h.swingR = false;
        h.marchUp = true;
        h.readyL = {80, -6, 10};
        h.readyR = {55, 6, 45};
        break;
    }
    return h;
}

FigurePose With(FigureArm l, FigureArm r, bool up = false) {
    FigurePose p;
    p.armL = l;
    p.armR = r;
    p.weaponUp = up;
    return p;
}

// A step cycle of n frames over a base pose; the arms marked swing against the legs.
std::vector<FigurePose> Steps(const FigurePose& base, int n, double swing, double knee, double lean,
                              bool swingL, bool swingR, double arms) {
    std::vector<FigurePose> frames;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * kPi * i / n, s = std::sin(a), c = std::cos(a);
        FigurePose p = base;
        p.legL = {swing * s, knee * std::max(0.0, c)};
        p.legR = {-swing * s, knee * std::max(0.0, -c)};
        if (swingL)
            p.armL.pitch = base.armL.pitch - arms * s;
        if (swingR)
            p.armR.pitch = base.armR.pitch + arms * s;
        p.lean = lean;
        p.hipDrop = 0.35 * std::fabs(s);
        frames.push_back(p);
    }
    return frames;
}

std::vector<FigurePose> Blend(const FigurePose& a, const FigurePose& b, int n) {
    std::vector<FigurePose> frames;
    for (int i = 0; i < n; ++i)
        frames.push_back(BlendPose(a, b, n == 1 ? 1.0 : double(i + 1) / n));
    return frames;
}

// Breathing on the spot: the head turns a little.
std::vector<FigurePose> Breathe(const FigurePose& base) {
    FigurePose a = base, b = base;
    a.headYaw = 8;
    b.headYaw = -8;
    b.headNod = 4;
    return {a, b};
}

// Falls backwards and lies still.
std::vector<FigurePose> Die(const FigurePose& base) {
    std::vector<FigurePose> frames;
    for (double fall : {20.0, 50.0, 78.0, 90.0}) {
        FigurePose p = base;
        p.fall = fall;
        p.armL = {40 + fall, 30, 20};
        p.armR = {40 + fall, 30, 20};
        p.legL = {fall * 0.2, fall * 0.3};
        p.legR = {-fall * 0.1, 0};
        p.headNod = -fall * 0.2;
        frames.push_back(p);
    }
    return frames;
}

// The swordsman's strikes: from overhead down (15), a sweep across (20), a thrust (16).
std::vector<FigurePose> Strike(const Holds& h, int style) {
    std::vector<FigurePose> frames;
    const FigurePose ready = With(h.readyL, h.readyR);
    const double pitch[3][5] = {{110, 160, 120, 60, 45}, {80, 95, 90, 85, 60}, {60, 75, 95, 95, 60}};
    const double spread[3][5] = {{10, 10, 6, 4, 8}, {40, 55, 10, -30, 10}, {10, 8, 0, 0, 8}};
    const double elbow[3][5] = {{40, 15, 10, 10, 40}, {20, 10, 0, 0, 40}, {80, 40, 0, 0, 50}};
    for (int i = 0; i < 5; ++i) {
        FigurePose p = ready;
        p.armR = {pitch[style][i], spread[style][i], elbow[style][i]};
        p.lean = (i == 2 || i == 3) ? 12 : 4;
        p.legL = {18, 10};
        p.legR = {-12, 0};
        frames.push_back(p);
    }
    return frames;
}

// An archer's shot: nocks, draws, holds at full draw, looses, lowers the string hand. High
// (far) or level (near).
std::vector<FigurePose> BowShot(const Holds& h, bool far) {
    std::vector<FigurePose> frames;
    const double lift = far ? 28 : 0;
    for (double draw : {0.15, 0.6, 1.0, 0.0, 0.0}) {
        FigurePose p = With({h.readyL.pitch + lift, h.readyL.spread, h.readyL.elbow},
                            {h.readyR.pitch + lift * 0.8, -10 - 18 * draw, 40 + 70 * draw});
        p.draw = draw;
        p.lean = far ? -6 : 2;
        p.headNod = far ? -12 : 0;
        p.legL = {14, 8};
        p.legR = {-10, 0};
        frames.push_back(p);
    }
    frames.back().armR = {40, 10, 30};
    return frames;
}

// A crossbow or musket shot: raises and aims, holds, recoils, lowers to reload, reloads and
// brings the weapon up again. Aimed high (far) or level (near).
std::vector<FigurePose> GunShot(const Holds& h, bool far, bool musket) {
    std::vector<FigurePose> frames;
    const double lift = far ? 18 : 0;
    FigurePose aim = With({h.readyL.pitch + lift, h.readyL.spread, h.readyL.elbow},
                          {h.readyR.pitch + lift, h.readyR.spread, h.readyR.elbow});
    aim.legL = {14, 8};
    aim.legR = {-10, 0};
    aim.headNod = far ? -6 : 4;
    FigurePose raise = aim;
    raise.armL.pitch -= 20;
    raise.armR.pitch -= 15;
    FigurePose recoil = aim;
    recoil.armL.pitch += 12;
    recoil.armR.pitch += 10;
    recoil.lean = -8;
    FigurePose lowered = With({20, 6, 50}, {25, 8, 60}, true);
    lowered.legL = aim.legL;
    lowered.legR = aim.legR;
    lowered.lean = 10;
    FigurePose reload = lowered;
    reload.armR = musket ? FigureArm{150, 10, 10} : FigureArm{30, 14, 95};
    reload.headNod = 10;
    return {raise, aim, recoil, lowered, reload, raise};
}

}  // namespace

bool IsSoldierFigure(uint32_t type) { return type >= kFigureSwordsman && type <= kFigureMusketeer; }

std::vector<FigurePhaseArt> SoldierPhases(uint32_t type) {
    if (!IsSoldierFigure(type))
        return {};
    const Holds h = HoldsOf(type);
    const FigurePose carry = With(h.carryL, h.carryR);
    const FigurePose march = With(h.marchL, h.marchR, h.marchUp);
    const FigurePose ready = With(h.readyL, h.readyR);
    FigurePose nearReady = ready;
    nearReady.legL = {14, 8};
    nearReady.legR = {-10, 0};
    nearReady.lean = 6;
    const bool sword = type == kFigureSwordsman;
    const bool musket = type == kFigureMusketeer;
    std::vector<FigurePhaseArt> phases = {
        {2, Steps(carry, 4, 24, 35, 2, h.swingL, h.swingR, 18)},
        {4, {carry}},
        {5, Breathe(carry)},
        {11, Steps(ready, 4, 38, 70, 12, false, false, 0)},
        {12, Blend(carry, ready, 3)},
        {13, Breathe(ready)},
        {14, Blend(ready, nearReady, 2)},
        {15, sword                   ? Strike(h, 0)
             : type == kFigureArcher ? BowShot(h, true)
                                     : GunShot(h, true, musket)},
        {16, sword                   ? Strike(h, 2)
             : type == kFigureArcher ? BowShot(h, false)
                                     : GunShot(h, false, musket)},
        {17, Die(carry)},
        {18, Blend(ready, carry, 2)},
        {19, Steps(march, 4, 28, 30, 0, true, false, 14)},
    };
    // The swordsman alternates two strikes; a shooter's volleys all come from 15 and 16.
    if (sword)
        phases.push_back({20, Strike(h, 1)});
    return phases;
}

std::vector<uint8_t> SoldierActions(uint32_t type) {
    if (!IsSoldierFigure(type))
        return {};
    // Walk, run, march, stand, stand ready, the fights, the held and played-once poses.
    std::vector<uint8_t> actions = {2,   5,   11,  13,  15,  16,  19,  140, 142, 145,
                                    146, 164, 172, 174, 177, 178, 204, 206, 236, 238};
    if (type == kFigureSwordsman)
        actions.push_back(20);
    return actions;
}

std::vector<uint32_t> SoldierParamBlock(uint32_t type, uint32_t sideCode, uint32_t aimSteps) {
    if (type == kFigureSwordsman)
        return {sideCode};
    const uint32_t shot = type == kFigureArcher ? kBowShotFrame : kGunShotFrame;
    uint32_t first = 0, far = 0, nearShot = 0;
    for (const FigurePhaseArt& p : SoldierPhases(type)) {
        if (p.code == 15)
            far = first + shot;
        if (p.code == 16)
            nearShot = first + shot;
        first += uint32_t(p.frames.size());
    }
    return {sideCode, far, nearShot, std::max<uint32_t>(aimSteps, 1)};
}
