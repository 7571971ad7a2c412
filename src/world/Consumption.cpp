// The citizens' daily consumption, the stock thresholds T0 < T1 < T2 < T3 that drive the
// prices, the decay of surplus stock, famine, and the searches for missing goods.
#include <algorithm>

#include "common/NoticeKinds.h"
#include "common/SessionLink.h"
#include "common/SimMath.h"
#include "common/Views.h"
#include "world/MessageList.h"
#include "world/Town.h"
#include "world/TownTables.h"
#include "world/World.h"

namespace {

constexpr int kFamineMax = 80;
constexpr int kFamineFilm = 17;
// Returned by FindScarcestGood when no good qualifies.
constexpr int kNoScarceGood = 49;
// The good's field starts at bit 18, and 31 in it means none. TSF_OUT_OF_STOCK is not set in this
// value.
constexpr uint32_t kNoOutOfStockGood = 31u << 18;

// Goods that get 14 days of supply instead of 7.
constexpr uint32_t kCrisisMask = 0x8FF;  // goods 0..7 and timber
constexpr uint32_t kFireMask = 0x8FF;
constexpr uint32_t kFamineMask = 0xFF;  // goods 0..7
constexpr uint32_t kPlagueMask = 0x7F;  // goods 0..6

}  // namespace

void CTown::ConsumeGoodsDaily() {
    int32_t* stock = m_goods.m_stock;
    // The classes draw on the same stock one after the other, so the poor are served first and the
    // rich meet what is left.
    static constexpr int kOrder[3] = {CITIZENS_POOR, CITIZENS_WEALTHY, CITIZENS_RICH};
    for (int c : kOrder) {
        const int64_t n = m_citizens[c];
        if (n <= 0)
            continue;

        // Needs are kept in hundredths of a stock unit and divided by 100 only when taken, so that
        // small rates survive the percentages below.
        int64_t need[kGoodsCount];
        for (int g = 0; g < kGoodsCount; ++g)
            need[g] = g_ConsumptionRates[g][c] * n;
        if (m_stateFlags & TSF_WINTER) {
            need[GOOD_TIMBER] += need[GOOD_TIMBER] / 5;
            need[GOOD_SKINS] += need[GOOD_SKINS] / 5;
        }

        // Substitutes for what is missing (shortfalls in whole units).
        const int64_t shortMeat = need[GOOD_MEAT] / 100 - stock[GOOD_MEAT];
        const int64_t shortFish = need[GOOD_FISH] / 100 - stock[GOOD_FISH];
        const int64_t shortWine = need[GOOD_WINE] / 100 - stock[GOOD_WINE];
        // This and the shortfalls above are fixed before any need is changed, so one substitution
        // does not feed back into the next.
        const int64_t grainShare = 3LL * stock[GOOD_GRAIN] / 10;
        if (stock[GOOD_GRAIN] < need[GOOD_GRAIN] / 100) {
            need[GOOD_MEAT] = need[GOOD_MEAT] * 13 / 10;
            need[GOOD_FISH] = need[GOOD_FISH] * 13 / 10;
        }
        // The factor 100 turns whole units back into hundredths: a need of 5000 with 20 in stock
        // is short by 30, which adds 3000 to the need for fish.
        if (shortMeat > 0) {
            need[GOOD_FISH] += 100 * shortMeat;
            need[GOOD_GRAIN] += grainShare;
        }
        if (shortFish > 0) {
            need[GOOD_MEAT] += 100 * shortFish;
            need[GOOD_GRAIN] += grainShare;
        }
        if (stock[GOOD_BEER] < need[GOOD_BEER] / 100)
            need[GOOD_WINE] = need[GOOD_WINE] * 13 / 10;
        if (shortWine > 0)
            need[GOOD_BEER] += 100 * shortWine;
        if (stock[GOOD_SKINS] < need[GOOD_SKINS] / 100) {
            need[GOOD_CLOTH] = need[GOOD_CLOTH] * 13 / 10;
            need[GOOD_LEATHER] = need[GOOD_LEATHER] * 13 / 10;
        }

        for (int g = 0; g < kGoodsCount; ++g) {
            if (need[g] <= 0)
                continue;
            const int64_t q = need[g] / 100;
            // Demand counts the full wish even when the shelves are empty, so the thresholds built
            // from it still show the want. It is not cleared here and adds up over the classes.
            m_demandToday[g] = SimClamp32(m_demandToday[g] + q);
            const int64_t paid = std::min<int64_t>(q, std::max(stock[g], 0));
            stock[g] -= static_cast<int32_t>(paid);
            // Taking the eaten goods off the saved stock leaves UpdateAverages with the outflow
            // that consumption does not explain.
            m_consumptionBalance[g] = SimClamp32(m_consumptionBalance[g] - paid);
        }
    }

    // Famine follows the grain stock.
    if (stock[GOOD_GRAIN] > 0) {
        // Any grain lowers the counter by 8, but the flag clears only below 10. From 80 that takes
        // nine days, so a single delivery does not end a famine.
        m_famineCounter = m_famineCounter <= 7 ? 0 : static_cast<uint8_t>(m_famineCounter - 8);
        if (m_famineCounter < 10)
            m_stateFlags &= ~static_cast<uint32_t>(TSF_FAMINE);
        return;
    }
    int counter = m_famineCounter + 1;
    if (stock[GOOD_MEAT] < m_thresholds[GOOD_MEAT][1])
        ++counter;
    if (stock[GOOD_FISH] < m_thresholds[GOOD_FISH][0])
        ++counter;
    // The counter rises by 1 to 3 a day, so at the fastest the limit is passed on day 27 with 81.
    // The flag test lets the notice go out once per famine.
    if (counter > kFamineMax) {
        counter = kFamineMax;
        if (!(m_stateFlags & TSF_FAMINE)) {
            m_stateFlags |= TSF_FAMINE;
            NotifyFamine();
        }
    }
    m_famineCounter = static_cast<uint8_t>(counter);
}

