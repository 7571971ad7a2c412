// Wells, large wells and paving, and the town logic's daily task: what a town orders by itself.
#include <gtest/gtest.h>

#include <vector>

#include "LotMapFixture.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/SessionLink.h"
#include "world/BuildingTypes.h"
#include "world/Trader.h"

namespace {

struct FakeSession : ISessionEvents {
    uint32_t freeSlots = 52;
    std::vector<GameCommand> posted;
    uint32_t FreeCommandSlots() override { return freeSlots; }
    void PostFromSimulation(const GameCommand& cmd) override { posted.push_back(cmd); }
};

class TownLogicTest : public LotMapTest {
protected:
    static constexpr int kTown = 7;
    void SetUp() override {
        LotMapTest::SetUp();
        m_state.m_role = 0;
        LinkSession(&m_state, &m_session);
        CTown& town = g_Towns[kTown];
        town.ClearLots();
        // House lots inside the wall everywhere: every well search succeeds at its start.
        town.m_lotMap = Drawn(std::vector<std::string>(60, std::string(60, 'H')),
                              std::vector<std::string>(60, std::string(60, '*')));
        town.m_lotMap.m_points[0] = TownPoint{30, 30};
        town.m_lotMap.m_points[3] = TownPoint{10, 12};
    }
    void TearDown() override {
        LinkSession(nullptr, nullptr);
        LotMapTest::TearDown();
    }
    // Runs the town logic on a day of the year whose task (day mod 8) is given.
    void RunTask(int task) {
        g_World.SetDate(static_cast<uint16_t>(64 + task), 1300);
        g_Towns[kTown].RunTownLogic();
    }
    SessionState m_state;
    FakeSession m_session;
};

TEST_F(TownLogicTest, TheNextWellIsLookedForAwayFromTheChurch) {
    CTown& town = g_Towns[kTown];
    int row = -1, column = -1;
    town.m_wells = 5;  // four wells: 25 rows and 25 columns down-right
    ASSERT_TRUE(town.FindNextWellSite(row, column));
    EXPECT_EQ(row, 35);
    EXPECT_EQ(column, 37);
    town.m_wells = 2;  // one well: 25 columns left, wrapped back into the map
    ASSERT_TRUE(town.FindNextWellSite(row, column));
    EXPECT_EQ(row, 10);
    EXPECT_EQ(column, (-25 & 255) % 56 + 2);
    // A map of four or fewer rows or columns leaves no room for a well site.
    town.m_lotMap =
        Drawn(std::vector<std::string>(4, std::string(4, 'H')), std::vector<std::string>(4, "****"));
    row = column = -1;
    EXPECT_FALSE(town.FindNextWellSite(row, column));
    EXPECT_EQ(row, -1);
}

// With two large wells (q = 2) the smelting works of 61 workers need a third, of 60 not; a town
// without a site marks itself once and looks no more.
TEST_F(TownLogicTest, LargeWellsForTheSmeltingWorks) {
    CTown& town = g_Towns[kTown];
    town.m_goods.m_stock[GOOD_TIMBER] = 20000;
    town.m_goods.m_stock[GOOD_IRON_GOODS] = 2000;
    for (int k = 0; k < 2; ++k) {
        const uint16_t i = town.AllocateLot();
        town.m_lots[i].type = BT_LARGE_WELL;
        town.m_lots[i].next = town.m_publicList;
        town.m_publicList = i;
    }
    town.m_lotMap.Cell(40, 21) = 15;  // a large-well site
    town.BuildLargeWellIfNeeded(60);
    EXPECT_EQ(town.m_constructionSlots[0], 0xFFFF);
    town.BuildLargeWellIfNeeded(61);
    ASSERT_NE(town.m_constructionSlots[0], 0xFFFF);
    const TownLot& well = town.m_lots[town.m_publicList];
    EXPECT_EQ(well.type, BT_LARGE_WELL);
    EXPECT_EQ(well.remaining, 50);
    EXPECT_EQ(town.m_lotMap.Cell(40, 21), 11);
    EXPECT_EQ(town.m_lotMap.Cell(40, 19), 11);
    EXPECT_EQ(town.m_lotMap.Cell(41, 20), 11);
    EXPECT_EQ(town.m_goods.m_stock[GOOD_TIMBER], 20000);  // built at no cost

    // No site left: the flag is set once, and a site found later is no longer looked for.
    town.m_constructionSlots[0] = 0xFFFF;
    town.BuildLargeWellIfNeeded(1000);
    EXPECT_TRUE(town.m_stateFlags & TSF_NO_LARGE_WELL_SITE);
    town.m_lotMap.Cell(50, 21) = 15;
    town.BuildLargeWellIfNeeded(1000);
    EXPECT_EQ(town.m_constructionSlots[0], 0xFFFF);
}

TEST_F(TownLogicTest, PavingWithNothingToPaveStillTakesItsSlot) {
    CTown& town = g_Towns[kTown];
    EXPECT_EQ(town.PaveStreets(255), 1);  // the town's own order
    EXPECT_EQ(town.m_constructionSlots[0], 65510);
    EXPECT_EQ(town.m_pavedStreetCells, 0);
    // 26 work units: five days of five, and one more.
    for (int day = 0; day < 5; ++day)
        town.AdvanceConstruction(5);
    EXPECT_EQ(town.m_constructionSlots[0], 65535);
    town.AdvanceConstruction(5);
    EXPECT_EQ(town.m_constructionSlots[0], 0xFFFF);
}

// A house order the town cannot place while the citizens need room extends the wall.
TEST_F(TownLogicTest, TheRichNeedRoomByTheLeagueOrOtherMeasure) {
    for (int t = 0; t <= kTownCount; ++t)
        g_World.AddTrader(static_cast<uint8_t>(t % kTownCount), 1, 0, 0);
    struct Case {
        bool league;
        bool extends;
    };
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        CTown& town = g_Towns[kTown];
        m_session.posted.clear();
        town.m_lotMap = Drawn(std::vector<std::string>(8, std::string(8, 'O')));
        town.m_lotMap.m_entryPoints[1] = TownPoint{2, 2};
        town.m_stateFlags = c.league ? uint32_t{TSF_LEAGUE} : 0u;
        town.m_citizens[CITIZENS_RICH] = 970;
        town.m_housing[CITIZENS_RICH] = 970;
        for (int g : kBuildMaterialGoods)
            town.m_goods.m_stock[g] = 1000000;
        RunTask(1);
        ASSERT_EQ(m_session.posted.size(), c.extends ? 1u : 0u) << c.league;
        if (c.extends) {
            EXPECT_EQ(m_session.posted[0].type, CMD_BUILD_WALL_STAGE);
            EXPECT_EQ(m_session.posted[0].p1, 1u);
            EXPECT_EQ(m_session.posted[0].p2, static_cast<uint32_t>(kTown));
        }
    }
}

