// A ship's cargo, load, crew and weapon slots.
#include <gtest/gtest.h>

#include "fleet/Fleet.h"

namespace {

CShip MakeShip(uint8_t cls, uint8_t level, int32_t capacity) {
    CShip ship;
    ship.Init(0);
    ship.m_class = cls;
    ship.m_level = level;
    ship.m_capacity = capacity;
    ship.m_state = 0;
    return ship;
}

TEST(ShipCargoTest, LoadCutsCargoToWholeUnits) {
    CShip ship = MakeShip(SHIP_CRAYER, 0, 60000);
    ship.m_cargo[GOOD_GRAIN] = 2150;  // a load good
    ship.m_cargo[GOOD_BEER] = 250;    // a barrel good
    ship.m_cargo[GOOD_SWORD] = 15;    // one and a half swords
    ship.m_avgPrice[GOOD_BEER] = 0.5f;
    const int32_t free = ship.UpdateLoad();
    EXPECT_EQ(ship.m_cargo[GOOD_GRAIN], 2000);
    EXPECT_EQ(ship.m_cargo[GOOD_BEER], 200);
    EXPECT_EQ(ship.m_cargo[GOOD_SWORD], 10);
    EXPECT_EQ(ship.m_cargoLoad, 2400);  // 2210 rounded up to 200
    EXPECT_EQ(free, 60000 - 2210);
    EXPECT_EQ(ship.m_cargoValue, 100);
}

TEST(ShipCargoTest, FreeCapacityCountsCrewWeaponsAndPassengers) {
    CShip ship = MakeShip(SHIP_SNAIKKA, 1, 30000);
    ship.m_crew = 12;  // two above the normal crew of 10
    ship.m_armedCrew = 5;
    ship.m_passengerLoads = 1;
    ship.m_weaponSlots[0] = 2;  // large catapult with its marked second half
    ship.m_weaponSlots[1] = kSlotHeavySecondHalf;
    ship.m_weaponSlots[2] = 5;  // canon
    const int32_t free = ship.UpdateLoad();
    EXPECT_EQ(ship.m_extraWeight, 2 * 400 + 2000 + 1000 + 50);
    EXPECT_EQ(ship.m_weaponStrength, 22 + 18);
    EXPECT_EQ(free, 30000 - 3850 - 2000);
    EXPECT_EQ(ship.GetCargoSpace(2000), static_cast<uint32_t>((30000 - 3000 - 50 - 800) / 2000));
}

TEST(ShipCargoTest, AddCargoAveragesThePrice) {
    CShip ship = MakeShip(SHIP_COG, 0, 100000);
    ship.m_changeFlags = 0;
    ship.AddCargo(GOOD_WINE, 400, 440);
    EXPECT_EQ(ship.m_cargo[GOOD_WINE], 400);
    EXPECT_FLOAT_EQ(ship.m_avgPrice[GOOD_WINE], 1.1f);
    EXPECT_EQ(ship.m_changeFlags, SHIP_CHANGED_CARGO);
    ship.AddCargo(GOOD_WINE, 400, 880);
    EXPECT_FLOAT_EQ(ship.m_avgPrice[GOOD_WINE], 1.65f);

    ship.AddCargoAtUnitPrice(GOOD_FISH, 2000, 0.2f);
    ship.AddCargoAtUnitPrice(GOOD_FISH, 2000, 0.4f);
    EXPECT_EQ(ship.m_cargo[GOOD_FISH], 4000);
    EXPECT_FLOAT_EQ(ship.m_avgPrice[GOOD_FISH], 0.3f);

    // An amount that rounds to nothing leaves no cargo and keeps the old price.
    ship.m_avgPrice[GOOD_TIMBER] = 0.25f;
    ship.AddCargo(GOOD_TIMBER, 1500, 100);
    EXPECT_EQ(ship.m_cargo[GOOD_TIMBER], 0);
    EXPECT_FLOAT_EQ(ship.m_avgPrice[GOOD_TIMBER], 0.25f);

    int32_t prices[kGoodsCount];
    ship.GetCargoPrices(prices);
    EXPECT_EQ(prices[GOOD_WINE], 330);  // 1.65 x 200
    EXPECT_EQ(prices[GOOD_FISH], 600);  // 0.3 x 2000
}

TEST(ShipCargoTest, CrewLimitsAndWages) {
    CShip ship = MakeShip(SHIP_SNAIKKA, 0, 30000);
    ship.m_crew = 10;
    EXPECT_EQ(ship.GetWages(), 22);
    EXPECT_EQ(ship.GetMaxCrew(), 20);
    EXPECT_EQ(ship.GetCrewRoom(), 10);
    CShip holk = MakeShip(SHIP_HOLK, 2, 130000);
    EXPECT_EQ(holk.GetMaxCrew(), 85);
    holk.m_crew = 0;
    EXPECT_EQ(holk.GetWages(), 0);
}

TEST(ShipCargoTest, WeaponSlotLayoutByClassAndLevel) {
    CShip holk = MakeShip(SHIP_HOLK, 2, 130000);
    holk.InitWeaponSlots();
    for (uint8_t slot : holk.m_weaponSlots)
        EXPECT_EQ(slot, kSlotEmpty);

    CShip snaikka = MakeShip(SHIP_SNAIKKA, 0, 30000);
    snaikka.InitWeaponSlots();
    for (uint8_t slot : snaikka.m_weaponSlots)
        EXPECT_EQ(slot, kSlotNone);

    // A heavy weapon in the first slot of a heavy pair marks the second, which weighs nothing;
    // a light group keeps light weapons only.
    CShip cog = MakeShip(SHIP_COG, 2, 100000);
    cog.m_weaponSlots[0] = 3;  // heavy in a light group: removed
    cog.m_weaponSlots[2] = 1;  // light in a light group: kept
    cog.m_weaponSlots[4] = 4;  // heavy in a heavy group
    cog.m_weaponSlots[7] = 0;  // light in the second half of a heavy pair: kept
    cog.InitWeaponSlots();
    EXPECT_EQ(cog.m_weaponSlots[0], kSlotEmpty);
    EXPECT_EQ(cog.m_weaponSlots[1], kSlotNone);
    EXPECT_EQ(cog.m_weaponSlots[2], 1);
    EXPECT_EQ(cog.m_weaponSlots[4], 4);
    EXPECT_EQ(cog.m_weaponSlots[5], kSlotHeavySecondHalf);
    EXPECT_EQ(cog.m_weaponSlots[6], kSlotEmpty);
    EXPECT_EQ(cog.m_weaponSlots[7], 0);
    EXPECT_EQ(cog.m_weaponSlots[20], kSlotNone);
    cog.UpdateLoad();
    EXPECT_EQ(cog.m_extraWeight, 1000 + 2000 + 1000);
}

TEST(ShipCargoTest, PassengerLoadsNeedRoom) {
    CShip ship = MakeShip(SHIP_SNAIKKA, 0, 4000);
    ship.m_cargo[GOOD_GRAIN] = 2000;
    ship.UpdateLoad();
    EXPECT_FALSE(ship.AddPassengerLoads(2));
    EXPECT_TRUE(ship.AddPassengerLoads(1));
    EXPECT_EQ(ship.m_passengerLoads, 1);
    EXPECT_EQ(ship.UpdateLoad(), 0);
    ship.RemovePassengerLoads(3);
    EXPECT_EQ(ship.m_passengerLoads, 0);
    EXPECT_EQ(ship.m_cargoLoad, 2000);
}

}  // namespace

