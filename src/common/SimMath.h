#pragma once
// Square roots and powers of the simulation. Every formula of the world that takes a root or
// a power goes through these, so all machines of a network game compute them alike: the
// arithmetic is IEEE double (correctly rounded sqrt, SSE2, no contraction). Double keeps the
// truncated roots exact for every 32-bit argument, which single precision does not.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

// sqrt in double precision.
inline double SimSqrt(double x) { return std::sqrt(x); }

// trunc(sqrt(x)) for an integer argument; 0 for x <= 0.
inline int32_t SimSqrtTrunc(int64_t x) {
    if (x <= 0)
        return 0;
    return static_cast<int32_t>(std::sqrt(static_cast<double>(x)));
}

// pow in double precision.
inline double SimPow(double base, double exponent) { return std::pow(base, exponent); }

// A 64-bit figure held at the ends of the 32-bit range.
inline int32_t SimClamp32(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
