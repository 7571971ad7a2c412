#pragma once
// The game's own pseudo-random generator: a linear congruential generator giving
// 15-bit results (0..32767), as the formulas "rand / 32768 x n" expect. One instance
// drives the simulation (only the machine that posts a command draws; the values
// travel in the command), another the UI, so effects never disturb the simulation.
#include <cstdint>

class CRandom {
public:
    constexpr explicit CRandom(uint32_t seed = 1) : m_state(seed) {}
    void Seed(uint32_t seed) { m_state = seed; }
    uint32_t State() const { return m_state; }
    // Next value in 0..32767.
    int Next() {
        m_state = m_state * 214013u + 2531011u;
        return static_cast<int>((m_state >> 16) & 0x7FFF);
    }
    // trunc(rand / 32768 * n) for n >= 0, computed in integers.
    int Below(int n) { return n <= 0 ? 0 : static_cast<int>((static_cast<int64_t>(Next()) * n) >> 15); }

private:
    uint32_t m_state;
};

extern CRandom g_SimRandom;  // simulation draws (host or local machine only)
extern CRandom g_UiRandom;   // effects, sounds, anything not part of the world state
