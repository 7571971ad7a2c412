// The harbour traffic of the shown town: berths taken by whose ships, berths kept while another
// town is shown, and ships moved along the berth paths as their state counters run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "battle/BattleShip.h"
#include "common/FrameClock.h"
#include "common/SessionLink.h"
#include "common/Views.h"
#include "fleet/Fleet.h"
#include "fleet/ShipStates.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "townview/FakeTownView.h"
#include "townview/HarbourTraffic.h"
#include "world/World.h"

namespace {

// The figures side: a ship figure per fleet ship (handle = ship index + 1) at the place of its
// last update.
struct FigureRecorder : IBattleFiguresView {
    std::map<uint32_t, std::pair<int32_t, int32_t>> placed;

    void UpdateShipFigure(CBattleShip& ship) override {
        ship.m_figure = static_cast<uint32_t>(ship.m_shipIndex) + 1;
        placed[ship.m_figure] = {ship.X(), ship.Y()};
    }
};

// A straight berth path in view coordinates: from the sea at view y 264 down to the berth at
// 704. Scene y is view y x 34 / 22, so the path runs 680 scene units straight up from the
// berth at scene (500, 1088).
const NodePath kStraight = {{500, 264}, {500, 704}};
constexpr int32_t kStraightLength = 680;
constexpr int32_t kBerthX = 500, kBerthY = 1088;

// A right-angled berth path: from the sea at the east along scene y 408 to the corner at
// (1000, 408), then down to the berth at (1000, 1020). Leaving, a ship heads up (0) and
// turns right (64).
const NodePath kRightAngle = {{1600, 264}, {1000, 264}, {1000, 660}};

// Scene units of u progress units at full speed on a path of length L.
int32_t Units(int32_t length, int32_t u) {
    const int64_t k = (int64_t{length} + 100) * 65536 / 1984;
    return static_cast<int32_t>((u * k) >> 16);
}

}  // namespace

class HarbourTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSimulation();
        FrameClock::Set(0);
        m_local = Trader(true);
        m_session.m_role = 0;
        m_session.m_flags = kSessionSinglePlayer | kSessionGameRunning;
        m_session.m_currentPlayer = m_local;
        LinkSession(&m_session, nullptr);
        m_views.townView.shown = true;
        m_traffic = std::make_unique<CHarbourTraffic>();
    }
    void TearDown() override {
        m_traffic.reset();
        LinkSession(&g_GameSession, &g_GameSession);
        ResetSimulation();
        FrameClock::Set(0);
    }

    uint8_t Trader(bool human) { return static_cast<uint8_t>(g_World.AddTrader(0, human ? 0 : 1, 0, 0)); }
    // A ship of the owner lying in the town (the head of the port list), in the fleet state.
    uint16_t Ship(uint8_t owner, uint8_t town = 0, uint16_t state = ShipState::kIdle, uint16_t counter = 0) {
        uint16_t index = kNone16;
        CShip* ship = g_Fleet.CreateShip(index, town, NEW_SHIP_IN_PORT);
        EXPECT_NE(ship, nullptr);
        ship->m_owner = owner;
        ship->m_state = state;
        ship->m_stateTimer = counter;
        return index;
    }
    void Berths(int count, const NodePath& path = kStraight) {
        m_views.townView.SetBerths(std::vector<NodePath>(static_cast<size_t>(count), path));
    }
    CBattleShip& At(uint8_t slot) { return *m_traffic->GetShip(slot); }
    uint8_t SlotOf(uint16_t ship) const { return m_traffic->FindSlot(ship); }
    // A leaving ship on berth 0 whose progress the test sets itself.
    uint8_t LeavingShip() {
        const uint16_t s = Ship(m_local, 0, ShipState::kLeaving);
        m_traffic->SetTown(0);
        const uint8_t slot = SlotOf(s);
        EXPECT_EQ(slot, 0);
        return slot;
    }

    SessionState m_session;
    FakeViews m_views;
    FakeLightningView& m_view = m_views.townView;
    std::unique_ptr<CHarbourTraffic> m_traffic;
    uint8_t m_local = 0;
};