// The chronicle, the human traders at home here and the local player's film hear of a famine.
void CTown::NotifyFamine() {
    CMessage letter;
    letter.m_kind = kLetterFamine;
    letter.m_subKind = m_index;
    g_Letters.Post(CMessageList::kToChronicle, letter);

    // Traders with an index below kTownCount are passed over.
    for (int trader = g_World.GetTraderCount() - 1; trader >= kTownCount; --trader) {
        const CTrader* t = g_World.GetTrader(static_cast<uint16_t>(trader));
        if (!t->IsHuman() || t->m_homeTown != m_index)
            continue;
        SessionEvents().InterruptForEvent(static_cast<uint32_t>(trader), 0, 0, m_index, kNoticeFamine,
                                          m_index);
        if (static_cast<uint32_t>(trader) == CurrentSession().m_currentPlayer) {
            Views().videoParchment->Open();
            Views().videoParchment->Announce(kFamineFilm, m_index, 0, nullptr, nullptr);
        }
    }
}

// The thresholds are built in place: first days of supply, then amounts, then fixed stores and
// floors. The steps depend on this order, and today's demand, use and production must already be
// known.
void CTown::ComputeStockThresholds() {
    int32_t(&t)[kGoodsCount][4] = m_thresholds;
    const uint32_t f = m_stateFlags;

    int32_t extra, factor;
    uint32_t mask;
    if (f & (TSF_ICE | TSF_SIEGE | TSF_BLOCKADE_1 | TSF_PIRATES)) {
        extra = 28;
        factor = 2;
        mask = kCrisisMask;
    } else {
        extra = 14;
        factor = 1;
        // The first flag that applies decides, so a fire hides a famine and a famine hides a
        // plague.
        mask = (f & TSF_FIRE)     ? kFireMask
               : (f & TSF_FAMINE) ? kFamineMask
               : (f & TSF_PLAGUE) ? kPlagueMask
                                  : 0;
    }

    // Days of supply.
    for (int g = 0; g < kGoodsCount; ++g) {
        if (g <= GOOD_POTTERY && g != GOOD_PITCH) {
            t[g][0] = (mask >> g) & 1 ? 14 : 7;
            t[g][1] = t[g][0] + extra;
        } else {
            t[g][0] = t[g][1] = 0;
        }
    }
    // Grain gets the extra days twice: 7 + 14 + 14 = 35 in quiet times.
    t[GOOD_GRAIN][1] += extra;

    // Days times the day's need.
    for (int g = 0; g < kTradeGoodsCount; ++g) {
        // The added 1 keeps the result above zero for goods nobody needed today. A grain need of
        // 99 gives 700 and 3500 in quiet times.
        const int64_t daily = static_cast<int64_t>(m_demandToday[g]) + m_goods.m_usedToday[g] + 1;
        t[g][0] = SimClamp32(t[g][0] * daily);
        t[g][1] = SimClamp32(t[g][1] * daily);
    }

    // Winter stores laid in during the autumn.
    static constexpr int kAutumnPercent[4] = {15, 30, 20, 10};  // September .. December
    if (g_World.m_month >= 8 && g_World.m_month <= 11) {
        const int pct = kAutumnPercent[g_World.m_month - 8];
        t[GOOD_GRAIN][1] = SimClamp32(t[GOOD_GRAIN][1] + static_cast<int64_t>(t[GOOD_GRAIN][1]) * pct / 100);
        t[GOOD_WINE][1] = SimClamp32(t[GOOD_WINE][1] + static_cast<int64_t>(t[GOOD_WINE][1]) * pct / 100);
    }

    // Building materials kept in store.
    t[GOOD_TIMBER][0] += 42000;
    t[GOOD_TIMBER][1] += 84000;
    t[GOOD_PITCH][0] += 1800;
    t[GOOD_PITCH][1] += 3600;
    t[GOOD_TILES][0] += 80000 * factor;
    t[GOOD_TILES][1] += 160000 * factor;
    t[GOOD_HEMP][0] += 5000 * factor;
    t[GOOD_HEMP][1] += 10000 * factor;
    t[GOOD_IRON_GOODS][0] += 2000 * factor;
    t[GOOD_IRON_GOODS][1] += 4000 * factor;

    // Refreshes m_population before the weapon stores are derived from it.
    RecountPopulation();
    int64_t w = m_population / 20;
    if (f & (TSF_SIEGE | TSF_PIRATES))
        w *= 2;

    // Hand weapons for the guard.
    for (int g = GOOD_SWORD; g <= GOOD_CARBINE; ++g) {
        // Without demand a is 10. A population of 4000 gives w = 200, so the first two thresholds
        // are 210 and 430.
        const int64_t a = std::max<int64_t>(10, 7LL * m_demandToday[g]);
        t[g][0] = SimClamp32(a + w);
        t[g][1] = SimClamp32(std::max<int64_t>(50, 3 * a + 2 * w));
        t[g][2] = SimClamp32(t[g][1] + 10LL * (m_goods.m_producedToday[g] + 1));
        t[g][3] = SimClamp32(t[g][2] + a + w);
    }

    for (int g = 0; g < kTradeGoodsCount; ++g) {
        // Pending production widens the gap above the second threshold, and the last one lies a
        // full first threshold higher still.
        t[g][2] = SimClamp32(t[g][1] + 10LL * m_pendingProduction[g]);
        t[g][3] = SimClamp32(static_cast<int64_t>(t[g][0]) + t[g][2]);
    }
    if (m_goods.m_producedToday[GOOD_PITCH] > 0)
        t[GOOD_PITCH][3] = SimClamp32(t[GOOD_PITCH][3] + 3600LL);
    if (m_goods.m_producedToday[GOOD_TILES] > 0)
        t[GOOD_TILES][3] = SimClamp32(t[GOOD_TILES][3] + 160000LL);

    t[GOOD_CLOTH][0] += 300;
    t[GOOD_CLOTH][1] += 600;
    t[GOOD_CLOTH][2] += 600;
    t[GOOD_CLOTH][3] += 1200;

    // Tiles: a town of good brickworks keeps its planned output on top, others stay modest.
    const int64_t pendingTiles = m_pendingProduction[GOOD_TILES];
    if (m_businesses[WF_TILE_MAKERS].m_next > 300) {
        t[GOOD_TILES][2] = SimClamp32(t[GOOD_TILES][1] + pendingTiles);
        t[GOOD_TILES][3] = SimClamp32(t[GOOD_TILES][2] + pendingTiles);
    } else if (t[GOOD_TILES][2] > 2LL * t[GOOD_TILES][1]) {
        // Keeps a large pending output from stretching the upper thresholds beyond two and three
        // times the second.
        t[GOOD_TILES][2] = SimClamp32(2LL * t[GOOD_TILES][1]);
        t[GOOD_TILES][3] = SimClamp32(3LL * t[GOOD_TILES][1]);
    }

    // Floors: every trade good ends with positive, strictly increasing thresholds.
    for (int g = 0; g < kTradeGoodsCount; ++g) {
        // This must stay the last step, as nothing after it restores the order. A barrel good at
        // 5000 and 3000 has its second threshold lifted to 6000, one step above the first.
        const int64_t e = g_GoodIsBarrel[g] ? 1000 : 10000;
        t[g][0] = static_cast<int32_t>(std::max<int64_t>(t[g][0], e));
        for (int k = 1; k < 4; ++k) {
            int64_t v = std::max<int64_t>(t[g][k], (k + 1) * e);
            if (v <= t[g][k - 1])
                v = t[g][k - 1] + e;
            t[g][k] = SimClamp32(v);
        }
    }
}

