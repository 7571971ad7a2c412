// Wells and streets of a town: where the next well goes, the large well the smelting works
// need, and the paving of streets.
#include <algorithm>

#include "common/Views.h"
#include "world/BuildingTypes.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"
#include "world/WorldChains.h"

namespace {
constexpr uint16_t kNoLot = 0xFFFF;
constexpr uint8_t kTownOwner = 255;
constexpr uint8_t kOccupied = 11;
constexpr int kLargeWellTile = 95;
constexpr uint8_t kLargeWellWork = 50;
constexpr uint16_t kPavingJob = 65510;  // counts up to 65536: 26 work units
constexpr int32_t kMaterialUnit[4] = {2000, 2000, 200, 2000};

// A coordinate v moved by e, wrapped back into a side of the given size (above 4).
int WrapWellCoordinate(int v, int e, int size) {
    // With size 60, v 10 and e -25 the sum -15 is too low: -25 & 255 is 231, 231 % 56 is 7, and
    // the result is 9. With v 50 and e 25 the sum 75 is too high: (50 + 75) & 255 is 125, 125 % 56
    // is 13, and the result is 15. Wrapped results lie in 2..size - 3.
    const int moved = v + e;
    if (moved >= 2 && moved + 2 <= size)
        return moved;
    const int base = moved < 2 ? (e & 255) : ((v + 3 * e) & 255);
    return base % (size - 4) + 2;
}
}  // namespace

bool CTown::FindNextWellSite(int& row, int& column) const {
    // Too small a map leaves no room to wrap into.
    if (m_lotMap.m_rows <= 4 || m_lotMap.m_columns <= 4)
        return false;
    // Each further well is looked for in another direction, farther out every eight wells.
    const int f = m_wells == 0 ? 1 : m_wells - 1;
    // The low three bits of f choose one of eight directions: 0 and 1 go along the columns (+1,
    // -1), 2 and 3 along the rows (+1, -1), and 4 to 7 take the four diagonals.
    int dr = (f & 1) ? -1 : 1;
    int dc = dr;
    if (f & 4)
        dc = 1 - (f & 2);
    else if (f & 2)
        dc = 0;
    else
        dr = 0;
    // The distance is 25 for f from 0 to 7 and 33 for 8 to 15. A town with 10 wells has f = 9 and
    // looks 33 columns to the lower side of the church point.
    const int s = (f & ~7) + 25;
    const TownPoint church = m_lotMap.m_points[3];
    int r = WrapWellCoordinate(church.row, dr * s, m_lotMap.m_rows);
    int c = WrapWellCoordinate(church.column, dc * s, m_lotMap.m_columns);
    if (!m_lotMap.FindNearestFreeLot(r, c))
        return false;
    row = r;
    column = c;
    return true;
}

void CTown::BuildLargeWellIfNeeded(int32_t demand) {
    // Set below after a failed site search, so that the search is not repeated on later calls.
    if (m_stateFlags & TSF_NO_LARGE_WELL_SITE)
        return;
    int32_t n = 0;
    for (uint16_t i : LotChain(*this, m_publicList))
        if (m_lots[i].type == BT_LARGE_WELL)
            ++n;
    // The demand covered grows in steps: 1, 2, 3 and 4 wells give q = 1, 2, 6 and 8, thus 30, 60,
    // 180 and 240. Without a well any demand above 0 asks for the first.
    const int64_t q = int64_t{n} * ((n + 1) / 2);
    if (30 * q >= demand || m_goods.m_stock[GOOD_TIMBER] <= 19999 || m_goods.m_stock[GOOD_IRON_GOODS] < 2000)
        return;
    uint16_t* slot = nullptr;
    for (uint16_t& s : m_constructionSlots)
        if (!slot && s == kNoLot)
            slot = &s;
    // Full slots end the call before the site search and so leave the no-site flag alone.
    if (!slot)
        return;
    int row, column, orientation;
    if (!m_lotMap.FindLargeWellSite(row, column, orientation)) {
        m_stateFlags |= TSF_NO_LARGE_WELL_SITE;
        return;
    }
    const uint16_t index =
        AddLotAtHead(m_publicList, row, column, kTownOwner, BT_LARGE_WELL, orientation, kLargeWellWork);
    if (index == kNoLot)
        return;
    *slot = index;
    // The site, the two cells left of it and one cell of the neighbouring row are taken.
    const int w = m_lotMap.m_columns;
    const int i = row * w + column;
    const int size = static_cast<int>(m_lotMap.m_cells.size());
    // In a map 10 wide, row 3 and column 5 give i = 35, which is odd, so cells 35, 34, 33 and 44
    // are taken. The range test drops cells beyond the first or last row.
    for (int k : {i, i - 1, i - 2, (i & 1) ? i + w - 1 : i - w - 1})
        if (k >= 0 && k < size)
            m_lotMap.m_cells[static_cast<size_t>(k)] = kOccupied;
    m_lotMap.m_changed = 1;
    ILightningView* view = Views().townView;
    if (view->Exists() && view->ShownTown() == m_index) {
        view->PlaceTile(row, column, kLargeWellTile, static_cast<uint32_t>(orientation), kTownOwner);
        view->SetTileOverlay(row, column, 0, 100, 0);
    }
}

int CTown::PaveStreets(uint32_t trader) {
    // An index at or above the trader count means that no trader pays: the cost record, the
    // charges and the materials are all skipped.
    const bool byTrader = trader < g_World.GetTraderCount();
    BuildCostRecord record;
    if (byTrader) {
        record.type = 2;
        record.trader = static_cast<uint16_t>(trader);
        if (!GetBuildCosts(record))
            return 0;
    }
    uint16_t* slot = nullptr;
    for (uint16_t& s : m_constructionSlots)
        if (!slot && s == kNoLot)
            slot = &s;
    // Must come before the charges below, so that a refused job costs the trader nothing.
    if (!slot)
        return 0;
    if (byTrader) {
        CTrader& payer = *g_World.GetTrader(static_cast<uint16_t>(trader));
        payer.AddPublicWorksStanding(m_index, false);
        payer.Spend(CTrader::ACC_BUILDING, record.money);
        int32_t units[4], left[4];
        for (int i = 0; i < 4; ++i)
            units[i] = record.needed[i] * kMaterialUnit[i];
        TakeTraderMaterials(payer, g_World.FindKontor(static_cast<uint16_t>(trader), m_index, false), units,
                            left);
        for (int i = 0; i < 4; ++i) {
            int32_t& stock = m_goods.m_stock[kBuildMaterialGoods[i]];
            // Only the part the trader had to buy comes out of the town's stock, which stops at 0.
            // Three units of the third material take 600 from it.
            stock = std::max(stock - record.toBuy[i] * kMaterialUnit[i], 0);
        }
    }
    *slot = kPavingJob;
    ILightningView* view = Views().townView;
    const int paved = m_lotMap.PaveStreetCells(view->Exists() && view->ShownTown() == m_index);
    m_pavedStreetCells = static_cast<uint16_t>(std::min(m_pavedStreetCells + paved, 0xFFFF));
    // Keeps the street total from falling below the paved part.
    m_streetCells = std::max(m_streetCells, m_pavedStreetCells);
    return 1;
}