TEST_F(HarbourTest, BerthsLimitTheShipsAndOthersLeaveAQuarterToTheLocalPlayer) {
    Berths(8);
    const uint8_t rival = Trader(false);
    std::vector<uint16_t> foreign;
    for (int i = 0; i < 10; ++i)
        foreign.push_back(Ship(i % 2 ? rival : kNone8));
    m_traffic->SetTown(0);
    // Others stop at 6 of 8 berths, taking them from the last one down.
    ASSERT_EQ(m_traffic->m_shipCount, 6);
    for (int slot = 2; slot < 8; ++slot)
        EXPECT_NE(m_traffic->GetShip(static_cast<uint8_t>(slot)), nullptr) << slot;
    EXPECT_EQ(m_traffic->TakeSlot(foreign[0]), CShipScene::kNoSlot);

    // The local player's ships fill the rest from berth 0; a third finds none.
    const uint16_t mine[3] = {Ship(m_local), Ship(m_local), Ship(m_local)};
    for (uint16_t s : mine)
        m_traffic->OnShipInPort(s);
    EXPECT_EQ(SlotOf(mine[0]), 0);
    EXPECT_EQ(SlotOf(mine[1]), 1);
    EXPECT_EQ(SlotOf(mine[2]), CShipScene::kNoSlot);
    EXPECT_EQ(m_traffic->m_shipCount, 8);
    // A ship in the scene keeps its slot.
    EXPECT_EQ(m_traffic->TakeSlot(mine[1]), 1);
}

TEST_F(HarbourTest, InAHotSeatGameAnotherHumansShipTakesTheLowestBerth) {
    Berths(8);
    const uint8_t other = Trader(true);
    const uint8_t computer = Trader(false);
    struct Case {
        uint32_t flags;
        uint8_t owner;
        uint8_t slot;
    } cases[] = {
        {kSessionHotSeat, other, 0},
        {kSessionHotSeat, computer, 7},
        {kSessionSinglePlayer, other, 7},
    };
    // Each case in a town of its own, empty but for the ship.
    uint8_t town = 1;
    for (const Case& c : cases) {
        m_session.m_flags = c.flags | kSessionGameRunning;
        m_traffic->SetTown(town);
        EXPECT_EQ(m_traffic->TakeSlot(Ship(c.owner, town)), c.slot) << c.flags << " " << int{c.owner};
        ++town;
    }
}

TEST_F(HarbourTest, SwitchingToAnotherTownAndBackKeepsEachShipAtItsBerth) {
    Berths(8);
    const uint8_t rival = Trader(false);
    m_traffic->SetTown(0);
    // Arriving in this order, a takes berth 7 and b berth 6; the port list holds b first, so
    // a fresh walk would give them the other way round.
    const uint16_t a = Ship(rival);
    m_traffic->OnShipInPort(a);
    const uint16_t b = Ship(rival);
    m_traffic->OnShipInPort(b);
    ASSERT_EQ(SlotOf(a), 7);
    ASSERT_EQ(SlotOf(b), 6);
    const uint16_t elsewhere = Ship(rival, 1);

    m_traffic->SetTown(1);
    EXPECT_EQ(SlotOf(a), CShipScene::kNoSlot);
    EXPECT_EQ(SlotOf(elsewhere), 7);
    m_traffic->SetTown(0);
    EXPECT_EQ(SlotOf(a), 7);
    EXPECT_EQ(SlotOf(b), 6);
    EXPECT_EQ(m_traffic->m_slotShip[0][7], a);
    // The ship at its berth stands on the berth's point.
    EXPECT_EQ(At(7).X(), kBerthX);
    EXPECT_EQ(At(7).Y(), kBerthY);
    EXPECT_EQ(At(7).m_sailLevel, 0);
}

TEST_F(HarbourTest, ALeavingShipGathersWayFromTheBerth) {
    Berths(1);
    const uint8_t slot = LeavingShip();
    struct Case {
        int32_t c;
        int32_t distance;  // scene units from the berth
        uint8_t sail;
    } cases[] = {
        {0, 0, 0},
        {64, Units(kStraightLength, 16), 2},
        {128, Units(kStraightLength, 64), 4},
        {2048, kStraightLength + 100, 4},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(m_traffic->MoveAlongPath(slot, c.c, true));
        EXPECT_EQ(At(slot).X(), kBerthX) << c.c;
        EXPECT_NEAR(kBerthY - At(slot).Y(), c.distance, 1) << c.c;
        EXPECT_EQ(At(slot).m_sailLevel, c.sail) << c.c;
        EXPECT_EQ(At(slot).HeadingByte(), 0) << c.c;
    }
}

