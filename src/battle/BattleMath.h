#pragma once
// The fixed tables and integer helpers every part of a battle shares: sine and arctangent by
// heading (256 steps per turn, 0 up, 64 right), bearings from vectors, the one integer square
// root, hull half-sizes and the six ship weapons' battle values. No floating point: every
// machine of a network game computes a battle alike.
#include <cstdint>

class CShip;

namespace battle {

// The battle plane: 4216 x 3740 units, centre (2108, 1870).
constexpr int32_t kPlaneWidth = 4216;
constexpr int32_t kPlaneHeight = 3740;
constexpr int32_t kPlaneCentreX = 2108;
constexpr int32_t kPlaneCentreY = 1870;

// round(65536 sin(i pi / 128)) for i = 0..64, a quarter turn.
extern const int32_t kSine[65];
// round(atan(i / 64) x 128 / pi) for i = 0..64.
extern const uint8_t kArcTangent[65];
// Half the side of a ship's hull box by ship class.
extern const int32_t kHullHalfSize[4];

// sin and cos of a heading as 16.16 values.
int32_t Sin(uint8_t heading);
inline int32_t Cos(uint8_t heading) { return Sin(static_cast<uint8_t>(heading + 64)); }

// The heading (256 steps) of the vector (dx, dy); y grows downwards.
uint8_t HeadingFromVector(int32_t dx, int32_t dy);

// floor(sqrt(v)), exact for every argument.
uint32_t IntSqrt(uint64_t v);

// A point of the battle plane.
struct PlanePoint {
    int32_t x;
    int32_t y;
};
inline int64_t Cross(int64_t ax, int64_t ay, int64_t bx, int64_t by) { return ax * by - ay * bx; }
// The crossing point of segments p1-p2 and q1-q2 (ends included); false when they do not
// cross or run parallel.
bool Intersect(PlanePoint p1, PlanePoint p2, PlanePoint q1, PlanePoint q2, PlanePoint& at);
// A whole-unit step of a 16.16 velocity, rounded away from zero.
int32_t WholeUnits(int32_t v);

// A heading difference folded to 0..128.
inline int32_t FoldAngle(uint8_t difference) { return difference > 128 ? 256 - difference : difference; }

// Battle values of the ship weapons 0..5: how much of the damage is lost with range, the
// damage, the reach (a weapon adds nothing beyond 6 x reach) and the weapon strength.
struct WeaponType {
    int32_t rangeWeight;
    int32_t damage;
    int32_t reach;
    int32_t strength;
};
constexpr int kWeaponTypeCount = 6;
extern const WeaponType kWeaponTypes[kWeaponTypeCount];

// Whether the ship's armament does most of its damage at short range.
bool IsCloseRangeArmament(const CShip& ship);

}  // namespace battle
