// The tavern's people: who comes and goes each day, who the local player can meet, the
// captain list, the weapons dealer's prices and the surplus buyer's offer.
#include <gtest/gtest.h>

#include <vector>

#include "TavernFixture.h"
#include "common/GameTime.h"
#include "fleet/EventQueue.h"
#include "kvdriver/DemoWorld.h"
#include "world/PriceTable.h"

using namespace towntest;

namespace {
constexpr uint8_t kAbsent = 0;
constexpr uint8_t kFree = 255;

// January, so the day of the month is the day of the year + 1.
void SetDayOfMonth(int day) { g_World.SetDate(static_cast<uint16_t>(day - 1), 1300); }
}  // namespace

TEST_F(TavernTest, TheBurglarNeedsThreeOfficesAndComesByTheBeggarsAndTheGuard) {
    struct Case {
        const char* what;
        int offices;
        int32_t beggars;
        uint8_t swordUnits;
        int32_t others;  // rich, wealthy and poor citizens together
        int day;
        uint8_t before, after;
    };
    const Case cases[] = {
        // f >= 30 (2900 beggars): present every day once there are three offices.
        {"two offices never", 2, 2900, 0, 1000, 5, kFree, kAbsent},
        {"two offices send a taken burglar away", 2, 2900, 0, 1000, 5, kPlayer, kAbsent},
        {"three offices may", 3, 2900, 0, 1000, 5, kAbsent, kFree},
        // f = 1.5 (50 beggars, no guard): c = 0.05, present when frac(day x 0.05) < 0.05.
        {"f 1.5 day 1", 3, 50, 0, 1000, 1, kAbsent, kAbsent},
        {"f 1.5 day 19", 3, 50, 0, 1000, 19, kFree, kAbsent},
        {"f 1.5 day 20", 3, 50, 0, 1000, 20, kAbsent, kFree},
        {"f 1.5 day 21", 3, 50, 0, 1000, 21, kFree, kAbsent},
        {"f 1.5 day 31", 3, 50, 0, 1000, 31, kAbsent, kAbsent},
        {"a taken burglar stays", 3, 50, 0, 1000, 21, kRival, kRival},
        // One sword unit among 1050 people: f = 1.5 - 500 / 1050, c below 0.05.
        {"the guard keeps him away on day 20", 3, 50, 1, 1000, 20, kAbsent, kAbsent},
        // No people: the guard is not counted (no division by zero), so f = 1.5 again.
        {"an empty town counts no guard", 3, 50, 1, -50, 20, kAbsent, kFree},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        CTown& town = g_Towns[4];
        OpenOffices(4, c.offices);
        SetCitizens(town, 0, 0, c.others, c.beggars);
        town.m_guardStanding[0] = c.swordUnits;
        town.m_tavern.burglar = c.before;
        SetDayOfMonth(c.day);
        town.UpdateTavernSlots();
        EXPECT_EQ(town.m_tavern.burglar, c.after);
    }
}

TEST_F(TavernTest, AnOfferedTravellerLeavesNineDaysBeforeHisDeadline) {
    struct Case {
        const char* what;
        uint8_t traveller;
        int64_t deadlineFromNow;
        uint8_t after;
    };
    const Case cases[] = {
        {"8 days away", kFree, 8 * kTicksPerDay, kAbsent},
        {"a tick short of 9 days", kFree, 9 * kTicksPerDay - 1, kAbsent},
        {"9 days away", kFree, 9 * kTicksPerDay, kFree},
        {"deadline passed", kFree, -5, kAbsent},
        {"talking to a player", kPlayer, 1, kPlayer},
    };
    g_World.m_tick = 200 * kTicksPerDay + 17;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTown& town = g_Towns[2];
        town.m_tavern.traveller = c.traveller;
        town.m_tavern.travellerDeadline = static_cast<uint32_t>(g_World.m_tick + c.deadlineFromNow);
        town.UpdateTavernSlots();
        EXPECT_EQ(town.m_tavern.traveller, c.after);
    }
}

