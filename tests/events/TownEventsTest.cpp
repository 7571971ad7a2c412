// Feasts, crop failures, plagues, fires and the shipyards' weekly experience.
#include <gtest/gtest.h>

#include "EventFixture.h"
#include "fleet/EventQueue.h"
#include "world/BuildingTypes.h"
#include "world/Kontor.h"
#include "world/MessageList.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {

// Tests town events by writing a record's payload bytes by hand, dispatching the queue at the
// record's due tick and then checking the town, the record and the letters it leaves. The fixture
// keeps one town under test, with a small table of lots strung into lists by index, and one human
// trader who can act as host. Runs() joins the parts: it dispatches a record and tells whether the
// record is still queued, so calling it again steps a multi-stage event forward. Payload offsets
// differ between event types, so a handler's layout and the setters here must change together.
constexpr uint8_t kTown = 5;

class TownEventTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        // One computer trader per town comes first, so a town number below kTownCount can also
        // serve as a computer trader's index; the human host is added after them.
        for (int t = 0; t < kTownCount; ++t)
            g_World.AddTrader(static_cast<uint8_t>(t), 1, 0, 0);
        m_host = g_World.AddTrader(kTown, 0, 0, 0);
        m_town = &g_Towns[kTown];
        // Sixteen blank lots: an index passed to Lot() must stay below 16, because it writes into
        // this vector without growing it.
        m_town->m_lots.assign(16, TownLot{});
    }
    // A lot of the town at (row, column) at the head of a list.
    uint16_t Lot(uint16_t& list, uint16_t index, uint8_t type, uint8_t row, uint8_t column,
                 uint8_t remaining = 0) {
        // The old head becomes the new lot's next, so lists read in reverse order of insertion:
        // adding 1 and then 2 gives {2, 1}.
        m_town->m_lots[index] = TownLot{row, column, 255, type, list, remaining, 0};
        list = index;
        return index;
    }
    std::vector<uint16_t> List(uint16_t head) const {
        std::vector<uint16_t> out;
        // The cap of 20 exceeds the 16 lots, so a correct list is never cut short, while a list
        // linked into a loop fails a comparison instead of hanging the test.
        for (uint16_t i = head; i != kNone16 && out.size() < 20; i = m_town->m_lots[i].next)
            out.push_back(i);
        return out;
    }
    // Runs the record at its due tick; whether it is kept.
    bool Runs(uint16_t index) {
        // Dispatching at the record's own due tick skips the waiting time. The world's tick is not
        // moved along, unlike in a real game.
        g_EventQueue.Dispatch(g_EventQueue.m_records[index].m_due);
        for (uint16_t i : DueList())
            if (i == index)
                return true;
        return false;
    }
    // A plague record with short intervals and an end far off.
    static uint16_t Plague(uint32_t due) {
        const uint16_t index = Add(due, EREIGNIS_SEUCHEINDERSTADT);
        EventRecord& record = g_EventQueue.m_records[index];
        for (int i = 0; i < 4; ++i)
            record.SetU8(8 + i, 49);
        record.SetU32(12, 1000000);
        record.SetU8(22, kTown);
        return index;
    }
    // A tower fire at (row 4, column 5).
    static uint16_t TowerFire(uint32_t due) {
        const uint16_t index = Add(due, EREIGNIS_TURMFEUER);
        EventRecord& record = g_EventQueue.m_records[index];
        // The fire names its lot by position, not by index, so a test must place its tower at row
        // 4, column 5.
        record.SetU16(12, 4);
        record.SetU16(14, 5);
        record.SetU8(16, kTown);
        record.SetU8(17, 1);
        return index;
    }
    uint16_t m_host = 0;
    CTown* m_town = nullptr;
};

TEST_F(TownEventTest, AFeastWithoutFoodServesFewAndCostsStanding) {
    CKontor* office = g_World.FindKontor(m_host, kTown, true);
    ASSERT_NE(office, nullptr);
    m_town->m_population = 1000;
    // An arbitrary mark: a human host's feast must leave it alone, while the computer host's feast
    // below overwrites it with its due tick.
    m_town->m_feastWord = 77;
    const float before = g_World.GetTrader(m_host)->m_standingPartsA[kTown][1];
    const uint16_t index = Add(5000, EREIGNIS_STADTFEST);
    g_EventQueue.m_records[index].SetU32(8, m_host);
    g_EventQueue.m_records[index].SetU32(12, kTown);
    g_EventQueue.m_records[index].SetU32(16, 2);
    EXPECT_FALSE(Runs(index));
    EXPECT_EQ(m_town->m_feastWord, 77u);
    EXPECT_LT(g_World.GetTrader(m_host)->m_standingPartsA[kTown][1], before);
    const CMessage* letter = g_Letters.GetLetter(g_World.GetTrader(m_host)->m_firstLetter);
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(letter->m_kind, 36);
    EXPECT_EQ(letter->GetPayloadU32(4), 20u);  // 1000 x 2 / 100 served, k / 2 = 0

    // A computer host's feast only marks the day.
    const uint16_t computer = Add(6000, EREIGNIS_STADTFEST);
    g_World.FindKontor(3, kTown, true);
    g_EventQueue.m_records[computer].SetU32(8, 3);
    g_EventQueue.m_records[computer].SetU32(12, kTown);
    EXPECT_FALSE(Runs(computer));
    EXPECT_EQ(m_town->m_feastWord, 6000u);
}

