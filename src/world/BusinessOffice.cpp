// The record side of an office's businesses: set-up from the building counts, capacities,
// worker requests and the daily wages. Hiring, dismissal and production by workforce type
// belong to the businesses' workers and production.
#include <cmath>

#include "world/Business.h"
#include "world/Kontor.h"
#include "world/LabourRequestList.h"
#include "world/Town.h"
#include "world/World.h"

namespace {
constexpr int32_t kWorkersPerBuilding[kWorkforceTypeCount] = {50, 25, 30, 30, 30, 30, 30, 30, 30, 30, 30,
                                                              30, 30, 30, 30, 30, 30, 5,  5,  15, 30};

// The town's base productivity of the type, raised for larger businesses.
uint32_t OfficeProductivity(uint8_t town, uint8_t type, uint16_t buildings) {
    // In a town's own business m_next holds the base productivity read here, whereas Init sets it
    // to kNone16 in an office's business. The thresholds run from the highest down so that the
    // first match is the largest bonus; the percentages round down, so 33 with three buildings
    // gives 34.
    uint32_t p = g_Towns[town % kTownCount].m_businesses[type].m_next;
    if (buildings >= 9)
        return p * 115 / 100;
    if (buildings >= 6)
        return p * 11 / 10;
    if (buildings >= 3)
        return p * 105 / 100;
    return p;
}

// Stops at 65535 instead of wrapping: 1311 buildings of 50 workers would be 65550.
uint16_t Capacity(int type, uint32_t buildings) {
    uint32_t c = buildings * static_cast<uint32_t>(GetWorkersPerBuilding(type));
    return static_cast<uint16_t>(c > 0xFFFF ? 0xFFFF : c);
}
}  // namespace

// An unknown type gets 30, so callers can divide by the result.
int32_t GetWorkersPerBuilding(int type) {
    return type >= 0 && type < kWorkforceTypeCount ? kWorkersPerBuilding[type] : 30;
}

// Sets only the finished capacity; the total and favoured ones keep their defaults until
// SetCapacities.
uint16_t CBusiness::Init(uint8_t town, uint8_t type, uint16_t buildings) {
    *this = CBusiness();
    m_level = 1.0f;
    m_type = static_cast<uint8_t>(type < kWorkforceTypeCount ? type : 0);
    m_town = static_cast<uint8_t>(town % kTownCount);
    m_next = kNone16;
    m_productivity = OfficeProductivity(m_town, m_type, buildings);
    m_finishedCapacity = Capacity(m_type, buildings);
    return m_finishedCapacity;
}

void CBusiness::SetBuildingCount(uint16_t buildings) {
    if (m_type >= kWorkforceTypeCount)
        return;
    m_productivity = OfficeProductivity(m_town, m_type, buildings);
    m_finishedCapacity = Capacity(m_type, buildings);
}

void CBusiness::SetCapacities(uint16_t all, uint16_t finished, uint16_t favoured) {
    m_totalCapacity = Capacity(m_type, all);
    m_finishedCapacity = Capacity(m_type, finished);
    m_favouredCapacity = Capacity(m_type, favoured);
}

// Works back from the finished capacity, so a count that Capacity cut off is not recovered: 65535
// / 50 gives 1310.
uint16_t CBusiness::GetBuildingCount() const {
    return static_cast<uint16_t>(m_finishedCapacity / GetWorkersPerBuilding(m_type));
}

void CBusiness::RequestWorkers(uint16_t poolIndex) {
    // Adding 0.4 before truncating rounds up only from a fraction of about 0.6: 25 places at level
    // 0.5 give 12.9, so 12.
    int32_t byLevel =
        static_cast<int32_t>(std::trunc(static_cast<float>(m_finishedCapacity) * m_level + 0.4f));
    int32_t wanted = std::min<int32_t>(m_favouredCapacity, byLevel);
    // The complement makes the key negative (pool index 5 becomes -6), apart from the town
    // businesses, which push their type as the key.
    if (wanted > m_workers)
        g_LabourRequests.Push(static_cast<int16_t>(~poolIndex), wanted - m_workers);
    else if (wanted < m_workers)
        DismissWorkers(m_workers - wanted, false);
}

void CBusiness::PayWages(uint16_t owner, CKontor& office) {
    if (owner >= g_World.GetTraderCount() || m_type >= kWorkforceTypeCount)
        return;
    CTrader& trader = *g_World.GetTrader(owner);
    const bool human = trader.IsHuman();
    int32_t wage = m_workers * GetWorkforceWage(m_type, human) / 3;
    // The fishermen's surcharge in a town with whaling: ten workers cost a human owner 83 more,
    // any other trader 70.
    if (m_type == WF_FISHERMEN && g_Towns[m_town % kTownCount].m_townWord != 0)
        wage += human ? m_workers * 25 / 3 : m_workers * 7;
    trader.BookToAccount(CTrader::ACC_OFFICE_WAGES_WEEK, wage);
    trader.BookToAccount(CTrader::ACC_OFFICE_WAGES_PERIOD, wage);
    office.m_workersToday = static_cast<uint16_t>(office.m_workersToday + m_workers);
    office.m_workerCapacity = static_cast<uint16_t>(office.m_workerCapacity + m_finishedCapacity);
    office.m_weeklyStats[CKontor::STAT_WAGES][0] += wage;
}
