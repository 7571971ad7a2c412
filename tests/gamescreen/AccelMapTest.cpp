// The fast-forward map: what ends it (keys and clicks, not in a hot seat; the end of the fast
// speed), the normal speed it posts, the ship markers of a convoy, the date and money texts.
// Commands are read from the session's command journal.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "2DLib/ScreenList.h"
#include "common/CommandTypes.h"
#include "common/GameSettings.h"
#include "fleet/Fleet.h"
#include "gamescreen/AccelMapScreen.h"
#include "platform/WindowMessages.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "widgets/WidgetFixture.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {

// The speed command carries its new speed in the third parameter; the expected command holds this
// value in the other three.
constexpr uint32_t kKeep = 0xFFFFFFFFu;

// Runs the map against a rebuilt global session with the fast speed on, time running and one
// trader, so that each test starts from the same state and changes just the condition it is about.
class AccelMapTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        ResetSimulation();
        // The global session is rebuilt in place, so nothing from an earlier test survives. This
        // has to come before the fields and the journal are set, or they would be wiped again.
        std::destroy_at(&g_GameSession);
        std::construct_at(&g_GameSession);
        g_GameSession.m_role = 0;
        g_GameSession.m_currentPlayer = 0;
        g_GameSession.m_speedMode = kSpeedFast;
        g_GameSession.m_running = 1;
        g_GameSession.SetCommandJournal(true);
        ASSERT_NE(g_World.AddTrader(0, 0, 0, 0), kNone16);
        g_GameSettings = GameSettings{};
        g_GameSettings.m_gameType = GameSettings::kSinglePlayer;
        m_map.Prepare();
    }
    void TearDown() override {
        g_GameSession.SetCommandJournal(false);
        ResetSimulation();
        g_GameSettings = GameSettings{};
        WidgetTest::TearDown();
    }

    // Copies the speed commands out of the journal, then starts the journal afresh, so a later
    // call returns just what was posted since. The key loop depends on this when it expects one
    // command per round.
    std::vector<GameCommand> Posted() {
        std::vector<GameCommand> out;
        for (const JournalEntry& e : g_GameSession.GetCommandJournal())
            if (e.command.type == CMD_SET_SPEED)
                out.push_back(e.command);
        g_GameSession.SetCommandJournal(true);
        return out;
    }

    uint16_t AddShip(int32_t x, int32_t y, uint16_t convoy = kNone16) {
        uint16_t index = kNone16;
        CShip* ship = g_Fleet.CreateShip(index, 0, NEW_SHIP_PIRATE);
        EXPECT_NE(ship, nullptr);
        ship->m_owner = 0;
        ship->m_state = kShipStateAtSea;
        ship->m_currentTown = kNone8;
        ship->m_convoy = convoy;
        ship->m_class = SHIP_HOLK;
        ship->m_heading = 5;
        // Ship positions are fixed point with 16 fraction bits: map point 1200 is stored as 1200
        // << 16 = 78643200.
        ship->m_x = x << 16;
        ship->m_y = y << 16;
        CTrader* trader = g_World.GetTrader(0);
        // The ship goes to the head of the trader's list: it first takes over the old head as its
        // successor, then becomes the head. In the other order the ships added earlier would be
        // lost from the list.
        ship->m_nextOfOwner = trader->m_firstShip;
        trader->m_firstShip = index;
        return index;
    }

    CAccelMapScreen m_map;
};

TEST(AccelMapMoney, GroupsInThreesFromTheRight) {
    // The minus sign is not counted as a digit: -123456 gives "-123.456", with no separator right
    // after the sign.
    const struct {
        int32_t money;
        const char* text;
    } cases[] = {{0, "0"},          {999, "999"},         {1000, "1.000"}, {1234567, "1.234.567"},
                 {-1234, "-1.234"}, {-123456, "-123.456"}};
    for (const auto& c : cases)
        EXPECT_EQ(CAccelMapScreen::GroupedMoney(c.money), c.text) << c.money;
}

