// Fish: they fade in by about one step per 8 ms, hold at 255, and go in the tick whose step is
// larger than what is left of their fade.
#include "townview/creatures/Fish.h"
#include "CreatureTestFixture.h"
#include "common/FrameClock.h"
#include "townview/LightningView.h"

using namespace figtest;

namespace {

class FishTest : public FigureTest {
protected:
    void SetUp() override {
        FigureTest::SetUp();
        LcrFile file = ManFile();
        file.typeId = 27;
        file.speed = 0;
        file.params = {200, 0};
        WriteFigure("figures/fish.lcr", file);
        ASSERT_TRUE(m_prototype.LoadKindFile("figures/fish.lcr"));
        m_view->m_pixelWidth = 800;
        m_view->m_pixelHeight = 600;
        FrameClock::Set(1000);
        m_view->UpdateCreatures();
    }
    void TearDown() override {
        m_prototype.UnloadKind();
        FigureTest::TearDown();
    }
    // One registry step of 40 ms: a fade step of 5.
    void Step() {
        FrameClock::Advance(40);
        m_view->UpdateCreatures();
    }
    CFisch m_prototype;
};

TEST_F(FishTest, FadesInHoldsAndGoesWhenTheStepIsLargerThanTheFadeLeft) {
    auto* fish = static_cast<CFisch*>(m_view->AddCreature(300 << 16, 200 << 16, 27u, 1, 64, 0, nullptr));
    ASSERT_NE(fish, nullptr);
    const uint16_t id = fish->m_id;
    EXPECT_EQ(fish->GetFade(), 0);
    EXPECT_GE(fish->GetTurnsLeft(), 3);
    EXPECT_LE(fish->GetTurnsLeft(), 5);
    Step();
    EXPECT_EQ(fish->GetFade(), 5);
    fish->SetFade(253, true);
    Step();
    EXPECT_EQ(fish->GetFade(), 255);
    Step();
    EXPECT_EQ(fish->GetFade(), 255) << "fading in at 255 stays";
    fish->SetFade(5, false);
    Step();
    ASSERT_EQ(m_view->GetCreature(id), fish) << "a step equal to the fade left keeps it";
    EXPECT_EQ(fish->GetFade(), 0);
    fish->SetFade(4, false);
    Step();
    EXPECT_EQ(m_view->GetCreature(id), nullptr) << "a step above the fade left ends it";
}

}  // namespace
