// A sea battle's steps, decisions and saved record, and the orders of the battle commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SeaBattleWorld.h"
#include "battle/BattleCommands.h"
#include "common/CommandTypes.h"
#include "session/CommandTable.h"

namespace {

// The message parchment as shown on a screen: open until the player closes it.
struct ShownParchment : IParchmentView {
    bool visible = true;
    bool IsVisible() const override { return visible; }
};

// The cases change the battle in slot 0 directly where a state would take long to reach, then call
// Step or run a command and look at what moved.
class SeaBattleStepTest : public SeaBattleWorldTest {
protected:
    // The record of the battle in slot 0 as an older version wrote it: without the fields
    // from the given versions on, and with 32 rocks and 32 islands.
    std::vector<uint8_t> OldSection(bool withEnded, bool withWind) {
        const std::vector<uint8_t> image = SaveSection();
        const size_t n8 = 8u * BattleIn(0).m_entryCount;
        // Turns an offset within the record into a position in the section, past the battle count
        // and the kind byte.
        const auto at = [&](size_t offset) { return image.begin() + 2 + static_cast<ptrdiff_t>(offset); };
        std::vector<uint8_t> old = {1};
        // Byte 26 is the ended flag, and 27 and 28 are the wind's direction and strength. Bytes 29
        // and 30 are left out whatever the arguments are.
        old.insert(old.end(), at(0), at(26));
        if (withEnded)
            old.push_back(image[2 + 26]);
        if (withWind)
            old.insert(old.end(), at(27), at(29));
        old.insert(old.end(), at(31), at(573 + n8));
        // 32 obstacles of 8 bytes make 256, half of what the current record holds for the rocks
        // and again for the islands.
        old.insert(old.end(), at(573 + n8), at(573 + n8 + 256));
        old.insert(old.end(), at(1085 + n8), at(1085 + n8 + 256));
        old.insert(old.end(), at(1597 + n8), at(BattleIn(0).GetSaveSize()));
        return old;
    }
};

// 40 is 2 * 16 with 8 left over; the second call adds 40 to that 8 and gets 48, exactly 3 more
// steps. Dropping the rest would slow the battle down whenever the steps come in amounts that 16
// does not divide.
TEST_F(SeaBattleStepTest, FastModeRunsOneStepPerSixteenAndCarriesTheRest) {
    ASSERT_EQ(ComputerDuel(), 0);
    CSeaBattle& b = BattleIn(0);
    ASSERT_EQ(b.m_fastMode, 1);
    const uint8_t cycle = b.m_stepCycle;
    b.Step(40);
    EXPECT_EQ(b.m_stepCycle, cycle + 2);
    EXPECT_EQ(b.m_stepRemainder, 8);
    b.Step(40);
    EXPECT_EQ(b.m_stepCycle, cycle + 5);
    EXPECT_EQ(b.m_stepRemainder, 0);
}

TEST_F(SeaBattleStepTest, WhileAHumanDecidesNothingMovesAndTheQuestionCountsDownAtMostFive) {
    const uint8_t human = Trader(true);
    m_session.m_currentPlayer = human;
    const uint16_t a = ShipAt(Trader(false), 1000, 800, ShipFit{.weapons = {{0, 0}}});
    const uint16_t b = ShipAt(human, 1010, 800);
    Convoy({a});
    Convoy({b});
    ASSERT_EQ(StartBattle(a, b), 0);
    CSeaBattle& battle = BattleIn(0);
    // The local player's ships start under the computer's command: 119 is on its way.
    ASSERT_EQ(m_session.Posted(CMD_BATTLE_DECISION).size(), 1u);
    EXPECT_EQ(m_session.Posted(CMD_BATTLE_DECISION)[0].p3, 1u);
    // This mark says that the answer is under way, so that it is not posted again while the
    // command waits to run.
    EXPECT_EQ(battle.m_entryWait[1], CSeaBattle::kWaitPosted);
    // The question as it stands while it is shown on this machine.
    ShownParchment parchment;
    // The views keep a pointer to a local object, so ResetViews has to run before the test
    // returns. The checks in between are EXPECT and not ASSERT, since a failed ASSERT would leave
    // the function with the pointer still set.
    Views().parchment = &parchment;
    battle.m_entryWait[1] = CSeaBattle::kDecisionWait;
    m_session.posted.clear();
    const int32_t x = battle.GetShip(0)->m_x;
    battle.Step(40);
    EXPECT_EQ(battle.GetShip(0)->m_x, x);
    // The call asks for 40 steps but the countdown loses only 5, so one large step command cannot
    // use up the player's time to answer.
    EXPECT_EQ(battle.m_entryWait[1], CSeaBattle::kDecisionWait - 5);
    EXPECT_EQ(battle.m_stepCycle, 0);
    EXPECT_TRUE(m_session.posted.empty());
    // Closed without its first button (and never shown headless): the answer is "computer",
    // posted once.
    parchment.visible = false;
    // The first step finds the parchment closed and posts the answer; the second finds it posted
    // and adds nothing.
    battle.Step(1);
    battle.Step(1);
    ResetViews();
    ASSERT_EQ(m_session.Posted(CMD_BATTLE_DECISION).size(), 1u);
    GameCommand answer = m_session.Posted(CMD_BATTLE_DECISION)[0];
    EXPECT_EQ(answer.p3, 1u);
    // It begins the battle in fast mode once it runs.
    ASSERT_TRUE(CmdBattleDecision(answer).IsDone());
    EXPECT_EQ(battle.m_fastMode, 1);
    // In fast mode 32 is two real steps, enough for the ship to leave its place.
    battle.Step(32);
    EXPECT_NE(battle.GetShip(0)->m_x, x);
}

TEST_F(SeaBattleStepTest, ABattleFromBeforeTheEndedFlagFinishesAsSoonAsItIsLoaded) {
    ASSERT_EQ(ComputerDuel(), 0);
    const std::vector<uint8_t> old = OldSection(false, false);
    g_SeaBattleList.Clear();
    ByteReader in(old);
    std::string error;
    // Version 41 has neither the ended flag nor the wind, so the loader fills them in: the battle
    // counts as ended, with direction 64 and strength 5.
    ASSERT_TRUE(g_SeaBattleList.Load(in, 41, &error)) << error;
    CSeaBattle& b = BattleIn(0);
    EXPECT_EQ(b.m_ended, 1);
    EXPECT_EQ(b.m_windDirection, 64);
    EXPECT_EQ(b.m_windStrength, 5);
    // Finished at its begin: the end countdown of fast mode.
    EXPECT_EQ(b.m_entryWait[0], 1);
    EXPECT_EQ(b.m_defenderHeld, 1);
    // 16 steps are more than the 1 left in the countdown, so a single command clears the slot.
    GameCommand step(CMD_STEP_SEA_BATTLES, 16);
    ASSERT_TRUE(ExecuteCommand(step).IsDone());
    EXPECT_EQ(g_SeaBattleList.GetBattle(0), nullptr);
}

TEST_F(SeaBattleStepTest, AVersion70BattleHas32RocksAnd32Islands) {
    ASSERT_EQ(ComputerDuel(), 0);
    CSeaBattle& before = BattleIn(0);
    for (int j = 0; j < CSeaBattle::kObstacleCount; ++j) {
        // Every place is filled and has its own column, so the checks below can tell which places
        // were read from the record and which were left unused.
        before.m_rocks[j] = BattleObstacle{static_cast<uint16_t>(j), 100, 4, 4};
        before.m_islands[j] = BattleObstacle{static_cast<uint16_t>(j + 1), 50, 2, 2};
    }
    const std::vector<uint8_t> old = OldSection(true, true);
    // Version 70 has the kind byte and the (empty) encounter table.
    std::vector<uint8_t> v70 = {1, 0};
    v70.insert(v70.end(), old.begin() + 1, old.end());
    // Four zero bytes are the encounter table's count, here no lists.
    v70.insert(v70.end(), 4, 0);
    g_SeaBattleList.Clear();
    ByteReader in(v70);
    std::string error;
    ASSERT_TRUE(g_SeaBattleList.Load(in, 70, &error)) << error;
    EXPECT_EQ(in.Pos(), v70.size());
    const CSeaBattle& b = BattleIn(0);
    for (int j = 0; j < CSeaBattle::kObstacleCount; ++j) {
        EXPECT_EQ(b.m_rocks[j].IsUsed(), j < 32) << j;
        EXPECT_EQ(b.m_islands[j].IsUsed(), j < 32) << j;
    }
    // Islands were numbered from j + 1, so 32 in place 31 shows that they were read from their own
    // part; the rock in the same place has column 31.
    EXPECT_EQ(b.m_islands[31].column, 32);
}

// The first parameter packs the battle slot in its low byte, the value ordered from bit 8 and, for
// a target, the group from bit 16. The marked ships come as one bit per participant slot. The
// cases share one battle, so the checks at the end also prove that the refused orders changed
// nothing.
TEST_F(SeaBattleStepTest, AnOrderIsRefusedWhenAnyOfItsChecksFails) {
    const uint8_t human = Trader(true);
    const uint16_t a = ShipAt(human, 1000, 800, ShipFit{.weapons = {{0, 0}}});
    const uint16_t b = ShipAt(Trader(false), 1010, 800);
    Convoy({a});
    Convoy({b});
    ASSERT_EQ(StartBattle(a, b), 0);
    CSeaBattle& battle = BattleIn(0);
    battle.m_entryComputer[0] = 0;  // the human commands its ship
    const uint32_t slot1 = 1u << 1, slot0 = 1;
    struct Case {
        const char* what;
        GameCommand cmd;
        bool done;
    };
    const Case cases[] = {
        {"target set", GameCommand(CMD_BATTLE_SET, 0 | 1 << 8, 0, slot0), true},
        {"no battle in the slot", GameCommand(CMD_BATTLE_SET, 5 | 1 << 8, 0, slot0), false},
        {"group 4", GameCommand(CMD_BATTLE_SET, 0 | 1 << 8 | 4 << 16, 0, slot0), false},
        {"a marked slot without a ship", GameCommand(CMD_BATTLE_SET, 0 | 1 << 8, 0, slot0 | 1u << 7), false},
        {"a target that is no participant", GameCommand(CMD_BATTLE_SET, 0 | 9 << 8, 0, slot0), false},
        {"a defence position outside a town", GameCommand(CMD_BATTLE_SET, 0 | 252 << 8, 0, slot0), false},
        {"boarding order 2", GameCommand(CMD_BATTLE_SET_A, 0 | 2 << 8, 0, slot0), false},
        {"sail level 5", GameCommand(CMD_BATTLE_SET_B, 0 | 5 << 8, 0, slot0), false},
        {"sail level 4", GameCommand(CMD_BATTLE_SET_B, 0 | 4 << 8, 0, slot0 | slot1), true},
        {"a move off the plane", GameCommand(CMD_BATTLE_MOVE_TO, 0 | 0 << 8 | 5000u << 16, 100, 0, slot0),
         false},
        {"decision of no trader", GameCommand(CMD_BATTLE_DECISION, 0, 200, 1), false},
        {"decision 2", GameCommand(CMD_BATTLE_DECISION, 0, human, 2), false},
    };
    // Starting from 2 makes the 4 at the end proof that the accepted sail order arrived and the
    // refused 5 did not.
    battle.GetShip(0)->m_orderedSail = 2;
    for (const Case& c : cases) {
        GameCommand cmd = c.cmd;
        EXPECT_EQ(ExecuteCommand(cmd).IsDone(), c.done) << c.what;
    }
    // Still the target of the first case, although three refused orders named the same or another
    // target after it.
    EXPECT_EQ(battle.GetShip(0)->m_target, 1);
    EXPECT_EQ(battle.GetShip(0)->m_boardOrder, 0);
    EXPECT_EQ(battle.GetShip(0)->m_orderedSail, 4);
    // The computer's ship in slot 1 was marked too, and passed over.
    EXPECT_EQ(battle.GetShip(1)->m_orderedSail, CShipMotion::kFullSail);
}

TEST_F(SeaBattleStepTest, AMoveOrderDropsTheTargetButABoardingShipKeepsItsPartner) {
    const uint8_t human = Trader(true);
    const uint16_t a1 = ShipAt(human, 1000, 800), a2 = ShipAt(human, 1000, 800);
    const uint16_t b = ShipAt(Trader(false), 1010, 800);
    Convoy({a1, a2});
    Convoy({b});
    ASSERT_EQ(StartBattle(a1, b), 0);
    CSeaBattle& battle = BattleIn(0);
    battle.m_entryComputer[0] = 0;
    for (uint8_t s : {0, 1})
        battle.GetShip(s)->m_target = 2;
    // This ship is set to boarding by hand, so the same order meets one free ship and one that is
    // bound to its partner.
    battle.GetShip(1)->m_flags |= BSF_BOARDING;
    // The x coordinate travels in the upper 16 bits of the first parameter and y in the second;
    // 0b11 marks slots 0 and 1.
    GameCommand move(CMD_BATTLE_MOVE_TO, 0 | 0 << 8 | 3000u << 16, 2000, 0, 0b11);
    ASSERT_TRUE(ExecuteCommand(move).IsDone());
    EXPECT_EQ(battle.GetShip(0)->m_target, CBattleShip::kNoTarget);
    EXPECT_EQ(battle.GetShip(1)->m_target, 2);
    EXPECT_EQ(battle.GetShip(0)->m_targetX, 3000);
    EXPECT_EQ(battle.GetShip(0)->m_targetY, 2000);
    // The peer rule: the order acts for the trader whose ships it marks.
    EXPECT_EQ(BattleOrderTrader(move), human);
    // 0b101 marks slots 0 and 2, ships of two different traders, so no single trader can stand
    // behind the order.
    GameCommand mixed(CMD_BATTLE_MOVE_TO, 0 | 0 << 8 | 3000u << 16, 2000, 0, 0b101);
    EXPECT_EQ(BattleOrderTrader(mixed), kNoActingTrader);
}

TEST_F(SeaBattleStepTest, TheStepCommandRunsAnEndedBattleToItsEnd) {
    ASSERT_EQ(ComputerDuel(), 0);
    CSeaBattle& b = BattleIn(0);
    // Side B has left: the battle has ended and counts down.
    b.GetShip(1)->m_flags |= BSF_LEFT;
    b.m_ended = 1;
    // The end countdown loses the steps as they are given, not one per sixteen as movement does in
    // fast mode: 3 - 2 leaves 1, and the second command uses that up.
    b.m_entryWait[0] = 3;
    GameCommand step(CMD_STEP_SEA_BATTLES, 2);
    ASSERT_TRUE(ExecuteCommand(step).IsDone());
    ASSERT_NE(g_SeaBattleList.GetBattle(0), nullptr);
    EXPECT_EQ(b.m_entryWait[0], 1);
    EXPECT_EQ(g_SeaBattleList.m_stepPending, 1);
    ASSERT_TRUE(ExecuteCommand(step).IsDone());
    // The battle object is gone from here on, so b must not be used any more.
    EXPECT_EQ(g_SeaBattleList.GetBattle(0), nullptr);
    EXPECT_EQ(g_SeaBattleList.GetBattleCount(), 0);
}

}  // namespace