// A running mean in which today weighs one fourteenth: an average of 100 and an outflow of 140
// give 1440 / 14 = 102. A stock that grew counts as negative outflow. It has to run before
// SaveYesterdayStock overwrites the balance.
void CTown::UpdateAverages() {
    for (int g = 0; g < kGoodsCount; ++g) {
        const int64_t v = 13LL * m_averageOutflow[g] + m_consumptionBalance[g] - m_goods.m_stock[g];
        m_averageOutflow[g] = SimClamp32(v / 14);
    }
}

// Sets the base for the next day; ConsumeGoodsDaily then subtracts what is eaten from it.
void CTown::SaveYesterdayStock() {
    for (int g = 0; g < kGoodsCount; ++g)
        m_consumptionBalance[g] = m_goods.m_stock[g];
}

void CTown::DecayStock() {
    for (int g = 0; g < kTradeGoodsCount; ++g) {
        // Goods produced in the town today do not decay.
        if (m_goods.m_producedToday[g] != 0)
            continue;
        const int64_t s = m_goods.m_stock[g];
        const int64_t t1 = m_thresholds[g][1];
        const int64_t t3 = m_thresholds[g][3];
        if (s <= t1 || t3 <= 0)
            continue;
        const int64_t use = static_cast<int64_t>(m_goods.m_usedToday[g]) + m_demandToday[g];
        // The loss grows with the daily use and the surplus over the second threshold. A use of
        // 100, stock 9000 and thresholds 5000 and 8000 lose 80.
        const int64_t d = use * 16 * (s - t1) / 10 / t3;
        int64_t left = d > s ? 0 : s - d;
        // Decay eats only the surplus and stops at the second threshold.
        if (left < t1)
            left = t1;
        m_goods.m_stock[g] = static_cast<int32_t>(left);
    }
}

