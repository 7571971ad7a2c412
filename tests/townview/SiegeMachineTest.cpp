// The trebuchet and the ram on a small siege world: catching up in sub-steps, advancing to the
// gate or moving aside to throw, the stones' heights, battering and turning back, burning down;
// the gate figure's walker path.
#include "SoldierFixture.h"
#include "townview/creatures/Blide.h"
#include "townview/creatures/Projectiles.h"
#include "townview/creatures/Rammbock.h"
#include "townview/creatures/StadttorCr.h"

using namespace soldiertest;

namespace {

// The siege world with walker paths and a log of what the machines do to other figures.
struct MachineWorld : FakeSoldierWorld {
    explicit MachineWorld(int32_t size) : FakeSoldierWorld(size, size) {}
    // The pointer leads into the map and stays valid while other paths are added, but setting the
    // same path again changes the points under it. A path that was not set gives null.
    const NodePath* WalkerPath(int nodeClass, uint32_t index) const override {
        const auto it = paths.find({nodeClass, index});
        return it != paths.end() ? &it->second : nullptr;
    }
    // Only the key's presence counts, not the bool stored with it, so a path is walked until its
    // key is erased.
    bool WalkerOnPath(uint8_t path) const override { return walkersOn.count(path) != 0; }
    void SetFigureAlpha(uint32_t figure, uint8_t alpha) override { alphas[figure] = alpha; }
    void RemoveEffect(uint32_t figure) override { removed.push_back(figure); }
    void LeftMap(int kind) override { left.push_back(kind); }
    uint32_t Ram() const override { return ram ? ram->m_id : 0; }
    // The ram answers first and with its own live fields, so whatever is written through the
    // pointer reaches the real machine. Other numbers go to the base world.
    SiegeFigureFields* Figure(uint32_t figure) override {
        return ram && figure == ram->m_id ? &ram->m_fields : FakeSoldierWorld::Figure(figure);
    }
    // Every strike is logged before it is judged, so the log also holds the refused ones. The mark
    // that sets the ram burning is given only with the engines worn down, to the ram installed
    // here, and once: a second strike at a marked ram returns false.
    bool StrikeRam(uint32_t figure) override {
        rammed.push_back(figure);
        if (!enginesWornDown || !ram || figure != ram->m_id || ram->m_fields.mark)
            return false;
        ram->m_fields.mark = 1;
        return true;
    }
    // The route of path pair 0 through these points: the side path runs backwards 22 higher, so
    // that the midpoints are the points themselves.
    void SetRoute(const std::vector<MapPoint>& points) {
        // Both paths have the same number of points in opposite order. Points (200, 3100) and
        // (370, 2990) give the side path (370, 2968), (200, 3078), so its last point belongs to
        // the first one of the approach.
        NodePath side(points.rbegin(), points.rend());
        for (MapPoint& p : side)
            p.y -= 22;
        paths[{kNodeClassApproach, 0}] = points;
        paths[{kNodeClassSide, 0}] = side;
    }
    size_t CountAdded(uint32_t type) const {
        return size_t(
            std::count_if(added.begin(), added.end(), [&](const Added& a) { return a.type == type; }));
    }