TEST_F(TavernTest, TheSurplusBuyerComesWhenTownAndDayAgreeWithThePoorInTheLowBits) {
    struct Case {
        uint8_t town;
        int day;
        int32_t poor;
        uint8_t before, after;
    };
    const Case cases[] = {
        {1, 3, 4, kAbsent, kFree},    // 1 + 3 = 4 and 4 agree in the two low bits
        {1, 3, 5, kFree, kAbsent},    // 4 and 5 do not
        {19, 31, 6, kAbsent, kFree},  // 50 and 6: both 2
        {1, 3, 5, kRival, kRival},    // taken: stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "town " << int(c.town) << " day " << c.day << " poor " << c.poor);
        CTown& town = g_Towns[c.town];
        SetCitizens(town, 0, 0, c.poor, 0);
        town.m_tavern.surplusBuyer = c.before;
        SetDayOfMonth(c.day);
        town.UpdateTavernSlots();
        EXPECT_EQ(town.m_tavern.surplusBuyer, c.after);
    }
}

TEST_F(TavernTest, TheLocalPlayerMeetsOnlyThoseFreeOrHisOwn) {
    CTown& town = g_Towns[6];
    SetFloorThresholds(town);
    OpenOffices(6, 1);
    struct Burglar {
        uint8_t byte;
        int offices;
        bool available;
    };
    for (const Burglar& b : {Burglar{kFree, 1, false}, Burglar{kFree, 2, true}, Burglar{kPlayer, 0, true},
                             Burglar{kRival, 3, false}, Burglar{kAbsent, 3, false}}) {
        SCOPED_TRACE(testing::Message() << "burglar " << int(b.byte) << " offices " << b.offices);
        TearDown();
        SetUp();
        OpenOffices(6, b.offices);
        g_Towns[6].m_tavern.burglar = b.byte;
        EXPECT_EQ(g_Towns[6].IsBurglarAvailable(), b.available);
    }

    struct Dealer {
        const char* what;
        uint32_t flags;
        int good;
        int32_t stock;
        uint8_t byte;
        bool available;
    };
    const Dealer dealers[] = {
        {"besieged with an empty store", TSF_SIEGE, GOOD_SWORD, 0, kFree, true},
        {"9 swords", 0, GOOD_SWORD, 9, kFree, false},
        {"10 carbines", 0, GOOD_CARBINE, 10, kFree, true},
        {"dealing with a rival", TSF_SIEGE, GOOD_BOW, 100, kRival, false},
        {"dealing with the player", 0, GOOD_BOW, 100, kPlayer, true},
    };
    for (const Dealer& d : dealers) {
        SCOPED_TRACE(d.what);
        CTown& t = g_Towns[6];
        for (int g = GOOD_SWORD; g <= GOOD_CARBINE; ++g)
            t.m_goods.m_stock[g] = 0;
        t.m_stateFlags = d.flags;
        t.m_goods.m_stock[d.good] = d.stock;
        t.m_tavern.weaponsDealer = d.byte;
        EXPECT_EQ(t.IsWeaponsDealerAvailable(), d.available);
    }

    struct Buyer {
        const char* what;
        int good;
        int32_t aboveT1;
        uint8_t byte;
        bool available;
    };
    const Buyer buyers[] = {
        {"grain just above the margin", GOOD_GRAIN, 40001, kFree, true},
        {"grain at the margin", GOOD_GRAIN, 40000, kFree, false},
        {"salt is not bought", GOOD_SALT, 90000, kFree, false},
        {"taken by the player", GOOD_POTTERY, 40001, kPlayer, true},
        {"taken by a rival", GOOD_POTTERY, 90000, kRival, false},
        {"absent", GOOD_POTTERY, 90000, kAbsent, false},
    };
    for (const Buyer& b : buyers) {
        SCOPED_TRACE(b.what);
        CTown& t = g_Towns[7];
        SetFloorThresholds(t);
        for (int g = 0; g < kGoodsCount; ++g)
            t.m_goods.m_stock[g] = 0;
        t.m_goods.m_stock[b.good] = t.T(b.good, 1) + b.aboveT1;
        t.m_tavern.surplusBuyer = b.byte;
        EXPECT_EQ(t.IsSurplusBuyerAvailable(), b.available);
    }

    CTown& t = g_Towns[8];
    for (auto [byte, free] : {std::pair{kFree, true}, {kPlayer, true}, {kRival, false}, {kAbsent, false}}) {
        t.m_tavern.traveller = byte;
        EXPECT_EQ(t.IsTavernSlot3Free(), free) << int(byte);
    }
}

