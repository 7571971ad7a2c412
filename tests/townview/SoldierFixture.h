/*
 * Lets soldiers run without a real siege: the fake world answers their queries from public fields
 * that a test sets, and logs their requests in vectors that the test reads back. Reservations go
 * through the occupancy bytes and strikes through the mark in a figure's fields, so what one
 * soldier does shows in later queries. SetUp installs the world and empties the kind tables; a
 * test then adds a set, places a soldier and registers it with Hold. TearDown takes the world out
 * again before it is destroyed.
 */
#pragma once
// A small siege world for the soldier tests: a square grid of 32-pixel cells (cell (x, y) has
// its centre at map point (32x + 16, 32y + 16)), a hand-made distance field, an occupancy grid,
// the inside-town bits, ground and object categories, figure lists and a log of the figures,
// sounds and strikes the soldiers ask for. Soldier sets are built in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <vector>

#include "common/FrameClock.h"
#include "common/Random.h"
#include "townview/TownViewPorts.h"
#include "townview/creatures/Soldiers.h"

namespace soldiertest {

class FakeSoldierWorld : public ISoldierWorld {
public:
    static constexpr int32_t kCell = 32;
    explicit FakeSoldierWorld(int32_t width = 12, int32_t height = 12)
        : m_width(width), m_height(height), field(size_t(width * height), -1),
          occupancy(size_t(width * height), 0), inside(size_t(width * height), 0),
          ground(size_t(width * height), 16), object(size_t(width * height), 0) {}

    // Cells are stored row by row: (6, 5) on a grid 12 wide is 5 * 12 + 6 = 66. The bounds are not
    // checked here, so the cell must already be known to lie on the grid.
    size_t At(int32_t x, int32_t y) const { return size_t(y * m_width + x); }

    bool Active() const override { return active; }
    bool Ending() const override { return ending; }
    bool WithdrawalCounting() const override { return withdrawalCounting; }
    bool Withdrawing() const override { return withdrawing; }
    bool Breach() const override { return breach; }
    uint16_t MarchCountdown() const override { return march; }
    uint16_t MarchStart() const override { return marchStart; }
    SoldierCell EntryCell() const override { return entry; }
    SoldierCell FieldDestination() const override { return destination; }
    SoldierCell CentreCell() const override { return centre; }
    SoldierCell FirstGathering() const override { return first; }
    SoldierCell SecondGathering() const override { return second; }
    // The cell is written even when false is returned; the return value alone says whether it
    // counts.
    bool TargetObjectCell(SoldierCell& cell) const override {
        cell = objectCell;
        return hasObject;
    }
    bool TargetBuildingCell(SoldierCell& cell) const override {
        cell = buildingCell;
        return hasBuilding;
    }
    int32_t PathDistance(int32_t x, int32_t y) override { return InGrid(x, y) ? field[At(x, y)] : -1; }
    // Columns weigh double: from entry (6, 0) to cell (3, 4) the root of 6 * 6 + 4 * 4 is 7.2, cut
    // to 7.
    int32_t DistanceFromEntry(int32_t x, int32_t y) const override {
        const double dx = 2.0 * (entry.x - x);
        const double dy = entry.y - y;
        return int32_t(std::sqrt(dx * dx + dy * dy));
    }
    int32_t DistanceToTarget() const override { return 0xFFFF; }
    bool HasOccupancyGrid() const override { return true; }
    // Compares the whole byte as a number and does not test single bits, so a cell holding 2 also
    // passes for 1. Off the grid or with the siege inactive the answer is false.
    bool TestCell(int32_t x, int32_t y, uint8_t value) const override {
        return active && InGrid(x, y) && occupancy[At(x, y)] >= value;
    }
    void SetCellBits(int32_t x, int32_t y, uint8_t bits) override {
        if (active && InGrid(x, y))
            occupancy[At(x, y)] |= bits;
    }
    void ClearCellBits(int32_t x, int32_t y, uint8_t bits) override {
        if (active && InGrid(x, y))
            occupancy[At(x, y)] &= uint8_t(~bits);
    }
    const std::vector<uint32_t>* List(bool besieger, int list) const override {
        return list >= 0 && list < 5 ? &lists[besieger ? 1 : 0][list] : nullptr;
    }
    // The log entry comes before the check, so strikes holds failed attempts too. The first strike
    // on a known figure marks it and returns true; a second one, or an unknown number, returns
    // false.
    bool StrikeFigure(bool besieger, int list, uint32_t figure) override {
        strikes.push_back({besieger, list, figure});
        if (SiegeFigureFields* fields = Figure(figure); fields && !fields->mark) {
            fields->mark = 1;
            return true;
        }
        return false;
    }
    SoldierCell GateStartCell(int) const override { return gateStart; }
    SoldierCell GatePostCell(int) const override { return gatePost; }
    uint8_t GateDirection(int) const override { return gateDirection; }
    // Registered soldiers come first and hand out their own m_fields, so a mark set through this
    // pointer reaches the live object. Pointers into figures stay valid when more are added, as
    // map nodes do not move.
    SiegeFigureFields* Figure(uint32_t figure) override {
        if (auto it = soldiers.find(figure); it != soldiers.end())
            return &it->second->m_fields;
        auto it = figures.find(figure);
        return it != figures.end() ? &it->second : nullptr;
    }
    CSoldat* Soldier(uint32_t figure) override {
        auto it = soldiers.find(figure);
        return it != soldiers.end() ? it->second : nullptr;
    }

