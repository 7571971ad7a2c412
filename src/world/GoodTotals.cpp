// League-wide totals of one good for the debug window.
#include "world/Business.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

// Workers per building of each workforce type.
constexpr int32_t kWorkersPerBuilding[kWorkforceTypeCount] = {50, 25, 30, 30, 30, 30, 30, 30, 30, 30, 30,
                                                              30, 30, 30, 30, 30, 30, 5,  5,  15, 30};

}  // namespace

// The results are zeroed before the check, so an invalid good yields three zeros. Only towns
// contribute to pending.
void CWorld::GetGoodTotals(int good, int32_t& production, int32_t& consumption, int32_t& pending) {
    production = consumption = pending = 0;
    if (good < 0 || good >= kGoodsCount)
        return;
    // The sums run in 64 bits so that adding up the towns and offices cannot overflow on the way.
    int64_t made = 0, used = 0, planned = 0;
    for (const CTown& town : g_Towns) {
        made += town.m_goods.m_producedToday[good];
        used += static_cast<int64_t>(town.m_goods.m_usedToday[good]) + town.m_demandToday[good];
        planned += town.m_pendingProduction[good];
        // Buildings still under construction count with the output per worker of the
        // town's business of their type.
        for (uint16_t slot : town.m_constructionSlots) {
            if (slot >= town.m_lots.size())
                continue;
            const TownLot& lot = town.m_lots[slot];
            // Lots with nothing remaining are skipped; the type check also protects the two
            // lookups by type below.
            if (lot.remaining == 0 || lot.type >= kWorkforceTypeCount)
                continue;
            if (GetWorkforceOutputGood(lot.type) != good)
                continue;
            const CBusiness& business = town.m_businesses[lot.type];
            // Without workers there is no output per worker, and the division below would be by
            // zero.
            if (business.m_workers == 0)
                continue;
            // Multiplying first keeps the fraction: 50 workers, 500 units made by 200 workers give
            // 125, while dividing first would give 100.
            made += static_cast<int64_t>(kWorkersPerBuilding[lot.type]) * town.m_goods.m_producedToday[good] /
                    business.m_workers;
        }
    }
    // The pool also holds free records, which must not count.
    for (const CKontor& kontor : m_kontors) {
        if (kontor.IsFree())
            continue;
        made += kontor.m_goods.m_producedToday[good];
        used += kontor.m_goods.m_usedToday[good];
    }
    production = static_cast<int32_t>(made);
    consumption = static_cast<int32_t>(used);
    pending = static_cast<int32_t>(planned);
}
