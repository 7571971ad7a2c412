#pragma once
// The fleet tests' world at sea: single ships and convoys sailing, ready to meet in battle.
#include <gtest/gtest.h>

#include <vector>

#include "ConvoyFixture.h"
#include "EscortFitting.h"
#include "fleet/Fleet.h"

class SeaWorld : public ConvoyWorld {
protected:
    // A single ship at sea at (x, y): a trader's crayer (state 13) or a pirate (state 16).
    static uint16_t Sailing(uint8_t owner, int32_t x, int32_t y, uint8_t shipClass = SHIP_CRAYER) {
        uint16_t i = kNone16;
        if (owner == kNone8) {
            CShip* s = g_Fleet.CreateShip(i, 0, NEW_SHIP_PIRATE);
            EXPECT_NE(s, nullptr);
            s->m_owner = kNone8;
            s->m_maxHull = s->m_hull = 10000;
            s->m_crew = 20;
            s->m_class = shipClass;
        } else {
            i = ConvoyWorld::InPort(owner, 0, shipClass);
            g_Fleet.RemoveFromPortList(i);
            g_Fleet.m_ships[i].m_state = kShipStateAtSea;
        }
        CShip& s = g_Fleet.m_ships[i];
        s.m_x = x << 16;
        s.m_y = y << 16;
        g_Fleet.PutOnSeaList(i);
        return i;
    }
    // The single ships at sea become one convoy at sea led by the first, its leader in the chain.
    static uint16_t SeaConvoy(const std::vector<uint16_t>& ships) {
        for (uint16_t i : ships) {
            g_Fleet.RemoveFromSeaList(i);
            g_Fleet.m_ships[i].m_nextInList = kNone16;
        }
        const uint16_t c = g_Fleet.AllocateConvoyFor(g_Fleet.m_convoyListHead, ships[0]);
        for (size_t k = 1; k < ships.size(); ++k) {
            g_Fleet.m_ships[ships[k - 1]].m_nextInList = ships[k];
            g_Fleet.m_ships[ships[k]].m_convoy = c;
        }
        g_Fleet.m_convoys[c].UpdateFromMembers();
        g_Fleet.LinkIntoSeaChain(ships[0], kNone16);
        return c;
    }
    // An escort (fit to lead) of the owner at sea.
    static uint16_t SailingEscort(uint8_t owner, int32_t x, int32_t y) {
        const uint16_t i = Sailing(owner, x, y, SHIP_HOLK);
        FitAsEscort(g_Fleet.m_ships[i]);
        return i;
    }
};
