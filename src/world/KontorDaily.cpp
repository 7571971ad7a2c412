// A trading office's day, run from its town's daily update: rent from the tenants, the
// businesses' production and wages, the administrator, automatic trade, warehouse rent and the
// countdown of a building or extension. Also the recount of its buildings and the staffing
// pass that the town runs before its production.
#include <algorithm>

#include "common/GameTime.h"
#include "common/SessionLink.h"
#include "common/Views.h"
#include "fleet/Fleet.h"
#include "world/BuildingInfo.h"
#include "world/Business.h"
#include "world/Kontor.h"
#include "world/MessageList.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"
#include "world/WorldChains.h"

namespace {
constexpr uint8_t kCellInsideWall = 0x80;
// Daily rent per tenant of the rich, wealthy and poor class, in 1/256 coin.
constexpr int32_t kRentPerTenant[3] = {274, 141, 54};
// Housing places per house of the merchant's, gabled and half-timbered kind.
constexpr uint16_t kPlacesPerHouse[3] = {80, 140, 280};
constexpr int kFirstHouseType = 21;
constexpr int kLastHouseType = 29;
constexpr int32_t kLoadsPerExtensionLevel = 50;
constexpr int kOfficeBuildDays = 40;

// Calls f(lot, index) for every lot of a lot list of the town.
template <class F> void ForEachLot(CTown& town, uint16_t first, F&& f) {
    for (uint16_t index : LotChain(town, first))
        f(*town.GetLot(index), index);
}
}  // namespace

void CKontor::RecountBuildings() {
    if (!HasTown())
        return;
    CTown& town = g_Towns[m_town];

    // Finished production buildings, in all and per type.
    uint16_t finished[kWorkforceTypeCount] = {};
    m_productionBuildings = 0;
    ForEachLot(town, m_firstProductionLot, [&](TownLot& lot, uint16_t) {
        if (lot.remaining != 0)
            return;
        ++m_productionBuildings;
        if (lot.type < kWorkforceTypeCount)
            ++finished[lot.type];
    });

    // Houses: every house gives places, only finished ones count as houses.
    m_houses = 0;
    std::fill(std::begin(m_housingCapacity), std::end(m_housingCapacity), uint16_t{0});
    ForEachLot(town, m_firstHouseLot, [&](TownLot& lot, uint16_t) {
        lot.owner = static_cast<uint8_t>(m_owner);
        if (lot.remaining == 0)
            ++m_houses;
        if (lot.type >= kFirstHouseType && lot.type <= kLastHouseType) {
            const int cls = (lot.type - kFirstHouseType) / 3;
            m_housingCapacity[cls] = static_cast<uint16_t>(m_housingCapacity[cls] + kPlacesPerHouse[cls]);
        }
    });

    // A business without finished buildings closes; the others take the new counts.
    bool served[kWorkforceTypeCount] = {};
    uint16_t* link = &m_firstBusiness;
    for (uint16_t index : KontorBusinesses(*this)) {
        CBusiness& business = *g_World.GetBusiness(index);
        const int type = business.m_type < kWorkforceTypeCount ? business.m_type : 0;
        if (finished[type] == 0) {
            business.DismissWorkers(business.m_workers, true);
            *link = business.m_next;
            g_World.FreeBusiness(index);
            continue;
        }
        business.SetBuildingCount(finished[type]);
        served[type] = true;
        link = &business.m_next;
    }

    // Types with finished buildings but no business get one at the head of the chain.
    for (int type = kWorkforceTypeCount - 1; type >= 0; --type) {
        if (finished[type] == 0 || served[type])
            continue;
        const uint16_t index = g_World.AllocateBusiness();
        if (index == kNone16)
            continue;
        CBusiness& business = *g_World.GetBusiness(index);
        business.Init(static_cast<uint8_t>(m_town), static_cast<uint8_t>(type), finished[type]);
        business.m_next = m_firstBusiness;
        m_firstBusiness = index;
    }
}

