// Selling and buying at a town's market: the road of one request through the session, and
// a table of sales and purchases around the stock thresholds.
#include <cmath>

#include "CommandFixture.h"

namespace {

// Trades goods between ships, offices or convoys and a town's market, and checks that stock,
// cargo, money and accounts move by matching amounts. Each test writes the starting state straight
// into the records and asks g_PriceTable for the expected price before it runs the command. The
// price depends on the town's stock at that moment, so the stock must be set first, and staged by
// hand when one trade follows another. The first two tests post commands to the session and run
// them as a frame step, while the others use the fixture's Run.
TEST_F(CommandTest, SaleFromShipTravelsFromThePostToTheWorld) {
    const uint16_t ship = AddShip(kPlayer, kTown);
    Ship(ship).AddCargo(GOOD_WINE, 4000, 3000);
    Ship(ship).UpdateLoad();
    // Cleared so that the cargo flag checked below comes from the sale and not from loading the
    // ship.
    Ship(ship).m_changeFlags = 0;
    Stock(kTown, GOOD_WINE) = 5000;
    const int32_t money = Trader(kPlayer).m_money;

    // Sale factor from 2.0 at stock 0 to 1.4 at T0: over 5000..7000 it averages 1.64.
    const int32_t revenue = g_PriceTable.GetSaleRevenue(GOOD_WINE, kTown, 2000);
    // With T0 at 10000 the factor falls from 1.7 at stock 5000 to 1.58 at 7000, averaging 1.64. At
    // a base price of 1.1 a unit that makes 3608; the tolerance covers rounding to whole money.
    EXPECT_NEAR(revenue, 2000 * 1.64 * 1.1, 1.0);

    GameCommand sell(CMD_SELL_FROM_SHIP, 2000, Halves(GOOD_WINE, ship), Halves(kPlayer, kTown));
    ASSERT_TRUE(g_GameSession.PostCommand(sell));
    EXPECT_EQ(Stock(kTown, GOOD_WINE), 5000);  // nothing happens before the frame step

    EXPECT_EQ(g_GameSession.RunCommands(), 1u);
    EXPECT_EQ(Stock(kTown, GOOD_WINE), 7000);
    EXPECT_EQ(Ship(ship).m_cargo[GOOD_WINE], 2000);
    EXPECT_EQ(Ship(ship).m_cargoLoad, 2000);
    EXPECT_TRUE(Ship(ship).m_changeFlags & SHIP_CHANGED_CARGO);
    EXPECT_EQ(Trader(kPlayer).m_money, money + revenue);
    EXPECT_EQ(Trader(kPlayer).m_accounts[ACC_SALES], revenue);
    // Supplying a town below its second threshold raises the trader's standing there:
    // 2000 / T1 / 1000 citizens, weighted 1 x 600 poor + 2 x 300 wealthy for wine.
    EXPECT_NEAR(Trader(kPlayer).m_standingPartsA[kTown][1], 1200 * 0.0001, 1e-5);
    // Both sums come to 1200, so each part rises by 0.12. The 0.0001 is 2000 / 20000 / 1000, with
    // T1 at 20000.
    EXPECT_NEAR(Trader(kPlayer).m_standingPartsB[kTown][1], (6 * 100 + 2 * 300) * 0.0001, 1e-5);
    EXPECT_EQ(g_GameSession.RunCommands(), 0u);
}

TEST_F(CommandTest, CommandsOfOneFrameRunInPostingOrder) {
    const uint16_t ship = AddShip(kPlayer, kTown);
    Ship(ship).AddCargo(GOOD_WINE, 2000, 2000);
    Stock(kTown, GOOD_WINE) = 30000;
    const int32_t money = Trader(kPlayer).m_money;
    const int32_t revenue = g_PriceTable.GetSaleRevenue(GOOD_WINE, kTown, 2000);
    // The purchase has to be priced at the stock the sale will leave, 30000 + 2000, so that state
    // is staged here and undone before the commands are posted.
    Stock(kTown, GOOD_WINE) = 32000;
    const int32_t cost = g_PriceTable.GetPurchaseCost(GOOD_WINE, kTown, 4000);
    Stock(kTown, GOOD_WINE) = 30000;

    // The purchase sees the stock the sale left behind.
    ASSERT_TRUE(g_GameSession.PostCommand(
        GameCommand(CMD_SELL_FROM_SHIP, 2000, Halves(GOOD_WINE, ship), Halves(0, kTown))));
    ASSERT_TRUE(g_GameSession.PostCommand(
        GameCommand(CMD_BUY_INTO_SHIP, 4000, Halves(GOOD_WINE, ship), Halves(0, kTown))));
    EXPECT_EQ(g_GameSession.RunCommands(), 2u);
    EXPECT_EQ(Stock(kTown, GOOD_WINE), 28000);
    EXPECT_EQ(Ship(ship).m_cargo[GOOD_WINE], 4000);
    // Stock and cargo would end the same in either order. The money is what can tell the order
    // apart, since each price depends on the stock its command finds.
    EXPECT_EQ(Trader(kPlayer).m_money, money + revenue - cost);
}

constexpr int32_t kRich = 1000000;
// A marker and not an amount: the test replaces it with the computed price, so the trader can pay
// for the expected units and nothing more.
constexpr int32_t kJustEnough = -1;  // exactly the cost of the expected amount
constexpr int32_t kNoHandValue = -1;

// One trade by one ship: the state before it, the amount asked for, and the amount that should
// really move, which is smaller when stock, room, cargo, money or whole units set a limit.
struct MarketCase {
    const char* name;
    uint32_t type;
    int good;
    int32_t stock;
    int32_t cargo;
    int32_t capacity;
    int32_t money;
    int32_t amount;
    int32_t moved;      // units that change hands
    int32_t handValue;  // the price worked out by hand, or kNoHandValue
};
// Shown by the test runner instead of the case's bytes.
inline void PrintTo(const MarketCase& c, std::ostream* os) { *os << c.name; }

// Grain and fish move in loads of 2000, wine in barrels of 200, and amounts are rounded down. Room
// for 4500 grain thus takes 4000, a request for 250 wine gives 200, and a sale of 150 wine gives
// nothing.
const MarketCase kMarketCases[] = {
    {"BulkBuyCutToWholeLoadsOfFreeRoom", CMD_BUY_INTO_SHIP, GOOD_GRAIN, 50000, 0, 4500, kRich, 5000, 4000,
     kNoHandValue},
    {"BuyBeyondTheStockTakesWholeLoadsOfIt", CMD_BUY_INTO_SHIP, GOOD_GRAIN, 4500, 0, 60000, kRich, 10000,
     4000, kNoHandValue},
    {"StockBelowOneLoadSellsNothing", CMD_BUY_INTO_SHIP, GOOD_GRAIN, 1999, 0, 60000, kRich, 2000, 0,
     kNoHandValue},
    {"MoneyForOneLoadBuysOneLoad", CMD_BUY_INTO_SHIP, GOOD_FISH, 100000, 0, 60000, kJustEnough, 10000, 2000,
     kNoHandValue},
    {"NoMoneyBuysNothing", CMD_BUY_INTO_SHIP, GOOD_FISH, 30000, 0, 60000, 0, 2000, 0, kNoHandValue},
    {"BuyFromJustAboveT0CrossesIntoBandZero", CMD_BUY_INTO_SHIP, GOOD_FISH, CommandTest::kT0 + 1000, 0, 60000,
     kRich, 2000, 2000, kNoHandValue},
    {"BuyAboveT3IsFlatAtSixTenths", CMD_BUY_INTO_SHIP, GOOD_WINE, 100000, 0, 60000, kRich, 4000, 4000, 2640},
    {"BarrelBuyOfAPartBarrelTakesWholeBarrels", CMD_BUY_INTO_SHIP, GOOD_WINE, 10000, 0, 60000, kRich, 250,
     200, kNoHandValue},
    {"SaleAtT3PaysHalfTheBasePrice", CMD_SELL_FROM_SHIP, GOOD_WINE, CommandTest::kT3, 4000, 60000, kRich,
     2000, 2000, 1100},
    {"SaleOfMoreThanTheCargoSellsTheCargo", CMD_SELL_FROM_SHIP, GOOD_WINE, 30000, 2000, 60000, kRich, 6000,
     2000, kNoHandValue},
    {"SaleAcrossT0SumsBothBands", CMD_SELL_FROM_SHIP, GOOD_WINE, CommandTest::kT0 - 100, 2000, 60000, kRich,
     200, 200, 308},
    {"SaleIntoAnEmptyMarketStartsAtF0", CMD_SELL_FROM_SHIP, GOOD_WINE, 0, 2000, 60000, kRich, 2000, 2000,
     4268},
    {"SaleIntoANegativeStockPaysOnlyAboveZero", CMD_SELL_FROM_SHIP, GOOD_WINE, -1000, 2000, 60000, kRich,
     2000, 2000, 2167},
    {"SaleOfAPartBarrelSellsNothing", CMD_SELL_FROM_SHIP, GOOD_WINE, 30000, 400, 60000, kRich, 150, 0,
     kNoHandValue},
};

class MarketTableTest : public CommandTest, public ::testing::WithParamInterface<MarketCase> {};

TEST_P(MarketTableTest, StockCargoAndMoneyMoveTogether) {
    const MarketCase& c = GetParam();
    const uint16_t ship = AddShip(kPlayer, kTown, c.capacity);
    Ship(ship).m_cargo[c.good] = c.cargo;
    // The cargo was written directly, so the load must be worked out again before the command
    // judges the free room.
    Ship(ship).UpdateLoad();
    Stock(kTown, c.good) = c.stock;
    const bool buying = c.type == CMD_BUY_INTO_SHIP;
    // Priced for the units expected to move, not for those asked for, and before the command runs,
    // while the stock is still the starting one.
    const int32_t price = buying ? g_PriceTable.GetPurchaseCost(c.good, kTown, c.moved)
                                 : g_PriceTable.GetSaleRevenue(c.good, kTown, c.moved);
    Trader(kPlayer).m_money = c.money == kJustEnough ? price : c.money;
    const int32_t money = Trader(kPlayer).m_money;
    // Checks the price table itself, which otherwise supplies its own expectation. Selling 2000
    // wine from stock 0 averages a factor of 1.94, so 2000 x 1.94 x 1.1 = 4268. From stock -1000
    // just the upper 1000 units earn money: 1000 x 1.97 x 1.1 = 2167.
    if (c.handValue != kNoHandValue) {
        EXPECT_NEAR(price, c.handValue, 1) << "the formula itself";
    }

    Run(GameCommand(c.type, static_cast<uint32_t>(c.amount), Halves(static_cast<uint16_t>(c.good), ship),
                    Halves(kPlayer, kTown)));

    // Positive when goods flow into the town. A purchase of 4000 gives -4000, which lowers the
    // stock and, subtracted again, raises the cargo.
    const int32_t toTown = buying ? -c.moved : c.moved;
    const int32_t paid = c.moved == 0 ? 0 : buying ? -price : price;
    EXPECT_EQ(Stock(kTown, c.good), c.stock + toTown);
    EXPECT_EQ(Ship(ship).m_cargo[c.good], c.cargo - toTown);
    EXPECT_EQ(Trader(kPlayer).m_money, money + paid);
    EXPECT_EQ(Trader(kPlayer).m_accounts[buying ? ACC_PURCHASES : ACC_SALES], c.moved ? price : 0);
    if (buying && c.moved > 0) {
        // The buying cases start with an empty hold, so the average is the price of this purchase
        // alone.
        EXPECT_FLOAT_EQ(Ship(ship).m_avgPrice[c.good],
                        static_cast<float>(price) / static_cast<float>(c.moved));
        EXPECT_LE(Ship(ship).m_cargoLoad, c.capacity);
    }
}

// The case name becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(AroundTheThresholds, MarketTableTest, ::testing::ValuesIn(kMarketCases),
                         [](const ::testing::TestParamInfo<MarketCase>& testInfo) {
                             return std::string(testInfo.param.name);
                         });

