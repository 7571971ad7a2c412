#include "world/Town.h"

CTown g_Towns[kTownCount];

void CTown::Reset(uint8_t index) {
    CTown fresh;
    *this = fresh;
    m_goods.Clear();
    m_index = index;
    for (int type = 0; type < kWorkforceTypeCount; ++type) {
        CBusiness& b = m_businesses[type];
        b = CBusiness();
        b.m_type = static_cast<uint8_t>(type);
        b.m_town = index;
        b.m_next = 0;
    }
}

void CTown::RecountPopulation() {
    m_population = 0;
    for (int32_t c : m_citizens) m_population += c;
}

// Filled in with the town's daily economy.
void CTown::DailyUpdate(uint16_t /*dayOfYear*/) {}