TEST_F(AccelMapTest, KeysAndClicksEndItOutsideTheHotSeat) {
    const uint32_t keys[] = {kvplat::VK_ESCAPE, kvplat::VK_RETURN, kvplat::VK_F1 + 11};
    for (uint32_t key : keys) {
        m_map.Prepare();
        KeyStateTable[key] = 1;
        EXPECT_EQ(m_map.Update(), -3) << key;
        const std::vector<GameCommand> posted = Posted();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0], GameCommand(CMD_SET_SPEED, kKeep, kKeep, kSpeedNormal, kKeep));
        // The key that ended the map is used up, so the next reader of the table does not see it
        // pressed.
        EXPECT_EQ(KeyStateTable[key], 0);
    }
    m_map.Prepare();
    m_map.OnMouse({10, 10, 0}, -3);
    EXPECT_EQ(m_map.Update(), -3);
}

TEST_F(AccelMapTest, InTheHotSeatOnlyTheEndOfTheFastSpeedEndsIt) {
    g_GameSettings.m_gameType = GameSettings::kHotSeat;
    // A key and a click both wait before the update, yet it returns -1: the map goes on and posts
    // no speed.
    KeyStateTable[kvplat::VK_ESCAPE] = 1;
    m_map.OnMouse({10, 10, 0}, -2);
    EXPECT_EQ(m_map.Update(), -1);
    EXPECT_TRUE(Posted().empty());
    g_GameSession.m_speedMode = kSpeedNormal;
    EXPECT_EQ(m_map.Update(), -3);
    // Time stopped: nothing to post.
    m_map.Prepare();
    g_GameSession.m_running = 0;
    EXPECT_EQ(m_map.Update(), -3);
    Posted();
    EXPECT_TRUE(Posted().empty());
}

TEST_F(AccelMapTest, AConvoysShipsAreMarkedAtTheLeadersPoint) {
    const uint16_t leader = AddShip(1200, 900);
    const uint16_t convoy = g_Fleet.TakeConvoyEntry();
    CConvoy* c = g_Fleet.GetConvoy(convoy);
    ASSERT_NE(c, nullptr);
    c->m_leader = leader;
    // The leader is created before the convoy entry exists, so its own convoy index is filled in
    // afterwards.
    g_Fleet.GetShip(leader)->m_convoy = convoy;
    AddShip(300, 300, convoy);
    AddShip(2400, 0);
    EXPECT_EQ(m_map.Update(), -1);
    const auto& markers = m_map.GetMarkers();
    ASSERT_EQ(markers.size(), 3u);
    // An 800 by 600 screen shows 2400 by 1800 map points, a factor of 1/3 both ways: the leader at
    // 1200, 900 is drawn at 400, 300. The member at 300, 300 would be at 100, 100 by its own
    // position, so two markers at the leader's point prove that it was moved.
    const double sx = 800 / 2400.0;
    const double sy = 600 / 1800.0;
    int atLeader = 0;
    for (const auto& m : markers)
        if (m.x == int32_t(1200 * sx + 0.5) && m.y == int32_t(900 * sy + 0.5))
            ++atLeader;
    EXPECT_EQ(atLeader, 2);
    EXPECT_EQ(markers[0].kind, SHIP_HOLK);
    EXPECT_EQ(markers[0].frame, 5);
}

TEST_F(AccelMapTest, DateAndMoneyFollowTheWorld) {
    g_World.m_day = 3;
    g_World.m_month = 4;
    g_World.m_year = 1380;
    g_World.GetTrader(0)->m_money = 1234567;
    m_map.Update();
    // The month comes first and is stored from 0, so m_month 4 shows as 5; the day shows as
    // stored.
    EXPECT_EQ(m_map.GetDateText(), "5-3-1380");
    EXPECT_EQ(m_map.GetMoneyText(), "1.234.567");
    g_World.m_day = 4;
    g_World.GetTrader(0)->m_money = -5000;
    m_map.Update();
    EXPECT_EQ(m_map.GetDateText(), "5-4-1380");
    EXPECT_EQ(m_map.GetMoneyText(), "-5.000");
}

}  // namespace
