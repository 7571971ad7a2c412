// The weather control: storms, icebergs and harbour ice as the drawing machine posts them, and
// the towns' winter values on every machine.
#include <algorithm>

#include "WeatherFixture.h"
#include "common/CommandParams.h"
#include "common/GameTime.h"
#include "common/Random.h"
#include "fleet/EventQueue.h"
#include "fleet/TownChartPoints.h"
#include "fleet/WeatherControl.h"
#include "fleet/WeatherZones.h"

namespace {

struct PostRecorder : ISessionEvents {
    std::vector<GameCommand> posts;
    void PostFromSimulation(const GameCommand& cmd) override { posts.push_back(cmd); }
};

struct TownViewRecorder : ILightningView {
    int shown = 255;
    std::vector<int> levels;
    int ShownTown() const override { return shown; }
    void SetWinterLevel(int level) override { levels.push_back(level); }
};

// Draws the generator made since it stood at `before` (at most 64).
int DrawsSince(CRandom before) {
    for (int n = 0; n <= 64; ++n) {
        if (before.State() == g_SimRandom.State())
            return n;
        before.Next();
    }
    return -1;
}

// The chart rectangle of a zone of navigation cells.
struct ChartBox {
    int32_t x0, y0, x1, y1;
    bool Holds(int32_t x, int32_t y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};
ChartBox StormBox(const StormZone& z) {
    const RoutePoint a = CSeaRouter::CellToMap({z.x, z.y}),
                     b = CSeaRouter::CellToMap({z.x + z.dx, z.y + z.dy});
    return {a.x, a.y, b.x, b.y};
}
ChartBox IcebergBox(const IcebergZone& z) {
    return {3 * z.x + 68, 3 * z.y + 68, 3 * (z.x + z.dx) + 68, 3 * (z.y + z.dy) + 68};
}

constexpr uint8_t kSecondOrder[kStormZoneCount] = {9, 10, 11, 12, 13, 4, 5, 6, 7, 8, 0, 1, 2, 3};

class WeatherControl : public WeatherWorld {
protected:
    void SetUp() override {
        WeatherWorld::SetUp();
        LinkSession(&m_session, &m_posts);
    }
    void TearDown() override {
        LinkSession(nullptr, nullptr);
        WeatherWorld::TearDown();
    }
    // The date at 20 ticks into the day, as the weather record runs.
    static void At(uint16_t day, uint16_t year = 1300) {
        g_World.SetDate(day, year);
        g_World.m_tick += 20;
    }
    static void LoadGrid(const std::vector<NavLandBlock>& land) {
        std::string error;
        NavDataSet set = MakeNavGrid(660, 492, land);
        set.navPoints = {{0, 0}};
        ASSERT_TRUE(LoadNavSetIntoRouter(set, g_SeaRouter, &error)) << error;
    }
    PostRecorder m_posts;
};

// The order is picked from the bit pattern of the single-precision day x 0.11111111: the
// products that come out whole (every ninth day) take the second order and storm kind 1.
TEST_F(WeatherControl, StormOrderAndKindByDayOfTheYear) {
    struct Case {
        uint16_t day;
        bool first;
    };
    const Case cases[] = {{0, false},  {9, false},  {72, false},  {73, true},
                          {90, false}, {100, true}, {306, false}, {307, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        EXPECT_EQ(StormUsesFirstOrder(c.day), c.first);
        At(c.day);
        // The storm forms in the zone at the drawn position of the day's order.
        m_posts.posts.clear();
        uint32_t seed = 1;
        int k = 0;
        while (m_posts.posts.empty() && seed < 200) {
            g_SimRandom.Seed(seed++);
            CRandom copy = g_SimRandom;
            k = copy.Below(kStormZoneCount);
            RunStorm(g_EventQueue);
        }
        ASSERT_EQ(m_posts.posts.size(), 1u);
        const GameCommand& cmd = m_posts.posts[0];
        EXPECT_EQ(cmd.type, CMD_ADD_WEATHER);
        EXPECT_EQ(cmd.p1, c.first ? 0u : 1u);
        EXPECT_GE(cmd.p2, 2560u);
        EXPECT_LE(cmd.p2, 3840u);
        EXPECT_TRUE(StormBox(kStormZones[c.first ? k : kSecondOrder[k]]).Holds(cmd.p3, cmd.p4))
            << "k " << k << " at " << cmd.p3 << ", " << cmd.p4;
    }
}

// Five points at most are tried: each on land, or each too near an area, and nothing is posted.
TEST_F(WeatherControl, AStormPointIsTriedFiveTimesAtMost) {
    At(150);
    // The draws of a storm that forms: zone, chance, duration, then two per point.
    struct Forecast {
        bool forms = false;
        std::vector<RoutePoint> points;
    };
    auto forecast = [](CRandom r) {
        Forecast f;
        const int k = r.Below(kStormZoneCount);
        const bool first = StormUsesFirstOrder(g_World.m_dayOfYear);
        const float chance = first ? (k <= 3   ? 0.6f
                                      : k <= 8 ? 0.8f
                                               : 1.0f)
                                   : (k <= 4   ? 0.6f
                                      : k <= 9 ? 0.8f
                                               : 1.0f);
        f.forms = static_cast<float>(r.Next()) <= chance * 32767.0f;
        r.Next();
        const StormZone& z = kStormZones[first ? k : kSecondOrder[k]];
        for (int t = 0; t < 5; ++t) {
            const int32_t cx = z.x + r.Next() * z.dx / 32768;
            const int32_t cy = z.y + r.Next() * z.dy / 32768;
            f.points.push_back(CSeaRouter::CellToMap({cx, cy}));
        }
        return f;
    };
    uint32_t seed = 1;
    Forecast f;
    do {
        g_SimRandom.Seed(++seed);
        f = forecast(g_SimRandom);
    } while (!f.forms);

    // Land everywhere.
    LoadGrid({{0, 0, 659, 491}});
    CRandom before = g_SimRandom;
    RunStorm(g_EventQueue);
    EXPECT_TRUE(m_posts.posts.empty());
    EXPECT_EQ(DrawsSince(before), 3 + 2 * 5);

    // Open water, with an area on each of the five points.
    LoadGrid({});
    AtSea(kHuman, 10, 10);  // the sea chain's anchor
    for (const RoutePoint& p : f.points)
        ASSERT_TRUE(AddWeather(0, 5000, p.x, p.y).IsDone());
    g_SimRandom = before;
    RunStorm(g_EventQueue);
    EXPECT_TRUE(m_posts.posts.empty());
    EXPECT_EQ(DrawsSince(before), 3 + 2 * 5);

    // The fifth point free again: it is taken.
    Fresh();
    At(150);
    AtSea(kHuman, 10, 10);
    for (int t = 0; t < 4; ++t)
        ASSERT_TRUE(AddWeather(0, 5000, f.points[t].x, f.points[t].y).IsDone());
    g_SimRandom = before;
    RunStorm(g_EventQueue);
    ASSERT_EQ(m_posts.posts.size(), 1u);
    EXPECT_EQ(m_posts.posts[0].p3, static_cast<uint32_t>(f.points[4].x));
    EXPECT_EQ(m_posts.posts[0].p4, static_cast<uint32_t>(f.points[4].y));
}

// Zone 0 closes after day 90 until day 330, the others after day 59 or 90 until day 364 (both
// days open): through day 329 the routine stops at the first zone it does not skip; from day
// 330 to 363 only zone 0 brings icebergs.
TEST_F(WeatherControl, IcebergSeasons) {
    struct Case {
        uint16_t day;
        bool zone0, others;  // whether icebergs come in zone 0, in the other zones
    };
    const Case cases[] = {{20, true, true},    {75, true, true},   {100, false, false},
                          {329, false, false}, {330, true, false}, {363, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        At(c.day);
        bool zone0 = false, others = false;
        for (uint32_t seed = 1; seed <= 1500; ++seed) {
            g_SimRandom.Seed(seed);
            m_posts.posts.clear();
            RunIcebergs(g_EventQueue);
            ASSERT_LE(m_posts.posts.size(), 4u);
            for (const GameCommand& cmd : m_posts.posts) {
                EXPECT_EQ(cmd.p1, 2u);
                EXPECT_TRUE(g_SeaRouter.IsWater(Signed(cmd.p3) - 68, Signed(cmd.p4) - 68));
                const bool in0 = IcebergBox(kIcebergZones[0]).Holds(cmd.p3, cmd.p4);
                zone0 |= in0;
                others |= !in0;
            }
        }
        EXPECT_EQ(zone0, c.zone0);
        EXPECT_EQ(others, c.others);
    }
}

// The harbour ice posts the tick at which its seven days end; command 107 freezes the harbour
// until then and the ice-end record thaws it.
TEST_F(WeatherControl, HarbourIceFreezesUntilItsEndTick) {
    At(10);
    uint32_t seed = 1;
    while (m_posts.posts.empty() && seed < 20000) {
        g_SimRandom.Seed(seed++);
        RunHarbourIce(g_EventQueue);
    }
    ASSERT_FALSE(m_posts.posts.empty());
    GameCommand cmd = m_posts.posts[0];
    const uint32_t now = g_World.GetTick();
    EXPECT_EQ(cmd.type, CMD_FREEZE_HARBOUR);
    EXPECT_EQ(cmd.p2, now + 7 * kTicksPerDay);
    const uint32_t town = cmd.p1;
    ASSERT_LT(town, static_cast<uint32_t>(kTownCount));
    ASSERT_TRUE(ExecuteCommand(cmd).IsDone());
    EXPECT_TRUE(g_Towns[town].m_stateFlags & TSF_ICE);
    // An ice-bound harbour is not frozen again.
    m_posts.posts.clear();
    for (uint32_t s = 1; s < 3000; ++s) {
        g_SimRandom.Seed(s);
        RunHarbourIce(g_EventQueue);
    }
    for (const GameCommand& c : m_posts.posts)
        EXPECT_NE(c.p1, town);
    g_EventQueue.Dispatch(now + 7 * kTicksPerDay - 1);
    EXPECT_TRUE(g_Towns[town].m_stateFlags & TSF_ICE);
    g_EventQueue.Dispatch(now + 7 * kTicksPerDay);
    EXPECT_FALSE(g_Towns[town].m_stateFlags & TSF_ICE);

    // Between days 79 and 329 no harbour freezes.
    At(200);
    m_posts.posts.clear();
    for (uint32_t s = 1; s < 3000; ++s) {
        g_SimRandom.Seed(s);
        RunHarbourIce(g_EventQueue);
    }
    EXPECT_TRUE(m_posts.posts.empty());
}

// Town 9 (harbour 2246, 519) from day 301 of one year to day 119 of the next, worked out from
// the formulas: the freezing adds (3000 - 519) x r2 + 2746 x r1 a day (r1 from 1300 / 1987,
// r2 from the day of the month / 57); the thaw takes away 244 x ((day + 9) & 7) x 20 +
// 2519 x ((1301 + 10 x day) >> 1).
TEST_F(WeatherControl, OneTownsWinterOverAYear) {
    struct Check {
        uint16_t year, day;
        uint32_t value;
    };
    const Check checks[] = {
        {1300, 301, 0x004f96bf}, {1300, 302, 0x008968ef}, {1300, 330, 0x04ed764c}, {1300, 364, 0x04f73f01},
        {1301, 0, 0x04de0833},   {1301, 1, 0x04c4654a},   {1301, 30, 0x017d9b04},  {1301, 60, 0}};
    // The days on which the level changes, and to what.
    const std::vector<std::vector<uint32_t>> expectedLevels = {{1300, 304, 1}, {1300, 309, 2}, {1300, 313, 3},
                                                               {1300, 316, 4}, {1301, 9, 3},   {1301, 18, 2},
                                                               {1301, 26, 1},  {1301, 34, 0}};
    std::vector<std::vector<uint32_t>> levels;
    uint32_t level = 0;
    auto day = [&](uint16_t d, uint16_t year) {
        At(d, year);
        RunWinter(g_EventQueue);
        const uint32_t value = g_Towns[9].m_winterValue;
        for (const Check& c : checks)
            if (c.year == year && c.day == d) {
                EXPECT_EQ(value, c.value) << year << " day " << d;
            }
        if (value >> 24 != level)
            levels.push_back({year, d, level = value >> 24});
    };
    for (uint16_t d = 301; d < kDaysPerYear; ++d)
        day(d, 1300);
    for (uint16_t d = 0; d < 110; ++d)
        day(d, 1301);
    EXPECT_EQ(levels, expectedLevels);
    // From day 110 the value and the ice and winter flags are cleared.
    for (CTown& town : g_Towns) {
        town.m_winterValue = 0x02000000;
        town.m_stateFlags = TSF_ICE | TSF_WINTER | 0x4 | TSF_LEAGUE;
    }
    day(110, 1301);
    for (const CTown& town : g_Towns) {
        EXPECT_EQ(town.m_winterValue, 0u);
        EXPECT_EQ(town.m_stateFlags, static_cast<uint32_t>(TSF_LEAGUE));
    }
}

// The thaw never goes below 0, and however long it freezes no town passes level 4.
TEST_F(WeatherControl, WinterLevelsStayWithinZeroToFour) {
    g_Towns[3].m_winterValue = 5;
    At(5, 1300);
    RunWinter(g_EventQueue);
    EXPECT_EQ(g_Towns[3].m_winterValue, 0u);
    for (uint16_t year = 1300; year < 1303; ++year)
        for (uint16_t d = 301; d < kDaysPerYear; ++d) {
            At(d, year);
            RunWinter(g_EventQueue);
            for (const CTown& town : g_Towns)
                ASSERT_LE(town.m_winterValue >> 24, 4u) << "town " << int{town.m_index} << " day " << d;
        }
    for (const CTown& town : g_Towns)
        EXPECT_EQ(town.m_winterValue >> 24, 4u);
}

// Only the shown town's change of level reaches the town view, once.
TEST_F(WeatherControl, TheShownTownsWinterLevelIsToldOnce) {
    TownViewRecorder view;
    view.shown = 5;
    Views().townView = &view;
    g_Towns[5].m_winterValue = 0x03FFFF00;
    g_Towns[6].m_winterValue = 0x02FFFF00;
    At(320);
    RunWinter(g_EventQueue);
    EXPECT_EQ(g_Towns[6].m_winterValue >> 24, 3u);
    EXPECT_EQ(view.levels, std::vector<int>{4});
    RunWinter(g_EventQueue);  // level 4 stays 4
    EXPECT_EQ(view.levels, std::vector<int>{4});
    view.shown = 255;  // no town shown
    At(10);
    g_Towns[5].m_winterValue = 0x01000000;
    RunWinter(g_EventQueue);
    EXPECT_EQ(view.levels, std::vector<int>{4});
}

// On a client the weather record moves the winter alike but draws nothing and posts nothing.
TEST_F(WeatherControl, OnlyTheHostDrawsTheWeatherAtSea) {
    for (uint16_t day : {uint16_t{10}, uint16_t{150}, uint16_t{340}}) {
        SCOPED_TRACE(day);
        uint32_t values[2][kTownCount];
        for (int32_t role : {0, 1}) {
            Fresh();
            m_session.m_role = role;
            At(day);
            for (int t = 0; t < kTownCount; ++t)
                g_Towns[t].m_winterValue = 0x02000000;
            EventRecord* record = g_EventQueue.Schedule(g_World.GetTick());
            ASSERT_NE(record, nullptr);
            record->m_type = EREIGNIS_WETTERKONTROLLE;
            std::memset(record->m_payload, 0, sizeof record->m_payload);
            g_SimRandom.Seed(7);
            m_posts.posts.clear();
            g_EventQueue.Dispatch(g_World.GetTick());
            if (role == 0) {
                EXPECT_NE(g_SimRandom.State(), CRandom(7).State());
            } else {
                EXPECT_EQ(g_SimRandom.State(), CRandom(7).State());
                EXPECT_TRUE(m_posts.posts.empty());
            }
            for (int t = 0; t < kTownCount; ++t)
                values[role][t] = g_Towns[t].m_winterValue;
        }
        EXPECT_TRUE(std::equal(values[0], values[0] + kTownCount, values[1]));
    }
}

}  // namespace