TEST_F(HarbourTest, AnArrivingShipTakesInSailByStepsAndSoundsOnce) {
    Berths(1);
    const uint16_t s = Ship(m_local, 0, ShipState::kEntering);
    m_traffic->SetTown(0);
    const uint8_t slot = SlotOf(s);
    ASSERT_EQ(slot, 0);
    m_view.harbourSounds.clear();
    for (int32_t c = 2048; c >= 0; --c) {
        ASSERT_TRUE(m_traffic->MoveAlongPath(slot, c, false));
        const int want = c >= 128 ? 4 : c >= 96 ? 3 : c >= 64 ? 2 : c >= 32 ? 1 : 0;
        ASSERT_EQ(At(slot).m_sailLevel, want) << c;
        ASSERT_EQ(At(slot).HeadingByte(), 128) << c;  // facing the berth
        if (c == 127) {
            ASSERT_EQ(m_view.harbourSounds.size(), 1u);
            EXPECT_EQ(m_view.harbourSounds[0].kind, 1);
            EXPECT_EQ(m_view.harbourSounds[0].x, At(slot).X());
            EXPECT_EQ(m_view.harbourSounds[0].y, At(slot).Y() * 22 / 34);
        }
    }
    EXPECT_EQ(m_view.harbourSounds.size(), 1u);
    EXPECT_EQ(At(slot).Y(), kBerthY);
}

TEST_F(HarbourTest, ACornerIsACurveWithTheHeadingHalfWayAtItsMiddle) {
    Berths(1, kRightAngle);
    const uint8_t slot = LeavingShip();
    constexpr int32_t qx = 1000, qy = 408;
    constexpr int32_t length = 612 + 600;
    int32_t lastX = 0, lastY = 0;
    uint8_t lastHeading = 0;
    int32_t middle = -1;  // the first c found at the middle
    bool meet = false;
    for (int32_t c = 0; c <= 2048; ++c) {
        ASSERT_TRUE(m_traffic->MoveAlongPath(slot, c, true));
        const CBattleShip& ship = At(slot);
        const int32_t x = ship.X(), y = ship.Y();
        const uint8_t h = ship.HeadingByte();
        if (c > 0) {
            // The ship never jumps (a unit of rounding where a corner begins) and turns only
            // the short way, from 0 up to 64.
            ASSERT_LE(std::abs(x - lastX) + std::abs(y - lastY), 3) << c;
            ASSERT_GE(h, lastHeading) << c;
        }
        ASSERT_LE(h, 64) << c;
        // The curve's middle lies on the diagonal through the corner point, a quarter of the
        // curve's 128 units along each segment from it.
        if (x > qx && x - qx == y - qy) {
            EXPECT_NEAR(h, 32, 1) << c;
            EXPECT_NEAR(x - qx, Units(length, 32), 1) << c;
            meet = meet || middle == c - 1;
            if (middle < 0)
                middle = c;
        }
        lastX = x;
        lastY = y;
        lastHeading = h;
    }
    // The incoming piece ends and the outgoing one begins at the middle.
    EXPECT_GE(middle, 0);
    EXPECT_TRUE(meet);
    EXPECT_EQ(lastHeading, 64);
    // Beyond the corner the ship runs along y 408 to the east.
    EXPECT_EQ(lastY, qy);
}

TEST_F(HarbourTest, ProgressFollowsTheStateCounterSmoothlyBetweenTicks) {
    Berths(1);
    const uint16_t s = Ship(m_local, 0, ShipState::kLeaving, 10);
    m_traffic->SetTown(0);  // runs a tick at clock 0
    const uint8_t slot = SlotOf(s);
    ASSERT_EQ(slot, 0);
    struct Case {
        uint32_t clock;
        int16_t progress;
    } cases[] = {{0, 320}, {62, 335}, {125, 352}, {400, 352}};
    for (const Case& c : cases) {
        FrameClock::Set(c.clock);
        m_traffic->Animate();
        EXPECT_EQ(m_traffic->m_progress[slot], c.progress) << c.clock;
    }
    // The next tick's counter agrees with where the ship is: the base moves on to it.
    g_Fleet.m_ships[s].m_stateTimer = 11;
    FrameClock::Set(125);
    m_traffic->Tick();
    EXPECT_EQ(At(slot).m_lossCarry, 352);
    // In a hot-seat game the ship stands at the tick's place between ticks.
    m_session.m_flags |= kSessionHotSeat;
    FrameClock::Set(200);
    m_traffic->Animate();
    EXPECT_EQ(m_traffic->m_progress[slot], 352);
}

