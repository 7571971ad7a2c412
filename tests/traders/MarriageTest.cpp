// The marriage chain: the broker's offers, the proposal of a spouse, the wedding with its
// dowry ships and the wedding feast, and the whole chain from the broker's letter to the
// feast through the two answer commands.
#include <algorithm>
#include <vector>

#include "TraderFixture.h"
#include "common/CommandTypes.h"
#include "common/SessionLink.h"
#include "fleet/EventQueue.h"
#include "session/CommandTable.h"
#include "world/MessageList.h"
#include "world/NameGenerator.h"
#include "world/WorldChains.h"
#include "world/WorldDate.h"

namespace {

constexpr uint32_t kDay = 1300 * 365 + 100;  // 11 April 1300
constexpr uint32_t kNow = kDay * kTicksPerDay;
constexpr uint8_t kSpouseTown = 7;

// The commands the world posts (the answers to letters).
struct PostedCommands : ISessionEvents {
    void PostFromSimulation(const GameCommand& cmd) override { commands.push_back(cmd); }
    std::vector<GameCommand> commands;
};

class MarriageTest : public TraderTest {
protected:
    void SetUp() override {
        TraderTest::SetUp();
        RestoreEventTable();
        g_World.m_tick = kNow;
        g_World.UpdateDate();
        AddTraders();
        for (uint16_t t : {kPlayer, kComputer}) {
            CTrader& trader = Trader(t);
            trader.m_value1 = -1;
            trader.m_spouseTown = 255;
            trader.m_male = 1;
            trader.m_companyValue = 300000;  // e = 30
        }
        m_session.m_currentPlayer = kPlayer;
        LinkSession(&m_session, &m_posted);
        Views().videoParchment = &m_films;
        SetTownFigure(0);
    }
    void TearDown() override {
        LinkSession(nullptr, nullptr);
        TraderTest::TearDown();
    }

    // The towns' figure T the broker's score must reach: four fields' low nibbles.
    static void SetTownFigure(int32_t quarter) {
        g_Towns[0].m_goods.m_stock[GOOD_SALT] = 16 * 100 + quarter;
        g_Towns[3].m_citizens[CITIZENS_POOR] = 16 * 10 + quarter;
        g_Towns[7].m_demandToday[GOOD_BEER] = 16 * 3 + quarter;
        g_Towns[9].m_satisfaction[CITIZENS_POOR] = static_cast<int16_t>(16 + quarter);
    }
    // A record of the type due now with the payload bytes from offset 8.
    static uint16_t Schedule(uint16_t type, std::vector<uint8_t> payload = {}) {
        EventRecord* r = g_EventQueue.Schedule(kNow);
        r->m_type = type;
        std::memset(r->m_payload, 0, sizeof r->m_payload);
        std::copy(payload.begin(), payload.end(), r->m_payload);
        return g_EventQueue.IndexOf(r);
    }
    static const EventRecord& Record(uint16_t index) { return g_EventQueue.m_records[index]; }
    // The trader's letters of a kind (the chronicle's for trader -2), newest first.
    static std::vector<const CMessage*> Letters(int trader, uint8_t kind) {
        const uint16_t head = trader < 0 ? g_Letters.GetChronicleHead() : Trader(trader).m_firstLetter;
        std::vector<const CMessage*> out;
        for (uint16_t l : g_Letters.Chain(head))
            if (g_Letters.m_records[l].m_kind == kind)
                out.push_back(&g_Letters.m_records[l]);
        return out;
    }
    // A wedding record as the wedding command leaves it.
    static uint16_t Wedding(uint8_t trader, uint8_t a, uint8_t b, uint8_t c, uint8_t selector,
                            uint8_t spouseTown = kSpouseTown, uint16_t age = 7300) {
        return Schedule(EREIGNIS_SPIELERHEIRAT,
                        {0, 0, 0, 0, static_cast<uint8_t>(age), static_cast<uint8_t>(age >> 8), selector, 3,
                         4, 5, spouseTown, a, b, c, trader, 0});
    }
    static std::vector<uint16_t> ShipsOf(uint16_t trader) {
        std::vector<uint16_t> out;
        for (uint16_t s : TraderShips(Trader(trader)))
            out.push_back(s);
        return out;
    }

