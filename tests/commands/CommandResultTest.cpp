// What the executor reports for each kind of outcome, and that a refused command changes
// nothing; the session passes the result on and counts the commands whose handler is missing.
#include "CommandFixture.h"

namespace {

using enum CommandRefusal;

// The cases run one after another in the same world, and only the wine sale may alter it. It takes
// 2000 of the 4000 units aboard the first ship, so the later cases still find the ships, convoy
// and stock they rely on.
TEST_F(CommandTest, ExecutorReportsDoneRefusedAndNotBuilt) {
    const uint16_t ship = AddShip(kPlayer, kTown);
    const uint16_t empty = AddShip(kPlayer, kTown);
    const uint16_t away = AddShip(kPlayer, kOtherTown);
    Ship(ship).AddCargo(GOOD_WINE, 4000, 3000);
    Ship(ship).UpdateLoad();
    const uint16_t convoy = AddConvoy(kPlayer, kOtherTown, {away});
    Stock(kTown, GOOD_WINE) = 5000;
    Trader(kRival).m_money = 0;
    const uint16_t poorShip = AddShip(kRival, kTown);
    // The last entry of the ship pool, inside the valid range but expected to hold no ship, so the
    // refusal must be NoSuchRecord and not BadParameter.
    const uint16_t freeEntry = static_cast<uint16_t>(g_Fleet.GetShipCapacity() - 1);

    struct Case {
        const char* name;
        GameCommand cmd;
        CommandResult expected;
    };
    // Each refused case breaks one condition and keeps the rest valid, so the reason is
    // unambiguous. For example, poorShip lies in a town with 5000 units of wine and fails only
    // because its owner has no money.
    const Case cases[] = {
        {"sale of wine",
         GameCommand(CMD_SELL_FROM_SHIP, 2000, Halves(GOOD_WINE, ship), Halves(kPlayer, kTown)), kDone},
        {"town 20", GameCommand(CMD_SELL_FROM_SHIP, 2000, Halves(GOOD_WINE, ship), Halves(kPlayer, 20)),
         Refuse(BadParameter)},
        {"free ship entry",
         GameCommand(CMD_SELL_FROM_SHIP, 2000, Halves(GOOD_WINE, freeEntry), Halves(kPlayer, kTown)),
         Refuse(NoSuchRecord)},
        {"empty hold",
         GameCommand(CMD_SELL_FROM_SHIP, 2000, Halves(GOOD_WINE, empty), Halves(kPlayer, kTown)),
         Refuse(NothingToMove)},
        {"no money", GameCommand(CMD_BUY_INTO_SHIP, 2000, Halves(GOOD_WINE, poorShip), Halves(kRival, kTown)),
         Refuse(NoMoney)},
        {"convoy elsewhere",
         GameCommand(CMD_CONVOY_SELL, 2000, Halves(GOOD_WINE, convoy), Halves(kPlayer, kTown)),
         Refuse(WrongPlace)},
        {"one ship twice", GameCommand(CMD_TRANSFER_HAND_WEAPONS, ship, ship, 1), Refuse(NotAllowed)},
        {"battle order without a battle", GameCommand(CMD_BATTLE_ORDER, ship), Refuse(NoSuchRecord)},
        {"reserved type", GameCommand(CMD_RESERVED_21), kDone},
        {"session type", GameCommand(CMD_SET_SPEED), Refuse(BadParameter)},
    };
    for (const Case& c : cases) {
        // Taken afresh for each case, because the sale has already moved the digest by the time
        // the next case runs.
        const uint64_t before = Digest();
        GameCommand cmd = c.cmd;
        const CommandResult result = ExecuteCommand(cmd);
        EXPECT_EQ(result.outcome, c.expected.outcome) << c.name;
        EXPECT_EQ(result.reason, c.expected.reason) << c.name;
        // Done does not always mean changed: the reserved type reports kDone but must leave the
        // digest alone, so it is held to the same rule as the refusals.
        if (!result.IsDone() || c.cmd.type == CMD_RESERVED_21)
            EXPECT_EQ(Digest(), before) << c.name << " changed the world";
        else
            EXPECT_NE(Digest(), before) << c.name << " did nothing";
    }
}

TEST_F(CommandTest, SessionKeepsTheLastResultAndCountsNotBuiltCommands) {
    const uint32_t before = g_GameSession.m_notBuiltCommands;
    ASSERT_TRUE(g_GameSession.PostCommand(GameCommand(CMD_BATTLE_ORDER)));
    ASSERT_TRUE(g_GameSession.PostCommand(GameCommand(CMD_BATTLE_SET_A)));
    // Posted last so that its result is the one left in m_lastResult. No ship is added in this
    // test, yet the expected reason is BadParameter, so town 20 has to be rejected before the ship
    // is looked up.
    ASSERT_TRUE(g_GameSession.PostCommand(
        GameCommand(CMD_SELL_FROM_SHIP, 2000, Halves(GOOD_WINE, 0), Halves(kPlayer, 20))));
    // Refused commands count as run too: the third one fails on its town and is still among the
    // three.
    EXPECT_EQ(g_GameSession.RunCommands(), 3u);
    // Every command type has its handler now: none of them counts as not built.
    EXPECT_EQ(g_GameSession.m_notBuiltCommands, before);
    EXPECT_EQ(g_GameSession.m_lastResult, Refuse(BadParameter));
}

}  // namespace
