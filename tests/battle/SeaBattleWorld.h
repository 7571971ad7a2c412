#pragma once
// Fixture worlds of running sea battles: traders' ships at chart points, hand-made convoys,
// and battles started in the global battle list as the fleet starts them.
#include <initializer_list>
#include <vector>

#include "BattleFixture.h"
#include "BattleSession.h"
#include "battle/SeaBattleList.h"
#include "common/SaveVersions.h"

class SeaBattleWorldTest : public BattleTest {
protected:
    void TearDown() override {
        g_SeaBattleList.Clear();
        BattleTest::TearDown();
    }

    // A ship at a chart point (16.16 pixels).
    uint16_t ShipAt(uint8_t owner, int32_t x, int32_t y, const ShipFit& fit = {}) {
        const uint16_t s = Ship(owner, fit);
        Fleet(s).m_x = x << 16;
        Fleet(s).m_y = y << 16;
        Fleet(s).m_state = kShipStateAtSea;
        return s;
    }

    // A convoy of the ships in this order, led by the first.
    uint16_t Convoy(std::initializer_list<uint16_t> ships) {
        const uint16_t c = g_Fleet.TakeConvoyEntry();
        CConvoy& convoy = g_Fleet.m_convoys[c];
        const uint16_t first = *ships.begin();
        convoy.m_owner = Fleet(first).m_owner;
        convoy.m_firstMember = first;
        convoy.m_leader = first;
        uint16_t previous = kNone16;
        for (uint16_t s : ships) {
            Fleet(s).m_convoy = c;
            Fleet(s).m_nextInList = kNone16;
            if (previous != kNone16)
                Fleet(previous).m_nextInList = s;
            previous = s;
        }
        return c;
    }

    // A battle started in the list between the sides of a and b; its slot (-1: none left).
    int StartBattle(uint16_t a, uint16_t b, uint8_t followUp = 0, uint8_t unarmedOnly = 0) {
        const int slot = g_SeaBattleList.CreateBattle();
        if (slot >= 0)
            g_SeaBattleList.StartBattle(slot, a, b, followUp, unarmedOnly);
        return slot;
    }

    // Two computer traders' lone ships in convoys of their own, side by side at sea.
    int ComputerDuel(int32_t x = 1000, int32_t y = 800) {
        const uint16_t a = ShipAt(Trader(false), x, y, ShipFit{.weapons = {{0, 0}, {2, 0}}});
        const uint16_t b = ShipAt(Trader(false), x + 10, y, ShipFit{.weapons = {{0, 0}}});
        Convoy({a});
        Convoy({b});
        return StartBattle(a, b);
    }

    // A human trader's armed holk against a computer trader's cog, each in its owner's list and
    // a convoy of its own, the battle started in the list; the human trader, who is the local
    // player.
    uint8_t HumanDuel() {
        const uint8_t human = Trader(true);
        m_session.m_currentPlayer = human;
        const ShipFit guns = ShipFit{
            .cls = 3, .hull = 3000, .maxHull = 3000, .crew = 40, .weapons = {{0, 1}, {1, 1}, {2, 1}, {3, 1}}};
        const uint16_t c =
            ShipAt(Trader(false), 1000, 800,
                   ShipFit{.cls = 2, .hull = 800, .maxHull = 800, .weapons = {{0, 0}, {2, 0}}});
        const uint16_t h = ShipAt(human, 1004, 800, guns);
        // Each ship in its owner's list, as a saved fleet must have it.
        for (uint16_t s : {c, h}) {
            CTrader& owner = *g_World.GetTrader(Fleet(s).m_owner);
            Fleet(s).m_nextOfOwner = owner.m_firstShip;
            owner.m_firstShip = s;
        }
        Convoy({c});
        Convoy({h});
        EXPECT_EQ(StartBattle(c, h), 0);
        return human;
    }

    static std::vector<uint8_t> SaveSection() {
        std::vector<uint8_t> bytes;
        ByteWriter out(bytes);
        g_SeaBattleList.Save(out);
        return bytes;
    }

    CSeaBattle& BattleIn(int slot) { return *g_SeaBattleList.GetBattle(static_cast<uint32_t>(slot)); }

    RecordingSession m_session;
};
