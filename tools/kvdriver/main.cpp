// Headless simulation driver: sets up whatever world exists, starts time at fast speed
// and steps frames of 20 ms through the session, printing one line per game day.
//   kvdriver [--days N] [--year Y] [--seed S]
//   (default 365 days from 1 January of year 1300, demo world of seed 1)
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/FrameClock.h"
#include "common/GameTime.h"
#include "session/CommandTypes.h"
#include "session/GameSession.h"
#include "world/Town.h"
#include "world/World.h"
#include "DemoTraders.h"
#include "DemoWorld.h"

#include <string>

namespace {
constexpr uint32_t kFrameMs = 20;
// Give up when the world stops moving (nothing would ever print again).
constexpr uint32_t kMaxIdleFrames = 10000;

bool ParseNumber(const char* text, unsigned long lo, unsigned long hi, uint32_t& out) {
    char* end = nullptr;
    unsigned long v = std::strtoul(text, &end, 10);
    if (!end || *end || v < lo || v > hi)
        return false;
    out = static_cast<uint32_t>(v);
    return true;
}

bool ParseArgs(int argc, char** argv, uint32_t& days, uint32_t& year, uint32_t& seed) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--days") == 0 && i + 1 < argc) {
            if (!ParseNumber(argv[++i], 1, 100000, days))
                return false;
        } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            if (!ParseNumber(argv[++i], 0, 0xFFFFFFFFul, seed))
                return false;
        } else if (std::strcmp(argv[i], "--year") == 0 && i + 1 < argc) {
            if (!ParseNumber(argv[++i], 0, 2200, year))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

const char* const kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Population and stock totals of the 20 towns (stock in whole loads or barrels).
std::string TownSummary() {
    int64_t population = 0, units = 0;
    for (int t = 0; t < kTownCount; ++t) {
        population += g_Towns[t].m_population;
        for (int g = 0; g < kGoodsCount; ++g) units += g_Towns[t].m_goods.m_stock[g] / GoodUnitSize(g);
    }
    char line[96];
    std::snprintf(line, sizeof line, "population %lld  stock %lld", static_cast<long long>(population),
                  static_cast<long long>(units));
    return line;
}
} // namespace

int main(int argc, char** argv) {
    uint32_t days = 365;
    uint32_t year = 1300;
    uint32_t seed = 1;
    if (!ParseArgs(argc, argv, days, year, seed)) {
        std::fprintf(stderr, "usage: kvdriver [--days N] [--year Y] [--seed S]\n");
        return 2;
    }
    SetUpDemoWorld(seed, static_cast<uint16_t>(year));
    SetUpDemoTraders();

    // A local single-player game on this machine.
    CGameSession& session = g_GameSession;
    session.m_role = 0;
    session.m_flags = kSessionSinglePlayer | kSessionGameRunning;
    session.LoadAutosaveInterval();

    // Start time at fast speed, keeping the tick lengths and the autosave switch.
    if (!session.PostCommand(GameCommand(CMD_SET_SPEED, 0xFFFFFFFF, 0xFFFFFFFF, kSpeedFast, 0xFFFFFFFF))) {
        std::fprintf(stderr, "kvdriver: cannot queue the start command\n");
        return 1;
    }

    const uint32_t firstDay = g_World.GetTick() / kTicksPerDay;
    const uint32_t endTick = (firstDay + days) * kTicksPerDay;
    uint32_t day = firstDay;
    uint32_t commandsToday = 0;
    uint32_t idleFrames = 0;
    uint32_t lastTick = g_World.GetTick();

    while (g_World.GetTick() < endTick) {
        FrameClock::Advance(kFrameMs);
        commandsToday += session.RunCommands();

        uint32_t tick = g_World.GetTick();
        idleFrames = tick == lastTick ? idleFrames + 1 : 0;
        lastTick = tick;
        if (idleFrames > kMaxIdleFrames) {
            std::fprintf(stderr, "kvdriver: world time stopped at tick %u\n", tick);
            return 1;
        }
        while (tick / kTicksPerDay > day) {
            std::printf("day %u  %2u %s %u  tick %u  commands %u  %s\n", day + 1 - firstDay, g_World.m_day,
                        kMonthNames[g_World.m_month % 12], g_World.m_year, tick, commandsToday,
                        TownSummary().c_str());
            commandsToday = 0;
            ++day;
        }
    }

    // Every trader's money, social rank at home and number of trading offices.
    for (uint16_t i = 0; i < g_World.GetTraderCount(); ++i) {
        const CTrader& trader = *g_World.GetTrader(i);
        uint32_t offices = 0;
        for (uint16_t k = trader.m_firstKontor; offices < g_World.GetKontorPoolSize(); ++offices) {
            const CKontor* kontor = g_World.GetKontor(k);
            if (!kontor) break;
            k = kontor->m_nextOfOwner;
        }
        const uint8_t rank = trader.m_homeTown < kTownCount ? trader.m_socialRank[trader.m_homeTown] : 0;
        std::printf("trader %u  money %d  rank %u  offices %u\n", i, trader.m_money, rank, offices);
    }
    return 0;
}
