// Birds over a real town view: their height from the set's parameters, their flight and the map
// edges they leave by, stepped through the view's figure registry.
#include <cstdlib>

#include "CreatureTestFixture.h"
#include "common/FrameClock.h"
#include "common/Random.h"
#include "townview/LightningView.h"
#include "townview/creatures/Bird.h"

using namespace figtest;

namespace {

class BirdTest : public FigureTest {
protected:
    void TearDown() override {
        m_prototype.UnloadKind();
        FigureTest::TearDown();
    }
    // A bird set: fast enough to fly 2.5 pixels in a 40 ms tick, with the five parameters.
    void LoadBird(std::vector<uint32_t> params) {
        LcrFile file = ManFile();
        file.typeId = 15;
        file.speed = 625;
        file.params = std::move(params);
        WriteFigure("figures/bird.lcr", file);
        ASSERT_TRUE(m_prototype.LoadKindFile("figures/bird.lcr"));
    }
    CBird* Place(int32_t x, int32_t y, uint8_t direction, uint32_t parameter) {
        return static_cast<CBird*>(
            m_view->AddCreature(x << 16, y << 16, 15u, parameter, direction, 0, nullptr));
    }
    // One registry step of 40 ms.
    void Step() {
        FrameClock::Advance(40);
        m_view->UpdateCreatures();
    }
    CBird m_prototype;
};

TEST_F(BirdTest, APlacedBirdTakesItsHeightFromTheSetAsAByte) {
    LoadBird({40, 30, 99, 200, 0});
    g_UiRandom.Seed(5);
    for (int i = 0; i < 60; ++i) {
        const CBird* bird = Place(100, 100, 64, 0);
        ASSERT_NE(bird, nullptr);
        EXPECT_GE(bird->GetHeightByte(), 40);
        EXPECT_LT(bird->GetHeightByte(), 70);
    }
    m_prototype.UnloadKind();
    LoadBird({250, 20, 99, 200, 0});
    for (int i = 0; i < 60; ++i) {
        const uint8_t h = Place(100, 100, 64, 0)->GetHeightByte();
        EXPECT_TRUE(h >= 250 || h < 14) << int(h);
    }
    // A range of 0 keeps the minimum; a given parameter names height and set.
    m_prototype.UnloadKind();
    LoadBird({33, 0, 99, 200, 0});
    EXPECT_EQ(Place(100, 100, 64, 0)->GetHeightByte(), 33);
    const CBird* given = Place(100, 100, 64, 77);
    EXPECT_EQ(given->GetHeightByte(), 77);
    EXPECT_EQ(given->ReplacementParameter(), 77u);
}

TEST_F(BirdTest, BirdsLeaveAtTheFarEdgesLateAndAtTheNearEdgesAtOnce) {
    // No turns (the counter never rises above 255), diagonals at half the speed.
    LoadBird({40, 30, 99, 255, 0});
    g_IsoAspect = 0.5f;
    m_view->m_pixelWidth = 1000;
    m_view->m_pixelHeight = 800;
    FrameClock::Set(1000);
    m_view->UpdateCreatures();
    // Height 50: the right edge lies at 1000 + 10, the bottom edge at 800 + 50.
    const struct {
        int32_t x, y;
        uint8_t direction;
        int stepsKept;
    } table[] = {{1007, 300, 64, 1}, {500, 846, 128, 3}, {2, 300, 192, 0}, {500, 1, 0, 0}};
    for (const auto& row : table) {
        const CBird* bird = Place(row.x, row.y, row.direction, 50);
        ASSERT_NE(bird, nullptr);
        const uint16_t id = bird->m_id;
        int kept = 0;
        for (int i = 0; i < 10 && m_view->GetCreature(id); ++i) {
            Step();
            if (m_view->GetCreature(id))
                ++kept;
        }
        EXPECT_EQ(kept, row.stepsKept) << row.x << "," << row.y;
        EXPECT_EQ(m_view->GetCreature(id), nullptr);
    }
}

}  // namespace
