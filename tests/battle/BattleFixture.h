#pragma once
// Small battles for the tests: fleet ships of a chosen class, hull, crew and armament, and a
// battle whose two sides are formed from them.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "battle/BattleShip.h"
#include "battle/TownAttackBattle.h"
#include "fleet/Fleet.h"
#include "session/SimulationState.h"
#include "world/World.h"

// Morale level 2: neither the low nor the high morale rule applies.
constexpr int16_t kPlainMorale = 2 << 8;

struct ShipFit {
    int cls = 1;
    int32_t hull = 1000;
    int32_t maxHull = 1000;
    uint16_t crew = 20;
    uint16_t soldiers = 0;
    // (slot, weapon type) pairs.
    std::vector<std::pair<int, uint8_t>> weapons = {};
};

class BattleTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSimulation(); }
    void TearDown() override {
        m_battle.reset();
        ResetSimulation();
    }

    // A trader: human (flags 0) or computer.
    uint8_t Trader(bool human) {
        const uint16_t t = g_World.AddTrader(0, human ? 0 : 1, 0, 0);
        EXPECT_NE(t, kNone16);
        return static_cast<uint8_t>(t);
    }

    uint16_t Ship(uint8_t owner, const ShipFit& fit = {}) {
        uint16_t index = kNone16;
        CShip* ship = g_Fleet.CreateShip(index, 0, NEW_SHIP_PIRATE);
        EXPECT_NE(ship, nullptr);
        ship->m_owner = owner;
        ship->m_class = static_cast<uint8_t>(fit.cls);
        ship->m_capacity = 1000;
        ship->m_hull = fit.hull;
        ship->m_maxHull = fit.maxHull;
        ship->m_crew = fit.crew;
        ship->m_armedCrew = fit.soldiers;
        ship->m_readiness = kPlainMorale;
        for (uint8_t& slot : ship->m_weaponSlots)
            slot = kSlotEmpty;
        for (auto [slot, type] : fit.weapons)
            ship->m_weaponSlots[slot] = type;
        ship->UpdateLoad();
        ship->m_cargoLoad = 0;
        return index;
    }

    uint16_t Captain(uint16_t ship, uint8_t navigation, uint8_t fighting) {
        const uint16_t c = g_Fleet.CreateCaptain(0);
        EXPECT_NE(c, kNone16);
        g_Fleet.m_captains[c].m_skills[0] = navigation;
        g_Fleet.m_captains[c].m_skills[2] = fighting;
        g_Fleet.m_ships[ship].m_captain = c;
        return c;
    }

    // A battle of the given sides; a town battle sails town-attack ships.
    CSeaBattle& Battle(std::initializer_list<uint16_t> sideA, std::initializer_list<uint16_t> sideB,
                       bool town = false) {
        m_battle = town ? std::make_unique<CTownAttackBattle>() : std::make_unique<CSeaBattle>();
        EXPECT_TRUE(m_battle->FormSides(std::vector<uint16_t>(sideA), std::vector<uint16_t>(sideB)));
        return *m_battle;
    }

    CBattleShip& At(uint8_t slot) { return *m_battle->GetShip(slot); }
    CShip& Fleet(uint16_t ship) { return g_Fleet.m_ships[ship]; }

    std::unique_ptr<CSeaBattle> m_battle;
};
