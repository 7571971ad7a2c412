// What the human players know of the towns: the ring of the towns' state words, the age of each
// player's news, how fresh news spreads by sailing distance, and the save section's rows.
#include <vector>

#include "LetterFixture.h"
#include "common/ByteIO.h"
#include "common/GameTime.h"
#include "fleet/Ship.h"

namespace {
using Row = CTownInfoHistory::Row;

Row AllAges(uint8_t age) {
    Row row;
    row.fill(age);
    return row;
}
const Row kAllOld = AllAges(15);

// Town merchants 0..19, then trader 20 (human, the local player), 21 (computer) and 22 (human).
class TownInfoTest : public LetterTest {
protected:
    static CTownInfoHistory& Info() { return g_World.m_townInfo; }
    static Row& RowOf(uint16_t trader) { return *Info().m_rows[trader - kTownCount]; }
};
}  // namespace

TEST_F(TownInfoTest, FreshNewsSpreadsADayPerSixteenUnitsOfSailing) {
    ASSERT_NE(g_World.FindKontor(20, 0, true), nullptr);
    Info().DailyUpdate(5 * kTicksPerDay);
    const Row& row = RowOf(20);
    // From the office town 0: town 6 lies 4 units away, town 1 17, town 11 18, town 5 29, town 2
    // 41 and town 9 94.
    EXPECT_EQ(row[0], 0);
    EXPECT_EQ(row[6], 1);
    EXPECT_EQ(row[1], 2);
    EXPECT_EQ(row[11], 2);
    EXPECT_EQ(row[5], 2);
    EXPECT_EQ(row[2], 3);
    EXPECT_EQ(row[9], 6);

    // A computer trader gets no row; a new human trader without an office has all ages 15
    // after its first day (16 before the cap).
    ASSERT_EQ(Info().m_rows.size(), 3u);
    EXPECT_EQ(Info().m_rows[1], nullptr);
    EXPECT_EQ(RowOf(22), kAllOld);
}

TEST_F(TownInfoTest, AShipInPortMakesNewsFreshThere) {
    Info().DailyUpdate(kTicksPerDay);
    struct Case {
        const char* what;
        uint8_t town, trader;
        bool changes;
    };
    const Case cases[] = {
        {"no town", 20, 20, false},
        {"a town merchant", 10, 19, false},
        {"a computer trader without a row", 10, 21, false},
        {"a trader beyond the rows", 10, 23, false},
        {"a player", 10, 22, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Row> before = {RowOf(20), RowOf(22)};
        Info().MarkTownSeen(c.town, c.trader);
        const std::vector<Row> after = {RowOf(20), RowOf(22)};
        EXPECT_EQ(after != before, c.changes);
    }
    // Town 10's news is fresh; town 11, 15 units away, a day old; town 13, 23 away, two days;
    // town 9, 93 away, six.
    EXPECT_EQ(RowOf(22)[10], 0);
    EXPECT_EQ(RowOf(22)[11], 1);
    EXPECT_EQ(RowOf(22)[13], 2);
    EXPECT_EQ(RowOf(22)[9], 6);
}

TEST_F(TownInfoTest, TheRingRecordsNoShortageForAGoodFieldNamingNoGood) {
    struct Case {
        uint32_t field;
        bool keepsBit17;
    };
    for (const Case& c : {Case{0, true}, Case{23, true}, Case{24, false}, Case{31, false}}) {
        g_Towns[4].m_stateFlags = TSF_SIEGE | TSF_OUT_OF_STOCK | (c.field << 18);
        Info().DailyUpdate(40 * kTicksPerDay);
        const uint32_t stored = Info().GetEntry(4, 40);
        EXPECT_EQ((stored & TSF_OUT_OF_STOCK) != 0, c.keepsBit17) << c.field;
        EXPECT_EQ(stored | TSF_OUT_OF_STOCK, g_Towns[4].m_stateFlags);
        EXPECT_EQ(Info().GetEntry(4, 40 + 16), stored);
    }
}

TEST_F(TownInfoTest, ThePlayerKnowsTheStateOfTheDayHisNewsLeft) {
    // A plague in town 7 until day 60, a siege from day 62 on; today is day 64.
    for (uint32_t day = 49; day <= 64; ++day) {
        g_World.m_tick = day * kTicksPerDay;
        g_Towns[7].m_stateFlags =
            (day <= 60 ? uint32_t{TSF_PLAGUE} : 0u) | (day >= 62 ? uint32_t{TSF_SIEGE} : 0u) | (31u << 18);
        Info().DailyUpdate(g_World.m_tick);
    }
    // The news of town 7 is 3 days old: the plague is over, the siege not yet known.
    RowOf(20)[7] = 3;
    EXPECT_EQ(Info().GetInfoAge(7), 3u);
    EXPECT_EQ(Info().GetKnownTownState(7), 31u << 18);
    RowOf(20)[7] = 0;
    EXPECT_EQ(Info().GetKnownTownState(7), TSF_SIEGE | (31u << 18));

    // An age read from a save above 15 counts as 15 and stays inside the ring.
    RowOf(20)[7] = 200;
    EXPECT_EQ(Info().GetInfoAge(7), 15u);
    EXPECT_EQ(Info().GetKnownTownState(7), g_Towns[7].m_stateFlags & Info().GetEntry(7, 64 - 15));

    // A computer trader at this machine sees today's state; a player without a row knows the
    // state of 15 days ago.
    for (uint32_t player : {3u, 0xFFFFu}) {
        m_session.m_currentPlayer = player;
        EXPECT_EQ(Info().GetInfoAge(7), player < kTownCount ? 0u : 15u);
    }
    m_session.m_currentPlayer = 3;
    EXPECT_EQ(Info().GetKnownTownState(7), g_Towns[7].m_stateFlags);
}

TEST_F(TownInfoTest, ASaveWithMoreRowsThanTradersKeepsThem) {
    Info().DailyUpdate(kTicksPerDay);
    Info().m_rows.resize(6);
    Info().m_rows[5] = std::make_unique<Row>();
    Info().m_rows[5]->fill(200);
    std::vector<uint8_t> bytes;
    ByteWriter w(bytes);
    Info().Save(w);
    ASSERT_EQ(bytes.size(), Info().GetSaveSize());

    CTownInfoHistory loaded;
    ByteReader r(bytes);
    loaded.Load(r);
    ASSERT_FALSE(r.Failed());
    Info() = std::move(loaded);
    Info().DailyUpdate(2 * kTicksPerDay);
    ASSERT_EQ(Info().m_rows.size(), 6u);
    EXPECT_EQ(Info().m_rows[1], nullptr);
    ASSERT_NE(Info().m_rows[5], nullptr);
    EXPECT_EQ((*Info().m_rows[5])[0], 200);  // no trader of its own: left as loaded
}

// A month of the whole world with one human trader who has an office in town 3 and no ships:
// the news ages settle where the capping rule puts them.
TEST_F(TownInfoTest, AMonthOfTheWorldAgesThePlayersNewsByDistance) {
    ASSERT_NE(g_World.FindKontor(22, 3, true), nullptr);
    g_World.Tick(30 * kTicksPerDay, 0);
    const Row& row = RowOf(22);
    for (int k = 0; k < kTownCount; ++k)
        EXPECT_EQ(row[k], k == 3 ? 0 : std::min(15, g_TownTravelTable[3][k] / 16 + 1)) << "town " << k;
    EXPECT_EQ(RowOf(20), kAllOld);
}
