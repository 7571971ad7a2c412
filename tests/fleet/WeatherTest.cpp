// Weather areas at sea: command 100, the pass every 8th tick over the ships near an area, and
// the detours captained ships make around it.
#include "WeatherFixture.h"
#include "common/ByteIO.h"
#include "common/SaveVersions.h"
#include "session/SimulationState.h"

namespace {

constexpr int32_t kAreaX = 1000, kAreaY = 1000;  // open water on the chart fixture

class Weather : public WeatherWorld {};

// The sea chain from its first object, in order.
std::vector<uint16_t> SeaChain() {
    std::vector<uint16_t> out;
    uint16_t i = g_Fleet.m_seaListHead;
    for (size_t guard = 0; i < g_Fleet.GetShipCapacity() && guard <= g_Fleet.GetShipCapacity(); ++guard) {
        if (g_Fleet.m_ships[i].m_seaPrev >= g_Fleet.GetShipCapacity())
            break;
        i = g_Fleet.m_ships[i].m_seaPrev;
    }
    for (size_t guard = 0; i < g_Fleet.GetShipCapacity() && guard <= g_Fleet.GetShipCapacity(); ++guard) {
        out.push_back(i);
        i = g_Fleet.m_ships[i].m_seaNext;
    }
    return out;
}

struct ChartRecorder : INavMapView {
    int weatherRedraws = 0;
    std::vector<uint16_t> routes;
    bool Exists() const override { return true; }
    void SetWeatherRedraw() override { ++weatherRedraws; }
    void InvalidateShipRoute(uint16_t ship) override { routes.push_back(ship); }
};

TEST_F(Weather, SixteenAreasAtMostAndNoneOffTheChart) {
    ChartRecorder chart;
    Views().navMap = &chart;
    AtSea(kHuman, 500, 500);  // the sea chain's anchor
    // Off the chart by one pixel in each direction, then its corners, which lie on it.
    struct Case {
        int32_t x, y;
        bool added;
    };
    const Case cases[] = {{-1, 900, false},   {2401, 900, false}, {900, -1, false},
                          {900, 1801, false}, {0, 0, true},       {2400, 1800, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        const uint16_t capacity = g_Fleet.GetShipCapacity();
        EXPECT_EQ(AddWeather(0, 100, c.x, c.y).IsDone(), c.added);
        EXPECT_EQ(g_Fleet.GetShipCapacity(), capacity);
    }
    EXPECT_EQ(chart.weatherRedraws, 2);
    for (int k = 2; k < CFleet::kWeatherSlotCount; ++k)
        ASSERT_TRUE(AddWeather(1, 100, kAreaX + 5 * k, kAreaY).IsDone());
    const uint16_t freeHead = g_Fleet.m_shipFreeHead;
    const size_t chain = SeaChain().size();
    EXPECT_FALSE(AddWeather(2, 100, kAreaX, kAreaY + 300).IsDone());
    EXPECT_EQ(g_Fleet.m_shipFreeHead, freeHead);
    EXPECT_EQ(SeaChain().size(), chain);
    EXPECT_EQ(chain, 17u);
    for (int k = 0; k < CFleet::kWeatherSlotCount; ++k) {
        const WeatherSlot& slot = g_Fleet.m_weather[k];
        const CShip& entry = g_Fleet.m_ships[slot.m_ship];
        EXPECT_EQ(entry.m_state, kShipStateWeather);
        EXPECT_EQ(entry.m_currentTown, k);
        EXPECT_EQ(entry.m_x >> 16, slot.m_x);
        EXPECT_EQ(entry.m_y >> 16, slot.m_y);
        EXPECT_NE(slot.m_kind, 2);
    }
    EXPECT_EQ(chart.weatherRedraws, 16);
    ExpectSoundLists();
}

// Weather comes from the host alone: a client's command 100 changes nothing on any machine.
TEST_F(Weather, OnlyTheHostAddsAreas) {
    AtSea(kHuman, 500, 500);
    GameCommand cmd(CMD_ADD_WEATHER, 0, 100, kAreaX, kAreaY);
    StampCommand(cmd, 1, kHuman);
    EXPECT_FALSE(ExecuteCommand(cmd).IsDone());
    EXPECT_FALSE(g_Fleet.IsWeatherSlotInUse(0));
    StampCommand(cmd, 0, kHuman);
    EXPECT_TRUE(ExecuteCommand(cmd).IsDone());
    EXPECT_TRUE(g_Fleet.IsWeatherSlotInUse(0));
}

// The effects of a pass come before its duration step: 7 acts once, 8 twice. The entry goes
// back to the head of the free list and leaves the sea chain.
TEST_F(Weather, DurationCountsPassesOfEightTicks) {
    struct Case {
        uint16_t duration;
        int passes;
    };
    for (const Case c : {Case{7, 1}, Case{8, 2}, Case{0, 1}, Case{23, 3}}) {
        SCOPED_TRACE(c.duration);
        Fresh();
        const uint16_t ship = AtSea(kHuman, kAreaX, kAreaY);
        ASSERT_TRUE(AddWeather(0, c.duration, kAreaX, kAreaY).IsDone());
        const uint16_t entry = g_Fleet.m_weather[0].m_ship;
        for (int pass = 1; pass <= c.passes; ++pass) {
            ASSERT_TRUE(g_Fleet.IsWeatherSlotInUse(0));
            Pass();
            EXPECT_EQ(g_Fleet.m_ships[ship].m_hull, 640 - 10 * pass);
        }
        EXPECT_FALSE(g_Fleet.IsWeatherSlotInUse(0));
        EXPECT_EQ(g_Fleet.m_shipFreeHead, entry);
        EXPECT_EQ(g_Fleet.m_ships[entry].m_state, kShipStateFree);
        EXPECT_EQ(SeaChain(), std::vector<uint16_t>{ship});
        Pass();
        EXPECT_EQ(g_Fleet.m_ships[ship].m_hull, 640 - 10 * c.passes);
        ExpectSoundLists();
    }
}

// A ship is hit within the squared distance 783; beyond it, though still inside the 36-pixel
// box, it is only steered around the area.
TEST_F(Weather, ReachOfAnArea) {
    struct Case {
        int32_t dx, dy;
        bool hit;
    };
    const Case cases[] = {{27, 5, true},  {28, 5, false},  {-27, -5, true},
                          {-5, 27, true}, {5, -28, false}, {36, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        Fresh();
        ChartRecorder chart;
        Views().navMap = &chart;
        const uint16_t ship = AtSea(kHuman, kAreaX + c.dx, kAreaY + c.dy, 0x10000, 0);
        CShip& s = g_Fleet.m_ships[ship];
        s.m_captain = g_Fleet.CreateCaptain(1);
        s.m_route = new RoutePointList{{{900, 1200}, {1400, 1200}}};
        s.m_routeOwned = 1;
        s.m_routeIndex = 1;
        ASSERT_TRUE(AddWeather(2, 100, kAreaX, kAreaY).IsDone());
        s.m_changeFlags = 0;
        Pass();
        EXPECT_EQ(s.m_hull, c.hit ? 620 : 640);
        EXPECT_EQ(s.m_changeFlags, c.hit ? SHIP_CHANGED_HULL : 0);
        // The captain steers around it either way: a detour from where the ship lies.
        ASSERT_NE(s.m_route, nullptr);
        EXPECT_GE(s.m_route->Count(), 3);
        EXPECT_EQ(s.m_route->m_points[1],
                  (RoutePoint{static_cast<int16_t>(kAreaX + c.dx), static_cast<int16_t>(kAreaY + c.dy)}));
        EXPECT_EQ(s.m_stepX, 0);
        EXPECT_EQ(s.m_detourMark, 1);
        EXPECT_EQ(chart.routes, std::vector<uint16_t>{ship});
        ResetViews();
    }
}

// Hull 10 of 640 in a storm: the single ship is left with none and sinks on its next step;
// convoy members keep their last point.
TEST_F(Weather, ASingleShipSinksWhileConvoyMembersKeepOnePoint) {
    const uint16_t single = AtSea(kHuman, kAreaX + 3, kAreaY, 0x8000, 0);
    const std::vector<uint16_t> members = ConvoyAtSea(kComputer, kAreaX - 3, kAreaY);
    for (uint16_t i : {single, members[0], members[1]})
        g_Fleet.m_ships[i].m_hull = 10;
    ASSERT_TRUE(AddWeather(0, 100, kAreaX, kAreaY).IsDone());
    Pass();
    EXPECT_EQ(g_Fleet.m_ships[single].m_hull, 0);
    for (uint16_t m : members) {
        EXPECT_EQ(g_Fleet.m_ships[m].m_hull, 1);
        EXPECT_TRUE(g_Fleet.m_ships[m].m_changeFlags & SHIP_CHANGED_HULL);
    }
    CShip& s = g_Fleet.m_ships[single];
    s.m_route = new RoutePointList{{{kAreaX, kAreaY}, {kAreaX + 400, kAreaY}}};
    s.m_routeOwned = 1;
    s.m_routeIndex = 1;
    EXPECT_FALSE(s.MoveStep(single));
    ExpectSoundLists();
}

// Kind 1 takes a moving ship back to where it entered its pixel, and its convoy with it; a ship
// lying still keeps its place.
TEST_F(Weather, KindOneSetsAMovingShipBackWithinItsPixel) {
    const int32_t x = (kAreaX << 16) + 0x9000, y = (kAreaY << 16) + 0x1000;
    const uint16_t still = AtSea(kHuman, kAreaX + 2, kAreaY + 2);
    g_Fleet.m_ships[still].m_x += 0x8000;
    const std::vector<uint16_t> members = ConvoyAtSea(kHuman, kAreaX, kAreaY, 0x3000, -0x2000);
    CShip& leader = g_Fleet.m_ships[members[0]];
    leader.m_x = x;
    leader.m_y = y;
    ASSERT_TRUE(AddWeather(1, 100, kAreaX, kAreaY).IsDone());
    Pass();
    // Three steps back in x reach the pixel's edge; y could go back seven.
    EXPECT_EQ(leader.m_x, kAreaX << 16);
    EXPECT_EQ(leader.m_y, y + 3 * 0x2000);
    EXPECT_EQ(g_Fleet.m_ships[members[1]].m_x, leader.m_x);
    EXPECT_EQ(g_Fleet.m_ships[members[1]].m_y, leader.m_y);
    EXPECT_EQ(g_Fleet.m_ships[still].m_x, ((kAreaX + 2) << 16) + 0x8000);
    EXPECT_EQ(leader.m_hull, 640);
    Pass();
    EXPECT_EQ(leader.m_x, kAreaX << 16);
    ExpectSoundLists();
}

// A captained ship is steered around an area once; the next passes find the detour made.
TEST_F(Weather, ADetourIsMadeOncePerArea) {
    const uint16_t ship = AtSea(kHuman, kAreaX - 30, kAreaY, 0x10000, 0);
    CShip& s = g_Fleet.m_ships[ship];
    s.m_captain = g_Fleet.CreateCaptain(1);
    // Points within 36 pixels of the area are passed over; the detour rejoins beyond them.
    s.m_route = new RoutePointList{{{kAreaX - 100, kAreaY}, {kAreaX + 20, kAreaY}, {kAreaX + 200, kAreaY}}};
    s.m_routeOwned = 1;
    s.m_routeIndex = 1;
    ASSERT_TRUE(AddWeather(0, 100, kAreaX, kAreaY).IsDone());
    Pass();
    const std::vector<RoutePoint> detour = s.m_route->m_points;
    ASSERT_GT(detour.size(), 3u);
    EXPECT_EQ(detour[0], (RoutePoint{kAreaX - 100, kAreaY}));
    EXPECT_EQ(detour[1], (RoutePoint{kAreaX - 30, kAreaY}));
    EXPECT_EQ(detour.back(), (RoutePoint{kAreaX + 200, kAreaY}));
    EXPECT_EQ(std::count(detour.begin(), detour.end(), RoutePoint{kAreaX + 20, kAreaY}), 0);
    EXPECT_EQ(s.m_detourMark, 1);
    s.m_stepX = 0x10000;
    Pass();
    Pass();
    EXPECT_EQ(s.m_route->m_points, detour);
    EXPECT_EQ(s.m_stepX, 0x10000);

    // A route whose every remaining point lies near the area is left alone.
    const uint16_t other = AtSea(kHuman, kAreaX + 30, kAreaY + 10, 0x10000, 0);
    CShip& o = g_Fleet.m_ships[other];
    o.m_captain = g_Fleet.CreateCaptain(1);
    o.m_route = new RoutePointList{{{kAreaX + 100, kAreaY}, {kAreaX + 10, kAreaY + 10}}};
    o.m_routeOwned = 1;
    o.m_routeIndex = 1;
    Pass();
    EXPECT_EQ(o.m_route->Count(), 2);
    EXPECT_EQ(o.m_stepX, 0x10000);
}

// A saved slot must name a weather entry of its own: one naming a ship in a list, or the
// entry of another slot, is refused, and the fleet stays as it was.
TEST_F(Weather, ALoadedSlotNamesAWeatherEntryOfItsOwn) {
    const uint16_t ship = AtSea(kHuman, 500, 500);
    ASSERT_TRUE(AddWeather(0, 100, kAreaX, kAreaY).IsDone());
    ASSERT_TRUE(AddWeather(2, 100, kAreaX + 300, kAreaY).IsDone());
    const uint16_t entry = g_Fleet.m_weather[0].m_ship;
    for (uint16_t named : {ship, entry}) {
        SCOPED_TRACE(named);
        const uint16_t kept = g_Fleet.m_weather[1].m_ship;
        g_Fleet.m_weather[1].m_ship = named;
        std::vector<uint8_t> bytes;
        ByteWriter out(bytes);
        g_Fleet.Save(out);
        g_Fleet.m_weather[1].m_ship = kept;
        const uint64_t digest = HashSimulation();
        ByteReader in(bytes);
        std::string error;
        EXPECT_FALSE(g_Fleet.Load(in, kSaveVersion, &error));
        EXPECT_NE(error.find("weather slot"), std::string::npos) << error;
        EXPECT_EQ(HashSimulation(), digest);
    }
    // Saved as it is, it loads.
    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    g_Fleet.Save(out);
    ByteReader in(bytes);
    std::string error;
    EXPECT_TRUE(g_Fleet.Load(in, kSaveVersion, &error)) << error;
    EXPECT_EQ(g_Fleet.m_weather[0].m_ship, entry);
}

}  // namespace
