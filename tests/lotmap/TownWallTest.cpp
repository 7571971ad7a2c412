// The town wall: tracing a stage along its wall line, its costs, ordering and building it, the
// completion that tears down the older gates and bills the offices, towers, and the waypoint
// list the trace fills.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "LotMapFixture.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "fleet/EventQueue.h"
#include "world/BuildingTypes.h"
#include "world/Kontor.h"
#include "world/Trader.h"
#include "world/WorldChains.h"

namespace {

struct Cell {
    int row, column;
    char c;
};

// A map of plain ground ('.') with the given cells drawn over it, wall entry point 0 at entry.
CTownLotMap WallMap(int rows, int columns, const std::vector<Cell>& cells, TownPoint entry) {
    std::vector<std::string> ground(static_cast<size_t>(rows),
                                    std::string(static_cast<size_t>(columns), '.'));
    for (const Cell& c : cells)
        ground[static_cast<size_t>(c.row)][static_cast<size_t>(c.column)] = c.c;
    CTownLotMap map = Drawn(ground);
    map.m_entryPoints[0] = entry;
    return map;
}

std::vector<WaypointEntry> Entries(const CWaypointList& list) { return {list.begin(), list.end()}; }

TEST(WaypointListTest, FreeOnAFreshListAndReserveTwice) {
    CWaypointList list;
    list.Free();
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.m_second, 0u);
    EXPECT_FALSE(list.HasBuffer());

    ASSERT_TRUE(list.Reserve(2));
    ASSERT_TRUE(list.Append({1, 2, 36, 0}));
    list.m_second = 1;
    ASSERT_TRUE(list.Reserve(3));
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.m_second, 0u);
    EXPECT_EQ(list.Capacity(), 3u);
    // Past the reserved room nothing is added.
    for (uint8_t i = 0; i < 3; ++i)
        EXPECT_TRUE(list.Append({i, i, 36, 0}));
    EXPECT_FALSE(list.Append({9, 9, 36, 0}));
    EXPECT_EQ(list.Count(), 3u);
}

// Paths with gates of both kinds met in each of the four directions: the pieces in order with
// their orientation codes, the gate count in the second counter.
TEST(TownWallTraceTest, PathsWithGatesOfBothKinds) {
    struct Case {
        const char* what;
        std::vector<Cell> cells;
        TownPoint entry;
        std::vector<WaypointEntry> pieces;
    };
    const Case cases[] = {
        {"down-right then up-right",
         {{2, 2, 'L'}, {3, 4, 'L'}, {4, 6, 'Z'}, {7, 12, 'L'}, {6, 14, 'L'}, {5, 16, 'Z'}, {2, 22, 'L'}},
         {2, 2},
         {{2, 2, 36, 225},
          {3, 4, 36, 224},
          {6, 10, 38, 224},
          {7, 12, 36, 64},
          {6, 14, 36, 32},
          {3, 20, 37, 32},
          {2, 22, 36, 161}}},
        {"up-left then down-left",
         {{6, 20, 'L'}, {5, 18, 'Y'}, {2, 12, 'L'}, {3, 10, 'X'}, {6, 4, 'L'}},
         {6, 20},
         {{6, 20, 36, 97}, {5, 18, 38, 224}, {2, 12, 36, 192}, {3, 10, 37, 32}, {6, 4, 36, 33}}},
    };
    for (const Case& c : cases) {
        const CTownLotMap map = WallMap(9, 24, c.cells, c.entry);
        CWaypointList list;
        map.TraceWallPath(0, list);
        EXPECT_EQ(Entries(list), c.pieces) << c.what;
        EXPECT_EQ(list.m_second, 2u) << c.what;
        EXPECT_EQ(map, WallMap(9, 24, c.cells, c.entry)) << c.what << ": the trace leaves the grid as it was";
    }
}

