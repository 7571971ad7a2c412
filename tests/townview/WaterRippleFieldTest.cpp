// The water ripple field against a plain reference of its rule (2D planes, explicit copies on
// scrolling), its edge handling, its scrolling through the plane ring and its drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "townview/WaterRippleField.h"

namespace {

// The wave rule in its plainest form: planes as 2D arrays with a zero border, the lists as
// vectors, the planes shifted by copying.
struct Reference {
    // The remainders rx and ry hold the part of the scrolling that is less than a block, always 0
    // to 7 pixels.
    int32_t w, h, rx = 0, ry = 0;
    // Both planes start at zero and have one extra cell on each side, so the neighbour sums need
    // no special case at the edge.
    std::vector<int32_t> cur, prev;
    // Entries are block coordinates, each block being 8 x 8 cells.
    std::vector<std::pair<int32_t, int32_t>> active, cleared;

    Reference(int32_t width, int32_t height)
        : w(width), h(height), cur(size_t((w + 2) * (h + 2))), prev(size_t((w + 2) * (h + 2))) {}
    // Accepts x from -1 to w and y from -1 to h. At a width of 64 a row has 66 cells, so cell 0, 0
    // is at index 67.
    int32_t& At(std::vector<int32_t>& p, int32_t x, int32_t y) {
        return p[size_t((y + 1) * (w + 2) + x + 1)];
    }

