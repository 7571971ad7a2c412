// The town's own building decisions (a town whose mayor is not a human player): one task a
// day by the day of the year, each posting a construction, wall, paving, well or tower order.
// Runs only on the machine that runs the computer players; the orders travel as commands.
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/SessionLink.h"
#include "world/BuildingTypes.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {
constexpr uint16_t kNoLot = 0xFFFF;
// Tasks 0, 2, 4 and 6 wait while this many commands are queued; housing orders up to 44,
// towers up to 37.
constexpr uint32_t kBusyQueue = 32;
constexpr uint32_t kMostQueuedForHousing = 44;
constexpr uint32_t kMostQueuedForTowers = 37;
constexpr int kFewTowers = 4;

void Post(uint32_t type, uint32_t p1, uint32_t p2, uint32_t p3 = 0) {
    GameCommand cmd;
    cmd.type = type;
    cmd.p1 = p1;
    cmd.p2 = p2;
    cmd.p3 = p3;
    PostFromSimulation(cmd);
}

struct HousingTask {
    int citizenClass;
    int houseType;
    int leagueDivisor;  // needed = citizens x 100 / divisor
    int otherDivisor;
};
constexpr HousingTask kHousing[3] = {
    {CITIZENS_RICH, BT_MERCHANTS_HOUSE, 100, 97},
    {CITIZENS_WEALTHY, BT_GABLED_HOUSE, 99, 96},
    {CITIZENS_POOR, BT_HALF_TIMBERED_HOUSE, 98, 95},
};
}  // namespace

bool CTown::SlotHoldsType(int type) const {
    for (uint16_t s : m_constructionSlots)
        if (s < GetLotCapacity() && m_lots[s].type == type)
            return true;
    return false;
}

// The next wall stage: the first entry point the lot map still holds.
void CTown::ExtendWallByTown() {
    for (uint32_t stage = 0; stage < 4; ++stage)
        if (m_lotMap.HasEntryPoint(static_cast<int>(stage))) {
            Post(CMD_BUILD_WALL_STAGE, stage, m_index);
            return;
        }
}

void CTown::RunTownLogic() {
    bool anyFree = false;
    for (uint16_t s : m_constructionSlots)
        anyFree = anyFree || s == kNoLot;
    if (!anyFree)
        return;
    const uint16_t day = g_World.m_dayOfYear;
    RunTownLogicTask(day % 8, day);
}

void CTown::RunTownLogicTask(int task, uint16_t dayOfYear) {
    const uint32_t q = QueuedCommandCount();
    const uint8_t mayor = m_council.m_mayor;
    const uint32_t payer = mayor < g_World.GetTraderCount() ? mayor : m_index;
    const bool league = (m_stateFlags & TSF_LEAGUE) != 0;
    const bool wallPending = m_pendingWallList < GetLotCapacity();
    switch (task) {
    case 0:
        if (wallPending && q < kBusyQueue)
            Post(CMD_PLACE_BUILDING_ORDERS, payer, m_index,
                 m_lots[m_pendingWallList].type != BT_TOWN_WALL ? 1 : 0);
        break;
    case 1:
    case 3:
    case 5: {
        const HousingTask& h = kHousing[task / 2];
        const int64_t needed =
            int64_t{m_citizens[h.citizenClass]} * 100 / (league ? h.leagueDivisor : h.otherDivisor);
        if (q <= kMostQueuedForHousing && needed > m_housing[h.citizenClass] && !SlotHoldsType(h.houseType) &&
            BuildByTown(h.houseType, false) == 55 && g_World.GetTraderCount() > kTownCount)
            ExtendWallByTown();
        break;
    }
    case 2:
        if (2 * int32_t{m_streetCells} > 5 * int32_t{m_pavedStreetCells} && q < kBusyQueue)
            Post(CMD_ORDER_TOWN_WORK, m_index, payer);
        break;
    case 4:
        if (!wallPending && m_productionTotal > 8 && m_productionTotal > 2 * m_productionInside &&
            q < kBusyQueue)
            ExtendWallByTown();
        break;
    case 6: {
        int row, column;
        if (!league && 500 * int64_t{m_wells} < m_population && q < kBusyQueue &&
            FindNextWellSite(row, column))
            Post(CMD_BUILD_BUILDING,
                 payer | (static_cast<uint32_t>(m_index) << 8) | (static_cast<uint32_t>(row) << 16) |
                     (static_cast<uint32_t>(column) << 24),
                 BT_WELL);
        break;
    }
    default: {
        // One day in 128 for each town.
        if (q > kMostQueuedForTowers || ((dayOfYear >> 3) & 15) != (m_index & 15))
            break;
        int r = m_citizens[CITIZENS_POOR] % 3;
        if (league)
            for (uint16_t t = 0; t < g_World.GetTraderCount(); ++t)
                if (g_World.GetTrader(t)->IsHuman() && g_World.GetTrader(t)->m_homeTown == m_index)
                    r = 0;
        if (r == 2) {
            if (!SlotHoldsType(BT_PORT_TOWER))
                BuildByTown(BT_PORT_TOWER, false);
        } else if (!IsUnderSiege() && !SlotHoldsType(BT_GATE_TOWER) && (r == 1 || m_towers < kFewTowers)) {
            OrderGateTowers();
        }
        break;
    }
    }
}