TEST_F(TownEventTest, OnlyAnOrderedFeastIsFound) {
    auto feast = [](uint32_t due, uint32_t host, uint32_t town, uint32_t film) {
        const uint16_t index = Add(due, EREIGNIS_STADTFEST);
        g_EventQueue.m_records[index].SetU32(8, host);
        g_EventQueue.m_records[index].SetU32(12, town);
        g_EventQueue.m_records[index].SetU32(16, film);
    };
    // The earliest record for this town has film 0 and must be skipped; the next belongs to
    // another town. Of the two that match, the one due at 300 wins over the one due at 400.
    feast(100, 21, kTown, 0);  // a wedding's feast
    feast(200, 22, kTown + 1, 2);
    feast(300, 23, kTown, 2);
    feast(400, 24, kTown, 2);
    uint8_t host = 0;
    uint32_t due = 0;
    EXPECT_TRUE(g_EventQueue.FindTownFeast(kTown, &host, &due));
    EXPECT_EQ(host, 23);
    EXPECT_EQ(due, 300u);
    EXPECT_FALSE(g_EventQueue.FindTownFeast(kTown + 2, &host, &due));
    // A failed search leaves the output untouched, so callers must go by the return value.
    EXPECT_EQ(host, 23);
}

TEST_F(TownEventTest, TheCropFailureRunsThroughItsStages) {
    g_World.m_dayOfYear = 0;
    const uint16_t index = Add(1000, EREIGNIS_MISSERNTE);
    EventRecord& record = g_EventQueue.m_records[index];
    record.SetU32(12, 40000);  // ends in the growing season: moved to the next harvest
    record.SetU16(16, kTown);
    record.SetU16(18, static_cast<uint16_t>(-1));
    struct Stage {
        uint32_t step;
        uint32_t flags;
    };
    // Steps are in ticks, 256 to a day: 1792 is a week and 128256 is 501 days. The fourth run, at
    // 1000 + 1792 + 1792 + 70966 = 75550, is the one that clears the flag, well after the 40000
    // asked for.
    const Stage stages[] = {{1792, TSF_BAD_HARVEST},
                            {1792, TSF_BAD_HARVEST},
                            {70966, TSF_BAD_HARVEST},
                            {1792, 0},
                            {1792, 0},
                            {128256, 0}};
    for (uint32_t s = 0; s < 6; ++s) {
        SCOPED_TRACE(s);
        const uint32_t due = g_EventQueue.m_records[index].m_due;
        ASSERT_TRUE(Runs(index));
        EXPECT_EQ(g_EventQueue.m_records[index].m_due, due + stages[s].step);
        EXPECT_EQ(m_town->m_stateFlags & (TSF_BAD_HARVEST | TSF_GOOD_HARVEST), stages[s].flags);
    }
    // The repeat takes the other crop once, then the record ends.
    EXPECT_EQ(g_EventQueue.m_records[index].U16(18), 0);
    ASSERT_TRUE(Runs(index));
    EXPECT_EQ(m_town->m_stateFlags & (TSF_BAD_HARVEST | TSF_GOOD_HARVEST), uint32_t{TSF_GOOD_HARVEST});
    for (int s = 1; s < 5; ++s)
        ASSERT_TRUE(Runs(index));
    // The sixth run, which scheduled the repeat in the first pass, now drops the record.
    EXPECT_FALSE(Runs(index));
    // A town out of range ends a record at once.
    const uint16_t bad = Add(g_EventQueue.m_records[index].m_due, EREIGNIS_MISSERNTE);
    // Towns run from 0 to 19, so 20 is the first number out of range.
    g_EventQueue.m_records[bad].SetU16(16, 20);
    EXPECT_FALSE(Runs(bad));
}