    SessionState m_session;
    PostedCommands m_posted;
    RecordingParchment m_films;
};

// --- the broker ---

// The broker's score: company value, standings and the penalty byte against the towns'
// figure T (here 4 x 10 = 40); married and computer traders are passed over.
TEST_F(MarriageTest, TheBrokerOffersOnlyToEligiblePlayers) {
    SetTownFigure(10);
    struct Case {
        const char* what;
        int32_t companyValue;
        int8_t penaltyByte;
        uint16_t flags;
        uint8_t spouseTown;
        bool offered;
    };
    const Case cases[] = {
        {"score 30 + 10 reaches T", 300000, 0, 0, 255, true},
        {"a negative penalty byte adds 10", 300000, -1, 0, 255, true},
        {"a penalty byte of 10 is taken off", 300000, 10, 0, 255, false},
        {"a penalty byte of 20", 300000, 20, 0, 255, false},
        {"a company value below 10,000", 9999, 0, 0, 255, false},
        {"a computer trader", 300000, 0, 1, 255, false},
        {"married", 300000, 0, 0, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_Letters.Clear();
        g_EventQueue.Clear();
        CTrader& p = Trader(kPlayer);
        p.m_companyValue = c.companyValue;
        p.m_penalty =
            static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint8_t>(c.penaltyByte)) << 8 | 0x40);
        p.m_flags = c.flags;
        p.m_spouseTown = c.spouseTown;
        const uint16_t broker = Schedule(EREIGNIS_WERBER);
        g_EventQueue.Dispatch(kNow);
        EXPECT_EQ(Letters(kPlayer, kLetterMarriageBroker).size(), c.offered ? 1u : 0u);
        EXPECT_EQ(Record(broker).m_due, kNow + 90 * kTicksPerDay);  // kept, 90 days on
    }
}

// With w1 = w2 = 0 (a seed below 4) the offer names town 0 and male first name 0, and the fee
// is 3,000; the counter cycles 1..8.
TEST_F(MarriageTest, TheOffersLetterFollowsTheBrokersWords) {
    const uint16_t broker = Schedule(EREIGNIS_WERBER, {0, 0, 0, 0, 7, 0, 0, 0, 8});
    g_EventQueue.Dispatch(kNow);
    const auto offers = Letters(kPlayer, kLetterMarriageBroker);
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0]->m_subKind, 0);
    EXPECT_EQ(offers[0]->GetPayloadU16(0), 0);
    const uint32_t families = g_NameGenerator.GetFamilyCount();
    EXPECT_EQ(offers[0]->GetPayloadU16(2), families == 0 ? 0u : 7u % families);  // v = 1 after 8
    EXPECT_EQ(offers[0]->GetPayloadU16(4), 3000);
    EXPECT_EQ(offers[0]->GetPayloadU16(6), g_World.m_dayOfYear + 14);
    EXPECT_EQ(Record(broker).U8(14), 1);
}

// A kind-33 letter not older than 42 days holds back the whole pass (also the traders after
// that one) by 100 days; an older one lets the broker offer again. The broker adds the letter's
// 1-based day of the month, so at the start of a day a letter written 43 days before still
// holds it back.
TEST_F(MarriageTest, AYoungOfferPostponesTheWholePass) {
    Trader(kComputer).m_flags = 0;  // a second player after the first
    for (uint32_t age : {43u, 44u}) {
        SCOPED_TRACE(age);
        g_Letters.Clear();
        g_EventQueue.Clear();
        CMessage old;
        old.m_kind = kLetterMarriageBroker;
        g_Letters.Post(kPlayer, old);
        CMessage& posted = g_Letters.m_records[Trader(kPlayer).m_firstLetter];
        const uint32_t dated = kDay - age;
        posted.m_year = static_cast<uint16_t>(dated / 365);
        uint8_t month = 0;
        while (month < 11 && kMonthStart[month + 1] <= dated % 365)
            ++month;
        posted.m_month = month;
        posted.m_day = static_cast<uint8_t>(dated % 365 - kMonthStart[month] + 1);
        const uint16_t broker = Schedule(EREIGNIS_WERBER);
        g_EventQueue.Dispatch(kNow);
        const bool held = age == 43;
        EXPECT_EQ(Record(broker).m_due, kNow + (held ? 100 : 90) * kTicksPerDay);
        EXPECT_EQ(Letters(kPlayer, kLetterMarriageBroker).size(), held ? 1u : 2u);
        EXPECT_EQ(Letters(kComputer, kLetterMarriageBroker).size(), held ? 0u : 1u);
    }
}