TEST_F(TavernTest, TakingTheBurglar) {
    struct Case {
        uint8_t before, trader;
        bool taken;
        uint8_t after;
    };
    for (const Case& c : {Case{kFree, kPlayer, true, kPlayer}, Case{kPlayer, kPlayer, true, kPlayer},
                          Case{kRival, kPlayer, false, kRival}, Case{kAbsent, kPlayer, false, kAbsent}}) {
        CTown& town = g_Towns[3];
        town.m_tavern.burglar = c.before;
        EXPECT_EQ(town.TakeBurglar(c.trader), c.taken) << int(c.before);
        EXPECT_EQ(town.m_tavern.burglar, c.after);
    }
}

// The two delivery-order slots name event records; only a delivery order counts.
TEST_F(TavernTest, TheDeliveryOrderThePlayerAcceptedHere) {
    CTown& town = g_Towns[5];
    g_World.m_tick = 5000;
    EventRecord* feast = g_EventQueue.Schedule(9000);
    feast->m_type = 4;
    feast->SetU8(22, kPlayer);  // looks accepted, but is no delivery order
    const uint16_t feastIndex = g_EventQueue.IndexOf(feast);
    town.m_tavern.deliveryOrders[0] = feastIndex;
    town.m_tavern.deliveryOrders[1] = static_cast<uint16_t>(g_EventQueue.GetCapacity() + 3);

    uint8_t payload[kDeliveryPayloadSize];
    uint16_t index = 0;
    EXPECT_FALSE(town.FindPlayerTavernEvent());
    town.GetTavernEventInfo(payload, index);
    EXPECT_EQ(index, kNone16);
    EventRecord fresh;
    std::memcpy(fresh.m_payload, payload, sizeof payload);
    EXPECT_EQ(fresh.U8(8), 5);                // this town
    EXPECT_EQ(fresh.U8(9), 0);                // good
    EXPECT_EQ(fresh.U32(12), 5000u + 4672u);  // deadline
    EXPECT_EQ(fresh.U16(16) | fresh.U16(18) | fresh.U16(20), 0);
    EXPECT_EQ(fresh.U8(22), kPlayer);
    EXPECT_EQ(fresh.U8(23), 0);

    EventRecord* rivals = g_EventQueue.Schedule(9000);
    rivals->m_type = EREIGNIS_LIEFERUNG;
    rivals->SetU8(22, kRival);
    town.m_tavern.deliveryOrders[0] = g_EventQueue.IndexOf(rivals);
    EventRecord* ours = g_EventQueue.Schedule(9100);
    ours->m_type = EREIGNIS_LIEFERUNG;
    ours->SetU8(8, 5);
    ours->SetU8(9, GOOD_WINE);
    ours->SetU16(18, 12);
    ours->SetU8(22, kPlayer);
    const uint16_t ourIndex = g_EventQueue.IndexOf(ours);
    const EventRecord expected = *ours;
    town.m_tavern.deliveryOrders[1] = ourIndex;
    EXPECT_TRUE(town.FindPlayerTavernEvent());
    town.GetTavernEventInfo(payload, index);
    EXPECT_EQ(index, ourIndex);
    EXPECT_EQ(std::vector<uint8_t>(payload, payload + kDeliveryPayloadSize),
              std::vector<uint8_t>(expected.m_payload, expected.m_payload + kDeliveryPayloadSize));
}

