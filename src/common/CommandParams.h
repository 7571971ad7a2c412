#pragma once
// Reading the parameter words of a command: px.lo and px.hi are the low and high 16-bit
// halves of a word, its bytes count from the lowest.
#include <cstdint>

inline uint16_t Lo16(uint32_t p) { return static_cast<uint16_t>(p); }
inline uint16_t Hi16(uint32_t p) { return static_cast<uint16_t>(p >> 16); }
inline uint8_t Byte(uint32_t p, int k) { return static_cast<uint8_t>(p >> (8 * k)); }
// A parameter word read as a signed amount.
inline int32_t Signed(uint32_t p) { return static_cast<int32_t>(p); }
// A word of four bytes, the first the lowest.
inline uint32_t Bytes4(uint32_t b0, uint32_t b1, uint32_t b2, uint32_t b3) {
    return (b0 & 0xFF) | ((b1 & 0xFF) << 8) | ((b2 & 0xFF) << 16) | ((b3 & 0xFF) << 24);
}
