#pragma once
// The fleet tests' world for convoys: ships lying in towns, escorts fit to lead a convoy, and
// convoys wrapped around given ships.
#include <gtest/gtest.h>

#include <vector>

#include "EscortFitting.h"
#include "FleetTestLists.h"
#include "fleet/Fleet.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

class ConvoyWorld : public FleetWorld {
protected:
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
    // A crayer of the owner lying idle in the town, ready to sail, with the town as its home.
    static uint16_t InPort(uint8_t owner, uint8_t town, uint8_t shipClass = SHIP_CRAYER) {
        const uint16_t i = FleetWorld::InPort(owner, town);
        CShip& s = g_Fleet.m_ships[i];
        s.m_class = shipClass;
        s.m_readiness = 0x300;
        s.m_homeTown = town;
        return i;
    }
    // A holk with a captain and three large ballistas: fit to lead a convoy.
    static uint16_t Escort(uint8_t owner, uint8_t town) {
        const uint16_t i = InPort(owner, town, SHIP_HOLK);
        FitAsEscort(g_Fleet.m_ships[i]);
        EXPECT_TRUE(g_Fleet.m_ships[i].CanLeadConvoy());
        return i;
    }
    static std::vector<uint16_t> Members(uint16_t convoy) {
        std::vector<uint16_t> out;
        for (uint16_t m : g_Fleet.ShipChain(g_Fleet.m_convoys[convoy].m_firstMember, &CShip::m_nextInList))
            out.push_back(m);
        return out;
    }
};
