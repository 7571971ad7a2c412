// The trade events: the pepper ship, the towns' delivery offers, a delivery order falling due
// and a traveller reaching his destination.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "EventFixture.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/GameTime.h"
#include "common/Goods.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "session/CommandTable.h"
#include "world/MessageList.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

// Drives trade events through the global event queue and checks what they do to stocks, money,
// reputation, letters and the queue itself. A test writes a record's fields at fixed byte offsets,
// or has a command create the record, then dispatches the queue at a chosen tick and looks whether
// the record is still listed. A record that stays has been given a new due tick; one that is gone
// has finished. Towns, traders, ships and letters are globals and SetUp runs once per test, so
// loops over cases reset or reread what the previous case changed.
constexpr uint32_t kNow = 0x100000;
// The index of the trader SetUp adds after one trader for each town, so it depends on that order
// and on the number of towns.
constexpr uint8_t kPlayer = 20;

// Keeps the commands the simulation posts.
struct PostedCommands : ISessionEvents {
    // Stores a copy, so a test can read the command after the dispatch that posted it has
    // returned.
    void PostFromSimulation(const GameCommand& cmd) override { posted.push_back(cmd); }
    std::vector<GameCommand> posted;
};

class TradeEventTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        for (int t = 0; t < kTownCount; ++t)
            g_World.AddTrader(static_cast<uint8_t>(t), 1, 0, 0);
        g_World.AddTrader(3, 0, 0, 0);
        g_World.m_tick = kNow;
        // Role 0 makes this machine plan the next pepper ship; tests that want the record to end
        // after landing switch to role 1.
        m_session.m_role = 0;
    }
    // Runs the record at the tick; whether it is kept.
    static bool RunsAt(uint16_t index, uint32_t now) {
        // Whether the record survived can only be seen after the dispatch, by searching the due
        // list for its index.
        g_EventQueue.Dispatch(now);
        for (uint16_t i : DueList())
            if (i == index)
                return true;
        return false;
    }
    static EventRecord& Record(uint16_t index) { return g_EventQueue.m_records[index]; }
    // Follows the trader's letter chain from its first letter. The pointers lead into g_Letters,
    // so read them before the letters are cleared.
    static std::vector<const CMessage*> Letters(uint8_t trader) {
        std::vector<const CMessage*> out;
        for (uint16_t at : g_Letters.Chain(g_World.GetTrader(trader)->m_firstLetter))
            out.push_back(g_Letters.GetLetter(at));
        return out;
    }
};

// --- the pepper ship ---

TEST_F(TradeEventTest, APepperShipForNoTownLandsInTownFourteen) {
    // Bytes 12 to 15 of the record hold the cargo and byte 16 the town. Both 20, the first number
    // past the last town, and 255 fall back to town 14, while a real town such as 7 is kept.
    struct Case {
        uint8_t town, lands;
    };
    for (const Case c : {Case{20, 14}, Case{255, 14}, Case{7, 7}}) {
        SCOPED_TRACE(int{c.town});
        const uint16_t index = Add(kNow, EREIGNIS_PFEFFER);
        Record(index).SetU32(12, 4000);
        Record(index).SetU8(16, c.town);
        m_session.m_role = 1;  // a client plans no next ship
        const int32_t spices = g_Towns[c.lands].m_goods.m_stock[GOOD_SPICES];
        const uint16_t ships = g_Towns[c.lands].m_shipCounter;
        EXPECT_FALSE(RunsAt(index, kNow));
        EXPECT_EQ(g_Towns[c.lands].m_goods.m_stock[GOOD_SPICES], spices + 4000);
        EXPECT_EQ(g_Towns[c.lands].m_shipCounter, ships + 1);
    }
}

