#pragma once
// A world for the convoy tests: the towns' own merchants 0..19, then a human player (the local
// one), a computer competitor and another human player; ships lying in towns, escorts fit to
// lead a convoy, and a session that records the notices. No navigation data: courses are
// straight lines.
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
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

constexpr uint8_t kHuman = 20;
constexpr uint8_t kComputer = 21;
constexpr uint8_t kOtherHuman = 22;

struct RecordedNotices : ISessionEvents {
    std::vector<std::vector<uint32_t>> seen;  // trader, mode, x, y, kind, row
    void InterruptForEvent(uint32_t trader, uint32_t mode, uint32_t x, uint32_t y, uint32_t kind,
                           uint32_t row) override {
        seen.push_back({trader, mode, x, y, kind, row});
    }
    bool Has(uint32_t trader, uint32_t kind) const {
        return std::any_of(seen.begin(), seen.end(),
                           [&](const std::vector<uint32_t>& n) { return n[0] == trader && n[4] == kind; });
    }
};

class ConvoyWorld : public ::testing::Test {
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
    // The ships, taken out of the port list, as one convoy in the convoy list led by the first.
    static uint16_t Wrap(const std::vector<uint16_t>& ships) {
        for (uint16_t i : ships)
            g_Fleet.RemoveFromPortList(i);
        const uint16_t c = g_Fleet.AllocateConvoyFor(g_Fleet.m_convoyListHead, ships[0]);
        EXPECT_NE(c, kNone16);
        for (size_t k = 1; k < ships.size(); ++k) {
            g_Fleet.m_ships[ships[k - 1]].m_nextInList = ships[k];
            g_Fleet.m_ships[ships[k]].m_convoy = c;
        }
        g_Fleet.m_convoys[c].UpdateFromMembers();
        return c;
    }
    // A crayer of the owner lying idle in the town with a working crew, at the head of the
    // port list.
    static uint16_t InPort(uint8_t owner, uint8_t town, uint8_t shipClass = SHIP_CRAYER) {
        uint16_t i = kNone16;
        CShip* s = g_Fleet.CreateShip(i, town, NEW_SHIP_IN_PORT);
        EXPECT_NE(s, nullptr);
        s->m_owner = owner;
        s->m_class = shipClass;
        s->m_maxHull = s->m_hull = 10000;
        s->m_capacity = 20000;
        s->m_crew = 20;
        s->m_readiness = 0x300;
        s->m_homeTown = town;
        CTrader& trader = *g_World.GetTrader(owner);
        s->m_nextOfOwner = trader.m_firstShip;
        trader.m_firstShip = i;
        return i;
    }
    // A holk with a captain and three large ballistas: fit to lead a convoy.
    static uint16_t Escort(uint8_t owner, uint8_t town) {
        const uint16_t i = InPort(owner, town, SHIP_HOLK);
        CShip& s = g_Fleet.m_ships[i];
        s.InitWeaponSlots();
        int placed = 0;
        for (int slot = 0; slot + 1 < kWeaponSlotCount && placed < 3; slot += 2)
            if (s.m_weaponSlots[slot] == kSlotEmpty && s.m_weaponSlots[slot + 1] == kSlotEmpty) {
                s.m_weaponSlots[slot] = 3;
                s.m_weaponSlots[slot + 1] = kSlotHeavySecondHalf;
                ++placed;
            }
        s.m_captain = g_Fleet.CreateCaptain(0);
        g_Fleet.m_ships[i].UpdateLoad();
        EXPECT_TRUE(g_Fleet.m_ships[i].CanLeadConvoy());
        return i;
    }
    static std::vector<uint16_t> Members(uint16_t convoy) {
        std::vector<uint16_t> out;
        for (uint16_t m : g_Fleet.ShipChain(g_Fleet.m_convoys[convoy].m_firstMember, &CShip::m_nextInList))
            out.push_back(m);
        return out;
    }
    static std::vector<uint16_t> List(uint16_t head) {
        std::vector<uint16_t> out;
        for (uint16_t i : g_Fleet.ShipChain(head, &CShip::m_nextInList))
            out.push_back(i);
        return out;
    }
    static bool Contains(const std::vector<uint16_t>& list, uint16_t i) {
        return std::find(list.begin(), list.end(), i) != list.end();
    }
    static void ExpectSoundLists() {
        std::string error;
        EXPECT_TRUE(CheckFleetLists(&error)) << error;
    }
    static void Tick() {
        ++g_World.m_tick;
        g_Fleet.Tick(g_World.m_tick);
    }

    SessionState m_session;
    RecordedNotices m_notices;
    MessageReceiver m_oldReceiver;
};
