// The fleet's pools, free lists, name-step seed and sea chain; the event queue's order.
#include <gtest/gtest.h>

#include <vector>

#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "session/SimulationState.h"

namespace {

// Checks the index-linked pools behind the fleet and the event queue: entries are taken from a
// free list, a used-up pool grows, and released entries go back to the head. The ship, captain,
// convoy, name-step and sea-chain tests work on the global fleet, so the fixture resets the
// simulation around each one, and expected indices such as 0 to 63 rely on that. The two event
// queue tests have no fixture and clear the global queue themselves at start and end.
class FleetPoolTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSimulation(); }
    void TearDown() override { ResetSimulation(); }

    uint16_t NewShipAt(int32_t x) {
        uint16_t i = g_Fleet.TakeShipEntry();
        g_Fleet.m_ships[i].Init(0);
        g_Fleet.m_ships[i].m_state = 13;
        // Positions carry 16 fraction bits, so whole map units are shifted up before they are
        // stored.
        g_Fleet.m_ships[i].m_x = x << 16;
        return i;
    }
    std::vector<uint16_t> ChainFrom(uint16_t head) {
        std::vector<uint16_t> order;
        // An index at or beyond the capacity, such as kNone16, ends the walk. The limit of 100
        // turns a circular chain into a failed comparison instead of an endless loop.
        for (uint16_t i = head; i < g_Fleet.GetShipCapacity() && order.size() < 100;
             i = g_Fleet.m_ships[i].m_seaNext)
            order.push_back(i);
        return order;
    }
};

TEST_F(FleetPoolTest, The65thShipGrowsThePoolAndKeepsEarlierEntries) {
    for (int i = 0; i < 64; ++i) {
        uint16_t index = g_Fleet.TakeShipEntry();
        ASSERT_EQ(index, i);
        g_Fleet.m_ships[index].Init(0);
        // A different value in each entry shows whether growth carried the old contents over.
        g_Fleet.m_ships[index].m_capacity = 1000 + i;
    }
    EXPECT_EQ(g_Fleet.GetShipCapacity(), 64);
    EXPECT_EQ(g_Fleet.TakeShipEntry(), 64);
    EXPECT_EQ(g_Fleet.GetShipCapacity(), 128);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(g_Fleet.m_ships[i].m_capacity, 1000 + i);
    // The free list runs 65, 66, ..., 127 and ends at the capacity.
    uint16_t expected = 65;
    for (uint16_t i = g_Fleet.m_shipFreeHead; i < g_Fleet.GetShipCapacity();
         i = g_Fleet.m_ships[i].m_nextInList)
        EXPECT_EQ(i, expected++);
    // The loop alone would also pass on a list that is empty or too short; reaching 128 proves
    // that all 63 remaining entries were visited.
    EXPECT_EQ(expected, 128);
    // Fresh entries are free with no convoy, owner link, route or name.
    const CShip& fresh = g_Fleet.m_ships[100];
    EXPECT_EQ(fresh.m_state, kShipStateFree);
    EXPECT_EQ(fresh.m_convoy, kNone16);
    EXPECT_EQ(fresh.m_nextOfOwner, kNone16);
    EXPECT_EQ(fresh.m_route, nullptr);
    EXPECT_EQ(fresh.m_name[0], 0);
}

TEST_F(FleetPoolTest, ReleasingACaptainTwiceLeavesTheFreeListAlone) {
    uint16_t a = g_Fleet.TakeCaptainEntry();
    uint16_t b = g_Fleet.TakeCaptainEntry();
    EXPECT_EQ(g_Fleet.GetCaptainCapacity(), 64);
    uint16_t ref = a;
    g_Fleet.FreeCaptain(ref);
    EXPECT_EQ(ref, kNone16);
    EXPECT_EQ(g_Fleet.m_captainFreeHead, a);
    const uint16_t linkAfterFirst = g_Fleet.m_captains[a].m_link;
    // FreeCaptain has set the reference to kNone16, so the old index is put back to attempt a
    // second release. Linking the entry in again would make it point to itself, and the pool would
    // then hand out the same captain repeatedly.
    ref = a;
    g_Fleet.FreeCaptain(ref);
    EXPECT_EQ(ref, kNone16);
    EXPECT_EQ(g_Fleet.m_captainFreeHead, a);
    EXPECT_EQ(g_Fleet.m_captains[a].m_link, linkAfterFirst);
    EXPECT_EQ(g_Fleet.TakeCaptainEntry(), a);
    EXPECT_EQ(g_Fleet.TakeCaptainEntry(), b + 1);
}

TEST_F(FleetPoolTest, ReleasingAConvoyTwiceChangesNothingTheSecondTime) {
    uint16_t c = g_Fleet.TakeConvoyEntry();
    EXPECT_EQ(g_Fleet.GetConvoyCapacity(), 32);
    g_Fleet.m_convoys[c].m_state = 0;
    EXPECT_TRUE(g_Fleet.m_convoys[c].IsLive());
    uint16_t ref = c;
    g_Fleet.ReleaseConvoyEntry(ref);
    EXPECT_FALSE(g_Fleet.m_convoys[c].IsLive());
    const uint16_t head = g_Fleet.m_convoyFreeHead;
    ref = c;
    g_Fleet.ReleaseConvoyEntry(ref);
    EXPECT_EQ(ref, kNone16);
    EXPECT_EQ(g_Fleet.m_convoyFreeHead, head);
}