// Looks at goods with less than one whole unit in stock and picks the lowest score; on a tie the
// lower index wins.
uint32_t CTown::FindOutOfStockGood() const {
    int best = -1;
    int64_t bestScore = 400;
    for (int g = 0; g < kTradeGoodsCount; ++g) {
        const int64_t s = m_goods.m_stock[g];
        if (s >= GoodUnitSize(g))
            continue;
        int64_t score;
        if (s != 0) {
            const int64_t t0 = m_thresholds[g][0];
            score = t0 > 0 ? s / t0 : 0;
        } else {
            // An empty good is ranked by how much the three classes care for it: weights 3, 2 and
            // 1 score -7, ahead of a good with a remainder and a positive threshold.
            score = -1 -
                    (g_SatisfactionWeights[g][0] + g_SatisfactionWeights[g][1] + g_SatisfactionWeights[g][2]);
        }
        if (score < bestScore) {
            bestScore = score;
            best = g;
        }
    }
    if (best < 0)
        return kNoOutOfStockGood;
    return TSF_OUT_OF_STOCK | (static_cast<uint32_t>(best) << 18);
}

// Considers only goods that can be made here and lie below their second threshold, and returns the
// one covering the fewest first thresholds.
uint32_t CTown::FindScarcestGood() const {
    int best = kNoScarceGood;
    int64_t bestScore = 400;
    for (int g = 0; g < kTradeGoodsCount; ++g) {
        if (g == GOOD_SPICES)
            continue;
        const int type = g_ProducerType[g];
        // A negative producer type has no entry in m_businesses, so it must be sorted out before
        // indexing.
        const bool produced = type < 0 ? m_townWord > 1000 : m_businesses[type].m_workers > 0;
        if (!produced)
            continue;
        const int64_t s = m_goods.m_stock[g];
        if (s >= m_thresholds[g][1])
            continue;
        const int64_t t0 = m_thresholds[g][0];
        // Whole multiples only, so all stocks below the first threshold score 0 and the lowest
        // index among them wins.
        const int64_t score = t0 > 0 ? s / t0 : 0;
        if (score < bestScore) {
            bestScore = score;
            best = g;
        }
    }
    return static_cast<uint32_t>(best);
}