    // The height replaces what the cell held instead of being added to it. The point 30, 20
    // without a remainder enters block 3, 2.
    void Disturb(int32_t x, int32_t y, int32_t height) {
        x = std::clamp(x + rx, 0, w - 1);
        y = std::clamp(y + ry, 0, h - 1);
        At(cur, x, y) = height;
        // The limit concerns the list only: the height is written even when the list is full.
        // Duplicates are let in here and removed by the next Step.
        if (active.size() < 4000)
            active.push_back({x / 8, y / 8});
    }
    void Step() {
        // Emptied before the early return, so that a step with nothing to do also reports nothing
        // cleared.
        cleared.clear();
        if (active.empty())
            return;
        // Holds each block that has been on the list during this step. It first removes duplicates
        // and then keeps the spreading from adding a block twice.
        std::set<std::pair<int32_t, int32_t>> bits;
        for (size_t i = 0; i < active.size();) {
            if (!bits.insert(active[i]).second) {
                // The last entry takes the place of the duplicate, so i stays where it is and that
                // entry is checked next.
                active[i] = active.back();
                active.pop_back();
            } else {
                ++i;
            }
        }
        // The size is read anew each time round, because neighbours activated below join the end
        // of the list and are computed in this same step.
        for (size_t i = 0; i < active.size();) {
            // Copied, not referenced, because the push_back below may move the vector's contents.
            const auto [bx, by] = active[i];
            int32_t sum = 0;
            bool edge[4] = {};
            for (int32_t j = 0; j < 8; ++j)
                for (int32_t k = 0; k < 8; ++k) {
                    const int32_t x = 8 * bx + k, y = 8 * by + j;
                    int32_t s = 0;
                    for (int32_t dy = -1; dy <= 1; ++dy)
                        for (int32_t dx = -1; dx <= 1; ++dx)
                            if (dx || dy)
                                s += At(cur, x + dx, y + dy);
                    // The eight neighbours divided by four, less the cell's value two generations
                    // back. Beside a single 255 in still water this gives 63, while the disturbed
                    // cell itself, with no moving neighbours, drops to 0.
                    int32_t v = (s >> 2) - At(prev, x, y);
                    // The damping takes 1 from values of 128 to 255 and more from larger ones, but
                    // nothing below 128. The clamp follows it, as the difference can reach 510 or
                    // be negative.
                    v -= v >> 7;
                    v = std::clamp(v, 0, 255);
                    // The new generation overwrites the oldest plane, so the sums of the other
                    // cells still read the unchanged current one.
                    At(prev, x, y) = v;
                    sum += v;
                    if (v) {
                        // Notes whether the wave touches the top, bottom, left or right line of
                        // the block, in the same order as the neighbours in next.
                        edge[0] |= j == 0;
                        edge[1] |= j == 7;
                        edge[2] |= k == 0;
                        edge[3] |= k == 7;
                    }
                }
            // No value is negative after the clamp, so a sum of 0 means that the whole block is
            // still.
            if (sum == 0) {
                active[i] = active.back();
                active.pop_back();
                // The previous plane has just been filled with zeros here, so now the block is
                // still in both and the swap cannot bring old values back. Blocks later in the
                // list read these zeros as neighbours, which makes the order of the list part of
                // the rule.
                for (int32_t j = 0; j < 8; ++j)
                    for (int32_t k = 0; k < 8; ++k)
                        At(cur, 8 * bx + k, 8 * by + j) = 0;
                cleared.push_back({bx, by});
                // Goes on without raising i, since another entry has moved into this place. The
                // block stays in bits and so cannot be activated again in this step.
                continue;
            }
            const std::pair<int32_t, int32_t> next[4] = {
                {bx, by - 1}, {bx, by + 1}, {bx - 1, by}, {bx + 1, by}};
            const bool inside[4] = {by > 0, by + 1 < h / 8, bx > 0, bx + 1 < w / 8};
            // The insert comes last, so a neighbour is marked only if the wave touches its side
            // and it lies inside. Marked too early, it could not be added from another block
            // later.
            for (int n = 0; n < 4; ++n)
                if (edge[n] && inside[n] && bits.insert(next[n]).second)
                    active.push_back(next[n]);
            ++i;
        }
        // The generation just written becomes the current one, and the old current one is what the
        // next step subtracts and overwrites.
        std::swap(cur, prev);
    }
    // Each cell takes the value from x8, y8 further on, so a positive shift moves the picture left
    // and up. What comes in from outside is zero, and the border stays zero because only inner
    // cells are written.
    void Shift(std::vector<int32_t>& p, int32_t x8, int32_t y8) {
        std::vector<int32_t> out(p.size());
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const int32_t sx = x + x8, sy = y + y8;
                out[size_t((y + 1) * (w + 2) + x + 1)] =
                    sx >= 0 && sx < w && sy >= 0 && sy < h ? At(p, sx, sy) : 0;
            }
        p = out;
    }
    void Scroll(int32_t dx, int32_t dy) {
        const int32_t sx = dx + rx, sy = dy + ry;
        // The mask and the shift both round down, so they agree for negative moves too: -11 gives
        // a remainder of 5 and -2 blocks, and -16 + 5 is -11.
        rx = sx & 7;
        ry = sy & 7;
        const int32_t bx = sx >> 3, by = sy >> 3;
        // Less than a block has been gathered, so the planes and both lists stay as they are.
        if (!bx && !by)
            return;
        for (size_t i = 0; i < active.size();) {
            auto& e = active[i];
            e = {e.first - bx, e.second - by};
            // Blocks pushed out of the picture leave the list; if they came back into view, their
            // water would be still.
            if (e.first < 0 || e.second < 0 || e.first >= w / 8 || e.second >= h / 8) {
                e = active.back();
                active.pop_back();
            } else {
                ++i;
            }
        }
        // These entries name positions from before the shift and would now point at the wrong
        // blocks.
        cleared.clear();
        Shift(cur, 8 * bx, 8 * by);
        Shift(prev, 8 * bx, 8 * by);
    }
};

// A set hides both order and duplicates, so ExpectSame compares the list sizes as well.
std::set<std::pair<int32_t, int32_t>> ActiveSet(const CWaterRippleField& f) {
    std::set<std::pair<int32_t, int32_t>> out;
    for (const auto& e : f.GetActive())
        out.insert({e.bx, e.by});
    return out;
}

// Both planes of the field equal the reference's, border cells included.
void ExpectSame(const CWaterRippleField& f, Reference& r, const char* where) {
    // From -1 up to and including the size, to catch a field that writes into its border or leaves
    // old values there after a scroll.
    for (int32_t y = -1; y <= r.h; ++y)
        for (int32_t x = -1; x <= r.w; ++x) {
            ASSERT_EQ(f.CurrentAt(x, y), r.At(r.cur, x, y)) << where << " current " << x << "," << y;
            ASSERT_EQ(f.PreviousAt(x, y), r.At(r.prev, x, y)) << where << " previous " << x << "," << y;
        }
    const std::set<std::pair<int32_t, int32_t>> want(r.active.begin(), r.active.end());
    EXPECT_EQ(ActiveSet(f), want) << where;
    ASSERT_EQ(f.GetActive().size(), r.active.size()) << where;
}