namespace {
// Captains put into the town's list so that they stand in it in the order given (ahead of any
// already there), each with a tavern byte and the player he is reserved for.
std::vector<uint16_t> SeatCaptains(CTown& town, std::vector<std::pair<uint8_t, uint8_t>> captains) {
    std::vector<uint16_t> indexes(captains.size());
    for (size_t k = captains.size(); k-- > 0;) {
        const uint16_t c = town.AddTavernCaptain(1);
        g_Fleet.m_captains[c].m_tavern = captains[k].first;
        g_Fleet.m_captains[c].m_reservedFor = captains[k].second;
        indexes[k] = c;
    }
    return indexes;
}

std::vector<uint16_t> ListOf(const CTown& town) {
    std::vector<uint16_t> list;
    for (uint16_t c = town.m_tavern.captainListHead; c < g_Fleet.GetCaptainCapacity() && list.size() < 100;
         c = g_Fleet.m_captains[c].m_link)
        list.push_back(c);
    return list;
}
}  // namespace

TEST_F(TavernTest, ACaptainReservedForThePlayerComesBeforeAFreeOne) {
    CTown& town = g_Towns[9];
    // In list order: offered (tavern byte above 32) free, kept for computer ships free (32),
    // offered to the player, offered to the rival, kept for ships for the player, kept free.
    const std::vector<uint16_t> c = SeatCaptains(
        town, {{200, kNone8}, {32, kNone8}, {150, kPlayer}, {33, kRival}, {0, kPlayer}, {10, kNone8}});
    ASSERT_EQ(ListOf(town), c);
    const uint16_t offeredFree = c[0], shipsFree = c[1], offeredMine = c[2], shipsMine = c[4];

    EXPECT_EQ(town.FindTavernCaptainFor(), offeredMine);
    m_session.m_currentPlayer = kRival + 1;  // no one is reserved for him
    EXPECT_EQ(town.FindTavernCaptainFor(), offeredFree);
    EXPECT_EQ(town.FindTavernCaptain(kPlayer), shipsMine);
    // The trader count reserves no one: only free captains are found.
    EXPECT_EQ(town.FindTavernCaptain(g_World.GetTraderCount()), shipsFree);
    EXPECT_EQ(town.FindTavernCaptain(kNoPlayer), shipsFree);

    EXPECT_EQ(g_Towns[10].FindTavernCaptain(kNoPlayer), kNone16);
    EXPECT_EQ(g_Towns[10].FindTavernCaptainFor(), kNone16);
}

TEST_F(TavernTest, RemovingAndPushingCaptains) {
    CTown& town = g_Towns[11];
    const std::vector<uint16_t> c = SeatCaptains(town, {{0, kNone8}, {0, kNone8}, {0, kNone8}});
    // A captain of another list is not removed, and the list stays as it was.
    uint16_t other = kNone16;
    g_Towns[12].PushTavernCaptain(other);  // an empty list gives nothing
    const std::vector<uint16_t> elsewhere = SeatCaptains(g_Towns[12], {{0, kNone8}});
    EXPECT_FALSE(town.RemoveTavernCaptain(elsewhere[0]));
    EXPECT_FALSE(town.RemoveTavernCaptain(kNone16));
    EXPECT_EQ(ListOf(town), c);

    EXPECT_TRUE(town.RemoveTavernCaptain(c[1]));
    EXPECT_EQ(g_Fleet.m_captains[c[1]].m_link, kNone16);
    EXPECT_EQ(ListOf(town), (std::vector<uint16_t>{c[0], c[2]}));
    EXPECT_TRUE(town.RemoveTavernCaptain(c[0]));
    EXPECT_EQ(ListOf(town), (std::vector<uint16_t>{c[2]}));

    // The head of the other tavern's list moves to the head of this one.
    town.PushTavernCaptain(g_Towns[12].m_tavern.captainListHead);
    EXPECT_EQ(ListOf(town), (std::vector<uint16_t>{elsewhere[0], c[2]}));
    EXPECT_EQ(g_Towns[12].m_tavern.captainListHead, kNone16);
}

