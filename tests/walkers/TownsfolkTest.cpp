// The townsfolk on a small town: the population and the streams of the view, the citizens'
// paths, the official's walk, the juggler's turns and the variety of sets.
#include "WalkersFixture.h"

#include "townview/WalkerPool.h"

namespace {

TEST_F(WalkersTest, APopulationOfTwoHundredFortyPoorShowsFiveWanderers) {
    AddStreamPaths();
    g_Towns[0].m_citizens[CITIZENS_POOR] = 240;
    g_Towns[0].m_yesterdayCitizens[CITIZENS_POOR] = 240;
    m_view->PopulateTown();
    EXPECT_EQ(m_view->GetWalkerPool(kPoolPoor).Active(), 5);
    EXPECT_EQ(m_view->GetWalkerPool(kPoolRich).Active(), 0);
    // Children: one per hundred citizens.
    EXPECT_EQ(m_view->GetChildren().size(), 3u);
    // Every wanderer stands on a cell where it may walk, and the schedules run from now.
    EXPECT_EQ(m_view->GetWalkerPool(kPoolPoor).m_nextArrival, kStart + 200000);
    EXPECT_EQ(m_view->GetNextStreamTick(), kStart + 1558);
    // A figure that goes leaves its pool.
    const uint16_t first = m_view->GetWalkerPool(kPoolPoor).At(0);
    m_view->OnCreatureRemoved(m_view->GetCreature(first));
    EXPECT_EQ(m_view->GetWalkerPool(kPoolPoor).Active(), 4);
    EXPECT_EQ(m_view->GetWalkerPool(kPoolPoor).Find(first), -1);
    const uint16_t child = m_view->GetChildren()[0];
    m_view->OnCreatureRemoved(m_view->GetCreature(child));
    EXPECT_EQ(m_view->GetChildren().size(), 2u);
}

TEST_F(WalkersTest, TheBalanceAimsAtOneWandererPerFiftyOrPerHundredWithThePlague) {
    AddStreamPaths();
    for (bool plague : {false, true}) {
        SCOPED_TRACE(plague);
        m_view->RemoveAllCreatures();
        m_view->FreeWalkerPools();
        g_Towns[0].m_citizens[CITIZENS_POOR] = g_Towns[0].m_yesterdayCitizens[CITIZENS_POOR] = 240;
        g_Towns[0].m_stateFlags = plague ? uint32_t{TSF_PLAGUE} : 0u;
        for (int tick = 0; tick < 12; ++tick) {
            FrameClock::Advance(1559);
            m_view->UpdateWalkers();
        }
        EXPECT_EQ(m_view->GetWalkerPool(kPoolPoor).Active(), plague ? 3 : 5);
    }
}

TEST_F(WalkersTest, OneArrivalATickBeggarsFirstAndNoneDuringASiege) {
    AddStreamPaths();
    m_view->PopulateTown();
    const uint16_t beggars = m_view->GetWalkerPool(kPoolBeggars).Arriving();
    const uint16_t poor = m_view->GetWalkerPool(kPoolPoor).Arriving();
    // Everything unchanged: the next arrivals are 200 s away; then all four are due at once.
    FrameClock::Advance(200001);
    m_view->UpdateWalkers();
    EXPECT_EQ(m_view->GetWalkerPool(kPoolBeggars).Arriving(), beggars + 1);
    EXPECT_EQ(m_view->GetWalkerPool(kPoolPoor).Arriving(), poor);
    FrameClock::Advance(1559);
    m_view->UpdateWalkers();
    EXPECT_EQ(m_view->GetWalkerPool(kPoolPoor).Arriving(), poor + 1);
    // Under siege the wealthy's arrival is rescheduled, but nobody comes.
    g_TownSieges[0].m_attackerUnits[CTownSiege::kSwordsmen] = 1 << 16;
    ASSERT_TRUE(m_view->IsShownSiegeActive());
    const uint16_t wealthy = m_view->GetWalkerPool(kPoolWealthy).Arriving();
    FrameClock::Advance(1559);
    m_view->UpdateWalkers();
    EXPECT_EQ(m_view->GetWalkerPool(kPoolWealthy).Arriving(), wealthy);
    EXPECT_EQ(m_view->GetWalkerPool(kPoolWealthy).m_nextArrival, FrameClock::Now() + 200000);
}

TEST_F(WalkersTest, StreamCursorsEndAlsoWhenTheyMissTheirNodes) {
    // Each arrival path's second node lies straight right of its first: a cursor going
    // diagonally never meets its cell and leaves the grid.
    for (int cls : {kNodeClassApproach, kNodeClassSide}) {
        m_view->m_nodePaths[cls].clear();
        for (int p = 0; p < 3; ++p)
            m_view->m_nodePaths[cls].push_back({{40, 120 + 22 * p}, {340, 120 + 22 * p}, {380, 130}});
    }
    const uint32_t passes = m_view->RunStreamsAhead();
    EXPECT_GT(passes, 0u);
    EXPECT_LE(passes, 4 * (kColumns + kRows));
}

TEST_F(WalkersTest, AThroughWalkerWhoseGateIsOnScreenIsNotPlaced) {
    AddStreamPaths();
    // No gate on the paths: the walker starts at node 0, which lies on screen for the first
    // paths and off it for the others.
    for (auto& path : m_view->m_nodePaths[kNodeClassSide])
        path[0] = {60, 40};
    CCreature* figure = Add(0, 0, 0, kThroughParameter + 1);
    ASSERT_NE(figure, nullptr);
    const uint16_t id = figure->m_id;
    EXPECT_EQ(AsBuerger(figure)->m_stop, 1);
    Frame(20);
    EXPECT_EQ(m_view->GetCreature(id), nullptr);
    // Off screen it joins.
    m_view->m_nodePaths[kNodeClassSide][2][0] = {380, 240};
    figure = Add(0, 0, 0, kThroughParameter + 1);
    CBuerger* walker = AsBuerger(figure);
    EXPECT_EQ(walker->m_stop, 0);
    EXPECT_EQ(walker->m_walkMode, kWalkThrough);
    EXPECT_EQ(walker->m_pathIndex, 2);
    EXPECT_EQ(figure->MapX(), 380);
}

TEST_F(WalkersTest, TheOfficialWalksAtMostASecondAStepAndSnapsOntoThePoint) {
    m_view->m_nodePaths[kNodeClassOfficial] = {{{100, 100}, {150, 130}}};
    Frame(1);
    CCreature* figure = Add(7, 0, 0, 0x20);
    ASSERT_NE(figure, nullptr);
    auto* official = static_cast<CBeamter*>(figure);
    EXPECT_EQ(figure->MapX(), 100);
    EXPECT_EQ(official->m_targetDir, 0x60);
    // Five seconds count as one: 1000 x 4633 / 65536 pixels.
    Frame(5000);
    EXPECT_EQ(figure->MapX(), 170);
    // Past the last point: onto it, and it turns toward its final direction.
    Frame(20);
    EXPECT_EQ(figure->MapX(), 150);
    EXPECT_EQ(figure->MapY(), 130);
    EXPECT_EQ(official->m_targetDir, 0x20);
    EXPECT_EQ(official->m_animator.m_action, 2);
}

TEST_F(WalkersTest, AnOfficialFacingHisFinalDirectionAtTheEndUnrollsAtOnce) {
    m_view->m_nodePaths[kNodeClassOfficial] = {{{100, 100}, {150, 130}}};
    Frame(1);
    auto* official = static_cast<CBeamter*>(Add(7, 0, 0, 0x60));
    Frame(1000);
    Frame(20);
    EXPECT_EQ(official->MapX(), 150);
    EXPECT_EQ(official->m_animator.m_action, 131);
    // A path of one point has nowhere to walk: no official.
    m_view->m_nodePaths[kNodeClassOfficial] = {{{100, 100}}};
    m_view->SetOfficialTimer(FrameClock::Now());
    const uint32_t before = m_view->GetCreatures().GetCount();
    m_view->SpawnOfficial();
    EXPECT_EQ(m_view->GetCreatures().GetCount(), before);
    EXPECT_EQ(m_view->GetOfficialTimer(), 0u);
}

TEST_F(WalkersTest, TheJugglerTurnsOnlyBetweenSixtyFourAndOneNinetyTwo) {
    for (uint32_t range : {0u, 3u}) {
        SCOPED_TRACE(range);
        CJongleur::Params() = {{2, range}};
        CCreature* figure = Add(6, 200, 100, 0, 0x60);
        ASSERT_NE(figure, nullptr);
        std::vector<int> seen;
        for (int k = 0; k < 200; ++k) {
            Frame(100);
            seen.push_back(figure->m_direction);
        }
        EXPECT_EQ(*std::min_element(seen.begin(), seen.end()) >= 64, true);
        EXPECT_EQ(*std::max_element(seen.begin(), seen.end()) <= 192, true);
        EXPECT_NE(std::adjacent_find(seen.begin(), seen.end(), std::not_equal_to<>()), seen.end());
        m_view->OnCreatureRemoved(figure);
    }
}

TEST_F(WalkersTest, WithoutAmbientFiguresCitizensUseTheFirstSetAndOthersGo) {
    AddSet(CBuergerArm::KindTable());
    AddSet(CBuergerArm::KindTable());
    std::vector<uint16_t> ids;
    for (int k = 0; k < 20; ++k)
        ids.push_back(Add(0, 60 + 10 * (k % 10), 40 + 20 * (k / 10), 0)->m_id);
    int others = 0;
    for (uint16_t id : ids)
        others += m_view->GetCreature(id)->GetSet() != CBuergerArm::KindTable().Get(0);
    EXPECT_GT(others, 0);
    m_view->SetDisplayOption(kOptionAmbientFigures, 0);
    Frame(20);
    int left = 0;
    for (uint16_t id : ids)
        if (const CCreature* figure = m_view->GetCreature(id)) {
            ++left;
            EXPECT_EQ(figure->GetSet(), CBuergerArm::KindTable().Get(0));
        }
    EXPECT_EQ(left, 20 - others);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(Add(0, 100, 100, 0)->GetSet(), CBuergerArm::KindTable().Get(0));
    m_view->SetDisplayOption(kOptionAmbientFigures, 1);
}

TEST_F(WalkersTest, AChildWithAPathParameterStillWanders) {
    AddStreamPaths();
    CBuerger* child = AsBuerger(Add(3, 100, 100, kArrivalParameter + 1));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->m_walkMode, kWalkWandering);
    CBuerger* poor = AsBuerger(Add(0, 100, 100, kArrivalParameter + 1));
    EXPECT_EQ(poor->m_walkMode, kWalkArriving);
    EXPECT_EQ(poor->m_nodeIndex, 1);
}

TEST(WallPlaces, NeverGoBackInLotOrder) {
    CRandom random(3);
    for (int round = 0; round < 200; ++round) {
        const std::vector<uint32_t> places = ChooseWallPlaces(3, 2, random);
        ASSERT_EQ(places.size(), 2u);
        EXPECT_LE(places[0], places[1]);
        EXPECT_LT(places[1], 3u);
    }
    EXPECT_TRUE(ChooseWallPlaces(0, 2, random).empty());
}

}  // namespace