TEST(WaterRippleField, OneDisturbanceSpreadsDiesAndListsItsBlocksAsCleared) {
    CWaterRippleField field;
    field.Resize(64, 48);
    Reference ref(64, 48);
    field.Disturb(30, 20, 255);
    ref.Disturb(30, 20, 255);
    std::set<std::pair<int32_t, int32_t>> reached, clearedOnce;
    size_t mostActive = 0;
    int steps = 0;
    // The bound only ends the loop if the ripple never dies; the check after it then reports the
    // failure.
    for (; steps < 5000 && !field.GetActive().empty(); ++steps) {
        // Taken before the step, to find the blocks that stop in it.
        const auto before = ActiveSet(field);
        field.Step(40);
        ref.Step();
        ExpectSame(field, ref, "step");
        mostActive = std::max(mostActive, field.GetActive().size());
        const auto after = ActiveSet(field);
        reached.insert(after.begin(), after.end());
        // What stopped in this step is listed as cleared, and only that.
        std::set<std::pair<int32_t, int32_t>> cleared;
        for (const auto& c : field.GetCleared())
            cleared.insert({c.bx, c.by});
        for (const auto& c : cleared)
            EXPECT_FALSE(after.count(c)) << "a cleared block is still active";
        for (const auto& b : before) {
            if (!after.count(b)) {
                EXPECT_TRUE(cleared.count(b)) << "a stopped block is not listed";
            }
        }
        clearedOnce.insert(cleared.begin(), cleared.end());
        // A failed ASSERT in ExpectSame leaves only that helper, so the test has to end itself
        // here.
        if (HasFatalFailure())
            return;
    }
    EXPECT_TRUE(field.GetActive().empty()) << "still moving after " << steps << " steps";
    EXPECT_GT(mostActive, 4u);
    // Every block that moved was listed when it stopped (some are activated and stop in one step).
    reached.insert({3, 2});
    // std::includes needs sorted ranges, which sets provide.
    EXPECT_TRUE(std::includes(clearedOnce.begin(), clearedOnce.end(), reached.begin(), reached.end()));
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 64; ++x)
            ASSERT_EQ(field.CurrentAt(x, y), 0);
    // The step after the last one lists nothing more.
    field.Step(40);
    EXPECT_TRUE(field.GetCleared().empty());
}

TEST(WaterRippleField, DisturbancesOutsideLandOnTheEdge) {
    CWaterRippleField field;
    field.Resize(40, 32);
    // Clamped to cell 0, 31, which lies in block 0, 3.
    field.Disturb(-5, 32 + 3, 200);
    EXPECT_EQ(field.CurrentAt(0, 31), 200);
    ASSERT_EQ(field.GetActive().size(), 1u);
    EXPECT_EQ(field.GetActive()[0].bx, 0);
    EXPECT_EQ(field.GetActive()[0].by, 3);
    field.Disturb(1000, -1000, 9);
    EXPECT_EQ(field.CurrentAt(39, 0), 9);
    // The remainder of a scroll shifts screen points onto the cells.
    field.Scroll(3, 2);
    field.Disturb(0, 0, 7);
    EXPECT_EQ(field.CurrentAt(3, 2), 7);
}

TEST(WaterRippleField, TwoDisturbancesInOneBlockLeaveOneEntry) {
    CWaterRippleField field;
    field.Resize(64, 64);
    field.Disturb(12, 12, 255);
    field.Disturb(13, 12, 255);
    // Both cells are in block 1, 1, and Disturb does not look for an entry that is already there.
    EXPECT_EQ(field.GetActive().size(), 2u);
    field.Step(40);
    // One step carries the waves one cell outwards, to columns 11 to 14, still inside the block's
    // 8 to 15, so no neighbour joins and the count is exactly one.
    ASSERT_EQ(field.GetActive().size(), 1u);
    EXPECT_EQ(field.GetActive()[0].bx, 1);
    EXPECT_EQ(field.GetActive()[0].by, 1);
    EXPECT_TRUE(field.IsBitSet(1, 1));
}