TEST_F(CommandTest, OfficeSellsAndBuysAtTheMarket) {
    CKontor& office = AddKontor(kPlayer, kTown);
    office.m_goods.m_stock[GOOD_CLOTH] = 3000;
    Stock(kTown, GOOD_CLOTH) = kT1;
    const int32_t money = Trader(kPlayer).m_money;
    const int32_t revenue = g_PriceTable.GetSaleRevenue(GOOD_CLOTH, kTown, 3000);

    // More than the office holds: it sells what it has.
    Run(GameCommand(CMD_SELL_FROM_KONTOR, 5000, Halves(GOOD_CLOTH, kPlayer), Halves(0, kTown)));
    EXPECT_EQ(office.m_goods.m_stock[GOOD_CLOTH], 0);
    EXPECT_EQ(Stock(kTown, GOOD_CLOTH), kT1 + 3000);
    EXPECT_EQ(Trader(kPlayer).m_money, money + revenue);

    // Buying more than the town holds takes its stock in whole barrels, at that cost.
    Stock(kTown, GOOD_CLOTH) = 1150;
    // The stock of 1150 holds five whole barrels of 200, so 1000 units are bought and 150 stay
    // behind.
    const int32_t cost = g_PriceTable.GetPurchaseCost(GOOD_CLOTH, kTown, 1000);
    Run(GameCommand(CMD_BUY_INTO_KONTOR, 4000, Halves(GOOD_CLOTH, kPlayer), Halves(0, kTown)));
    EXPECT_EQ(office.m_goods.m_stock[GOOD_CLOTH], 1000);
    EXPECT_EQ(Stock(kTown, GOOD_CLOTH), 150);
    EXPECT_EQ(Trader(kPlayer).m_money, money + revenue - cost);
    EXPECT_FLOAT_EQ(office.m_averagePrice[GOOD_CLOTH], static_cast<float>(cost) / 1000.0f);
    EXPECT_EQ(Trader(kPlayer).m_accounts[ACC_PURCHASES], cost);
}

