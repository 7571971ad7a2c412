// Which peer may give the ship, crew and convoy orders: the owner of the ship or convoy the
// order names (both ships when it names two; the joining ship when it joins another trader's
// escort), and the owner that an order to remove a ship names.
#include "ShipCommandFixture.h"
#include "common/MessageSink.h"

namespace {

// The same client number goes on every order, so only the trader and the order itself can make the
// answers differ.
constexpr uint32_t kClient = 3;

class ShipPeerRuleTest : public ShipCommandTest {
protected:
    // Works on its own copy, so the orders in the case table stay unstamped.
    static GameCommand Stamped(GameCommand cmd, uint32_t trader) {
        StampCommand(cmd, kClient, trader);
        return cmd;
    }
};

TEST_F(ShipPeerRuleTest, OrdersRunOnlyForTheSendersOwnShipsAndConvoys) {
    const uint16_t own = Docked(kPlayer, kTown);
    const uint16_t ownToo = Docked(kPlayer, kTown);
    const uint16_t rivals = Docked(kRival, kTown);
    const uint16_t ownConvoy = FormConvoy(Escort(kPlayer, kTown), Docked(kPlayer, kTown));
    // Kept by itself because joining names the escort ship, while the convoy orders name the
    // convoy's number.
    const uint16_t rivalLeader = Escort(kRival, kTown);
    const uint16_t rivalConvoy = FormConvoy(rivalLeader, Docked(kRival, kTown));
    const uint16_t captain = g_Towns[kTown].AddTavernCaptain(1);

    struct Case {
        const char* what;
        GameCommand cmd;
        bool runs;
    };
    // The ship or convoy does not always come first: hiring a captain or a guard has the ship
    // second, and naming a ship or sending an expedition has its subject fourth. An order naming
    // two ships is tried with the rival's on either side. Joining is the exception, where only the
    // joining ship in the second place must be the sender's.
    const Case cases[] = {
        {"own ship sails", GameCommand(CMD_SHIP_SAIL_TO, own, kNear), true},
        {"another's ship sails", GameCommand(CMD_SHIP_SAIL_TO, rivals, kNear), false},
        {"hire sailors on another's ship", GameCommand(CMD_HIRE_SAILORS, rivals, 1), false},
        {"captain for own ship", GameCommand(CMD_HIRE_CAPTAIN, captain, own, kTown), true},
        {"captain for another's ship", GameCommand(CMD_HIRE_CAPTAIN, captain, rivals, kTown), false},
        {"remove own ship", GameCommand(CMD_REMOVE_SHIP, own, kPlayer), true},
        {"remove another's ship", GameCommand(CMD_REMOVE_SHIP, rivals, kRival), false},
        {"waypoints of another's ship", GameCommand(CMD_SET_SHIP_WAYPOINTS, rivals, 0, 900, 900), false},
        {"captains of own two ships", GameCommand(CMD_SWAP_CAPTAINS, own, ownToo), true},
        {"captain from another's ship", GameCommand(CMD_SWAP_CAPTAINS, own, rivals), false},
        {"sailors from another's ship", GameCommand(CMD_TRANSFER_SAILORS, rivals, own, 5), false},
        {"sailors to another's ship", GameCommand(CMD_TRANSFER_SAILORS, own, rivals, 5), false},
        {"own ship joins another's escort", GameCommand(CMD_JOIN_CONVOY, rivalLeader, own), true},
        {"another's ship joins own convoy", GameCommand(CMD_JOIN_CONVOY, own, rivals), false},
        {"dissolve own convoy", GameCommand(CMD_DISSOLVE_CONVOY, ownConvoy), true},
        {"dissolve another's convoy", GameCommand(CMD_DISSOLVE_CONVOY, rivalConvoy), false},
        {"another's convoy sails", GameCommand(CMD_CONVOY_SAIL_TO, rivalConvoy, kNear), false},
        {"another's expedition", GameCommand(CMD_SEND_EXPEDITION, 0, 0, 0, rivalConvoy), false},
        {"another's departure", GameCommand(CMD_SET_CONVOY_DEPARTURE, rivalConvoy, kNear, 2), false},
        {"name another's ship", GameCommand(CMD_SET_SHIP_NAME, 0x41, 0, 0, rivals), false},
        {"another's ship as guard", GameCommand(CMD_HIRE_HARBOUR_GUARD, kTown, rivals, 100), false},
    };
    // PeerMayRun only answers and carries nothing out, so one world serves all rows, and the ship
    // of the removal row is still there to sail below.
    for (const Case& c : cases)
        EXPECT_EQ(PeerMayRun(Stamped(c.cmd, kPlayer)), c.runs) << c.what;

    // Run through the executor: the own order sails, the other changes nothing.
    const MessageReceiver before = SetMessageReceiver([](const std::string&) {});
    // Taken after all the setup, so any difference afterwards comes from the refused order alone.
    const uint64_t start = Digest();
    GameCommand refused = Stamped(GameCommand(CMD_SHIP_SAIL_TO, rivals, kNear), kPlayer);
    EXPECT_EQ(ExecuteCommand(refused), Refuse(CommandRefusal::NotAllowed));
    EXPECT_EQ(Digest(), start);
    // The same order with the sender's own ship shows that ownership, not the kind of order,
    // caused the refusal.
    GameCommand allowed = Stamped(GameCommand(CMD_SHIP_SAIL_TO, own, kNear), kPlayer);
    EXPECT_TRUE(ExecuteCommand(allowed).IsDone());
    EXPECT_EQ(Ship(own).m_destTown, kNear);
    EXPECT_EQ(Ship(own).m_state, 2);
    SetMessageReceiver(before);
}

}  // namespace