// --- the proposal ---

// k = r1 AND 7 gives the spouse's standing classes X and Y and the picture group g; a male
// trader is offered a wife (the female list's bit set), a female trader a husband.
TEST_F(MarriageTest, TheProposalFollowsItsKTable) {
    struct Case {
        uint16_t r1;
        bool male;
        uint32_t now;
        uint8_t x, y, spouseByte;
    };
    // r2 = 3, r3 = 4: (r2 + r3) mod 5 = 2.
    const Case cases[] = {
        {0, true, kNow, 0, 1, 0 + 5 + 2},     {1, true, kNow, 2, 1, 0 + 5 + 2},
        {3, false, kNow, 3, 2, 15 + 5 + 2},   {4, true, kNow, 3, 3, 0 + 10 + 2},
        {4, true, kNow + 1, 3, 3, 0 + 0 + 2}, {5, false, kNow, 1, 0, 15 + 0 + 2},
        {15, true, kNow, 3, 1, 0 + 5 + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r1);
        g_Letters.Clear();
        g_EventQueue.Clear();
        Trader(kPlayer).m_male = c.male ? 1 : 0;
        g_World.m_tick = c.now;
        EventRecord* r = g_EventQueue.Schedule(c.now);
        r->m_type = EREIGNIS_NEUEBRAUT;
        std::memset(r->m_payload, 0, sizeof r->m_payload);
        r->SetU16(12, c.r1);
        r->SetU16(14, 3);
        r->SetU16(16, 4);
        r->SetU8(18, 45);  // the random town, taken mod 20
        r->SetU8(19, kPlayer);
        r->SetU8(20, 6);
        r->SetU8(21, 11);
        r->SetU8(22, 12);
        g_EventQueue.Dispatch(c.now);
        EXPECT_EQ(g_EventQueue.m_head, kNone16);  // freed
        const auto proposals = Letters(kPlayer, kLetterAdvertising);
        ASSERT_EQ(proposals.size(), 1u);
        const CMessage& m = *proposals[0];
        EXPECT_EQ(m.m_subKind, 6);
        EXPECT_EQ(m.m_payload[0], 11);
        EXPECT_EQ(m.m_payload[1], 12);
        EXPECT_EQ(m.m_payload[2], c.x);
        EXPECT_EQ(m.m_payload[3], c.y + 5 * 8);
        EXPECT_EQ(m.m_payload[4] & 0x80, c.male ? 0x80 : 0);
        EXPECT_EQ(m.m_payload[6], c.spouseByte);
        EXPECT_EQ(m.m_payload[7], 14);
    }
    g_World.m_tick = kNow;
}

// --- the wedding ---