TEST_F(CommandTest, ConvoySaleTakesFromTheOwnersMembersInOrder) {
    const uint16_t a = AddShip(kPlayer, kTown);
    const uint16_t escort = AddShip(kRival, kTown);
    const uint16_t b = AddShip(kPlayer, kTown);
    Ship(a).m_cargo[GOOD_SALT] = 1000;
    Ship(escort).m_cargo[GOOD_SALT] = 4000;
    Ship(b).m_cargo[GOOD_SALT] = 4000;
    const uint16_t convoy = AddConvoy(kPlayer, kTown, {a, escort, b});
    Stock(kTown, GOOD_SALT) = 5000;
    // The whole 3000 is priced as one sale, although it comes from two holds: 1000 from the first
    // ship and 2000 from the third.
    const int32_t revenue = g_PriceTable.GetSaleRevenue(GOOD_SALT, kTown, 3000);
    const int32_t money = Trader(kPlayer).m_money;

    Run(GameCommand(CMD_CONVOY_SELL, 3000, Halves(GOOD_SALT, convoy), Halves(kPlayer, kTown)));
    EXPECT_EQ(Ship(a).m_cargo[GOOD_SALT], 0);
    EXPECT_EQ(Ship(escort).m_cargo[GOOD_SALT], 4000);  // another trader's ship
    EXPECT_EQ(Ship(b).m_cargo[GOOD_SALT], 2000);
    EXPECT_EQ(Stock(kTown, GOOD_SALT), 8000);
    EXPECT_EQ(Trader(kPlayer).m_money, money + revenue);
    EXPECT_TRUE(Convoy(convoy).m_changeFlags & CONVOY_CHANGED_CARGO);
}

