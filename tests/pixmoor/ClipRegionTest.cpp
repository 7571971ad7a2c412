/*
 * Compares the clip region with a plain grid of points and with exact rectangle lists. The table
 * and random tests send each operation to both the region and the model, then compare every point,
 * which leaves the region free to split its area as it likes. The remaining tests pin down the
 * stored rectangles, filtered iteration, statistics, copying and the default clipper. Rectangles
 * are half-open throughout: right and bottom lie outside.
 */
#include "pixmoor/device2d/clip/ClipRegion.h"

#include "common/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Overlapping rectangles are allowed, since one hit is enough. {0, 0, 10, 10} covers x = 9 but not
// x = 10.
bool Covers(const std::vector<DodRect>& rects, int x, int y) {
    for (const DodRect& r : rects)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return true;
    return false;
}

// The same operations on a plain grid of points.
class CoverageModel {
public:
    // The grid runs from -4 to 71 on both axes, 76 x 76 points. It reaches past most of the
    // rectangles used, so area that spills over their edges is noticed too.
    static constexpr int kMin = -4;
    static constexpr int kMax = 72;
    CoverageModel() : m_cells((kMax - kMin) * (kMax - kMin), false) {}
    // The rectangle is clamped to the grid first, so a left edge of -5 starts at -4. An empty
    // rectangle runs no loop and changes nothing.
    void Apply(const DodRect& r, bool add) {
        for (int y = std::max(r.top, kMin); y < std::min(r.bottom, kMax); ++y)
            for (int x = std::max(r.left, kMin); x < std::min(r.right, kMax); ++x)
                m_cells[Index(x, y)] = add;
    }
    bool At(int x, int y) const { return m_cells[Index(x, y)]; }

private:
    // Coordinates are shifted by kMin so that -4 becomes 0: point (0, 0) is cell 4 * 76 + 4 = 308.
    // Callers must stay inside the grid.
    static size_t Index(int x, int y) { return static_cast<size_t>((y - kMin) * (kMax - kMin) + (x - kMin)); }
    std::vector<bool> m_cells;
};

void ExpectSameCoverage(const CClipRegion& region, const CoverageModel& model, const char* what) {
    // The index is validated before the coverage, since a region can list the right rectangles and
    // still have an index that does not find them. A fatal assertion here leaves only this helper,
    // not the calling test.
    ASSERT_TRUE(region.ValidateIndex()) << what;
    const std::vector<DodRect> rects = region.GetRects();
    for (int y = CoverageModel::kMin; y < CoverageModel::kMax; ++y)
        for (int x = CoverageModel::kMin; x < CoverageModel::kMax; ++x)
            ASSERT_EQ(Covers(rects, x, y), model.At(x, y)) << what << " at " << x << "," << y;
}

// Sorts a copy by top, left, bottom, right, so that the comparisons do not depend on the order in
// which the region stores its rectangles.
std::vector<DodRect> Sorted(std::vector<DodRect> v) {
    std::sort(v.begin(), v.end(), [](const DodRect& a, const DodRect& b) {
        return std::tie(a.top, a.left, a.bottom, a.right) < std::tie(b.top, b.left, b.bottom, b.right);
    });
    return v;
}

struct Op {
    bool add;
    DodRect r;
};

