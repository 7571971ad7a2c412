// Town animals: the transitions between walking, standing and running through the phases the
// set has, the ground step, and the animal that finds itself off the town's lots.
#include <set>

#include "CreatureTestFixture.h"
#include "common/FrameClock.h"
#include "townview/LightningView.h"
#include "townview/creatures/TownAnimal.h"

using namespace figtest;

namespace {

using A = CStadttier;

// Checks three things about town animals: which action follows the one that just ended, the size
// of a ground step and of the speed unit, and the removal of an animal with no lot under it. The
// first two call static functions with plain numbers and need no view. The last writes a figure
// file, loads it through a prototype and ticks a creature of that type, so the loaded kind has to
// be unloaded after the test.
TEST(TownAnimal, TransitionsTowardsThePlannedAction) {
    const auto all = [](uint8_t) { return true; };
    const auto none = [](uint8_t) { return false; };
    // This set has the phases around standing but none around running, so run to stand skips
    // kOutOfRunning and goes straight to kIntoStanding.
    const auto onlyStanding = [](uint8_t code) {
        return code == A::kIntoStanding || code == A::kOutOfStanding;
    };
    const struct {
        // The expected answer is the next step, not the goal: with all phases, run to stand yields
        // kOutOfRunning, and kOutOfRunning with the same plan then yields kIntoStanding.
        uint8_t ending, planned, withAll, withNone, withStandingOnly;
    } table[] = {
        {A::kWalk, A::kWalk, A::kNoChange, A::kNoChange, A::kNoChange},
        {A::kWalk, A::kStand, A::kIntoStanding, A::kStand, A::kIntoStanding},
        {A::kWalk, A::kRun, A::kIntoRunning, A::kRun, A::kRun},
        {A::kStand, A::kWalk, A::kOutOfStanding, A::kWalk, A::kOutOfStanding},
        {A::kStand, A::kStand, A::kNoChange, A::kNoChange, A::kNoChange},
        {A::kStand, A::kRun, A::kOutOfStanding, A::kRun, A::kOutOfStanding},
        {A::kRun, A::kWalk, A::kOutOfRunning, A::kWalk, A::kWalk},
        {A::kRun, A::kStand, A::kOutOfRunning, A::kStand, A::kIntoStanding},
        {A::kRun, A::kRun, A::kNoChange, A::kNoChange, A::kNoChange},
        {A::kIntoStanding, A::kWalk, A::kStand, A::kStand, A::kStand},
        {A::kIntoStanding, A::kRun, A::kStand, A::kStand, A::kStand},
        {A::kOutOfStanding, A::kWalk, A::kWalk, A::kWalk, A::kWalk},
        {A::kOutOfStanding, A::kStand, A::kIntoStanding, A::kIntoStanding, A::kIntoStanding},
        {A::kOutOfStanding, A::kRun, A::kIntoRunning, A::kRun, A::kRun},
        {A::kIntoRunning, A::kStand, A::kRun, A::kRun, A::kRun},
        {A::kOutOfRunning, A::kWalk, A::kWalk, A::kWalk, A::kWalk},
        {A::kOutOfRunning, A::kStand, A::kIntoStanding, A::kStand, A::kIntoStanding},
        {A::kOutOfRunning, A::kRun, A::kNoChange, A::kNoChange, A::kNoChange},
        {99, A::kRun, A::kNoChange, A::kNoChange, A::kNoChange},
    };
    for (const auto& row : table) {
        // A uint8_t streams as a character, so the int casts keep the failure text readable.
        EXPECT_EQ(A::NextAction(row.ending, row.planned, all), row.withAll)
            << int(row.ending) << "->" << int(row.planned);
        EXPECT_EQ(A::NextAction(row.ending, row.planned, none), row.withNone)
            << int(row.ending) << "->" << int(row.planned);
        EXPECT_EQ(A::NextAction(row.ending, row.planned, onlyStanding), row.withStandingOnly)
            << int(row.ending) << "->" << int(row.planned);
    }
}

TEST(TownAnimal, GroundStepAndSpeedUnit) {
    const struct {
        uint8_t direction;
        // Direction 0 points to negative y and 64 to positive x, with 256 units to the full turn.
        // The y part is shortened by 22/34 and cut toward zero: 256 becomes 165 and 181 becomes
        // 117, the same size for either sign. Direction 16 lies between two eighths and gives no
        // step.
        int32_t dx, dy;
    } table[] = {{0, 0, -(22 * 256) / 34},
                 {32, 181, -(22 * 181) / 34},
                 {64, 256, 0},
                 {96, 181, (22 * 181) / 34},
                 {128, 0, (22 * 256) / 34},
                 {160, -181, (22 * 181) / 34},
                 {192, -256, 0},
                 {224, -181, -(22 * 181) / 34},
                 {16, 0, 0}};
    for (const auto& row : table) {
        // Starting from 1 means the zero rows pass only if GroundStep writes both outputs.
        int32_t dx = 1, dy = 1;
        A::GroundStep(row.direction, 256, &dx, &dy);
        EXPECT_EQ(dx, row.dx) << int(row.direction);
        EXPECT_EQ(dy, row.dy) << int(row.direction);
    }
    // Both results fit product * 65536 / 10000, rounded down: 40 * 625 gives 163840, and 1000 * 1
    // gives 6553.6, so 6553.
    EXPECT_EQ(A::SpeedUnits(40, 625), 163840u);
    EXPECT_EQ(A::SpeedUnits(1000, 1), 6553u);
}

class TownAnimalTest : public FigureTest {
protected:
    void TearDown() override {
        m_prototype.UnloadKind();
        FigureTest::TearDown();
    }
    CStadttier m_prototype;
};

TEST_F(TownAnimalTest, AnAnimalOffTheLotsOrWithTheAmbientFiguresOffLeavesOnItsFirstTick) {
    LcrFile file = ManFile();
    file.typeId = 17;
    file.params = {200, 10};
    WriteFigure("figures/dog.lcr", file);
    ASSERT_TRUE(m_prototype.LoadKindFile("figures/dog.lcr"));
    ASSERT_NE(CStadttier::ParamsOf(0), nullptr);
    // The file's two params come back in order, under index 0 although the type id is 17.
    EXPECT_EQ(CStadttier::ParamsOf(0)->turnBase, 200u);
    EXPECT_EQ(CStadttier::ParamsOf(0)->turnRange, 10u);
    // No town is shown: no cell has the lot bit.
    CCreature* dog = m_view->AddCreature(100 << 16, 100 << 16, 17u, 1, 64, 0, nullptr);
    ASSERT_NE(dog, nullptr);
    // The id is kept because the update may destroy the creature; after it only the lookup by id
    // is usable, not the pointer.
    const uint16_t id = dog->m_id;
    FrameClock::Set(1000);
    m_view->UpdateCreatures();
    EXPECT_EQ(m_view->GetCreature(id), nullptr);
    m_view->SetDisplayOption(kOptionAmbientFigures, 0);
    CCreature* other = m_view->AddCreature(100 << 16, 100 << 16, 17u, 1, 64, 0, nullptr);
    ASSERT_NE(other, nullptr);
    // Here Tick is called directly, so leaving shows as its false result instead of a failed
    // lookup.
    EXPECT_FALSE(other->Tick());
}

}  // namespace
