// The one walk over index-linked records: list order, and an end at the first index outside
// the pool or after as many records as the pool holds, whatever the links say.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/IndexChain.h"

namespace {

constexpr uint16_t kEnd = 0xFFFF;

struct ChainCase {
    const char* name;
    std::vector<uint16_t> next;  // the pool's link fields
    uint16_t first;
    std::vector<uint16_t> visited;
    bool ends;
};

std::vector<uint16_t> Walk(const std::vector<uint16_t>& next, uint16_t first) {
    std::vector<uint16_t> seen;
    for (uint16_t i :
         IndexChain(first, static_cast<uint32_t>(next.size()), [&](uint16_t k) { return next[k]; }))
        seen.push_back(i);
    return seen;
}

class IndexChainTest : public ::testing::TestWithParam<ChainCase> {};

TEST_P(IndexChainTest, VisitsInListOrderAndAlwaysEnds) {
    const ChainCase& c = GetParam();
    EXPECT_EQ(Walk(c.next, c.first), c.visited);
    const auto chain =
        IndexChain(c.first, static_cast<uint32_t>(c.next.size()), [&](uint16_t k) { return c.next[k]; });
    EXPECT_EQ(chain.Ends(), c.ends);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, IndexChainTest,
    ::testing::Values(ChainCase{"empty", {kEnd, kEnd}, kEnd, {}, true},
                      ChainCase{"empty_pool", {}, 0, {}, true},
                      ChainCase{"in_list_order", {kEnd, 3, 0, 2}, 1, {1, 3, 2, 0}, true},
                      ChainCase{"bad_index_ends_the_walk", {7, 0, kEnd}, 1, {1, 0}, true},
                      ChainCase{"self_loop", {0, kEnd, kEnd}, 0, {0, 0, 0}, false},
                      ChainCase{"cycle_through_the_whole_pool", {1, 2, 0}, 0, {0, 1, 2}, false},
                      ChainCase{"tail_runs_into_a_cycle", {1, 2, 1, kEnd}, 0, {0, 1, 2, 1}, false}),
    [](const ::testing::TestParamInfo<ChainCase>& c) { return std::string(c.param.name); });

// The next link is read on arrival, so the walk survives the caller relinking the record
// it is given (as freeing a record onto a free list does).
TEST(IndexChainWalk, TheCallerMayRelinkTheRecordItIsGiven) {
    std::vector<uint16_t> next = {1, 2, kEnd};
    std::vector<uint16_t> seen;
    for (uint16_t i : IndexChain(0, 3, [&](uint16_t k) { return next[k]; })) {
        seen.push_back(i);
        next[i] = kEnd;
    }
    EXPECT_EQ(seen, (std::vector<uint16_t>{0, 1, 2}));
}

// The link before the first match: unlinking through it keeps the rest of the list.
TEST(IndexChainWalk, FindChainLinkUnlinksTheFirstMatch) {
    std::vector<uint16_t> next = {kEnd, 3, 0, 2};
    uint16_t head = 1;
    auto linkOf = [&](uint16_t k) -> uint16_t& { return next[k]; };
    uint16_t* link = FindChainLink(head, 4, linkOf, [](uint16_t k) { return k == 2; });
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link, &next[3]);
    *link = next[2];
    EXPECT_EQ(Walk(next, head), (std::vector<uint16_t>{1, 3, 0}));

    link = FindChainLink(head, 4, linkOf, [](uint16_t k) { return k == 1; });
    EXPECT_EQ(link, &head);
    EXPECT_EQ(FindChainLink(head, 4, linkOf, [](uint16_t k) { return k == 2; }), nullptr);
    // A circle without a match ends too.
    next = {1, 0, kEnd, kEnd};
    head = 0;
    EXPECT_EQ(FindChainLink(head, 4, linkOf, [](uint16_t k) { return k == 3; }), nullptr);
}

}  // namespace