// A posted amount may be any 32-bit number: the stock and the counter stop at their bounds.
TEST_F(TradeEventTest, AHugePepperCargoFillsTheStockToItsBound) {
    const uint16_t index = Add(kNow, EREIGNIS_PFEFFER);
    // Read as a signed number this cargo would be -1 and lower the stock. Only 10 more fit below
    // the limit, so the stock must end exactly on it.
    Record(index).SetU32(12, 0xFFFFFFFFu);
    Record(index).SetU8(16, 7);
    g_Towns[7].m_goods.m_stock[GOOD_SPICES] = kStockAmountLimit - 10;
    // The ship counter is already at its 16-bit maximum; one more ship must leave it there, not
    // wrap it to 0.
    g_Towns[7].m_shipCounter = 0xFFFF;
    m_session.m_role = 1;
    RunsAt(index, kNow);
    EXPECT_EQ(g_Towns[7].m_goods.m_stock[GOOD_SPICES], kStockAmountLimit);
    EXPECT_EQ(g_Towns[7].m_shipCounter, 0xFFFF);
}

TEST_F(TradeEventTest, TheHostPlansTheNextPepperShip) {
    for (int t = 0; t < kTownCount; ++t) {
        // Twenty towns wanting 100 a day make 2000, so 40 days need 80000. Their stocks of 1000
        // add up to 20000, which leaves 60000 for the next ship.
        g_Towns[t].m_demandToday[GOOD_SPICES] = 100;
        g_Towns[t].m_goods.m_stock[GOOD_SPICES] = 1000;
    }
    const uint16_t index = Add(kNow, EREIGNIS_PFEFFER);
    Record(index).SetU8(16, 14);  // brings nothing
    // A local game keeps the record for the next ship: 40 days of the league's wish for spices
    // less what its towns hold.
    ASSERT_TRUE(RunsAt(index, kNow));
    const EventRecord& next = Record(index);
    // The next ship comes 10 days of 256 ticks on, plus a spread of up to 1023 ticks, so only the
    // range can be checked.
    EXPECT_GE(next.m_due, kNow + 2560);
    EXPECT_LE(next.m_due, kNow + 2560 + 1023);
    EXPECT_EQ(next.U32(8), next.m_due);
    EXPECT_EQ(next.U32(12), 40u * 2000 - 20000);
    EXPECT_TRUE(next.U8(16) == 7 || next.U8(16) == 15 || next.U8(16) == 16 || next.U8(16) == 14);

    // A network game's host posts the next ship for every machine and frees the record.
    Record(index).SetU32(12, 4000);
    // The 4000 just written into the record land before the next cargo is worked out, raising the
    // towns' stocks from 20000 to 24000 and lowering the posted amount to 56000.
    PostedCommands sink;
    m_session.m_flags = kSessionNetwork;
    LinkSession(&m_session, &sink);
    EXPECT_FALSE(RunsAt(index, next.m_due));
    ASSERT_EQ(sink.posted.size(), 1u);
    EXPECT_EQ(CommandTypeOf(sink.posted[0]), CMD_SCHEDULE_PEPPER);
    EXPECT_EQ(sink.posted[0].p2, 40u * 2000 - 24000);
    // The sink is local to this test, so the session must not keep pointing at it afterwards.
    LinkSession(&m_session, nullptr);
}

// --- the towns' delivery offers ---