    std::map<std::pair<int, uint32_t>, NodePath> paths;
    std::map<uint8_t, bool> walkersOn;
    std::map<uint32_t, uint8_t> alphas;
    std::vector<uint32_t> removed;
    std::vector<int> left;
    // Not owned: a test sets it to its local ram and has to reset it before that ram goes.
    CRammbock* ram = nullptr;
    bool enginesWornDown = false;
    std::vector<uint32_t> rammed;
};

// Walking frames 0..3, the throw or battering 5..13 (the stone leaves at 11, the ram's blow at 6).
void FillMachineSet(CreatureAnimSet& set, uint32_t speed = 100) {
    set.directionCount = 8;
    set.speed = speed;
    set.frameTime = 100;
    set.maxSlices = 1;
    set.directions.assign(8, {});
    // Sixteen frames in every direction cover the highest frame the phases below use, 13.
    for (CreatureDirection& direction : set.directions)
        direction.frames.assign(16, CreatureFrame{0, 0, 8, 8, -4, -8});
    set.phases = {{0, 3, 2}, {5, 13, 15}};
}

// A route of n points from a start along the machines' diagonal up and to the right.
std::vector<MapPoint> Diagonal(MapPoint start, int n) {
    std::vector<MapPoint> points;
    // Each step goes 170 to the right and 110 up, so the start needs enough height below the map's
    // top: 18 points from (200, 3100) end at (3090, 1230), still inside the 3200 pixels of a world
    // of 100 cells.
    for (int k = 0; k < n; ++k)
        points.push_back({start.x + 170 * k, start.y - 110 * k});
    return points;
}

class SiegeMachineTest : public SoldierTest {
protected:
    void SetUp() override {
        SoldierTest::SetUp();
        ClearKinds();
        FillMachineSet(CBlide::KindTable().Append());
        CBlide::ParamTable().push_back({9, 2});
        FillMachineSet(CRammbock::KindTable().Append());
        // From here the creatures work on this world instead of the base fixture's. A test that
        // installs a world of its own has to put this one back before its local world is
        // destroyed.
        InstallSoldierWorld(&machines);
        // An entry off the grid keeps the trebuchets rolling along their route, as they stop to
        // throw only near it. The test of the throwing place sets its own.
        machines.entry = {-100, -100};
        machines.soundLists[machine::kSoundCollapse] = 2;
        machines.soundLists[CBlide::kSoundThrow] = 1;
    }
    void TearDown() override {
        ClearKinds();
        SoldierTest::TearDown();
    }
    static void ClearKinds() {
        CBlide::KindTable().Clear();
        CBlide::ParamTable().clear();
        CRammbock::KindTable().Clear();
        CStadttorCr::KindTable().Clear();
    }
    // Ticks with the elapsed time until the machine leaves or the condition holds.
    template <class Machine, class Until> int Run(Machine& m, uint32_t ms, int most, Until until) {
        machines.elapsed = ms;
        for (int i = 0; i < most; ++i) {
            if (until())
                return i;
            // The frame clock moves by the same time as the world's elapsed time, so whatever
            // reads either of them sees the same pace.
            FrameClock::Advance(ms);
            if (!m.Tick())
                return -1 - i;
        }
        return most;
    }
    static int32_t Whole(int32_t fixed) { return fixed >> 16; }

