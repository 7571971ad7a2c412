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

// The last office of the town's list becomes its first, so the offices take turns at being
// served first.
void RotateKontorList(CTown& town) {
    uint16_t beforeLast = kNone16;
    uint16_t last = kNone16;
    for (uint16_t k : TownKontors(town)) {
        beforeLast = last;
        last = k;
    }
    // Fewer than two offices, or a list that runs in a circle back to its head: left alone.
    if (beforeLast == kNone16 || last == town.m_firstKontor)
        return;
    g_World.GetKontor(beforeLast)->m_nextInTown = kNone16;
    g_World.GetKontor(last)->m_nextInTown = town.m_firstKontor;
    town.m_firstKontor = last;
}

}  // namespace

// The town's day. Each step works on what the previous ones left: consumption sees the
// citizens of the morning, production the stock after consumption, the offices the workers
// assigned today, the thresholds the stock after everything else.
void CTown::DailyUpdate(uint16_t dayOfYear) {
    // Read before the day's hiring changes it.
    const uint16_t smeltingWorkers = m_businesses[WF_COALMINERS].m_workers;
    SetSeason();
    PayHarbourGuard();
    StartDayFigures();
    ConsumeDaily();
    ProduceOwnBusinesses();
    StaffKontorsAndSmelting(smeltingWorkers);
    // Every 16th day, staggered by town, the street cells are counted again.
    if (dayOfYear % 16 == m_index % 16)
        m_lotMap.CountStreetCells(m_streetCells, m_pavedStreetCells);
    UpdateSatisfaction();
    AssignWorkers();
    RunKontorDays(dayOfYear);
    UpdateCitizens();
    UpdateStockFigures();
    m_church.AdvanceDaily(m_index);
    UpdateTavernSlots();
    if (!IsUnderSiege())
        DecayStock();
    DecideOwnBuildings();
}

// Winter in December, January and February.
void CTown::SetSeason() {
    const uint8_t month = g_World.m_month;
    if (month == 11 || month == 0 || month == 1)
        m_stateFlags |= TSF_WINTER;
    else
        m_stateFlags &= ~static_cast<uint32_t>(TSF_WINTER);
}

// The harbour guard's weekly pay goes to the guard ship's owner.
void CTown::PayHarbourGuard() {
    if (m_harbourGuardShip >= g_Fleet.GetShipCapacity() || TickToDay(g_World.GetTick()) % kDaysPerWeek != 0)
        return;
    const uint8_t owner = g_Fleet.GetShipOwner(m_harbourGuardShip);
    if (owner < g_World.GetTraderCount())
        g_World.GetTrader(owner)->Earn(CTrader::ACC_SERVICE_PAY, m_harbourGuardPay);
}

// A fresh day's figures; no negative stock.
void CTown::StartDayFigures() {
    for (int g = 0; g < kGoodsCount; ++g) {
        m_goods.m_usedToday[g] = 0;
        m_goods.m_producedToday[g] = 0;
        m_demandToday[g] = 0;
        if (m_goods.m_stock[g] < 0)
            m_goods.m_stock[g] = 0;
    }
}

// The citizens of the morning are remembered, their averages follow, and they consume.
void CTown::ConsumeDaily() {
    ClampPopulation();
    for (int c = 0; c < kCitizenClassCount; ++c)
        m_yesterdayCitizens[c] = m_citizens[c];
    UpdateAverages();
    ConsumeGoodsDaily();
}

// The town's own businesses produce into its store; yesterday's stock is kept for the prices.
void CTown::ProduceOwnBusinesses() {
    g_LabourRequests.Clear();
    for (int32_t& p : m_pendingProduction)
        p = 0;
    for (CBusiness& b : m_businesses)
        b.ProduceDaily(m_goods);
    SaveYesterdayStock();
}

// The offices staff their businesses; smelting works, in the town or its offices, need a
// large well.
void CTown::StaffKontorsAndSmelting(int32_t smeltingWorkers) {
    int32_t smelting = smeltingWorkers;
    ForEachTownKontor(*this,
                      [&smelting](CKontor& kontor, uint16_t) { smelting += kontor.StaffBusinesses(); });
    if (smelting > 0)
        BuildLargeWellIfNeeded(smelting);
}

// The offices' day, then the list turns by one so the offices take turns at being first.
void CTown::RunKontorDays(uint16_t dayOfYear) {
    ForEachTownKontor(*this, [dayOfYear](CKontor& kontor, uint16_t) { kontor.DailyUpdate(dayOfYear); });
    RotateKontorList(*this);
}

// Supply sources, the citizen classes, public buildings and immigration; a siege stops the
// supply and the newcomers.
void CTown::UpdateCitizens() {
    const bool siege = IsUnderSiege();
    if (!siege)
        for (CTownExtraRecord& rec : m_extraRecords)
            rec.DailyUpdate();
    UpdateCitizenClasses();
    RecountPublicBuildings();
    if (!siege)
        UpdateImmigration();
}

// The stock thresholds and the most urgent missing good.
void CTown::UpdateStockFigures() {
    ComputeStockThresholds();
    m_stateFlags = (m_stateFlags & ~static_cast<uint32_t>(TSF_OUT_OF_STOCK_MASK)) | FindOutOfStockGood();
}

// The town's own building decisions, unless a human player is mayor; only the machine that
// runs the computer players decides (it posts commands).
void CTown::DecideOwnBuildings() {
    const uint8_t mayor = m_council.m_mayor;
    const bool humanMayor = mayor < g_World.GetTraderCount() && g_World.GetTrader(mayor)->IsHuman();
    if (!humanMayor && CurrentSession().m_role == 0)
        RunTownLogic();
}
