// The town gate figure on a small siege world: the battered gate's damage frames, the gates
// that never show damage, and the breaking that plays faster per figure.
#include "SoldierFixture.h"
#include "townview/creatures/StadttorCr.h"

using namespace soldiertest;

namespace {

// Runs the gate figure against a siege world whose strength the test sets, and reads the frame and
// action it reaches. Place gives the closed frame; Tick then compares the siege's strength and
// state and moves the gate on to damage, breaking or opening. The gate kind's set table is shared
// by all gates, so it is filled before each test and cleared after it.
constexpr SoldierCell kGate{5, 5};
// Phase 14 plays frames 17..19 and phase 17 frames 29..32 (FullPhases).
constexpr uint8_t kClosedFrame = 17;
constexpr uint8_t kBreakFirst = 29;

class StadttorTest : public SoldierTest {
protected:
    void SetUp() override {
        SoldierTest::SetUp();
        CStadttorCr::KindTable().Clear();
        FillSet(CStadttorCr::KindTable().Append());
    }
    void TearDown() override {
        CStadttorCr::KindTable().Clear();
        SoldierTest::TearDown();
    }
    // A strength the fixture's siege reports.
    struct GateWorld : FakeSoldierWorld {
        uint32_t GateStrength() const override { return strength; }
        uint32_t strength = 0x10000;
    };
};

TEST_F(StadttorTest, TheAttackedGateShowsDamageFromHalfStrengthAndOthersNever) {
    // Half of 0x10000 is 0x8000: 0x8001 still shows frame 29, 0x8000 already frame 30. A gate
    // without the 0xFF00 bits stays on 17 even at 0x100.
    const struct {
        bool breakable;
        uint32_t strength;
        uint8_t frame;
    } cases[] = {
        {true, 0x10000, kBreakFirst},   {true, 0x8001, kBreakFirst},  {true, 0x8000, kBreakFirst + 1},
        {true, 0x100, kBreakFirst + 1}, {false, 0x100, kClosedFrame},
    };
    for (const auto& c : cases) {
        GateWorld gates;
        gates.strength = c.strength;
        InstallSoldierWorld(&gates);
        CStadttorCr gate;
        gate.Place(CentreX(kGate), CentreY(kGate), 0x20, 1, (c.breakable ? 0xFF00u : 0u) | 0xFF0000u);
        ASSERT_EQ(gate.m_frame, kClosedFrame);
        EXPECT_TRUE(gate.Tick());
        EXPECT_TRUE(gate.Tick());
        EXPECT_EQ(gate.m_frame, c.frame) << c.breakable << " " << c.strength;
    }
    // The last local world ended with its loop pass, so the fixture's own is installed again
    // before TearDown.
    InstallSoldierWorld(&world);
}

TEST_F(StadttorTest, TwoGatesBrokenOneAfterTheOtherAnimateAtTheSameSpeed) {
    GateWorld gates;
    gates.strength = 0;
    gates.soundLists[CStadttorCr::kSoundBreak] = 1;
    InstallSoldierWorld(&gates);
    const uint32_t frameTime = CStadttorCr::KindTable().Get(0)->frameTime;
    for (int i = 0; i < 2; ++i) {
        CStadttorCr gate;
        gate.Place(CentreX(kGate), CentreY(kGate), 0x20, uint16_t(1 + i), 0xFFFF00u);
        EXPECT_TRUE(gate.Tick());
        EXPECT_EQ(gate.m_animator.m_action, 145);
        // Each gate must take a quarter of the set's time. If the first one wrote its quarter back
        // to the shared set, the second would run at a sixteenth.
        EXPECT_EQ(gate.m_animator.m_nextFrameTime - FrameClock::Now(), frameTime / 4) << "gate " << i;
        FrameClock::Advance(1000);
    }
    EXPECT_EQ(CStadttorCr::KindTable().Get(0)->frameTime, frameTime) << "the shared set keeps its time";
    EXPECT_EQ(gates.sounds.size(), 2u);
    InstallSoldierWorld(&world);
}

TEST_F(StadttorTest, AGateOpensWhenTheSiegeIsOverAndThenLeaves) {
    world.active = false;
    CStadttorCr gate;
    gate.Place(CentreX(kGate), CentreY(kGate), 0x20, 1, 0xFF0000u);
    int ticks = 0;
    while (gate.Tick() && ticks < 100) {
        // The animation follows FrameClock, so without this step the gate would never get through
        // its frames.
        FrameClock::Advance(200);
        ++ticks;
    }
    EXPECT_LT(ticks, 100);
    EXPECT_EQ(gate.m_animator.m_action, 174);
}

}  // namespace
