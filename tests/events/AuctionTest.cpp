// The guilds' ship auctions: opening prices and bid steps, entering a ship, the states from the
// guild's new ship to the closing, computer bidders and followers, the lists the guild window
// reads, and the year's planning.
#include <algorithm>
#include <memory>

#include "EventFixture.h"
#include "common/CommandTypes.h"
#include "common/GameSettings.h"
#include "common/GameTime.h"
#include "common/Random.h"
#include "common/Views.h"
#include "fleet/ControlEvent.h"
#include "fleet/Fleet.h"
#include "session/CommandTable.h"
#include "world/MessageList.h"
#include "world/Town.h"
#include "world/TownNames.h"

namespace {

constexpr uint8_t kTown = 4;
constexpr uint8_t kOtherTown = 9;
constexpr uint8_t kBidder = 20;  // a computer trader at home in kTown
constexpr uint8_t kPlayer = 21;  // a human trader, added where a test needs one
constexpr uint16_t kYear = 1300;

// Stands in for the guild window and writes each call down as a string, so that one comparison
// covers the order of begin, sales and end as well as the buyer, ship and price of each sale.
struct GuildWindow : IGuildParchmentView {
    std::vector<std::string> calls;
    void BeginAuction() override { calls.push_back("begin"); }
    void AddAuctionBid(uint8_t bidder, uint16_t ship, uint32_t price) override {
        calls.push_back("sold " + std::to_string(bidder) + " " + std::to_string(ship) + " " +
                        std::to_string(price));
    }
    void EndAuction(uint8_t town) override { calls.push_back("end " + std::to_string(town)); }
};

struct GameScreen : IGameScreenView {
    std::vector<std::string> messages;
    void ShowMessage(const char* text) override { messages.emplace_back(text); }
};

// Fixture for auctions: one computer trader with money and a wish for ships, a session with role 0
// and a recording guild window. An auction is a queue record that moves through its states by
// rescheduling itself, so tests either plant a record in the state they need or enter a ship
// through StartShipAuction, then run the clock.
class AuctionTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        m_session.m_role = 0;
        LinkSession(&m_session, &m_events);
        // The game type is global and tests change it, so the settings are saved here and restored
        // in TearDown.
        m_settings = g_GameSettings;
        g_GameSettings.m_gameType = GameSettings::kSinglePlayer;
        AddTownMerchants();
        g_World.AddTrader(kTown, 1, 0, 0);
        CTrader& bidder = Trader(kBidder);
        bidder.m_fleetTarget = 1;  // wants ships: bids above a ship's value
        bidder.m_money = 500000;
        SetNow(DayTick(100));
        Views().guildParchment = &m_window;
    }
    void TearDown() override {
        // The views hold the address of a member of this fixture; it must be dropped before the
        // fixture is destroyed.
        ResetViews();
        g_GameSettings = m_settings;
        EventTest::TearDown();
    }

    static CTrader& Trader(uint8_t index) { return *g_World.GetTrader(index); }
    static uint32_t DayTick(uint32_t day) { return (kYear * kDaysPerYear + day) * kTicksPerDay; }
    static uint32_t Now() { return g_World.GetTick(); }
    // Runs every tick up to the given one.
    static void RunUntil(uint32_t tick) {
        // Stepping matters: events put their next step a tick or a few later, and each should run
        // at its own tick. The current tick itself is not dispatched, so a record meant for this
        // loop is planted at Now() + 1 or later.
        while (Now() < tick) {
            SetNow(Now() + 1);
            g_EventQueue.Dispatch(Now());
        }
    }
    static EventRecord& Record(uint16_t index) { return g_EventQueue.m_records[index]; }
    static uint8_t State(uint16_t index) { return Record(index).U8(kAuctionStateAt); }
    static uint16_t AddPlayer() {
        const uint16_t t = g_World.AddTrader(kTown, 0, 0, 0);
        Trader(static_cast<uint8_t>(t)).m_money = 100000;
        return t;
    }

    // A ship lying in the town, owned by a guild member of it (no owner: 255).
    static uint16_t Ship(uint8_t owner, int shipClass = SHIP_SNAIKKA, int32_t loads = 18,
                         uint8_t town = kTown) {
        uint16_t index = kNone16;
        CShip* s = g_Fleet.CreateShip(index, town, NEW_SHIP_IN_PORT);
        EXPECT_NE(s, nullptr);
        s->m_class = static_cast<uint8_t>(shipClass);
        s->m_capacity = loads * 2000;
        s->m_maxHull = s->m_hull = loads * 2800;
        // An owner of 255 stays outside the chain of ships and the guild. Otherwise the ship goes
        // to the head of the owner's chain, whose old head must be stored in m_nextOfOwner before
        // m_firstShip is overwritten, or the earlier ships would be lost. The guild bit of the
        // town is set too, since StartShipAuction refuses a ship whose owner lacks it.
        if (owner < g_World.GetTraderCount()) {
            CTrader& t = Trader(owner);
            s->m_owner = owner;
            s->m_nextOfOwner = t.m_firstShip;
            t.m_firstShip = index;
            t.m_guildMask |= 1u << town;
        }
        return index;
    }
    // An auction record in the state, with its lots.
    static uint16_t Auction(uint32_t due, uint8_t state, std::vector<uint16_t> lots, uint8_t town = kTown) {
        const uint16_t i = Add(due, EREIGNIS_VERSTEIGERUNG);
        EventRecord& r = Record(i);
        // Each lot slot is two bytes wide; slots without a ship hold kNone16, and bidder 255 means
        // that nobody has bid.
        for (int slot = 0; slot < kAuctionLots; ++slot)
            r.SetU16(kAuctionLotAt + 2 * slot, slot < static_cast<int>(lots.size()) ? lots[slot] : kNone16);
        r.SetU8(kAuctionStateAt, state);
        r.SetU8(kAuctionTownAt, town);
        r.SetU8(kAuctionBidderAt, 255);
        return i;
    }
    static uint16_t Lot(uint16_t auction, int slot) { return Record(auction).U16(kAuctionLotAt + 2 * slot); }

    RecordingSession m_events;
    GuildWindow m_window;
    GameSettings m_settings;
};