TEST_F(TradeEventTest, OnlyATownShortOfAnOfferGoodAsksForIt) {
    for (CTown& town : g_Towns) {
        for (int g = 0; g < kGoodsCount; ++g) {
            town.m_goods.m_stock[g] = 5000;
            // Every stock of 5000 lies below this threshold, yet that alone brings no offer: a
            // town asks only for a good that its mask names and that has run out completely.
            town.m_thresholds[g][0] = 30000;
        }
    }
    // Town 4 was short of grain and wine at the last run and still has none of either; town 6
    // was short of beer but has some again.
    g_World.m_shortageMasks[4] = 0x41;
    g_Towns[4].m_goods.m_stock[GOOD_GRAIN] = g_Towns[4].m_goods.m_stock[GOOD_WINE] = 0;
    // The low three bits of 0x13, 0x105 and 0x0B are 3, 5 and 3, the first three terms of the
    // price sum below.
    g_Towns[4].m_demandToday[GOOD_MEAT] = 0x13;
    g_Towns[4].m_demandToday[GOOD_GRAIN] = 0x0B;
    g_Towns[4].m_population = 0x105;
    g_World.m_shortageMasks[6] = 0x02;
    g_World.m_dayOfYear = 10;
    const uint16_t index = Add(kNow, EREIGNIS_STADTANGEBOTE);
    Record(index).SetU32(8, 4);  // the cursor starts at town 4
    Record(index).SetU32(12, 1);
    ASSERT_TRUE(RunsAt(index, kNow));

    const TownDeliveryOffer& entry = g_World.m_deliveryOffers[0];
    EXPECT_EQ(entry.m_town, 4);
    EXPECT_EQ(entry.m_good, GOOD_GRAIN);  // the first of its goods in the list
    // l = 3 + 5 + 3 + 0 + 180
    EXPECT_EQ(entry.m_price, static_cast<int32_t>(191.0 * 2000 * g_GoodBasePrice[GOOD_GRAIN] * 0.01));
    // One and a half times the threshold, in units of 2000: 45000 / 2000 gives 22, the rest being
    // dropped.
    EXPECT_EQ(entry.m_amount, 30000 * 3 / 2 / 2000);
    // Here 0x0B & 3 is 3 and (10 + 4) & 3 is 2, so the flag is expected to be clear.
    EXPECT_EQ(entry.m_flag, (0x0B & 3) < ((10 + 4) & 3));
    // (0 + 4) & 3 is 0, which leaves 9 days.
    EXPECT_EQ(entry.m_dueTick, kNow + (((0 + 4) & 3) + 0 + 9) * kTicksPerDay);
    for (int i = 1; i < CWorld::kDeliveryOfferCount; ++i)
        EXPECT_EQ(g_World.m_deliveryOffers[i].m_town, 255) << i;
    // The masks follow today's stocks; the next renewal is 7 to 10 days on.
    EXPECT_EQ(g_World.m_shortageMasks[4], 0x41);
    EXPECT_EQ(g_World.m_shortageMasks[6], 0);
    EXPECT_EQ(Record(index).U32(8), 4u);  // 23 steps of 1 come round
    // The last two bits of town 0's population add 0 to 3 days to the fixed seven.
    EXPECT_EQ(Record(index).m_due, kNow + 1792 + (g_Towns[0].m_population & 3) * kTicksPerDay);
}

// --- a delivery order ---