TEST(TownWallTraceTest, AnEntryPointOffThePlainWallLineGivesNoPath) {
    CWaypointList list;
    WallMap(6, 8, {{2, 2, 'Z'}}, {2, 2}).TraceWallPath(0, list);
    EXPECT_EQ(list.Count(), 0u);
    WallMap(6, 8, {{2, 2, 'L'}}, {2, 2}).TraceWallPath(1, list);  // no entry point 1
    EXPECT_EQ(list.Count(), 0u);
    WallMap(6, 8, {{2, 2, 'L'}}, {2, 2}).TraceWallPath(4, list);
    EXPECT_EQ(list.Count(), 0u);
}

// A wall line that runs round in a circle (as a damaged map or save may hold) ends at the
// reserved room of 2 x (rows + columns) pieces, and says so.
TEST(TownWallTraceTest, ALoopingWallLineEndsAtTheReservedRoom) {
    std::vector<std::string> messages;
    const MessageReceiver before = SetMessageReceiver([&](const std::string& m) { messages.push_back(m); });
    const CTownLotMap map = WallMap(6, 8, {{2, 4, 'L'}, {3, 2, 'L'}, {4, 4, 'L'}, {3, 6, 'L'}}, {2, 4});
    CWaypointList list;
    map.TraceWallPath(0, list);
    SetMessageReceiver(before);
    EXPECT_EQ(list.Count(), 28u);
    EXPECT_EQ(list.Capacity(), 28u);
    EXPECT_EQ(messages.size(), 1u);
}

// A human trader with an office in kTown, a rival with one, and a computer mayor.
class TownWallTest : public TownTraderTest {
protected:
    void SetUp() override {
        TownTraderTest::SetUp();
        SetUpTraderAndMarket(10000000, 400000);
        m_rival = g_World.AddTrader(kTown, 0, 0, 0);
        m_mayor = g_World.AddTrader(kTown, 1, 0, 0);
        CTown& town = g_Towns[kTown];
        town.ClearLots();
        town.m_lotMap = Drawn(std::vector<std::string>(12, std::string(48, '+')),
                              std::vector<std::string>(12, std::string(48, '*')));
        town.m_lotMap.m_points[0] = TownPoint{6, 6};
        town.m_council.m_mayor = static_cast<uint8_t>(m_mayor);
        g_World.FindKontor(m_trader, kTown, true);
    }
    // A lot of the town's wall list (or pending list) at the head.
    uint16_t AddWallLot(uint16_t& head, int row, int column, int type, uint8_t owner) {
        return g_Towns[kTown].AddLotAtHead(head, row, column, owner, type, 32, 0);
    }
    // n finished production lots of type 3 (table value 80) for the trader's office.
    void AddOfficeLots(uint16_t trader, int n) {
        CTown& town = g_Towns[kTown];
        CKontor* office = g_World.FindKontor(trader, kTown, true);
        for (int k = 0; k < n; ++k)
            AddWallLot(office->m_firstProductionLot, 10, 2 * k, 3, static_cast<uint8_t>(trader));
        ASSERT_LT(office->m_firstProductionLot, town.GetLotCapacity());
    }
    std::vector<uint16_t> Chain(uint16_t head) {
        std::vector<uint16_t> out;
        for (uint16_t i : LotChain(g_Towns[kTown], head))
            out.push_back(i);
        return out;
    }
    std::vector<uint32_t> DebtsOf(uint16_t trader) {
        std::vector<uint32_t> out;
        for (uint16_t i : g_EventQueue.Chain(g_EventQueue.m_head)) {
            const EventRecord& r = g_EventQueue.m_records[i];
            if (r.m_type == EREIGNIS_KREDITE && r.U8(kLoanBorrowerAt) == trader) {
                out.push_back(r.U16(kLoanToRepayAt));
                EXPECT_EQ(r.U8(kLoanLenderAt), 255);
                EXPECT_EQ(r.U8(kLoanKindAt), 2);
                EXPECT_EQ(r.m_due, g_World.GetTick() + 5120);
            }
        }
        return out;
    }
    uint16_t m_rival = 0;
    uint16_t m_mayor = 0;
};