int32_t CKontor::StaffBusinesses() {
    if (!HasTown())
        return 0;
    CTown& town = g_Towns[m_town];
    const bool siege = (town.m_stateFlags & TSF_SIEGE) != 0;

    // All, finished and favoured lots per type. Under siege only the buildings inside the
    // wall are favoured; the fishermen work all the same.
    uint16_t all[kWorkforceTypeCount] = {};
    uint16_t finished[kWorkforceTypeCount] = {};
    uint16_t favoured[kWorkforceTypeCount] = {};
    m_productionBuildings = 0;
    ForEachLot(town, m_firstProductionLot, [&](TownLot& lot, uint16_t) {
        if (lot.type >= kWorkforceTypeCount)
            return;
        ++all[lot.type];
        if (lot.remaining != 0)
            return;
        ++finished[lot.type];
        ++m_productionBuildings;
        if (lot.type < WF_SKIN_HUNTERS)
            return;  // only producing types are favoured
        bool favour = !siege || lot.type == WF_FISHERMEN;
        if (!favour && town.m_lotMap.InGrid(lot.row, lot.column))
            favour = (town.m_lotMap.Cell(lot.row, lot.column) & kCellInsideWall) != 0;
        if (favour)
            ++favoured[lot.type];
    });

    int32_t coalMiners = 0;
    for (uint16_t index : KontorBusinesses(*this)) {
        CBusiness& business = *g_World.GetBusiness(index);
        if (business.m_type >= kWorkforceTypeCount)
            continue;
        const int type = business.m_type;
        business.SetCapacities(all[type], finished[type], favoured[type]);
        // A second business of the same type would get nothing.
        all[type] = finished[type] = favoured[type] = 0;
        business.RequestWorkers(index);
        if (type == WF_COALMINERS)
            coalMiners = business.m_workers;
    }
    return coalMiners;
}

// The office's day, run by its town's daily pass: the rent, the businesses' production and
// wages, the administrator, the automatic trade, the warehouse rent and the building time.
void CKontor::DailyUpdate(uint16_t /*dayOfYear*/) {
    CTrader* owner = Owner();
    if (!owner || !HasTown())
        return;
    const uint32_t dayNumber = g_World.GetTick() >> 8;
    StartDay(*owner, dayNumber);
    CollectRent(*owner);
    RunBusinesses(*owner);
    PayAdministrator(*owner);
    RunAutomaticTrade(*owner);
    ChargeWarehouseRent(*owner);
    CountDownBuilding();
}

// Today's figures start at zero, and so does today's slot of the production history.
void CKontor::StartDay(CTrader& owner, uint32_t dayNumber) {
    std::fill(std::begin(m_goods.m_usedToday), std::end(m_goods.m_usedToday), 0);
    std::fill(std::begin(m_goods.m_producedToday), std::end(m_goods.m_producedToday), 0);
    owner.m_idleMasks[m_town] = 0;
    for (auto& ring : m_goods.m_history)
        ring[dayNumber % CGoodsStore::kHistoryDays] = 0;
}

// Rent from the tenants of the office's houses.
void CKontor::CollectRent(CTrader& owner) {
    for (int c = 0; c < 3; ++c) {
        const int32_t rent = (m_tenants[c] * kRentPerTenant[c] + 255) / 256;
        owner.BookToAccount(CTrader::ACC_RENT_WEEK, rent);
        owner.BookToAccount(CTrader::ACC_RENT_PERIOD, rent);
        m_weeklyStats[STAT_RENT][0] += rent;
    }
}

// Each business produces into the office's store and pays its workers; the worker figures
// start from nothing.
void CKontor::RunBusinesses(CTrader& owner) {
    m_workersToday = 0;
    m_workerCapacity = 1;
    for (uint16_t index : KontorBusinesses(*this)) {
        CBusiness& business = *g_World.GetBusiness(index);
        business.m_town = static_cast<uint8_t>(m_town);
        business.ProduceForKontor(*this, owner.m_idleMasks[m_town]);
        business.PayWages(m_owner, *this);
    }
}

