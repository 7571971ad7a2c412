#pragma once
// The world record: clock, date and the stores of the economy.
// (Grows into the full record with its pools and save section.)
#include <cstdint>

class CWorld {
public:
    uint32_t GetTick() const { return m_tick; }
    uint16_t GetTraderCount() const { return m_traderCount; }
    // Advances the clock one tick at a time up to the target tick; with a non-zero guard
    // only while the session's speed mode equals the guard.
    void Tick(uint32_t target, uint32_t guard);
    // Clears the given flag bits of every trader, from the last trader down to index 0.
    void ClearTraderFlagBits(uint32_t mask);

    uint32_t m_tick = 0;
    uint16_t m_traderCount = 0;
};

extern CWorld g_World;
