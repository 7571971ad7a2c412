// The town, building and trading-office commands: building by code and type, demolishing,
// founding an office, the town-state changes the host posts, the mended limits and who may
// give each order.
#include <gtest/gtest.h>

#include "LotMapFixture.h"
#include "common/CommandTypes.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "session/CommandTable.h"
#include "world/BuildingTypes.h"
#include "world/Kontor.h"
#include "world/TownCommands.h"

namespace {

// What the handlers asked of the wall, street and church operations.
struct WorkCall {
    const char* what;
    // The town is in a for every kind of call. b holds the payer or trader, but the stage for a
    // wall stage; c holds the packed cell, the gates or the amount, and is 0 where the operation
    // has nothing more to pass.
    uint32_t a, b, c;
    // Filled by feeding alone; the other recorders leave it zero.
    uint16_t amounts[5];
};
// Kept outside the fixture because the recorders are lambdas without captures and cannot reach its
// members. It outlives a test, so SetUp empties it.
std::vector<WorkCall> g_calls;

// Runs commands against a real town and lot table, but replaces the wall, street and church
// operations with recorders. A test can then check which operation a handler chose and how it
// unpacked the parameters, without the effects of the operation itself.
class TownCommandTest : public TownTraderTest {
protected:
    void SetUp() override {
        TownTraderTest::SetUp();
        SetUpTraderAndMarket(10000000, 400000);
        CTown& shown = g_Towns[kTown];
        shown.ClearLots();
        // The recorders that receive a CTown log its m_index, and the tests compare that with
        // kTown, so it must be set here.
        shown.m_index = kTown;
        shown.m_lotMap = Drawn(std::vector<std::string>(20, std::string(20, '+')),
                               std::vector<std::string>(20, std::string(20, '*')));
        g_calls.clear();
        TownWork().buildTower = [](CTown& t, uint8_t payer, int row, int column) {
            g_calls.push_back({"tower",
                               t.m_index,
                               static_cast<uint32_t>(payer),
                               static_cast<uint32_t>(row) << 8 | static_cast<uint32_t>(column),
                               {}});
        };
        TownWork().orderWallStage = [](CTown& t, int stage) {
            g_calls.push_back({"wall stage", t.m_index, static_cast<uint32_t>(stage), 0, {}});
        };
        TownWork().buildWallParts = [](CTown& t, uint32_t payer, uint32_t gates) {
            g_calls.push_back({"wall parts", t.m_index, payer, gates, {}});
        };
        TownWork().paveStreets = [](CTown& t, uint32_t trader) {
            g_calls.push_back({"paving", t.m_index, trader, 0, {}});
        };
        TownWork().feedThePoor = [](uint32_t trader, uint8_t town, const uint16_t(&amounts)[5]) {
            g_calls.push_back(
                {"feeding", town, trader, 0, {amounts[0], amounts[1], amounts[2], amounts[3], amounts[4]}});
        };
        TownWork().payChurchStage = [](uint32_t trader, uint8_t town, uint32_t amount) {
            g_calls.push_back({"church stage", town, trader, amount, {}});
        };
        TownWork().donateToChurch = [](uint32_t trader, uint8_t town, uint32_t amount) {
            g_calls.push_back({"donation", town, trader, amount, {}});
        };
    }
    void TearDown() override {
        // The operations table is shared by the whole program, so the recorders must not stay
        // installed for later tests.
        ResetTownWork();
        TownTraderTest::TearDown();
    }
    static GameCommand Cmd(uint32_t type, uint32_t p1, uint32_t p2 = 0, uint32_t p3 = 0, uint32_t p4 = 0) {
        return GameCommand(type, p1, p2, p3, p4);
    }
    // Packs the parameters of the two build commands. The first holds owner, town, row and column,
    // one byte each from the lowest up; the second holds the type or code in its low byte and the
    // orientation above it. Code 81 with orientation 32 gives 81 + 32 * 256 = 8273. Each value
    // must stay below 256 or it spills into its neighbour.
    GameCommand Build(uint32_t type, uint32_t owner, int row, int column, uint32_t what,
                      uint32_t extra = 32) {
        return Cmd(
            type, owner | kTown << 8 | static_cast<uint32_t>(row) << 16 | static_cast<uint32_t>(column) << 24,
            what | extra << 8);
    }
    // The command goes in without a sender's stamp, unlike those in PeerRules, so these tests look
    // at what the handlers do and not at who may ask.
    static CommandResult Run(GameCommand cmd) { return ExecuteCommand(cmd); }
    // The last argument makes FindKontor create the office if the trader has none, so the first
    // call in a test founds it free of the usual checks and later calls return the same one. Tests
    // that need to see a missing office pass false instead.
    CKontor& Office() { return *g_World.FindKontor(m_trader, kTown, true); }
};

TEST_F(TownCommandTest, BuildingCodesNameTheHighestTypeWithThatCode) {
    struct Case {
        int code, type;
    };
    // Codes and types are separate numberings, so code 47 means type 38. Codes 0 and 102 belong to
    // no type and give -1, which callers must check before using the result as a type.
    const Case cases[] = {{81, 23}, {80, 26}, {42, 29}, {47, 38}, {11, 2},
                          {41, 35}, {44, 1},  {4, 30},  {0, -1},  {102, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(BuildingTypeOfCode(c.code), c.type) << c.code;
}

TEST_F(TownCommandTest, CodesBuildFoundAndOrderWallStages) {
    CTown& town = g_Towns[kTown];
    // Code 81: a merchant's house, which starts at its level 0.
    Office();
    // The office has to exist before this order, because StartBuilding refuses a trader without
    // one.
    ASSERT_TRUE(Run(Build(CMD_BUILD_BY_CODE, m_trader, 10, 10, 81)).IsDone());
    ASSERT_LT(Office().m_firstHouseLot, town.GetLotCapacity());
    EXPECT_EQ(town.m_lots[Office().m_firstHouseLot].type, BT_MERCHANTS_HOUSE);
    // Code 47: a town gate of type 38, which orders wall stage 2; type 39 of command 34 stage 3.
    EXPECT_TRUE(Run(Build(CMD_BUILD_BY_CODE, m_trader, 4, 4, 47)).IsDone());
    EXPECT_TRUE(Run(Build(CMD_BUILD_BUILDING, m_trader, 4, 4, 39)).IsDone());
    // Types 34 and 35 order a tower at the cell for the trader.
    EXPECT_TRUE(Run(Build(CMD_BUILD_BUILDING, m_trader, 5, 7, BT_GATE_TOWER)).IsDone());
    // The merchant's house is not among the three calls: it went through the lot table, while the
    // two wall stages and the tower went to the recorders in the order given.
    ASSERT_EQ(g_calls.size(), 3u);
    EXPECT_STREQ(g_calls[0].what, "wall stage");
    EXPECT_EQ(g_calls[0].b, 2u);
    EXPECT_EQ(g_calls[1].b, 3u);
    EXPECT_STREQ(g_calls[2].what, "tower");
    EXPECT_EQ(g_calls[2].b, m_trader);
    EXPECT_EQ(g_calls[2].c, 5u << 8 | 7u);
    // Past type 39 and an unknown code nothing happens; nor in a town beyond the 20.
    EXPECT_FALSE(Run(Build(CMD_BUILD_BUILDING, m_trader, 4, 4, 40)).IsDone());
    EXPECT_FALSE(Run(Build(CMD_BUILD_BY_CODE, m_trader, 4, 4, 102)).IsDone());
    // Towns are numbered 0 to 19, so 20 is the first value out of range.
    EXPECT_FALSE(Run(Cmd(CMD_BUILD_BUILDING, m_trader | 20u << 8, 3)).IsDone());
    EXPECT_EQ(g_calls.size(), 3u);

    // Code 44 founds an office for a trader without one.
    const uint16_t other = static_cast<uint16_t>(m_trader - 1);  // a town's computer trader
    // Enough money for the office, so that a failure here could not come from the trader's means.
    g_World.GetTrader(other)->m_money = 10000000;
    ASSERT_EQ(g_World.FindKontor(other, kTown, false), nullptr);
    EXPECT_TRUE(Run(Build(CMD_BUILD_BY_CODE, other, 0, 0, 44)).IsDone());
    // Looked up with false, so the check cannot itself create the office it is looking for.
    EXPECT_NE(g_World.FindKontor(other, kTown, false), nullptr);
}

TEST_F(TownCommandTest, DemolishingRemovesOnlyTheOfficesOwnBuilding) {
    CTown& town = g_Towns[kTown];
    CKontor& office = Office();
    ASSERT_EQ(town.StartBuilding(static_cast<uint8_t>(m_trader), 10, 10, 3, 32), 1);
    ASSERT_EQ(town.StartBuilding(255, 4, 14, BT_GABLED_HOUSE, 32), 1);
    // The index is kept now because demolishing empties the office's chain, and the freed record
    // is checked by index below.
    const uint16_t lodge = office.m_firstProductionLot;
    town.FinishAllConstructions();
    office.m_productionBuildings = 7;  // stale: a recount puts it right

    // The town's house is not the office's: the office only recounts.
    EXPECT_TRUE(Run(Cmd(CMD_DEMOLISH_BUILDING, kTown, m_trader, 4, 14)).IsDone());
    // The stale 7 becomes 1, the lodge alone. The command reports done although no building came
    // down.
    EXPECT_EQ(office.m_productionBuildings, 1);
    EXPECT_EQ(town.m_lots[town.m_publicList].type, BT_GABLED_HOUSE);

    // In a siege only buildings inside the wall come down.
    town.m_stateFlags |= TSF_SIEGE;
    // Clearing the 0x80 bit puts the anchor cell outside the wall. The bit is set again below
    // while the siege goes on, so the later success shows that a building inside may still be
    // demolished.
    town.m_lotMap.Cell(10, 10) &= 0x7F;
    EXPECT_FALSE(Run(Cmd(CMD_DEMOLISH_BUILDING, kTown, m_trader, 10, 10)).IsDone());
    town.m_lotMap.Cell(10, 10) |= 0x80;

    const float standing = g_World.GetTrader(m_trader)->m_standingA[kTown];
    EXPECT_TRUE(Run(Cmd(CMD_DEMOLISH_BUILDING, kTown, m_trader, 10, 10)).IsDone());
    EXPECT_EQ(office.m_firstProductionLot, 0xFFFF);
    EXPECT_EQ(office.m_productionBuildings, 0);
    EXPECT_EQ(town.m_lotFreeHead, lodge);
    EXPECT_EQ(town.m_lots[lodge].type, 255);
    EXPECT_TRUE(town.m_lotMap.IsSiteFreeFor(10, 10, 3, 32));
    // The standing may fall or stay the same, but demolishing must not raise it.
    EXPECT_LE(g_World.GetTrader(m_trader)->m_standingA[kTown], standing);
}

TEST_F(TownCommandTest, FoundingTakesShipsCargoThenTheTownsStock) {
    CTown& town = g_Towns[kTown];
    CTrader& trader = *g_World.GetTrader(m_trader);
    // Two ships in port: 15 loads of tiles and 30 loads of timber between them.
    uint16_t ships[2];
    // Cargo is in units, 2000 to a load. The tiles come to 15 whole loads and 700 odd units, 30700
    // in all.
    const int32_t tiles[2] = {10 * 2000, 5 * 2000 + 700}, timber[2] = {0, 30 * 2000};
    for (int i = 0; i < 2; ++i) {
        CShip* ship = g_Fleet.CreateShip(ships[i], kTown, NEW_SHIP_IN_PORT);
        ASSERT_NE(ship, nullptr);
        ship->m_owner = m_trader;
        ship->m_capacity = 100000;
        ship->m_cargo[GOOD_TILES] = tiles[i];
        ship->m_cargo[GOOD_TIMBER] = timber[i];
        // Each ship is put at the front of the owner's chain, so the second one created comes
        // first in it. Founding finds the ships by way of this chain, so the old head must be
        // saved before it is replaced.
        ship->m_nextOfOwner = trader.m_firstShip;
        trader.m_firstShip = ships[i];
    }
    BuildCostRecord costs;
    costs.type = BT_TRADING_OFFICE;
    costs.trader = m_trader;
    // The costs are worked out before founding, while ships and market still hold the goods, so
    // that the charge can be compared with them afterwards.
    town.GetBuildCosts(costs);
    const int32_t money = trader.m_money;
    const int32_t stockTiles = town.m_goods.m_stock[GOOD_TILES];
    const int32_t stockTimber = town.m_goods.m_stock[GOOD_TIMBER];
    CKontor* office = town.FoundKontor(m_trader);
    ASSERT_NE(office, nullptr);
    EXPECT_EQ(office, g_World.FindKontor(m_trader, kTown, false));
    // 50 loads of tiles: all 15 of the ships (the odd units too), 35 from the town; 20 loads of
    // timber from the second ship alone.
    EXPECT_EQ(g_Fleet.m_ships[ships[0]].m_cargo[GOOD_TILES] + g_Fleet.m_ships[ships[1]].m_cargo[GOOD_TILES],
              0);
    // The 700 odd units do not lessen the town's share: 50 - 15 = 35 loads, or 70000 units.
    EXPECT_EQ(town.m_goods.m_stock[GOOD_TILES], stockTiles - 35 * 2000);
    EXPECT_EQ(g_Fleet.m_ships[ships[1]].m_cargo[GOOD_TIMBER], 10 * 2000);
    EXPECT_EQ(town.m_goods.m_stock[GOOD_TIMBER], stockTimber);
    EXPECT_EQ(trader.m_money, money - costs.money);

    // Founding again returns the same office and charges nothing.
    const int32_t after = trader.m_money;
    const int32_t tilesAfter = town.m_goods.m_stock[GOOD_TILES];
    EXPECT_EQ(town.FoundKontor(m_trader), office);
    EXPECT_EQ(trader.m_money, after);
    EXPECT_EQ(town.m_goods.m_stock[GOOD_TILES], tilesAfter);
}

TEST_F(TownCommandTest, AnOfficeBeyondTheTradersMeansIsRefused) {
    CTown& town = g_Towns[kTown];
    CTrader& trader = *g_World.GetTrader(m_trader);
    // Less than the 13000 of building money alone, before any materials.
    trader.m_money = 1000;
    const int32_t stock = town.m_goods.m_stock[GOOD_TILES];
    EXPECT_FALSE(Run(Cmd(CMD_FOUND_KONTOR, m_trader, kTown)).IsDone());
    EXPECT_EQ(g_World.FindKontor(m_trader, kTown, false), nullptr);
    EXPECT_EQ(trader.m_money, 1000);
    // An unchanged stock shows that the refusal comes before materials are moved.
    EXPECT_EQ(town.m_goods.m_stock[GOOD_TILES], stock);
    // The town cannot sell the materials either.
    trader.m_money = 10000000;
    town.m_goods.m_stock[GOOD_TILES] = 0;
    EXPECT_FALSE(Run(Cmd(CMD_FOUND_KONTOR, m_trader, kTown)).IsDone());
    EXPECT_EQ(trader.m_money, 10000000);
}

TEST_F(TownCommandTest, HostsTownChanges) {
    CTown& town = g_Towns[kTown];
    // Loan-offer slots 0..5: the loan offers, then the deposit requests; 6 and 7 nothing.
    const TownLoanOffer loan = town.m_loanOffers[2], deposit = town.m_depositRequests[2];
    EXPECT_FALSE(Run(Cmd(CMD_SET_TOWN_LOAN_OFFER, 0x04030201, 0x1234, 0, kTown | 6u << 8)).IsDone());
    EXPECT_FALSE(Run(Cmd(CMD_SET_TOWN_LOAN_OFFER, 0x04030201, 0x1234, 0, kTown | 7u << 8)).IsDone());
    // Entry 2 of each table was copied and is compared with all three, which relies on the entries
    // starting out equal.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(town.m_loanOffers[i], loan);
        EXPECT_EQ(town.m_depositRequests[i], deposit);
    }
    // The low byte of the last parameter is the town and the next one the slot. Slot 4 is deposit
    // request 4 - 3 = 1, and 0x04030201 is read from its lowest byte up as 1, 2, 3, 4.
    EXPECT_TRUE(Run(Cmd(CMD_SET_TOWN_LOAN_OFFER, 0x04030201, 0x1234, 0, kTown | 4u << 8)).IsDone());
    EXPECT_EQ(town.m_depositRequests[1], (TownLoanOffer{{1, 2, 3}, 4, 0x1234}));

    // A traveller taken by a trader stays; one merely offered (255) is replaced.
    town.m_tavern.traveller = static_cast<uint8_t>(m_trader);
    town.m_tavern.travellerDestination = 3;
    EXPECT_FALSE(Run(Cmd(CMD_PLACE_TRAVELLER, kTown, 9, 5000, 77)).IsDone());
    EXPECT_EQ(town.m_tavern.travellerDestination, 3);
    town.m_tavern.traveller = 255;
    EXPECT_TRUE(Run(Cmd(CMD_PLACE_TRAVELLER, kTown, 9, 5000, 77)).IsDone());
    EXPECT_EQ(town.m_tavern.travellerDestination, 9);
    EXPECT_EQ(town.m_tavern.travellerDeadline, 5000u);
    EXPECT_EQ(town.m_tavern.travellerFare, 77);
    EXPECT_EQ(town.m_tavern.traveller, 255);

    // Ice for a tick already past does nothing; for a later one the harbour freezes until then.
    g_World.m_tick = 1000;
    // The end must lie after the current tick; an equal one is refused, with no flag set and no
    // event queued.
    EXPECT_FALSE(Run(Cmd(CMD_FREEZE_HARBOUR, kTown, 1000)).IsDone());
    EXPECT_EQ(town.m_stateFlags & TSF_ICE, 0u);
    EXPECT_EQ(g_EventQueue.m_head, kNone16);
    EXPECT_TRUE(Run(Cmd(CMD_FREEZE_HARBOUR, kTown, 1200)).IsDone());
    EXPECT_NE(town.m_stateFlags & TSF_ICE, 0u);
    const EventRecord* ice = g_EventQueue.GetRecord(g_EventQueue.m_head);
    ASSERT_NE(ice, nullptr);
    EXPECT_EQ(ice->m_due, 1200u);
    EXPECT_EQ(ice->m_type, EREIGNIS_EISFELDENDE);
    EXPECT_EQ(ice->U32(8), static_cast<uint32_t>(kTown));
}

// The mended limits: a production level above 100 and an informant value that names no row of
// the informants' table change nothing.
TEST_F(TownCommandTest, OutOfRangeLevelsAndInformantsChangeNothing) {
    CKontor& office = Office();
    // The business is linked to the office by hand, as the command looks it up by type among the
    // office's businesses.
    office.m_firstBusiness = g_World.AllocateBusiness();
    CBusiness& business = *g_World.GetBusiness(office.m_firstBusiness);
    business.m_type = 5;
    business.m_level = 0.5f;
    EXPECT_FALSE(Run(Cmd(CMD_SET_BUSINESS_LEVEL, m_trader, kTown, 5, 101)).IsDone());
    EXPECT_FLOAT_EQ(business.m_level, 0.5f);
    EXPECT_TRUE(Run(Cmd(CMD_SET_BUSINESS_LEVEL, m_trader, kTown, 5, 100)).IsDone());
    // Written as the same float product because 0.01f is not exact and EXPECT_EQ allows no
    // tolerance.
    EXPECT_EQ(business.m_level, 100 * 0.01f);
    // The office has no business of type 6, so there is nothing to set.
    EXPECT_FALSE(Run(Cmd(CMD_SET_BUSINESS_LEVEL, m_trader, kTown, 6, 30)).IsDone());

    // Pairs (town, value): 40 is ignored, 19 and 255 are taken, towns beyond the 20 skipped.
    g_Towns[1].m_tavern.informant = 3;
    g_Towns[2].m_tavern.informant = 3;
    g_Towns[4].m_tavern.informant = 3;
    // Each parameter carries two pairs, town in the lower byte and value in the higher. The first
    // gives town 1 the value 40 and town 2 the value 19; the second gives town 4 the value 255 and
    // names town 20. The 0xFFFFFFFF words name town 255 and are skipped. A skipped pair does not
    // make the command fail.
    EXPECT_TRUE(Run(Cmd(CMD_SET_TAVERN_GUESTS, 1 | 40u << 8 | 2u << 16 | 19u << 24,
                        4 | 255u << 8 | 20u << 16 | 5u << 24, 0xFFFFFFFF, 0xFFFFFFFF))
                    .IsDone());
    EXPECT_EQ(g_Towns[1].m_tavern.informant, 3);
    EXPECT_EQ(g_Towns[2].m_tavern.informant, 19);
    EXPECT_EQ(g_Towns[4].m_tavern.informant, 255);
}

TEST_F(TownCommandTest, WallStreetAndChurchOrdersReachTheirOperations) {
    EXPECT_TRUE(Run(Cmd(CMD_BUILD_WALL_STAGE, 1, kTown)).IsDone());
    EXPECT_TRUE(Run(Cmd(CMD_PLACE_BUILDING_ORDERS, m_trader, kTown, 2)).IsDone());
    EXPECT_TRUE(Run(Cmd(CMD_ORDER_TOWN_WORK, kTown, m_trader)).IsDone());
    // Trader and town share the first parameter, 16 bits each. The five amounts follow in 16-bit
    // halves, lower half first, so 1 to 5 must arrive in that order.
    EXPECT_TRUE(Run(Cmd(CMD_FEED_THE_POOR, m_trader | kTown << 16, 1 | 2u << 16, 3 | 4u << 16, 5)).IsDone());
    EXPECT_TRUE(Run(Cmd(CMD_PAY_CHURCH_STAGE, m_trader, kTown, 900)).IsDone());
    EXPECT_TRUE(Run(Cmd(CMD_DONATE_TO_CHURCH, m_trader, kTown, 300)).IsDone());
    // These four take the town as their second parameter; the two orders below carry it elsewhere
    // and are tried separately.
    for (uint32_t type :
         {CMD_BUILD_WALL_STAGE, CMD_PLACE_BUILDING_ORDERS, CMD_PAY_CHURCH_STAGE, CMD_DONATE_TO_CHURCH})
        EXPECT_FALSE(Run(Cmd(type, m_trader, 20)).IsDone()) << type;
    EXPECT_FALSE(Run(Cmd(CMD_ORDER_TOWN_WORK, 20, m_trader)).IsDone());
    EXPECT_FALSE(Run(Cmd(CMD_FEED_THE_POOR, m_trader | 20u << 16)).IsDone());

    // Exactly six calls: the orders for town 20 never reached an operation.
    ASSERT_EQ(g_calls.size(), 6u);
    const char* what[] = {"wall stage", "wall parts", "paving", "feeding", "church stage", "donation"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(g_calls[i].what, what[i]);
        EXPECT_EQ(g_calls[i].a, static_cast<uint32_t>(kTown)) << what[i];
    }
    EXPECT_EQ(g_calls[0].b, 1u);
    EXPECT_EQ(g_calls[1].b, m_trader);
    EXPECT_EQ(g_calls[1].c, 2u);
    EXPECT_EQ(g_calls[2].b, m_trader);
    EXPECT_EQ(g_calls[3].b, m_trader);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(g_calls[3].amounts[k], k + 1);
    EXPECT_EQ(g_calls[4].c, 900u);
    EXPECT_EQ(g_calls[5].c, 300u);
}

// Who may give the order: a client (slot 1) playing the trader m_trader.
TEST_F(TownCommandTest, PeerRules) {
    const uint16_t other = static_cast<uint16_t>(m_trader - 1);
    // Another trader is mayor while the table runs, so each order that needs the office must be
    // denied to the client.
    g_Towns[kTown].m_council.m_mayor = static_cast<uint8_t>(other);
    // Takes the command by value and stamps the copy, then only asks for permission. Nothing is
    // run, so the lot table is still empty for the last check.
    auto fromClient = [&](GameCommand cmd) {
        StampCommand(cmd, 1, m_trader);
        return PeerMayRun(cmd);
    };
    struct Case {
        const char* what;
        GameCommand cmd;
        bool allowed;
    };
    const Case cases[] = {
        {"own house", Build(CMD_BUILD_BUILDING, m_trader, 5, 5, BT_GABLED_HOUSE), true},
        {"house in another's name", Build(CMD_BUILD_BUILDING, other, 5, 5, BT_GABLED_HOUSE), false},
        {"the town's order", Build(CMD_BUILD_BUILDING, 255, 5, 5, BT_GABLED_HOUSE), false},
        {"wall stage not as mayor", Build(CMD_BUILD_BY_CODE, m_trader, 5, 5, 46), false},
        {"tower not as mayor", Build(CMD_BUILD_BUILDING, m_trader, 5, 5, BT_PORT_TOWER), false},
        {"office by code", Build(CMD_BUILD_BY_CODE, m_trader, 0, 0, 44), true},
        {"arsenal not as mayor", Cmd(CMD_ARSENAL_RECRUIT, 0, kTown), false},
        {"wall order not as mayor", Cmd(CMD_BUILD_WALL_STAGE, 0, kTown), false},
        {"demolish own", Cmd(CMD_DEMOLISH_BUILDING, kTown, m_trader, 1, 1), true},
        {"demolish another's", Cmd(CMD_DEMOLISH_BUILDING, kTown, other, 1, 1), false},
        {"found for another", Cmd(CMD_FOUND_KONTOR, other, kTown), false},
        {"business level", Cmd(CMD_SET_BUSINESS_LEVEL, m_trader, kTown, 5, 50), true},
        {"informants", Cmd(CMD_SET_TAVERN_GUESTS, 0), false},
        {"traveller", Cmd(CMD_PLACE_TRAVELLER, kTown, 1, 9, 9), false},
        {"loan offer", Cmd(CMD_SET_TOWN_LOAN_OFFER, 0, 0, 0, kTown), false},
        {"ice", Cmd(CMD_FREEZE_HARBOUR, kTown, 99999), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fromClient(c.cmd), c.allowed) << c.what;

    // As the mayor, the client orders the arsenal, wall stages and towers, and pays wall parts.
    g_Towns[kTown].m_council.m_mayor = static_cast<uint8_t>(m_trader);
    EXPECT_TRUE(fromClient(Cmd(CMD_ARSENAL_RECRUIT, 0, kTown)));
    EXPECT_TRUE(fromClient(Cmd(CMD_ARSENAL_DISMISS, 0, kTown)));
    EXPECT_TRUE(fromClient(Build(CMD_BUILD_BY_CODE, m_trader, 5, 5, 46)));
    EXPECT_TRUE(fromClient(Build(CMD_BUILD_BUILDING, m_trader, 5, 5, BT_PORT_TOWER)));
    EXPECT_TRUE(fromClient(Cmd(CMD_PLACE_BUILDING_ORDERS, m_trader, kTown)));
    // Being mayor does not let the client spend in another trader's name.
    EXPECT_FALSE(fromClient(Cmd(CMD_PLACE_BUILDING_ORDERS, other, kTown)));

    // A refused command changes nothing: the house in another's name is not built.
    GameCommand cmd = Build(CMD_BUILD_BUILDING, other, 5, 5, BT_GABLED_HOUSE);
    StampCommand(cmd, 1, m_trader);
    // ExecuteCommand applies the peer rules itself, so a stamped command is refused here without a
    // prior call to PeerMayRun.
    EXPECT_FALSE(ExecuteCommand(cmd).IsDone());
    EXPECT_EQ(g_Towns[kTown].GetLotCapacity(), 0);
}

}  // namespace
