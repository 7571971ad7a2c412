// The shipyard's operations and commands: ordering, building and cancelling new ships,
// extensions, repair orders, sales between traders, and who may give the shipyard commands.
#include "ShipyardFixture.h"
#include "common/MessageSink.h"
#include "fleet/FleetRules.h"

namespace {

// Records the ships the harbour hears of as back in port.
struct PortEars : IHarbourTrafficView {
    // Reports are kept in the order they arrive, repeats included, so comparing the whole list
    // also shows that no ship was announced twice.
    std::vector<uint16_t> inPort;
    void OnShipInPort(uint16_t ship) override { inPort.push_back(ship); }
};

// Work goes only to the head of the yard's construction list. The snaikka needs 42,000 points (15
// loads x 2,800) and gets 40,000, then 5,000. The 3,000 left over do not pass to the crayer, which
// stands at exactly 100 after the next 100 points.
TEST_F(ShipyardTest, ConstructionLaunchesTheFirstShipOnTheStocks) {
    Stocked(kPlayer, 100);
    const uint16_t first = Order(kPlayer, SHIP_SNAIKKA), second = Order(kPlayer, SHIP_CRAYER);
    ASSERT_NE(second, kNone16);
    EXPECT_EQ(Ship(first).m_state, kShipStateUnderConstruction);
    EXPECT_EQ(Ship(first).m_hull, 0);
    EXPECT_STREQ(Ship(first).m_name, "snaikka");
    // A new ship goes to the front of its owner's chain but to the back of the yard's construction
    // list, so the two lists run in opposite order.
    EXPECT_EQ(OwnerChain(kPlayer).front(), second);
    PortEars ears;
    Views().harbourTraffic = &ears;
    // Read after both orders, so the rise by one checked below comes from the launch alone.
    const uint16_t built = Trader(kPlayer).m_word;

    g_Fleet.AdvanceShipConstruction(kTown, 40000);  // 42,000 needed
    EXPECT_EQ(Ship(first).m_hull, 40000);
    EXPECT_EQ(Ship(second).m_hull, 0);
    EXPECT_TRUE(ears.inPort.empty());
    g_Fleet.AdvanceShipConstruction(kTown, 5000);

    const CShip& s = Ship(first);
    EXPECT_EQ(s.m_hull, s.m_maxHull);
    EXPECT_EQ(s.m_state, 5);
    EXPECT_EQ(s.m_readiness, 0x400);
    EXPECT_EQ(s.m_lastDecisionTick, g_World.GetTick());
    EXPECT_EQ(Chain(Yard().m_shipyard.constructionList), std::vector<uint16_t>{second});
    EXPECT_EQ(g_Fleet.m_portListHead, first);
    // The week's count takes in all the work handed to the yard, 40,000 + 5,000, with the 3,000
    // points the snaikka had no use for.
    EXPECT_EQ(Yard().m_shipyard.weekWork, 45000u);
    EXPECT_EQ(Trader(kPlayer).m_word, static_cast<uint16_t>(built + 1));
    ASSERT_NE(NewestLetter(kPlayer), nullptr);
    EXPECT_EQ(NewestLetter(kPlayer)->m_kind, 0);
    EXPECT_EQ(NewestLetter(kPlayer)->GetPayloadU16(0), first);
    EXPECT_EQ(ears.inPort, std::vector<uint16_t>{first});

    // The next day's work goes to the crayer.
    g_Fleet.AdvanceShipConstruction(kTown, 100);
    EXPECT_EQ(Ship(second).m_hull, 100);
}

// OrderShip's third argument waives the check for money but not the payment: starting from 0, the
// trader ends below zero by the full price. The office is stocked first so that missing materials
// cannot be what refuses the order without the flag.
TEST_F(ShipyardTest, ComputerOrderWithTheFreeFlagIsChargedAllTheSame) {
    Stocked(kComputer, 100);
    Trader(kComputer).m_money = 0;
    EXPECT_FALSE(Yard().OrderShip(kComputer, SHIP_CRAYER, false));  // the money check
    ASSERT_TRUE(Yard().OrderShip(kComputer, SHIP_CRAYER, true));
    const uint16_t ship = Chain(Yard().m_shipyard.constructionList).back();
    EXPECT_EQ(Ship(ship).m_owner, kComputer);
    EXPECT_EQ(Ship(ship).m_homeTown, Trader(kComputer).m_homeTown);
    // While a ship is on the stocks, m_plannedArrival holds the price paid for it. A cancellation
    // works out its refund from the same field.
    EXPECT_EQ(Trader(kComputer).m_money, -Ship(ship).m_plannedArrival);  // charged all the same
}

// CancelShipOrder judges by the hull. At 0 points the ship is removed and nine tenths of its price
// come back. Once a single point of work is done there is no refund and the ship stays on the
// stocks, although the call still answers true.
TEST_F(ShipyardTest, CancelledOrderRefundsNineTenthsOnlyBeforeWorkBegan) {
    Stocked(kPlayer, 100);
    const uint16_t fresh = Order(kPlayer, SHIP_SNAIKKA), begun = Order(kPlayer, SHIP_SNAIKKA);
    // The price is set by hand to a round figure, so the refund is 10,000 x 9 / 10 = 9,000.
    Ship(fresh).m_plannedArrival = 10000;
    Ship(begun).m_plannedArrival = 10000;
    Ship(begun).m_hull = 1;
    const int32_t money = Trader(kPlayer).m_money;
    const int32_t spent = Trader(kPlayer).m_accounts[ACC_SHIPYARD];

    // Only the owner cancels.
    EXPECT_FALSE(Yard().CancelShipOrder(kRival, fresh));
    // The owner must also ask in the town whose yard is building the ship.
    EXPECT_FALSE(g_Towns[kOtherTown].CancelShipOrder(kPlayer, fresh));

    ASSERT_TRUE(Yard().CancelShipOrder(kPlayer, fresh));
    EXPECT_EQ(Trader(kPlayer).m_money, money + 9000);
    // The account counts spending as a positive sum, so a refund lowers it.
    EXPECT_EQ(Trader(kPlayer).m_accounts[ACC_SHIPYARD], spent - 9000);
    EXPECT_EQ(g_Fleet.GetLiveShip(fresh), nullptr);
    EXPECT_EQ(NewestLetter(kPlayer)->m_kind, 20);
    EXPECT_EQ(static_cast<int32_t>(NewestLetter(kPlayer)->GetPayloadU32(0)), 9000);

    ASSERT_TRUE(Yard().CancelShipOrder(kPlayer, begun));
    EXPECT_EQ(Trader(kPlayer).m_money, money + 9000);
    EXPECT_EQ(Chain(Yard().m_shipyard.constructionList), std::vector<uint16_t>{begun});
    // For work already begun the letter carries -1 in place of a sum. The payload is read as
    // unsigned, and the cast brings the sign back.
    EXPECT_EQ(static_cast<int32_t>(NewestLetter(kPlayer)->GetPayloadU32(0)), -1);
}

// Level 2 is the highest, so asking for two levels from level 1 gives one. Its 3 loads of timber
// come from the office and from another docked ship of the owner: the office's 4,500 units yield 2
// whole loads and keep 500, and the carrier gives its 2,000.
TEST_F(ShipyardTest, ExtensionByTwoLevelsFromLevelOneTakesGoodsInWholeUnits) {
    SetWorkers(kTown, 7);
    CKontor& office = Stocked(kPlayer, 100);
    office.m_goods.m_stock[GOOD_TIMBER] = 4500;  // 2 whole loads of the 3 needed
    const uint16_t carrier = Docked(kPlayer, kTown);
    Ship(carrier).m_cargo[GOOD_TIMBER] = 2000;
    Ship(carrier).UpdateLoad();
    const uint16_t ship = Docked(kPlayer, kTown);  // a crayer
    Ship(ship).m_level = 1;
    // The 1,000 missing points add a repair to the price, so rec.money covers both the extension
    // and the mending.
    Ship(ship).m_hull = 9000;
    ShipExtensionCostRecord rec;
    ASSERT_TRUE(Yard().GetShipUpgradeCosts(rec, ship, 2));
    EXPECT_EQ(rec.available[0], 3);
    const int32_t money = Trader(kPlayer).m_money;
    // The player's own goods cover the whole need, so the town's stock must come out unchanged.
    const int32_t townTimber = Stock(kTown, GOOD_TIMBER);

    ASSERT_TRUE(g_Fleet.StartShipRepair(ship, 2));
    const CShip& s = Ship(ship);
    EXPECT_EQ(s.m_level, 2);
    EXPECT_EQ(s.m_state, 7);
    // Each of the 5 work units takes one load of 2,000 off the cargo space and adds 2,800 points
    // to the maximum hull: capacity falls from 20,000 to 10,000, and the hull limit rises from
    // 10,000 to 24,000.
    EXPECT_EQ(s.m_capacity, (10 - 5) * 2000);
    EXPECT_EQ(s.m_maxHull, 10000 + 5 * 2800);
    EXPECT_EQ(Yard().m_shipyard.repairList, ship);
    EXPECT_FALSE(InPortList(ship));
    EXPECT_EQ(Trader(kPlayer).m_money, money - rec.money);
    EXPECT_EQ(office.m_goods.m_stock[GOOD_TIMBER], 500);
    EXPECT_EQ(Ship(carrier).m_cargo[GOOD_TIMBER], 0);
    EXPECT_EQ(Stock(kTown, GOOD_TIMBER), townTimber);

    // At level 2 no further extension starts.
    EXPECT_FALSE(g_Fleet.StartShipRepair(ship, 1));
}

// A computer trader's repair starts even if it drives the money below zero, and a ship without a
// trader is mended with nobody to charge. A human needs both the money and some damage. Every ship
// is docked in state 1, so a start (4) and a human's refusal (0) both show as a change.
TEST_F(ShipyardTest, RepairOrdersByOwnerKind) {
    struct Case {
        const char* what;
        uint8_t owner;
        int32_t money;
        int32_t hull;  // of 10,000
        bool starts;
        // The kind of letter the human player must get: 1 when the repair starts, 2 when it is
        // refused.
        int letter;  // -1 none
        uint16_t state;
    } const cases[] = {
        {"computer", kComputer, 0, 4000, true, -1, 4},
        {"human with money", kPlayer, 100000, 4000, true, 1, 4},
        {"human without money", kPlayer, 10, 4000, false, 2, 0},
        {"nothing to mend", kPlayer, 100000, 10000, false, 2, 0},
        {"no trader", kNone8, 0, 4000, true, -1, 4},
    };
    for (const Case& c : cases) {
        const uint16_t ship = Docked(c.owner, kTown, 1);
        Ship(ship).m_hull = c.hull;
        // Asked before the order is given, because both the trader's money and the sum in the
        // letter are checked against it.
        const int32_t cost = Yard().GetRepairCost(ship);
        // TraderOf gives null for the ownerless ship, which has no money to set here and none to
        // check later.
        if (CTrader* t = TraderOf(c.owner))
            t->m_money = c.money;
        // Letters are chained newest first, so a new one shows as a changed head of the player's
        // chain. The computer's and the ownerless ship's repairs must leave that head alone.
        const uint16_t letterBefore = Trader(kPlayer).m_firstLetter;
        EXPECT_EQ(Yard().RepairShip(ship), c.starts) << c.what;
        EXPECT_EQ(Ship(ship).m_state, c.state) << c.what;
        if (CTrader* t = TraderOf(c.owner)) {
            EXPECT_EQ(t->m_money, c.starts ? c.money - cost : c.money) << c.what;
        }
        if (c.letter < 0) {
            EXPECT_EQ(Trader(kPlayer).m_firstLetter, letterBefore) << c.what;
            continue;
        }
        ASSERT_NE(Trader(kPlayer).m_firstLetter, letterBefore) << c.what;
        EXPECT_EQ(NewestLetter(kPlayer)->m_kind, c.letter) << c.what;
        // A ship with a full hull is reported with a cost of 0. A player too poor to pay is still
        // told the full cost, though nothing was taken.
        const uint32_t charged = c.hull == 10000 ? 0u : static_cast<uint32_t>(cost);
        EXPECT_EQ(NewestLetter(kPlayer)->GetPayloadU32(4), charged) << c.what;
    }

    // A ship without maximum hull is never sent.
    const uint16_t bare = Docked(kComputer, kTown, 1);
    // With no maximum hull there is no damage to measure. The owner is a computer, so lack of
    // money cannot explain the refusal, and the state stays at 1 instead of falling to 0 as it
    // does for a refused human.
    Ship(bare).m_maxHull = 0;
    Ship(bare).m_hull = 0;
    EXPECT_FALSE(Yard().RepairShip(bare));
    EXPECT_EQ(Ship(bare).m_state, 1);
}

TEST_F(ShipyardTest, SaleBetweenTradersMovesTheShipAndTheMoney) {
    const uint16_t ship = Docked(kPlayer, kOtherTown);
    // A second ship stays with the seller, which shows that taking one ship out of the owner's
    // chain leaves the rest linked.
    const uint16_t kept = Docked(kPlayer, kOtherTown);
    Ship(ship).m_flags = SHIP_AUTO_ROUTE;
    // The buyer's home differs from the town of the sale, so the check can tell the ship's new
    // home town (the buyer's) from its current town (the one passed in).
    Trader(kRival).m_homeTown = kOtherTown;
    const int32_t seller = Trader(kPlayer).m_money, buyer = Trader(kRival).m_money;

    // What the seller receives and what the buyer pays are separate amounts: of the 6,000 paid
    // here, 1,000 reaches neither trader.
    ASSERT_TRUE(g_Fleet.ChangeShipOwner(ship, kRival, 5000, 6000, kTown));
    EXPECT_EQ(Trader(kPlayer).m_money, seller + 5000);
    EXPECT_EQ(Trader(kRival).m_money, buyer - 6000);
    EXPECT_EQ(OwnerChain(kPlayer), std::vector<uint16_t>{kept});
    EXPECT_EQ(OwnerChain(kRival), std::vector<uint16_t>{ship});
    const CShip& s = Ship(ship);
    EXPECT_EQ(s.m_owner, kRival);
    EXPECT_EQ(s.m_formerOwner, kPlayer);
    EXPECT_EQ(s.m_currentTown, kTown);
    EXPECT_EQ(s.m_finalDest, kTown);
    EXPECT_EQ(s.m_flags, 0);
    EXPECT_EQ(s.m_homeTown, kOtherTown);
    // The three bits 0x0400, 0x0020 and 0x0008 must all be set; other bits may be set as well.
    EXPECT_EQ(s.m_changeFlags & 0x0428, 0x0428);

    // A new owner that is neither a trader nor the pirates (255) changes nothing.
    EXPECT_FALSE(g_Fleet.ChangeShipOwner(kept, kNone8 - 1, 0, 0, kTown));
    EXPECT_EQ(Ship(kept).m_owner, kPlayer);

    // Ships with and without captains, by kind of owner.
    int32_t withCaptain[2], total[2];
    // Index 0 counts the ships of human traders, index 1 those of computer traders. The sold ship
    // gets the only captain, so the humans have 1 of 2 (the rival's and the one the player kept)
    // and the computer 0 of 1.
    Ship(ship).m_captain = g_Fleet.CreateCaptain(1);
    Docked(kComputer, kTown);
    g_Fleet.CountShipsWithCaptain(withCaptain, total);
    EXPECT_EQ(total[0], 2);
    EXPECT_EQ(withCaptain[0], 1);
    EXPECT_EQ(total[1], 1);
    EXPECT_EQ(withCaptain[1], 0);
}

// The cases run in order on one world, so each finds what the earlier ones left. In a convoy only
// the leader's ship accepts a repair command, and it then sends the whole convoy to the yard.
TEST_F(ShipyardTest, ShipyardCommandsThroughTheExecutor) {
    Stocked(kPlayer, 100);
    const uint16_t damaged = Docked(kPlayer, kTown);
    Ship(damaged).m_hull = 5000;
    const uint16_t atSea = Docked(kPlayer, kTown, kShipStateAtSea);
    const uint16_t upgraded = Docked(kPlayer, kTown);
    const uint16_t a = AddShip(kPlayer, kTown), b = AddShip(kPlayer, kTown);
    Ship(a).m_hull = 4000;
    const uint16_t convoy = AddConvoy(kPlayer, kTown, {a, b});
    // Taken before any command runs, while the convoy is still damaged. It serves as a lower bound
    // for the total spent.
    const int32_t convoyCost = Yard().GetRepairCostOfGroup(a);
    const uint16_t led = AddShip(kPlayer, kTown), member = AddShip(kPlayer, kTown);
    Ship(led).m_hull = 1000;
    const uint16_t ledConvoy = AddConvoy(kPlayer, kTown, {led, member});

    struct Case {
        const char* what;
        GameCommand cmd;
        CommandResult expected;
    } const cases[] = {
        {"repair", GameCommand(CMD_REPAIR_SHIP, damaged), kDone},
        {"repair at sea", GameCommand(CMD_REPAIR_SHIP, atSea), Refuse(CommandRefusal::NotAllowed)},
        {"repair of a convoy member", GameCommand(CMD_REPAIR_SHIP, member),
         Refuse(CommandRefusal::NotAllowed)},
        {"repair by a convoy's leader", GameCommand(CMD_REPAIR_SHIP, led), kDone},
        {"extension", GameCommand(CMD_SHIPYARD_REPAIR, upgraded, 1), kDone},
        {"extension of no levels", GameCommand(CMD_SHIPYARD_REPAIR, damaged, 0),
         Refuse(CommandRefusal::NotAllowed)},
        {"convoy repair", GameCommand(CMD_REPAIR_CONVOY, convoy), kDone},
        {"order", GameCommand(CMD_ORDER_SHIP, SHIP_COG, kPlayer, kTown, 0), kDone},
        {"order in town 20", GameCommand(CMD_ORDER_SHIP, SHIP_COG, kPlayer, 20, 0),
         Refuse(CommandRefusal::BadParameter)},
        {"order of class 4", GameCommand(CMD_ORDER_SHIP, 4, kPlayer, kTown, 0),
         Refuse(CommandRefusal::BadParameter)},
    };
    const int32_t money = Trader(kPlayer).m_money;
    for (const Case& c : cases) {
        // The table is const, so each command is copied before it is handed to the executor.
        GameCommand cmd = c.cmd;
        EXPECT_EQ(ExecuteCommand(cmd), c.expected) << c.what;
    }
    EXPECT_EQ(Ship(damaged).m_state, 4);
    EXPECT_EQ(Ship(upgraded).m_level, 1);
    EXPECT_EQ(Convoy(convoy).m_state, 4);
    EXPECT_EQ(Convoy(ledConvoy).m_state, 4);
    // The comparison is strict because the single repairs, the extension and the cog are paid from
    // the same money as the convoy.
    EXPECT_LT(Trader(kPlayer).m_money, money - convoyCost);
    // The two bad orders put nothing on the stocks, so the last ship in the list is the cog from
    // the one order that went through.
    const uint16_t cog = Chain(Yard().m_shipyard.constructionList).back();
    EXPECT_EQ(Ship(cog).m_class, SHIP_COG);

    GameCommand cancel(CMD_CANCEL_SHIP_ORDER, kPlayer, kTown, cog);
    EXPECT_EQ(ExecuteCommand(cancel), kDone);
    EXPECT_EQ(g_Fleet.GetLiveShip(cog), nullptr);
    // The same command a second time finds no such order, since the first one removed the ship.
    GameCommand again = cancel;
    EXPECT_EQ(ExecuteCommand(again), Refuse(CommandRefusal::NotAllowed));
}

// PeerMayRun is only asked here and nothing is executed. It decides by whose ship, convoy or order
// the command names, not by whether the command would succeed: cancelling "own" is allowed
// although that ship lies in port and was never on order.
TEST_F(ShipyardTest, PeerRulesOfTheShipyardCommands) {
    constexpr uint32_t kClient = 3;
    Stocked(kPlayer, 100);
    const uint16_t own = Docked(kPlayer, kTown), rivals = Docked(kRival, kTown);
    const uint16_t ownConvoy = AddConvoy(kPlayer, kTown, {AddShip(kPlayer, kTown)});
    const uint16_t rivalConvoy = AddConvoy(kRival, kTown, {AddShip(kRival, kTown)});
    struct Case {
        const char* what;
        GameCommand cmd;
        bool runs;
    } const cases[] = {
        {"repair own ship", GameCommand(CMD_REPAIR_SHIP, own), true},
        {"repair another's ship", GameCommand(CMD_REPAIR_SHIP, rivals), false},
        {"extend own ship", GameCommand(CMD_SHIPYARD_REPAIR, own, 1), true},
        {"extend another's ship", GameCommand(CMD_SHIPYARD_REPAIR, rivals, 1), false},
        {"repair own convoy", GameCommand(CMD_REPAIR_CONVOY, ownConvoy), true},
        {"repair another's convoy", GameCommand(CMD_REPAIR_CONVOY, rivalConvoy), false},
        {"order for oneself", GameCommand(CMD_ORDER_SHIP, SHIP_COG, kPlayer, kTown, 0), true},
        {"order for another", GameCommand(CMD_ORDER_SHIP, SHIP_COG, kRival, kTown, 0), false},
        {"order without paying", GameCommand(CMD_ORDER_SHIP, SHIP_COG, kPlayer, kTown, 1), false},
        {"cancel own order", GameCommand(CMD_CANCEL_SHIP_ORDER, kPlayer, kTown, own), true},
        {"cancel another's order", GameCommand(CMD_CANCEL_SHIP_ORDER, kRival, kTown, rivals), false},
    };
    for (const Case& c : cases) {
        GameCommand cmd = c.cmd;
        // The stamp ties the command to a client and its player. Ownership is judged against that
        // player, so the same ship number can be allowed or refused depending on the sender.
        StampCommand(cmd, kClient, kPlayer);
        EXPECT_EQ(PeerMayRun(cmd), c.runs) << c.what;
    }

    // A client's order with the free flag changes nothing, even for a player without money;
    // the host's own (the computer's planner) goes through.
    const MessageReceiver before = SetMessageReceiver([](const std::string&) {});
    Trader(kPlayer).m_money = 0;
    // Taken after the money is set to 0, so a different digest could come only from the refused
    // command.
    const uint64_t start = Digest();
    GameCommand free(CMD_ORDER_SHIP, SHIP_COG, kPlayer, kTown, 1);
    StampCommand(free, kClient, kPlayer);
    EXPECT_EQ(ExecuteCommand(free), Refuse(CommandRefusal::NotAllowed));
    EXPECT_EQ(Digest(), start);
    // Left without a client's stamp, this counts as the host's own command, and there the free
    // flag is accepted.
    GameCommand host(CMD_ORDER_SHIP, SHIP_COG, kComputer, kTown, 1);
    Stocked(kComputer, 100);
    EXPECT_EQ(ExecuteCommand(host), kDone);
    // The receiver is shared by the whole program, so the earlier one is put back for the tests
    // that follow.
    SetMessageReceiver(before);
}

}  // namespace