// A damaged save may close the list into a circle: the walks end all the same.
TEST_F(TavernTest, ACircularCaptainListEnds) {
    CTown& town = g_Towns[13];
    const std::vector<uint16_t> c = SeatCaptains(town, {{0, kRival}, {0, kRival}, {50, kRival}});
    g_Fleet.m_captains[c[2]].m_link = c[0];
    EXPECT_EQ(town.FindTavernCaptain(kNoPlayer), kNone16);
    EXPECT_EQ(town.FindTavernCaptainFor(), kNone16);
    uint16_t stranger = g_Fleet.CreateCaptain(1);
    EXPECT_FALSE(town.RemoveTavernCaptain(stranger));
    EXPECT_TRUE(town.RemoveTavernCaptain(c[2]));
}

TEST_F(TavernTest, HandWeaponPrices) {
    CTown& town = g_Towns[14];
    SetCitizens(town, 0, 0, 1000, 0);
    // 30 swords bought from 20: 20 on the curve at 350 - (20 - 10) x 250 x 10 / 1000 = 325, 10
    // at the base price: (10 x 350 + 20 x 325) / 30.
    town.m_goods.m_stock[GOOD_SWORD] = 20;
    EXPECT_EQ(town.GetHandWeaponSellPrice(0, 30), (10 * 350 + 20 * 325) / 30);
    EXPECT_EQ(town.GetHandWeaponSellPrice(0, 20), 325);
    town.m_goods.m_stock[GOOD_SWORD] = 9;
    EXPECT_EQ(town.GetHandWeaponSellPrice(0, 10), 0);

    // The dealer buys bows: 20 in stock, the player sells 20: 144 - (20 + 10) x 64 x 10 / 1000;
    // 200 more in stock take the price to the floor.
    town.m_goods.m_stock[GOOD_BOW] = 20;
    EXPECT_EQ(town.GetHandWeaponBuyPrice(1, 20), 144 - 19);
    town.m_goods.m_stock[GOOD_BOW] = 220;
    EXPECT_EQ(town.GetHandWeaponBuyPrice(1, 20), 48);
    // A stock and quantity whose product with the slope passes 32 bits reach the floor.
    town.m_goods.m_stock[GOOD_CARBINE] = 100000000;
    EXPECT_EQ(town.GetHandWeaponBuyPrice(3, 2000000000), 84);
    EXPECT_EQ(town.GetHandWeaponSellPrice(3, 2000000000),
              (1900000000LL * 490 + 100000000LL * 98) / 2000000000);

    // A town of 300 prices like one of 500.
    CTown& small = g_Towns[15];
    CTown& five = g_Towns[16];
    SetCitizens(small, 0, 0, 300, 0);
    SetCitizens(five, 0, 0, 500, 0);
    for (int kind = 0; kind < 4; ++kind)
        for (int32_t stock : {10, 35, 120, 400}) {
            small.m_goods.m_stock[GOOD_SWORD + kind] = five.m_goods.m_stock[GOOD_SWORD + kind] = stock;
            for (int32_t q : {10, 50, 500}) {
                EXPECT_EQ(small.GetHandWeaponSellPrice(kind, q), five.GetHandWeaponSellPrice(kind, q));
                EXPECT_EQ(small.GetHandWeaponBuyPrice(kind, q), five.GetHandWeaponBuyPrice(kind, q));
            }
        }
}

TEST_F(TavernTest, HandWeaponPriceListByMode) {
    CTown& town = g_Towns[14];
    SetCitizens(town, 0, 0, 1000, 0);
    const int32_t stock[4] = {255, 0, 40, 12};
    for (int k = 0; k < 4; ++k)
        town.m_goods.m_stock[GOOD_SWORD + k] = stock[k];
    const int32_t mine[4] = {3, 0, 1, 0};
    struct Mode {
        int mode;
        int32_t buys[4], sells[4];  // quantities the player buys and sells per kind
    };
    for (const Mode& m :
         {Mode{0, {10, 10, 10, 10}, {10, 10, 10, 10}}, Mode{1, {50, 50, 50, 50}, {50, 50, 50, 50}},
          Mode{2, {250, 0, 40, 10}, {30, 0, 10, 0}}}) {
        SCOPED_TRACE(m.mode);
        int32_t tens[4], buying[4], selling[4];
        town.GetHandWeaponPrices(m.mode, tens, buying, selling, mine);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(tens[k], stock[k] / 10);
            EXPECT_EQ(selling[k], town.GetHandWeaponSellPrice(k, m.buys[k]));
            EXPECT_EQ(buying[k], m.sells[k] ? town.GetHandWeaponBuyPrice(k, m.sells[k]) : 0);
        }
    }
}

