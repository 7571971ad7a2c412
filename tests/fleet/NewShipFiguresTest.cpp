// A new ship's figures from its town's shipyard, and what a ship is worth.
#include <gtest/gtest.h>

#include "fleet/Fleet.h"
#include "session/SimulationState.h"
#include "world/ShipValue.h"
#include "world/Town.h"

namespace {

// Checks the figures a town's shipyard gives a new ship and the worth estimated from them. Each
// test takes one ship entry from a freshly reset simulation and refits it in place, class after
// class, so later steps see what earlier ones left.
class NewShipFiguresTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSimulation();
        m_ship = g_Fleet.TakeShipEntry();
        g_Fleet.m_ships[m_ship].Init(0);
        // A nonzero start lets the first case prove that SetNewShipSpecs resets the level.
        g_Fleet.m_ships[m_ship].m_level = 2;
    }
    void TearDown() override { ResetSimulation(); }
    uint16_t m_ship = kNone16;
};

TEST_F(NewShipFiguresTest, CapacityAndHullFromQualityLevelAndBonus) {
    struct Case {
        const char* name;
        int shipClass;
        int8_t level;
        uint8_t bonus;
        int32_t loads;
    };
    const Case cases[] = {
        {"holk, level 2, bonus 3", SHIP_HOLK, 2, 3, 68},
        {"cog, negative level reads as 0", SHIP_COG, -1, 0, 45},
        {"snaikka capped", SHIP_SNAIKKA, 2, 9, 25},
        {"crayer, level 3 counts as 2", SHIP_CRAYER, 3, 0, 34},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTown& town = g_Towns[4];
        town.m_shipyard.qualityLevels[c.shipClass] = c.level;
        town.m_shipyard.capacityBonus[c.shipClass] = c.bonus;
        town.SetNewShipSpecs(m_ship, c.shipClass);
        const CShip& ship = g_Fleet.m_ships[m_ship];
        EXPECT_EQ(ship.m_class, c.shipClass);
        EXPECT_EQ(ship.m_level, 0);
        // Both figures scale with the loads: 68 give a capacity of 136000 and a hull of 190400.
        EXPECT_EQ(ship.m_capacity, c.loads * 2000);
        EXPECT_EQ(ship.m_maxHull, c.loads * 2800);
    }
}

TEST_F(NewShipFiguresTest, ValueFollowsTheHull) {
    g_Towns[0].SetNewShipSpecs(m_ship, SHIP_SNAIKKA);
    CShip& ship = g_Fleet.m_ships[m_ship];
    ship.m_hull = ship.m_maxHull;
    EXPECT_EQ(EstimateShipValue(0, m_ship), 10439);
    ship.m_hull = ship.m_maxHull / 2;
    // Integer division rounds down, so half of 10439 is 5219.
    EXPECT_EQ(EstimateShipValue(0, m_ship), 10439 / 2);
    g_Towns[0].SetNewShipSpecs(m_ship, SHIP_HOLK);
    // The refit changed the maximum, so the hull is filled again to get the full price.
    ship.m_hull = ship.m_maxHull;
    EXPECT_EQ(EstimateShipValue(0, m_ship), 24690);
    // With no maximum there is no hull share to take, and the worth must be 0.
    ship.m_maxHull = 0;
    EXPECT_EQ(EstimateShipValue(0, m_ship), 0);
    EXPECT_EQ(EstimateShipValue(0, kNone16), 0);
}

}  // namespace
