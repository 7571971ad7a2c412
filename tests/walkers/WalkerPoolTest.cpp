// The walker pools' three parts as figures join, move between them and leave, and the rates
// of the streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "townview/WalkerPool.h"

namespace {

// The pool's ids part by part.
struct Parts {
    std::vector<uint16_t> active, arriving, leaving;
    bool operator==(const Parts&) const = default;
};

Parts PartsOf(const WalkerPool& pool) {
    Parts parts;
    for (uint16_t i = 0; i < pool.Size(); ++i) {
        const uint16_t id = pool.At(i);
        if (i < pool.Active())
            parts.active.push_back(id);
        else if (i < pool.Active() + pool.Arriving())
            parts.arriving.push_back(id);
        else
            parts.leaving.push_back(id);
    }
    return parts;
}

// A pool of three active (1, 2, 3), two arriving (11, 12) and two leaving (21, 22) figures.
WalkerPool SamplePool() {
    WalkerPool pool;
    pool.AddLeaving(21);
    pool.AddArriving(11);
    pool.AddActive(1);
    pool.AddActive(2);
    pool.AddArriving(12);
    pool.AddLeaving(22);
    pool.AddActive(3);
    return pool;
}

void ExpectSameMembers(std::vector<uint16_t> a, std::vector<uint16_t> b) {
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
}

TEST(WalkerPool, FiguresJoinTheirPart) {
    const WalkerPool pool = SamplePool();
    const Parts parts = PartsOf(pool);
    EXPECT_EQ(parts.active, (std::vector<uint16_t>{1, 2, 3}));
    ExpectSameMembers(parts.arriving, {11, 12});
    ExpectSameMembers(parts.leaving, {21, 22});
    EXPECT_EQ(pool.Capacity(), 100);
    EXPECT_GE(pool.Find(12), 3);
    EXPECT_EQ(pool.Find(99), -1);
}

TEST(WalkerPool, RemovingKeepsEveryOtherFigureInItsPart) {
    struct Case {
        uint16_t id;
        Parts left;
    };
    for (const Case& c : {Case{1, {{2, 3}, {11, 12}, {21, 22}}}, Case{3, {{1, 2}, {11, 12}, {21, 22}}},
                          Case{11, {{1, 2, 3}, {12}, {21, 22}}}, Case{22, {{1, 2, 3}, {11, 12}, {21}}}}) {
        SCOPED_TRACE(c.id);
        WalkerPool pool = SamplePool();
        const int index = pool.Find(c.id);
        ASSERT_GE(index, 0);
        pool.Remove(static_cast<uint16_t>(index));
        const Parts parts = PartsOf(pool);
        ExpectSameMembers(parts.active, c.left.active);
        ExpectSameMembers(parts.arriving, c.left.arriving);
        ExpectSameMembers(parts.leaving, c.left.leaving);
        // The freed last slot holds nothing.
        EXPECT_EQ(pool.At(pool.Size()), 0);
        EXPECT_EQ(pool.Size(), 6);
    }
    // Removing from an active part with empty parts behind it.
    WalkerPool pool;
    pool.AddActive(1);
    pool.AddActive(2);
    pool.Remove(0);
    EXPECT_EQ(PartsOf(pool), (Parts{{2}, {}, {}}));
    pool.Remove(5);  // beyond the figures: nothing
    EXPECT_EQ(pool.Size(), 1);
}

TEST(WalkerPool, FiguresMoveBetweenParts) {
    WalkerPool pool = SamplePool();
    // An arriving figure reaches the lots.
    pool.ArrivingToActive(static_cast<uint16_t>(pool.Find(12)));
    Parts parts = PartsOf(pool);
    ExpectSameMembers(parts.active, {1, 2, 3, 12});
    EXPECT_EQ(parts.arriving, (std::vector<uint16_t>{11}));
    // An active figure sets off for a gate.
    pool.ActiveToLeaving(static_cast<uint16_t>(pool.Find(2)));
    parts = PartsOf(pool);
    ExpectSameMembers(parts.active, {1, 3, 12});
    EXPECT_EQ(parts.arriving, (std::vector<uint16_t>{11}));
    ExpectSameMembers(parts.leaving, {2, 21, 22});
    // Moves of a figure that is not in the part asked are ignored.
    pool.ArrivingToActive(static_cast<uint16_t>(pool.Find(1)));
    pool.ActiveToLeaving(static_cast<uint16_t>(pool.Find(21)));
    EXPECT_EQ(PartsOf(pool), parts);
    // The town is attacked: everyone on a path comes in.
    pool.JoinLeavingToArriving();
    parts = PartsOf(pool);
    ExpectSameMembers(parts.arriving, {11, 2, 21, 22});
    EXPECT_TRUE(parts.leaving.empty());
}

TEST(WalkerPool, GrowsByAHundred) {
    WalkerPool pool;
    for (uint16_t id = 1; id <= 101; ++id)
        ASSERT_TRUE(pool.AddActive(id));
    EXPECT_EQ(pool.Capacity(), 200);
    EXPECT_EQ(pool.Active(), 101);
    pool.Clear();
    EXPECT_EQ(pool.Size(), 0);
    EXPECT_EQ(pool.Capacity(), 0);
}

TEST(WalkerPool, RatesFollowTheDailyChange) {
    struct Case {
        int32_t now, before;
        uint32_t arrival, departure;  // intervals in ms
    };
    for (const Case& c : {Case{290, 200, 20000, 200000}, Case{200, 200, 200000, 200000},
                          Case{100, 190, 200000, 20000}, Case{0, 0, 200000, 200000}}) {
        EXPECT_EQ(WalkerInterval(WalkerArrivalRate(c.now, c.before)), c.arrival)
            << c.now << " / " << c.before;
        EXPECT_EQ(WalkerInterval(WalkerDepartureRate(c.now, c.before)), c.departure)
            << c.now << " / " << c.before;
    }
    EXPECT_EQ(WalkerPoolOfType(4), kPoolBeggars);
    EXPECT_EQ(WalkerPoolOfType(2), kPoolRich);
    EXPECT_EQ(WalkerPoolOfType(3), -1);
}

}  // namespace