TEST_F(TownWallTest, StageCostsFromThePathLength) {
    CTown& town = g_Towns[kTown];
    auto market = [&](int32_t tiles, int32_t timber, int32_t iron) {
        const int32_t amounts[4] = {tiles * 2000, timber * 2000, iron * 200, 0};
        int64_t total = 0;
        for (int i = 0; i < 4; ++i)
            total += static_cast<int64_t>(static_cast<float>(amounts[i]) *
                                          g_PriceTable.GetUnitPrice(kTown, kBuildMaterialGoods[i], true));
        return static_cast<int32_t>(total);
    };
    struct Case {
        int pieces;
        int32_t tiles, timber, money, days;
    };
    // No path (the entry point's cell is not plain wall line), and a zigzag of 20 pieces.
    for (const Case& c : {Case{0, 75, 6, 1200, 5}, Case{20, 275, 26, 5200, 21}}) {
        std::vector<Cell> cells;
        for (int k = 0; k < c.pieces; ++k)
            cells.push_back({5 + k % 2, 2 + 2 * k, 'L'});
        town.m_lotMap = WallMap(9, 48, cells, {5, 2});
        BuildCostRecord record;
        record.type = 36;
        town.GetWallStageCosts(record);
        EXPECT_EQ(record.needed[0], c.tiles);
        EXPECT_EQ(record.needed[1], c.timber);
        EXPECT_EQ(record.needed[2], c.timber);
        EXPECT_EQ(record.needed[3], 0);
        EXPECT_EQ(record.toBuy[0], c.tiles);
        EXPECT_EQ(record.marketCost, market(c.tiles, c.timber, c.timber));
        EXPECT_EQ(record.money, c.money + record.marketCost);
        EXPECT_EQ(record.days, c.days);
        EXPECT_EQ(record.trader, m_mayor);
    }
}

// Ordering a stage makes its pending lots (last piece first) and uses its entry point; the
// pieces go into construction one by one, each paid by the trader.
TEST_F(TownWallTest, AnOrderedStageIsBuiltPieceByPiece) {
    CTown& town = g_Towns[kTown];
    town.m_lotMap = WallMap(9, 24, {{2, 2, 'L'}, {3, 4, 'L'}, {4, 6, 'Z'}, {7, 12, 'L'}}, {2, 2});
    town.OrderWallStage(4);  // no such stage
    EXPECT_EQ(town.GetLotCapacity(), 0);
    town.OrderWallStage(0);
    const std::vector<uint16_t> pending = Chain(town.m_pendingWallList);
    ASSERT_EQ(pending.size(), 4u);  // (2,2), (3,4), the gate at (6,10), (7,12): the last first
    EXPECT_EQ(town.m_lots[pending[0]].row, 7);
    EXPECT_EQ(town.m_lots[pending[0]].owner, 255);
    EXPECT_EQ(town.m_lots[pending[1]].type, 38);
    EXPECT_FALSE(town.m_lotMap.HasEntryPoint(0));
    town.m_lotMap.m_entryPoints[1] = TownPoint{2, 2};
    town.OrderWallStage(1);  // another stage waits while one is pending
    EXPECT_EQ(Chain(town.m_pendingWallList).size(), 4u);

    const int32_t money = g_World.GetTrader(m_trader)->m_money;
    town.BuildWallParts(m_rival, 0);  // no office: nothing
    town.BuildWallParts(m_trader, 0);
    EXPECT_EQ(Chain(town.m_pendingWallList).size(), 3u);
    EXPECT_EQ(town.m_wallList, pending[0]);
    EXPECT_EQ(town.m_constructionSlots[0], pending[0]);
    EXPECT_LT(g_World.GetTrader(m_trader)->m_money, money);
    EXPECT_EQ(town.m_lotMap.Cell(7, 12) & 63, 5);
    town.BuildWallParts(m_trader, 1);
    EXPECT_EQ(town.m_wallList, pending[1]);
    EXPECT_EQ(town.m_wallSize, 1 + 1 + 3);
}