TEST(WaterRippleField, ScrollsKeepTheRipplesOnTheWater) {
    CWaterRippleField field;
    field.Resize(48, 40);
    Reference ref(48, 40);
    for (auto [x, y] : {std::pair{20, 20}, {8, 30}, {40, 4}}) {
        field.Disturb(x, y, 255);
        ref.Disturb(x, y, 255);
    }
    for (int i = 0; i < 6; ++i) {
        field.Step(40);
        ref.Step();
    }
    // Three pixels change only the remainder.
    field.Scroll(3, 0);
    ref.Scroll(3, 0);
    EXPECT_EQ(field.GetRemainderX(), 3);
    ExpectSame(field, ref, "scroll 3");
    // Five more make one block: everything moves one block left, the new columns are still.
    const uint8_t before = field.CurrentAt(21, 20);
    // If this cell were still, the comparison after the scroll would pass without showing that
    // anything moved.
    ASSERT_NE(before, 0);
    // With the remainder of 3 this makes 8, a whole block, so what was in column 21 is now in
    // column 13.
    field.Scroll(5, 0);
    ref.Scroll(5, 0);
    EXPECT_EQ(field.GetRemainderX(), 0);
    EXPECT_EQ(field.CurrentAt(13, 20), before);
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 40; x < 48; ++x)
            ASSERT_EQ(field.CurrentAt(x, y), 0);
    ExpectSame(field, ref, "scroll 8");
    // Many moves both ways carry the planes round the ring and across its end.
    const std::pair<int32_t, int32_t> moves[] = {{8, 8},   {-16, 0}, {0, -24}, {-8, 8},  {16, 16}, {-11, 5},
                                                 {24, -8}, {0, 16},  {-40, 0}, {7, -13}, {-8, -8}, {0, 8}};
    for (int round = 0; round < 12; ++round)
        for (const auto& [dx, dy] : moves) {
            field.Scroll(dx, dy);
            ref.Scroll(dx, dy);
            // A new disturbance after each move keeps the water in motion; otherwise the later
            // rounds would only compare empty planes.
            field.Disturb(24, 16, 255);
            ref.Disturb(24, 16, 255);
            field.Step(40);
            ref.Step();
            ExpectSame(field, ref, "ring");
            if (HasFatalFailure())
                return;
        }
    // A jump of the whole size leaves still water.
    field.Scroll(48, 0);
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 48; ++x)
            ASSERT_EQ(field.CurrentAt(x, y) | field.PreviousAt(x, y), 0);
}

TEST(WaterRippleField, DrawRefractsAndShadesOnlyUnderActiveBlocks) {
    // Each row is 8 bytes longer than its 24 pixels, so code that took the pitch for the width
    // would show.
    constexpr int32_t W = 24, H = 16, kPitch = 4 * W + 8;
    CWaterRippleField field;
    field.Resize(W, H);
    field.Disturb(10, 6, 255);
    field.Disturb(11, 7, 120);
    field.Step(40);  // the draw plane is now the disturbed generation
    // The 64 bytes behind the picture and the padding keep the value 0xEE, which reveals writes
    // past a row or past the end.
    std::vector<uint8_t> pixels(size_t(kPitch * H) + 64, 0xEE);
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            for (int c = 0; c < 4; ++c)
                pixels[size_t(y * kPitch + 4 * x + c)] = uint8_t(x * 9 + y * 5 + c * 60);
    // The pattern differs from pixel to pixel, so a pixel fetched from the wrong place changes the
    // result. The copy is made before drawing.
    std::vector<uint8_t> expected = pixels;
    // The rule written out, in the field's order (in place).
    for (const auto& block : field.GetActive())
        for (int32_t y = 8 * block.by; y < 8 * block.by + 8; ++y)
            for (int32_t x = 8 * block.bx; x < 8 * block.bx + 8; ++x) {
                // The slope is taken to the right and to the lower neighbour only.
                const int32_t h = field.DrawAt(x, y), hr = field.DrawAt(x + 1, y),
                              hb = field.DrawAt(x, y + 1);
                // At 10, 6 the height is 255 and both neighbours are 0: the source is 10 - 126 and
                // 6 - 127, both clamped to 0. The colour there, 0 in the first channel, plus 255
                // gives 255 instead of the old 120.
                const int32_t sx = std::clamp(x + 2 * ((hr - h) / 4), 0, W - 1);
                const int32_t sy = std::clamp(y + (hb - h) / 2, 0, H - 1);
                for (int c = 0; c < 3; ++c)
                    expected[size_t(y * kPitch + 4 * x + c)] =
                        uint8_t(std::clamp(expected[size_t(sy * kPitch + 4 * sx + c)] + h - hb, 0, 255));
            }
    // The clip rectangle reaches far beyond the picture on all sides, so the field has to limit
    // the drawing to its own size.
    field.Draw(pixels.data(), 0, 0, DodRect{-100, -100, 1000, 1000}, kPitch);
    EXPECT_EQ(pixels, expected);
    EXPECT_NE(pixels[size_t(6 * kPitch + 4 * 10)], uint8_t(10 * 9 + 6 * 5)) << "nothing drawn";
    // The fourth byte stays, as do the padding and what lies past the picture.
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            ASSERT_EQ(pixels[size_t(y * kPitch + 4 * x + 3)], uint8_t(x * 9 + y * 5 + 180));
    for (size_t i = size_t(kPitch * H); i < pixels.size(); ++i)
        ASSERT_EQ(pixels[i], 0xEE);

    // A clip rectangle leaves what lies outside it.
    std::vector<uint8_t> clipped = expected;
    // The right edge of 10 cuts through the active block of columns 8 to 15, so the clipping has
    // to work on pixels and not on whole blocks.
    field.Draw(clipped.data(), 0, 0, DodRect{0, 0, 10, H}, kPitch);
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 10; x < W; ++x)
            ASSERT_EQ(clipped[size_t(y * kPitch + 4 * x)], expected[size_t(y * kPitch + 4 * x)]);
}