TEST(ClipRegion, CoverageMatchesAddAndSubtractTables) {
    struct Case {
        const char* name;
        std::vector<Op> ops;
    };
    // Every rectangle is left, top, right, bottom. The four outside cuts of the intersect case
    // leave {10, 5, 30, 25}. Of the empty rectangles, one has no width and the other no height.
    const std::vector<Case> cases = {
        {"overlapping adds", {{true, {0, 0, 10, 10}}, {true, {5, 5, 20, 20}}, {true, {-3, 8, 4, 30}}}},
        {"cross", {{true, {10, 0, 20, 40}}, {true, {0, 10, 40, 20}}}},
        {"add covering several", {{true, {2, 2, 4, 4}}, {true, {8, 1, 9, 9}}, {true, {0, 0, 30, 30}}}},
        {"hole", {{true, {0, 0, 30, 30}}, {false, {10, 10, 20, 20}}}},
        {"hole refilled", {{true, {0, 0, 30, 30}}, {false, {10, 10, 20, 20}}, {true, {10, 10, 20, 20}}}},
        {"subtract across edges",
         {{true, {0, 0, 20, 20}}, {false, {-5, 5, 25, 8}}, {false, {15, -2, 30, 40}}}},
        {"subtract everything",
         {{true, {0, 0, 20, 20}}, {true, {30, 30, 40, 40}}, {false, {-4, -4, 72, 72}}}},
        {"empty rects change nothing", {{true, {0, 0, 10, 10}}, {true, {5, 5, 5, 9}}, {false, {3, 8, 9, 8}}}},
        {"intersect as subtract of the outside",
         {{true, {0, 0, 40, 40}},
          {false, {-4, -4, 10, 72}},
          {false, {30, -4, 72, 72}},
          {false, {-4, -4, 72, 5}},
          {false, {-4, 25, 72, 72}}}},
        {"checkerboard", {}},
    };
    for (const Case& c : cases) {
        CClipRegion region;
        CoverageModel model;
        std::vector<Op> ops = c.ops;
        // An empty list stands for the checkerboard. Rows start at x = 0 and x = 4 in turn, which
        // gives 8 rows of 8 squares, each 4 x 4.
        if (ops.empty())  // checkerboard: many small disjoint squares, then a band removed
            for (int y = 0; y < 64; y += 8)
                for (int x = (y / 8) % 2 * 4; x < 64; x += 8)
                    ops.push_back({true, {x, y, x + 4, y + 4}});
        // The case's own list is tested, because the local copy is no longer empty. The band from
        // 30 to 34 misses the squares ending at 28 and takes the upper half of those starting at
        // 32.
        if (c.ops.empty())
            ops.push_back({false, {0, 30, 64, 34}});
        for (const Op& op : ops) {
            if (op.add)
                region.Add(op.r);
            else
                region.Subtract(op.r);
            model.Apply(op.r, op.add);
        }
        ExpectSameCoverage(region, model, c.name);
    }
}

TEST(ClipRegion, ManyRandomOperationsKeepCoverageAndIndex) {
    // A fixed seed repeats the same operations on each run, so a mismatch can be reproduced.
    CRandom rng(12345);
    // The four rounds pair two sizes with two mixes: even rounds use small rectangles and odd ones
    // larger, while the first two rounds favour adding and the last two balance it with
    // subtracting.
    for (int round = 0; round < 4; ++round) {
        CClipRegion region;
        CoverageModel model;
        for (int i = 0; i < 400; ++i) {
            const int x = rng.Below(64), y = rng.Below(64);
            // Mostly small rectangles so that lists grow past 16 entries and split.
            const int w = 1 + rng.Below(round % 2 ? 20 : 5), h = 1 + rng.Below(round % 2 ? 20 : 5);
            // Cutting at 68 leaves the last four rows and columns of the grid uncovered, so growth
            // beyond a rectangle's edge is seen.
            const DodRect r{x, y, std::min(x + w, 68), std::min(y + h, 68)};
            const bool add = rng.Below(100) < (round < 2 ? 70 : 50);
            if (add)
                region.Add(r);
            else
                region.Subtract(r);
            model.Apply(r, add);
            // A full comparison visits every grid point, so it runs after each 25th operation and
            // not after each one.
            if (i % 25 == 24)
                ExpectSameCoverage(region, model, "random");
        }
        ExpectSameCoverage(region, model, "random end");
    }
}

