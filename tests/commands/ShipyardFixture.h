#pragma once
// The command tests' world with a working shipyard in the market town: its workers, quality
// levels and experience set by hand, and the materials of new ships and extensions stored in a
// trader's office so that nothing needs buying.
#include "ShipCommandFixture.h"
#include "world/Business.h"

class ShipyardTest : public ShipCommandTest {
protected:
    static constexpr uint8_t kComputer = 5;  // a town merchant: a computer trader

    void SetUp() override {
        ShipCommandTest::SetUp();
        SetWorkers(kTown, 10);
        Trader(kPlayer).m_money = 1000000;
        Trader(kRival).m_money = 1000000;
    }

    static CTown& Yard() { return g_Towns[kTown]; }
    static void SetWorkers(uint8_t town, uint16_t workers) {
        g_Towns[town].m_businesses[WF_SHIPYARD_WORKERS].m_workers = workers;
    }
    // Loads of timber and hemp, barrels of cloth, iron goods and pitch in the trader's office.
    static CKontor& Stocked(uint8_t trader, int32_t loadsOrBarrels) {
        CKontor& office = AddKontor(trader, kTown);
        for (int good : {GOOD_TIMBER, GOOD_HEMP})
            office.m_goods.m_stock[good] = loadsOrBarrels * kUnitsPerLoad;
        for (int good : {GOOD_CLOTH, GOOD_IRON_GOODS, GOOD_PITCH})
            office.m_goods.m_stock[good] = loadsOrBarrels * kUnitsPerBarrel;
        return office;
    }
    static std::vector<uint16_t> Chain(uint16_t head) {
        std::vector<uint16_t> ships;
        for (uint16_t i : g_Fleet.ShipChain(head, &CShip::m_nextInList))
            ships.push_back(i);
        return ships;
    }
    static std::vector<uint16_t> OwnerChain(uint8_t trader) {
        std::vector<uint16_t> ships;
        for (uint16_t i : g_Fleet.ShipChain(Trader(trader).m_firstShip, &CShip::m_nextOfOwner))
            ships.push_back(i);
        return ships;
    }
    // The trader's newest letter (letters are kept newest first); null without one.
    static const CMessage* NewestLetter(uint8_t trader) {
        return g_Letters.GetLetter(Trader(trader).m_firstLetter);
    }
    // A ship ordered by the trader at the market's yard; none when the order is refused.
    static uint16_t Order(uint8_t trader, int shipClass) {
        if (!Yard().OrderShip(trader, shipClass, false))
            return kNone16;
        return Chain(Yard().m_shipyard.constructionList).back();
    }
};
