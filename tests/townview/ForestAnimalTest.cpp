// Forest animals and plague rats: the forest animal's transitions (meadow ground, grazing, the
// standing phases), their ground rules against the town's lots, and the turn counter's reload.
#include "townview/creatures/ForestAnimal.h"
#include "CreatureTestFixture.h"
#include "common/FrameClock.h"
#include "common/Random.h"
#include "townview/LightningView.h"
#include "townview/creatures/GroundFigure.h"
#include "townview/creatures/PlagueRat.h"

using namespace figtest;

namespace {

using W = CWaldtier;

// NextAction gets the set and the grazing choice as callbacks, so it runs here without a view,
// file or figure. The expected answers come in pairs: withAll for a set that has every action,
// withNone for one that has none. Walk towards Stand on grass gives kIntoStanding with the first
// and goes straight to kStand with the second.
TEST(ForestAnimal, TransitionsTowardsThePlannedAction) {
    const auto all = [](uint8_t) { return true; };
    const auto none = [](uint8_t) { return false; };
    const auto yes = [] { return true; };
    const auto no = [] { return false; };
    constexpr uint8_t N = W::kNoChange;
    const struct {
        uint8_t ending, planned;
        bool grass, graze;
        uint8_t withAll, withNone;
    } table[] = {
        // Walking changes only on the meadow; there it may stop to graze.
        {W::kWalk, W::kStand, false, true, N, N},
        {W::kWalk, W::kStand, true, false, W::kIntoStanding, W::kStand},
        {W::kWalk, W::kRun, true, false, W::kIntoRunning, W::kRun},
        {W::kWalk, W::kWalk, true, true, W::kGraze, W::kGraze},
        {W::kWalk, W::kWalk, true, false, N, N},
        // Standing leaves through 135 when the set has it.
        {W::kStand, W::kStand, true, false, N, N},
        {W::kStand, W::kWalk, true, false, W::kOutOfStanding, W::kWalk},
        {W::kStand, W::kRun, true, false, W::kOutOfStanding, W::kRun},
        {W::kRun, W::kWalk, true, false, W::kOutOfRunning, W::kWalk},
        {W::kRun, W::kStand, true, false, W::kOutOfRunning, W::kStand},
        {W::kStandHoldRaised, W::kStand, true, false, N, N},
        {W::kStandHoldRaised, W::kWalk, true, false, W::kStandHoldFirst, W::kStandHoldFirst},
        {W::kIntoStanding, W::kWalk, true, false, W::kStand, W::kStandPingPong},
        {W::kOutOfStanding, W::kStand, true, false, W::kIntoStanding, W::kIntoStanding},
        {W::kStandHoldFirst, W::kRun, true, false, W::kIntoRunning, W::kRun},
        {W::kIntoRunning, W::kWalk, true, false, W::kRun, W::kRun},
        {W::kOutOfRunning, W::kStand, true, false, W::kIntoStanding, W::kStand},
        {W::kGrazeBack, W::kWalk, true, false, W::kWalk, W::kWalk},
        {W::kGrazeBack, W::kRun, true, false, N, N},
        {W::kGraze, W::kWalk, true, false, W::kGrazeBack, W::kGrazeBack},
        {W::kStandPingPong, W::kWalk, true, false, N, N},
    };
    for (const auto& row : table) {
        // The two lambdas have different closure types, so both arms are wrapped to give the
        // conditional one common type.
        const auto graze = row.graze ? std::function<bool()>(yes) : std::function<bool()>(no);
        EXPECT_EQ(W::NextAction(row.ending, row.planned, all, row.grass, graze), row.withAll)
            << int(row.ending) << "->" << int(row.planned);
        // Without transitions the answer is not simply the planned action: kIntoStanding towards
        // kWalk goes to kStandPingPong, and kGraze still asks for kGrazeBack.
        EXPECT_EQ(W::NextAction(row.ending, row.planned, none, row.grass, graze), row.withNone)
            << int(row.ending) << "->" << int(row.planned);
    }
}

TEST(GroundFigure, ATurnRangeOfZeroReloadsWithTheBaseAlone) {
    g_UiRandom.Seed(3);
    // The counter is one byte, so a base of 300 wraps to 300 - 256 = 44, and a range of 0 must
    // bring in no random part.
    EXPECT_EQ(GroundReloadCounter({300, 0}), uint8_t(300));
    // The random part comes off the base: with 40 and 10 the draws must lie in 31..40, so at most
    // 9 is subtracted.
    for (int i = 0; i < 20; ++i) {
        const uint8_t c = GroundReloadCounter({40, 10});
        EXPECT_GT(c, 30);
        EXPECT_LE(c, 40);
    }
}

class GroundKindTest : public FigureTest {
protected:
    void SetUp() override {
        FigureTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so it has to be checked
        // here before the view and files are used.
        if (HasFatalFailure())
            return;
        LcrFile file = ManFile();
        file.params = {200, 10};
        file.typeId = 16;
        WriteFigure("figures/deer.lcr", file);
        // The same file description is reused, so the rat differs from the deer only in type id
        // and parameters; its single value leaves the range out.
        file.typeId = 26;
        file.params = {100};
        WriteFigure("figures/rat.lcr", file);
        ASSERT_TRUE(m_forest.LoadKindFile("figures/deer.lcr"));
        ASSERT_TRUE(m_rat.LoadKindFile("figures/rat.lcr"));
        m_view->m_pixelWidth = 800;
        m_view->m_pixelHeight = 600;
        FrameClock::Set(1000);
        m_view->UpdateCreatures();
    }
    void TearDown() override {
        // The parameters are reached through static functions and so are not tied to this
        // fixture's objects; unloading keeps them from carrying over into the next test.
        m_forest.UnloadKind();
        m_rat.UnloadKind();
        FigureTest::TearDown();
    }
    CWaldtier m_forest;
    CPestratte m_rat;
};

TEST_F(GroundKindTest, ParametersAsTheFileHoldsThemAndTheGroundRules) {
    ASSERT_NE(CWaldtier::ParamsOf(0), nullptr);
    EXPECT_EQ(CWaldtier::ParamsOf(0)->turnBase, 200u);
    EXPECT_EQ(CWaldtier::ParamsOf(0)->turnRange, 10u);
    ASSERT_NE(CPestratte::ParamsOf(0), nullptr);
    EXPECT_EQ(CPestratte::ParamsOf(0)->turnBase, 100u);
    EXPECT_EQ(CPestratte::ParamsOf(0)->turnRange, 0u) << "a missing value is 0";
    // No town map shown: the rat goes at once.
    CCreature* deer = m_view->AddCreature(100 << 16, 100 << 16, 16u, 1, 64, 0, nullptr);
    CCreature* rat = m_view->AddCreature(100 << 16, 100 << 16, 26u, 1, 64, 0, nullptr);
    ASSERT_NE(deer, nullptr);
    ASSERT_NE(rat, nullptr);
    EXPECT_EQ(static_cast<CWaldtier*>(deer)->GetPlannedAction(), W::kWalk);
    // The rat is ticked before the option changes, so its false result comes from the missing town
    // map and not from ambient figures being off.
    EXPECT_FALSE(rat->Tick());
    m_view->SetDisplayOption(kOptionAmbientFigures, 0);
    EXPECT_FALSE(deer->Tick()) << "with the ambient figures off it goes";
}

}  // namespace
