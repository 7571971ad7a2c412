// The game's objective: one record checks it from the day after the start until a trader has
// reached it or the time is up; then the game ends, world time stands still and the end film
// names the winner.
#include <cstdint>

#include "common/GameSettings.h"
#include "common/GameTime.h"
#include "common/NoticeKinds.h"
#include "common/SessionLink.h"
#include "common/Views.h"
#include "fleet/EventQueue.h"
#include "fleet/TownChartPoints.h"
#include "world/Town.h"
#include "world/TraderRanking.h"
#include "world/World.h"
#include "world/WorldDate.h"

namespace {
constexpr int kObjectiveAt = 8;
constexpr int kDurationAt = 10;
constexpr uint16_t kFirstPlayerTrader = 20;
constexpr uint8_t kCouncillorRank = 4;
constexpr int kWinFilm = 15;
constexpr int kEndFilm = 16;

enum Objective : uint16_t {
    kCouncillor = 1,
    kMayor = 2,
    kAlderman = 3,
    kBestRanked = 4,
    kRichest = 5,
};

uint8_t HomeTown(uint32_t trader) {
    return trader < g_World.GetTraderCount() ? g_World.GetTrader(static_cast<uint16_t>(trader))->m_homeTown
                                             : kNone8;
}

// A single-player game lets every trader from index 20 up reach the objectives 1 to 3, any
// other game only the human players.
bool MayWinByOffice(uint16_t trader) {
    return g_GameSettings.m_gameType == GameSettings::kSinglePlayer || g_World.GetTrader(trader)->IsHuman();
}

bool IsMayorSomewhere(uint16_t trader) {
    for (const CTown& town : g_Towns)
        if (town.m_council.m_mayor == trader)
            return true;
    return false;
}

// The due tick of the first record of the type in the due list; false when there is none.
bool FirstDueOfType(const CEventQueue& queue, uint16_t type, uint32_t& due) {
    for (uint16_t i : queue.Chain(queue.m_head)) {
        if (queue.m_records[i].m_type == type) {
            due = queue.m_records[i].m_due;
            return true;
        }
    }
    return false;
}

// The game ends with the winner (the trader count for none) in the place: the local player is
// told, world time stops and the end film runs. Frees the record.
uint32_t EndGame(uint32_t winner, uint8_t place, uint16_t objective, uint32_t now) {
    const uint32_t local = CurrentSession().m_currentPlayer;
    uint32_t x = 0, y = 0;
    if (place < kTownCount) {
        x = static_cast<uint32_t>(g_TownChartPoints[place].harbourX);
        y = static_cast<uint32_t>(g_TownChartPoints[place].harbourY);
    }
    SessionEvents().InterruptForEvent(local, 0, x, y, kNoticeGameEnd, now);
    SessionEvents().StopWorldTime();
    IVideoParchmentView& film = *Views().videoParchment;
    film.Open();
    if (winner == local)
        film.Announce(kWinFilm, static_cast<uint16_t>(winner), 0, nullptr, nullptr);
    else
        film.Announce(kEndFilm, static_cast<uint16_t>(winner), objective, nullptr, nullptr);
    return 0;
}
}  // namespace

bool ObjectiveEndTick(uint16_t durationIndex, uint32_t& endTick) {
    static constexpr uint32_t kLongYears[5] = {15, 20, 30, 50, 100};
    uint32_t years = 0;
    if (durationIndex < 10)
        years = durationIndex + 1u;
    else if (durationIndex < 15)
        years = kLongYears[durationIndex - 10];
    else
        return false;
    endTick = g_World.m_startTick + years * kTicksPerYear;
    return true;
}

uint32_t HandleObjective(CEventQueue& queue, uint16_t index, uint32_t now) {
    EventRecord* record = queue.GetRecord(index);
    if (!record)
        return 0;
    const uint16_t objective = record->U16(kObjectiveAt);
    uint32_t end = 0;
    const bool limited = ObjectiveEndTick(record->U16(kDurationAt), end);
    const uint32_t due = record->m_due;
    const uint32_t local = CurrentSession().m_currentPlayer;
    const uint16_t traders = g_World.GetTraderCount();

    switch (objective) {
    case kCouncillor: {
        // Without a time limit the rank alone ends the game.
        if (limited && due >= end)
            return EndGame(traders, HomeTown(local), objective, now);
        for (uint16_t t = kFirstPlayerTrader; t < traders; ++t) {
            const CTrader& trader = *g_World.GetTrader(t);
            if (MayWinByOffice(t) && trader.m_homeTown < kTownCount &&
                trader.m_socialRank[trader.m_homeTown] == kCouncillorRank)
                return EndGame(t, trader.m_homeTown, objective, now);
        }
        const uint32_t month = g_World.m_month % 12u;
        uint32_t next =
            due + static_cast<uint32_t>(kMonthStart[month + 1] - kMonthStart[month]) * kTicksPerDay;
        if (limited && next > end)
            next = end;
        queue.GetRecord(index)->m_due = next;
        return 1;
    }
    case kMayor:
    case kAlderman: {
        if (limited && due >= end)
            return EndGame(traders, HomeTown(local), objective, now);
        for (uint16_t t = kFirstPlayerTrader; t < traders; ++t) {
            const bool holds = objective == kMayor ? IsMayorSomewhere(t) : g_World.m_alderman == t;
            if (MayWinByOffice(t) && holds)
                return EndGame(t, g_World.GetTrader(t)->m_homeTown, objective, now);
        }
        // The next check follows the next election; without an election record a day later,
        // so the record does not run again at once.
        uint32_t election = 0;
        uint32_t next = due + kTicksPerDay;
        if (FirstDueOfType(queue, objective == kMayor ? EREIGNIS_BM_WAHL : EREIGNIS_AELDERMANNWAHL, election))
            next = election + 1;
        if (limited && next > end)
            next = end;
        queue.GetRecord(index)->m_due = next;
        return 1;
    }
    case kBestRanked:
    case kRichest: {
        // Without a time limit there is nothing to check.
        if (!limited)
            return 0;
        if (due < end) {
            record->m_due = end;
            return 1;
        }
        if (objective == kBestRanked)
            return EndGame(GetWinningTrader(), HomeTown(local), objective, now);
        uint32_t winner = traders;
        for (uint16_t t = kFirstPlayerTrader; t < traders; ++t)
            if (winner == traders || g_World.GetTrader(t)->m_companyValue >
                                         g_World.GetTrader(static_cast<uint16_t>(winner))->m_companyValue)
                winner = t;
        return EndGame(winner, HomeTown(winner), objective, now);
    }
    default: return 0;
    }
}
