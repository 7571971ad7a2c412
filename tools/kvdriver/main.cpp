// Headless simulation driver: sets up whatever world exists, starts time at fast speed
// and steps frames of 20 ms through the session, printing one line per game day with the
// voyages started (ships put to sea) and completed (ships docked) that day.
//   kvdriver [--days N] [--year Y] [--seed S]
//   (default 365 days from 1 January of year 1300, demo world of seed 1)
// The last lines are the count of commands whose handler is not built yet and the 64-bit
// digest of the whole simulation state at the end.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "2DLib/IniCache.h"
#include "DemoRun.h"
#include "DemoWorld.h"
#include "DriverOptions.h"
#include "NavDataWriter.h"
#include "fleet/SeaRouter.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "world/Town.h"
#include "world/World.h"
#include "world/WorldChains.h"

#include <filesystem>
#include <string>

namespace {
// The navigation set of the game folder when it has one; otherwise the chart fixture, written
// into a temporary folder and loaded from there. False (reported) when no set loads.
bool LoadNavigation() {
    namespace fs = std::filesystem;
    char probe[8] = {};
    const bool own =
        g_IniCache.Lookup("Navmap0", "Navigationsmatrix", probe, sizeof probe, "./scripts/scrollmaps.ini");
    const fs::path gameFolder = fs::current_path();
    fs::path fixtureFolder;
    if (!own) {
        fixtureFolder = fs::temp_directory_path() / ("kvdriver_nav_" + std::to_string(::getpid()));
        std::string error;
        if (!WriteChartFixture(fixtureFolder.string(), &error)) {
            std::fprintf(stderr, "kvdriver: cannot write the navigation fixture: %s\n", error.c_str());
            fs::remove_all(fixtureFolder);
            return false;
        }
        // Names of the data files resolve in the current folder, and the INI file is read anew.
        fs::current_path(fixtureFolder);
        g_IniCache.Clear();
    }
    const RouterLoadResult loaded = g_SeaRouter.Load();
    if (!own) {
        fs::current_path(gameFolder);
        g_IniCache.Clear();
        std::error_code ec;
        fs::remove_all(fixtureFolder, ec);
    }
    if (!loaded.ok) {
        std::fprintf(stderr, "kvdriver: navigation data not loaded: %s\n", loaded.reason.c_str());
        return false;
    }
    std::printf("navigation %s  nav points %d\n", own ? "of the game folder" : "fixture",
                g_SeaRouter.NavPointCount());
    return true;
}

const char* const kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Population and stock totals of the 20 towns (stock in whole loads or barrels).
std::string TownSummary() {
    int64_t population = 0, units = 0;
    for (int t = 0; t < kTownCount; ++t) {
        population += g_Towns[t].m_population;
        for (int g = 0; g < kGoodsCount; ++g)
            units += g_Towns[t].m_goods.m_stock[g] / GoodUnitSize(g);
    }
    char line[96];
    std::snprintf(line, sizeof line, "population %lld  stock %lld", static_cast<long long>(population),
                  static_cast<long long>(units));
    return line;
}

// Running counts of the voyages started (departures of the traders' ships) and completed
// (ships docked in the towns). Both are 16-bit counters; the differences of one day are taken
// modulo 2^16.
uint16_t DeparturesSoFar() {
    uint16_t sum = 0;
    for (uint16_t i = 0; i < g_World.GetTraderCount(); ++i)
        sum = static_cast<uint16_t>(sum + g_World.GetTrader(i)->m_departures);
    return sum;
}
uint16_t ArrivalsSoFar() {
    uint16_t sum = 0;
    for (const CTown& town : g_Towns)
        sum = static_cast<uint16_t>(sum + town.m_shipCounter);
    return sum;
}
}  // namespace

int main(int argc, char** argv) {
    DriverOptions opts;
    std::string error;
    if (!ParseDriverOptions(argc, argv, opts, error)) {
        std::fprintf(stderr, "kvdriver: %s\nusage: kvdriver [--days N] [--year Y] [--seed S]\n",
                     error.c_str());
        return 2;
    }
    const uint32_t days = opts.days;
    const uint32_t year = opts.year;
    const uint32_t seed = opts.seed;
    if (!LoadNavigation())
        return 1;
    SetUpDemoWorld(seed, static_cast<uint16_t>(year));

    uint16_t departures = DeparturesSoFar();
    uint16_t arrivals = ArrivalsSoFar();
    uint64_t started = 0, completed = 0;
    const bool ran = RunDemoDays(days, [&](uint32_t day, uint32_t commands) {
        const uint16_t nowDepartures = DeparturesSoFar();
        const uint16_t nowArrivals = ArrivalsSoFar();
        const uint16_t out = static_cast<uint16_t>(nowDepartures - departures);
        const uint16_t in = static_cast<uint16_t>(nowArrivals - arrivals);
        departures = nowDepartures;
        arrivals = nowArrivals;
        started += out;
        completed += in;
        std::printf("day %u  %2u %s %u  tick %u  commands %u  voyages started %u completed %u  %s\n", day,
                    g_World.m_day, kMonthNames[g_World.m_month % 12], g_World.m_year, g_World.GetTick(),
                    commands, out, in, TownSummary().c_str());
    });
    if (!ran)
        return 1;
    std::printf("voyages started %llu completed %llu\n", static_cast<unsigned long long>(started),
                static_cast<unsigned long long>(completed));

    // Every trader's money, social rank at home, number of trading offices and of ships.
    for (uint16_t i = 0; i < g_World.GetTraderCount(); ++i) {
        const CTrader& trader = *g_World.GetTrader(i);
        uint32_t offices = 0;
        for ([[maybe_unused]] uint16_t k : TraderKontors(trader))
            ++offices;
        uint32_t ships = 0;
        for ([[maybe_unused]] uint16_t s : TraderShips(trader))
            ++ships;
        const uint8_t rank = trader.m_homeTown < kTownCount ? trader.m_socialRank[trader.m_homeTown] : 0;
        std::printf("trader %u  money %d  rank %u  offices %u  ships %u\n", i,
                    static_cast<int32_t>(trader.m_money), rank, offices, ships);
    }
    // Commands that reached a handler still to be written changed nothing.
    std::printf("commands not built %u\n", g_GameSession.m_notBuiltCommands);
    std::printf("digest %016llx\n", static_cast<unsigned long long>(HashSimulation()));
    return 0;
}
