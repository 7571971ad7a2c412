// Which peer may give a command: a command stamped with a client's slot runs only when its
// type's rule holds for the stamped slot and trader; a refused one changes nothing and is
// reported. Commands of slot 0 (host, local and hot-seat games) are never checked.
#include <string>

#include "CommandFixture.h"
#include "common/MessageSink.h"
#include "world/TradeRoutePool.h"

namespace {

// Must not be 0, since the rules are skipped for slot 0 and the refusals below would then run.
constexpr uint32_t kClient = 2;

// Works on a copy, so the commands in the case tables stay unstamped.
GameCommand Stamped(GameCommand cmd, uint32_t slot, uint32_t trader) {
    StampCommand(cmd, slot, trader);
    return cmd;
}

TEST(CommandStamp, TheTypeIsTheLowByteWhateverTheStamp) {
    GameCommand cmd(CMD_SELL_FROM_SHIP, 1, 2, 3, 4);
    cmd.type = 0xAB000000u | CMD_SELL_FROM_SHIP;  // a client's scribble in the top byte
    StampCommand(cmd, 7, 21);
    EXPECT_EQ(CommandTypeOf(cmd), CMD_SELL_FROM_SHIP);
    EXPECT_EQ(StampSlotOf(cmd), 7u);
    EXPECT_EQ(StampTraderOf(cmd), 21u);
    // The stamp shares the type word: trader 21 is 0x15 in bits 16 to 23, slot 7 sits in bits 8 to
    // 15 and type 1 in the low byte. Stamping overwrites the top byte as well, so the 0xAB the
    // client put there is gone.
    EXPECT_EQ(cmd.type, 0x00150701u);
    ClearStamp(cmd);
    EXPECT_EQ(cmd.type, static_cast<uint32_t>(CMD_SELL_FROM_SHIP));
}

TEST(CommandStamp, EveryWorldTypeHasItsRowAndActingRowsALookup) {
    for (uint32_t type = 0; type <= kLastWorldCommand; ++type) {
        const PeerRuleRow& row = PeerRuleOf(type);
        // Rows are found by type, so a row missing or out of order in the table would return
        // another type here.
        EXPECT_EQ(row.type, type);
        // The lookup has to be there exactly when the rule uses it: an acting rule without one
        // could not find the trader, and one under another rule would have no effect.
        EXPECT_EQ(row.rule == PeerRule::ActingTrader, row.actingTrader != nullptr) << type;
    }
    // Beyond the world types, and the stamp of a type, change nothing of this.
    EXPECT_EQ(PeerRuleOf(200).rule, PeerRule::HostOnly);
    // Compares addresses: a stamped type has to reach the very same row, which shows that the
    // upper bytes are masked off before the lookup.
    EXPECT_EQ(&PeerRuleOf(0x00FF0100u | CMD_SELL_FROM_SHIP), &PeerRuleOf(CMD_SELL_FROM_SHIP));
}

class PeerRuleTest : public CommandTest {};

// Who may give what, for the client of slot 2 playing the first player (trader 20), a
// client of no trader yet, and the host.
TEST_F(PeerRuleTest, ACommandRunsOnlyForTheTraderTheSenderPlays) {
    const uint16_t own = AddShip(kPlayer, kTown);
    const uint16_t rivals = AddShip(kRival, kTown);
    const uint16_t ownConvoy = AddConvoy(kPlayer, kTown, {AddShip(kPlayer, kTown)});
    const uint16_t rivalConvoy = AddConvoy(kRival, kTown, {AddShip(kRival, kTown)});
    const uint16_t ownOffice = g_World.GetKontorIndex(&AddKontor(kPlayer, kTown));
    const uint16_t rivalOffice = g_World.GetKontorIndex(&AddKontor(kRival, kTown));
    // Marks the rival as held for a player. That flag is what separates the takeover that is
    // allowed below from the one of trader 5, who is in the game too but played by the computer.
    g_World.GetTrader(kRival)->m_flags = CTrader::kHeldForPlayer | 1;
    const uint32_t computer = 5;  // a town merchant, played by the computer

    struct Case {
        const char* what;
        GameCommand cmd;
        uint32_t slot;
        uint32_t trader;
        bool runs;
    };
    // The cases come in pairs that differ in one thing, mostly the owner of the ship, convoy or
    // office named in a parameter. Where a ship index leads nowhere, as with 999, no owner is
    // found and the client is refused. Creating or taking over a trader works the other way round:
    // the sender must not have a trader yet, and the slot named must be its own.
    const Case cases[] = {
        {"sale from own ship",
         GameCommand(CMD_SELL_FROM_SHIP, 1000, Halves(GOOD_SALT, own), Halves(0, kTown)), kClient, kPlayer,
         true},
        {"sale from another's ship",
         GameCommand(CMD_SELL_FROM_SHIP, 1000, Halves(GOOD_SALT, rivals), Halves(0, kTown)), kClient, kPlayer,
         false},
        {"sale from a ship that is not there",
         GameCommand(CMD_SELL_FROM_SHIP, 1000, Halves(GOOD_SALT, 999), Halves(0, kTown)), kClient, kPlayer,
         false},
        {"the host's own sale from any ship",
         GameCommand(CMD_SELL_FROM_SHIP, 1000, Halves(GOOD_SALT, rivals), Halves(0, kTown)), 0, 0, true},
        {"a client of no trader", GameCommand(CMD_ARM_CREW, own, 1, 0), kClient, kStampNoTrader, false},
        {"crew of own ship", GameCommand(CMD_ARM_CREW, own, 1, 0), kClient, kPlayer, true},
        {"own convoy",
         GameCommand(CMD_CONVOY_SELL, 100, Halves(GOOD_SALT, ownConvoy), Halves(kPlayer, kTown)), kClient,
         kPlayer, true},
        {"another's convoy",
         GameCommand(CMD_CONVOY_SELL, 100, Halves(GOOD_SALT, rivalConvoy), Halves(kPlayer, kTown)), kClient,
         kPlayer, false},
        {"own office", GameCommand(CMD_SET_KONTOR_AUTOTRADE, 0, 0, ownOffice, GOOD_SALT), kClient, kPlayer,
         true},
        {"another's office", GameCommand(CMD_SET_KONTOR_AUTOTRADE, 0, 0, rivalOffice, GOOD_SALT), kClient,
         kPlayer, false},
        {"office sale as another trader",
         GameCommand(CMD_SELL_FROM_KONTOR, 100, Halves(GOOD_SALT, kRival), Halves(0, kTown)), kClient,
         kPlayer, false},
        {"host-only type", GameCommand(CMD_SET_DIFFICULTY, 0, 1, 0, 1), kClient, kPlayer, false},
        {"the sync round", GameCommand(CMD_SYNC_ROUND), kClient, kPlayer, false},
        {"a type still without a row", GameCommand(CMD_BATTLE_ORDER, own), kClient, kPlayer, false},
        {"a totals report", GameCommand(CMD_SYNC_DIGEST_C, 1, 2, 3, 4), kClient, kPlayer, true},
        {"new player of own slot", GameCommand(CMD_CREATE_PLAYER_TRADER, kClient), kClient, kStampNoTrader,
         true},
        {"new player of another slot", GameCommand(CMD_CREATE_PLAYER_TRADER, 3), kClient, kStampNoTrader,
         false},
        {"second player of a slot", GameCommand(CMD_CREATE_PLAYER_TRADER, kClient), kClient, kPlayer, false},
        {"held trader for own slot", GameCommand(CMD_TAKE_OVER_TRADER, kClient, kRival), kClient,
         kStampNoTrader, true},
        {"computer trader in the game", GameCommand(CMD_TAKE_OVER_TRADER, kClient, computer), kClient,
         kStampNoTrader, false},
        {"held trader for another slot", GameCommand(CMD_TAKE_OVER_TRADER, 3, kRival), kClient,
         kStampNoTrader, false},
        {"own lobby piece", GameCommand(CMD_LOBBY_CHAT, Bytes(kClient, 0, 'h', 'i')), kClient, kStampNoTrader,
         true},
        {"another slot's lobby piece", GameCommand(CMD_LOBBY_CHAT, Bytes(1, 0, 'h', 'i')), kClient,
         kStampNoTrader, false},
        {"the lobby's slot list", GameCommand(CMD_LOBBY_SLOTS, 0xFF), kClient, kStampNoTrader, false},
        {"own name", GameCommand(CMD_SET_TRADER_FIRST_NAME, kPlayer, 0x6E6E41), kClient, kPlayer, true},
        {"another's name", GameCommand(CMD_SET_TRADER_SURNAME, kRival, 0x6E6E41), kClient, kPlayer, false},
    };
    for (const Case& c : cases) {
        const GameCommand cmd = Stamped(c.cmd, c.slot, c.trader);
        // PeerMayRun only answers and executes nothing, so the cases can share one world and their
        // order does not matter.
        EXPECT_EQ(PeerMayRun(cmd), c.runs) << c.what;
    }

    // A refused command changes nothing and says so; the handler of an allowed one sees the
    // plain type.
    std::vector<std::string> messages;
    // The receiver holds a reference to the local list, so the earlier one has to be put back
    // before this test returns.
    const MessageReceiver before = SetMessageReceiver([&](const std::string& m) { messages.push_back(m); });
    // Both ships get the same cargo, which leaves ownership as the only reason for one sale to
    // fail and the other to work.
    Ship(own).m_cargo[GOOD_SALT] = Ship(rivals).m_cargo[GOOD_SALT] = 2000;
    const uint64_t start = Digest();
    // ExecuteCommand is given the named variable rather than a copy, because it takes the stamp
    // off the command it receives; the check of the type after the allowed sale relies on that.
    GameCommand refused = Stamped(
        GameCommand(CMD_SELL_FROM_SHIP, 1000, Halves(GOOD_SALT, rivals), Halves(0, kTown)), kClient, kPlayer);
    EXPECT_EQ(ExecuteCommand(refused), Refuse(CommandRefusal::NotAllowed));
    EXPECT_EQ(Digest(), start);
    ASSERT_EQ(messages.size(), 1u);
    // The report has to name the stamped slot, so the host can tell which client sent the command.
    EXPECT_NE(messages[0].find("peer 2"), std::string::npos) << messages[0];

    GameCommand allowed = Stamped(
        GameCommand(CMD_SELL_FROM_SHIP, 1000, Halves(GOOD_SALT, own), Halves(0, kTown)), kClient, kPlayer);
    EXPECT_TRUE(ExecuteCommand(allowed).IsDone());
    EXPECT_EQ(allowed.type, static_cast<uint32_t>(CMD_SELL_FROM_SHIP));
    // 2000 loaded less the 1000 sold.
    EXPECT_EQ(Ship(own).m_cargo[GOOD_SALT], 1000);
    SetMessageReceiver(before);
}

// A stop names no owner: its orders run for a client only while a ship of the client's trader
// stands on a stop of the same ring; ship orders go by the owner of the convoy's leader.
TEST_F(PeerRuleTest, RouteOrdersActForTheTraderOfTheRing) {
    CTradeRoutePool& pool = g_TradeRoutePool;
    const uint16_t own = AddShip(kPlayer, kTown);
    const uint16_t rivals = AddShip(kRival, kTown);
    const uint16_t mine = pool.AllocateStop();
    // The player's ship stands on the first stop only. This one can be tied to the player just by
    // following the links round the ring, so it tests the walk and not merely a look at the stop
    // itself.
    const uint16_t second = pool.AllocateStop();  // after mine in the player's ring
    pool.GetStop(mine)->m_next = second;
    pool.GetStop(second)->m_next = mine;
    const uint16_t theirs = pool.AllocateStop();
    Ship(own).m_routeStop = mine;
    Ship(rivals).m_routeStop = theirs;
    // Owned by the player but sailing in a convoy whose leader is the rival's, so the ship's own
    // owner and the leader's owner give different answers.
    const uint16_t member = AddShip(kPlayer, kTown);
    AddConvoy(kRival, kTown, {AddShip(kRival, kTown), member});

    struct Case {
        const char* what;
        GameCommand cmd;
        bool runs;
    };
    // Naming an own ship is not enough: the edit of stop 9999 passes one and is still refused, as
    // no ring can be found for that stop. For the ship order on the member, the rival's leader
    // decides.
    const Case cases[] = {
        {"a good of a stop of own ring", GameCommand(CMD_SET_ROUTE_STOP_GOOD, second, GOOD_SALT, 1, 1), true},
        {"a good of another's stop", GameCommand(CMD_SET_ROUTE_STOP_GOOD, theirs, GOOD_SALT, 1, 1), false},
        {"editing another's stop", GameCommand(CMD_EDIT_ROUTE_STOP, theirs, 0, 20, rivals), false},
        {"editing a stop past the pool", GameCommand(CMD_EDIT_ROUTE_STOP, 9999, 0, 20, own), false},
        {"inserting into own ring", GameCommand(CMD_EDIT_ROUTE_STOP, mine, 1, 3, own), true},
        {"starting own route", GameCommand(CMD_START_TRADE_ROUTE, own, 1), true},
        {"own ship led by another", GameCommand(CMD_ADD_ROUTE_STOP, member, 3), false},
        {"moving another's stops", GameCommand(CMD_MOVE_ROUTE_STOP, rivals, theirs, theirs, 1), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PeerMayRun(Stamped(c.cmd, kClient, kPlayer)), c.runs) << c.what;
}

}  // namespace