// The administrator draws a wage and counts as a worker.
void CKontor::PayAdministrator(CTrader& owner) {
    const CCaptain* administrator = g_Fleet.GetCaptain(m_administrator);
    if (!administrator)
        return;
    owner.BookToAccount(CTrader::ACC_OFFICE_WAGES_WEEK, administrator->m_wage);
    owner.BookToAccount(CTrader::ACC_OFFICE_WAGES_PERIOD, administrator->m_wage);
    m_weeklyStats[STAT_WAGES][0] += administrator->m_wage;
    ++m_workersToday;
}

// Automatic trade. Stock balancing is for computer owners; a human owner loses it.
void CKontor::RunAutomaticTrade(const CTrader& owner) {
    if (m_flags & KF_STOCK_BALANCING) {
        if (owner.IsHuman())
            m_flags = static_cast<uint16_t>(m_flags & ~KF_STOCK_BALANCING);
        else
            BalanceStockDaily();
        return;
    }
    if (m_flags & KF_BUY_MISSING)
        BuyMissingDaily();
    if (m_flags & KF_AUTO_TRADE)
        RunAutoTradeDaily();
}

// Warehouse rent: one coin a day for every started load above the free storage.
void CKontor::ChargeWarehouseRent(CTrader& owner) {
    int64_t stored = 0;
    for (int32_t s : m_goods.m_stock)
        stored += s;
    const int64_t excess = stored - GetFreeStorage();
    if (excess <= 0)
        return;
    const int32_t rent = static_cast<int32_t>((excess + 1999) / 2000);
    owner.BookToAccount(CTrader::ACC_WAREHOUSE_RENT_WEEK, rent);
    owner.BookToAccount(CTrader::ACC_WAREHOUSE_RENT_PERIOD, rent);
}

// The building or extension counts down; when done the owner gets the letter. The town view
// shows the progress on the local player's office.
void CKontor::CountDownBuilding() {
    if (m_buildDays == 0)
        return;
    --m_buildDays;
    if (m_buildDays == 0) {
        m_extensionLevel = static_cast<uint8_t>((m_flags & KF_EXTENSION_MASK) >> 2);
        m_flags = static_cast<uint16_t>(m_flags & ~KF_EXTENSION_MASK);
        CMessage letter;
        letter.m_subKind = static_cast<uint8_t>(m_town);
        if (m_extensionLevel == 0) {
            letter.m_kind = kLetterOfficeReady;
        } else {
            letter.m_kind = kLetterExtensionReady;
            letter.SetPayloadU16(0, static_cast<uint16_t>((m_extensionLevel + 1) * kLoadsPerExtensionLevel));
        }
        g_Letters.Post(m_owner, letter);
    }
    ILightningView* view = Views().townView;
    if (view->Exists() && view->ShownTown() == m_town && m_owner == CurrentSession().m_currentPlayer &&
        m_flags == 0) {
        const TownPoint site = g_Towns[m_town].m_lotMap.m_points[1];
        view->SetTileOverlay(site.row, site.column, kOfficeBuildDays - m_buildDays, kOfficeBuildDays, 0);
    }
}

bool CKontor::DescribeBuildingAt(BuildingInfoRecord& info, int x, int y) const {
    if (!HasTown())
        return false;
    CTown& town = g_Towns[m_town];
    const TownLot* found = nullptr;
    ForEachLot(town, m_firstProductionLot, [&](TownLot& lot, uint16_t) {
        if (!found && lot.column == x && lot.row == y)
            found = &lot;
    });
    if (!found)
        return false;
    info.owner = static_cast<uint8_t>(m_owner);
    info.type = found->type;
    info.finished = found->remaining == 0 ? 1 : 0;
    info.remainingDays = found->remaining;
    uint16_t count = 0;
    ForEachLot(town, m_firstProductionLot, [&](TownLot& lot, uint16_t) {
        if (lot.type == found->type && lot.remaining == 0)
            ++count;
    });
    info.buildingCount = count;
    for (uint16_t index : KontorBusinesses(*this)) {
        const CBusiness& business = *g_World.GetBusiness(index);
        if (business.m_type == found->type) {
            business.DescribeProduction(info, m_goods);
            break;
        }
    }
    return true;
}