TEST_F(TradeEventTest, ADeliveryOrderSettlesByWhatWasDelivered) {
    struct Case {
        const char* what;
        bool binding;
        uint16_t units, missing, reward;
        int32_t reputation;  // change
        int64_t paid;
        uint8_t letter;  // 0 none
    };
    // Without a binding order reputation rises with the share delivered: 61 for everything, 30 for
    // half, nothing for none. A binding order pays units times reward, 4 * 100 = 400, only when
    // nothing is missing; otherwise it costs 66 reputation. In the last row 60000 * 60000 exceeds
    // 32 bits, so the money stops at INT32_MAX, which is 1000 more than the change because the
    // trader starts with 1000.
    const Case cases[] = {
        {"half delivered, not binding", false, 4, 2, 100, 30, 0, 0},
        {"nothing delivered, not binding", false, 4, 4, 100, 0, 0, 0},
        {"missing, binding", true, 4, 1, 100, -66, 0, 91},
        {"all delivered, not binding", false, 4, 0, 100, 61, 0, 0},
        {"all delivered, binding", true, 4, 0, 100, 61, 400, 90},
        {"a reward beyond 32 bits", true, 60000, 0, 60000, 61, INT32_MAX - 1000, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTrader& trader = *g_World.GetTrader(kPlayer);
        trader.m_reputation = 100;
        trader.m_money = 1000;
        g_Letters.Clear();
        const uint16_t index = Add(kNow, EREIGNIS_LIEFERUNG);
        EventRecord& r = Record(index);
        r.SetU8(8, 3);
        r.SetU8(9, GOOD_BEER);
        r.SetU16(16, c.missing);
        r.SetU16(18, c.units);
        r.SetU16(20, c.reward);
        r.SetU8(22, kPlayer);
        r.SetU8(23, c.binding);
        // The tavern's slot refers to the record by index. Settling must clear the slot although
        // the record lives on to bring the goods.
        g_Towns[3].m_tavern.deliveryOrders[1] = index;
        const int32_t beer = g_Towns[3].m_goods.m_stock[GOOD_BEER];
        ASSERT_TRUE(RunsAt(index, kNow));
        EXPECT_EQ(trader.m_reputation, 100 + c.reputation);
        EXPECT_EQ(trader.m_money, 1000 + c.paid);
        const std::vector<const CMessage*> letters = Letters(kPlayer);
        EXPECT_EQ(letters.empty() ? 0 : letters[0]->m_kind, c.letter);
        EXPECT_EQ(g_Towns[3].m_tavern.deliveryOrders[1], kNone16);
        // With 255 in place of the trader the order counts as settled, so later runs only deliver
        // goods.
        EXPECT_EQ(Record(index).U8(22), 255);
        // The goods reach the market a barrel a day, once per unit ordered.
        EXPECT_EQ(g_Towns[3].m_goods.m_stock[GOOD_BEER], beer + 200);
        EXPECT_EQ(Record(index).m_due, kNow + kTicksPerDay);
        // The record is still queued for the following day and would otherwise be left over in the
        // next case.
        g_EventQueue.Clear();
    }
}

// Starts from a settled order, trader 255, with two units: the first run delivers one and keeps
// the record, the second delivers the last and frees it.
TEST_F(TradeEventTest, ADeliveryOrderEndsAfterItsLastUnit) {
    const uint16_t index = Add(kNow, EREIGNIS_LIEFERUNG);
    Record(index).SetU8(8, 3);
    Record(index).SetU8(9, GOOD_TIMBER);
    Record(index).SetU16(18, 2);
    Record(index).SetU8(22, 255);
    const int32_t timber = g_Towns[3].m_goods.m_stock[GOOD_TIMBER];
    EXPECT_TRUE(RunsAt(index, kNow));
    EXPECT_FALSE(RunsAt(index, kNow + kTicksPerDay));
    EXPECT_EQ(g_Towns[3].m_goods.m_stock[GOOD_TIMBER], timber + 2 * 2000);
}

// --- a traveller ---

class TravellerTest : public TradeEventTest {
protected:
    static constexpr uint8_t kDestination = 9;
    static constexpr uint32_t kDeadline = kNow + 1000;

    // Returns the index that CreateShip writes into i. State 0 means lying idle, so a traveller on
    // board can leave at once if the town is his destination.
    uint16_t ShipIn(uint8_t town, uint8_t owner = kPlayer) {
        uint16_t i = kNone16;
        CShip* s = g_Fleet.CreateShip(i, town, NEW_SHIP_IN_PORT);
        EXPECT_NE(s, nullptr);
        s->m_owner = owner;
        s->m_state = 0;
        return i;
    }
    // Due tick and deadline are separate: the first says when the record runs, the second, in
    // bytes 16 to 19, decides the fare. The 77 in byte 10 only has to come back in the letter.
    static uint16_t Traveller(uint16_t ship, uint32_t due, uint16_t fare = 500) {
        const uint16_t index = Add(due, EREIGNIS_REISENDER);
        EventRecord& r = Record(index);
        r.SetU16(8, ship);
        r.SetU8(10, 77);
        r.SetU8(11, kDestination);
        r.SetU16(12, fare);
        r.SetU32(16, kDeadline);
        return index;
    }
};

// Each begun day of delay costs a fifth of the fare. With 500 agreed, 255 ticks late still pays
// 4/5 = 400, 300 ticks is into the second day and pays 300, 1023 pays 100, and from 1024, four
// full days, nothing is paid. The letter is sent even then, with outcome 2.
TEST_F(TravellerTest, TheFareFallsWithTheDelay) {
    struct Case {
        uint32_t late;
        uint8_t outcome;
        int32_t paid;
    };
    const Case cases[] = {
        {0, 0, 500}, {255, 1, 400}, {300, 1, 500 * 3 / 5}, {1023, 1, 500 / 5}, {1024, 2, 0}};
    const uint16_t ship = ShipIn(kDestination);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.late);
        g_Letters.Clear();
        CTrader& owner = *g_World.GetTrader(kPlayer);
        owner.m_money = 0;
        const uint32_t now = kDeadline + c.late;
        const uint16_t index = Traveller(ship, now);
        EXPECT_FALSE(RunsAt(index, now));
        EXPECT_EQ(owner.m_money, c.paid);
        const std::vector<const CMessage*> letters = Letters(kPlayer);
        ASSERT_EQ(letters.size(), 1u);
        EXPECT_EQ(letters[0]->m_kind, 24);
        EXPECT_EQ(letters[0]->m_payload[0], c.outcome);
        EXPECT_EQ(letters[0]->GetPayloadU16(2), c.paid);
        EXPECT_EQ(letters[0]->GetPayloadU16(4), 77);
        EXPECT_EQ(g_Fleet.m_ships[ship].m_travellerFlag, 0);
    }
}

