// The yearly town logic and the town actions: towns examined one after another, the action of a
// dominant town, its end, and the confiscation on the fourth day of a blockade.
#include <vector>

#include "EventFixture.h"
#include "common/CommandTypes.h"
#include "common/GameTime.h"
#include "session/CommandTable.h"
#include "world/Kontor.h"
#include "world/MessageList.h"
#include "world/Town.h"
#include "world/Trader.h"

namespace {

constexpr uint8_t kTown = 4;
constexpr uint16_t kStartDay = 60;

class TownActionTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        m_session.m_role = 0;
        LinkSession(&m_session, &m_events);
        g_World.SetDate(kStartDay, 1300);
        for (int t = 0; t <= kTownCount; ++t)
            g_World.AddTrader(static_cast<uint8_t>(t % kTownCount), t < kTownCount ? 1 : 0, 0, 0);
    }
    // The town logic's record as next year's command makes it.
    uint16_t ScheduleLogic(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) {
        const uint16_t next = g_EventQueue.m_freeHead;
        GameCommand cmd(CMD_SCHEDULE_TOWN_LOGIC, w0, w1, w2, w3);
        EXPECT_TRUE(ExecuteCommand(cmd).IsDone());
        return next;
    }
    // A town action against kTown of the kind, its earliest end at the given tick.
    uint16_t AddAction(uint8_t kind, uint32_t earliest, uint8_t endurance, uint8_t blockadeDay) {
        const uint16_t i = Add(g_World.GetTick(), EREIGNIS_AKTIONDERSTADT);
        EventRecord& r = g_EventQueue.m_records[i];
        r.SetU32(8, earliest + 11776);
        r.SetU32(12, earliest);
        r.SetU8(16, kind);
        r.SetU8(17, kTown);
        r.SetU16(18, kind == 1 ? 33 : 0xFFFF);
        r.SetU8(20, endurance);
        r.SetU8(21, blockadeDay);
        r.SetU8(22, 255);
        return i;
    }
    RecordingSession m_events;
};

// With no town dominating anything, every place of the order list gets its turn, 20 to 27
// days apart; then the record asks for the next year and is freed.
TEST_F(TownActionTest, AYearWithoutDominantTownsExaminesEveryPlaceAndAsksForTheNext) {
    const uint16_t index = ScheduleLogic(0x0101, 0x0202, 0x0303, 0x0404);
    std::vector<uint8_t> order;
    for (int i = 0; i < 8; ++i)
        order.push_back(g_EventQueue.m_records[index].U8(8 + i));
    int turns = 0;
    uint32_t result = 1;
    for (; result != 0 && turns < 20; ++turns) {
        const uint32_t due = g_EventQueue.m_records[index].m_due;
        result = HandleTownLogic(g_EventQueue, index, due);
        if (result != 0) {
            const uint32_t days = (g_EventQueue.m_records[index].m_due - due) / kTicksPerDay;
            EXPECT_GE(days, 20u);
            EXPECT_LE(days, 27u);
        }
    }
    EXPECT_EQ(turns, 9);
    ASSERT_EQ(m_events.posted.size(), 1u);
    EXPECT_EQ(m_events.posted[0].type, CMD_SCHEDULE_TOWN_LOGIC);
    for (int i = 0; i < 8; ++i)
        EXPECT_LT(order[i], kTownCount);
    EXPECT_EQ(g_Towns[order[0]].m_council.m_surchargeGood, 255);
}

// Only the towns outside the league enter the list; with fewer than eight of them the other
// places hold 255 and are passed over.
TEST_F(TownActionTest, FewTownsOutsideTheLeague) {
    for (CTown& town : g_Towns)
        town.m_stateFlags |= TSF_LEAGUE;
    g_Towns[3].m_stateFlags = 0;
    g_Towns[11].m_stateFlags = 0;
    const uint16_t index = ScheduleLogic(0x0107, 0x0201, 0x0301, 0x0401);
    std::vector<uint8_t> towns;
    for (int i = 0; i < 8; ++i)
        if (g_EventQueue.m_records[index].U8(8 + i) != 255)
            towns.push_back(g_EventQueue.m_records[index].U8(8 + i));
    ASSERT_EQ(towns.size(), 2u);
    EXPECT_EQ(towns[0] + towns[1], 3 + 11);
    EXPECT_EQ(HandleTownLogic(g_EventQueue, index, g_EventQueue.m_records[index].m_due), 1u);
    EXPECT_EQ(HandleTownLogic(g_EventQueue, index, g_EventQueue.m_records[index].m_due), 1u);
    EXPECT_TRUE(m_events.posted.empty());
    EXPECT_EQ(HandleTownLogic(g_EventQueue, index, g_EventQueue.m_records[index].m_due), 0u);
    EXPECT_EQ(m_events.posted.size(), 1u);
}

