// Commands from a peer can carry anything: every command below names something that does not
// exist, is out of range, or lies elsewhere, and must leave the world exactly as it was.
#include <string>
#include <vector>

#include "CommandFixture.h"

namespace {

// Builds a small world of ships, convoys, offices and event records, several of them differing
// from a usable one in a single respect, then runs commands on it that must be refused. SetUp
// makes the records and keeps their indices in the fixture's members, and the tests put those
// indices into command parameters. ChangeNothing runs its table on one shared world and compares a
// digest of the state before and after each command. That proves little if the digest overlooks a
// record, so DigestSeesEachKindOfRecord edits six kinds of record in turn and expects a new digest
// each time.
class InvalidCommandTest : public CommandTest {
protected:
    // The base set-up has to run first, since the records below are added to the world it
    // prepares. The valid parts matter as much as the broken ones: a refusal tells something about
    // one check only if the rest of the command would have passed.
    void SetUp() override {
        CommandTest::SetUp();
        ship = AddShip(kPlayer, kTown, 100000, SHIP_COG);
        Ship(ship).m_level = 1;
        Ship(ship).InitWeaponSlots();
        // One weapon takes two neighbouring slots here: slot 4 holds its value and slot 5 the
        // marker for the second half. Write both together, or the pair is no longer consistent.
        Ship(ship).m_weaponSlots[4] = 2;
        Ship(ship).m_weaponSlots[5] = kSlotHeavySecondHalf;
        // With 30 men of whom 5 are armed, and 50 swords in the cargo, the sword commands have
        // both men and weapons to work on. A count of 0 or below is then the thing left to refuse.
        Ship(ship).m_crew = 30;
        Ship(ship).m_armedCrew = 5;
        Ship(ship).AddCargo(GOOD_WINE, 4000, 4000);
        Ship(ship).AddCargo(GOOD_SWORD, 50, 500);
        // Same owner and same good as the first ship, but in the other town. It carries wine so
        // that a sale from it in kTown fails on the place and not on an empty hold.
        away = AddShip(kPlayer, kOtherTown);
        Ship(away).AddCargo(GOOD_WINE, 2000, 2000);
        // Owner 255 stands for no trader. The ship lies in kTown with wine aboard, so ownership is
        // the one thing that bars a trade.
        pirate = AddShip(255, kTown);
        Ship(pirate).AddCargo(GOOD_WINE, 2000, 2000);
        // Town 255 means the ship is in no town. The matching sale also passes 255 as its town, so
        // ship and command agree, and comparing the two is not enough to refuse it.
        atSea = AddShip(kPlayer, 255);
        Ship(atSea).AddCargo(GOOD_WINE, 2000, 2000);
        rivalShip = AddShip(kRival, kTown);
        // The rival's ship has armed men to give away, so a transfer from it to the player's ship
        // in the same town has to fail on the differing owners.
        Ship(rivalShip).m_armedCrew = 5;
        leaving = AddShip(kPlayer, kTown);
        // The ship's town is still kTown, but state 4 does not count as lying in port. Handlers
        // that look at the town alone would accept it.
        Ship(leaving).m_state = 4;
        Ship(leaving).AddCargo(GOOD_WINE, 2000, 2000);
        freeEntry = g_Fleet.TakeShipEntry();  // handed out but never set up: still free
        // Town, owner and cargo are filled in by hand so that the entry looks like a laden ship of
        // the player. A handler has to ask whether the entry is in use, because the other fields
        // raise no doubt.
        Ship(freeEntry).m_currentTown = kTown;
        Ship(freeEntry).m_owner = kPlayer;
        Ship(freeEntry).m_cargo[GOOD_WINE] = 2000;

        leader = AddShip(kPlayer, kTown, 100000, SHIP_COG);
        Ship(leader).InitWeaponSlots();
        // The leader carries a two-slot weapon as well, in slots 8 and 9, so the weapon command on
        // the escorted convoy's leader has something it could move.
        Ship(leader).m_weaponSlots[8] = 2;
        Ship(leader).m_weaponSlots[9] = kSlotHeavySecondHalf;
        const uint16_t follower = AddShip(kPlayer, kTown);
        escorted = AddConvoy(kPlayer, kTown, {leader, follower});
        Convoy(escorted).m_flags = 0;  // an escorted convoy that others may join
        // A convoy with wine aboard in the other town. It serves the cases where the command names
        // the wrong town, where the trader is 255, and where the player has no office at the
        // place.
        const uint16_t farShip = AddShip(kPlayer, kOtherTown);
        Ship(farShip).AddCargo(GOOD_WINE, 2000, 2000);
        farConvoy = AddConvoy(kPlayer, kOtherTown, {farShip});
        // Taken from the pool but not filled in, like the free ship entry above, so the index is
        // within range while the convoy does not exist.
        freeConvoy = g_Fleet.TakeConvoyEntry();

        CKontor& office = AddKontor(kPlayer, kTown);
        office.m_goods.m_stock[GOOD_WINE] = 6000;
        office.m_goods.m_shipWeapons[0] = 3;
        office.m_goods.m_shipWeapons[2] = 2;
        // The autotrade command names an office by its index in the pool, not by trader and town,
        // so the index is looked up from the record.
        kontorIndex = g_World.GetKontorIndex(&office);
        // The rival's office is in the other town only. The player thus has none in kOtherTown and
        // the rival none in kTown, and a lookup that ignored the owner would wrongly find one in
        // the "no office" cases.
        AddKontor(kRival, kOtherTown);

        // Both towns get ample wine and swords, so trades are not refused for lack of stock. Fish
        // is left out on purpose of the test: the "town has none" purchase needs it to be missing.
        for (uint8_t t : {kTown, kOtherTown}) {
            Stock(t, GOOD_WINE) = 30000;
            Stock(t, GOOD_SWORD) = 200;
            for (int k = 0; k < kShipWeaponKinds; ++k) {
                // Ten of each kind is the figure behind the "more than the town has" case, which
                // asks for 11.
                g_Towns[t].m_goods.m_shipWeapons[k] = 10;
                g_Towns[t].m_smithProgress[k] = 5000;
            }
        }
        g_Towns[kTown].m_tavern.surplusBuyer = kPlayer;

        // The setters write the order's fields at fixed byte offsets: town at 8, good at 9, units
        // at 16 and trader at 22. These must match what the delivery handler reads, or the cases
        // below would be refused for the wrong reason.
        EventRecord* order = g_EventQueue.Schedule(5000);
        order->m_type = EREIGNIS_LIEFERUNG;
        order->SetU8(8, kTown);
        order->SetU8(9, GOOD_WINE);
        order->SetU16(16, 10);
        order->SetU16(18, 10);
        order->SetU16(20, 300);
        order->SetU8(22, kPlayer);
        // Commands and the tavern refer to a record by its index in the queue, so the index is
        // kept and not the pointer.
        deliveryOrder = g_EventQueue.IndexOf(order);
        // Carries the same town, good, units and trader as the real order but another type. A
        // handler that trusted the fields without looking at the type would deliver against it.
        EventRecord* other = g_EventQueue.Schedule(6000);
        other->m_type = 3;
        other->SetU8(8, kTown);
        other->SetU8(9, GOOD_WINE);
        other->SetU16(16, 10);
        other->SetU8(22, kPlayer);
        otherRecord = g_EventQueue.IndexOf(other);
        // Links the order to the tavern of its town, so the order can be reached from the town's
        // own record too.
        g_Towns[kTown].m_tavern.deliveryOrders[0] = deliveryOrder;

        // The derived load figures are up to date, as after any command.
        for (CShip& s : g_Fleet.m_ships)
            if (s.IsLive())
                s.UpdateLoad();
    }

