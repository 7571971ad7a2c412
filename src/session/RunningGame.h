#pragma once
// Setting the running game aside while a load replaces it: a saved game from disk or a game
// a LAN host transferred. A load that fails puts the running game back unchanged.
#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "battle/TownSiege.h"
#include "common/GameSettings.h"
#include "common/Indexes.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "session/GameSession.h"
#include "world/ExplorationMap.h"
#include "world/MessageList.h"
#include "world/NameGenerator.h"
#include "world/PriceTable.h"
#include "world/StatHistory.h"
#include "world/Town.h"
#include "world/TradeRoutePool.h"
#include "world/World.h"

// The running game's stores and session values, set aside while a load replaces them and
// put back when it fails. Stores are moved, not copied, so nothing of them is lost; the values
// a load changes in place are copied.
class RunningGame {
public:
    // Moves the running stores out; the live ones are left empty for the load.
    explicit RunningGame(CGameSession& session);
    RunningGame(const RunningGame&) = delete;
    RunningGame& operator=(const RunningGame&) = delete;

    // A load draws nothing from the generator: it is where it was before.
    void KeepRandom() const;

    // Puts the running game back in place of whatever the failed load left.
    void Restore();

private:
    template <class T> static void CopyBytes(T& to, const T& from) {
        static_assert(std::is_trivially_copyable_v<T>);
        std::memcpy(static_cast<void*>(&to), static_cast<const void*>(&from), sizeof to);
    }

    void ExchangeStores();

    // Each kept value with the live one it was taken from.
    template <class F> void Values(F&& f) {
        f(m_goodsEnRoute, g_GoodsEnRoute);
        f(m_prices, g_PriceTable);
        f(m_settings, g_GameSettings);
        f(m_state, static_cast<SessionState&>(m_session));
        f(m_running, m_session.m_running);
        f(m_stepPending, m_session.m_stepPending);
        f(m_msPerTickNormal, m_session.m_msPerTickNormal);
        f(m_msPerTickFast, m_session.m_msPerTickFast);
        f(m_hotSeat, m_session.m_hotSeat);
        f(m_digest, m_session.m_digest);
    }

    CGameSession& m_session;
    uint32_t m_random = 0;
    int m_needsLevel = 0;
    // Built without the draw of a new world, which would move the generator on.
    CWorld m_world{CWorld::NoDraw{}};
    std::array<CTown, kTownCount> m_towns;
    // Copied, since each controller keeps its town's index.
    std::array<CTownSiege, kTownCount> m_sieges;
    CFleet m_fleet;
    CEventQueue m_events;
    CTradeRoutePool m_stops;
    CMessageList m_letters;
    CExplorationMap m_guild;
    CNameGenerator m_names;
    CStatHistory m_history;
    int32_t m_goodsEnRoute[kTownCount][kGoodsCount] = {};
    CPriceTable m_prices;
    GameSettings m_settings;
    SessionState m_state;
    uint32_t m_running = 0;
    uint32_t m_stepPending = 0;
    uint32_t m_msPerTickNormal = 0;
    uint32_t m_msPerTickFast = 0;
    uint32_t m_hotSeat = 0;
    uint32_t m_digest[4] = {};
};
