// The town's day. The order of the steps is fixed: each works on what the previous ones left,
// and every machine of a network game runs them alike.
#include "common/GameTime.h"
#include "common/SessionLink.h"
#include "fleet/Fleet.h"
#include "world/LabourRequestList.h"
#include "world/Town.h"
#include "world/TownOffices.h"
#include "world/World.h"

namespace {

constexpr int kServicePayAccount = 18;  // account 19: pay received from towns

// The last office of the town's list becomes its first, so the offices take turns at being
// served first.
void RotateKontorList(CTown& town) {
    CKontor* first = g_World.GetKontor(town.m_firstKontor);
    if (!first || !g_World.GetKontor(first->m_nextInTown)) return;
    CKontor* beforeLast = nullptr;
    uint16_t lastIndex = town.m_firstKontor;
    CKontor* last = first;
    const uint32_t limit = g_World.GetKontorPoolSize();
    for (uint32_t steps = 0; steps < limit; ++steps) {
        CKontor* next = g_World.GetKontor(last->m_nextInTown);
        if (!next) break;
        beforeLast = last;
        lastIndex = last->m_nextInTown;
        last = next;
    }
    if (!beforeLast || last == first) return;
    beforeLast->m_nextInTown = kNone16;
    last->m_nextInTown = town.m_firstKontor;
    town.m_firstKontor = lastIndex;
}

} // namespace

void CTown::DailyUpdate(uint16_t dayOfYear) {
    const uint32_t tick = g_World.GetTick();
    const uint32_t dayNumber = TickToDay(tick);
    const uint16_t smeltingWorkers = m_businesses[WF_COALMINERS].m_workers;

    // 1. Winter in December, January and February.
    const uint8_t month = g_World.m_month;
    if (month == 11 || month == 0 || month == 1)
        m_stateFlags |= TSF_WINTER;
    else
        m_stateFlags &= ~static_cast<uint32_t>(TSF_WINTER);

    // 2. The harbour guard's weekly pay goes to the guard ship's owner.
    if (m_harbourGuardShip < g_Fleet.GetShipCapacity() && dayNumber % kDaysPerWeek == 0) {
        const uint8_t owner = g_Fleet.GetShipOwner(m_harbourGuardShip);
        if (owner < g_World.GetTraderCount()) {
            CTrader* trader = g_World.GetTrader(owner);
            trader->m_money += m_harbourGuardPay;
            trader->m_accounts[kServicePayAccount] += m_harbourGuardPay;
        }
    }

    // 3. A fresh day's figures; no negative stock.
    for (int g = 0; g < kGoodsCount; ++g) {
        m_goods.m_usedToday[g] = 0;
        m_goods.m_producedToday[g] = 0;
        m_demandToday[g] = 0;
        if (m_goods.m_stock[g] < 0) m_goods.m_stock[g] = 0;
    }

    // 4..7. Citizens and consumption.
    ClampPopulation();
    for (int c = 0; c < kCitizenClassCount; ++c) m_yesterdayCitizens[c] = m_citizens[c];
    UpdateAverages();
    ConsumeGoodsDaily();

    // 8..10. Production of the town's own businesses.
    g_LabourRequests.Clear();
    for (int32_t& p : m_pendingProduction) p = 0;
    for (CBusiness& b : m_businesses) b.ProduceDaily(m_goods);
    SaveYesterdayStock();

    // 11. Smelting works need a large well; the offices staff their businesses meanwhile.
    int32_t smelting = smeltingWorkers;
    ForEachTownKontor(*this, [&smelting](CKontor& kontor, uint16_t) { smelting += kontor.StaffBusinesses(); });
    if (smelting > 0) BuildLargeWellIfNeeded(smelting);

    // 12. Every 16th day, staggered by town, the street cells are counted again.
    if (dayOfYear % 16 == m_index % 16) m_lotMap.CountStreetCells(m_streetCells, m_pavedStreetCells);

    // 13, 14.
    UpdateSatisfaction();
    AssignWorkers();

    // 15. The offices' day, then the list turns by one.
    ForEachTownKontor(*this, [dayOfYear](CKontor& kontor, uint16_t) { kontor.DailyUpdate(dayOfYear); });
    RotateKontorList(*this);

    const bool siege = (m_stateFlags & TSF_SIEGE) != 0;

    // 16. Extra supply sources.
    if (!siege)
        for (CTownExtraRecord& rec : m_extraRecords) rec.DailyUpdate();

    // 17..19.
    UpdateCitizenClasses();
    RecountPublicBuildings();
    if (!siege) UpdateImmigration();

    // 20, 21. Thresholds and the most urgent missing good.
    ComputeStockThresholds();
    m_stateFlags = (m_stateFlags & ~static_cast<uint32_t>(TSF_OUT_OF_STOCK_MASK)) | FindOutOfStockGood();

    // 22..24.
    m_church.AdvanceDaily(m_index);
    UpdateTavernSlots();
    if (!siege) DecayStock();

    // 25. The town's own building decisions, unless a human player is mayor; only the machine
    // that runs the computer players decides (it posts commands).
    const uint8_t mayor = m_council.m_mayor;
    const bool humanMayor = mayor < g_World.GetTraderCount() && g_World.GetTrader(mayor)->IsHuman();
    if (!humanMayor && CurrentSession().m_role == 0) RunTownLogic();
}