TEST_F(FleetPoolTest, NameStepFromTheSeed) {
    struct Case {
        // The expected steps fit this rule: keep the low nine bits, subtract 285 if the result is
        // above 285, then add 150 if it is below 15. So 290 gives 5 and then 155, while 0x3FF
        // gives 511 and then 226. The limits 15 and 285 stay as they are.
        uint16_t seed, step;
    } cases[] = {{290, 155}, {300, 15}, {14, 164}, {15, 15}, {285, 285}, {0x1FF + 0x200, 226}};
    for (const Case& c : cases) {
        g_Fleet.Clear(7, c.seed);
        EXPECT_EQ(g_Fleet.m_nameStep, c.step) << "seed " << c.seed;
        EXPECT_EQ(g_Fleet.m_nameCursor, 7);
    }
}

TEST_F(FleetPoolTest, SeaChainStaysSortedByX) {
    // Nothing happens while the sea list is empty.
    uint16_t a = NewShipAt(300);
    g_Fleet.LinkIntoSeaChain(a, kNone16);
    EXPECT_EQ(g_Fleet.m_ships[a].m_seaPrev, kNone16);
    EXPECT_EQ(g_Fleet.m_ships[a].m_seaNext, kNone16);

    // The list head gives linking a ship to start from. Only a is in the sea list here; the other
    // ships are joined through the chain links alone.
    g_Fleet.m_seaListHead = a;
    uint16_t b = NewShipAt(100);
    uint16_t c = NewShipAt(500);
    uint16_t d = NewShipAt(300);
    g_Fleet.LinkIntoSeaChain(b, kNone16);
    g_Fleet.LinkIntoSeaChain(c, kNone16);
    EXPECT_EQ(ChainFrom(b), (std::vector<uint16_t>{b, a, c}));
    // Of two ships with equal x the one re-sorted last comes first.
    g_Fleet.LinkIntoSeaChain(d, c);
    EXPECT_EQ(ChainFrom(b), (std::vector<uint16_t>{b, d, a, c}));

    // A ship that moves east is re-sorted toward the tail.
    g_Fleet.m_ships[b].m_x = 400 << 16;
    // At x 400, b has to pass both ships at 300 and stop before c at 500.
    g_Fleet.ResortInSeaChain(b);
    EXPECT_EQ(ChainFrom(d), (std::vector<uint16_t>{d, a, b, c}));

    g_Fleet.UnlinkShipChain(a);
    EXPECT_EQ(ChainFrom(d), (std::vector<uint16_t>{d, b, c}));
    EXPECT_EQ(g_Fleet.m_ships[b].m_seaPrev, d);
    EXPECT_EQ(g_Fleet.m_ships[a].m_seaPrev, kNone16);
}

TEST(EventQueueTest, RecordsOfOneTickRunInSchedulingOrderAndSurviveGrowth) {
    g_EventQueue.Clear();
    std::vector<uint16_t> scheduled;
    for (int i = 0; i < 129; ++i) {
        // Even i get the separate ticks 100 to 228 and odd i all share tick 500, so later calls
        // often have to insert ahead of records already queued.
        EventRecord* r = g_EventQueue.Schedule(i % 2 ? 500u : 100u + i);
        ASSERT_NE(r, nullptr);
        r->m_type = 3;
        r->SetU32(8, static_cast<uint32_t>(i));
        // Indices are kept rather than pointers, because growing the record vector can move its
        // elements.
        scheduled.push_back(g_EventQueue.IndexOf(r));
    }
    EXPECT_EQ(g_EventQueue.GetCapacity(), 256);
    EXPECT_EQ(g_EventQueue.GetRecord(256), nullptr);
    ASSERT_NE(g_EventQueue.GetRecord(255), nullptr);

    // Walk the due list: ascending due ticks, the records of tick 500 in scheduling order.
    uint32_t lastDue = 0;
    uint32_t lastPayloadAt500 = 0;
    bool first500 = true;
    int seen = 0;
    for (uint16_t i = g_EventQueue.m_head; i < g_EventQueue.GetCapacity();
         i = g_EventQueue.m_records[i].m_next) {
        const EventRecord& r = g_EventQueue.m_records[i];
        EXPECT_GE(r.m_due, lastDue);
        lastDue = r.m_due;
        if (r.m_due == 500) {
            if (!first500) {
                EXPECT_GT(r.U32(8), lastPayloadAt500);
            }
            first500 = false;
            lastPayloadAt500 = r.U32(8);
        }
        ++seen;
    }
    // The order checks would not notice a lost record; the count does.
    EXPECT_EQ(seen, 129);

    // Removing every record of a type frees them all.
    g_EventQueue.RemoveByType(3);
    EXPECT_EQ(g_EventQueue.m_head, kNone16);
    EXPECT_EQ(g_EventQueue.m_records[scheduled[0]].m_type, kEventTypeFree);
    g_EventQueue.Clear();
}

// A due list that runs in a circle behind the head gives the head no later place: the head
// stays where it was instead of falling out of the list.
TEST(EventQueueTest, ADamagedDueListKeepsItsHead) {
    g_EventQueue.Clear();
    g_EventQueue.m_records.resize(3);
    // The head is due at 10, later than records 1 (due 5) and 2 (due 6), which link to each other.
    // A search for a later record or the list's end finds neither, so SortInHead must give up and
    // leave both the head and its link unchanged.
    g_EventQueue.m_records[0] = {10, 1, 3, {}};
    g_EventQueue.m_records[1] = {5, 2, 3, {}};
    g_EventQueue.m_records[2] = {6, 1, 3, {}};
    g_EventQueue.m_head = 0;
    g_EventQueue.m_freeHead = kNone16;
    g_EventQueue.SortInHead();
    EXPECT_EQ(g_EventQueue.m_head, 0);
    EXPECT_EQ(g_EventQueue.m_records[0].m_next, 1);
    g_EventQueue.Clear();
}

}  // namespace
