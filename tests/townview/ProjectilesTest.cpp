// The shot, the splinter and the cannon ball on a small siege world: the shot's length and
// landing, its heights as bytes, landings off the grid, the effects of stones and the hits of
// every kind, the splinter's parameter and the ranges of 0.
#include "townview/creatures/Projectiles.h"
#include "SoldierFixture.h"

using namespace soldiertest;

namespace {

// Cells are 32 pixels wide with the centre 16 in, so the centre of this one is pixel (176, 176),
// the point the first test expects to be claimed.
constexpr SoldierCell kHere{5, 5};

class ProjectilesTest : public SoldierTest {
protected:
    // The kind and parameter tables are static and outlive a test, so they are emptied both before
    // and after each one; a set left behind would shift the numbers of the sets appended next.
    void SetUp() override {
        SoldierTest::SetUp();
        ClearKinds();
    }
    void TearDown() override {
        ClearKinds();
        SoldierTest::TearDown();
    }
    static void ClearKinds() {
        CSchuss::KindTable().Clear();
        CSchuss::ParamTable().clear();
        CSplinter::KindTable().Clear();
        CSplinter::ParamTable().clear();
    }
    // A shot set for each of the four kinds, of speed 10 and the arc given.
    static void ShotSets(uint32_t arcBase, uint32_t arcRange) {
        // A kind's number is its place in the table, so the four sets and their parameters are
        // appended in step, in the order 0 to 3.
        for (uint32_t kind = 0; kind < 4; ++kind) {
            FillSet(CSchuss::KindTable().Append(), {}, 10);
            CSchuss::ParamTable().push_back({kind, arcBase, arcRange});
        }
    }
    // Packs x, y, start height and end height into one byte each, from the top down: cell (7, 5)
    // with heights 62 and 8 gives 0x07053E08.
    static uint32_t Target(SoldierCell cell, uint8_t start, uint8_t end) {
        return uint32_t(cell.x) << 24 | uint32_t(cell.y) << 16 | uint32_t(start) << 8 | end;
    }
    // Ticks until the shot goes; the number of ticks it stayed.
    static int Fly(CSchuss& shot, int limit = 10000) {
        // The tick that returns false is not counted, so a shot that ends on its 51st tick gives
        // 50. The limit ends the loop for a shot that never lands.
        int ticks = 0;
        while (shot.Tick() && ticks < limit)
            ++ticks;
        return ticks;
    }
};

TEST_F(ProjectilesTest, AShotFromItsTargetPointHasLength1AndLandsWhenItsIncrementsReachOnePixel) {
    ShotSets(0, 0);
    CSchuss shot;
    shot.Place(CentreX(kHere), CentreY(kHere), 0, 1, Target(kHere, 8, 8));
    EXPECT_EQ(shot.m_length, 1);
    // 20 ms x speed 10 x 4096 / 625 = 1310 per tick, rounded down: 51 ticks reach 65536.
    EXPECT_EQ(Fly(shot), 50);
    ASSERT_EQ(world.claims.size(), 1u);
    EXPECT_EQ(world.claims[0], (std::pair<int32_t, int32_t>{176, 176}));
}

TEST_F(ProjectilesTest, AShotsHeightsWrapAsBytes) {
    ShotSets(64, 0);  // a range of 0 adds nothing
    CSchuss shot;
    shot.Place(CentreX({0, 5}), CentreY({0, 5}), 0, 1, Target({10, 5}, 250, 250));
    EXPECT_EQ(shot.m_length, 320);
    // 1088 >> 5 makes an arc of 34 over the 320 pixels between the two cells.
    EXPECT_EQ(shot.m_arc, (17 * 64) >> 5);
    EXPECT_EQ(shot.m_direction, 64);
    bool wrapped = false;
    // Both ends lie at 250, so the height can read below 100 only after the arc lifts it past 255:
    // 250 + 6 reads as 0.
    while (shot.Tick())
        if (shot.m_height < 100)
            wrapped = true;
    EXPECT_TRUE(wrapped);
}

struct LandingCase {
    uint8_t kind;
    uint16_t ground;
    uint32_t sound;  // 0: none
    // Wider than the 32-bit parameter it is compared with, so that -1 can mean none while 0 stays
    // a real effect.
    int64_t effect;  // -1: none
};

TEST_F(ProjectilesTest, OnlyStonesMakeEffectsButEveryKindHits) {
    const LandingCase cases[] = {
        {0, 16, 0, -1},
        {1, 14, 0, -1},
        {2, 16, 0, -1},
        {kShotStone, 14, 60050, 0},
        {kShotStone, 19, 60050, 0},
        {kShotStone, 16, 61080, (8 << 16) + 0x20},
    };
    for (const LandingCase& c : cases) {
        ClearKinds();
        // A new world empties the logs, so the counts below belong to one case. It also wipes the
        // sound lists and the ground, which therefore have to be set after it.
        world = FakeSoldierWorld();
        world.soundLists[60050] = 1;
        world.soundLists[61080] = 1;
        world.ground[world.At(7, 5)] = c.ground;
        ShotSets(10, 5);
        CSchuss shot;
        shot.Place(CentreX(kHere), CentreY(kHere), c.kind, 1, Target({7, 5}, 62, 8));
        EXPECT_EQ(shot.GetSet()->phases.size(), FullPhases().size());
        Fly(shot);
        EXPECT_EQ(world.claims.size(), 1u) << int(c.kind);
        EXPECT_EQ(world.sounds.size(), c.sound ? 1u : 0u) << int(c.kind);
        if (c.sound) {
            EXPECT_EQ(world.sounds[0], c.sound);
        }
        ASSERT_EQ(world.added.size(), c.effect < 0 ? 0u : 1u) << int(c.kind);
        if (c.effect >= 0) {
            EXPECT_EQ(world.added[0].type, 18u);
            EXPECT_EQ(world.added[0].parameter, uint32_t(c.effect));
        }
    }
}

TEST_F(ProjectilesTest, AShotLandingOffTheGridPlaysAndHitsNothing) {
    ShotSets(10, 5);
    // The sound list is there, so the silence below comes from the landing cell and not from a
    // lack of sounds.
    world.soundLists[61080] = 1;
    CSchuss shot;
    shot.Place(CentreX(kHere), CentreY(kHere), kShotStone, 1, Target({40, 5}, 8, 8));
    Fly(shot);
    EXPECT_TRUE(world.claims.empty());
    EXPECT_TRUE(world.sounds.empty());
    EXPECT_TRUE(world.added.empty());
}

TEST_F(ProjectilesTest, ASplintersParameterNamesItsSetAndArc) {
    for (uint32_t i = 0; i < 4; ++i) {
        // The speed and the length base differ by set, so they show which one was taken: set 3 has
        // speed 103 and length 33.
        FillSet(CSplinter::KindTable().Append(), {}, 100 + i);
        CSplinter::ParamTable().push_back({20, 0, 30 + i, 0});  // ranges of 0 add nothing
    }
    CSplinter given;
    // The set's number is in the upper 16 bits of the parameter and the arc in the lower ones,
    // here set 3 and arc 40.
    given.Place(CentreX(kHere), CentreY(kHere), 0x40, 1, 3u << 16 | 40);
    EXPECT_EQ(given.GetSet()->speed, 103u);
    EXPECT_EQ(given.m_arc, 40);
    EXPECT_EQ(given.m_length, 33);
    CSplinter beyond;
    beyond.Place(CentreX(kHere), CentreY(kHere), 0x40, 2, 9u << 16 | 40);
    EXPECT_EQ(beyond.GetSet()->speed, 100u) << "a set beyond the table";
    world.ambient = false;
    CSplinter random;
    random.Place(CentreX(kHere), CentreY(kHere), 0x40, 3, 0);
    EXPECT_EQ(random.GetSet()->speed, 100u);
    // A parameter of 0 brings no arc, so the table's base of 20 is used.
    EXPECT_EQ(random.m_arc, 20);
    // It flies right and lands on ground 16 with the dust.
    world.soundLists[61080] = 1;
    int ticks = 0;
    while (given.Tick() && ticks < 1000)
        ++ticks;
    ASSERT_EQ(world.added.size(), 1u);
    EXPECT_EQ(world.added[0].parameter, 0x80020u);
    EXPECT_GT(world.added[0].x, CentreX(kHere));
    EXPECT_TRUE(world.claims.empty()) << "a splinter hits nothing";
}

TEST_F(ProjectilesTest, ACannonBallMovesOnlyWhenSomethingChanged) {
    // ClearKinds does not cover the cannon ball's table, so this test empties it itself at both
    // ends.
    CCannonBall::KindTable().Clear();
    FillSet(CCannonBall::KindTable().Append());
    CCannonBall ball;
    ball.Place(CentreX(kHere), CentreY(kHere), 0, 1, 12);
    EXPECT_EQ(ball.m_height, 12);
    EXPECT_FALSE(ball.IsPickable());
    ball.SetPosition(200, 210, 0, 30);
    EXPECT_EQ(ball.MapX(), 200);
    EXPECT_EQ(ball.MapY(), 210);
    EXPECT_EQ(ball.m_height, 30);
    EXPECT_TRUE(ball.Tick());
    CCannonBall::KindTable().Clear();
}

}  // namespace
