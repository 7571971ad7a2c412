/*
 * Keeps running totals of docked ships and fees although the counters behind them are closed each
 * day. Day adds what the newest daily sample holds; the SoFar methods add to that the counts still
 * open in the towns and traders, without storing the result. Day must run once per sample: a
 * second call would add the same sample twice, a missed one would lose it. PrintSummary reads the
 * history alone.
 */
#include "StatsWatch.h"

#include <cstdio>

#include "common/Goods.h"
#include "world/StatHistory.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {
void PrintAverage(const char* name, const CTownStatSnapshot& s) {
    int64_t population = 0, stock = 0, demand = 0, production = 0;
    uint32_t docked = 0;
    for (int t = 0; t < kTownCount; ++t) {
        for (int c = 0; c < 4; ++c)
            population += s.m_citizens[t][c];
        for (int g = 0; g < kGoodsCount; ++g) {
            // Unit sizes depend on the good, so each amount is converted before different goods
            // are added together.
            stock += s.m_stock[t][g] / GoodUnitSize(g);
            demand += s.m_demand[t][g] / GoodUnitSize(g);
            production += s.m_production[t][g] / GoodUnitSize(g);
        }
        docked += s.m_shipCounter[t];
    }
    std::printf("statistics %-5s  population %lld  stock %lld  docked %u  demand %lld  production %lld\n",
                name, static_cast<long long>(population), static_cast<long long>(stock), docked,
                static_cast<long long>(demand), static_cast<long long>(production));
}
}  // namespace

void StatsWatch::Day() {
    const CStatHistory& h = g_StatHistory;
    const CTownStatSnapshot& today = h.Daily(h.m_dailySlot);
    // The cast keeps the sum modulo 65536: 65530 plus 10 gives 4.
    for (uint16_t counter : today.m_shipCounter)
        m_arrivals = static_cast<uint16_t>(m_arrivals + counter);
    // Fees are taken from the other-income sum, so whatever is booked there counts as a fee.
    for (const CTraderHistory& trader : h.TraderHistories())
        m_fees += trader.m_daily[trader.m_dailyPos].m_sums[CTraderStatSample::kOtherIncome];
}

uint16_t StatsWatch::ArrivalsSoFar() const {
    uint16_t sum = m_arrivals;
    for (const CTown& town : g_Towns)
        sum = static_cast<uint16_t>(sum + town.m_shipCounter);
    return sum;
}

int64_t StatsWatch::EscortFeesSoFar() const {
    int64_t sum = m_fees;
    for (uint16_t i = 0; i < g_World.GetTraderCount(); ++i)
        sum += g_World.GetTrader(i)->m_accounts[CTrader::ACC_OTHER_INCOME];
    return sum;
}

void StatsWatch::PrintSummary() {
    CStatHistory& h = g_StatHistory;
    std::printf("statistics  days %u weeks %u months %u years %u  trader histories %zu\n", h.m_daysSampled,
                h.m_weeksSampled, h.m_monthsSampled, h.CountSnapshots(), h.TraderHistories().size());
    PrintAverage("week", h.Weekly(0));
    PrintAverage("month", h.Monthly(0));
}
