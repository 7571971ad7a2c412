#pragma once
// A small fleet for the tests of ship creation, removal and the list check: one trader with
// ships in port, at sea (in the sea chain), under construction and in a convoy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fleet/Fleet.h"
#include "fleet/FleetCheck.h"
#include "session/SimulationState.h"
#include "world/Town.h"
#include "world/World.h"

// The world tick of the tests (low byte 0x42).
constexpr uint32_t kNow = 0x00ABCD42;

class SmallFleet : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSimulation();
        g_World.m_tick = kNow;
    }
    void TearDown() override { ResetSimulation(); }

    // A ship of the trader (created in port, then moved where the test wants it).
    uint16_t Owned(uint8_t town, int kind = NEW_SHIP_IN_PORT) {
        uint16_t index = kNone16;
        CShip* ship = g_Fleet.CreateShip(index, town, kind);
        EXPECT_NE(ship, nullptr);
        ship->m_owner = 0;
        ship->m_nextOfOwner = g_World.GetTrader(0)->m_firstShip;
        g_World.GetTrader(0)->m_firstShip = index;
        return index;
    }
    uint16_t AtSea(int32_t x) {
        const uint16_t i = Owned(0, NEW_SHIP_PIRATE);
        CShip& ship = g_Fleet.m_ships[i];
        ship.m_state = 13;
        ship.m_currentTown = kNone8;
        ship.m_x = x << 16;
        g_Fleet.LinkIntoSeaChain(i, kNone16);  // after the first ship of the sea list
        ship.m_nextInList = g_Fleet.m_seaListHead;
        g_Fleet.m_seaListHead = i;
        return i;
    }

    // Port 1, 0; sea 4, 3, 2 (chain 2, 3, 4 by x); construction in town 2: 5; convoy 0: 6, 7.
    void Build() {
        ASSERT_NE(g_World.AddTrader(0, 1, 0, 0), kNone16);
        m_port = {Owned(0), Owned(0)};
        m_sea = {AtSea(100), AtSea(200), AtSea(300)};
        m_built = Owned(2, NEW_SHIP_UNDER_CONSTRUCTION);
        m_convoy = g_Fleet.TakeConvoyEntry();
        CConvoy& convoy = g_Fleet.m_convoys[m_convoy];
        convoy.m_state = 0;
        convoy.m_owner = 0;
        convoy.m_next = g_Fleet.m_convoyListHead;
        g_Fleet.m_convoyListHead = m_convoy;
        m_members = {Owned(0, NEW_SHIP_PIRATE), Owned(0, NEW_SHIP_PIRATE)};
        for (uint16_t m : m_members) {
            g_Fleet.m_ships[m].m_state = 0;
            g_Fleet.m_ships[m].m_convoy = m_convoy;
        }
        convoy.m_firstMember = m_members[0];
        g_Fleet.m_ships[m_members[0]].m_nextInList = m_members[1];
        m_captain = g_Fleet.CreateCaptain(1);
        g_Fleet.m_ships[m_port[0]].m_captain = m_captain;
        std::string error;
        ASSERT_TRUE(CheckFleetLists(&error)) << error;
    }

    static std::vector<uint16_t> List(uint16_t head, uint16_t CShip::*link = &CShip::m_nextInList) {
        std::vector<uint16_t> out;
        for (uint16_t i : g_Fleet.ShipChain(head, link))
            out.push_back(i);
        return out;
    }

    std::vector<uint16_t> m_port, m_sea, m_members;
    uint16_t m_built = kNone16;
    uint16_t m_convoy = kNone16;
    uint16_t m_captain = kNone16;
};