TEST_F(TavernTest, TheSurplusOffer) {
    CTown& town = g_Towns[3];
    SetFloorThresholds(town);
    EXPECT_FALSE(town.GetSurplusOffer());

    // Grain 50000 above T1 + 40000, beer (barrels) less: grain wins; no foreign merchant in
    // port, so the town's own merchant takes 30000 units, 15 loads.
    town.m_goods.m_stock[GOOD_GRAIN] = town.T(GOOD_GRAIN, 1) + 40000 + 50000;
    town.m_goods.m_stock[GOOD_BEER] = town.T(GOOD_BEER, 1) + 40000 + 100;
    town.m_goods.m_stock[GOOD_SALT] = town.T(GOOD_SALT, 1) + 900000;  // not a surplus good
    g_World.m_tick = 777;
    std::optional<SurplusOffer> offer = town.GetSurplusOffer();
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->good, GOOD_GRAIN);
    EXPECT_EQ(offer->amount, 15);
    EXPECT_EQ(offer->buyer, 3);
    EXPECT_EQ(offer->player, kPlayer);
    EXPECT_EQ(offer->tick, 777u);
    EXPECT_EQ(offer->spare, kNone16);
    const int32_t cost = g_PriceTable.GetPurchaseCost(GOOD_GRAIN, 3, 30000);
    const int32_t revenue = g_PriceTable.GetSaleRevenue(GOOD_GRAIN, 3, 30000);
    EXPECT_GE(offer->price, std::min(cost, revenue));
    EXPECT_LE(offer->price, std::max(cost, revenue));

    // The town's own merchant's ship and a player's ship (ahead in the port list) do not buy;
    // town 9's merchant's ship of 9999 units takes 4 loads.
    for (auto [owner, capacity] : {std::pair<uint8_t, int32_t>{9, 9999}, {kPlayer, 100000}, {3, 100000}}) {
        uint16_t ship = kNone16;
        ASSERT_TRUE(g_Fleet.CreateShip(ship, 3, NEW_SHIP_IN_PORT));
        g_Fleet.m_ships[ship].m_owner = owner;
        g_Fleet.m_ships[ship].m_capacity = capacity;
    }
    offer = town.GetSurplusOffer();
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->buyer, 9);
    EXPECT_EQ(offer->amount, 4);

    // A barrel good is offered in barrels.
    town.m_goods.m_stock[GOOD_GRAIN] = 0;
    offer = town.GetSurplusOffer();
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->good, GOOD_BEER);
    EXPECT_EQ(offer->amount, 9999 / 200);
}

// A new world seats two captains in every tavern: one kept for computer ships, one of kind 1.
// (Without traders: the merchants' ships take captains from the taverns when they first arm.)
TEST_F(TavernTest, TheDemoWorldSeatsTwoCaptainsInEveryTavern) {
    SetUpDemoWorld(1, 1300, false);
    for (const CTown& town : g_Towns) {
        SCOPED_TRACE(int(town.m_index));
        const std::vector<uint16_t> list = ListOf(town);
        ASSERT_EQ(list.size(), 2u);
        EXPECT_FALSE(g_Fleet.m_captains[list[1]].IsOfferedInTavern());
        // Without a player the search finds a captain who serves computer ships.
        const uint16_t found = town.FindTavernCaptain(kNoPlayer);
        ASSERT_NE(found, kNone16);
        EXPECT_FALSE(g_Fleet.m_captains[found].IsOfferedInTavern());
    }
}