TEST(ClipRegion, ThinColumnsSplitIntoBucketsAndStayFindable) {
    // Thirty columns, one pixel wide with a gap of one, cannot merge. They overload one list and
    // force the split.
    CClipRegion region;
    for (int x = 0; x < 60; x += 2)
        region.Add({x, 0, x + 1, 50});
    EXPECT_TRUE(region.ValidateIndex());
    EXPECT_EQ(region.GetRects().size(), 30u);
    // One-pixel probes hit a column at even x and a gap at odd x, so each column must be found
    // through its bucket and no neighbour may answer for it.
    for (int x = 0; x < 60; ++x)
        EXPECT_EQ(region.Intersects({x, 10, x + 1, 11}), x % 2 == 0) << x;
    ClipperInfo info{};
    region.GetInfo(&info);
    // The node count takes in the buckets as well as the rectangles, so with 30 rectangles
    // anything above 30 is buckets.
    EXPECT_GT(info.nodeCount, 30) << "lists of more than 16 entries are split into buckets";
    // Removing them all leaves nothing behind.
    region.Subtract({0, 0, 60, 50});
    EXPECT_TRUE(region.GetRects().empty());
    EXPECT_FALSE(region.Intersects({0, 0, 60, 50}));
}

TEST(ClipRegion, MergesAndCutsAsDocumented) {
    {
        CClipRegion region;  // adding a rectangle twice leaves one
        region.Add({0, 0, 10, 10});
        region.Add({0, 0, 10, 10});
        EXPECT_EQ(Sorted(region.GetRects()), (std::vector<DodRect>{{0, 0, 10, 10}}));
    }
    {
        CClipRegion region;  // the overlapped part is dropped, the rest merges
        region.Add({0, 0, 10, 10});
        region.Add({5, 0, 15, 10});
        EXPECT_EQ(Sorted(region.GetRects()), (std::vector<DodRect>{{0, 0, 15, 10}}));
    }
    {
        CClipRegion region;  // a rectangle that only touches is stored as a second one
        region.Add({0, 0, 10, 10});
        region.Add({10, 0, 20, 10});
        EXPECT_EQ(region.GetRects().size(), 2u);
        EXPECT_FALSE(region.Intersects({20, 0, 30, 10}));
        EXPECT_FALSE(region.Intersects({0, 10, 10, 20}));
        // This probe shares only the pixel (19, 9) with the second rectangle, the smallest overlap
        // there is. The two before it share an edge and no pixel.
        EXPECT_TRUE(region.Intersects({19, 9, 30, 20}));
        // Subtracting something that only touches cuts nothing.
        region.Subtract({20, 0, 30, 10});
        EXPECT_EQ(Sorted(region.GetRects()), Sorted({{0, 0, 10, 10}, {10, 0, 20, 10}}));
    }
    {
        CClipRegion region;  // a hole in the middle leaves four rectangles
        region.Add({0, 0, 30, 30});
        // The left and right strips keep the full height, and the top and bottom pieces fill only
        // the width between them. The areas add up: 300 + 300 + 100 + 100 = 900 - 100.
        region.Subtract({10, 10, 20, 20});
        EXPECT_EQ(Sorted(region.GetRects()),
                  Sorted({{0, 0, 10, 30}, {20, 0, 30, 30}, {10, 0, 20, 10}, {10, 20, 20, 30}}));
        // Filling it again covers the whole square.
        region.Add({10, 10, 20, 20});
        // Only the coverage is compared after the refill, so the number of pieces the square is
        // stored in stays open.
        CoverageModel model;
        model.Apply({0, 0, 30, 30}, true);
        ExpectSameCoverage(region, model, "refilled");
    }
    {
        CClipRegion region;  // a big rectangle over a small one becomes one rectangle
        region.Add({10, 10, 12, 12});
        region.Add({0, 0, 30, 30});
        EXPECT_EQ(Sorted(region.GetRects()), (std::vector<DodRect>{{0, 0, 30, 30}}));
    }
}

