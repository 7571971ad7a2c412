// The view moves the battles' figures by handle: a cannon ball to its point and height, other
// kinds as their own move does; a handle the view no longer holds moves nothing.
#include "TownDrawFixture.h"
#include "townview/creatures/Projectiles.h"
#include "townview/creatures/StadttorCr.h"

namespace {

// Gives a kind the least graphics these tests use: eight directions that share one frame time and
// hold a single frame each.
void FillOneFrameSet(CreatureAnimSet& set) {
    set.directionCount = 8;
    set.frameTime = 100;
    set.maxSlices = 1;
    set.directions.assign(8, {});
    for (CreatureDirection& direction : set.directions)
        direction.frames.assign(1, CreatureFrame{0, 0, 8, 8, -4, -8});
    set.phases = {{0, 0, 14}, {0, 0, 17}};
}

class MoveFigureTest : public tdtest::TownDrawTest {
protected:
    void SetUp() override {
        tdtest::TownDrawTest::SetUp();
        // A fatal failure in the base SetUp only returns from that call, so it is checked here
        // before the view is used.
        if (HasFatalFailure())
            return;
        FillOneFrameSet(CCannonBall::KindTable().Append());
        FillOneFrameSet(CStadttorCr::KindTable().Append());
        g_TownView = &MapView();
    }
    void TearDown() override {
        // The figures go while their kinds' tables are still filled; the tables are static, so
        // they are emptied to keep these sets out of the next test.
        View().GetCreatures().Clear();
        g_TownView = nullptr;
        CCannonBall::KindTable().Clear();
        CStadttorCr::KindTable().Clear();
        tdtest::TownDrawTest::TearDown();
    }
};

TEST_F(MoveFigureTest, ACannonBallTakesPointAndHeightOtherKindsTheirOwnMove) {
    CLightningView& view = View();
    const uint32_t ball = view.AddCreature(40 << 16, 50 << 16, 14, 5, 0, 0);
    const uint32_t gate = view.AddCreature(40 << 16, 50 << 16, 25, 0xFF0000, 0x20, 0);
    ASSERT_NE(ball, 0u);
    ASSERT_NE(gate, 0u);
    // Positions are 16.16 fixed point, so 120 << 16 reads back as MapX 120, while the height 33 is
    // passed and stored unshifted.
    EXPECT_TRUE(view.MoveFigure(ball, 120 << 16, 90 << 16, 33));
    const auto* moved = dynamic_cast<CCannonBall*>(view.GetCreature(ball));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->MapX(), 120);
    EXPECT_EQ(moved->MapY(), 90);
    EXPECT_EQ(moved->m_height, 33);
    EXPECT_TRUE(view.MoveFigure(gate, 70 << 16, 80 << 16, 33));
    EXPECT_EQ(view.GetCreature(gate)->MapX(), 70);
    EXPECT_EQ(view.GetCreature(gate)->MapY(), 80);
    view.RemoveFigure(ball);
    // The removed ball's old handle must be refused, and so must 0, which the asserts above treat
    // as a failed AddCreature.
    EXPECT_FALSE(view.MoveFigure(ball, 0, 0, 0));
    EXPECT_FALSE(view.MoveFigure(0, 0, 0, 0));
}

}  // namespace
