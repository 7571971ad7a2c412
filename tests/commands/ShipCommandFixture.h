#pragma once
// The command tests' world with ships made as the fleet makes them: in the port list at the
// harbour point of their town, crewed and ready to sail, and escorts fit to lead a convoy.
#include "CommandFixture.h"
#include "fleet/EscortFitting.h"
#include "fleet/ShipCommands.h"
#include "fleet/TownChartPoints.h"
#include "world/MessageList.h"

class ShipCommandTest : public CommandTest {
protected:
    static constexpr uint8_t kNear = 0;  // a town a short sail from the market
    static constexpr uint32_t kNow = 0x20000;

    void SetUp() override {
        CommandTest::SetUp();
        g_World.m_tick = kNow;
    }

    // A crayer of the owner lying idle in the town: a crew of 20, ready to sail.
    static uint16_t Docked(uint8_t owner, uint8_t town, uint16_t state = 0) {
        uint16_t i = kNone16;
        CShip* s = g_Fleet.CreateShip(i, town, NEW_SHIP_IN_PORT);
        EXPECT_NE(s, nullptr);
        s->m_owner = owner;
        s->m_class = SHIP_CRAYER;
        s->m_state = state;
        s->m_maxHull = s->m_hull = 10000;
        s->m_capacity = 20000;
        s->m_crew = 20;
        s->m_readiness = 0x300;
        s->m_changeFlags = 0;
        if (owner < g_World.GetTraderCount()) {
            CTrader& trader = Trader(owner);
            s->m_nextOfOwner = trader.m_firstShip;
            trader.m_firstShip = i;
        }
        s->UpdateLoad();
        return i;
    }
    // A holk with a captain and three large ballistas: fit to lead a convoy.
    static uint16_t Escort(uint8_t owner, uint8_t town) {
        const uint16_t i = Docked(owner, town);
        CShip& s = Ship(i);
        s.m_class = SHIP_HOLK;
        s.m_capacity = 60000;
        FitAsEscort(s);
        EXPECT_TRUE(s.CanLeadConvoy());
        return i;
    }
    // A private convoy in the town led by the escort, formed and joined by command.
    static uint16_t FormConvoy(uint16_t leader, uint16_t member) {
        Run(GameCommand(CMD_CREATE_CONVOY, leader, 1, 0, 0));
        const uint16_t c = Ship(leader).m_convoy;
        EXPECT_NE(c, kNone16);
        Run(GameCommand(CMD_JOIN_CONVOY, leader, member, 0, 0));
        EXPECT_EQ(Ship(member).m_convoy, c);
        return c;
    }

    static RoutePoint HarbourOf(uint8_t town) {
        return {g_TownChartPoints[town].harbourX, g_TownChartPoints[town].harbourY};
    }
    static uint32_t U(int32_t v) { return static_cast<uint32_t>(v); }

    static std::vector<uint8_t> LetterKinds(uint8_t trader) {
        std::vector<uint8_t> kinds;
        uint16_t i = Trader(trader).m_firstLetter;
        for (int guard = 0; guard < 1000; ++guard) {
            const CMessage* m = g_Letters.GetLetter(i);
            if (!m)
                break;
            kinds.push_back(m->m_kind);
            i = m->m_next;
        }
        return kinds;
    }
    static bool InPortList(uint16_t ship) {
        for (uint16_t i : g_Fleet.ShipChain(g_Fleet.m_portListHead, &CShip::m_nextInList))
            if (i == ship)
                return true;
        return false;
    }
    // One more world tick of the fleet.
    static void Tick() {
        ++g_World.m_tick;
        g_Fleet.Tick(g_World.m_tick);
    }
};