// The read-only forms give what UpdateLoad and GetCrewRoom give and leave the ship as it was,
// also when the cargo is not in whole units and the derived figures are stale.
TEST(ShipCargoTest, QueryFormsMatchTheWritingFormsAndWriteNothing) {
    struct Case {
        uint8_t cls;
        uint8_t level;
        int32_t capacity;
        uint16_t crew;
        int32_t grain, beer, swords;
        uint8_t passengers;
        bool heavyWeapon;
    };
    const Case cases[] = {
        {SHIP_SNAIKKA, 0, 30000, 10, 0, 0, 0, 0, false},
        {SHIP_CRAYER, 0, 60000, 4, 2150, 250, 15, 0, false},
        {SHIP_SNAIKKA, 1, 30000, 12, 2000, 0, 0, 1, true},
        {SHIP_COG, 2, 20000, 60, 18000, 4000, 0, 0, true},  // overloaded: negative room
    };
    for (const Case& c : cases) {
        CShip ship = MakeShip(c.cls, c.level, c.capacity);
        ship.InitWeaponSlots();
        ship.m_crew = c.crew;
        ship.m_cargo[GOOD_GRAIN] = c.grain;
        ship.m_cargo[GOOD_BEER] = c.beer;
        ship.m_cargo[GOOD_SWORD] = c.swords;
        ship.m_passengerLoads = c.passengers;
        if (c.heavyWeapon) {
            ship.m_weaponSlots[4] = 2;
            ship.m_weaponSlots[5] = kSlotHeavySecondHalf;
        }
        ship.m_cargoLoad = 12345;  // stale figures the query must neither use nor fix
        ship.m_extraWeight = 77;
        ship.m_weaponStrength = 3;
        ship.m_changeFlags = 0;

        const int32_t free = ship.QueryFreeRoom();
        const int32_t crewRoom = ship.QueryCrewRoom();
        EXPECT_EQ(ship.m_cargo[GOOD_GRAIN], c.grain);
        EXPECT_EQ(ship.m_cargo[GOOD_BEER], c.beer);
        EXPECT_EQ(ship.m_cargo[GOOD_SWORD], c.swords);
        EXPECT_EQ(ship.m_cargoLoad, 12345);
        EXPECT_EQ(ship.m_extraWeight, 77);
        EXPECT_EQ(ship.m_weaponStrength, 3);
        EXPECT_EQ(ship.m_changeFlags, 0);

        CShip copy = ship;
        EXPECT_EQ(free, copy.UpdateLoad()) << int(c.cls) << " " << c.capacity;
        EXPECT_EQ(crewRoom, copy.GetCrewRoom()) << int(c.cls) << " " << c.capacity;
    }
}