// The last piece of stage 1 is started: stage 0's gate and gate tower come down, its wall part
// and the port tower stay, and the counters are counted again.
TEST_F(TownWallTest, CompletingAStageRemovesTheOlderGatesAndGateTowers) {
    CTown& town = g_Towns[kTown];
    const uint16_t port = AddWallLot(town.m_wallList, 2, 10, BT_PORT_TOWER, 255);
    const uint16_t gate = AddWallLot(town.m_wallList, 4, 20, BT_TOWN_GATE_A, 255);
    const uint16_t gateTower = AddWallLot(town.m_wallList, 2, 30, BT_GATE_TOWER, 255);
    const uint16_t oldPart = AddWallLot(town.m_wallList, 2, 40, BT_TOWN_WALL, 255);
    const uint16_t newPart = AddWallLot(town.m_pendingWallList, 8, 8, BT_TOWN_WALL, 254);
    town.m_constructionSlots[5] = gateTower;  // still being built
    town.BuildWallParts(m_trader, 0);
    EXPECT_EQ(Chain(town.m_wallList), (std::vector<uint16_t>{newPart, oldPart, port}));
    EXPECT_EQ(town.m_lots[gate].type, 255);
    EXPECT_EQ(town.m_lots[gateTower].type, 255);
    EXPECT_EQ(town.m_constructionSlots[5], 0xFFFF);
    EXPECT_EQ(town.m_wallSize, 2);
    EXPECT_EQ(town.m_towers, 1);
}

// The offices share the wall by the table value of their buildings, at most 500 a piece of
// wall; the debts fall due in 20 days in records of at most 50,000; the mayor is repaid.
TEST_F(TownWallTest, OfficesOweTheirBuildingsValueUpToTheWallsSize) {
    CTown& town = g_Towns[kTown];
    for (int k = 0; k < 3; ++k)
        AddWallLot(town.m_wallList, 2, 4 * k, BT_TOWN_WALL, 255);
    AddWallLot(town.m_pendingWallList, 8, 8, BT_TOWN_WALL, 254);
    AddOfficeLots(m_trader, 15);  // 1,200: under the cap of 4 x 500
    AddOfficeLots(m_rival, 30);   // 2,400: capped at 2,000
    AddOfficeLots(m_mayor, 40);   // the mayor's own office owes nothing
    const int32_t mayorMoney = g_World.GetTrader(m_mayor)->m_money;
    town.BuildWallParts(m_trader, 0);
    ASSERT_EQ(town.m_wallSize, 4);
    EXPECT_EQ(DebtsOf(m_trader), (std::vector<uint32_t>{50000, 50000, 20000}));
    EXPECT_EQ(DebtsOf(m_rival), (std::vector<uint32_t>{50000, 50000, 50000, 50000}));
    EXPECT_TRUE(DebtsOf(m_mayor).empty());
    EXPECT_EQ(g_World.GetTrader(m_rival)->m_accounts[CTrader::ACC_OTHER_EXPENSES], 200000);
    EXPECT_EQ(g_World.GetTrader(m_mayor)->m_money - mayorMoney, 320000);
}

TEST_F(TownWallTest, WallStageWhileStageTwoIsBuilt) {
    CTown& town = g_Towns[kTown];
    AddWallLot(town.m_pendingWallList, 8, 8, BT_TOWN_WALL, 253);
    EXPECT_EQ(town.GetWallStage(), 0);
    AddWallLot(town.m_wallList, 2, 2, BT_TOWN_WALL, 254);
    EXPECT_EQ(town.GetWallStage(), 1);
}

