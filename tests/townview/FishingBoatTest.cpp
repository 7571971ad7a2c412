// The fisherman's boat: the nearest free fishing path, sailing out point by point, fishing at
// the path's end in the very tick it arrives, the quarter turns home, and the path given back
// when the boat goes.
#include "townview/creatures/FishingBoat.h"
#include "CreatureTestFixture.h"
#include "common/FrameClock.h"
#include "common/Random.h"
#include "townview/LightningView.h"

using namespace figtest;

namespace {

using B = CFischerCr;

class FishingBoatTest : public FigureTest {
protected:
    void SetUp() override {
        FigureTest::SetUp();
        if (HasFatalFailure())
            return;
        LcrFile file = ManFile();
        file.typeId = 24;
        // About 10 pixels across per 40 ms tick.
        file.speed = 3536;
        file.params = {};
        // Sailing, the two quarter turns and the fishing phases, one frame each.
        file.phases = {{0, 0, 2}, {0, 0, 9}, {0, 0, 10}, {0, 0, 12}, {0, 0, 13}, {0, 0, 15}, {0, 0, 18}};
        WriteFigure("figures/boat.lcr", file);
        WriteFigure("figures/boat2.lcr", file);
        ASSERT_TRUE(m_prototype.LoadKindFile("figures/boat.lcr"));
        ASSERT_TRUE(m_prototype.LoadKindFile("figures/boat2.lcr"));
        m_view->m_pixelWidth = 800;
        m_view->m_pixelHeight = 600;
        auto& paths = m_view->m_nodePaths[kNodeClassFishingBoat];
        paths.clear();
        paths.push_back({{500, 400}, {540, 430}});
        paths.push_back({{100, 100}, {140, 130}, {180, 160}});
        m_view->m_fishingPathFree = {1, 1};
        g_UiRandom.Seed(7);
        FrameClock::Set(1000);
        m_view->UpdateCreatures();
    }
    void TearDown() override {
        m_prototype.UnloadKind();
        FigureTest::TearDown();
    }
    void Step() {
        FrameClock::Advance(40);
        m_view->UpdateCreatures();
    }
    B m_prototype;
};

TEST_F(FishingBoatTest, TakesTheNearestFreePathAndGivesItBackWhenRemoved) {
    auto* boat = static_cast<B*>(m_view->AddCreature(120 << 16, 90 << 16, 24u, 1, 0, 0, nullptr));
    ASSERT_NE(boat, nullptr);
    EXPECT_EQ(boat->GetPathIndex(), 1);
    EXPECT_EQ(boat->MapX(), 100);
    EXPECT_EQ(boat->MapY(), 100);
    EXPECT_EQ(boat->GetNodeIndex(), 1);
    EXPECT_EQ(boat->GetTargetDirection(), 96) << "down and right towards (140, 130)";
    EXPECT_EQ(boat->m_direction, 96);
    EXPECT_EQ(m_view->m_fishingPathFree[1], 0);
    // The next boat near the same spot gets the other path; with none free, path 0.
    auto* second = static_cast<B*>(m_view->AddCreature(120 << 16, 90 << 16, 24u, 1, 0, 0, nullptr));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetPathIndex(), 0);
    auto* third = static_cast<B*>(m_view->AddCreature(120 << 16, 90 << 16, 24u, 1, 0, 0, nullptr));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->GetPathIndex(), 0);
    m_view->OnCreatureRemoved(boat);
    EXPECT_EQ(m_view->m_fishingPathFree[1], 1) << "the house's next boat finds the path free";
}

TEST_F(FishingBoatTest, FishesInTheTickItReachesTheEndAndTurnsAtLeastAQuarterAfter) {
    auto* boat = static_cast<B*>(m_view->AddCreature(100 << 16, 100 << 16, 24u, 1, 0, 0, nullptr));
    ASSERT_NE(boat, nullptr);
    ASSERT_EQ(boat->GetPathIndex(), 1);
    // Sail out: no fishing stop before the second point is passed; this seed never stops early.
    int ticks = 0;
    while (boat->GetAction() == B::kSail && ticks < 200) {
        const bool wasLast = boat->GetNodeIndex() == 2;
        Step();
        ++ticks;
        if (boat->GetAction() == B::kCastNet) {
            EXPECT_TRUE(wasLast) << "fishing starts only at the end on this seed";
            EXPECT_EQ(boat->MapX(), 180);
            EXPECT_EQ(boat->MapY(), 160);
        }
    }
    ASSERT_EQ(boat->GetAction(), B::kCastNet) << "fishing begins in the tick the last point is passed";
    const uint8_t fishingDirection = boat->m_direction;
    // Fish, turn and sail home: the boat does not move before it has turned a quarter.
    bool turned = false;
    for (int i = 0; i < 400 && !(boat->IsReturning() && boat->GetAction() == B::kSail &&
                                 boat->m_direction == boat->GetTargetDirection());
         ++i) {
        const int32_t x = boat->m_x, y = boat->m_y;
        Step();
        if (boat->m_x != x || boat->m_y != y) {
            EXPECT_TRUE(turned) << "moved before turning";
        }
        turned = turned || boat->m_direction != fishingDirection;
    }
    ASSERT_TRUE(boat->IsReturning());
    EXPECT_TRUE(turned);
    EXPECT_EQ(uint8_t(boat->m_direction - fishingDirection) % 64, 0);
    EXPECT_NE(boat->m_direction, fishingDirection);
    EXPECT_EQ(boat->GetTargetDirection(), 224) << "up and left, back towards (140, 130)";
    // Home at point 0 it turns outward again.
    for (int i = 0; i < 400 && boat->IsReturning(); ++i)
        Step();
    EXPECT_FALSE(boat->IsReturning());
    EXPECT_EQ(boat->GetNodeIndex(), 1);
    EXPECT_EQ(boat->MapX(), 100);
    EXPECT_EQ(boat->MapY(), 100);
    EXPECT_EQ(boat->GetTargetDirection(), 96);
}

}  // namespace
