// The mission statements' actions on a small world: one row per statement where the result is
// given, and the edge cases that tell a right reading from a near miss.
#include "MissionFixture.h"

#include <functional>

#include "common/CommandTypes.h"
#include "fleet/Ship.h"
#include "world/Kontor.h"

namespace {

constexpr uint8_t kTimber = 11;  // counted in loads of 2,000 units

class MissionOpcodesTest : public MissionTest {
protected:
    // A ship of the trader lying in the town, appended to its owner chain.
    uint16_t AddShip(uint16_t owner, uint8_t town, int32_t capacity, uint16_t crew) {
        // The empty mark is only a start value: CreateShip is handed the variable and the chain
        // below is then linked by it.
        uint16_t index = kNone16;
        CShip* ship = g_Fleet.CreateShip(index, town, NEW_SHIP_IN_PORT);
        EXPECT_NE(ship, nullptr);
        ship->m_owner = static_cast<uint8_t>(owner);
        ship->m_capacity = capacity;
        ship->m_crew = crew;
        ship->m_hull = ship->m_maxHull = 1000;
        ship->m_currentTown = town;
        ship->m_state = kShipStateInPort;
        // Walks the links rather than the ships, so an empty chain and a filled one end in the
        // same write. Appending keeps the order of the calls, which matters where a statement
        // takes the first ship that fits.
        uint16_t* link = &g_World.GetTrader(owner)->m_firstShip;
        while (*link != kNone16)
            link = &g_Fleet.m_ships[*link].m_nextOfOwner;
        *link = index;
        return index;
    }
};

// Registers a row leaves out start at 0. Where an output register is given a start value such as 5
// or 9, the row also proves that the statement writes it, even when the result is 0 or -1.
struct Row {
    const char* name;
    std::function<void(MissionProgram&)> program;  // statements over registers 0..6
    std::vector<int32_t> registers;
    std::vector<std::pair<uint8_t, int32_t>> results;  // register, value
};

TEST_F(MissionOpcodesTest, EachStatementGivesItsResult) {
    // A day is 256 ticks, so statement 2 must find 10 days.
    g_World.m_startTick = kMissionNow - 10 * 256;
    g_Towns[0].m_population = 1000;
    // The population of 1000 with these stocks of 20 and 3 makes the 1023; statement 9 with a
    // limit of 7 then gives 1, since 7 * 146 = 1022.
    g_Towns[1].m_goods.m_stock[11] = 20;
    g_Towns[2].m_goods.m_stock[15] = 3;  // Mix = 1023
    g_World.GetTrader(kPlayer)->m_money = 5000;
    g_World.GetTrader(kPlayer)->m_homeTown = 4;
    // As a signed 16-bit value this is -496. Its upper byte 0xFE reads as -2, while a division by
    // 256 would cut to -1.
    g_World.GetTrader(kPlayer)->m_penalty = static_cast<int16_t>(0xFE10);
    // The two ships differ on purpose: the small one comes first in the chain and has a crew, the
    // large one has more room but no crew. Each statement that chooses a ship can thus be told
    // apart by its answer.
    const uint16_t small = AddShip(kPlayer, 4, 20000, 10);
    const uint16_t large = AddShip(kPlayer, 4, 130000, 0);
    g_Fleet.m_ships[small].m_class = 1;
    const int32_t traders = g_World.GetTraderCount();

    const Row rows[] = {
        {"1 money",
         [](MissionProgram& p) {
             p.Op(1, {Reg(0), Reg(1)});
         },
         {kPlayer},
         {{1, 5000}}},
        {"2 days since the start", [](MissionProgram& p) { p.Op(2, {Reg(0)}); }, {}, {{0, 10}}},
        {"3 ships of a class",
         [](MissionProgram& p) {
             p.Op(3, {Reg(0), Reg(1), Reg(2)});
         },
         {kPlayer, 1},
         {{2, 1}}},
        {"3 all ships",
         [](MissionProgram& p) {
             // The value 4 stands for no single class but counts both ships, where class 1 above
             // finds just the small one.
             p.Op(3, {Reg(0), Reg(1), Reg(2)});
         },
         {kPlayer, 4},
         {{2, 2}}},
        {"4 a human trader", [](MissionProgram& p) { p.Op(4, {Reg(0)}); }, {}, {{0, kPlayer}}},
        {"5 the tick",
         [](MissionProgram& p) { p.Op(5, {Reg(0)}); },
         {},
         {{0, static_cast<int32_t>(kMissionNow)}}},
        {"6 days ahead",
         [](MissionProgram& p) {
             p.Op(6, {Reg(0), Reg(1)});
         },
         {2},
         {{1, static_cast<int32_t>(kMissionNow + 512)}}},
        {"7 home town",
         [](MissionProgram& p) {
             p.Op(7, {Reg(0), Reg(1)});
         },
         {kPlayer},
         {{1, 4}}},
        {"8 local player", [](MissionProgram& p) { p.Op(8, {Reg(0)}); }, {}, {{0, kPlayer}}},
        {"9 Mix mod 7",
         [](MissionProgram& p) {
             p.Op(9, {Reg(0), Reg(1)});
         },
         {7},
         {{1, 1023 % 7}}},
        {"9 a limit of 0",
         [](MissionProgram& p) {
             // A limit of 0 must not reach the modulo, which would divide by zero; the register
             // goes from 5 to 0.
             p.Op(9, {Reg(0), Reg(1)});
         },
         {0, 5},
         {{1, 0}}},
        {"9 a limit of -1",
         [](MissionProgram& p) {
             p.Op(9, {Reg(0), Reg(1)});
         },
         {-1, 5},
         {{1, 0}}},
        {"10 literal",
         [](MissionProgram& p) {
             p.Op(10, {Reg(3), Lit32(-77)});
         },
         {},
         {{3, -77}}},
        {"30 not a ship",
         [](MissionProgram& p) {
             // An index that is no ship gives town 255 rather than a lookup in the fleet.
             p.Op(30, {Reg(0), Reg(1)});
         },
         {-1},
         {{1, 255}}},
        {"30 a ship's town",
         [](MissionProgram& p) {
             p.Op(30, {Reg(0), Reg(1)});
         },
         {small},
         {{1, 4}}},
        {"40 not a ship",
         [](MissionProgram& p) {
             // 60000 is no ship of the fleet, and the answer is the trader count, one past the
             // last valid trader index.
             p.Op(40, {Reg(0), Reg(1)});
         },
         {60000},
         {{1, traders}}},
        {"40 a ship's owner",
         [](MissionProgram& p) {
             p.Op(40, {Reg(0), Reg(1)});
         },
         {large},
         {{1, kPlayer}}},
        {"41 town order",
         [](MissionProgram& p) {
             p.Op(41, {Reg(0), Reg(1)});
         },
         {3},
         {{1, 7}}},
        {"42 a ship in the town",
         [](MissionProgram& p) {
             // The town is taken from the low byte: 0x104 means town 4, where the small ship lies.
             p.Op(42, {Reg(0), Reg(1), Reg(2)});
         },
         {0x104, small},
         {{2, 1}}},
        {"43 whole loads free",
         [](MissionProgram& p) {
             // The large ship wins with 130000 / 2000 = 65 loads against 10 for the small one,
             // although it has no crew. The loads are those of one ship, not the sum of 75.
             p.Op(43, {Reg(0), Reg(1), Reg(2), Reg(3)});
         },
         {kPlayer, 4},
         {{2, large}, {3, 65}}},
        {"43 none in the town",
         [](MissionProgram& p) {
             p.Op(43, {Reg(0), Reg(1), Reg(2), Reg(3)});
         },
         {kPlayer, 5, 9, 9},
         {{2, -1}, {3, 0}}},
        {"49 penalty's upper byte",
         [](MissionProgram& p) {
             p.Op(49, {Reg(0), Reg(1)});
         },
         {kPlayer},
         {{1, -2}}},
        {"50 first ship outside the towns listed",
         [](MissionProgram& p) {
             // Register 3 holds the one town to leave out. With 5 left out, the first ship of the
             // chain in town 4 is found; the next row leaves out 4 and so finds nothing.
             p.Op(50, {Lit8(1), Reg(0), Reg(1), Reg(2), Reg(3)});
         },
         {kPlayer, 0, 0, 5},
         {{1, 4}, {2, small}}},
        {"50 every town listed",
         [](MissionProgram& p) {
             p.Op(50, {Lit8(1), Reg(0), Reg(1), Reg(2), Reg(3)});
         },
         {kPlayer, 0, 0, 4},
         {{1, -1}, {2, -1}}},
        {"52 population",
         [](MissionProgram& p) {
             p.Op(52, {Reg(0), Reg(1)});
         },
         {0},
         {{1, 1000}}},
        {"54 the usable ship",
         [](MissionProgram& p) {
             // Only the small ship has a crew, so there is one candidate whatever the population
             // gives.
             p.Op(54, {Reg(0), Reg(1)});
         },
         {kPlayer},
         {{1, small}}},
    };
    for (const Row& row : rows) {
        // The queue and the missions are emptied for each row, but the world is not built again. A
        // new row must leave the world as it was set up, or the rows after it see other values.
        g_EventQueue.Clear();
        g_MissionList.Clear();
        MissionProgram p(8);
        row.program(p);
        // The program ends in a wait that leads back to itself. A mission that ended would lose
        // its registers, and there would be nothing left to check.
        const uint32_t here = p.Here();
        p.Wait(7, here);
        std::vector<int32_t> registers = row.registers;
        // Register 7 stays 0 in every row and is the length of the closing wait.
        registers.resize(8, 0);
        const uint16_t index = Start(p, registers);
        // A return of 1 means the mission was kept. Otherwise its registers may be gone, so the
        // table stops here instead of reading them.
        ASSERT_EQ(RunMissionScript(g_EventQueue, index, kMissionNow), 1u) << row.name;
        for (auto [r, value] : row.results)
            EXPECT_EQ(RegisterOf(index, r), value) << row.name << ", register " << int(r);
    }
    // Odd inputs such as a limit of 0 or a ship index of -1 are ordinary cases and must not be
    // reported as errors.
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(MissionOpcodesTest, AUsableShipAndAHumanTraderGiveMinusOneWhenThereIsNone) {
    g_Towns[0].m_population = 1001;
    // This ship stands first in the chain, so the statement has to pass over it to reach the
    // usable one.
    const uint16_t idle = AddShip(kPlayer, 4, 20000, 0);  // no crew: not usable
    const uint16_t ready = AddShip(kPlayer, 4, 20000, 5);
    MissionProgram p(8);
    p.Op(54, {Reg(0), Reg(1)});
    p.Op(4, {Reg(2)});
    const uint32_t here = p.Here();
    p.Wait(7, here);
    uint16_t index = Start(p, {kPlayer});
    RunMissionScript(g_EventQueue, index, kMissionNow);
    EXPECT_EQ(RegisterOf(index, 1), ready);  // one usable ship: k = 1001 mod 1 = 0
    EXPECT_EQ(RegisterOf(index, 2), kPlayer);

    g_Fleet.m_ships[ready].m_crew = 0;
    (void)idle;
    g_World.GetTrader(kPlayer)->m_flags = 1;  // no human trader left
    g_EventQueue.Clear();
    index = Start(p, {kPlayer}, 8);
    RunMissionScript(g_EventQueue, index, kMissionNow);
    EXPECT_EQ(RegisterOf(index, 1), -1);
    EXPECT_EQ(RegisterOf(index, 2), -1);
}

TEST_F(MissionOpcodesTest, TakingFiveLoadsFromThreeThousandUnitsGivesOneAndEmptiesTheStock) {
    CKontor* kontor = g_World.FindKontor(kPlayer, 4, true);
    ASSERT_NE(kontor, nullptr);
    kontor->m_goods.m_stock[kTimber] = 3000;
    MissionProgram p(8);
    p.Op(238, {Reg(0), Reg(1), Reg(2), Reg(3), Reg(4)});
    p.Op(238, {Reg(0), Reg(1), Reg(2), Reg(5), Reg(6)});
    const uint32_t here = p.Here();
    p.Wait(7, here);
    const uint16_t index = Start(p, {kPlayer, 4, kTimber, -5, 9, INT32_MAX, 9});
    // Registers 3 and 5 are the amounts in loads, negative to take out; 4 and 6 receive the loads
    // moved and start at 9. Both statements run in one pass, so the second begins with the stock
    // the first has left.
    RunMissionScript(g_EventQueue, index, kMissionNow);
    // Five loads would be 10,000 units. Of the 3,000 there, only 3000 / 2000 = 1 whole load is
    // counted, as a positive number.
    EXPECT_EQ(RegisterOf(index, 4), 1);
    // Then a vast amount in: the stock stops at its field's largest value.
    EXPECT_EQ(kontor->m_goods.m_stock[kTimber], INT32_MAX);
    // The count follows what went in, not what was asked for: 2147483647 / 2000 = 1073741 loads.
    EXPECT_EQ(RegisterOf(index, 6), INT32_MAX / 2000);
}

TEST_F(MissionOpcodesTest, APirateAttackLeavesMinusOneAndAThiefRecordIsReadBack) {
    const uint16_t ship = AddShip(kPlayer, 4, 20000, 5);
    MissionProgram p(8);
    p.Op(249, {Reg(0), Reg(1), Lit8(0), Reg(4)});
    p.Op(252, {Lit8(3), Lit8(9), Lit8(2), Lit8(5), Reg(5)});
    // Reads the record that the statement before it made, through the number left in register 5,
    // so the order of the two matters.
    p.Op(22, {Reg(5), Reg(6)});
    const uint32_t here = p.Here();
    p.Wait(7, here);
    const uint16_t index = Start(p, {0x0102, ship, 0, 0, 99});
    RunMissionScript(g_EventQueue, index, kMissionNow);
    EXPECT_EQ(RegisterOf(index, 4), -1);
    ASSERT_EQ(m_session.posted.size(), 1u);
    const GameCommand& attack = m_session.posted[0];
    EXPECT_EQ(attack.type, CMD_PIRATE_ATTACK);
    // The two bytes of register 0 change places: the upper one, 1, goes to bits 16 to 23 and the
    // lower one, 2, to bits 24 to 31.
    EXPECT_EQ(attack.p1, ship | 0x01u << 16 | 0x02u << 24);
    // The command carries the mission's record index and the number of its result register, 4. The
    // top byte is masked out and not checked.
    EXPECT_EQ(attack.p2 & 0xFFFFFF, index | 4u << 16);
    const uint32_t made = static_cast<uint32_t>(RegisterOf(index, 5));
    const EventRecord* thief = g_EventQueue.GetRecord(made);
    ASSERT_NE(thief, nullptr);
    EXPECT_EQ(thief->m_type, EREIGNIS_REISENDER);
    EXPECT_EQ(thief->m_due, kMissionNow + 1);
    // The third operand, 2, is a span in days and is kept apart from the due time, which is the
    // very next tick.
    EXPECT_EQ(thief->U32(16), kMissionNow + 2 * 256);
    EXPECT_EQ(RegisterOf(index, 6), thief->U16(8));

    // A client machine draws nothing and posts nothing, but leaves the same -1.
    m_session.posted.clear();
    m_session.state.m_role = 1;
    g_EventQueue.Clear();
    const uint16_t client = Start(p, {0x0102, ship, 0, 0, 99}, 8);
    RunMissionScript(g_EventQueue, client, kMissionNow);
    // Register 4 started at 99 again, so the client has written the -1 itself.
    EXPECT_EQ(RegisterOf(client, 4), -1);
    EXPECT_TRUE(m_session.posted.empty());
}

TEST_F(MissionOpcodesTest, MoneyAndCargoStayWithinTheirFields) {
    const uint16_t ship = AddShip(kPlayer, 4, 10000, 5);
    CTrader& player = *g_World.GetTrader(kPlayer);
    player.m_money = 100;
    MissionProgram p(8);
    p.Op(248, {Reg(0), Reg(1)});
    p.Op(248, {Reg(0), Reg(2)});
    p.Op(244, {Reg(3), Reg(4), Reg(5)});
    const uint32_t here = p.Here();
    p.Wait(7, here);
    // The free room has to be read before the script runs, because the script fills it.
    const int32_t room = g_Fleet.m_ships[ship].UpdateLoad();
    const uint16_t index = Start(p, {kPlayer, 1000, -300, ship, kTimber, INT32_MAX});
    RunMissionScript(g_EventQueue, index, kMissionNow);
    // 100 + 1000 - 300 = 800. The accounts below keep both amounts apart and positive instead of
    // booking a net 700.
    EXPECT_EQ(static_cast<int32_t>(player.m_money), 800);
    EXPECT_EQ(player.m_accounts[CTrader::ACC_OTHER_INCOME], 1000);
    EXPECT_EQ(player.m_accounts[CTrader::ACC_OTHER_EXPENSES], 300);
    // A vast amount is cut to the free room, in whole loads.
    EXPECT_GT(room, 2000);
    EXPECT_EQ(g_Fleet.m_ships[ship].m_cargo[kTimber], room / 2000 * 2000);

    g_EventQueue.Clear();
    // The smallest value cannot be negated in 32 bits, so taking out this many loads must still
    // stop at an empty hold. Both money amounts are 0 here.
    const uint16_t again = Start(p, {kPlayer, 0, 0, ship, kTimber, INT32_MIN}, 8);
    RunMissionScript(g_EventQueue, again, kMissionNow);
    EXPECT_EQ(g_Fleet.m_ships[ship].m_cargo[kTimber], 0);
}

}  // namespace
