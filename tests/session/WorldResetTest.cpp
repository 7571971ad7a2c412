// The world reset before a new game and a load: the battles, the harbour traffic and the
// sieges (whose view side is told through the screens' seam) in their order, every store emptied, and the
// session left without players, role, queued commands or chat.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/CommandTypes.h"
#include "common/Views.h"
#include "fleet/Fleet.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "world/World.h"

namespace {

struct CallLog {
    std::vector<std::string> calls;
};
struct LoggedBattles : ISeaBattleListView {
    CallLog* log;
    void Clear() override { log->calls.push_back("battles"); }
};
struct LoggedHarbour : IHarbourTrafficView {
    CallLog* log;
    void Reset() override { log->calls.push_back("harbour"); }
};
// The town number goes into the entry, so a skipped, repeated or misordered town shows up as a
// difference.
struct LoggedSieges : ITownSiegeView {
    CallLog* log;
    void Reset(int town) override { log->calls.push_back("siege " + std::to_string(town)); }
};

TEST(WorldReset, EmptiesTheWorldAndTheSessionInItsOrder) {
    ResetSimulation();
    CallLog log;
    LoggedBattles battles;
    LoggedHarbour harbour;
    LoggedSieges sieges;
    battles.log = harbour.log = sieges.log = &log;
    // The views hold plain addresses of this test's locals, valid only until it returns.
    Views().seaBattles = &battles;
    Views().harbourTraffic = &harbour;
    Views().townSiege = &sieges;

    CGameSession& session = g_GameSession;
    ASSERT_NE(g_World.AddTrader(3, 1, 0, 0), kNone16);
    uint16_t ship = kNone16;
    ASSERT_NE(g_Fleet.CreateShip(ship, 3, NEW_SHIP_IN_PORT), nullptr);
    // Role, player and pending trader are set to 0 because their reset values are -1, kNoPlayer
    // and 0xFFFF; a reset that merely zeroed them would fail below.
    session.m_role = 0;
    session.m_flags = kSessionSinglePlayer | kSessionGameRunning;
    session.m_currentPlayer = 0;
    session.m_hotSeat = 1;
    session.m_pendingTurns[2].trader = 0;
    session.m_chatLines[1] = "hello";
    session.m_digest[0] = 7;
    ASSERT_TRUE(session.PostCommand(GameCommand(CMD_ADVANCE_TIME, 1, 2)));

    session.ResetWorld();
    // The whole list is compared: battles, harbour, then siege 0 up to siege kTownCount - 1, so an
    // extra call fails too.
    std::vector<std::string> order = {"battles", "harbour"};
    for (int t = 0; t < kTownCount; ++t)
        order.push_back("siege " + std::to_string(t));
    EXPECT_EQ(log.calls, order);
    EXPECT_EQ(g_World.GetTraderCount(), 0);
    EXPECT_EQ(g_World.GetTick(), 0u);
    EXPECT_EQ(g_Fleet.GetShipCapacity(), 0);
    EXPECT_EQ(session.m_role, -1);
    EXPECT_EQ(session.m_flags, 0u);
    EXPECT_EQ(session.m_currentPlayer, kNoPlayer);
    EXPECT_EQ(session.m_hotSeat, 0u);
    EXPECT_EQ(session.m_pendingTurns[2].trader, 0xFFFF);
    EXPECT_TRUE(session.m_chatLines[1].empty());
    EXPECT_EQ(session.m_digest[0], 0u);
    EXPECT_EQ(session.OutgoingHeadCount(), 0u);
    ResetViews();
    ResetSimulation();
}

}  // namespace