    MachineWorld machines{100};
};

TEST_F(SiegeMachineTest, ACatchUpIsMadeUpInOneTickAsIfTheTimeHadPassedInTheView) {
    machines.SetRoute(Diagonal({200, 3100}, 18));
    CRammbock late;
    late.Place(0, 0, 32, 1, 0);
    // One minute to make up, given after placing. With the 20 ms of the tick itself the ram has
    // 60020 ms to cover at once.
    late.m_fields.ramTime = 60000;
    CRammbock watched;
    watched.Place(0, 0, 32, 2, 0);
    machines.elapsed = 20;
    ASSERT_TRUE(late.Tick());
    EXPECT_EQ(late.m_catchUp, 0u);
    EXPECT_EQ(late.m_fields.ramTime, 0) << "the siege sees that it has caught up";
    EXPECT_EQ(late.m_direction, late.m_heading);
    EXPECT_FALSE(late.Hidden());
    // Ticks that divide the step period lose no time at its ends.
    ASSERT_EQ(late.m_stepPeriod % 4, 0u);
    const uint32_t tick = late.m_stepPeriod / 4;
    // Rounded up, so the watched ram gets at least the same time: ticks of 250 ms would need 241
    // of them, 60250 ms in all.
    const int ticks = int((60020 + tick - 1) / tick);
    // The condition never holds, so getting the full count back also proves that the ram did not
    // leave on the way.
    ASSERT_EQ(Run(watched, tick, ticks, [] { return false; }), ticks);
    // Within two cells: on the fixture's square cells every period's snap to a cell centre
    // jumps a whole cell, which magnifies where a route point was passed.
    EXPECT_NEAR(Whole(late.m_x), Whole(watched.m_x), 64);
    EXPECT_NEAR(Whole(late.m_y), Whole(watched.m_y), 64);
    EXPECT_GT(Whole(late.m_x), 200 + 300) << "it has come a long way";
    // Its block moved with it.
    EXPECT_EQ(machines.Occupancy(late.m_anchor) & machine::kRamBit, machine::kRamBit);
    EXPECT_EQ(machines.Occupancy(machines.MapToCell(200, 3100)) & machine::kRamBit, 0);
}

TEST_F(SiegeMachineTest, ALongCatchUpTakesAtMost255SubStepsATick) {
    // The longer route runs to x 5130 and starts at y 9400, beyond the 3200 pixels of the
    // fixture's world.
    MachineWorld wide(300);
    InstallSoldierWorld(&wide);
    wide.SetRoute(Diagonal({200, 9400}, 30));
    CRammbock ram;
    ram.Place(0, 0, 32, 1, 0);
    const uint32_t period = ram.m_stepPeriod;
    // A sub-step takes at most one period; this catch-up is 150 periods long.
    const uint32_t catchUp = 150 * period;
    ram.m_fields.ramTime = int32_t(catchUp);
    wide.elapsed = 20;
    ASSERT_TRUE(ram.Tick());
    // The 255 sub-steps are used up before the 150 periods are made up, so a sub-step covers less
    // than 0.59 of a period on average.
    EXPECT_GT(ram.m_catchUp, 0u);
    EXPECT_GE(ram.m_catchUp + 255 * period, catchUp);
    EXPECT_TRUE(ram.Hidden()) << "nothing is drawn while it catches up";
    // What is still due is written back, so the siege can tell a machine that is catching up from
    // one that is done.
    EXPECT_EQ(ram.m_fields.ramTime, int32_t(ram.m_catchUp));
    EXPECT_EQ(ram.m_direction, ram.m_heading);
    FrameClock::Advance(20);
    ASSERT_TRUE(ram.Tick());
    EXPECT_EQ(ram.m_catchUp, 0u);
    EXPECT_FALSE(ram.Hidden());
    // The wide world is a local, so the fixture's world goes back in before it is destroyed.
    InstallSoldierWorld(&machines);
}

TEST_F(SiegeMachineTest, ATrebuchetThrowsFromTheRoadNearTheGateUnlessAPlaceAsideIsFree) {
    const SoldierCell entry{40, 20};
    int32_t ex = 0;
    int32_t ey = 0;
    machines.CellToMap(entry.x, entry.y, ex, ey);
    // On ground 16 the trebuchet finds no place aside and throws from the road in state 0. On
    // ground 40 it finds one and throws from there in state 2.
    const struct {
        uint16_t ground;
        uint8_t state;
    } cases[] = {{16, 0}, {40, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ground);
        MachineWorld road(60);
        road.entry = entry;
        road.soundLists = machines.soundLists;
        std::fill(road.ground.begin(), road.ground.end(), c.ground);
        // Five steps of (170, -110) add up to (850, -550), so the route's last point is exactly
        // the centre of the entry cell.
        road.SetRoute(Diagonal({ex - 850, ey + 550}, 6));
        InstallSoldierWorld(&road);
        CBlide trebuchet;
        trebuchet.Place(0, 0, 32, 1, 0);
        machines.elapsed = 500;
        road.elapsed = 500;
        int shots = 0;
        int32_t x = 0;
        int32_t y = 0;
        for (int i = 0; i < 2000 && shots < 3; ++i) {
            FrameClock::Advance(500);
            ASSERT_TRUE(trebuchet.Tick());
            // The log of added figures shows when a stone has left. The place of the first throw
            // is kept and the later throws are compared with it.
            if (road.CountAdded(machine::kShotType) > size_t(shots)) {
                ++shots;
                if (shots == 1) {
                    x = trebuchet.m_x;
                    y = trebuchet.m_y;
                }
                EXPECT_EQ(trebuchet.m_x, x) << "it throws from where it stopped";
                EXPECT_EQ(trebuchet.m_y, y);
            }
        }
        ASSERT_EQ(shots, 3);
        EXPECT_EQ(trebuchet.m_state, c.state);
        const SoldierCell at = road.MapToCell(Whole(x), Whole(y));
        if (c.state == 0) {
            EXPECT_LT(road.DistanceFromEntry(at.x, at.y), 15);
        } else {
            EXPECT_EQ(at, (SoldierCell{trebuchet.m_deployX, trebuchet.m_deployY}));
            EXPECT_LT(road.DistanceFromEntry(at.x, at.y), 22);
        }
        // Stones at the entry cell, from 96 pixels high down to 62.
        const auto& stone = road.added.back();
        EXPECT_EQ(stone.direction, kShotStone);
        // Cell (40, 20) with the heights 0x60 and 0x3E makes 0x2814603E, the layout a shot takes
        // its target in.
        EXPECT_EQ(stone.parameter, uint32_t(entry.x << 24 | entry.y << 16 | 0x603E));
        EXPECT_EQ(road.sounds.size(), 3u) << "the throw's sound";
        InstallSoldierWorld(&machines);
    }
}

TEST_F(SiegeMachineTest, AStoneAtAGroundSwordsmanEndsAtHeight4AndAtAWallOrABuildingAt62) {
    machines.SetRoute(Diagonal({200, 3000}, 4));
    const struct {
        const char* target;
        int list;
        bool building;
        // The lower half of the stone's parameter, start height in the high byte and end height in
        // the low one: 0x6004 falls from 96 to 4, 0x603E from 96 to 62.
        uint32_t heights;
    } cases[] = {
        {"swordsman after the breach", 0, false, 0x6004},
        {"archer on the wall", 1, false, 0x603E},
        {"musketeer on the wall", 3, false, 0x603E},
        {"building", -1, true, 0x603E},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // All three lists the cases use are emptied, or the trebuchet could still aim at the
        // figure of the case before.
        machines.lists[0][0].clear();
        machines.lists[0][1].clear();
        machines.lists[0][3].clear();
        machines.breach = c.list == 0;
        machines.hasBuilding = c.building;
        machines.buildingCell = {10, 80};
        // The figure stands at the centre of cell (12, 85), which is the cell expected in the
        // parameter below.
        if (c.list >= 0)
            machines.AddFigure(false, c.list, 16 + 32 * 12, 16 + 32 * 85);
        CBlide trebuchet;
        trebuchet.Place(0, 0, 32, 1, 0);
        // Target search and stone release are called directly, without any rolling or animation.
        // The search comes first, because it picks the target the stone is then thrown at.
        trebuchet.FindTarget(*CBlide::KindTable().Get(0));
        EXPECT_EQ(trebuchet.m_animator.m_action, machine::kShoot);
        trebuchet.OnFrameChange(CBlide::kStoneFrame);
        const SoldierCell cell = c.building ? machines.buildingCell : SoldierCell{12, 85};
        EXPECT_EQ(machines.added.back().parameter, uint32_t(cell.x << 24 | cell.y << 16) | c.heights);
        EXPECT_EQ(machines.added.back().type, machine::kShotType);
    }
}

TEST_F(SiegeMachineTest, TheRamBattersAtTheGateAndRollsBackAndAwayWhenTheGateIsOpen) {
    // The gate stands on the route before its last point.
    const std::vector<MapPoint> route = Diagonal({200, 1400}, 6);
    machines.SetRoute(route);
    const SoldierCell gate = machines.MapToCell(route[4].x, route[4].y);
    // The gate lies at the fifth of six points, (880, 960), so the ram meets it before its route
    // runs out.
    machines.object[machines.At(gate.x, gate.y)] = CRammbock::kGateObject;
    CRammbock ram;
    ram.Place(0, 0, 32, 1, 0);
    const int reached = Run(ram, 1000, 400, [&] { return ram.m_animator.m_action == machine::kShoot; });
    ASSERT_LT(reached, 400);
    // A negative result would pass the check above although the ram had left the map, so it is
    // ruled out here.
    ASSERT_GE(reached, 0);
    const int32_t x = ram.m_x;
    // Five seconds in ticks of 100 ms, the frame time of the set, so the battering plays through
    // its frames and the blow at frame 6 is reached.
    Run(ram, 100, 50, [] { return false; });
    EXPECT_EQ(ram.m_x, x) << "it stays at the gate while battering";
    EXPECT_EQ(ram.m_retreating, 0);
    EXPECT_GT(machines.CountAdded(machine::kEffectType), 0u) << "the blows raise dust";
    machines.breach = true;
    // Kept before the retreat, as the anchor moves with the ram. Both this cell and the last one
    // have to be free at the end.
    const SoldierCell atGate = ram.m_anchor;
    EXPECT_LT(Run(ram, 1000, 1000, [] { return false; }), 0) << "it leaves at its route's start";
    EXPECT_EQ(ram.m_retreating, 1);
    EXPECT_EQ(machines.Occupancy(atGate), 0);
    EXPECT_EQ(machines.Occupancy(ram.m_anchor), 0) << "it frees its block as it leaves";
}

TEST_F(SiegeMachineTest, AWithdrawingTrebuchetRollsBackAndLeavesTheSiegesMachineList) {
    machines.SetRoute(Diagonal({200, 3000}, 5));
    CBlide trebuchet;
    trebuchet.Place(0, 0, 32, 1, 0);
    // The route's indices run from 0 to 4, so at 3 the trebuchet is well on its way but not yet at
    // the end when the withdrawal begins.
    Run(trebuchet, 500, 200, [&] { return trebuchet.m_pointIndex >= 3; });
    ASSERT_EQ(trebuchet.m_pointIndex, 3);
    machines.withdrawalCounting = true;
    EXPECT_LT(Run(trebuchet, 500, 2000, [] { return false; }), 0);
    EXPECT_EQ(trebuchet.m_state, 3);
    EXPECT_EQ(machines.left, (std::vector<int>{machine::kMachineList}));
    // The whole grid is counted, so a bit left behind anywhere along the way back would show.
    EXPECT_EQ(std::count(machines.occupancy.begin(), machines.occupancy.end(), 0),
              ptrdiff_t(machines.occupancy.size()));
}

TEST_F(SiegeMachineTest, ADestroyedMachineBurnsAboutEightSecondsWithFireSmokeAndFiveSplinters) {
    machines.SetRoute(Diagonal({200, 3000}, 5));
    // Both machines burn in the same world, so the logs are emptied for each. A failed ASSERT only
    // leaves the lambda, and the second machine is still tried.
    const auto burn = [&](auto& m, uint32_t smoke) {
        machines.added.clear();
        machines.removed.clear();
        machines.sounds.clear();
        m.Place(0, 0, 32, 1, 0);
        ASSERT_TRUE(m.Tick());
        ASSERT_FALSE(m.Hidden());
        m.m_fields.mark = 1;
        const int ticks = Run(m, 100, 200, [] { return false; });
        // 65535 / 8 ms in ticks of 100 ms.
        EXPECT_EQ(ticks, -82);
        // One fire, one smoke and five splinters make seven; fewer would leave the reads below
        // without their entries.
        ASSERT_GE(machines.added.size(), 7u);
        EXPECT_EQ(machines.added[0].parameter, machine::kFire);
        EXPECT_EQ(machines.added[1].parameter, smoke);
        EXPECT_EQ(machines.CountAdded(machine::kSplinterType), 5u);
        EXPECT_EQ(machines.sounds.size(), 1u);
        // Added figures are numbered from 1001 by their place in the log, so the smoke, the second
        // one, is 1002 for both machines once the log is emptied.
        const uint32_t smokeFigure = 1000 + 2;
        EXPECT_EQ(machines.removed, (std::vector<uint32_t>{smokeFigure}));
        EXPECT_LT(machines.alphas[smokeFigure], 8) << "the smoke faded out";
        EXPECT_EQ(std::count(machines.occupancy.begin(), machines.occupancy.end(), 0),
                  ptrdiff_t(machines.occupancy.size()));
    };
    {
        SCOPED_TRACE("trebuchet");
        CBlide trebuchet;
        burn(trebuchet, CBlide::kBurning);
    }
    {
        SCOPED_TRACE("ram");
        CRammbock ram;
        burn(ram, CRammbock::kBurning);
    }
}

TEST_F(SiegeMachineTest, ADefendersStrikeAtTheRamSetsItOnFireOnlyOnceTheEnginesAreWornDown) {
    machines.SetRoute(Diagonal({200, 3000}, 5));
    AddKindSet<CSchwertkaempfer>({1});
    // The defenders come out while the army burns the buildings outside.
    machines.hasObject = true;
    for (const bool wornDown : {false, true}) {
        SCOPED_TRACE(wornDown);
        machines.added.clear();
        machines.rammed.clear();
        machines.enginesWornDown = wornDown;
        CRammbock ram;
        ram.Place(0, 0, 32, 77, 0);
        // Placed first, so that the world already reports figure 77 when the swordsman looks for a
        // target.
        machines.ram = &ram;
        CSchwertkaempfer swordsman;
        // The swordsman stands 20 pixels to the right of the ram, less than one cell away.
        swordsman.Place(ram.m_x + Fixed(20), ram.m_y, 0x40, 1, 1u << 16);
        ASSERT_EQ(swordsman.FindTarget(true), 1) << "the ram is in reach";
        EXPECT_EQ(swordsman.m_targetList, 5);
        swordsman.m_animator.m_action = soldier::kAttack;
        // The end of the attack lands the blow, so calling it directly strikes once without
        // playing the animation.
        swordsman.OnActionEnd(*swordsman.GetSet());
        // The blow arrives in both cases; only the world's answer differs.
        EXPECT_EQ(machines.rammed, (std::vector<uint32_t>{77}));
        machines.elapsed = 20;
        // The ram notices its mark in its own tick. A burning ram still returns true here, since
        // it takes about eight seconds to go.
        EXPECT_TRUE(ram.Tick());
        EXPECT_EQ(ram.Hidden(), wornDown) << "a burning ram is not drawn";
        EXPECT_EQ(machines.CountAdded(machine::kSplinterType), wornDown ? 5u : 0u);
        // The ram is destroyed at the end of this pass, and the world must not keep pointing at
        // it.
        machines.ram = nullptr;
    }
}

TEST_F(SiegeMachineTest, TheGateWaitsOpenOnlyForWalkersOnThePathThroughIt) {
    FillSet(CStadttorCr::KindTable().Append());
    const SoldierCell gate{20, 20};
    int32_t gx = 0;
    int32_t gy = 0;
    machines.CellToMap(gate.x, gate.y, gx, gy);
    // Path 1 passes two cells beside the gate, paths 0 and 2 far away.
    machines.paths[{kNodeClassApproach, 0}] = {{16, 16}};
    machines.paths[{kNodeClassApproach, 1}] = {{16, 16}, {gx + 64, gy}};
    // Path 2 comes within three cells of the gate, yet the figure has to pick path 1, which passes
    // at two.
    machines.paths[{kNodeClassApproach, 2}] = {{gx + 96, gy}};
    const struct {
        // The path that has walkers on it. Only path 1 leads through the gate and gives action
        // 238; walkers on path 0 or 2 leave it at 206.
        uint8_t walkers;
        uint8_t action;
    } cases[] = {{1, 238}, {2, 206}, {0, 206}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.walkers));
        // A key stays in the map until it is erased, so without this the walkers of the case
        // before would still count.
        machines.walkersOn.clear();
        machines.walkersOn[c.walkers] = true;
        CStadttorCr figure;
        figure.Place(Fixed(gx), Fixed(gy), 0x20, 1, 0);
        EXPECT_EQ(figure.m_pathIndex, 1);
        EXPECT_EQ(figure.m_animator.m_action, c.action);
    }
}

}  // namespace
