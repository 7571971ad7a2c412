// The lookout of a player's ship at sea: which two ships it keeps in sight.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "common/SessionLink.h"
#include "common/Views.h"
#include "fleet/Fleet.h"
#include "session/SimulationState.h"
#include "world/World.h"

namespace {

struct Marker {
    int32_t x, y;
    bool operator==(const Marker&) const = default;
};

class RecordingChart final : public INavMapView {
public:
    bool Exists() const override { return true; }
    void AddFadingShip(uint16_t ship) override { faded.push_back(ship); }
    void PlaySoundEvent(int, uint16_t ship, int32_t, int32_t, int32_t) override { announced.push_back(ship); }
    std::vector<uint16_t> faded, announced;
};

class RecordingSeaMap final : public ISeaMapView {
public:
    bool Exists() const override { return true; }
    void AddFadingMarker(int32_t x, int32_t y) override { markers.push_back({x, y}); }
    std::vector<Marker> markers;
};

constexpr int32_t kX = 1000;
constexpr int32_t kY = 800;

class Lookout : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSimulation();
        Views().navMap = &m_chart;
        Views().seaMap = &m_seaMap;
        // The looking ship, heading 0; the others below head 1, so each score is
        // 2 (dx + 4 dy) + 17 for an offset (dx, dy).
        m_p = Add(0, 0, kShipStateAtSea, 0);
        g_Fleet.m_ships[m_p].m_heading = 0;
    }
    void TearDown() override {
        ResetViews();
        LinkSession(nullptr, nullptr);
        ResetSimulation();
    }

    // A ship at an offset from the looking ship; owner 0 is the looking ship's owner.
    uint16_t Add(int32_t dx, int32_t dy, uint16_t state, uint8_t owner = 1) {
        uint16_t index = kNone16;
        CShip* s = g_Fleet.CreateShip(index, 0, NEW_SHIP_PIRATE);
        EXPECT_NE(s, nullptr);
        s->m_owner = owner;
        s->m_state = state;
        s->m_stateTimer = 0;
        s->m_currentTown = kNone8;
        s->m_heading = 1;
        s->m_x = (kX + dx) << 16;
        s->m_y = (kY + dy) << 16;
        return index;
    }
    // Links the ships into the sea chain in the order given (ascending x).
    static void Chain(std::initializer_list<uint16_t> ships) {
        uint16_t prev = kNone16;
        for (uint16_t i : ships) {
            g_Fleet.m_ships[i].m_seaPrev = prev;
            if (prev != kNone16)
                g_Fleet.m_ships[prev].m_seaNext = i;
            prev = i;
        }
    }
    std::vector<uint16_t> Sight() const {
        const CShip& p = g_Fleet.m_ships[m_p];
        return {p.m_shipsInSight[0], p.m_shipsInSight[1]};
    }

    RecordingChart m_chart;
    RecordingSeaMap m_seaMap;
    uint16_t m_p = kNone16;
};

// Met in the order of their scores 5, 9, 7: the best two stay, the best first.
TEST_F(Lookout, KeepsTheTwoBestScoredShipsBestFirst) {
    const uint16_t five = Add(2, -2, kShipStateAtSea);
    const uint16_t nine = Add(4, -2, kShipStateAtSea);
    const uint16_t seven = Add(7, -3, kShipStateAtSea);
    Chain({m_p, five, nine, seven});
    g_Fleet.UpdateLookout(m_p, true);
    EXPECT_EQ(Sight(), (std::vector<uint16_t>{nine, seven}));
    EXPECT_TRUE(m_seaMap.markers.empty()) << "trading ships are not marked";
}