    // Indices and not pointers, because that is what commands carry. SetUp fills them before each
    // test; the zeros are placeholders and do not mark an index as invalid.
    uint16_t ship = 0, away = 0, pirate = 0, atSea = 0, rivalShip = 0, leaving = 0, freeEntry = 0;
    uint16_t leader = 0, escorted = 0, farConvoy = 0, freeConvoy = 0, kontorIndex = 0;
    uint16_t deliveryOrder = 0, otherRecord = 0;
};

// The name is printed when a case fails, since the parameters alone would not tell which rule was
// broken.
struct NamedCommand {
    std::string name;
    GameCommand cmd;
};

// The table is built inside the test because its entries need the indices that SetUp has just
// handed out. The closing sale turns the question round: one valid command has to change the
// digest.
TEST_F(InvalidCommandTest, ChangeNothing) {
    // The largest 16-bit number, so it fits into one half of a parameter. It serves as a missing
    // ship, convoy, trader or office. In the two tavern "no office" cases it takes the ship's
    // place, together with a town where the player has no office.
    const uint32_t none = 0xFFFF;
    // Stored as 4294965296 in the unsigned parameter. A handler that reads it as signed sees
    // -2000, while one that compares it unsigned sees a huge amount.
    const uint32_t negative = static_cast<uint32_t>(-2000);
    // Trader in the first half, town in the second. Cases with a wrong town or trader build their
    // own pair.
    const uint32_t inTown = Halves(kPlayer, kTown);
    // Weapon kind 0 and a count of 1. The cases for kind 6, count 0 and 11 pieces replace one of
    // the two halves.
    const uint32_t kindsAndCount = Halves(0, 1);
    // Entries mostly spoil one parameter and keep the others usable. The reserved types 97 and 125
    // and type 200 carry the parameters of a working sale, so only the type is wrong. "Ship beyond
    // the pool" adds 0x10000 to a real index: cut down to 16 bits it would name that ship again,
    // so the range has to be checked on the full value.
    const std::vector<NamedCommand> commands = {
        // Types without a handler and types beyond the world commands.
        {"reserved 21", GameCommand(CMD_RESERVED_21, ship, 1, 2, 3)},
        {"reserved 97", GameCommand(CMD_RESERVED_97, 2000, Halves(GOOD_WINE, ship), inTown)},
        {"reserved 125", GameCommand(CMD_RESERVED_125, 2000, Halves(GOOD_WINE, ship), inTown)},
        {"digest 143", GameCommand(CMD_SYNC_SHIP_DIGEST, 1, 2, 3, 4)},
        {"type 200", GameCommand(200, 2000, Halves(GOOD_WINE, ship), inTown)},
        {"session type 156 given to the world", GameCommand(CMD_ADVANCE_TIME, 0, 1000, 0)},

        // 1 sell from ship.
        {"sell: ship none", GameCommand(CMD_SELL_FROM_SHIP, 2000, Halves(GOOD_WINE, none), inTown)},
        {"sell: town 20",
         GameCommand(CMD_SELL_FROM_SHIP, 2000, Halves(GOOD_WINE, ship), Halves(kPlayer, 20))},
        {"sell: good 24", GameCommand(CMD_SELL_FROM_SHIP, 2000, Halves(24, ship), inTown)},
        {"sell: amount 0", GameCommand(CMD_SELL_FROM_SHIP, 0, Halves(GOOD_WINE, ship), inTown)},
        {"sell: negative amount", GameCommand(CMD_SELL_FROM_SHIP, negative, Halves(GOOD_WINE, ship), inTown)},
        {"sell: ship in another town",
         GameCommand(CMD_SELL_FROM_SHIP, 2000, Halves(GOOD_WINE, away), inTown)},
        {"sell: ship at sea",
         GameCommand(CMD_SELL_FROM_SHIP, 2000, Halves(GOOD_WINE, atSea), Halves(kPlayer, 255))},
        {"sell: pirate ship", GameCommand(CMD_SELL_FROM_SHIP, 2000, Halves(GOOD_WINE, pirate), inTown)},
        {"sell: free ship entry",
         GameCommand(CMD_SELL_FROM_SHIP, 2000, Halves(GOOD_WINE, freeEntry), inTown)},
        {"sell: nothing of the good aboard",
         GameCommand(CMD_SELL_FROM_SHIP, 2000, Halves(GOOD_FISH, ship), inTown)},

        // 2 buy into ship.
        {"buy: ship none", GameCommand(CMD_BUY_INTO_SHIP, 2000, Halves(GOOD_WINE, none), inTown)},
        {"buy: town 20", GameCommand(CMD_BUY_INTO_SHIP, 2000, Halves(GOOD_WINE, ship), Halves(kPlayer, 20))},
        {"buy: good 24", GameCommand(CMD_BUY_INTO_SHIP, 2000, Halves(24, ship), inTown)},
        {"buy: negative amount", GameCommand(CMD_BUY_INTO_SHIP, negative, Halves(GOOD_WINE, ship), inTown)},
        {"buy: ship in another town", GameCommand(CMD_BUY_INTO_SHIP, 2000, Halves(GOOD_WINE, away), inTown)},
        {"buy: pirate ship", GameCommand(CMD_BUY_INTO_SHIP, 2000, Halves(GOOD_WINE, pirate), inTown)},
        {"buy: town has none", GameCommand(CMD_BUY_INTO_SHIP, 2000, Halves(GOOD_FISH, ship), inTown)},

        // 8 goods between ship and office.
        {"ship-office: good 24",
         GameCommand(CMD_SHIP_KONTOR_GOODS, 2000, Halves(ship, 24), Halves(kPlayer, 1))},
        {"ship-office: ship none",
         GameCommand(CMD_SHIP_KONTOR_GOODS, 2000, Halves(none, GOOD_WINE), Halves(kPlayer, 1))},
        {"ship-office: ship not in port",
         GameCommand(CMD_SHIP_KONTOR_GOODS, 2000, Halves(leaving, GOOD_WINE), Halves(kPlayer, 0))},
        {"ship-office: no office there",
         GameCommand(CMD_SHIP_KONTOR_GOODS, 2000, Halves(away, GOOD_WINE), Halves(kPlayer, 0))},
        {"ship-office: free ship entry",
         GameCommand(CMD_SHIP_KONTOR_GOODS, 2000, Halves(freeEntry, GOOD_WINE), Halves(kPlayer, 0))},

        // 9 ship weapons between ship and office.
        {"weapons: kind 6", GameCommand(CMD_SHIP_KONTOR_WEAPONS, 6, kTown, ship, 1)},
        {"weapons: town 20", GameCommand(CMD_SHIP_KONTOR_WEAPONS, 0, 20, ship, 1)},
        {"weapons: count 0", GameCommand(CMD_SHIP_KONTOR_WEAPONS, 0, kTown, ship, 0)},
        {"weapons: ship beyond the pool", GameCommand(CMD_SHIP_KONTOR_WEAPONS, 0, kTown, 0x10000 + ship, 1)},
        {"weapons: ship not in that town", GameCommand(CMD_SHIP_KONTOR_WEAPONS, 0, kOtherTown, ship, 1)},
        {"weapons: ship state above 1", GameCommand(CMD_SHIP_KONTOR_WEAPONS, 0, kTown, leaving, 1)},
        {"weapons: escorted convoy's leader",
         GameCommand(CMD_SHIP_KONTOR_WEAPONS, 2, kTown | 0x80000000u, leader, 1)},

        // 13 and 18 swords of the crew.
        {"arm: ship none", GameCommand(CMD_ARM_CREW, none, 1, 0)},
        {"arm: count 0", GameCommand(CMD_ARM_CREW, ship, 0, 0)},
        {"arm: negative count", GameCommand(CMD_ARM_CREW, ship, negative, 1)},
        {"transfer: same ship", GameCommand(CMD_TRANSFER_HAND_WEAPONS, ship, ship, 1)},
        {"transfer: other town", GameCommand(CMD_TRANSFER_HAND_WEAPONS, ship, away, 1)},
        {"transfer: other owner", GameCommand(CMD_TRANSFER_HAND_WEAPONS, rivalShip, ship, 1)},
        {"transfer: count 0", GameCommand(CMD_TRANSFER_HAND_WEAPONS, ship, leaving, 0)},

        // 26, 27 convoy trade.
        {"convoy sell: convoy none", GameCommand(CMD_CONVOY_SELL, 2000, Halves(GOOD_WINE, none), inTown)},
        {"convoy sell: free convoy",
         GameCommand(CMD_CONVOY_SELL, 2000, Halves(GOOD_WINE, freeConvoy), inTown)},
        {"convoy sell: owner 255",
         GameCommand(CMD_CONVOY_SELL, 2000, Halves(GOOD_WINE, farConvoy), Halves(255, kOtherTown))},
        {"convoy sell: not the convoy's town",
         GameCommand(CMD_CONVOY_SELL, 2000, Halves(GOOD_WINE, farConvoy), inTown)},
        {"convoy buy: good 24", GameCommand(CMD_CONVOY_BUY, 2000, Halves(24, escorted), inTown)},
        {"convoy buy: negative amount",
         GameCommand(CMD_CONVOY_BUY, negative, Halves(GOOD_WINE, escorted), inTown)},

        // 28 goods between convoy and office.
        {"convoy-office: convoy none",
         GameCommand(CMD_CONVOY_KONTOR_GOODS, 2000, Halves(none, GOOD_WINE), Halves(kPlayer, 1))},
        {"convoy-office: good 24",
         GameCommand(CMD_CONVOY_KONTOR_GOODS, 2000, Halves(escorted, 24), Halves(kPlayer, 1))},
        {"convoy-office: no office there",
         GameCommand(CMD_CONVOY_KONTOR_GOODS, 2000, Halves(farConvoy, GOOD_WINE), Halves(kPlayer, 0))},

        // 66 tavern goods.
        {"tavern goods: buyer 255",
         GameCommand(CMD_TAVERN_BUY_GOODS, 0, 1000, Halves(2, ship), Bytes(kTown, 255, GOOD_WINE, kTown))},
        {"tavern goods: town 20",
         GameCommand(CMD_TAVERN_BUY_GOODS, 0, 1000, Halves(2, ship), Bytes(kTown, kPlayer, GOOD_WINE, 20))},
        {"tavern goods: no units", GameCommand(CMD_TAVERN_BUY_GOODS, 0, 1000, Halves(0, ship),
                                               Bytes(kTown, kPlayer, GOOD_WINE, kTown))},
        {"tavern goods: negative price", GameCommand(CMD_TAVERN_BUY_GOODS, 0, negative, Halves(2, ship),
                                                     Bytes(kTown, kPlayer, GOOD_WINE, kTown))},
        {"tavern goods: free ship entry", GameCommand(CMD_TAVERN_BUY_GOODS, 0, 1000, Halves(2, freeEntry),
                                                      Bytes(kTown, kPlayer, GOOD_WINE, kTown))},
        {"tavern goods: ship elsewhere", GameCommand(CMD_TAVERN_BUY_GOODS, 0, 1000, Halves(2, away),
                                                     Bytes(kTown, kPlayer, GOOD_WINE, kTown))},
        {"tavern goods: no office", GameCommand(CMD_TAVERN_BUY_GOODS, 0, 1000, Halves(2, none),
                                                Bytes(kTown, kPlayer, GOOD_WINE, kOtherTown))},

        // 69 tavern weapons.
        {"tavern weapons: count 0",
         GameCommand(CMD_BUY_WEAPONS_TAVERN, 100, 0, Bytes(kTown, kPlayer, 0, 1), ship)},
        {"tavern weapons: town 20",
         GameCommand(CMD_BUY_WEAPONS_TAVERN, 100, 2, Bytes(20, kPlayer, 0, 1), ship)},
        {"tavern weapons: trader 255",
         GameCommand(CMD_BUY_WEAPONS_TAVERN, 100, 2, Bytes(kTown, 255, 0, 1), ship)},
        {"tavern weapons: kind 4",
         GameCommand(CMD_BUY_WEAPONS_TAVERN, 100, 2, Bytes(kTown, kPlayer, 4, 1), ship)},
        {"tavern weapons: negative price",
         GameCommand(CMD_BUY_WEAPONS_TAVERN, negative, 2, Bytes(kTown, kPlayer, 0, 0), ship)},
        {"tavern weapons: another's ship",
         GameCommand(CMD_BUY_WEAPONS_TAVERN, 100, 2, Bytes(kTown, kPlayer, 0, 1), rivalShip)},
        {"tavern weapons: no office",
         GameCommand(CMD_BUY_WEAPONS_TAVERN, 100, 2, Bytes(kOtherTown, kPlayer, 0, 1), none)},

        // 70 delivery orders.
        {"deliver: record beyond the queue", GameCommand(CMD_DELIVER_ORDER, kPlayer, 0, 4096, 5)},
        {"deliver: not a delivery order", GameCommand(CMD_DELIVER_ORDER, kPlayer, 0, otherRecord, 5)},
        {"deliver: another trader's order", GameCommand(CMD_DELIVER_ORDER, kRival, 0, deliveryOrder, 5)},
        {"deliver: trader beyond the count", GameCommand(CMD_DELIVER_ORDER, 300, 0, deliveryOrder, 5)},
        {"deliver: no units", GameCommand(CMD_DELIVER_ORDER, kPlayer, 0, deliveryOrder, 0)},

        // 75, 76 office at the market.
        {"office sells: good 24", GameCommand(CMD_SELL_FROM_KONTOR, 2000, Halves(24, kPlayer), inTown)},
        {"office sells: amount 0", GameCommand(CMD_SELL_FROM_KONTOR, 0, Halves(GOOD_WINE, kPlayer), inTown)},
        {"office sells: negative amount",
         GameCommand(CMD_SELL_FROM_KONTOR, negative, Halves(GOOD_WINE, kPlayer), inTown)},
        {"office sells: no office",
         GameCommand(CMD_SELL_FROM_KONTOR, 2000, Halves(GOOD_WINE, kRival), inTown)},
        {"office sells: town 20",
         GameCommand(CMD_SELL_FROM_KONTOR, 2000, Halves(GOOD_WINE, kPlayer), Halves(0, 20))},
        {"office buys: trader none", GameCommand(CMD_BUY_INTO_KONTOR, 2000, Halves(GOOD_WINE, none), inTown)},
        {"office buys: good 24", GameCommand(CMD_BUY_INTO_KONTOR, 2000, Halves(24, kPlayer), inTown)},
        {"office buys: negative amount",
         GameCommand(CMD_BUY_INTO_KONTOR, negative, Halves(GOOD_WINE, kPlayer), inTown)},

        // 78 automatic trade settings.
        {"autotrade: office none", GameCommand(CMD_SET_KONTOR_AUTOTRADE, 2000, 5, none, GOOD_WINE)},
        {"autotrade: free office record",
         GameCommand(CMD_SET_KONTOR_AUTOTRADE, 2000, 5, g_World.GetKontorPoolSize() - 1u, GOOD_WINE)},
        {"autotrade: good 24", GameCommand(CMD_SET_KONTOR_AUTOTRADE, 2000, 5, kontorIndex, 24)},
        {"autotrade: negative keep amount",
         GameCommand(CMD_SET_KONTOR_AUTOTRADE, negative, 5, kontorIndex, GOOD_WINE)},
        {"autotrade: keep amount above what a save can hold",
         GameCommand(CMD_SET_KONTOR_AUTOTRADE, kStockAmountLimit + 1u, 5, kontorIndex, GOOD_WINE)},

        // 79 ship weapons between office and town.
        {"office weapons: kind 6", GameCommand(CMD_KONTOR_WEAPONS_TOWN, 100, inTown, Halves(6, 1), 1)},
        {"office weapons: trader none",
         GameCommand(CMD_KONTOR_WEAPONS_TOWN, 100, Halves(none, kTown), kindsAndCount, 1)},
        {"office weapons: town 20",
         GameCommand(CMD_KONTOR_WEAPONS_TOWN, 100, Halves(kPlayer, 20), kindsAndCount, 1)},
        {"office weapons: count 0", GameCommand(CMD_KONTOR_WEAPONS_TOWN, 100, inTown, Halves(0, 0), 0)},
        {"office weapons: negative price",
         GameCommand(CMD_KONTOR_WEAPONS_TOWN, negative, inTown, kindsAndCount, 1)},
        {"office weapons: more than the town has",
         GameCommand(CMD_KONTOR_WEAPONS_TOWN, 100, inTown, Halves(0, 11), 1)},

        // 85 the weapon smith.
        {"smith: kind 6", GameCommand(CMD_SMITH_WEAPON_TRADE, kPlayer, 6, 100, kTown)},
        {"smith: trader none", GameCommand(CMD_SMITH_WEAPON_TRADE, none, 0, 100, kTown)},
        {"smith: town 20", GameCommand(CMD_SMITH_WEAPON_TRADE, kPlayer, 0, 100, 20)},
        {"smith: no office", GameCommand(CMD_SMITH_WEAPON_TRADE, kRival, 0, 100, kTown)},
        {"smith: negative price", GameCommand(CMD_SMITH_WEAPON_TRADE, kPlayer, 0, negative, kTown)},
        {"smith: cannot pay", GameCommand(CMD_SMITH_WEAPON_TRADE, kPlayer, 0, 2000000, kTown)},
    };

    for (const NamedCommand& c : commands) {
        // Taken afresh for each command, so a command that does change the world is reported under
        // its own name and does not make the later ones fail with it.
        const uint64_t before = Digest();
        // Runs on a copy, so the table entry stays as written whatever execution does with the
        // command.
        GameCommand cmd = c.cmd;
        ExecuteCommand(cmd);
        EXPECT_EQ(Digest(), before) << c.name;
    }

    // The digest does see a change: the same sale with a valid town goes through.
    const uint64_t before = Digest();
    // This is the "sell: town 20" case with kTown put in. It also relies on the cases before it:
    // the ship must still hold its wine for 2000 to be sold.
    Run(GameCommand(CMD_SELL_FROM_SHIP, 2000, Halves(GOOD_WINE, ship), inTown));
    EXPECT_NE(Digest(), before);
}

// Each step changes one field and then calls changed() once. Two edits before one call would hide
// which of them the digest had seen.
TEST_F(InvalidCommandTest, DigestSeesEachKindOfRecord) {
    uint64_t last = Digest();
    // Compares with the previous digest and then moves the baseline forward, so each call judges
    // just the edits made since the last one.
    auto changed = [&]() {
        const uint64_t now = Digest();
        const bool differs = now != last;
        last = now;
        return differs;
    };
    Ship(ship).m_armedCrew++;
    EXPECT_TRUE(changed()) << "ship";
    // Flipping a bit gives a different value whatever was there before, where setting it might
    // change nothing.
    Convoy(escorted).m_changeFlags ^= 1;
    EXPECT_TRUE(changed()) << "convoy";
    g_World.GetKontor(kontorIndex)->m_goods.m_shipWeapons[1]++;
    EXPECT_TRUE(changed()) << "office";
    Trader(kPlayer).m_standingPartsA[kTown][1] += 0.5f;
    EXPECT_TRUE(changed()) << "trader";
    // SetUp stored kPlayer here, so the 0 counts as a change only as long as kPlayer is another
    // number.
    g_Towns[kTown].m_tavern.surplusBuyer = 0;
    EXPECT_TRUE(changed()) << "town";
    // Offset 16 holds the order's units, which SetUp set to 10; 9 is therefore a real change.
    g_EventQueue.GetRecord(deliveryOrder)->SetU16(16, 9);
    EXPECT_TRUE(changed()) << "event";
}

}  // namespace