    int32_t GridWidth() const override { return m_width; }
    int32_t GridHeight() const override { return m_height; }
    // Negative points are turned away before the division, since -5 / 32 is 0 and would land in
    // the first cell.
    SoldierCell MapToCell(int32_t x, int32_t y) const override {
        if (x < 0 || y < 0)
            return {};
        return {x / kCell, y / kCell};
    }
    void CellToMap(int32_t x, int32_t y, int32_t& px, int32_t& py) const override {
        px = x * kCell + kCell / 2;
        py = y * kCell + kCell / 2;
    }
    // Adding 16 rounds to the nearest of eight directions, and the mask closes the circle: 0x40
    // gives 80 >> 5 = 2, a step right; 0xF8 gives 264 & 255 = 8, so index 0, a step up. The result
    // may lie off the grid.
    SoldierCell StepCell(SoldierCell cell, uint8_t direction) const override {
        static constexpr int kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
        static constexpr int kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
        const int i = ((direction + 16) & 0xFF) >> 5;
        return {cell.x + kDx[i], cell.y + kDy[i]};
    }
    uint16_t Ground(int32_t x, int32_t y) const override { return InGrid(x, y) ? ground[At(x, y)] : 0; }
    uint16_t Object(int32_t x, int32_t y) const override { return InGrid(x, y) ? object[At(x, y)] : 0; }
    bool InsideTown(int32_t x, int32_t y) const override { return InGrid(x, y) && inside[At(x, y)]; }
    // The key alone makes a cell walkable; the bool stored with it is not read.
    bool IsWalkableStep(SoldierCell cell, uint8_t direction) const override {
        const SoldierCell n = StepCell(cell, direction);
        return InGrid(n.x, n.y) && wallCells.count(int(At(n.x, n.y)));
    }
    bool WallLotNear(SoldierCell) const override { return wallLotNear; }
    void ViewRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const override {
        x = y = 0;
        width = height = 100000;
    }
    uint32_t SoundListSize(uint32_t list) const override {
        auto it = soundLists.find(list);
        return it != soundLists.end() ? it->second : 0;
    }
    void PlaySoundAt(int32_t, int32_t, uint32_t sound) override { sounds.push_back(sound); }
    uint32_t AddCreature(int32_t x, int32_t y, uint32_t type, uint32_t parameter,
                         uint8_t direction) override {
        // The entry is logged before the number is made, so numbers start at 1001. The blank
        // record in figures makes the new creature findable through Figure.
        added.push_back({x, y, type, parameter, direction});
        const uint32_t id = 1000 + uint32_t(added.size());
        figures[id] = {};
        return id;
    }
    uint32_t Elapsed() const override { return elapsed; }
    void ClaimTargetNear(int32_t x, int32_t y) override { claims.push_back({x, y}); }
    bool AmbientFigures() const override { return ambient; }

    // A soldier or another figure the lists and the measures find.
    void Hold(CSoldat& soldier) { soldiers[soldier.SelfFigure()] = &soldier; }
    // Takes map pixels, not 16.16 values, and narrows them to 16 bits. The number is 500 plus the
    // count of figures so far, created creatures included, so it stays below 1001 while that count
    // is 500 or less.
    uint32_t AddFigure(bool besieger, int list, int32_t x, int32_t y) {
        const uint32_t id = 500 + uint32_t(figures.size());
        figures[id].x = int16_t(x);
        figures[id].y = int16_t(y);
        lists[besieger ? 1 : 0][list].push_back(id);
        return id;
    }
    void SetField(std::initializer_list<std::pair<SoldierCell, int32_t>> cells) {
        for (const auto& [cell, value] : cells)
            field[At(cell.x, cell.y)] = value;
    }
    uint8_t Occupancy(SoldierCell cell) const { return occupancy[At(cell.x, cell.y)]; }

