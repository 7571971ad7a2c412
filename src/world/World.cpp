#include "world/World.h"

CWorld g_World;

void CWorld::Tick(uint32_t target, uint32_t /*guard*/) {
    while (m_tick < target)
        ++m_tick;
}

void CWorld::ClearTraderFlagBits(uint32_t /*mask*/) {}
