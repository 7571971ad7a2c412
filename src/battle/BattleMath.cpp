/*
 * Computes the battle's geometry and weapon ratings in integers only, from small lookup tables.
 * Sin unfolds a quarter-turn table to the full circle, and HeadingFromVector goes the other way,
 * from a vector to a heading. Intersect and IsCloseRangeArmament widen to 64 bits and compare
 * products instead of fractions, which avoids rounding in their decisions.
 */
#include "battle/BattleMath.h"

#include "fleet/Ship.h"

namespace battle {

// Both ends are stored, so mirrored lookups such as 128 - heading can reach index 64, exactly 1.0.
const int32_t kSine[65] = {0,     1608,  3216,  4821,  6424,  8022,  9616,  11204, 12785, 14359, 15924,
                           17479, 19024, 20557, 22078, 23586, 25080, 26558, 28020, 29466, 30893, 32303,
                           33692, 35062, 36410, 37736, 39040, 40320, 41576, 42806, 44011, 45190, 46341,
                           47464, 48559, 49624, 50660, 51665, 52639, 53581, 54491, 55368, 56212, 57022,
                           57798, 58538, 59244, 59914, 60547, 61145, 61705, 62228, 62714, 63162, 63572,
                           63944, 64277, 64571, 64827, 65043, 65220, 65358, 65457, 65516, 65536};

const uint8_t kArcTangent[65] = {0,  1,  1,  2,  3,  3,  4,  4,  5,  6,  6,  7,  8,  8,  9,  9,  10,
                                 11, 11, 12, 12, 13, 13, 14, 15, 15, 16, 16, 17, 17, 18, 18, 19, 19,
                                 20, 20, 21, 21, 22, 22, 23, 23, 24, 24, 25, 25, 25, 26, 26, 27, 27,
                                 27, 28, 28, 29, 29, 29, 30, 30, 30, 31, 31, 31, 32, 32};

const int32_t kHullHalfSize[4] = {55, 66, 70, 84};

const WeaponType kWeaponTypes[kWeaponTypeCount] = {
    {60, 32, 480, 9},  {80, 32, 160, 10}, {60, 77, 480, 22},
    {80, 77, 160, 24}, {90, 96, 120, 30}, {90, 58, 120, 18},
};

// Mirrors or negates by quadrant: 96 reads entry 32 and gives 46341, 160 gives -46341.
int32_t Sin(uint8_t heading) {
    if (heading <= 64)
        return kSine[heading];
    if (heading <= 128)
        return kSine[128 - heading];
    if (heading <= 192)
        return -kSine[heading - 128];
    return -kSine[256 - heading];
}

uint8_t HeadingFromVector(int32_t dx, int32_t dy) {
    // Keeps dx * 65536 within 32 bits. Halving both parts keeps the direction, and a dy that
    // shrinks to 0 is caught below.
    while (dx < -32767 || dx > 32767) {
        dx /= 2;
        dy /= 2;
    }
    if (dy == 0)
        return dx <= 0 ? 192 : 64;
    const int32_t r = dx * 65536 / dy;
    const int32_t m = r < 0 ? -r : r;
    // Slopes up to 1 are rounded to 64ths for the table; steeper ones look up the reciprocal and
    // subtract from 64. For (20, 10) that is 64 - 19 = 45, giving heading 83.
    int32_t a = m <= 65536 ? kArcTangent[(m + 512) >> 10] : 64 - kArcTangent[((1 << 30) / m + 128) >> 8];
    if (r < 0)
        a = -a;
    return static_cast<uint8_t>(dy < 0 ? -a : 128 - a);
}

uint32_t IntSqrt(uint64_t v) {
    uint64_t root = 0;
    uint64_t bit = uint64_t{1} << 62;
    // Finds the largest power of four not above v; for v = 0 it ends at 0 and the root is 0.
    while (bit > v)
        bit >>= 2;
    while (bit != 0) {
        // Settles one binary digit of the root per pass. For v = 10, bit 4 leaves 6 with root 4,
        // then bit 1 leaves 1 with root 3.
        if (v >= root + bit) {
            v -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
        bit >>= 2;
    }
    return static_cast<uint32_t>(root);
}

bool IsCloseRangeArmament(const CShip& ship) {
    int64_t e = 0;
    int64_t d = 0;
    for (uint8_t kind : ship.m_weaponSlots) {
        if (kind >= kWeaponTypeCount)
            continue;
        const WeaponType& w = kWeaponTypes[kind];
        const int64_t g = int64_t{w.rangeWeight} * w.damage;
        e += g;
        // Subtracts the damage lost at distance 480. Weapon 4 keeps 2880 of 8640, below the
        // 301/605 limit, so it counts as close range; weapon 1 keeps half and does not.
        d += g - g * 480 / (6 * w.reach);
    }
    return d * 605 < e * 301;
}

bool Intersect(PlanePoint p1, PlanePoint p2, PlanePoint q1, PlanePoint q2, PlanePoint& at) {
    const int64_t rx = p2.x - p1.x, ry = p2.y - p1.y;
    const int64_t sx = q2.x - q1.x, sy = q2.y - q1.y;
    const int64_t d = Cross(rx, ry, sx, sy);
    // Also rejects overlapping segments on one line.
    if (d == 0)
        return false;
    const int64_t qx = q1.x - p1.x, qy = q1.y - p1.y;
    int64_t t = Cross(qx, qy, sx, sy);
    int64_t u = Cross(qx, qy, rx, ry);
    // Makes the divisor positive, so that t and u can be tested against 0..n without dividing.
    if (d < 0) {
        t = -t;
        u = -u;
    }
    const int64_t n = d < 0 ? -d : d;
    if (t < 0 || t > n || u < 0 || u > n)
        return false;
    at.x = static_cast<int32_t>(p1.x + rx * t / n);
    at.y = static_cast<int32_t>(p1.y + ry * t / n);
    return true;
}

int32_t WholeUnits(int32_t v) {
    // Widened before negating, as the lowest int32 has no positive counterpart. 0x18000 gives 2,
    // and -1 gives -1.
    const int64_t a = v < 0 ? -int64_t{v} : int64_t{v};
    const int64_t units = (a + 0xFFFF) >> 16;
    return static_cast<int32_t>(v < 0 ? -units : units);
}

}  // namespace battle