// The ship has one mark for all its travellers, so it may be cleared only when no other record for
// that ship is left.
TEST_F(TravellerTest, TheFirstOfTwoTravellersLeavesTheMarkForTheSecond) {
    const uint16_t ship = ShipIn(kDestination);
    const uint16_t first = Traveller(ship, kNow);
    const uint16_t second = Traveller(ship, kNow + 10);
    EXPECT_FALSE(RunsAt(first, kNow));
    EXPECT_EQ(g_Fleet.m_ships[ship].m_travellerFlag, 1);
    EXPECT_FALSE(RunsAt(second, kNow + 10));
    EXPECT_EQ(g_Fleet.m_ships[ship].m_travellerFlag, 0);
}

TEST_F(TravellerTest, ATravellerWaitsUntilTheShipLiesAtItsDestination) {
    const uint16_t ship = ShipIn(2);
    const uint16_t index = Traveller(ship, kNow);
    EXPECT_TRUE(RunsAt(index, kNow));  // another town before the deadline: a day on
    EXPECT_EQ(Record(index).m_due, kNow + kTicksPerDay);
    g_Fleet.m_ships[ship].m_currentTown = kDestination;
    g_Fleet.m_ships[ship].m_state = 3;  // entering the harbour
    g_Fleet.m_ships[ship].m_stateTimer = 60;
    EXPECT_TRUE(RunsAt(index, kNow + kTicksPerDay));
    // The town is now right but the ship is still entering, so the record retries after four ticks
    // instead of a whole day.
    EXPECT_EQ(Record(index).m_due, kNow + kTicksPerDay + 4);
}

// A traveller taken from the tavern by command is paid by the deadline the tavern offered.
TEST_F(TravellerTest, ATravellerTakenByCommandKeepsTheTavernsDeadline) {
    const uint16_t ship = ShipIn(2);
    TownTavern& tavern = g_Towns[2].m_tavern;
    tavern.traveller = 255;
    tavern.travellerFare = 700;
    tavern.travellerDeadline = kDeadline;
    tavern.travellerDestination = kDestination;
    // The first parameter packs the ship into the low 16 bits and the fare above it; the third
    // holds the tavern's town in the low byte and the destination in the next.
    GameCommand take(CMD_TAKE_TRAVELLER, ship | (700u << 16), kDeadline, 2u | (kDestination << 8), 0);
    ASSERT_TRUE(ExecuteCommand(take).IsDone());
    // The test gets no index back from the command, so it finds the new record by its type.
    uint16_t index = kNone16;
    for (uint16_t i : DueList())
        if (Record(i).m_type == EREIGNIS_REISENDER)
            index = i;
    ASSERT_NE(index, kNone16);
    EXPECT_EQ(Record(index).U32(16), kDeadline);
    g_Fleet.m_ships[ship].m_currentTown = kDestination;
    const int32_t money = g_World.GetTrader(kPlayer)->m_money;
    // Arriving exactly on the deadline is not late, so the full 700 is due.
    EXPECT_FALSE(RunsAt(index, kDeadline));
    EXPECT_EQ(g_World.GetTrader(kPlayer)->m_money, money + 700);
}

// A pirate's or a town's ship pays nobody.
TEST_F(TravellerTest, AShipOfNoTraderPaysNobody) {
    const uint16_t ship = ShipIn(kDestination, 255);
    const uint16_t index = Traveller(ship, kNow);
    const int32_t money = g_World.GetTrader(kPlayer)->m_money;
    // The record ends and the ship's mark is cleared as usual; only the payment is left out.
    EXPECT_FALSE(RunsAt(index, kNow));
    EXPECT_EQ(g_World.GetTrader(kPlayer)->m_money, money);
    EXPECT_EQ(g_Fleet.m_ships[ship].m_travellerFlag, 0);
}

}  // namespace
