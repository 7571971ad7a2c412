// The exploration chart: its point table from the data file, marking the nearest point in the
// trader's and the guild's records, and the fog picture.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "WorldFixture.h"
#include "common/MessageSink.h"
#include "world/ExplorationMap.h"
#include "world/Trader.h"

namespace {

namespace fs = std::filesystem;

// A game folder holding "scripts/Expeditionen.dat" with the given points.
class ExplorationMap : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        m_old = fs::current_path();
        m_folder = fs::temp_directory_path() / ("kv-exploration-" + std::to_string(::getpid()));
        fs::create_directories(m_folder / "scripts");
        fs::current_path(m_folder);
        m_oldReceiver = SetMessageReceiver([this](const std::string& m) { m_messages.push_back(m); });
        CExplorationMap::ForgetPointTable();
    }
    void TearDown() override {
        SetMessageReceiver(m_oldReceiver);
        CExplorationMap::ForgetPointTable();
        fs::current_path(m_old);
        fs::remove_all(m_folder);
        WorldTest::TearDown();
    }
    void WritePoints(const std::vector<std::pair<uint16_t, uint16_t>>& points) {
        std::ofstream out(m_folder / "scripts" / "Expeditionen.dat", std::ios::binary);
        for (auto [x, y] : points) {
            const char bytes[4] = {static_cast<char>(x), static_cast<char>(x >> 8), static_cast<char>(y),
                                   static_cast<char>(y >> 8)};
            out.write(bytes, 4);
        }
        CExplorationMap::ForgetPointTable();
    }
    // n points in a row far from everything, then the given ones.
    static std::vector<std::pair<uint16_t, uint16_t>> Filler(int n) {
        std::vector<std::pair<uint16_t, uint16_t>> points;
        for (int i = 0; i < n; ++i)
            points.emplace_back(static_cast<uint16_t>(1000 + i), 1000);
        return points;
    }

    fs::path m_old, m_folder;
    MessageReceiver m_oldReceiver;
    std::vector<std::string> m_messages;
};

// The nearest point is marked; of two at the same distance the lower index. Only points
// 0..99 report true. A missing file leaves nothing to discover.
TEST_F(ExplorationMap, TheNearestPoint) {
    CExplorationMap map;
    EXPECT_FALSE(map.DiscoverNearest(10, 10));
    EXPECT_EQ(map.m_bits[0], 0u);

    auto points = Filler(100);
    points[3] = {10, 10};
    points[7] = {20, 10};
    points.emplace_back(300, 80);  // point 100
    WritePoints(points);
    EXPECT_TRUE(map.DiscoverNearest(15, 10));
    EXPECT_TRUE(map.IsDiscovered(3));
    EXPECT_FALSE(map.IsDiscovered(7));
    EXPECT_FALSE(map.DiscoverNearest(290, 70));
    EXPECT_TRUE(map.IsDiscovered(100));
}

// A file of 400 points keeps the 384 the record can hold, and says so.
TEST_F(ExplorationMap, AtMost384Points) {
    auto points = Filler(400);
    points[399] = {5, 5};
    points[383] = {50, 50};
    WritePoints(points);
    EXPECT_EQ(CExplorationMap::GetPointTable().size(), 384u);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find("400 points"), std::string::npos) << m_messages[0];
    CExplorationMap map;
    map.DiscoverNearest(5, 5);
    EXPECT_TRUE(map.IsDiscovered(383));
    EXPECT_EQ(map.m_flags, 0u) << "nothing written past the bitset";
}

// A trader outside every guild marks his own record; a guild member marks the guild's too.
TEST_F(ExplorationMap, TheGuildsSharedRecord) {
    auto points = Filler(10);
    points[4] = {40, 40};
    WritePoints(points);
    AddTraders(2);
    CTrader& outsider = *g_World.GetTrader(20);
    CTrader& member = *g_World.GetTrader(21);
    member.m_guildMask = 1u << 3;

    EXPECT_TRUE(outsider.DiscoverPoint(41, 41));
    EXPECT_TRUE(outsider.m_exploration.IsDiscovered(4));
    EXPECT_EQ(g_GuildExploration.m_bits[0], 0u);

    points[4] = {1000, 1000};
    points[6] = {40, 40};
    WritePoints(points);
    EXPECT_TRUE(member.DiscoverPoint(41, 41));
    EXPECT_TRUE(member.m_exploration.IsDiscovered(6));
    EXPECT_TRUE(g_GuildExploration.IsDiscovered(6));

    // The member's picture shows what the guild knows; the outsider's only his own.
    g_GuildExploration.m_bits[0] |= 1u << 4;
    auto picture = std::make_unique<ExplorationPicture>();
    member.BuildExplorationPicture(*picture);
    EXPECT_EQ(picture->pixels[145][395], 0) << "point 4, now at (1000, 1000), digs the bottom right corner";
    outsider.m_exploration.Clear();
    outsider.BuildExplorationPicture(*picture);
    EXPECT_EQ(picture->pixels[145][395], 200);
}

// The fog picture: close up (radius 9, factor 3, scaled coordinates) while none of points
// 0..99 is known; one of them known switches to radius 5, factor 4 and the chart's own
// coordinates. A point near the left edge digs its square from column 0.
TEST_F(ExplorationMap, TheFogPicture) {
    auto points = Filler(100);
    points[0] = {50, 20};
    points[1] = {2, 40};
    points.emplace_back(300, 80);  // point 100: (215, 120) close up
    WritePoints(points);
    auto picture = std::make_unique<ExplorationPicture>();

    CExplorationMap map;
    map.m_flags = 0x12345678;
    map.RenderPicture(*picture);
    EXPECT_EQ(picture->zoom, 1);
    EXPECT_EQ(picture->flags, 0x5678);
    EXPECT_EQ(picture->pixels[0][0], 200);
    EXPECT_EQ(picture->palette[7][0], 50);
    EXPECT_EQ(picture->palette[7][3], 7);
    EXPECT_EQ(picture->palette[255][3], 255);

    map.m_bits[3] = 1u << 4;  // point 100
    map.RenderPicture(*picture);
    EXPECT_EQ(picture->zoom, 1);
    // Square left edge 206, rows 111..128.
    EXPECT_EQ(picture->pixels[119][215], 0);    // 255 - 3 x 1
    EXPECT_EQ(picture->pixels[111][215], 188);  // 255 - 3 x 81 = 12
    EXPECT_EQ(picture->pixels[111][206], 200);  // outside the round dip
    EXPECT_EQ(picture->pixels[110][215], 200);  // above the square
    EXPECT_EQ(picture->pixels[120][205], 200);  // left of it

    map.m_bits[0] = 1u << 0 | 1u << 1;  // points 0 and 1
    map.RenderPicture(*picture);
    EXPECT_EQ(picture->zoom, 0);
    EXPECT_EQ(picture->pixels[119][215], 200) << "no scaling any more";
    EXPECT_EQ(picture->pixels[79][300], 0);         // point 100 at its own place
    EXPECT_EQ(picture->pixels[19][50], 0);          // point 0: 255 - 4 x 1
    EXPECT_EQ(picture->pixels[15][50], 200 - 155);  // 255 - 4 x 25
    EXPECT_EQ(picture->pixels[14][50], 200);
    // Point 1 at x 2: its square starts at column 0, the dip's centre at column 5.
    EXPECT_EQ(picture->pixels[39][5], 0);
    EXPECT_EQ(picture->pixels[39][0], 200 - 151);  // 255 - 4 x (1 + 25)
    EXPECT_EQ(picture->pixels[39][10], 200);
}

}  // namespace