TEST_F(CommandTest, ConvoyPurchaseStopsAfterTheMemberWhereTheMoneyRanOut) {
    const uint16_t a = AddShip(kPlayer, kTown, 4000);
    const uint16_t b = AddShip(kPlayer, kTown, 8000);
    const uint16_t c = AddShip(kPlayer, kTown, 8000);
    const uint16_t convoy = AddConvoy(kPlayer, kTown, {a, b, c});
    Stock(kTown, GOOD_HEMP) = 100000;
    // Money for the first member's two loads and a bit more than one load beyond.
    const int32_t first = g_PriceTable.GetPurchaseCost(GOOD_HEMP, kTown, 4000);
    Stock(kTown, GOOD_HEMP) = 96000;
    // Priced at 96000, the stock left once the first member has bought its 4000. The real stock is
    // restored afterwards.
    const int32_t second = g_PriceTable.GetPurchaseCost(GOOD_HEMP, kTown, 2000);
    Stock(kTown, GOOD_HEMP) = 100000;
    // After both purchases half a load's price remains. As a load gets no cheaper while the stock
    // falls, the second ship cannot buy another despite its free room.
    Trader(kPlayer).m_money = first + second + second / 2;

    Run(GameCommand(CMD_CONVOY_BUY, 20000, Halves(GOOD_HEMP, convoy), Halves(kPlayer, kTown)));
    EXPECT_EQ(Ship(a).m_cargo[GOOD_HEMP], 4000);
    EXPECT_EQ(Ship(b).m_cargo[GOOD_HEMP], 2000);
    EXPECT_EQ(Ship(c).m_cargo[GOOD_HEMP], 0);  // the walk ended at b
    EXPECT_EQ(Stock(kTown, GOOD_HEMP), 94000);
    EXPECT_EQ(Trader(kPlayer).m_money, second / 2);
    // Each ship's average comes from its own share of the purchase, not from the convoy's total.
    EXPECT_FLOAT_EQ(Ship(b).m_avgPrice[GOOD_HEMP], static_cast<float>(second) / 2000.0f);
}

}  // namespace