// A pirate pausing between chases is never shown: not when met, and a slot it held is dropped
// with a fading mark on the chart.
TEST_F(Lookout, PirateWithAChasePauseIsNeverShown) {
    const uint16_t pausing = Add(-5, 0, kShipStatePirate, kNone8);
    g_Fleet.m_ships[pausing].m_stateTimer = 3;
    const uint16_t other = Add(-3, 0, kShipStatePirate, kNone8);
    g_Fleet.m_ships[other].m_stateTimer = 1;
    Chain({pausing, other, m_p});
    g_Fleet.UpdateLookout(m_p, true);
    EXPECT_EQ(Sight(), (std::vector<uint16_t>{kNone16, kNone16}));
    EXPECT_TRUE(m_chart.announced.empty());

    g_Fleet.m_ships[m_p].m_shipsInSight[0] = pausing;
    g_Fleet.UpdateLookout(m_p, true);
    EXPECT_EQ(Sight(), (std::vector<uint16_t>{kNone16, kNone16}));
    EXPECT_EQ(m_chart.faded, std::vector<uint16_t>{pausing});
}

// A pirate ready to strike takes slot 1 from a ship that was only scored there, which moves
// down; the pirate is marked on the sea map and announced.
TEST_F(Lookout, ReadyPirateDisplacesAScoredShip) {
    const uint16_t trader = Add(2, -2, kShipStateAtSea);
    const uint16_t pirate = Add(30, 40, kShipStatePirate, kNone8);
    Chain({m_p, trader, pirate});
    g_Fleet.UpdateLookout(m_p, true);
    EXPECT_EQ(Sight(), (std::vector<uint16_t>{pirate, trader}));
    EXPECT_EQ(m_seaMap.markers, (std::vector<Marker>{Marker{kX + 30, kY + 40}}));
    EXPECT_EQ(m_chart.announced, std::vector<uint16_t>{pirate});
}

// Two ships still in pursuit range from the last look end the lookout before the walk: a ready
// pirate and a weather area close by go unseen.
TEST_F(Lookout, TwoKeptShipsEndTheLookEarly) {
    const uint16_t a = Add(-60, 0, kShipStateAtSea);
    const uint16_t b = Add(60, 60, kShipStateAtSea);  // 7200 <= 12100
    const uint16_t pirate = Add(10, 0, kShipStatePirate, kNone8);
    const uint16_t weather = Add(20, 0, kShipStateWeather, kNone8);
    g_Fleet.m_ships[weather].m_currentTown = 3;
    Chain({a, m_p, pirate, weather, b});
    CShip& p = g_Fleet.m_ships[m_p];
    p.m_shipsInSight[0] = b;
    p.m_shipsInSight[1] = a;
    g_Fleet.UpdateLookout(m_p, true);
    EXPECT_EQ(Sight(), (std::vector<uint16_t>{b, a}));
    EXPECT_EQ(g_Fleet.m_weather[3].m_fade, 0);
    EXPECT_TRUE(m_seaMap.markers.empty());

    // Once one of them is out of range the walk runs: the pirate is seen, the area too.
    g_Fleet.m_ships[b].m_x = (kX + 200) << 16;
    g_Fleet.UpdateLookout(m_p, false);
    EXPECT_EQ(Sight(), (std::vector<uint16_t>{a, pirate}));
    EXPECT_EQ(g_Fleet.m_weather[3].m_fade, 255);
    EXPECT_EQ(m_chart.faded, std::vector<uint16_t>{b});
    EXPECT_TRUE(m_chart.announced.empty()) << "nothing is announced without show";
}

// Without a chart and a sea map (a headless run) nobody looks out; with them the local
// player's ship at sea does.
TEST_F(Lookout, HeadlessRunNeverLooksOut) {
    ASSERT_EQ(g_World.AddTrader(0, 0, 0, 0), 0);
    SessionState local;
    local.m_currentPlayer = 0;
    LinkSession(&local, nullptr);
    const uint16_t seen = Add(2, -2, kShipStateAtSea);
    Chain({m_p, seen});
    g_World.GetTrader(0)->m_firstShip = m_p;
    ResetViews();
    g_Fleet.UpdateNearbyShips();
    EXPECT_EQ(Sight(), (std::vector<uint16_t>{kNone16, kNone16}));

    Views().navMap = &m_chart;
    Views().seaMap = &m_seaMap;
    g_Fleet.UpdateNearbyShips();
    EXPECT_EQ(Sight(), (std::vector<uint16_t>{seen, kNone16}));
}

}  // namespace
