// Loading between ships, convoys and offices; crew weapons; ship weapons at the office, the
// town and the smith; tavern deals, delivery orders and the office's automatic trade.
#include <set>

#include "CommandFixture.h"

namespace {

TEST_F(CommandTest, EveryWorldTypeReachesTheTableOnce) {
    std::vector<uint32_t> seen;
    SetCommandObserver([&](const GameCommand& c) { seen.push_back(c.type); });
    for (uint32_t type = 0; type <= 164; ++type) {
        GameCommand cmd(type);  // all parameters zero: names nothing that trades
        ExecuteCommand(cmd);
    }
    SetCommandObserver(nullptr);
    ASSERT_EQ(seen.size(), 149u);
    for (uint32_t type = 0; type < 149; ++type)
        EXPECT_EQ(seen[type], type);
}

TEST_F(CommandTest, ShipAndOfficeExchangeGoodsAtTheirAveragePrices) {
    const uint16_t ship = AddShip(kPlayer, kTown, 10000);
    CKontor& office = AddKontor(kPlayer, kTown);
    office.m_goods.m_stock[GOOD_IRON_ORE] = 9000;
    office.m_averagePrice[GOOD_IRON_ORE] = 0.5f;

    // Office to ship: cut to the free room, in whole loads; the sign of the amount is ignored.
    Run(GameCommand(CMD_SHIP_KONTOR_GOODS, static_cast<uint32_t>(-12000), Halves(ship, GOOD_IRON_ORE),
                    Halves(kPlayer, 1)));
    EXPECT_EQ(Ship(ship).m_cargo[GOOD_IRON_ORE], 8000);
    EXPECT_EQ(office.m_goods.m_stock[GOOD_IRON_ORE], 1000);
    EXPECT_FLOAT_EQ(Ship(ship).m_avgPrice[GOOD_IRON_ORE], 0.5f);
    EXPECT_TRUE(Ship(ship).m_changeFlags & SHIP_CHANGED_CARGO);
    EXPECT_EQ(Ship(ship).m_cargoLoad, 8000);

    // Ship to office: more than the ship carries moves exactly the cargo.
    Ship(ship).m_avgPrice[GOOD_IRON_ORE] = 1.0f;
    Run(GameCommand(CMD_SHIP_KONTOR_GOODS, 50000, Halves(ship, GOOD_IRON_ORE), Halves(kPlayer, 0)));
    EXPECT_EQ(Ship(ship).m_cargo[GOOD_IRON_ORE], 0);
    EXPECT_EQ(office.m_goods.m_stock[GOOD_IRON_ORE], 9000);
    EXPECT_FLOAT_EQ(office.m_averagePrice[GOOD_IRON_ORE], (8000 * 1.0f + 0.5f * 1000) / 9000);
    EXPECT_EQ(Ship(ship).m_cargoLoad, 0);
}

TEST_F(CommandTest, ConvoyAndOfficeShareOutGoodsByFreeRoom) {
    const uint16_t a = AddShip(kPlayer, kTown, 3000);
    const uint16_t other = AddShip(kRival, kTown, 50000);
    const uint16_t b = AddShip(kPlayer, kTown, 50000);
    const uint16_t convoy = AddConvoy(kPlayer, kTown, {a, other, b});
    CKontor& office = AddKontor(kPlayer, kTown);
    office.m_goods.m_stock[GOOD_TIMBER] = 20000;
    office.m_averagePrice[GOOD_TIMBER] = 0.03f;

    Run(GameCommand(CMD_CONVOY_KONTOR_GOODS, 9000, Halves(convoy, GOOD_TIMBER), Halves(kPlayer, 1)));
    EXPECT_EQ(Ship(a).m_cargo[GOOD_TIMBER], 2000);  // its room in whole loads
    EXPECT_EQ(Ship(other).m_cargo[GOOD_TIMBER], 0);
    EXPECT_EQ(Ship(b).m_cargo[GOOD_TIMBER], 6000);  // the rest, whole loads only
    EXPECT_EQ(office.m_goods.m_stock[GOOD_TIMBER], 12000);
    EXPECT_FLOAT_EQ(Ship(b).m_avgPrice[GOOD_TIMBER], 0.03f);

    Run(GameCommand(CMD_CONVOY_KONTOR_GOODS, 4000, Halves(convoy, GOOD_TIMBER), Halves(kPlayer, 0)));
    EXPECT_EQ(Ship(a).m_cargo[GOOD_TIMBER], 0);
    EXPECT_EQ(Ship(b).m_cargo[GOOD_TIMBER], 4000);  // the last member gives only the rest
    EXPECT_EQ(office.m_goods.m_stock[GOOD_TIMBER], 16000);
}

TEST_F(CommandTest, ShipWeaponsMoveBetweenSlotsAndTheOffice) {
    const uint16_t ship = AddShip(kPlayer, kTown, 40000, SHIP_COG);
    Ship(ship).m_level = 1;
    Ship(ship).InitWeaponSlots();  // groups 1..3 take heavy pairs: slots 4..15
    CKontor& office = AddKontor(kPlayer, kTown);
    office.m_goods.m_shipWeapons[3] = 5;  // large ballistae
    office.m_goods.m_shipWeapons[5] = 4;  // canons

    // Two heavy pieces: even empty slots with an empty partner, the partner marked.
    Run(GameCommand(CMD_SHIP_KONTOR_WEAPONS, 3, kTown, ship, 2));
    EXPECT_EQ(Ship(ship).m_weaponSlots[4], 3);
    EXPECT_EQ(Ship(ship).m_weaponSlots[5], kSlotHeavySecondHalf);
    EXPECT_EQ(Ship(ship).m_weaponSlots[6], 3);
    EXPECT_EQ(Ship(ship).m_weaponSlots[7], kSlotHeavySecondHalf);
    EXPECT_EQ(office.m_goods.m_shipWeapons[3], 3);
    EXPECT_TRUE(Ship(ship).m_changeFlags & SHIP_CHANGED_ARMAMENT);
    EXPECT_EQ(Ship(ship).m_weaponStrength, 48);

    // Light pieces fill any empty slot; the count is cut to the store.
    Run(GameCommand(CMD_SHIP_KONTOR_WEAPONS, 5, kTown, ship, 9));
    EXPECT_EQ(office.m_goods.m_shipWeapons[5], 0);
    int canons = 0;
    for (uint8_t s : Ship(ship).m_weaponSlots)
        canons += s == 5;
    EXPECT_EQ(canons, 4);

    // Back to the office: both halves of a heavy piece become empty.
    Run(GameCommand(CMD_SHIP_KONTOR_WEAPONS, 3, kTown | 0x80000000u, ship, 1));
    EXPECT_EQ(Ship(ship).m_weaponSlots[6], kSlotEmpty);
    EXPECT_EQ(Ship(ship).m_weaponSlots[7], kSlotEmpty);
    EXPECT_EQ(Ship(ship).m_weaponSlots[4], 3);
    EXPECT_EQ(office.m_goods.m_shipWeapons[3], 4);

    // No room left for a heavy piece's weight: nothing moves.
    Ship(ship).m_cargo[GOOD_GRAIN] = 36000;
    Ship(ship).UpdateLoad();
    const uint64_t before = Digest();
    Run(GameCommand(CMD_SHIP_KONTOR_WEAPONS, 3, kTown, ship, 1));
    EXPECT_EQ(Digest(), before);
}

TEST_F(CommandTest, CrewTakesSwordsFromTheCargoAndGivesThemBack) {
    const uint16_t ship = AddShip(kPlayer, kTown);
    Ship(ship).m_crew = 20;
    Ship(ship).m_cargo[GOOD_SWORD] = 30;

    Run(GameCommand(CMD_ARM_CREW, ship, 2, 0));
    EXPECT_EQ(Ship(ship).m_armedCrew, 2);
    EXPECT_EQ(Ship(ship).m_cargo[GOOD_SWORD], 10);
    EXPECT_TRUE(Ship(ship).m_changeFlags & SHIP_CHANGED_ARMAMENT);

    // Fewer swords than asked: all of them go to the crew.
    Run(GameCommand(CMD_ARM_CREW, ship, 5, 0));
    EXPECT_EQ(Ship(ship).m_armedCrew, 3);
    EXPECT_EQ(Ship(ship).m_cargo[GOOD_SWORD], 0);

    Run(GameCommand(CMD_ARM_CREW, ship, 10, 1));
    EXPECT_EQ(Ship(ship).m_armedCrew, 0);
    EXPECT_EQ(Ship(ship).m_cargo[GOOD_SWORD], 30);

    // No sailor carries two swords.
    Ship(ship).m_crew = 2;
    Run(GameCommand(CMD_ARM_CREW, ship, 3, 0));
    EXPECT_EQ(Ship(ship).m_armedCrew, 2);
    EXPECT_EQ(Ship(ship).m_cargo[GOOD_SWORD], 10);
}

TEST_F(CommandTest, HandWeaponsPassBetweenTwoShipsInTown) {
    const uint16_t from = AddShip(kPlayer, kTown);
    const uint16_t to = AddShip(kPlayer, kTown, 2030);
    Ship(from).m_crew = 20;
    Ship(from).m_armedCrew = 10;
    Ship(to).m_crew = 16;  // the normal crew of a crayer: no extra weight
    Ship(to).m_cargo[GOOD_GRAIN] = 2000;

    // The receiving ship has room for three swords.
    Run(GameCommand(CMD_TRANSFER_HAND_WEAPONS, from, to, 8));
    EXPECT_EQ(Ship(from).m_armedCrew, 7);
    EXPECT_EQ(Ship(to).m_armedCrew, 3);
    EXPECT_EQ(Ship(from).m_changeFlags & 0x14, 0x14);
    EXPECT_EQ(Ship(to).m_changeFlags & 0x14, 0x14);
    EXPECT_EQ(Ship(to).UpdateLoad(), 0);
}

TEST_F(CommandTest, WeaponSaleToTheTavernContinuesWithTheNextMember) {
    const uint16_t a = AddShip(kPlayer, kTown);
    const uint16_t b = AddShip(kPlayer, kTown);
    AddConvoy(kPlayer, kTown, {a, b});
    Ship(a).m_cargo[GOOD_BOW] = 20;
    Ship(b).m_cargo[GOOD_BOW] = 50;
    Stock(kTown, GOOD_BOW) = 100;
    const int32_t money = Trader(kPlayer).m_money;

    Run(GameCommand(CMD_BUY_WEAPONS_TAVERN, 150, 3, Bytes(kTown, kPlayer, 1, 0), a));
    EXPECT_EQ(Ship(a).m_cargo[GOOD_BOW], 0);
    EXPECT_EQ(Ship(b).m_cargo[GOOD_BOW], 40);
    EXPECT_EQ(Stock(kTown, GOOD_BOW), 130);
    EXPECT_EQ(Trader(kPlayer).m_money, money + 450);
    EXPECT_EQ(Trader(kPlayer).m_accounts[ACC_SALES], 450);
}

TEST_F(CommandTest, WeaponPurchaseFromTheTavernIsCutToMoneyAndStock) {
    const uint16_t ship = AddShip(kPlayer, kTown);
    Stock(kTown, GOOD_CROSSBOW) = 45;
    Trader(kPlayer).m_money = 1000;

    // Money for three at 300; the dealer has four and a half; he gives whole tens.
    Run(GameCommand(CMD_BUY_WEAPONS_TAVERN, 300, 6, Bytes(kTown, kPlayer, 2, 1), ship));
    EXPECT_EQ(Ship(ship).m_cargo[GOOD_CROSSBOW], 30);
    EXPECT_EQ(Stock(kTown, GOOD_CROSSBOW), 15);
    EXPECT_EQ(Trader(kPlayer).m_money, 100);
    EXPECT_FLOAT_EQ(Ship(ship).m_avgPrice[GOOD_CROSSBOW], 30.0f);

    // Into the office when no ship is named; the town has one and a half left.
    CKontor& office = AddKontor(kPlayer, kTown);
    Trader(kPlayer).m_money = 10000;
    Run(GameCommand(CMD_BUY_WEAPONS_TAVERN, 300, 5, Bytes(kTown, kPlayer, 2, 1), 0xFFFF));
    EXPECT_EQ(office.m_goods.m_stock[GOOD_CROSSBOW], 10);
    EXPECT_EQ(Stock(kTown, GOOD_CROSSBOW), 5);
    EXPECT_EQ(Trader(kPlayer).m_money, 9700);
}

TEST_F(CommandTest, SurplusGoodsFromTheTavernGoIntoShipsOrTheOffice) {
    const uint16_t a = AddShip(kPlayer, kTown, 5000);
    const uint16_t b = AddShip(kPlayer, kTown, 60000);
    AddConvoy(kPlayer, kTown, {a, b});
    Stock(kTown, GOOD_MEAT) = 50000;
    g_Towns[kTown].m_tavern.surplusBuyer = kPlayer;
    const int32_t money = Trader(kPlayer).m_money;
    const int32_t merchant = Trader(kTown).m_money;

    // Five loads for 4000: the named ship takes two, its convoy's other member the rest.
    Run(GameCommand(CMD_TAVERN_BUY_GOODS, 0, 4000, Halves(5, a), Bytes(kTown, kPlayer, GOOD_MEAT, kTown)));
    EXPECT_EQ(Ship(a).m_cargo[GOOD_MEAT], 4000);
    EXPECT_EQ(Ship(b).m_cargo[GOOD_MEAT], 6000);
    EXPECT_FLOAT_EQ(Ship(b).m_avgPrice[GOOD_MEAT], 0.4f);
    EXPECT_EQ(Trader(kPlayer).m_money, money - 4000);
    EXPECT_EQ(Trader(kPlayer).m_accounts[ACC_PURCHASES], 4000);
    EXPECT_EQ(Trader(kTown).m_money, merchant + 4000);
    EXPECT_EQ(Stock(kTown, GOOD_MEAT), 40000);
    EXPECT_EQ(g_Towns[kTown].m_tavern.surplusBuyer, 0);

    // Into the office: the whole order; the town's stock never goes below zero.
    CKontor& office = AddKontor(kPlayer, kTown);
    Stock(kTown, GOOD_MEAT) = 3000;
    Run(GameCommand(CMD_TAVERN_BUY_GOODS, 0, 1000, Halves(2, 0xFFFF),
                    Bytes(kOtherTown, kPlayer, GOOD_MEAT, kTown)));
    EXPECT_EQ(office.m_goods.m_stock[GOOD_MEAT], 4000);
    EXPECT_EQ(Stock(kTown, GOOD_MEAT), 0);
    EXPECT_EQ(Trader(kOtherTown).m_money, merchant + 1000);
}

TEST_F(CommandTest, DeliveryTakesWholeUnitsFromShipsThenTheOffice) {
    const uint16_t ship = AddShip(kPlayer, kTown);
    const uint16_t elsewhere = AddShip(kPlayer, kOtherTown);
    Ship(ship).m_cargo[GOOD_BEER] = 600;
    Ship(elsewhere).m_cargo[GOOD_BEER] = 2000;
    CKontor& office = AddKontor(kPlayer, kTown);
    office.m_goods.m_stock[GOOD_BEER] = 1100;

    EventRecord* order = g_EventQueue.Schedule(9000);
    order->m_type = EREIGNIS_LIEFERUNG;
    order->SetU8(8, kTown);
    order->SetU8(9, GOOD_BEER);
    order->SetU16(16, 6);  // open units
    order->SetU16(18, 6);
    order->SetU16(20, 50);  // reward per barrel
    order->SetU8(22, kPlayer);
    const uint16_t index = g_EventQueue.IndexOf(order);
    g_Towns[kTown].m_tavern.deliveryOrders[1] = index;
    const int32_t money = Trader(kPlayer).m_money;

    // Four barrels: three from the ship in town, one from the office.
    Run(GameCommand(CMD_DELIVER_ORDER, kPlayer, 0, index, 4));
    order = g_EventQueue.GetRecord(index);
    EXPECT_EQ(order->U16(16), 2);
    EXPECT_EQ(Ship(ship).m_cargo[GOOD_BEER], 0);
    EXPECT_EQ(Ship(elsewhere).m_cargo[GOOD_BEER], 2000);
    EXPECT_EQ(office.m_goods.m_stock[GOOD_BEER], 900);
    EXPECT_EQ(Trader(kPlayer).m_money, money + 200);
    EXPECT_EQ(g_Towns[kTown].m_tavern.deliveryOrders[1], index);

    // More than is open: cut to the rest; the order leaves the tavern. A bonus contract
    // pays nothing now.
    order->SetU8(23, 1);
    Run(GameCommand(CMD_DELIVER_ORDER, kPlayer, 0, index, 9));
    EXPECT_EQ(g_EventQueue.GetRecord(index)->U16(16), 0);
    EXPECT_EQ(office.m_goods.m_stock[GOOD_BEER], 500);
    EXPECT_EQ(Trader(kPlayer).m_money, money + 200);
    EXPECT_EQ(g_Towns[kTown].m_tavern.deliveryOrders[1], kNone16);
}

TEST_F(CommandTest, AutomaticTradeSettingsNeedAnAdministrator) {
    CKontor& office = AddKontor(kPlayer, kTown);
    const uint16_t index = g_World.GetKontorIndex(&office);
    office.m_tradePrice[GOOD_BEER] = -40;
    office.m_keepAmount[GOOD_BEER] = 2000;
    office.m_flags = CKontor::KF_AUTO_TRADE | CKontor::KF_BUY_MISSING | CKontor::KF_STOCK_BALANCING;

    // Without an administrator every setting is cleared.
    Run(GameCommand(CMD_SET_KONTOR_AUTOTRADE, 4000, 90, index, GOOD_WINE));
    EXPECT_EQ(office.m_tradePrice[GOOD_BEER], 0);
    EXPECT_EQ(office.m_keepAmount[GOOD_BEER], 0);
    EXPECT_EQ(office.m_tradePrice[GOOD_WINE], 0);
    EXPECT_EQ(office.m_flags, CKontor::KF_STOCK_BALANCING);

    office.m_administrator = g_Fleet.TakeCaptainEntry();
    Run(GameCommand(CMD_SET_KONTOR_AUTOTRADE, 4000, 90, index, GOOD_WINE));
    Run(GameCommand(CMD_SET_KONTOR_AUTOTRADE, 2000, static_cast<uint32_t>(-35), index, GOOD_BEER));
    EXPECT_EQ(office.m_tradePrice[GOOD_WINE], 90);
    EXPECT_EQ(office.m_keepAmount[GOOD_WINE], 4000);
    EXPECT_EQ(office.m_tradePrice[GOOD_BEER], -35);
    EXPECT_TRUE(office.m_flags & CKontor::KF_AUTO_TRADE);

    // A limit of 0 keeps the flag while another good has one; the last one clears it.
    office.m_flags |= CKontor::KF_BUY_MISSING;
    Run(GameCommand(CMD_SET_KONTOR_AUTOTRADE, 0, 0, index, GOOD_WINE));
    EXPECT_TRUE(office.m_flags & CKontor::KF_AUTO_TRADE);
    Run(GameCommand(CMD_SET_KONTOR_AUTOTRADE, 0, 0, index, GOOD_BEER));
    EXPECT_EQ(office.m_flags, CKontor::KF_STOCK_BALANCING);
}

TEST_F(CommandTest, OfficeTradesShipWeaponsWithTheTown) {
    CKontor& office = AddKontor(kPlayer, kTown);
    uint16_t& townStore = g_Towns[kTown].m_goods.m_shipWeapons[4];
    townStore = 5;
    const int32_t money = Trader(kPlayer).m_money;

    Run(GameCommand(CMD_KONTOR_WEAPONS_TOWN, 3000, Halves(kPlayer, kTown), Halves(4, 3), 1));
    EXPECT_EQ(townStore, 2);
    EXPECT_EQ(office.m_goods.m_shipWeapons[4], 3);
    EXPECT_EQ(Trader(kPlayer).m_money, money - 3000);
    EXPECT_EQ(Trader(kPlayer).m_accounts[ACC_PURCHASES], 3000);

    // A sale into a store one below 50000 leaves it at 50000, whatever the count.
    townStore = 49999;
    Run(GameCommand(CMD_KONTOR_WEAPONS_TOWN, 1000, Halves(kPlayer, kTown), Halves(4, 3), 0));
    EXPECT_EQ(townStore, 50000);
    EXPECT_EQ(office.m_goods.m_shipWeapons[4], 0);
    EXPECT_EQ(Trader(kPlayer).m_money, money - 2000);
    EXPECT_EQ(Trader(kPlayer).m_accounts[ACC_SALES], 1000);
}

TEST_F(CommandTest, SmithSellsFinishedPiecesOrMakesThemFromMaterial) {
    CKontor& office = AddKontor(kPlayer, kTown);
    CTown& town = g_Towns[kTown];
    town.m_goods.m_shipWeapons[2] = 1;
    town.m_smithProgress[2] = 2500;
    const int32_t money = Trader(kPlayer).m_money;

    Run(GameCommand(CMD_SMITH_WEAPON_TRADE, kPlayer, 2, 800, kTown));
    EXPECT_EQ(town.m_goods.m_shipWeapons[2], 0);
    EXPECT_EQ(town.m_smithProgress[2], 2500);
    Run(GameCommand(CMD_SMITH_WEAPON_TRADE, kPlayer, 2, 800, kTown));
    EXPECT_EQ(town.m_smithProgress[2], 500);
    // Material for less than a whole piece sells nothing.
    Run(GameCommand(CMD_SMITH_WEAPON_TRADE, kPlayer, 2, 800, kTown));
    EXPECT_EQ(office.m_goods.m_shipWeapons[2], 2);
    EXPECT_EQ(Trader(kPlayer).m_money, money - 1600);
    EXPECT_EQ(Trader(kPlayer).m_accounts[ACC_OTHER_EXPENSES], 1600);

    Run(GameCommand(CMD_SMITH_WEAPON_TRADE, kPlayer, 2, 400, kTown + 256));
    EXPECT_EQ(office.m_goods.m_shipWeapons[2], 1);
    EXPECT_EQ(town.m_goods.m_shipWeapons[2], 1);
    EXPECT_EQ(Trader(kPlayer).m_money, money - 1200);
    EXPECT_EQ(Trader(kPlayer).m_accounts[ACC_OTHER_INCOME], 400);
}

}  // namespace
