// Emptying the world before a new game and before a load, and the session's role.
#include <cstring>

#include "battle/TownSiege.h"
#include "common/Views.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "session/GameSession.h"
#include "world/ExplorationMap.h"
#include "world/MessageList.h"
#include "world/NameGenerator.h"
#include "world/StatHistory.h"
#include "world/Town.h"
#include "world/TradeRoutePool.h"
#include "world/World.h"

// Takes the steps of ResetWorldStores and ResetSessionSide in one call, with the stores emptied
// before the role and the queues.
void CGameSession::ResetWorld() {
    Views().seaBattles->Clear();
    Views().harbourTraffic->Reset();
    ResetPlayers();
    ResetStores();
    ResetRole();
    EmptyCommandQueues();
    g_NameGenerator.LoadFromIni();
    for (int town = 0; town < kTownCount; ++town)
        g_TownSieges[town].Reset();
    ResetChatAndSync();
}

// Leaves players, role, queues, chat and digest words alone; LoadTransferredState relies on this
// to load the host's game in the middle of a session.
void CGameSession::ResetWorldStores() {
    Views().seaBattles->Clear();
    Views().harbourTraffic->Reset();
    ResetStores();
    // LoadState skips the name section for images older than kSaveVersionNameSection, so after
    // such a load the names read here stay in use.
    g_NameGenerator.LoadFromIni();
    for (int town = 0; town < kTownCount; ++town)
        g_TownSieges[town].Reset();
}

void CGameSession::ResetSessionSide() {
    ResetPlayers();
    ResetRole();
    EmptyCommandQueues();
    ResetChatAndSync();
}

void CGameSession::ResetRole() {
    const bool networkThreadRuns = m_networkThread && m_networkThread->joinable();
    // joinable() stays true after the thread's function has returned, until it is joined or
    // detached; up to then the role is kept, while the flags are cleared either way.
    if (!networkThreadRuns)
        m_role = -1;
    m_flags = 0;
}

void CGameSession::ResetPlayers() {
    m_currentPlayer = kNoPlayer;
    // No client plays a trader of the next world until its 131 or 132 has run.
    for (uint32_t slot = 0; slot < kMaxPeers; ++slot)
        SetSlotTrader(slot, kStampNoTrader);
    m_hotSeat = 0;
    for (PendingTurn& turn : m_pendingTurns)
        turn.trader = 0xFFFF;
}

void CGameSession::ResetStores() {
    // The history goes too, so a transferred one must be loaded after this, as LoadArrivedState
    // does.
    g_StatHistory.Clear();
    std::memset(g_GoodsEnRoute, 0, sizeof g_GoodsEnRoute);
    g_World.Reset(0);
    g_GuildExploration.Clear();
    g_Fleet.Clear(0, 0);
    g_Letters.Clear();
    g_TradeRoutePool.Clear();
    g_EventQueue.Clear();
    for (int town = 0; town < kTownCount; ++town)
        g_Towns[town].Reset(static_cast<uint8_t>(town));
}

void CGameSession::EmptyCommandQueues() {
    m_outgoing.FreeChain();
    m_outgoing.Reset();
    m_execution.Reset();
    m_inputRing.Clear();
    m_outputRing.Clear();
}

void CGameSession::ResetChatAndSync() {
    for (std::string& line : m_chatLines)
        line.clear();
    for (uint32_t& word : m_digest)
        word = 0;
    // RunSyncRound sets this to 1 when a round begins.
    m_syncReferenceDue = 0;
}
