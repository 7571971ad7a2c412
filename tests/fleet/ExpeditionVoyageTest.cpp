// The expedition voyage: the legs out to the far points and home, the trade at the
// destinations reached, their discovery and the owner's report letter.
#include <memory>
#include <string>
#include <vector>

#include "ConvoyFixture.h"
#include "common/BoundedText.h"
#include "fleet/EventQueue.h"
#include "world/ExpeditionDestination.h"
#include "world/MessageList.h"

namespace {

class ExpeditionVoyage : public ConvoyWorld {
protected:
    void SetUp() override {
        ConvoyWorld::SetUp();
        Destinations();
    }
    static void Destinations() {
        // Destination 0: Bordeaux (250, 22), a trading place of type 1; 1: Cadiz (227, 61);
        // 2: the first tribe (93, 8).
        g_World.m_destinations[0].Init(0, 1, 0, 1);
        g_World.m_destinations[1].Init(4, 1, 0, 1);
        g_World.m_destinations[2].Init(21, 2, 0, 1);
    }

    // The owner's escort and a crayer, with sturdy hulls and the gold given along, sent off
    // the chart toward the far points; the convoy.
    static uint16_t SendAway(uint8_t owner, int16_t x, int16_t y, uint32_t second = 0xFFFFFFFF,
                             int32_t gold = 0) {
        const uint16_t l = Escort(owner, 3), m = InPort(owner, 3);
        const uint16_t c = Wrap({l, m});
        for (uint16_t s : {l, m})
            g_Fleet.m_ships[s].m_maxHull = g_Fleet.m_ships[s].m_hull = 1000000;
        CConvoy& cv = g_Fleet.m_convoys[c];
        cv.m_state = kShipStateAtSea;
        cv.m_farX = x;
        cv.m_farY = y;
        cv.m_expeditionWord = second;
        cv.m_voyageMoney = gold;
        EXPECT_TRUE(cv.StartExpedition());
        return c;
    }
    static uint32_t Point(int16_t x, int16_t y) {
        return static_cast<uint16_t>(x) | static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16;
    }
    static EventRecord& Record() { return *g_EventQueue.GetRecord(g_EventQueue.m_head); }
    static uint32_t Run() { return HandleExpedition(g_EventQueue, g_EventQueue.m_head, g_World.m_tick); }
    // Runs the record through all its stages; the stages seen before each run.
    static std::vector<uint16_t> RunToTheEnd() {
        std::vector<uint16_t> stages;
        for (int i = 0; i < 5; ++i) {
            stages.push_back(Record().U16(10));
            if (Run() == 0)
                break;
        }
        return stages;
    }
    static const CMessage* FindLetter(uint8_t trader, uint8_t kind) {
        for (uint16_t i = g_World.GetTrader(trader)->m_firstLetter; i != kNone16;) {
            const CMessage* letter = g_Letters.GetLetter(i);
            if (!letter)
                break;
            if (letter->m_kind == kind)
                return letter;
            i = letter->m_next;
        }
        return nullptr;
    }
    static std::string Report(uint8_t trader) {
        const CMessage* letter = FindLetter(trader, kLetterExpedition);
        if (!letter || letter->TextLength() == 0)
            return "";
        EXPECT_EQ(letter->Text()[letter->TextLength() - 1], 0) << "the text ends in its zero";
        return std::string(reinterpret_cast<const char*>(letter->Text()), letter->TextLength() - 1);
    }
};

// One far point: out to it, then home (stages 0 and 2); two: 0, 1 and 2. Each leg wears the
// hulls by twice d x 128 / the minimum speed and moves the due tick by d x 128 / speed, without
// the departure's random stretch; a minimum speed of 0 counts as 1.
TEST_F(ExpeditionVoyage, TheLegs) {
    struct Case {
        const char* name;
        uint32_t second;
        uint32_t speed;
        std::vector<uint16_t> stages;
    };
    const Case cases[] = {
        {"one far point", 0xFFFFFFFF, 40, {0, 2}},
        {"two far points", Point(227, 61), 40, {0, 1, 2}},
        {"no speed", 0xFFFFFFFF, 0, {0, 2}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Fresh();
        Destinations();
        const uint16_t c = SendAway(kHuman, 250, 22, k.second);
        CConvoy& cv = g_Fleet.m_convoys[c];
        cv.m_minSpeed = k.speed;
        const uint16_t leader = cv.m_leader;
        const uint32_t d0 = k.second == 0xFFFFFFFF ? ComputeExpeditionDistance(250, 22)
                                                   : ComputeExpeditionLegDistance(250, 22, 227, 61);
        const uint32_t t0 = d0 * 128 / (k.speed ? k.speed : 1);
        const uint32_t due = Record().m_due;
        const int32_t hull = g_Fleet.m_ships[leader].m_hull;
        EXPECT_EQ(Run(), 1u);
        EXPECT_EQ(Record().m_due, due + t0);
        EXPECT_EQ(g_Fleet.m_ships[leader].m_hull, hull - 2 * static_cast<int32_t>(t0));
        Record().SetU16(10, 0);
        Record().m_due = due;
        EXPECT_EQ(RunToTheEnd(), k.stages);
        EXPECT_EQ(g_Fleet.m_convoys[c].m_state, kShipStateAtSea) << "back on the chart";
        EXPECT_EQ(g_World.m_destinations[0].m_discoverer, kHuman);
    }
}

// A record whose convoy lies past the pool, or is no longer away, is freed without effect.
TEST_F(ExpeditionVoyage, ABadRecord) {
    const uint16_t c = SendAway(kHuman, 250, 22);
    Record().SetU16(8, 999);
    EXPECT_EQ(Run(), 0u);
    Record().SetU16(8, c);
    Record().SetU16(10, 7);
    EXPECT_EQ(Run(), 0u);
    g_Fleet.m_convoys[c].m_state = kShipStateAtSea;
    Record().SetU16(10, 2);
    EXPECT_EQ(Run(), 0u);
    EXPECT_EQ(g_World.m_destinations[0].m_discoverer, 255) << "no trade, no discovery";
}

// The report's sentences on what was found.
TEST_F(ExpeditionVoyage, TheReport) {
    struct Case {
        const char* name;
        int16_t x, y;
        uint32_t second;
        bool foundBefore;
        std::vector<std::string> has, hasNot;
    };
    const std::string indian = "\nAfter the strains of a long journey to the new world an Indian village "
                               "could be discovered that is "
                               "interested in commercial transactions.\n";
    const Case cases[] = {
        {"two trading places",
         250,
         22,
         Point(227, 61),
         false,
         {"\nYou owe to the trained eyes of your lookout and to your captain's nose that two new, profitable "
          "trading possibilities, namely Bordeaux and Cadiz, could be discovered.\n"},
         {"No new trading", "disco_very", "Indian"}},
        {"a place and a tribe",
         250,
         22,
         Point(93, 8),
         false,
         {" The disco_very of Bordeaux has brought about new and profi_table possi_bili_ties of trade.",
          indian},
         {"namely", "No new trading"}},
        {"both found before",
         250,
         22,
         Point(227, 61),
         true,
         {},
         {"namely", "disco_very", "No new trading", "Indian"}},
        {"nothing reached",
         300,
         100,
         0xFFFFFFFF,
         false,
         {"\nNo new trading centres could be made accessible."},
         {"namely", "disco_very"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Fresh();
        Destinations();
        if (k.foundBefore)
            for (int i = 0; i < 2; ++i) {
                g_World.m_destinations[i].m_discoverer = kOtherHuman;
                g_World.m_destinations[i].m_discoveryTick = 0;
            }
        const uint16_t c = SendAway(kHuman, k.x, k.y, k.second, 5000);
        const std::string leader = g_Fleet.m_ships[g_Fleet.m_convoys[c].m_leader].m_name;
        RunToTheEnd();
        const std::string report = Report(kHuman);
        ASSERT_FALSE(report.empty());
        EXPECT_EQ(report.rfind("\n\\lThe convoy led by the " + leader +
                                   " has success_fully returned from an expe_dition and is now heading for ",
                               0),
                  0u)
            << report;
        EXPECT_NE(report.find(" to take with him on his voyage. He returns with "), std::string::npos);
        for (const std::string& text : k.has)
            EXPECT_NE(report.find(text), std::string::npos) << text << "\nin:\n" << report;
        for (const std::string& text : k.hasNot)
            EXPECT_EQ(report.find(text), std::string::npos) << text << "\nin:\n" << report;
        if (!k.foundBefore && k.x == 250) {
            EXPECT_EQ(g_World.m_destinations[0].m_discoverer, kHuman);
            EXPECT_TRUE(g_World.GetTrader(kHuman)->m_exploration.m_flags & 1u)
                << "the region flag of destination 0";
            EXPECT_NE(FindLetter(kOtherHuman, kLetterDiscovery), nullptr) << "every player hears of it";
        }
    }
}

// A computer trader's convoy sells its beer at the destination, discovers it and comes home
// with the revenue, but no report is written.
TEST_F(ExpeditionVoyage, AComputerTradersExpedition) {
    const uint16_t c = SendAway(kComputer, 250, 22, 0xFFFFFFFF, 100);
    const uint16_t leader = g_Fleet.m_convoys[c].m_leader;
    g_Fleet.m_ships[leader].m_cargo[GOOD_BEER] = 2000;
    const int32_t money = g_World.GetTrader(kComputer)->m_money;
    RunToTheEnd();
    const CExpeditionDestination& d = g_World.m_destinations[0];
    EXPECT_EQ(d.m_discoverer, kComputer);
    EXPECT_EQ(d.m_holding[0], 2000);
    EXPECT_EQ(g_Fleet.m_ships[leader].m_cargo[GOOD_BEER], 0);
    const int32_t revenue = static_cast<int32_t>(2000.0f * 1.7f * g_GoodBasePrice[GOOD_BEER]);
    EXPECT_EQ(g_World.GetTrader(kComputer)->m_accounts[CTrader::ACC_AUTO_SALES], revenue);
    EXPECT_EQ(g_World.GetTrader(kComputer)->m_money, money + 100 + revenue) << "nothing offered to buy";
    for (uint8_t t : {kHuman, kComputer, kOtherHuman})
        EXPECT_EQ(FindLetter(t, kLetterExpedition), nullptr);
}

// Every ship sunk on the way: the convoy comes back (and is written off) without a report, and
// nothing is traded or discovered.
TEST_F(ExpeditionVoyage, SunkToTheLastShip) {
    const uint16_t c = SendAway(kHuman, 250, 22);
    Run();
    for (uint16_t m : Members(c))
        g_Fleet.m_ships[m].m_hull = 0;
    EXPECT_EQ(Run(), 0u);
    EXPECT_EQ(g_Fleet.m_convoys[c].m_state, kConvoyStateFree);
    EXPECT_EQ(FindLetter(kHuman, kLetterExpedition), nullptr);
    EXPECT_EQ(g_World.m_destinations[0].m_discoverer, 255);
}

// Gold for a quarter of the purchase buys a quarter of the amount, rounded down to whole
// barrels: 3,600 units of wine at 1.1 cost 3,960; 990 gold buy 800 units for 880.
TEST_F(ExpeditionVoyage, PurchaseCutToTheGold) {
    CExpeditionDestination& d = g_World.m_destinations[3];
    d.Init(1, 0, 0, 1);  // Santander, type 0: wine offered
    d.m_offered[1] = 255;
    d.m_stock[0] = 200000;
    const uint16_t ship = InPort(kHuman, 3);
    const uint16_t c = Wrap({ship});
    CShip& s = g_Fleet.m_ships[ship];
    s.m_capacity += 5400 - s.UpdateLoad();  // step 0 asks for 2/3 of 5,400
    g_Fleet.m_convoys[c].m_voyageMoney = 990;
    CBoundedText text(3999);
    d.TradeWithConvoy(c, 0, text);
    EXPECT_EQ(s.m_cargo[GOOD_WINE], 800);
    EXPECT_EQ(g_Fleet.m_convoys[c].m_voyageMoney, 110);
    EXPECT_EQ(d.m_stock[0], 199200);
    EXPECT_EQ(g_World.GetTrader(kHuman)->m_accounts[CTrader::ACC_AUTO_PURCHASES], 880);
    EXPECT_EQ(
        text.Text(),
        "\nIn Santander the following transaction was made:\n4\\B wine bought at 220\\C (total: 880\\C)\n");
}

}  // namespace