TEST(ClipRegion, IterationWithAndWithoutFilter) {
    CClipRegion region;
    region.Add({0, 0, 10, 10});
    region.Add({20, 0, 30, 10});
    region.Add({40, 0, 50, 10});
    // GetCount is read after BeginIteration throughout this test, and the filter changes its
    // answer. NextRect moves the cursor itself and leaves it null after the last rectangle.
    const ClipNode* cursor = region.BeginIteration();
    EXPECT_EQ(region.GetCount(), 3);
    std::vector<DodRect> seen;
    while (const DodRect* r = region.NextRect(&cursor))
        seen.push_back(*r);
    EXPECT_EQ(Sorted(seen), Sorted(region.GetRects()));
    EXPECT_EQ(cursor, nullptr);

    // The filter spans x from 5 to 25, so it meets the first two rectangles and misses the one
    // starting at 40. Matches come back whole, not cut to the filter.
    const DodRect filter{5, 5, 25, 6};
    region.SetFilter(&filter);
    cursor = region.BeginIteration();
    EXPECT_EQ(region.GetCount(), 2);
    seen.clear();
    while (const DodRect* r = region.NextRect(&cursor))
        seen.push_back(*r);
    EXPECT_EQ(Sorted(seen), Sorted({{0, 0, 10, 10}, {20, 0, 30, 10}}));
    // A null filter lifts the restriction. Iteration is begun again just for the count, so its
    // cursor is not kept.
    region.SetFilter(nullptr);
    region.BeginIteration();
    EXPECT_EQ(region.GetCount(), 3);
    EXPECT_FALSE(region.Intersects({0, 0, 0, 0}));
}

TEST(ClipRegion, StatisticsCopyAndReset) {
    CClipRegion a;
    a.Add({0, 0, 10, 10});
    a.Add({20, 20, 30, 30});
    a.Subtract({5, 5, 6, 6});
    // This lies outside both rectangles and cuts nothing, yet it counts as the second subtract.
    a.Subtract({50, 50, 60, 60});
    ClipperInfo info{};
    a.GetInfo(&info);
    EXPECT_EQ(info.addCount, 2u);
    EXPECT_EQ(info.subtractCount, 2u);
    // With so few rectangles no list has been split, so nodes and rectangles are equal in number.
    EXPECT_EQ(info.nodeCount, static_cast<int32_t>(a.GetRects().size()));
    EXPECT_EQ(info.reserved, 0u);

    CClipRegion b;
    b.Add({100, 100, 110, 110});
    // The copy replaces what b held, counters included: addCount becomes 2 and not 3, and the
    // rectangle at 100 is gone.
    b.CopyFrom(a);
    EXPECT_EQ(Sorted(b.GetRects()), Sorted(a.GetRects()));
    ClipperInfo copied{};
    b.GetInfo(&copied);
    EXPECT_EQ(copied.addCount, 2u);
    EXPECT_EQ(copied.subtractCount, 2u);
    EXPECT_EQ(copied.nodeCount, info.nodeCount);
    EXPECT_EQ(copied.hitCount, 0);
    EXPECT_TRUE(b.ValidateIndex());
    // The copy is independent of its source.
    a.Reset();
    EXPECT_TRUE(a.GetRects().empty());
    EXPECT_FALSE(b.GetRects().empty());
    a.GetInfo(&info);
    EXPECT_EQ(info.addCount, 0u);
    EXPECT_EQ(info.nodeCount, 0);
    // Copying a region onto itself keeps it.
    const auto before = b.GetRects();
    b.CopyFrom(b);
    EXPECT_EQ(b.GetRects(), before);
}

TEST(ClipRegion, DefaultClipperHoldsNothing) {
    CDefaultClipper clipper;
    clipper.Add({0, 0, 10, 10});
    EXPECT_EQ(clipper.GetCount(), 1);
    EXPECT_EQ(clipper.BeginIteration(), nullptr);
    // The cursor gets a non-null address that is no real node, so a null afterwards must have been
    // written by NextRect. The address must not be read through.
    const ClipNode* cursor = reinterpret_cast<const ClipNode*>(&clipper);
    EXPECT_EQ(clipper.NextRect(&cursor), nullptr);
    EXPECT_EQ(cursor, nullptr);
    EXPECT_FALSE(clipper.Intersects({0, 0, 10, 10}));
    // Non-zero start values show that GetInfo writes the zeros itself.
    ClipperInfo info{1, 2, 3, 4, 5};
    clipper.GetInfo(&info);
    EXPECT_EQ(info.addCount, 0u);
    EXPECT_EQ(info.nodeCount, 0);
    CClipRegion source;
    source.Add({0, 0, 5, 5});
    // Copying from a region that holds a rectangle must leave this clipper as empty as Add did.
    clipper.CopyFrom(source);
    EXPECT_TRUE(clipper.GetRects().empty());
}

}  // namespace
