/*
 * Scores the traders from index 20 up and orders them for the end of a game. RankTraders has
 * MakeEntry gather each trader's figures from its record and its chain of offices, and Score turns
 * part of them into one number. The entries are then either sorted whole or reduced to a table of
 * players topped up with the best computer traders; BestFrom picks the next entry in both cases.
 * GetWinningTrader takes the head of that table.
 */
#include "world/TraderRanking.h"

#include <algorithm>

#include "common/Indexes.h"
#include "common/SimMath.h"
#include "world/Kontor.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {
constexpr uint16_t kFirstRankedTrader = 20;
// The fighting ladder's levels 8..14 count as 1..7.
constexpr uint8_t kTradeLevels = 7;

// A standing of 10, level 9 (counted as 2), social rank 3 at home and a company value of 250000
// give 20 + 3 * (2 + 6) + 50 = 94, or 104 once the objective is achieved.
int32_t Score(const CTrader& trader, int32_t standing, bool objectiveAchieved) {
    uint8_t level = trader.GetRankLevel();
    if (level > kTradeLevels)
        level = static_cast<uint8_t>(level - kTradeLevels);
    const int32_t social = trader.m_homeTown < kTownCount ? trader.m_socialRank[trader.m_homeTown] : 0;
    int64_t score = 2 * int64_t{standing} + 3 * (int64_t{level} + 2 * social);
    if (objectiveAchieved)
        score += standing;
    // Widened to 64 bits before the sign change, as the lowest int32 has no positive counterpart.
    const int64_t value = trader.m_companyValue;
    if (value >= 0)
        score += SimSqrtTrunc(value / 100);
    else
        score -= SimSqrtTrunc(-value / 100);
    return score < 0 ? 0 : SimClamp32(score);
}

TraderRankEntry MakeEntry(uint16_t index, bool objectiveAchieved) {
    const CTrader& trader = *g_World.GetTrader(index);
    TraderRankEntry e;
    e.trader = index;
    e.computer = trader.m_flags != 0 && (trader.m_flags & CTrader::kHeldForPlayer) == 0;
    e.value = trader.m_companyValue;
    e.ships = static_cast<uint16_t>(std::clamp<int32_t>(trader.m_shipCount, 0, 0xFFFF));
    int32_t offices = 0;
    for (uint16_t k : g_World.KontorChain(trader.m_firstKontor, &CKontor::m_nextOfOwner)) {
        const CKontor& office = *g_World.GetKontor(k);
        ++offices;
        e.buildings += office.m_productionBuildings + office.m_houses;
        e.employees += office.m_workersToday;
    }
    e.offices = static_cast<uint8_t>(std::min(offices, 255));
    e.standing = static_cast<int32_t>(trader.GetLeagueStandingScore());
    e.score = Score(trader, e.standing, objectiveAchieved);
    return e;
}

// The position from p on of the best-scoring entry the filter takes (the first on ties);
// the size when none.
template <class Take> size_t BestFrom(const std::vector<TraderRankEntry>& entries, size_t p, Take take) {
    // The size stands for "none yet" and is tested before the scores are compared, so
    // entries[best] is never read past the end.
    size_t best = entries.size();
    for (size_t i = p; i < entries.size(); ++i)
        if (take(entries[i]) && (best == entries.size() || entries[i].score > entries[best].score))
            best = i;
    return best;
}
}  // namespace

std::vector<TraderRankEntry> RankTraders(bool sortAll, bool objectiveAchieved) {
    std::vector<TraderRankEntry> entries;
    const uint16_t count = g_World.GetTraderCount();
    for (uint16_t t = kFirstRankedTrader; t < count; ++t)
        entries.push_back(MakeEntry(t, objectiveAchieved));
    size_t listed = 0;
    for (TraderRankEntry& e : entries) {
        e.listed = e.computer == 0;
        listed += e.listed;
    }
    const auto any = [](const TraderRankEntry&) { return true; };
    const auto isListed = [](const TraderRankEntry& e) { return e.listed != 0; };
    const auto isUnlisted = [](const TraderRankEntry& e) { return e.listed == 0; };
    if (sortAll) {
        for (size_t p = 0; p < entries.size(); ++p)
            std::swap(entries[p], entries[BestFrom(entries, p, any)]);
        return entries;
    }
    // Three players and ten computer traders give a table of three plus the five best computers.
    // With eight or more players nobody is added, and the players alone compete for the places.
    while (listed < kRankTableSize) {
        const size_t next = BestFrom(entries, 0, isUnlisted);
        if (next == entries.size())
            break;
        entries[next].listed = 1;
        ++listed;
    }
    // Entries behind the eighth position stay where the swaps left them.
    for (size_t p = 0; p < std::min<size_t>(kRankTableSize, entries.size()); ++p) {
        const size_t best = BestFrom(entries, p, isListed);
        if (best < entries.size())
            std::swap(entries[p], entries[best]);
    }
    return entries;
}

uint16_t GetWinningTrader() {
    // The achievement bonus is left out here. Equal top scores go to the lowest trader index,
    // since the first pick scans the entries in trader order.
    const std::vector<TraderRankEntry> entries = RankTraders(false);
    return entries.empty() ? g_World.GetTraderCount() : entries.front().trader;
}