TEST_F(TownEventTest, APlagueAmongThreeBeggarsAddsFour) {
    m_town->m_citizens[2] = 100;
    m_town->m_citizens[3] = 3;
    for (CBusiness& business : m_town->m_businesses)
        business.m_workers = 10;
    EXPECT_TRUE(Runs(Plague(1000)));
    // Four people move from one class to the other: 3 + 4 = 7 beggars and 100 - 4 = 96 workers,
    // the sum staying at 103.
    EXPECT_EQ(m_town->m_citizens[3], 7);
    EXPECT_EQ(m_town->m_citizens[2], 96);  // the four dead were workers
    EXPECT_NE(m_town->m_stateFlags & TSF_PLAGUE, 0u);
}

TEST_F(TownEventTest, APlagueWhoseOfficesHaveNoOneToTakeEndsItsRun) {
    CKontor* office = g_World.FindKontor(m_host, kTown, true);
    ASSERT_NE(office, nullptr);
    const uint16_t business = g_World.AllocateBusiness();
    ASSERT_NE(business, kNone16);
    // The office's only business has a single worker, so the search through the offices finds
    // nobody. The run must still finish and take its number from the beggars: 100 / 4 + 4 = 29,
    // rounded to 28.
    g_World.GetBusiness(business)->m_workers = 1;  // never qualifies
    g_World.GetBusiness(business)->m_next = kNone16;
    office->m_firstBusiness = business;
    m_town->m_citizens[2] = 2;
    m_town->m_citizens[3] = 50;
    m_town->m_population = 20000;  // 100 sick
    const uint16_t index = Plague(1000);
    EXPECT_TRUE(Runs(index));
    EXPECT_EQ(m_town->m_citizens[3], 50 - 28);  // (100 / 4 + 4) rounded to 28, from the beggars
    EXPECT_EQ(g_EventQueue.m_records[index].U16(16), 28);
    // The plague ends once its end tick has passed.
    g_EventQueue.m_records[index].SetU32(12, g_EventQueue.m_records[index].m_due);
    EXPECT_FALSE(Runs(index));
    EXPECT_EQ(m_town->m_stateFlags & TSF_PLAGUE, 0u);
}

TEST_F(TownEventTest, AFireAmongWellsStopsSpreadingAndEndsWhenBurntOut) {
    // The only other lots are wells, and a fire does not spread to wells. With nothing left to
    // catch fire, the planned size of 6 is cut to the 1 lot burnt, so the fire can end.
    Lot(m_town->m_publicList, 1, BT_WELL, 10, 11);
    Lot(m_town->m_publicList, 2, BT_WELL, 11, 10);
    Lot(m_town->m_fireList, 3, BT_HALF_TIMBERED_HOUSE, 10, 10, 1);
    const uint16_t index = Add(1024, EREIGNIS_FEUERINDERSTADT);  // a spreading tick
    EventRecord& record = g_EventQueue.m_records[index];
    record.SetU16(12, 1);
    record.SetU16(14, 6);
    record.SetU8(16, 10);
    record.SetU8(17, 10);
    record.SetU8(18, kTown);
    EXPECT_TRUE(Runs(index));
    EXPECT_EQ(g_EventQueue.m_records[index].U16(14), 1);  // size := lots burnt
    EXPECT_NE(m_town->m_stateFlags & TSF_FIRE, 0u);
    EXPECT_EQ(m_town->m_lots[3].remaining, 0);
    // A lot whose remaining work is 0 lasts until the next run: the first run took it from 1 to 0,
    // and this one unlinks it and marks its type 255.
    EXPECT_FALSE(Runs(index));  // the last lot burns down and the list is empty
    EXPECT_EQ(m_town->m_fireList, kNone16);
    EXPECT_EQ(m_town->m_lots[3].type, 255);
    EXPECT_EQ(List(m_town->m_publicList), (std::vector<uint16_t>{2, 1}));
    EXPECT_EQ(m_town->m_stateFlags & TSF_FIRE, 0u);
}

TEST_F(TownEventTest, AFireSpreadsToTheNearestLotThatIsNoWell) {
    // Seen from the fire at (10, 10), the well at (10, 11) is nearest but is passed over, so lot 3
    // at (12, 12) burns before lot 1 at (20, 20).
    Lot(m_town->m_publicList, 1, BT_HALF_TIMBERED_HOUSE, 20, 20);
    Lot(m_town->m_publicList, 2, BT_WELL, 10, 11);
    Lot(m_town->m_publicList, 3, BT_HALF_TIMBERED_HOUSE, 12, 12);
    const uint16_t index = Add(1024, EREIGNIS_FEUERINDERSTADT);
    EventRecord& record = g_EventQueue.m_records[index];
    record.SetU16(14, 6);
    record.SetU8(16, 10);
    record.SetU8(17, 10);
    record.SetU8(18, kTown);
    EXPECT_TRUE(Runs(index));
    EXPECT_EQ(List(m_town->m_fireList), std::vector<uint16_t>{3});
    EXPECT_EQ(List(m_town->m_publicList), (std::vector<uint16_t>{2, 1}));
    // The record's position moves to the lot that caught fire, here row 12.
    EXPECT_EQ(g_EventQueue.m_records[index].U8(16), 12);
    EXPECT_EQ(g_EventQueue.m_records[index].U16(12), 1);
}

