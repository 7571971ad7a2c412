#pragma once
// A small world for the trade commands: the twenty town merchants and two human players, a
// market town with known thresholds and citizens, ships, convoys and offices built by hand,
// and a digest of everything a command may change.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "common/ByteIO.h"
#include "common/CommandTypes.h"
#include "common/Views.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "session/CommandTable.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "session/WorldDigest.h"
#include "world/Kontor.h"
#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

// The trader accounts by name.
using enum CTrader::Account;

class CommandTest : public ::testing::Test {
public:
    static constexpr uint8_t kTown = 3;  // the market
    static constexpr uint8_t kOtherTown = 4;
    static constexpr uint8_t kPlayer = 20;
    static constexpr uint8_t kRival = 21;
    static constexpr int32_t kT0 = 10000, kT1 = 20000, kT2 = 40000, kT3 = 80000;

protected:
    void SetUp() override {
        ResetViews();
        ResetSimulation();
        g_PriceTable.SetSaleFactor(1);  // F0 = 2.0
        g_World.m_standingFactor = 1.0f;
        for (int t = 0; t < kTownCount; ++t)
            g_World.AddTrader(static_cast<uint8_t>(t), 1, 0, 0);
        g_World.AddTrader(kTown, 0, 0, 0);
        g_World.AddTrader(kTown, 0, 0, 0);
        for (uint8_t t : {kTown, kOtherTown}) {
            CTown& town = g_Towns[t];
            for (int g = 0; g < kGoodsCount; ++g) {
                const int32_t thresholds[4] = {kT0, kT1, kT2, kT3};
                std::memcpy(town.m_thresholds[g], thresholds, sizeof thresholds);
            }
            town.m_citizens[CITIZENS_RICH] = 100;
            town.m_citizens[CITIZENS_WEALTHY] = 300;
            town.m_citizens[CITIZENS_POOR] = 600;
            town.RecountPopulation();
        }
    }
    void TearDown() override {
        // Handlers run with zero parameters may post follow-up commands; none may reach the next test.
        // The views go first: a test's own views are gone by now, and the reset talks to them.
        ResetViews();
        g_GameSession.ResetWorld();
        ResetSimulation();
        ResetViews();
    }

    static CTrader& Trader(uint8_t index) { return *g_World.GetTrader(index); }
    static CShip& Ship(uint16_t index) { return g_Fleet.m_ships[index]; }
    static CConvoy& Convoy(uint16_t index) { return g_Fleet.m_convoys[index]; }
    static int32_t& Stock(uint8_t town, int good) { return g_Towns[town].m_goods.m_stock[good]; }

    // A crayer of the owner lying in port in the town, linked into the owner's ship list.
    static uint16_t AddShip(uint8_t owner, uint8_t town, int32_t capacity = 60000,
                            uint8_t cls = SHIP_CRAYER) {
        const uint16_t index = g_Fleet.TakeShipEntry();
        CShip& ship = Ship(index);
        ship.Init(g_World.GetTick());
        ship.m_owner = owner;
        ship.m_class = cls;
        ship.m_capacity = capacity;
        ship.m_maxHull = ship.m_hull = capacity * 7 / 5;
        ship.m_currentTown = town;
        ship.m_state = 0;
        ship.m_crew = 10;
        ship.m_changeFlags = 0;
        if (owner < g_World.GetTraderCount()) {
            CTrader& trader = Trader(owner);
            ship.m_nextOfOwner = trader.m_firstShip;
            trader.m_firstShip = index;
        }
        return index;
    }

    // A private convoy of the owner in the town; the first ship leads.
    static uint16_t AddConvoy(uint8_t owner, uint8_t town, std::initializer_list<uint16_t> members) {
        const uint16_t index = g_Fleet.TakeConvoyEntry();
        CConvoy& convoy = Convoy(index);
        convoy = CConvoy();
        convoy.m_owner = owner;
        convoy.m_state = 0;
        convoy.m_flags = CONVOY_PRIVATE;
        convoy.m_currentTown = town;
        convoy.m_changeFlags = 0;
        uint16_t* link = &convoy.m_firstMember;
        for (uint16_t m : members) {
            *link = m;
            Ship(m).m_convoy = index;
            link = &Ship(m).m_nextInList;
        }
        *link = kNone16;
        convoy.m_leader = *members.begin();
        return index;
    }

    static CKontor& AddKontor(uint8_t trader, uint8_t town) {
        return *g_World.FindKontor(trader, town, true);
    }

    static void Run(GameCommand cmd) { ExecuteCommand(cmd); }

    // A command's four words from the halves and bytes the handlers read.
    static uint32_t Halves(uint16_t lo, uint16_t hi) {
        return static_cast<uint32_t>(lo) | (static_cast<uint32_t>(hi) << 16);
    }
    static uint32_t Bytes(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
        return static_cast<uint32_t>(b0) | (b1 << 8) | (b2 << 16) | (static_cast<uint32_t>(b3) << 24);
    }

    // The digest of the whole simulation state, with the ships' and convoys' change flags,
    // which it leaves out: everything a command may change.
    static uint64_t Digest() {
        std::vector<uint8_t> bytes;
        ByteWriter w(bytes);
        const uint64_t state = HashSimulation();
        w.U32(static_cast<uint32_t>(state));
        w.U32(static_cast<uint32_t>(state >> 32));
        for (const CShip& s : g_Fleet.m_ships)
            w.U16(s.m_changeFlags);
        for (const CConvoy& c : g_Fleet.m_convoys)
            w.U32(c.m_changeFlags);
        return Fnv1a64(bytes.data(), bytes.size());
    }
};