TEST(WaterRippleField, SwitchedOffTheFieldStepsAndDrawsNothing) {
    CWaterRippleField field;
    field.Resize(32, 32);
    field.Disturb(5, 5, 255);
    // Size 0 switches the field off and also drops the block just activated. The calls that follow
    // have to cope with a field that has no planes.
    field.Resize(0, 0);
    EXPECT_TRUE(field.IsOff());
    field.Disturb(5, 5, 255);
    field.Step(40);
    field.Scroll(17, -9);
    EXPECT_TRUE(field.GetActive().empty());
    // A picture of one pixel, so that drawing anything would show at once.
    uint8_t pixel[4] = {1, 2, 3, 4};
    field.Draw(pixel, 0, 0, DodRect{0, 0, 1, 1}, 4);
    EXPECT_EQ(pixel[0], 1);
    std::vector<DodRect> rects;
    field.CollectDirtyRects(0, 0, DodRect{0, 0, 100, 100}, &rects);
    EXPECT_TRUE(rects.empty());
}

TEST(WaterRippleField, DirtyRectanglesFollowTheBitsAndTheClearedBlocks) {
    CWaterRippleField field;
    field.Resize(128, 64);
    // Blocks 0..2 of row 1 and block 9 of row 1: bitset columns 1..3 and 10.
    for (int32_t bx : {0, 1, 2, 9})
        field.Disturb(8 * bx + 3, 8 + 3, 255);
    field.Step(40);
    std::vector<DodRect> rects;
    field.CollectDirtyRects(0, 0, DodRect{0, 0, 128, 64}, &rects);
    ASSERT_GE(rects.size(), 2u);
    // The first run: bits 1..3 of byte 0 of bitset row 2, i.e. blocks 0..2 of block row 1.
    EXPECT_EQ(rects[0].left, 0);
    EXPECT_EQ(rects[0].top, 8);
    EXPECT_EQ(rects[0].right, 24);
    EXPECT_EQ(rects[0].bottom, 16);
    // Block 9 starts at 9 * 8 = 72. The gap after block 2 begins a new rectangle.
    EXPECT_EQ(rects[1].left, 72);
    EXPECT_EQ(rects[1].right, 80);
    // Clipped and offset.
    rects.clear();
    field.CollectDirtyRects(4, 0, DodRect{0, 0, 10, 64}, &rects);
    ASSERT_FALSE(rects.empty());
    // The offset is subtracted: the run from 0 to 24 becomes -4 to 20 and is then cut to 0 to 10.
    EXPECT_EQ(rects[0].left, 0);
    EXPECT_EQ(rects[0].right, 10);
}

}  // namespace
