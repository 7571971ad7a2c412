// The figure registry on its own (no view): ids, growth, removal, the update and the clear.
#include <gtest/gtest.h>

#include <vector>

#include "CreatureTestFixture.h"
#include "common/FrameClock.h"
#include "townview/creatures/CreatureRegistry.h"

namespace figtest {
namespace {

// A registry whose owner removes what it is told of, and notes it.
class TestRegistry : public CCreatureRegistry {
public:
    void OnRemove(CCreature* figure) override {
        told.push_back(figure->m_id);
        if (removes)
            Remove(figure->m_id);
    }
    std::vector<uint16_t> told;
    bool removes = true;
};

TestFigure* Figure(uint16_t id) {
    auto* figure = new TestFigure;
    figure->m_id = id;
    return figure;
}

class CreatureRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameClock::Set(1000);
        m_registry.Clear();
        TestFigure::s_alive = 0;
    }
    void Fill(uint16_t from, uint16_t to) {
        for (uint16_t id = from; id <= to; ++id)
            ASSERT_TRUE(m_registry.Add(Figure(id), id));
    }
    TestRegistry m_registry;
};

TEST_F(CreatureRegistryTest, FreeIdIsTheLowestHoleElseTheLengthAndAddGrowsByTwenty) {
    EXPECT_EQ(m_registry.FreeId(), 1);
    Fill(1, 1);
    EXPECT_EQ(m_registry.GetLength(), 21u);
    Fill(2, 19);
    EXPECT_EQ(m_registry.GetLength(), 21u);
    Fill(20, 20);
    EXPECT_EQ(m_registry.GetLength(), 21u);
    // Entries 1..19 of a table of 21 taken: the hole 20.
    m_registry.Remove(20);
    EXPECT_EQ(m_registry.FreeId(), 20);
    // None empty: the length, and adding there grows the table by 20 beyond the id.
    Fill(20, 20);
    EXPECT_EQ(m_registry.FreeId(), 21);
    Fill(21, 21);
    EXPECT_EQ(m_registry.GetLength(), 41u);
    EXPECT_EQ(m_registry.GetHighestId(), 21);
    // Id 0 is never used.
    EXPECT_FALSE(m_registry.Add(Figure(0), 0));
    EXPECT_EQ(TestFigure::s_alive, 21);
    TestRegistry& exact = m_registry;
    exact.Remove(7);
    EXPECT_EQ(exact.FreeId(), 7);
}

TEST_F(CreatureRegistryTest, RemovingTheHighestLowersItToTheNextHeld) {
    Fill(1, 3);
    m_registry.Add(Figure(9), 9);
    m_registry.Remove(9);
    EXPECT_EQ(m_registry.GetHighestId(), 3);
    m_registry.Remove(2);
    EXPECT_EQ(m_registry.GetHighestId(), 3);
    m_registry.Remove(3);
    m_registry.Remove(1);
    EXPECT_EQ(m_registry.GetHighestId(), 0);
    EXPECT_EQ(TestFigure::s_alive, 0);
    m_registry.Remove(1);  // nothing there
    m_registry.Remove(500);
}

TEST_F(CreatureRegistryTest, AnIdTakenTwiceLosesItsEarlierFigure) {
    Fill(4, 4);
    m_registry.Add(Figure(4), 4);
    EXPECT_EQ(TestFigure::s_alive, 1);
    EXPECT_EQ(m_registry.GetCount(), 1u);
}

TEST_F(CreatureRegistryTest, UpdateTicksEveryFigureAndRemovesThoseThatEnd) {
    Fill(1, 4);
    auto* ending = static_cast<TestFigure*>(m_registry.Get(2));
    ending->m_keep = false;
    auto* drawn = static_cast<TestFigure*>(m_registry.Get(3));
    drawn->m_shadowPending = 0;
    // Figure 1 removes figure 4 on its tick; 4 is then not ticked.
    static_cast<TestFigure*>(m_registry.Get(1))->m_onTick = [this](TestFigure&) { m_registry.Remove(4); };
    // Nothing while the clock stands.
    m_registry.Update();
    EXPECT_EQ(drawn->m_ticks, 0);
    FrameClock::Advance(40);
    m_registry.Update();
    EXPECT_EQ(m_registry.GetElapsed(), 40u);
    EXPECT_EQ(m_registry.GetLastTime(), 1040u);
    EXPECT_EQ(drawn->m_ticks, 1);
    EXPECT_EQ(drawn->m_shadowPending, 1);
    EXPECT_EQ(m_registry.told, (std::vector<uint16_t>{2}));
    EXPECT_EQ(m_registry.Get(2), nullptr);
    EXPECT_EQ(m_registry.Get(4), nullptr);
    EXPECT_EQ(TestFigure::s_alive, 2);
    // An owner that keeps a figure it was told of does not keep it in the table.
    m_registry.removes = false;
    drawn->m_keep = false;
    FrameClock::Advance(10);
    m_registry.Update();
    EXPECT_EQ(m_registry.Get(3), nullptr);
    EXPECT_EQ(TestFigure::s_alive, 1);
}

TEST_F(CreatureRegistryTest, ClearTellsTheOwnerUnloadsTheKindsAndRestartsTheClock) {
    Fill(1, 3);
    m_registry.AddPrototype(Figure(0));
    m_registry.AddPrototype(Figure(0));
    TestFigure::s_unloads = 0;
    FrameClock::Set(5000);
    m_registry.Clear();
    EXPECT_EQ(m_registry.told, (std::vector<uint16_t>{1, 2, 3}));
    EXPECT_EQ(TestFigure::s_unloads, 2);
    EXPECT_EQ(m_registry.GetPrototypeCount(), 0u);
    EXPECT_EQ(TestFigure::s_alive, 0);
    EXPECT_EQ(m_registry.GetElapsed(), 1u);
    EXPECT_EQ(m_registry.GetLastTime(), 5000u);
    EXPECT_EQ(m_registry.FreeId(), 1);
}

TEST_F(CreatureRegistryTest, RemoveAllWithoutTheOwner) {
    Fill(1, 5);
    m_registry.RemoveAll(false);
    EXPECT_TRUE(m_registry.told.empty());
    EXPECT_EQ(TestFigure::s_alive, 0);
    EXPECT_EQ(m_registry.GetHighestId(), 0);
}

}  // namespace
}  // namespace figtest