// Streets below 40 % paved are paved; a league town never digs a well by itself; with six busy
// slots nothing is decided; 32 queued commands hold back tasks 0, 2, 4 and 6.
TEST_F(TownLogicTest, TheTasksAndWhatHoldsThemBack) {
    CTown& town = g_Towns[kTown];
    auto prepare = [&](CTown& t) {
        t.m_streetCells = 100;
        t.m_pavedStreetCells = 39;
        t.m_population = 5000;
        t.m_stateFlags = 0;
        t.m_productionTotal = 20;
        t.m_productionInside = 5;
        t.m_lotMap.m_entryPoints[2] = TownPoint{5, 5};
        for (uint16_t& s : t.m_constructionSlots)
            s = 0xFFFF;
    };
    struct Case {
        const char* what;
        int task;
        uint32_t queued;
        void (*change)(CTown&);
        uint32_t posts;  // the command type posted, 0 none
    };
    const Case cases[] = {
        {"39 % paved", 2, 0, nullptr, CMD_ORDER_TOWN_WORK},
        {"40 % paved", 2, 0, [](CTown& t) { t.m_pavedStreetCells = 40; }, 0},
        {"a well", 6, 0, nullptr, CMD_BUILD_BUILDING},
        {"a league town's well", 6, 0, [](CTown& t) { t.m_stateFlags = uint32_t{TSF_LEAGUE}; }, 0},
        {"six busy slots", 2, 0,
         [](CTown& t) {
             for (uint16_t& s : t.m_constructionSlots)
                 s = 65510;
         },
         0},
        {"production outside the wall", 4, 0, nullptr, CMD_BUILD_WALL_STAGE},
        {"31 queued", 6, 31, nullptr, CMD_BUILD_BUILDING},
        {"32 queued: paving", 2, 32, nullptr, 0},
        {"32 queued: a well", 6, 32, nullptr, 0},
        {"32 queued: the wall", 4, 32, nullptr, 0},
        {"32 queued: pending wall parts", 0, 32, nullptr, 0},
        {"pending wall parts", 0, 0, nullptr, CMD_PLACE_BUILDING_ORDERS},
    };
    for (const Case& c : cases) {
        prepare(town);
        town.m_pendingWallList = 0xFFFF;
        if (c.task == 0) {
            const uint16_t i = town.AllocateLot();
            town.m_lots[i].type = BT_TOWN_GATE_A;
            town.m_lots[i].next = 0xFFFF;
            town.m_pendingWallList = i;
        }
        if (c.change)
            c.change(town);
        m_session.freeSlots = 52 - c.queued;
        m_session.posted.clear();
        RunTask(c.task);
        ASSERT_EQ(m_session.posted.size(), c.posts ? 1u : 0u) << c.what;
        if (c.posts) {
            EXPECT_EQ(m_session.posted[0].type, c.posts) << c.what;
        }
    }
    // The well is asked for where the search found it, paid by the town's own merchant.
    prepare(town);
    m_session.freeSlots = 52;
    m_session.posted.clear();
    RunTask(6);
    ASSERT_EQ(m_session.posted.size(), 1u);
    EXPECT_EQ(m_session.posted[0].p1, kTown | kTown << 8 | 10u << 16 | 37u << 24);
    EXPECT_EQ(m_session.posted[0].p2, static_cast<uint32_t>(BT_WELL));
}

}  // namespace