// The dowry classes follow x = A + the fleet's capacity in 40,000s + 2 B.
TEST_F(MarriageTest, TheDowryFollowsTheSpousesStandingAndTheFleet) {
    struct Case {
        const char* what;
        uint8_t a, b;
        int loads40k;  // ships of 40,000 units
        uint16_t first, second;
    };
    const Case cases[] = {
        {"x = 5: a fleet of 5 x 40,000", 0, 0, 5, SHIP_SNAIKKA, 255},
        {"x = 6", 0, 0, 6, SHIP_CRAYER, 255},
        {"x = 7", 1, 0, 6, SHIP_COG, 255},
        {"x = 8", 0, 1, 6, SHIP_CRAYER, SHIP_SNAIKKA},
        {"x = 9: a single cog like x = 7", 1, 1, 6, SHIP_COG, 255},
        {"x = 10", 2, 1, 6, SHIP_COG, SHIP_SNAIKKA},
        {"x = 11", 3, 1, 6, SHIP_COG, SHIP_CRAYER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSimulation();
        g_World.m_tick = kNow;
        g_World.UpdateDate();
        AddTraders();
        Trader(kPlayer).m_value1 = -1;
        for (int i = 0; i < c.loads40k; ++i)
            AddShip(kPlayer, 0).m_capacity = 40000;
        g_Fleet.m_shipFreeHead = kNone16;  // new entries come after the ships made here
        Wedding(kPlayer, c.a, c.b, 0, 0x00);
        g_EventQueue.Dispatch(kNow);
        const auto dowry = Letters(kPlayer, kLetterDowry);
        ASSERT_EQ(dowry.size(), 1u);
        EXPECT_EQ(dowry[0]->m_subKind, kSpouseTown);
        EXPECT_EQ(dowry[0]->GetPayloadU16(0), c.first);
        EXPECT_EQ(dowry[0]->GetPayloadU16(2), c.second);
        const std::vector<uint16_t> ships = ShipsOf(kPlayer);
        ASSERT_EQ(ships.size(), c.loads40k + (c.second == 255 ? 1u : 2u));
        // The newest ship heads the owner list; the first dowry ship follows the second.
        const CShip& first = g_Fleet.m_ships[ships[c.second == 255 ? 0 : 1]];
        EXPECT_EQ(first.Class(), c.first);
        EXPECT_EQ(first.m_currentTown, kSpouseTown);
        EXPECT_EQ(first.m_state, 3);
        EXPECT_EQ(first.m_readiness, 1792);
        EXPECT_EQ(first.m_crew, (std::vector<uint16_t>{5, 8, 10, 12}[c.first]));
    }
}

// The second good is the selector's high nibble; equal nibbles give iron goods, or beer when
// the first good is iron goods.
TEST_F(MarriageTest, EqualNibblesLoadIronGoodsOrBeerSecond) {
    struct Case {
        uint8_t selector;
        int first, second;
    };
    for (const Case c : {Case{0x51, GOOD_MEAT, GOOD_HONEY}, Case{0x33, GOOD_BEER, GOOD_IRON_GOODS},
                         Case{0xCC, GOOD_IRON_GOODS, GOOD_BEER}}) {
        SCOPED_TRACE(int(c.selector));
        ResetSimulation();
        g_World.m_tick = kNow;
        g_World.UpdateDate();
        AddTraders();
        Trader(kPlayer).m_value1 = -1;
        Wedding(kPlayer, 0, 0, 0, c.selector);
        g_EventQueue.Dispatch(kNow);
        const std::vector<uint16_t> ships = ShipsOf(kPlayer);
        ASSERT_EQ(ships.size(), 1u);
        const CShip& ship = g_Fleet.m_ships[ships[0]];
        for (int g = 0; g < kGoodsCount; ++g)
            EXPECT_EQ(ship.m_cargo[g] > 0, g == c.first || g == c.second) << g_GoodNames[g];
    }
}

// The chronicle shows the bride's age: a male trader's wife's, a female trader's own.
TEST_F(MarriageTest, TheChronicleShowsTheBridesAge) {
    struct Case {
        bool male;
        uint32_t years;
    };
    for (const Case c : {Case{true, 20}, Case{false, 33}}) {
        SCOPED_TRACE(c.male);
        g_Letters.Clear();
        CTrader& p = Trader(kPlayer);
        p.m_value1 = -1;
        p.m_male = c.male ? 1 : 0;
        p.m_birthTick = kNow - 33 * 93440 - 500;
        Wedding(kPlayer, 0, 0, 0, 0x00, kSpouseTown, 20 * 365 + 100);
        g_EventQueue.Dispatch(kNow);
        const auto news = Letters(CMessageList::kToChronicle, kLetterWeddingNews);
        ASSERT_EQ(news.size(), 1u);
        EXPECT_EQ(news[0]->m_subKind, p.m_homeTown);
        EXPECT_EQ(news[0]->GetPayloadU16(0), kPlayer);
        EXPECT_EQ(news[0]->GetPayloadU16(2), 4 * 256 + 5);
        EXPECT_EQ(news[0]->GetPayloadU16(6), c.years);
        EXPECT_EQ(p.m_value1, static_cast<int32_t>(kNow - (20 * 365 + 100) * kTicksPerDay));
    }
}

// The wedding record becomes the feast in the home town, without a film, and the feast runs in
// the same pass; a second wedding of the married trader does nothing.
TEST_F(MarriageTest, TheWeddingFeastRunsInTheHomeTownWithoutAFilm) {
    Office(kPlayer, 0);
    g_Towns[0].m_population = 1000;
    Wedding(kPlayer, 1, 2, 1, 0x00);
    g_EventQueue.Dispatch(kNow);
    EXPECT_EQ(g_EventQueue.m_head, kNone16);  // the feast ran and was freed
    const auto feasts = Letters(kPlayer, 36);
    ASSERT_EQ(feasts.size(), 1u);
    EXPECT_EQ(feasts[0]->m_subKind, 0);
    EXPECT_EQ(feasts[0]->GetPayloadU32(0), 0u);  // no film
    // Only the wedding's own film: the feast shows none.
    ASSERT_EQ(m_films.announced.size(), 1u);
    EXPECT_EQ(m_films.announced[0].kind, 14);
    EXPECT_EQ(m_films.announced[0].id2, 4 * 256 + 5);
    const CTrader& p = Trader(kPlayer);
    EXPECT_EQ(p.m_spouseTown, kSpouseTown);
    EXPECT_EQ(p.m_spouseStandingA, 1);
    EXPECT_EQ(p.m_spouseStandingB, 2);
    EXPECT_EQ(p.m_spouseBytes[0], 1);
    EXPECT_EQ(p.m_byteAfterOptions, 3);

    const size_t ships = ShipsOf(kPlayer).size();
    Wedding(kPlayer, 3, 3, 0, 0x00);
    g_EventQueue.Dispatch(kNow);
    EXPECT_EQ(ShipsOf(kPlayer).size(), ships);
    EXPECT_EQ(Trader(kPlayer).m_spouseStandingA, 1);
    EXPECT_EQ(g_EventQueue.m_head, kNone16);
}

// The command's bytes are taken in their ranges: A, B and c AND 3, the spouse town mod 20; a
// trader byte not below the trader count frees the record with no effect.
TEST_F(MarriageTest, AWeddingCommandOutOfRangeIsTakenInRange) {
    Wedding(static_cast<uint8_t>(g_World.GetTraderCount()), 1, 1, 1, 0x00);
    g_EventQueue.Dispatch(kNow);
    EXPECT_EQ(g_EventQueue.m_head, kNone16);
    EXPECT_TRUE(Letters(CMessageList::kToChronicle, kLetterWeddingNews).empty());

    Wedding(kPlayer, 255, 255, 255, 0x00, 47);
    g_EventQueue.Dispatch(kNow);
    const CTrader& p = Trader(kPlayer);
    EXPECT_EQ(p.m_spouseStandingA, 3);
    EXPECT_EQ(p.m_spouseStandingB, 3);
    EXPECT_EQ(p.m_spouseBytes[0], 3);
    EXPECT_EQ(p.m_spouseTown, 47 % 20);
    // x = 3 + 6 = 9: one cog, with hull (2A + B - 3c + 23) / 32 = 23/32 of its maximum.
    const std::vector<uint16_t> ships = ShipsOf(kPlayer);
    ASSERT_EQ(ships.size(), 1u);
    const CShip& ship = g_Fleet.m_ships[ships[0]];
    EXPECT_EQ(ship.m_currentTown, 47 % 20);
    EXPECT_EQ(ship.m_hull, (ship.m_maxHull >> 5) * 23);
}

// A dowry ship the fleet has no room for is left out and the letter names none; the wedding
// itself takes place.
TEST_F(MarriageTest, ADowryAtTheShipPoolsCapIsLeftOut) {
    g_Fleet.m_ships.resize(65500);  // one more growth of 64 would pass the 16-bit indexes
    g_Fleet.m_shipFreeHead = kNone16;
    Wedding(kPlayer, 3, 3, 0, 0x00);  // x = 9: one cog
    g_EventQueue.Dispatch(kNow);
    const auto dowry = Letters(kPlayer, kLetterDowry);
    ASSERT_EQ(dowry.size(), 1u);
    EXPECT_EQ(dowry[0]->GetPayloadU16(0), 255);
    EXPECT_EQ(dowry[0]->GetPayloadU16(2), 255);
    EXPECT_EQ(dowry[0]->GetPayloadU16(4), 0);
    EXPECT_TRUE(ShipsOf(kPlayer).empty());
    EXPECT_EQ(Trader(kPlayer).m_spouseTown, kSpouseTown);
}

// --- the whole chain ---

// The broker's offer answered (command 96), the proposal answered (command 84): the wedding
// follows with the dowry ships in the spouse's town and the feast at home.
TEST_F(MarriageTest, TheMarriageChainEndsWithTheWeddingAndTheFeast) {
    Office(kPlayer, 0);
    g_Towns[0].m_population = 1000;
    const int32_t money = Trader(kPlayer).m_money;
    Schedule(EREIGNIS_WERBER, {0x40, 0, 0, 0, 3, 0, 0, 0});
    g_EventQueue.Dispatch(kNow);
    auto offers = Letters(kPlayer, kLetterMarriageBroker);
    ASSERT_EQ(offers.size(), 1u);
    const uint16_t fee = offers[0]->GetPayloadU16(4);

    g_Letters.AnswerLetter(Trader(kPlayer).m_firstLetter, 1);
    ASSERT_EQ(m_posted.commands.size(), 1u);
    GameCommand suitor = m_posted.commands[0];
    ASSERT_EQ(suitor.type, CMD_SEND_SUITOR);
    ASSERT_TRUE(ExecuteCommand(suitor).IsDone());
    EXPECT_EQ(Trader(kPlayer).m_money, money - fee);

    // The proposal arrives after the suitor's journey.
    ASSERT_NE(g_EventQueue.m_head, kNone16);
    uint32_t due = 0;
    for (uint16_t i : g_EventQueue.Chain(g_EventQueue.m_head))
        if (g_EventQueue.m_records[i].m_type == EREIGNIS_NEUEBRAUT)
            due = g_EventQueue.m_records[i].m_due;
    ASSERT_GT(due, kNow);
    g_World.m_tick = due;
    g_EventQueue.Dispatch(due);
    const auto proposals = Letters(kPlayer, kLetterAdvertising);
    ASSERT_EQ(proposals.size(), 1u);
    const uint8_t spouseTown = static_cast<uint8_t>((proposals[0]->m_payload[3] / 8) % 20);

    m_posted.commands.clear();
    g_Letters.AnswerLetter(Trader(kPlayer).m_firstLetter, 1);
    ASSERT_EQ(m_posted.commands.size(), 1u);
    GameCommand wedding = m_posted.commands[0];
    ASSERT_EQ(wedding.type, CMD_SCHEDULE_WEDDING);
    ASSERT_TRUE(ExecuteCommand(wedding).IsDone());

    due = 0;
    for (uint16_t i : g_EventQueue.Chain(g_EventQueue.m_head))
        if (g_EventQueue.m_records[i].m_type == EREIGNIS_SPIELERHEIRAT)
            due = g_EventQueue.m_records[i].m_due;
    ASSERT_GE(due, g_World.GetTick() + 13 * kTicksPerDay);
    g_World.m_tick = due;
    g_World.UpdateDate();
    g_EventQueue.Dispatch(due);

    const CTrader& p = Trader(kPlayer);
    EXPECT_EQ(p.m_spouseTown, spouseTown);
    EXPECT_EQ(Letters(CMessageList::kToChronicle, kLetterWeddingNews).size(), 1u);
    const auto dowry = Letters(kPlayer, kLetterDowry);
    ASSERT_EQ(dowry.size(), 1u);
    const std::vector<uint16_t> ships = ShipsOf(kPlayer);
    ASSERT_FALSE(ships.empty());
    for (uint16_t s : ships)
        EXPECT_EQ(g_Fleet.m_ships[s].m_currentTown, spouseTown);
    EXPECT_EQ(Letters(kPlayer, 36).size(), 1u);  // the feast at home
    for (uint16_t i : g_EventQueue.Chain(g_EventQueue.m_head))
        EXPECT_NE(g_EventQueue.m_records[i].m_type, EREIGNIS_STADTFEST);
}

}  // namespace