// Half and zero hull lower the price but do not bring it to nothing: a snaikka of 18 loads opens
// at 5,900, 5,000 and 4,000. An index past the ship pool gives 0.
TEST_F(AuctionTest, OpeningPricesByTypeAtThreeHullStates) {
    struct Case {
        int shipClass, level;
        int32_t loads;
        int32_t prices[3];  // full hull, half, none
    };
    const Case cases[] = {
        {SHIP_SNAIKKA, 0, 18, {5900, 5000, 4000}}, {SHIP_SNAIKKA, 0, 19, {6500, 5600, 4500}},
        {SHIP_SNAIKKA, 0, 23, {7000, 5800, 4500}}, {SHIP_SNAIKKA, 1, 20, {8800, 7800, 6700}},
        {SHIP_CRAYER, 0, 30, {9500, 7900, 6400}},  {SHIP_CRAYER, 0, 31, {9800, 8300, 6600}},
        {SHIP_COG, 0, 48, {13300, 10800, 8300}},   {SHIP_COG, 1, 45, {19200, 16900, 14500}},
        {SHIP_HOLK, 0, 58, {15500, 12400, 9400}},  {SHIP_HOLK, 0, 59, {15800, 12700, 9600}},
        {SHIP_HOLK, 2, 60, {29600, 26400, 23300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "class " << c.shipClass << " level " << c.level << " loads " << c.loads);
        const uint16_t s = Ship(255, c.shipClass, c.loads);
        CShip& ship = g_Fleet.m_ships[s];
        ship.m_level = static_cast<uint8_t>(c.level);
        const int32_t hulls[3] = {ship.m_maxHull, ship.m_maxHull / 2, 0};
        for (int h = 0; h < 3; ++h) {
            ship.m_hull = hulls[h];
            EXPECT_EQ(CEventQueue::GetAuctionStartPrice(s), c.prices[h]) << "hull " << hulls[h];
        }
    }
    EXPECT_EQ(CEventQueue::GetAuctionStartPrice(g_Fleet.GetShipCapacity()), 0);
}

// A twenty-fifth of 4,999 is 199.96, step 200; of 20,000 it is 800, step 1,000; of 65,535 it is
// 2,621, step 2,800. At price 0 the step is still 100, so a bid moves the price even there.
TEST_F(AuctionTest, TheBidStepIsRaisedToAtLeastATwentyFifthOfThePrice) {
    struct Case {
        uint32_t price;
        uint16_t step;
    };
    for (const Case& c : {Case{0, 100}, Case{4999, 200}, Case{20000, 1000}, Case{65535, 2800}})
        EXPECT_EQ(AuctionBidStep(c.price), c.step) << c.price;
}

TEST_F(AuctionTest, OnlyAGuildMembersShipLyingInPortIsPutUp) {
    struct Case {
        const char* what;
        void (*spoil)(CShip& ship);
    };
    // Each entry breaks one condition of an otherwise acceptable ship, so a refusal can be traced
    // to that condition. The lambdas capture nothing and so convert to plain function pointers.
    const Case cases[] = {
        {"in a convoy", [](CShip& s) { s.m_convoy = 0; }},
        {"at sea", [](CShip& s) { s.m_currentTown = 255; }},
        {"leaving", [](CShip& s) { s.m_state = 4; }},
        {"not of the guild", [](CShip& s) { Trader(s.m_owner).m_guildMask = 0; }},
        {"no owner", [](CShip& s) { s.m_owner = 255; }},
        {"a free entry", [](CShip& s) { s.m_state = kShipStateFree; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint16_t s = Ship(kBidder);
        c.spoil(g_Fleet.m_ships[s]);
        // Read after spoiling, since two of the cases change the state themselves; the refusal
        // must leave it as it finds it.
        const uint16_t state = g_Fleet.m_ships[s].m_state;
        EXPECT_EQ(g_EventQueue.StartShipAuction(s), kNone16);
        EXPECT_EQ(g_Fleet.m_ships[s].m_state, state);
        EXPECT_TRUE(DueList().empty());
    }
    GameCommand cmd(CMD_START_SHIP_AUCTION, g_Fleet.GetShipCapacity() + 5);
    EXPECT_FALSE(ExecuteCommand(cmd).IsDone());
}

TEST_F(AuctionTest, ANewAuctionWaitsAMonthAndMoreForSixFreeDays) {
    SetNow(DayTick(100) + 6);  // now & 3 = 2
    const uint16_t s = Ship(kBidder);
    // The next record to be handed out is the head of the free list; it has to be read before the
    // command takes it.
    const uint16_t record = g_EventQueue.m_freeHead;
    GameCommand cmd(CMD_START_SHIP_AUCTION, s);
    ASSERT_TRUE(ExecuteCommand(cmd).IsDone());
    const EventRecord& r = Record(record);
    EXPECT_EQ(r.m_type, EREIGNIS_VERSTEIGERUNG);
    EXPECT_EQ(r.m_due, Now() + 1);
    EXPECT_EQ(State(record), AUCTION_WAITING);
    // While an auction waits, the price field holds its waiting time in ticks. Here that is 30
    // days plus now & 3 = 2 plus the low two bits of the ship's index; for ship 0 this makes 32
    // days.
    EXPECT_EQ(r.U16(kAuctionPriceAt), (2 + (s & 3) + 30) * kTicksPerDay);
    EXPECT_EQ(std::vector<uint16_t>({Lot(record, 0), Lot(record, 1), Lot(record, 2)}),
              (std::vector<uint16_t>{s, kNone16, kNone16}));
    EXPECT_EQ(r.U8(kAuctionTownAt), kTown);
    EXPECT_EQ(r.U8(kAuctionBidderAt), 255);
    EXPECT_EQ(g_Fleet.m_ships[s].m_state, kShipStateLaidUp);
    EXPECT_NE(g_Fleet.m_ships[s].m_changeFlags & SHIP_CHANGED_STATE, 0);
}

TEST_F(AuctionTest, BusyDaysPushTheNewAuctionOnButNeverPast255Days) {
    SetNow(DayTick(100));
    const uint16_t s = Ship(kBidder);  // a new auction would wait 30 + (s & 3) days
    const uint32_t first = 30 + (s & 3);
    // An auction in another town selling two days after the first free day keeps six days busy.
    Auction(Now() + (first + 2) * kTicksPerDay - 512, AUCTION_EVE, {}, kOtherTown);
    // One sold long ago marks nothing.
    Auction(Now() - 10 * kTicksPerDay, AUCTION_OPEN_LOT, {}, kOtherTown);
    const uint16_t record = g_EventQueue.m_freeHead;
    ASSERT_EQ(g_EventQueue.StartShipAuction(s), 0u);
    // The busy stretch reaches six days past a sale that lies two days after the first free day: 2
    // + 6 = 8 days are added.
    EXPECT_EQ(Record(record).U16(kAuctionPriceAt), (first + 8) * kTicksPerDay);

    // Every day to day 394 busy: the search ends at day 395, the wait is held at 255 days.
    g_EventQueue.Clear();
    for (uint32_t day = 0; day < 395; day += 6)
        Auction(Now() + day * kTicksPerDay, AUCTION_OPEN_LOT, {}, kOtherTown);
    const uint16_t s2 = Ship(kBidder);
    const uint16_t record2 = g_EventQueue.m_freeHead;
    ASSERT_EQ(g_EventQueue.StartShipAuction(s2), 0u);
    // 0xFF00 is 255 x 256 = 65,280 ticks, the largest number of whole days that fits the 16-bit
    // field; one day more would wrap round to 0.
    EXPECT_EQ(Record(record2).U16(kAuctionPriceAt), 0xFF00);
}

TEST_F(AuctionTest, AShipJoinsTheTownsAuctionHeldSoon) {
    SetNow(DayTick(100) + 40);
    // now | 255 is the last tick of day 100; 769 = 1 + 3 x 256 goes on to the first tick of day
    // 104.
    const uint32_t limit = (Now() | 255) + 769;  // the first tick of day 104
    const uint16_t tooSoon = Auction(limit - 1, AUCTION_EVE, {Ship(255)});
    const uint16_t elsewhere = Auction(limit + 10, AUCTION_EVE, {Ship(255)}, kOtherTown);
    const uint16_t full = Auction(limit + 20, AUCTION_EVE, {Ship(255), Ship(255), Ship(255)});
    const uint16_t open = Auction(limit + 30, AUCTION_EVE, {Ship(255)});
    const uint16_t later = Auction(limit + 40, AUCTION_EVE, {});
    const uint16_t s = Ship(kBidder);
    // The ship goes to the earliest auction of its own town that is not too soon and has a free
    // slot: slot 1 of the one at limit + 30, which already holds a ship.
    EXPECT_EQ(g_EventQueue.StartShipAuction(s), 1u);
    EXPECT_EQ(Lot(open, 1), s);
    for (uint16_t other : {tooSoon, elsewhere, later})
        EXPECT_EQ(Lot(other, 1), kNone16);
    EXPECT_NE(Lot(full, 2), s);
    EXPECT_EQ(g_Fleet.m_ships[s].m_state, kShipStateLaidUp);

    // Beyond 50 days no auction is joined: a new one opens.
    g_EventQueue.Clear();
    // One tick past the 50-day reach. The returned slot 0 belongs to a new record, since far keeps
    // its own first slot empty.
    const uint16_t far = Auction(Now() + 50 * kTicksPerDay + 1, AUCTION_EVE, {});
    EXPECT_EQ(g_EventQueue.StartShipAuction(Ship(kBidder)), 0u);
    EXPECT_EQ(Lot(far, 0), kNone16);
}

TEST_F(AuctionTest, AnAuctionStillWaitingIsJoinedInAHotSeatGameOnly) {
    for (uint8_t gameType : {GameSettings::kHotSeat, GameSettings::kSinglePlayer}) {
        SCOPED_TRACE(static_cast<int>(gameType));
        g_GameSettings.m_gameType = gameType;
        g_EventQueue.Clear();
        const uint16_t waiting = Auction(Now() + 1, AUCTION_WAITING, {Ship(255)});
        const uint16_t s = Ship(kBidder);
        const uint32_t slot = g_EventQueue.StartShipAuction(s);
        // In a hot-seat game the ship takes slot 1 behind the one already entered; in a
        // single-player game it gets slot 0 of a new auction.
        EXPECT_EQ(slot, gameType == GameSettings::kHotSeat ? 1u : 0u);
        EXPECT_EQ(Lot(waiting, 1) == s, gameType == GameSettings::kHotSeat);
    }
}

// A ship sold at the auction: the tick it changed hands.
struct Sale {
    uint32_t tick = 0;
    uint8_t owner = 255;
};

TEST_F(AuctionTest, AShipEnteredOnTheEveIsSoldTheNextDayAndOneEnteredWaitingWaitsForTheDay) {
    // Needed for the late ship to join an auction that is still waiting; in a single-player game
    // it would open a new one.
    g_GameSettings.m_gameType = GameSettings::kHotSeat;
    const uint16_t first = Ship(255);
    // Waiting two weeks: its eve is day 114, it sells on day 115.
    const uint16_t waiting = Auction(Now() + 1, AUCTION_WAITING, {first});
    Record(waiting).SetU16(kAuctionPriceAt, 14 * kTicksPerDay);
    const uint16_t late = Ship(kBidder);
    ASSERT_EQ(g_EventQueue.StartShipAuction(late), 1u);
    RunUntil(DayTick(116));
    EXPECT_EQ(Record(waiting).m_type, kEventTypeFree);
    // A sale stamps m_arrivalTick, so dividing by the ticks of a day compares the day of sale and
    // ignores the tick.
    for (uint16_t s : {first, late})
        EXPECT_EQ(g_Fleet.m_ships[s].m_arrivalTick / kTicksPerDay, DayTick(115) / kTicksPerDay) << s;

    // An auction on its eve of day 125 takes a ship four days before: sold on day 126.
    const uint16_t eve = Auction(DayTick(125), AUCTION_EVE, {Ship(255)});
    SetNow(DayTick(118));
    const uint16_t s = Ship(kBidder);
    const uint32_t sellerMoney = Trader(kBidder).m_money;
    ASSERT_EQ(g_EventQueue.StartShipAuction(s), 1u);
    RunUntil(DayTick(127));
    EXPECT_EQ(Record(eve).m_type, kEventTypeFree);
    EXPECT_EQ(g_Fleet.m_ships[s].m_arrivalTick / kTicksPerDay, DayTick(126) / kTicksPerDay);
    // The computer bought his own ship back: it paid the price and got nine tenths.
    EXPECT_EQ(g_Fleet.m_ships[s].m_owner, kBidder);
    // Price minus nine tenths leaves a loss of a tenth: at a price of 6,300 the trader would get
    // 5,670 back and be 630 poorer.
    EXPECT_LT(Trader(kBidder).m_money, sellerMoney);
}

// A town runs one auction at a time and keeps its record in m_auctionRecord. While that is taken,
// a second auction on its eve is put off to the first tick of the next day, again and again, until
// the first has closed and the field is free.
TEST_F(AuctionTest, TwoAuctionsOfATownRunOneAfterTheOther) {
    const uint16_t a = Auction(DayTick(101), AUCTION_EVE, {Ship(255), Ship(255)});
    const uint16_t b = Auction(DayTick(101) + 5, AUCTION_EVE, {Ship(255)});
    RunUntil(DayTick(101) + 10);
    EXPECT_EQ(g_Towns[kTown].m_auctionRecord, a);
    EXPECT_EQ(State(a), AUCTION_OPEN_LOT);
    EXPECT_EQ(State(b), AUCTION_EVE);
    // Auction b was due at tick 5 of day 101; finding a open, it moves to the start of day 102.
    EXPECT_EQ(Record(b).m_due, DayTick(102));
    // While a sells on day 102, b waits day by day; it opens on day 103 and sells on day 104.
    RunUntil(DayTick(103) + 10);
    EXPECT_EQ(Record(a).m_type, kEventTypeFree);
    EXPECT_EQ(g_Towns[kTown].m_auctionRecord, b);
    EXPECT_EQ(State(b), AUCTION_OPEN_LOT);
    RunUntil(DayTick(105));
    EXPECT_EQ(Record(b).m_type, kEventTypeFree);
    EXPECT_EQ(g_Towns[kTown].m_auctionRecord, kNone16);
    // The computer bidder takes every lot at the opening price of 5,900 and one step of 400.
    EXPECT_EQ(m_window.calls, (std::vector<std::string>{"begin", "sold 20 0 6300", "sold 20 1 6300", "end 4",
                                                        "begin", "sold 20 2 6300", "end 4"}));
}

// The trader asked is the tick modulo the number of traders: 2,120 mod 21 = 20. With 21 traders
// each gets a turn every 21 ticks, and the assertion on the count keeps the tick numbers of this
// test valid.
TEST_F(AuctionTest, OneTraderIsAskedATickAndTheHighestBidderNeverOutbidsHimself) {
    ASSERT_EQ(g_World.GetTraderCount(), 21);
    // Ticks from 2,100 on: trader 20's first turn is tick 2,120.
    SetNow(2099);
    const uint16_t a = Auction(2100, AUCTION_BIDDING, {Ship(255)});
    Record(a).SetU16(kAuctionPriceAt, 1000);
    Record(a).SetU16(kAuctionStepAt, 100);
    // Index 4 is one of the town merchants, not kBidder, so the computer trader is free to raise
    // the bid.
    Record(a).SetU8(kAuctionBidderAt, kTown);
    std::vector<uint32_t> bids;
    uint16_t price = 1000;
    while (State(a) < AUCTION_KNOCK_DOWN) {
        RunUntil(Now() + 1);
        if (Record(a).U16(kAuctionPriceAt) != price) {
            price = Record(a).U16(kAuctionPriceAt);
            bids.push_back(Now());
        }
    }
    EXPECT_EQ(bids, std::vector<uint32_t>{2120});
    EXPECT_EQ(Record(a).U8(kAuctionBidderAt), kBidder);
    // 17 rounds in each of the states 4, 5 and 6 after the bid; his turns at 2,141 and 2,162
    // gave nothing.
    EXPECT_EQ(Now(), 2120u + 3 * 17);
}

TEST_F(AuctionTest, ABidPastTheSixteenBitPriceIsNotTaken) {
    SetNow(2099);
    const uint16_t s = Ship(255, SHIP_HOLK, 60);
    const uint16_t a = Auction(2100, AUCTION_BIDDING, {s});
    // 65,400 + 200 = 65,600 is above 65,535. Stored in 16 bits it would wrap to 64, and the ship
    // would go for next to nothing.
    Record(a).SetU16(kAuctionPriceAt, 65400);
    Record(a).SetU16(kAuctionStepAt, 200);
    Record(a).SetU8(kAuctionBidderAt, kTown);
    // A follower who would pay more, and the computer bidder.
    const uint16_t f = Add(2100, EREIGNIS_CT_AUCTION_BID);
    Record(f).SetU32(kFollowLimitAt, 100000);
    Record(f).SetU16(kFollowAuctionAt, a);
    Record(f).SetU16(kFollowShipAt, s);
    Record(f).SetU8(kFollowBidderAt, kBidder);
    Record(f).SetU8(kFollowTownAt, kTown);
    RunUntil(2140);
    EXPECT_EQ(Record(a).U16(kAuctionPriceAt), 65400);
    EXPECT_EQ(Record(a).U8(kAuctionBidderAt), kTown);
    // The rounds run out: nobody bid, the ship goes back to port unsold.
    RunUntil(2400);
    EXPECT_EQ(Record(a).m_type, kEventTypeFree);
    EXPECT_EQ(g_Fleet.m_ships[s].m_owner, 255);
    EXPECT_EQ(g_Fleet.m_ships[s].m_state, kShipStateInPort);
    // The window is told of a sale to the town merchant even though the ship stays without an
    // owner. No begin comes before it, because the record started in the bidding state.
    EXPECT_EQ(m_window.calls.at(0), "sold 4 " + std::to_string(s) + " 65400");
}

TEST_F(AuctionTest, AFollowerBidsUpToItsLimitAndLeavesBelowIt) {
    const uint8_t player = static_cast<uint8_t>(AddPlayer());
    const uint16_t s = Ship(255);
    const uint16_t other = Ship(255);
    const auto auction = [&](uint8_t state) {
        // Due ten ticks ahead, so dispatching this tick and the next runs the follower and not the
        // auction itself.
        const uint16_t a = Auction(Now() + 10, state, {s});
        Record(a).SetU16(kAuctionPriceAt, 3000);
        Record(a).SetU16(kAuctionStepAt, 200);
        Record(a).SetU16(kAuctionRoundsAt, 9);
        return a;
    };
    const auto follow = [&](uint16_t a, uint32_t limit, uint16_t ship) {
        const uint16_t f = Add(Now(), EREIGNIS_CT_AUCTION_BID);
        Record(f).SetU32(kFollowLimitAt, limit);
        Record(f).SetU16(kFollowAuctionAt, a);
        Record(f).SetU16(kFollowShipAt, ship);
        Record(f).SetU8(kFollowBidderAt, player);
        Record(f).SetU8(kFollowTownAt, kTown);
        g_EventQueue.Dispatch(Now());
        return f;
    };
    const uint16_t first = auction(AUCTION_BIDDING);
    // The next bid would be 3,000 + 200 = 3,200, one above the limit, so the follower leaves and
    // its record is freed.
    const uint16_t gaveUp = follow(first, 3199, s);
    EXPECT_EQ(Record(gaveUp).m_type, kEventTypeFree);
    EXPECT_EQ(Record(first).U16(kAuctionPriceAt), 3000);
    const uint16_t waits = follow(first, 5000, other);  // another lot: looks again in 3 ticks
    EXPECT_EQ(Record(waits).m_due, Now() + 3);

    // State 5 is one step past the bidding state: a new bid takes the auction back and starts the
    // rounds afresh.
    const uint16_t a = auction(5);
    const uint16_t bids = follow(a, 5000, s);
    EXPECT_EQ(Record(a).U16(kAuctionPriceAt), 3200);
    EXPECT_EQ(Record(a).U8(kAuctionBidderAt), player);
    EXPECT_EQ(State(a), AUCTION_BIDDING);
    EXPECT_EQ(Record(a).U16(kAuctionRoundsAt), 0);
    EXPECT_EQ(Record(bids).m_type, EREIGNIS_CT_AUCTION_BID);
    EXPECT_EQ(Record(bids).m_due, Now() + 1);
    // The highest bidder does not raise his own bid.
    g_EventQueue.Dispatch(Now() + 1);
    EXPECT_EQ(Record(a).U16(kAuctionPriceAt), 3200);
    EXPECT_EQ(Record(bids).m_due, Now() + 2);
}

TEST_F(AuctionTest, AFollowerOfNoAuctionOrAPastOneIsDropped) {
    const uint16_t a = Auction(Now() + 10, AUCTION_OPEN_LOT, {Ship(255)});
    // Record indexes are handed out again after they are freed, so a follower's index may come to
    // name an event of another type; the type has to be checked before the bytes are read as an
    // auction.
    const uint16_t loan = Add(Now() + 10, EREIGNIS_KREDITE);
    struct Case {
        const char* what;
        uint32_t auction;
        uint8_t town, bidder;
        uint32_t due;  // of the follower, 0: kept, waiting for the auction's next tick
    };
    // The auction is due at Now() + 10 and the follower looks again one tick after it, at Now() +
    // 11.
    const Case cases[] = {
        {"an auction not yet bidding", a, kTown, kBidder, Now() + 11},
        {"another town", a, kOtherTown, kBidder, 0},
        {"no trader", a, kTown, 200, 0},
        {"a loan record", loan, kTown, kBidder, 0},
        {"past the capacity", 60000, kTown, kBidder, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint16_t f = Add(Now(), EREIGNIS_CT_AUCTION_BID);
        Record(f).SetU32(kFollowLimitAt, 100000);
        Record(f).SetU16(kFollowAuctionAt, static_cast<uint16_t>(c.auction));
        Record(f).SetU8(kFollowBidderAt, c.bidder);
        Record(f).SetU8(kFollowTownAt, c.town);
        g_EventQueue.Dispatch(Now());
        if (c.due) {
            EXPECT_EQ(Record(f).m_due, c.due);
        } else {
            EXPECT_EQ(Record(f).m_type, kEventTypeFree);
        }
    }
}

TEST_F(AuctionTest, TheGuildsNewShipIsBuiltWaitsAMonthAndIsSoldToAComputerBidder) {
    const uint32_t start = DayTick(101) + 40;
    const uint16_t a =
        Auction(start, AUCTION_GUILD_SHIP, {}, 20 + kTown);  // a town of 20 or more is made one
    RunUntil(start);
    const uint16_t s = Lot(a, 0);
    ASSERT_NE(s, kNone16);
    // (start & 0xFFFF) mod 20 names the town.
    const uint8_t town = static_cast<uint8_t>((start & 0xFFFF) % kTownCount);
    EXPECT_EQ(Record(a).U8(kAuctionTownAt), town);
    EXPECT_EQ(State(a), AUCTION_WAITING);
    EXPECT_EQ(Record(a).U16(kAuctionPriceAt), 30 * kTicksPerDay);
    const CShip& ship = g_Fleet.m_ships[s];
    EXPECT_EQ(ship.m_owner, 255);
    EXPECT_EQ(ship.m_nextOfOwner, kNone16);
    EXPECT_EQ(ship.m_state, kShipStateLaidUp);
    EXPECT_EQ(ship.m_currentTown, town);
    EXPECT_GE(ship.m_hull, ship.m_maxHull / 2);
    EXPECT_LT(ship.m_hull, ship.m_maxHull);
    EXPECT_NE(ship.m_name[0], 0);
    EXPECT_NE(ship.m_changeFlags & SHIP_CHANGED_OWNER, 0);

    // The bidder lives in that town; the eve is day 131, the sale day 132.
    Trader(kBidder).m_homeTown = town;
    const int32_t before = Trader(kBidder).m_money;
    RunUntil(DayTick(133));
    EXPECT_EQ(Record(a).m_type, kEventTypeFree);
    const CShip& sold = g_Fleet.m_ships[s];
    EXPECT_EQ(sold.m_owner, kBidder);
    EXPECT_EQ(sold.m_state, kShipStateInPort);
    EXPECT_EQ(Trader(kBidder).m_firstShip, s);
    // The test does not fix the hull, so the opening price is worked out from the ship instead of
    // being written down. With one bidder the sale ends a single step above it.
    const int32_t opening = CEventQueue::GetAuctionStartPrice(s);
    const int32_t price = opening + AuctionBidStep(static_cast<uint32_t>(opening));
    EXPECT_EQ(before - Trader(kBidder).m_money, price);
    EXPECT_EQ(m_window.calls,
              (std::vector<std::string>{"begin", "sold 20 " + std::to_string(s) + " " + std::to_string(price),
                                        "end " + std::to_string(town)}));
}

TEST_F(AuctionTest, AHumanSellerAndAHumanBuyerGetTheirLetters) {
    const uint8_t seller = static_cast<uint8_t>(AddPlayer());
    const uint8_t buyer = static_cast<uint8_t>(AddPlayer());
    Trader(kBidder).m_fleetTarget = 0;  // the computer bids nothing
    Trader(kBidder).m_firstNameIndex = 3;
    Trader(seller).m_firstNameIndex = 5;
    Trader(seller).m_familyNameIndex = 6;
    Trader(buyer).m_firstNameIndex = 7;
    Trader(buyer).m_familyNameIndex = 8;
    const uint16_t s = Ship(seller, SHIP_CRAYER, 32);
    g_Fleet.m_ships[s].m_nameIndex = 0x0123;
    const uint16_t a = Auction(Now() + 1, AUCTION_BIDDING, {s});
    Record(a).SetU16(kAuctionPriceAt, 9800);
    Record(a).SetU16(kAuctionStepAt, 200);
    Record(a).SetU8(kAuctionBidderAt, kTown);
    GameCommand bid(CMD_BID_AT_AUCTION, buyer, a, 10000);
    ASSERT_TRUE(ExecuteCommand(bid).IsDone());
    const int32_t sellerMoney = Trader(seller).m_money;
    const int32_t buyerMoney = Trader(buyer).m_money;
    // The 3 x 17 = 51 ticks that the bidding takes without a further bid, with two more to get
    // past the knock-down.
    RunUntil(Now() + 3 * 17 + 2);
    EXPECT_EQ(g_Fleet.m_ships[s].m_owner, buyer);
    // The seller receives nine tenths, 9,000 of 10,000; the 1,000 kept back is the last number in
    // his letter.
    EXPECT_EQ(Trader(seller).m_money, sellerMoney + 9000);
    EXPECT_EQ(Trader(buyer).m_money, buyerMoney - 10000);
    const auto letterOf = [](uint8_t trader) -> const CMessage* {
        for (uint16_t i : g_Letters.Chain(Trader(trader).m_firstLetter))
            return g_Letters.GetLetter(i);
        return nullptr;
    };
    const CMessage* toSeller = letterOf(seller);
    const CMessage* toBuyer = letterOf(buyer);
    ASSERT_NE(toSeller, nullptr);
    ASSERT_NE(toBuyer, nullptr);
    EXPECT_EQ(toSeller->m_kind, kLetterShipAuctioned);
    EXPECT_EQ(toSeller->m_subKind, kTown);
    // The buyer's first and family name, the ship's name, 9,000 and 1,000, each number low byte
    // first: 9,000 is 0x2328 and goes out as 40, 35.
    EXPECT_EQ(std::vector<uint8_t>(toSeller->m_payload, toSeller->m_payload + 8),
              (std::vector<uint8_t>{7, 8, 0x23, 0x01, 9000 & 255, 9000 >> 8, 1000 & 255, 1000 >> 8}));
    EXPECT_EQ(toBuyer->m_kind, kLetterShipBought);
    // Here the names stand the other way round from the seller's letter: the seller's family name
    // 6 comes before his first name 5.
    EXPECT_EQ(std::vector<uint8_t>(toBuyer->m_payload, toBuyer->m_payload + 8),
              (std::vector<uint8_t>{6, 5, 0x23, 0x01, SHIP_CRAYER, 0, 1000 & 255, 1000 >> 8}));
}

TEST_F(AuctionTest, ALotWhoseShipHasGoneIsDropped) {
    const uint16_t gone = Ship(255);
    const uint16_t kept = Ship(255);
    const uint16_t a = Auction(Now() + 1, AUCTION_BIDDING, {gone, kept});
    g_Fleet.RemoveShip(gone);
    // Byte offset 4 is the third slot, so the auction holds a removed ship, a good one and an
    // index past the pool. The good one has to move up to slot 0, and the opening price must be
    // its own.
    Record(a).SetU16(kAuctionLotAt + 4, 60000);  // no ship of the pool
    RunUntil(Now() + 1);
    EXPECT_EQ(State(a), AUCTION_BIDDING);
    EXPECT_EQ(std::vector<uint16_t>({Lot(a, 0), Lot(a, 1), Lot(a, 2)}),
              (std::vector<uint16_t>{kept, kNone16, kNone16}));
    EXPECT_EQ(Record(a).U16(kAuctionPriceAt), CEventQueue::GetAuctionStartPrice(kept));
}

TEST_F(AuctionTest, TheGuildWindowListsTheNextAuctionsAndTheLocalPlayersMarks) {
    const uint16_t player = AddPlayer();
    m_session.m_currentPlayer = player;
    const uint16_t cog = Ship(255, SHIP_COG, 45);
    const uint16_t snaikka = Ship(255);
    const uint16_t waiting = Auction(Now() + 1, AUCTION_WAITING, {snaikka});
    Record(waiting).SetU16(kAuctionPriceAt, 3000);
    const uint16_t eve = Auction(Now() + 2, AUCTION_EVE, {kNone16, cog, snaikka}, kOtherTown);
    Auction(Now() + 3, AUCTION_BIDDING, {cog});
    Auction(Now() + 4, AUCTION_OPEN_LOT, {cog});
    Auction(Now() + 5, AUCTION_EVE, {cog});
    std::vector<AuctionListEntry> list = g_EventQueue.ListShipAuctions();
    // Of five auctions three are listed: the waiting one is left out in a single-player game, and
    // so is the one already bidding. On its eve an auction begins a day after its due tick, with
    // an open lot at the due tick itself.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].record, eve);
    EXPECT_EQ(list[0].begin, static_cast<int32_t>(Now() + 2 + kTicksPerDay));
    EXPECT_EQ(list[0].town, kOtherTown);
    EXPECT_EQ(std::vector<uint16_t>(std::begin(list[0].ships), std::end(list[0].ships)),
              (std::vector<uint16_t>{kNone16, cog, snaikka}));
    EXPECT_EQ(std::vector<uint8_t>(std::begin(list[0].typeCounts), std::end(list[0].typeCounts)),
              (std::vector<uint8_t>{1, 0, 1, 0}));
    EXPECT_EQ(list[1].begin, static_cast<int32_t>(Now() + 4));
    // In a hot-seat game the auction still waiting is listed, with its waiting time.
    g_GameSettings.m_gameType = GameSettings::kHotSeat;
    list = g_EventQueue.ListShipAuctions();
    // Now four would qualify, so the list stops at three. Its order is that of the due ticks, not
    // of the beginnings: the waiting auction comes first although it begins almost 3,000 ticks
    // after the next one.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].record, waiting);
    EXPECT_EQ(list[0].begin, static_cast<int32_t>(Now() + 1 + kTicksPerDay + 3000));

    int32_t price = 0, begin = 0;
    // The snaikka is entered in two auctions; the answer comes from the waiting one, which is due
    // first.
    g_EventQueue.GetShipAuctionInfo(snaikka, &price, &begin);
    EXPECT_EQ(price, 5900);
    EXPECT_EQ(begin, static_cast<int32_t>(Now() + 1 + kTicksPerDay + 3000));
    g_EventQueue.GetShipAuctionInfo(Ship(255), &price, &begin);
    EXPECT_EQ(begin, -1);

    EXPECT_FALSE(g_EventQueue.HasLocalPlayerBid(eve));
    GameCommand mark(CMD_SET_AUCTION_INTEREST, player, eve, 1);
    ASSERT_TRUE(ExecuteCommand(mark).IsDone());
    EXPECT_TRUE(g_EventQueue.HasLocalPlayerBid(eve));
    EXPECT_FALSE(g_EventQueue.HasLocalPlayerBid(waiting));
    EXPECT_FALSE(g_EventQueue.HasLocalPlayerBid(g_EventQueue.GetCapacity()));
}

TEST_F(AuctionTest, OnTheEvePlayersWhoMarkedTheAuctionAreTold) {
    const uint16_t first = AddPlayer();
    const uint16_t second = AddPlayer();
    AddPlayer();  // marked nothing
    m_session.m_currentPlayer = second;
    GameScreen screen;
    Views().gameScreen = &screen;
    // At normal speed the message appears on the game screen; at fast speed each player who marked
    // the auction gets an interruption and the screen stays empty.
    for (uint32_t speed : {kSpeedNormal, kSpeedFast}) {
        SCOPED_TRACE(speed);
        m_session.m_speedMode = speed;
        screen.messages.clear();
        m_events.interruptions.clear();
        const uint16_t a = Auction(Now() + 1, AUCTION_EVE, {Ship(255)}, kOtherTown);
        for (uint16_t player : {first, second}) {
            GameCommand mark(CMD_SET_AUCTION_INTEREST, player, a, 1);
            ASSERT_TRUE(ExecuteCommand(mark).IsDone());
        }
        RunUntil(Now() + 1);
        ASSERT_EQ(State(a), AUCTION_OPEN_LOT);
        if (speed == kSpeedFast) {
            EXPECT_TRUE(screen.messages.empty());
            EXPECT_EQ(m_events.interruptions,
                      (std::vector<std::vector<uint32_t>>{{first, 0, 0, kOtherTown, 1, kOtherTown},
                                                          {second, 0, 0, kOtherTown, 1, kOtherTown}}));
        } else {
            // Only this machine's player sees the game screen's message.
            EXPECT_EQ(screen.messages,
                      std::vector<std::string>{"An auction begins in " +
                                               std::string(GetTownName(kOtherTown)) + " tomorrow."});
            EXPECT_TRUE(m_events.interruptions.empty());
        }
        g_EventQueue.Clear();
        // Clearing the queue alone could leave the town pointing at an auction that no longer
        // exists, and the next pass's auction would then be put off a day.
        g_Towns[kOtherTown].m_auctionRecord = kNone16;
    }
}

// --- the year's auctions ---

TEST_F(AuctionTest, TheYearsAuctionsGoToTownsWithAHighFlagByte) {
    SetNow(DayTick(3));
    g_Towns[6].m_stateFlags |= TSF_LEAGUE;
    g_Towns[15].m_stateFlags |= TSF_PLANNING;
    const uint32_t last = DayTick(40);
    // The planning goes on from the last auction in the queue, so this one on day 40 sets the
    // earliest start for the first new one.
    Auction(last, AUCTION_GUILD_SHIP, {});
    PlanYearAuctions();
    ASSERT_FALSE(m_events.posted.empty());
    uint32_t previous = last;
    for (const GameCommand& c : m_events.posted) {
        EXPECT_EQ(c.type, uint32_t{CMD_SCHEDULE_AUCTION});
        // 31,488 ticks are 123 days, and a draw of up to 32,767 adds almost 128 more. The first
        // date therefore falls between day 163 and day 290, so at least one auction fits into the
        // year.
        EXPECT_GE(c.p1, previous + 31488);
        EXPECT_LE(c.p1, previous + 31488 + 32767);
        EXPECT_LT(c.p1, DayTick(kDaysPerYear));
        EXPECT_TRUE(c.p2 == 6 || c.p2 == 15) << c.p2;
        previous = c.p1;
    }

    // No town qualifies: no auction, and the planning still ends.
    g_Towns[6].m_stateFlags = 0;
    g_Towns[15].m_stateFlags = 0;
    m_events.posted.clear();
    PlanYearAuctions();
    EXPECT_TRUE(m_events.posted.empty());
    // An almost full command block takes nothing more.
    g_Towns[6].m_stateFlags = TSF_LEAGUE;
    // A single free slot counts as too little, although a town qualifies again.
    m_events.freeSlots = 1;
    PlanYearAuctions();
    EXPECT_TRUE(m_events.posted.empty());
}

}  // namespace