// A town that makes more than a twentieth of the league's meat and whose outflow is above a
// twentieth of the demand gets its action and a diet; the two next places wait a year.
TEST_F(TownActionTest, ADominantTownGetsAnActionAndADiet) {
    const uint16_t index = ScheduleLogic(0x0101, 0x0202, 0x0303, 0x0404);
    CTown& town = g_Towns[g_EventQueue.m_records[index].U8(8)];
    for (CTown& t : g_Towns) {
        t.m_goods.m_producedToday[GOOD_MEAT] = 100;
        t.m_demandToday[GOOD_MEAT] = 100;
    }
    town.m_goods.m_producedToday[GOOD_MEAT] = 1000;
    town.m_averageOutflow[GOOD_MEAT] = 300;
    const uint32_t now = g_EventQueue.m_records[index].m_due;
    ASSERT_EQ(HandleTownLogic(g_EventQueue, index, now), 1u);
    EXPECT_EQ(town.m_council.m_surchargeGood, GOOD_MEAT);
    const EventRecord& logic = g_EventQueue.m_records[index];
    EXPECT_EQ(logic.U8(9), 255);
    EXPECT_EQ(logic.U8(10), 255);
    EXPECT_EQ(logic.U8(11) < kTownCount, true);
    int actions = 0, diets = 0;
    for (uint16_t i : g_EventQueue.Chain(g_EventQueue.m_head)) {
        const EventRecord& r = g_EventQueue.m_records[i];
        if (r.m_type == EREIGNIS_AKTIONDERSTADT) {
            ++actions;
            EXPECT_EQ(r.m_due, now + 256 + 1);
            EXPECT_EQ(r.U32(12), r.m_due + 5376);
            EXPECT_EQ(r.U32(8), r.m_due + 17152);
            EXPECT_EQ(r.U8(17), town.m_index);
            EXPECT_EQ(r.U8(20), 1 + 0 + 5);
        }
        if (r.m_type == EREIGNIS_HANSETAG) {
            ++diets;
            EXPECT_EQ(r.m_due, ((now >> 8) + 10) << 8);
            EXPECT_EQ(r.U8(kDietTownAt), town.m_index);
            EXPECT_EQ(r.U8(kDietGoodAt), GOOD_MEAT);
        }
    }
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(diets, 1);
}

// Unhappy citizens end the action at its earliest end, blockade or not; the surcharge goes.
TEST_F(TownActionTest, AnUnhappyTownEndsItsActionAtTheEarliestEnd) {
    CTown& town = g_Towns[kTown];
    town.m_stateFlags |= TSF_BLOCKADE_1;
    town.m_council.m_surchargeGood = GOOD_WINE;
    for (int c = 0; c < 3; ++c)
        town.m_satisfaction[c] = -9;
    const uint32_t now = g_World.GetTick();
    const uint16_t index = AddAction(0, now + 256, 20, 10);
    EXPECT_EQ(HandleTownAction(g_EventQueue, index, now), 1u);  // before the earliest end
    town.m_satisfaction[0] = -12;                               // the sum is -30
    EXPECT_EQ(HandleTownAction(g_EventQueue, index, now + 256), 0u);
    EXPECT_EQ(town.m_council.m_surchargeGood, 255);
}

// The held upkeep rate comes back at the end; the confiscation happens once, on the fourth
// day of blockade counting, and each owner who lost anything is told.
TEST_F(TownActionTest, TheConfiscationHappensOnceOnTheFourthBlockadeDay) {
    CTown& town = g_Towns[kTown];
    town.m_stateFlags |= TSF_BLOCKADE_2 | TSF_UPKEEP_RAISED;
    town.m_upkeepRate = 50;
    for (int c = 0; c < 3; ++c)
        town.m_satisfaction[c] = 10;
    CKontor* foreign = g_World.FindKontor(kTownCount, kTown, true);
    CKontor* local = g_World.FindKontor(kTown, kTown, true);
    ASSERT_NE(foreign, nullptr);
    ASSERT_NE(local, nullptr);
    foreign->m_goods.m_stock[GOOD_CLOTH] = 4000;
    foreign->m_goods.m_shipWeapons[2] = 3;
    local->m_goods.m_stock[GOOD_CLOTH] = 500;
    town.m_goods.m_stock[GOOD_CLOTH] = 0x7FFFFF00;
    const uint32_t start = g_World.GetTick();
    const uint16_t index = AddAction(1, start + 30 * 256, 60, 0);
    for (uint32_t day = 0; day < 20; ++day) {
        ASSERT_EQ(HandleTownAction(g_EventQueue, index, start + day * 256), 1u);
        if (day == 3) {
            EXPECT_EQ(foreign->m_goods.m_stock[GOOD_CLOTH], 4000) << "not before the fourth day";
        }
        if (day == 4) {
            EXPECT_EQ(foreign->m_goods.m_stock[GOOD_CLOTH], 0);
            EXPECT_EQ(foreign->m_goods.m_shipWeapons[2], 0);
            EXPECT_EQ(town.m_goods.m_stock[GOOD_CLOTH], 0x7FFFFFFF);  // kept at the limit
            EXPECT_EQ(town.m_goods.m_shipWeapons[2], 3);
            foreign->m_goods.m_stock[GOOD_CLOTH] = 4000;
        }
    }
    EXPECT_EQ(foreign->m_goods.m_stock[GOOD_CLOTH], 4000);
    EXPECT_EQ(local->m_goods.m_stock[GOOD_CLOTH], 500);
    int letters = 0;
    for (uint16_t i : g_Letters.Chain(g_World.GetTrader(kTownCount)->m_firstLetter))
        letters += g_Letters.GetLetter(i)->m_kind == kLetterPlundered;
    EXPECT_EQ(letters, 1);
    // Past its latest end the action stops and the upkeep rate is what it was.
    EXPECT_EQ(HandleTownAction(g_EventQueue, index, start + 30 * 256 + 11776), 0u);
    EXPECT_EQ(town.m_upkeepRate, 33);
    EXPECT_EQ(town.m_stateFlags & TSF_UPKEEP_RAISED, 0u);
}

}  // namespace