// A port tower on free ground, a gate tower on a built wall part; a cell outside the map, or
// one that is neither, changes nothing. A payer that is no trader builds from the town's stock
// for nothing.
TEST_F(TownWallTest, TowersOnFreeGroundAndOnTheWall) {
    CTown& town = g_Towns[kTown];
    const int32_t timber = town.m_goods.m_stock[GOOD_TIMBER];
    const int32_t money = g_World.GetTrader(m_trader)->m_money;
    town.BuildTower(static_cast<uint8_t>(m_trader), 200, 3);
    town.BuildTower(static_cast<uint8_t>(m_trader), 3, 200);
    EXPECT_EQ(town.GetLotCapacity(), 0);
    town.BuildTower(static_cast<uint8_t>(m_trader), 4, 4);
    ASSERT_LT(town.m_wallList, town.GetLotCapacity());
    EXPECT_EQ(town.m_lots[town.m_wallList].type, BT_PORT_TOWER);
    EXPECT_EQ(town.m_towers, 1);
    EXPECT_EQ(town.m_lotMap.Cell(4, 4) & 63, 11);
    EXPECT_EQ(town.m_goods.m_stock[GOOD_TIMBER], timber - 20 * 2000);
    EXPECT_GT(money - g_World.GetTrader(m_trader)->m_money, 2500);

    const uint16_t part = AddWallLot(town.m_wallList, 8, 20, BT_TOWN_WALL, 255);
    town.m_lotMap.MarkWallCells(8, 20);
    const int32_t mayorMoney = g_World.GetTrader(m_mayor)->m_money;
    town.BuildTower(252, 8, 20);  // a built-in mayor
    EXPECT_EQ(town.m_lots[part].type, BT_GATE_TOWER);
    EXPECT_EQ(town.m_lots[part].remaining, 200);
    EXPECT_EQ(town.m_towers, 2);
    EXPECT_EQ(town.m_goods.m_stock[GOOD_TIMBER], timber - 40 * 2000);
    EXPECT_EQ(g_World.GetTrader(m_mayor)->m_money, mayorMoney);
}

// The site mask marks the two gate-tower sites of each gate, less those already built.
TEST_F(TownWallTest, TheTowerSiteMaskMarksTheFreeGateTowerSites) {
    CTown& town = g_Towns[kTown];
    AddWallLot(town.m_wallList, 5, 20, BT_TOWN_GATE_A, 255);
    AddWallLot(town.m_wallList, 8, 14, BT_GATE_TOWER, 255);
    const std::vector<uint8_t> mask = town.BuildTowerSiteMask();
    const int rows = town.m_lotMap.m_rows;
    auto at = [&](int r, int c) { return mask[static_cast<size_t>(c) * rows + r]; };
    EXPECT_EQ(at(8, 14), 0);  // (r + 3, c - 6): a gate tower stands there
    EXPECT_EQ(at(4, 22), 1);  // (r - 1, c + 2)
    int marked = 0;
    for (uint8_t m : mask)
        marked += m;
    EXPECT_EQ(marked, 1);
}

}  // namespace

namespace {
// Every fixture town's first wall stage runs along its whole wall line, from shore to shore,
// through a gate on each of its three-cell gate marks.
TEST(TownWallTraceTest, EachFixtureTownTracesItsWholeFirstStage) {
    for (int t = 0; t < kTownCount; ++t) {
        const CTownLotMap map = MakeFixtureTown(t);
        int lineCells = 0, gateCells = 0;
        for (uint8_t cell : map.m_cells) {
            lineCells += cell == 10;
            gateCells += cell >= 7 && cell <= 9;
        }
        CWaypointList list;
        map.TraceWallPath(0, list);
        int gates = 0;
        for (const WallPathEntry& entry : list)
            gates += entry.kind == 37 || entry.kind == 38;
        EXPECT_GE(gates, 1) << "town " << t;
        EXPECT_EQ(gateCells, 3 * gates) << "town " << t;
        EXPECT_EQ(static_cast<int>(list.Count()), lineCells + gates) << "town " << t;
        EXPECT_GT(lineCells, 30) << "town " << t;
        ASSERT_GT(list.Count(), 0u);
        EXPECT_EQ(list[list.Count() - 1].row, map.m_rows - 2) << "town " << t;
        EXPECT_TRUE(map.Cell(map.m_points[0].row, map.m_points[0].column) & 0x80) << "town " << t;
    }
}
}  // namespace