    struct Added {
        int32_t x, y;
        uint32_t type, parameter;
        uint8_t direction;
    };
    struct Strike {
        bool besieger;
        int list;
        uint32_t figure;
    };

    int32_t m_width;
    int32_t m_height;
    std::vector<int32_t> field;
    std::vector<uint8_t> occupancy;
    std::vector<uint8_t> inside;
    std::vector<uint16_t> ground;
    std::vector<uint16_t> object;
    std::map<int, bool> wallCells;
    bool active = true;
    bool ending = false;
    bool withdrawalCounting = false;
    bool withdrawing = false;
    bool breach = false;
    uint16_t march = 0;
    uint16_t marchStart = 0;
    SoldierCell entry{6, 0};
    // This and the next three are different cells off the grid, so no soldier on the grid stands
    // on one until a test moves it.
    SoldierCell destination{-5, -5};
    SoldierCell centre{-6, -6};
    SoldierCell first{-7, -7};
    SoldierCell second{-8, -8};
    bool hasObject = false;
    SoldierCell objectCell;
    bool hasBuilding = false;
    SoldierCell buildingCell;
    SoldierCell gateStart;
    SoldierCell gatePost;
    uint8_t gateDirection = 0x40;
    bool wallLotNear = false;
    uint32_t elapsed = 20;
    std::vector<uint32_t> lists[2][5];
    std::map<uint32_t, SiegeFigureFields> figures;
    std::map<uint32_t, CSoldat*> soldiers;
    std::map<uint32_t, uint32_t> soundLists;
    std::vector<uint32_t> sounds;
    std::vector<Added> added;
    std::vector<Strike> strikes;
    std::vector<std::pair<int32_t, int32_t>> claims;
    bool ambient = true;
};

// Phases of a full soldier set: code -> frames first..last.
struct PhaseSpan {
    uint32_t code, first, last;
};
// The spans include both ends and follow each other without a gap from 0 to 43, hence the 44
// frames in each direction.
inline const std::vector<PhaseSpan>& FullPhases() {
    static const std::vector<PhaseSpan> phases = {
        {2, 0, 3},    {4, 4, 4},    {5, 5, 6},    {11, 7, 10},  {12, 11, 14}, {13, 15, 16}, {14, 17, 19},
        {15, 20, 25}, {16, 26, 28}, {17, 29, 32}, {18, 33, 35}, {19, 36, 39}, {20, 40, 43},
    };
    return phases;
}

// A set of eight directions with 44 frames each and the full phases less those left out.
inline void FillSet(CreatureAnimSet& set, const std::vector<uint32_t>& without = {}, uint32_t speed = 100) {
    set.directionCount = 8;
    set.speed = speed;
    set.frameTime = 100;
    set.maxSlices = 1;
    set.directions.assign(8, {});
    for (CreatureDirection& direction : set.directions)
        direction.frames.assign(44, CreatureFrame{0, 0, 8, 8, -4, -8});
    // Phases are appended and never cleared here, so the set passed in must have none yet. The
    // order also changes, from code, first, last to first, last, code.
    for (const PhaseSpan& phase : FullPhases())
        if (std::find(without.begin(), without.end(), phase.code) == without.end())
            set.phases.push_back({phase.first, phase.last, phase.code});
}

// A set and its parameters share an index only because both tables grow together here and are
// emptied together in Clear.
template <class Kind>
void AddKindSet(SoldierSetParams params, const std::vector<uint32_t>& without = {}, uint32_t speed = 100) {
    FillSet(Kind::KindTable().Append(), without, speed);
    Kind::ParamTable().push_back(params);
}

class SoldierTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameClock::Set(100000);
        g_UiRandom.Seed(7);
        InstallSoldierWorld(&world);
        Clear();
    }
    void TearDown() override {
        // The world is a member and dies with the test, so the installed pointer has to go first.
        InstallSoldierWorld(nullptr);
        Clear();
    }
    // The tables belong to the kinds and not to the test, so leftover sets would shift the indices
    // of the next case. A reference from GetSet must not be used after this.
    static void Clear() {
        CSchwertkaempfer::KindTable().Clear();
        CSchwertkaempfer::ParamTable().clear();
        CBogenschuetze::KindTable().Clear();
        CBogenschuetze::ParamTable().clear();
        CMusketier::KindTable().Clear();
        CMusketier::ParamTable().clear();
    }
    // The 16.16 map point of a cell's centre.
    static int32_t Fixed(int32_t v) { return v * 65536; }
    static int32_t CentreX(SoldierCell c) { return Fixed(c.x * 32 + 16); }
    static int32_t CentreY(SoldierCell c) { return Fixed(c.y * 32 + 16); }

    FakeSoldierWorld world;
};

}  // namespace soldiertest
