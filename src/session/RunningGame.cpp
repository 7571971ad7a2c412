/*
 * Sets the running game aside for a load by copying its plain values and swapping its stores with
 * this object's fresh ones, and undoes both in Restore if the load fails.
 */
#include "session/RunningGame.h"

#include <utility>

#include "common/Random.h"
#include "world/Trader.h"

RunningGame::RunningGame(CGameSession& session) : m_session(session) {
    m_random = g_SimRandom.State();
    m_needsLevel = CTown::GetCitizenNeedsLevel();
    Values([](auto& kept, const auto& live) { CopyBytes(kept, live); });
    for (int t = 0; t < kTownCount; ++t)
        m_sieges[t] = g_TownSieges[t];
    // Must come before the feast lines: only after the swap does m_world hold the running world
    // they read.
    ExchangeStores();
    // The feast schedule is no part of a saved game: the loaded world keeps the running one's.
    g_World.m_feastTown = m_world.m_feastTown;
    g_World.m_feastDueTick = m_world.m_feastDueTick;
}

void RunningGame::KeepRandom() const { g_SimRandom.Seed(m_random); }

void RunningGame::Restore() {
    KeepRandom();
    CTown::SetCitizenNeedsLevel(static_cast<uint8_t>(m_needsLevel));
    Values([](const auto& kept, auto& live) { CopyBytes(live, kept); });
    for (int t = 0; t < kTownCount; ++t)
        g_TownSieges[t] = m_sieges[t];
    // A second swap undoes the first and leaves the failed load's stores in this object, so
    // Restore may run only once.
    ExchangeStores();
}

void RunningGame::ExchangeStores() {
    using std::swap;
    swap(m_world, g_World);
    for (int t = 0; t < kTownCount; ++t)
        swap(m_towns[t], g_Towns[t]);
    m_fleet.SwapRecords(g_Fleet);
    swap(m_events, g_EventQueue);
    swap(m_stops, g_TradeRoutePool);
    swap(m_letters, g_Letters);
    swap(m_guild, g_GuildExploration);
    swap(m_names, g_NameGenerator);
    swap(m_history, g_StatHistory);
}