TEST_F(HarbourTest, AShipManoeuvringInTheHarbourStopsHalfWayOut) {
    Berths(1);
    const uint16_t s = Ship(m_local, 0, ShipState::kHarbourGuard, 40);
    m_traffic->SetTown(0);
    const uint8_t slot = SlotOf(s);
    ASSERT_EQ(slot, 0);
    EXPECT_EQ(At(slot).m_flags, CHarbourTraffic::kManoeuvring);
    for (uint16_t counter : {20, 32, 40, 64}) {
        g_Fleet.m_ships[s].m_stateTimer = counter;
        m_traffic->Tick();
        m_traffic->Animate();
        const int32_t c = std::min(counter * 32, 1024);
        EXPECT_NEAR(kBerthY - At(slot).Y(), Units(kStraightLength, c - 64), 1) << counter;
    }
}

TEST_F(HarbourTest, LeavingSoundsOnceFromTheBerthAndAddsShipsOnlyWhenAsked) {
    Berths(4);
    const uint16_t moored = Ship(m_local);
    m_traffic->SetTown(0);
    m_view.harbourSounds.clear();
    g_Fleet.m_ships[moored].m_state = ShipState::kLeaving;
    m_traffic->OnShipLeaving(moored, 0);
    m_traffic->OnShipLeaving(moored, 0);  // already leaving: left alone
    ASSERT_EQ(m_view.harbourSounds.size(), 1u);
    EXPECT_EQ(m_view.harbourSounds[0].kind, 0);
    EXPECT_EQ(m_view.harbourSounds[0].x, kBerthX);
    EXPECT_EQ(m_view.harbourSounds[0].y, kBerthY * 22 / 34);
    EXPECT_EQ(At(SlotOf(moored)).m_flags, CHarbourTraffic::kLeaving);

    const uint16_t unseen = Ship(m_local, 0, ShipState::kLeaving);
    m_traffic->OnShipLeaving(unseen, 0);
    EXPECT_EQ(SlotOf(unseen), CShipScene::kNoSlot);
    m_traffic->OnShipLeaving(unseen, 1);
    EXPECT_NE(SlotOf(unseen), CShipScene::kNoSlot);
    EXPECT_EQ(m_view.harbourSounds.size(), 1u);
    // Ships of another town are not this harbour's.
    const uint16_t away = Ship(m_local, 3, ShipState::kLeaving);
    m_traffic->OnShipLeaving(away, 1);
    EXPECT_EQ(SlotOf(away), CShipScene::kNoSlot);
}

TEST_F(HarbourTest, AConvoyArrivesWithAllItsMembersOnItsCounter) {
    Berths(4);
    m_traffic->SetTown(0);
    const uint16_t ships[3] = {Ship(m_local), Ship(m_local), Ship(m_local)};
    // The three leave the port list for a convoy entering the harbour.
    g_Fleet.m_portListHead = kNone16;
    const uint16_t c = g_Fleet.TakeConvoyEntry();
    CConvoy& convoy = g_Fleet.m_convoys[c];
    convoy.m_owner = m_local;
    convoy.m_firstMember = ships[0];
    convoy.m_leader = ships[0];
    convoy.m_state = ShipState::kEntering;
    convoy.m_timer = 5;
    convoy.m_next = g_Fleet.m_convoyListHead;
    g_Fleet.m_convoyListHead = c;
    for (int i = 0; i < 3; ++i) {
        g_Fleet.m_ships[ships[i]].m_convoy = c;
        g_Fleet.m_ships[ships[i]].m_nextInList = i < 2 ? ships[i + 1] : kNone16;
    }
    // Told by the fleet, and found by the walk of a town newly shown.
    for (bool walk : {false, true}) {
        if (walk) {
            m_traffic->Reset();
            m_traffic->SetTown(0);
        } else {
            m_traffic->OnShipArriving(ships[0]);
        }
        for (int i = 0; i < 3; ++i) {
            const uint8_t slot = SlotOf(ships[i]);
            ASSERT_EQ(slot, i) << walk;
            EXPECT_EQ(At(slot).m_flags, CHarbourTraffic::kArriving) << walk;
            EXPECT_EQ(m_traffic->m_progress[slot], 160) << walk;
        }
    }
    // Once the convoy is at sea again its ships leave the scene and their berths are free.
    convoy.m_state = kShipStateAtSea;
    m_traffic->Tick();
    EXPECT_EQ(m_traffic->m_shipCount, 0);
    EXPECT_EQ(m_traffic->m_slotShip[0][0], kNone16);
}

