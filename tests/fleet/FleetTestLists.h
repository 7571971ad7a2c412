#pragma once
// What the fleet tick's tests share: a world of traders with a session that records its
// notices, the ships of a list, the fleet's own list check and one more tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/MessageSink.h"
#include "common/SessionLink.h"
#include "common/Views.h"
#include "fleet/Fleet.h"
#include "fleet/FleetCheck.h"
#include "session/SimulationState.h"
#include "world/Trader.h"
#include "world/World.h"

// What the session hears: (trader, mode, x, y, kind, row) per notice.
struct RecordedNotices : ISessionEvents {
    std::vector<std::vector<uint32_t>> seen;
    void InterruptForEvent(uint32_t trader, uint32_t mode, uint32_t x, uint32_t y, uint32_t kind,
                           uint32_t row) override {
        seen.push_back({trader, mode, x, y, kind, row});
    }
    bool Has(uint32_t trader, uint32_t kind) const {
        return std::any_of(seen.begin(), seen.end(),
                           [&](const std::vector<uint32_t>& n) { return n[0] == trader && n[4] == kind; });
    }
};

// The ships of a list through their next-in-list link, from its head.
inline std::vector<uint16_t> List(uint16_t head) {
    std::vector<uint16_t> out;
    for (uint16_t i : g_Fleet.ShipChain(head, &CShip::m_nextInList))
        out.push_back(i);
    return out;
}
inline bool Contains(const std::vector<uint16_t>& list, uint16_t i) {
    return std::find(list.begin(), list.end(), i) != list.end();
}
// One more world tick for the fleet.
inline void Tick() {
    ++g_World.m_tick;
    g_Fleet.Tick(g_World.m_tick);
}
inline void ExpectSoundLists() {
    std::string error;
    EXPECT_TRUE(CheckFleetLists(&error)) << error;
}

constexpr uint8_t kHuman = 20;
constexpr uint8_t kComputer = 21;
constexpr uint8_t kOtherHuman = 22;

// Towns' own merchants 0..19, then a human player (the local one), a computer competitor and
// another human player. No navigation data: courses are straight lines.
class FleetWorld : public ::testing::Test {
protected:
    void SetUp() override {
        m_oldReceiver = SetMessageReceiver([](const std::string&) {});
        Fresh();
        m_session.m_role = 0;
        m_session.m_currentPlayer = kHuman;
        LinkSession(&m_session, &m_notices);
    }
    void TearDown() override {
        ResetViews();
        LinkSession(nullptr, nullptr);
        SetMessageReceiver(m_oldReceiver);
        ResetSimulation();
    }
    // An empty world with its traders (for each row of a table as well).
    static void Fresh() {
        ResetSimulation();
        for (int t = 0; t < kTownCount; ++t)
            ASSERT_NE(g_World.AddTrader(static_cast<uint8_t>(t), 1, 0, 0), kNone16);
        ASSERT_EQ(g_World.AddTrader(0, 0, 0, 0), kHuman);
        ASSERT_EQ(g_World.AddTrader(1, 1, 0, 0), kComputer);
        ASSERT_EQ(g_World.AddTrader(2, 0, 0, 0), kOtherHuman);
        g_World.m_tick = 0x10000;
    }
    // A ship of the owner lying in the town, at the head of the port list: a crew of 20, a
    // hull of 10,000 and room for 20,000 units.
    static uint16_t InPort(uint8_t owner, uint8_t town, uint16_t state = 0) {
        uint16_t i = kNone16;
        CShip* s = g_Fleet.CreateShip(i, town, NEW_SHIP_IN_PORT);
        EXPECT_NE(s, nullptr);
        s->m_owner = owner;
        s->m_state = state;
        s->m_maxHull = s->m_hull = 10000;
        s->m_capacity = 20000;
        s->m_crew = 20;
        CTrader& trader = *g_World.GetTrader(owner);
        s->m_nextOfOwner = trader.m_firstShip;
        trader.m_firstShip = i;
        return i;
    }

    SessionState m_session;
    RecordedNotices m_notices;
    MessageReceiver m_oldReceiver;
};
