/*
 * Checks how the world's tick loop runs: the order of the machines it calls, when it stops, and
 * what it does after the last tick. Small view classes are hooked into Views() and either write to
 * a shared log or change the session while the loop runs. Tick takes the tick number to reach, not
 * a count, and a guard that is compared with the session's speed mode unless it is 0.
 */
#include <string>
#include <vector>

#include "WorldFixture.h"
#include "common/GameTime.h"

namespace {
// Records the per-tick machines in the order the tick calls them.
std::vector<std::string> g_log;

class LogHarbour : public IHarbourTrafficView {
public:
    void Tick() override { g_log.push_back("harbour"); }
};
class LogBattles : public ISeaBattleListView {
public:
    void Tick() override { g_log.push_back("battles"); }
};
// Each siege controller's tick first asks whether the view shows its town.
class LogSieges : public ITownSiegeView {
public:
    // Answering false keeps the town off the view; the call itself is the evidence that this
    // town's controller ran.
    bool ShowsTown(int town) const override {
        g_log.push_back("siege" + std::to_string(town));
        return false;
    }
};

class TickTest : public WorldTest {
protected:
    // The log outlives each test, so it is emptied here, after the base class has set up the
    // world.
    void SetUp() override {
        WorldTest::SetUp();
        g_log.clear();
    }
};
}  // namespace

TEST_F(TickTest, PerTickMachinesRunInTheirFixedOrder) {
    LogHarbour harbour;
    LogBattles battles;
    LogSieges sieges;
    Views().harbourTraffic = &harbour;
    Views().seaBattles = &battles;
    Views().townSiege = &sieges;
    g_World.Tick(2, 0);
    // One harbour, one battle and 20 siege entries make 22 per tick, so the second tick starts at
    // index 22. ASSERT ends the test on a short log before the indexing below runs past its end.
    ASSERT_EQ(g_log.size(), 2u * 22);
    for (int tick = 0; tick < 2; ++tick) {
        EXPECT_EQ(g_log[tick * 22 + 0], "harbour");
        EXPECT_EQ(g_log[tick * 22 + 1], "battles");
        for (int t = 0; t < kTownCount; ++t)
            EXPECT_EQ(g_log[tick * 22 + 2 + t], "siege" + std::to_string(t));
    }
    EXPECT_EQ(g_World.GetTick(), 2u);
}

TEST_F(TickTest, MoneyIsClampedAfterTheLoopEvenWithoutTicks) {
    // The town merchants hold indices 0 to 19, so the added traders are 20 and 21.
    AddTraders(2);
    g_World.GetTrader(20)->m_money = 1500000000;
    g_World.GetTrader(21)->m_money = -5000;
    g_World.GetTrader(3)->m_money = kMaxMoney;
    g_World.Tick(g_World.GetTick(), 0);  // target equals the tick: no tick, still the clamp
    EXPECT_EQ(g_World.GetTick(), 0u);
    EXPECT_EQ(g_World.GetTrader(20)->m_money, kMaxMoney);
    EXPECT_EQ(g_World.GetTrader(21)->m_money, -5000);
    EXPECT_EQ(g_World.GetTrader(3)->m_money, kMaxMoney);
}

TEST_F(TickTest, GuardStopsTheCallWhenTheSpeedModeDiffers) {
    AddTraders(1);
    g_World.GetTrader(20)->m_money = 1500000000;
    // Mode 2 differs from guard 1, so the call returns before doing anything.
    g_GameSession.m_speedMode = 2;
    g_World.Tick(100, 1);
    EXPECT_EQ(g_World.GetTick(), 0u);
    EXPECT_EQ(g_World.GetTrader(20)->m_money, 1500000000);  // not even the clamp
    g_GameSession.m_speedMode = 1;
    g_World.Tick(100, 1);
    EXPECT_EQ(g_World.GetTick(), 100u);
    EXPECT_EQ(g_World.GetTrader(20)->m_money, kMaxMoney);
    g_World.Tick(200, 0);  // guard 0 ignores the speed mode
    EXPECT_EQ(g_World.GetTick(), 200u);
}

// A speed-mode change during the call ends it at the next tick boundary.
TEST_F(TickTest, SpeedModeChangeEndsTheCallBetweenTicks) {
    // The fifth call changes the mode in the middle of a tick. That tick is still completed and
    // counted, so the world stops at 5, far short of 1000.
    class SwitchOnTick : public IHarbourTrafficView {
    public:
        void Tick() override {
            if (++calls == 5)
                g_GameSession.m_speedMode = 2;
        }
        int calls = 0;
    } switcher;
    Views().harbourTraffic = &switcher;
    g_GameSession.m_speedMode = 1;
    g_World.Tick(1000, 1);
    EXPECT_EQ(g_World.GetTick(), 5u);
}

TEST_F(TickTest, NewDayWorkRunsAtSlotZero) {
    g_World.Reset(kTicksPerDay - 1);  // slot 255 of day 0
    EXPECT_EQ(g_World.m_dayOfYear, 0);
    // A single tick crosses midnight. The day work is done by the time the call returns;
    // m_dayOfYear counts from 0 and m_day from 1, hence 1 and 2.
    g_World.Tick(kTicksPerDay, 0);
    EXPECT_EQ(g_World.m_dayOfYear, 1);
    EXPECT_EQ(g_World.m_day, 2);
}

TEST_F(TickTest, ClearTraderFlagBitsTouchesEveryTrader) {
    AddTraders(3);
    for (uint16_t i = 0; i < g_World.GetTraderCount(); ++i)
        g_World.GetTrader(i)->m_flags = 0x8001;
    // The mask names the bits to remove: 0x8001 without 0x8000 leaves 0x0001.
    g_World.ClearTraderFlagBits(0x8000);
    for (uint16_t i = 0; i < g_World.GetTraderCount(); ++i)
        EXPECT_EQ(g_World.GetTrader(i)->m_flags, 0x0001);
}