TEST_F(HarbourTest, ALongBerthPathKeepsItsEndsAndDropsInnerPointsEvenly) {
    // Nine points straight up the view from the sea at y 0 to the berth at y 704.
    NodePath path;
    for (int i = 0; i < 9; ++i)
        path.push_back({500, 88 * i});
    m_view.SetBerths({path});
    const uint8_t slot = LeavingShip();
    ASSERT_EQ(m_traffic->m_pathPoints[slot], 8);
    // Kept: the view's points 8 (the berth), 7, 5, 4, 3, 1 and 0 (the sea end).
    const int kept[] = {8, 7, 5, 4, 3, 1, 0};
    for (int j = 1; j <= 7; ++j)
        EXPECT_EQ(m_traffic->m_pathY[slot][j], 88 * kept[j - 1] * 34 / 22) << j;
    EXPECT_EQ(m_traffic->m_pointFlags[slot][1], CHarbourTraffic::kPointBerth);
    EXPECT_EQ(m_traffic->m_pointFlags[slot][7], CHarbourTraffic::kPointSeaEnd);
    // The whole passage still ends 100 units beyond the sea end.
    ASSERT_TRUE(m_traffic->MoveAlongPath(slot, 2048, true));
    EXPECT_NEAR(At(slot).Y(), -100, 4);
    EXPECT_EQ(At(slot).X(), 500);
}

TEST_F(HarbourTest, AShipThatIsNoLongerInTheTownLeavesTheScene) {
    Berths(4);
    const uint16_t sold = Ship(m_local);
    const uint16_t gone = Ship(m_local);
    m_traffic->SetTown(0);
    ASSERT_EQ(m_traffic->m_shipCount, 2);
    // One ship's entry now stands for a ship in another town, the other's is free.
    g_Fleet.m_ships[sold].m_currentTown = 5;
    g_Fleet.RemoveShip(gone);
    m_traffic->Tick();
    EXPECT_EQ(m_traffic->m_shipCount, 0);
}

TEST_F(HarbourTest, ARememberedBerthTheTownNoLongerHasIsForgotten) {
    Berths(4);
    const uint16_t s = Ship(m_local);
    m_traffic->SetTown(0);
    ASSERT_EQ(SlotOf(s), 0);
    // The view's map now has no berths (a path file that gave none).
    m_traffic->SetTown(1);
    m_view.nodePaths.clear();
    m_traffic->SetTown(0);
    EXPECT_EQ(SlotOf(s), CShipScene::kNoSlot);
    EXPECT_EQ(m_traffic->m_slotShip[0][0], kNone16);
}

TEST_F(HarbourTest, FiguresFollowTheShipsAndStayWithTheViewWhenTheTownChanges) {
    FigureRecorder figures;
    Views().battleFigures = &figures;
    Berths(2);
    const uint16_t a = Ship(m_local, 0, ShipState::kLeaving, 32);
    m_traffic->SetTown(0);
    ASSERT_EQ(figures.placed.size(), 1u);
    EXPECT_EQ(figures.placed[a + 1u], std::make_pair(int32_t{At(0).X()}, int32_t{At(0).Y()}));
    EXPECT_LT(At(0).Y(), kBerthY);  // under way
    // The view frees the old map's figures itself.
    m_traffic->SetTown(1);
    EXPECT_TRUE(m_view.removed.empty());
    // A ship that left the scene takes its figure along.
    m_traffic->SetTown(0);
    g_Fleet.m_ships[a].m_state = kShipStateAtSea;
    m_traffic->Tick();
    EXPECT_EQ(m_view.removed, std::vector<uint32_t>{a + 1u});
    // So do the ships of a reset.
    const uint16_t b = Ship(m_local);
    m_traffic->OnShipInPort(b);
    m_traffic->Animate();
    m_traffic->Reset();
    EXPECT_EQ(m_view.removed, (std::vector<uint32_t>{a + 1u, b + 1u}));
    EXPECT_EQ(m_traffic->GetTown(), CHarbourTraffic::kNoTown);
    EXPECT_EQ(m_traffic->m_shipCount, 0);
}

TEST_F(HarbourTest, BerthPathsFromTheMapFileAreHeldToTheScene) {
    constexpr int32_t kFar = std::numeric_limits<int32_t>::max();
    m_view.SetBerths({{{-kFar, -kFar}, {kFar, kFar}}});
    const uint8_t slot = LeavingShip();
    EXPECT_EQ(m_traffic->m_pathX[slot][1], 32767);
    EXPECT_EQ(m_traffic->m_pathY[slot][2], -32768 * 22 / 34 * 34 / 22);
    EXPECT_GT(m_traffic->m_pathLength[slot], 0);
    for (int32_t c : {0, 100, 1000, 2048})
        EXPECT_TRUE(m_traffic->MoveAlongPath(slot, c, true)) << c;
}