TEST_F(TownEventTest, ASiegeFireInABurningTownLeavesItsLotToTheTownFire) {
    Lot(m_town->m_publicList, 4, BT_HALF_TIMBERED_HOUSE, 7, 8);
    // With the town already on fire, the siege record only hands lot 4 to the burning list and
    // ends on its first run, so that the lot isn't burnt down by two records.
    m_town->m_stateFlags |= TSF_FIRE;
    const uint16_t index = Add(1000, EREIGNIS_BELAGERUNGSFEUER);
    g_EventQueue.m_records[index].SetU16(8, 4);
    g_EventQueue.m_records[index].SetU8(16, kTown);
    g_EventQueue.m_records[index].SetU8(17, 1);
    EXPECT_FALSE(Runs(index));
    EXPECT_EQ(List(m_town->m_fireList), std::vector<uint16_t>{4});
    EXPECT_EQ(m_town->m_publicList, kNone16);
}

TEST_F(TownEventTest, ABurntGateTowerStaysAWallPart) {
    Lot(m_town->m_wallList, 6, BT_GATE_TOWER, 4, 5);
    const uint16_t index = TowerFire(1000);
    int runs = 0;
    // The first run takes 51 off the 100 and later runs take 1 each, so the record is kept 50
    // times and dropped on the 51st run. The limit of 100 stops the loop if the fire never ends.
    while (Runs(index))
        ASSERT_LT(++runs, 100);
    EXPECT_EQ(runs, 50);  // 100, 49, 48 .. 1, 0
    EXPECT_EQ(m_town->m_lots[6].type, BT_TOWN_WALL);
    EXPECT_EQ(List(m_town->m_wallList), std::vector<uint16_t>{6});
    EXPECT_EQ(m_town->m_fireList, kNone16);
}

TEST_F(TownEventTest, ATowerFireCountsDownByTheWorkLeft) {
    struct Case {
        uint8_t type;
        uint8_t remaining;
        int16_t countdown;  // after the first run
    };
    const Case cases[] = {
        {BT_PORT_TOWER, 100, 24},  // 100 - 100 x 50 / 200 = 75, then 51 less
        {BT_PORT_TOWER, 0, 49},
        {200, 90, 49},  // a type with no construction work: no reduction
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type) * 1000 + c.remaining);
        // Each case uses lot 6 again, and the case before left it in the fire list. Without
        // resetting both heads the lot would stand in two lists at once.
        g_EventQueue.Clear();
        m_town->m_wallList = kNone16;
        m_town->m_fireList = kNone16;
        Lot(m_town->m_wallList, 6, c.type, 4, 5, c.remaining);
        const uint16_t index = TowerFire(1000);
        EXPECT_TRUE(Runs(index));
        // Read as signed, since the countdown is a signed value kept in an unsigned field.
        EXPECT_EQ(static_cast<int16_t>(g_EventQueue.m_records[index].U16(10)), c.countdown);
        EXPECT_EQ(List(m_town->m_fireList), std::vector<uint16_t>{6});
    }
}

TEST_F(TownEventTest, ShipyardQualityRisesAtItsThresholds) {
    struct Case {
        int type;
        int8_t level;
        uint32_t totalWork;
        int8_t after;
    };
    // A threshold must be exceeded, not just reached: 280000 leaves level 0 and 280001 raises it.
    // Level 3 is the top, however much work is done.
    const Case cases[] = {
        {0, 0, 280000, 0}, {0, 0, 280001, 1}, {1, 1, 1680001, 2}, {3, 2, 3360001, 3}, {3, 3, 90000000, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.totalWork);
        TownShipyard& yard = g_Towns[2].m_shipyard;
        yard.qualityLevels[c.type] = c.level;
        // The total is split so that the threshold is passed only if the week's 5 is added before
        // the comparison: 279996 alone would not raise level 0.
        yard.totalWork = c.totalWork - 5;
        yard.weekWork = 5;
        yard.experience = 26.0f;
        g_EventQueue.Clear();
        Runs(Add(1000, EREIGNIS_WERFTQUALITAET));
        EXPECT_EQ(yard.qualityLevels[c.type], c.after);
        // Cleared once added to the total, or the next weekly run would count the same work again.
        EXPECT_EQ(yard.weekWork, 0u);
        // Experience fades by a fixed factor each week, here from 26 to about 25. The comparison
        // is exact, so the handler must do the same single float multiplication.
        EXPECT_EQ(yard.experience, 26.0f * 0.96153843f);
    }
}

}  // namespace
