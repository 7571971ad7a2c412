// The trader's daily pass: the weekly balance over a week of world ticks, the fleet and company
// figures, the standing rebuilt from holdings, and the slow personal drifts.
#include <algorithm>
#include <cmath>

#include "TraderFixture.h"
#include "world/StatHistory.h"

namespace {
constexpr uint32_t kYear = 1300;
// 1300 x 365 + 2 is a multiple of 7: 3 January 1300 is a settlement day.
constexpr uint32_t kSettlementDay = kYear * 365 + 2;
static_assert(kSettlementDay % 7 == 0);

void RunTo(uint32_t day, uint32_t slot) { g_World.Tick(day * kTicksPerDay + slot, 0); }

// Sets the clock to a day without running anything.
void SetDay(uint32_t day) {
    g_World.m_tick = day * kTicksPerDay;
    g_World.UpdateDate();
}
}  // namespace

class BookkeepingTest : public TraderTest {};

// An office in a town away from home with tenants, an administrator, taxed buildings and a
// full warehouse; its figures flow through a week of world ticks into the balance.
TEST_F(BookkeepingTest, WeekOfOfficeFiguresIsSettledOnTheSeventhDay) {
    g_World.Reset(kSettlementDay * kTicksPerDay - 1);
    AddTraders();
    SetUpTown(1, 200, 400, 600);
    g_Towns[1].m_upkeepRate = 10;
    CKontor& k = Office(kPlayer, 1);
    // Two finished production buildings (the town's staffing pass counts them daily).
    AddLot(g_Towns[1], k.m_firstProductionLot, 10, 0);
    AddLot(g_Towns[1], k.m_firstProductionLot, 10, 0);
    // One house of each class, full: the town has more citizens of every class than places,
    // so the daily recount keeps them full.
    for (uint8_t type : {21, 24, 27})
        AddLot(g_Towns[1], k.m_firstHouseLot, type, 0);
    k.m_productionBuildings = 2;
    k.m_houses = 3;
    k.m_tenants[0] = 80;   // rent (80 x 274 + 255) / 256 = 86
    k.m_tenants[1] = 140;  // (140 x 141 + 255) / 256 = 78
    k.m_tenants[2] = 280;  // (280 x 54 + 255) / 256 = 60
    g_Fleet.m_captains.resize(1);
    g_Fleet.m_captains[0].m_wage = 15;
    k.m_administrator = 0;
    k.m_goods.m_stock[GOOD_GRAIN] = 150000;  // 50,000 units above the free storage: 25 a day
    CTrader& p = Trader(kPlayer);
    const int32_t start = p.m_money;

    // Daily: rent 224, wages 15, office tax 60 (10 x (2 + 3 + 1)), house tax 30, warehouse 25.
    const int32_t rent = 224, wages = 15, tax = 60, houseTax = 30, warehouse = 25;
    const int32_t net = rent - wages - tax - warehouse;

    // The first day of the week settles what that day brought already.
    RunTo(kSettlementDay, kPlayer);
    EXPECT_EQ(p.m_money, start + net);
    for (int a :
         {CTrader::ACC_OFFICE_WAGES_WEEK, CTrader::ACC_RENT_WEEK, CTrader::ACC_SHIP_WAGES_WEEK,
          CTrader::ACC_OFFICE_TAX_WEEK, CTrader::ACC_WAREHOUSE_RENT_WEEK, CTrader::ACC_HOUSE_TAX_WEEK})
        EXPECT_EQ(p.m_accounts[a], 0) << "account " << a;

    // Six more days: the week sums grow, the money waits.
    RunTo(kSettlementDay + 6, 255);
    EXPECT_EQ(p.m_money, start + net);
    EXPECT_EQ(p.m_accounts[CTrader::ACC_RENT_WEEK], 6 * rent);
    EXPECT_EQ(p.m_accounts[CTrader::ACC_OFFICE_WAGES_WEEK], 6 * wages);
    EXPECT_EQ(p.m_accounts[CTrader::ACC_OFFICE_TAX_WEEK], 6 * tax);
    EXPECT_EQ(p.m_accounts[CTrader::ACC_HOUSE_TAX_WEEK], 6 * houseTax);
    EXPECT_EQ(p.m_accounts[CTrader::ACC_WAREHOUSE_RENT_WEEK], 6 * warehouse);
    // The period sums run from the day's statistics sample, which closes them.
    EXPECT_EQ(p.m_accounts[CTrader::ACC_RENT_PERIOD], rent);

    // The seventh day settles the week.
    RunTo(kSettlementDay + 7, kPlayer);
    EXPECT_EQ(p.m_money, start + net + 7 * net);
    EXPECT_EQ(p.m_accounts[CTrader::ACC_RENT_WEEK], 0);
    EXPECT_EQ(p.m_accounts[CTrader::ACC_HOUSE_TAX_WEEK], 0);
    EXPECT_EQ(p.m_accounts[CTrader::ACC_RENT_PERIOD], rent);
    EXPECT_EQ(p.m_accounts[CTrader::ACC_OFFICE_WAGES_PERIOD], wages);
    EXPECT_EQ(p.m_accounts[CTrader::ACC_WAREHOUSE_RENT_PERIOD], warehouse);
    // The tax is charged in the day's first step, just before the sample took it.
    EXPECT_EQ(p.m_accounts[CTrader::ACC_OFFICE_TAX_PERIOD], 0);
    const auto& histories = g_StatHistory.TraderHistories();
    const auto history = std::find_if(histories.begin(), histories.end(),
                                      [](const CTraderHistory& h) { return h.m_trader == kPlayer; });
    ASSERT_NE(history, histories.end());
    const CTraderStatSample& today = history->m_daily[history->m_dailyPos];
    EXPECT_EQ(today.m_sums[CTraderStatSample::kOfficeTax], tax);
    EXPECT_EQ(today.m_sums[CTraderStatSample::kRent], rent);
    EXPECT_EQ(today.m_officeWages, wages);

    // The office's weekly figures moved to "last week" at the start of the seventh day; the
    // tax of that day was charged just before.
    EXPECT_EQ(k.m_weeklyStats[CKontor::STAT_RENT][1], 7 * rent);
    EXPECT_EQ(k.m_weeklyStats[CKontor::STAT_RENT][0], rent);
    EXPECT_EQ(k.m_weeklyStats[CKontor::STAT_WAGES][1], 7 * wages);
    EXPECT_EQ(k.m_weeklyStats[CKontor::STAT_OFFICE_TAX][1], 7 * tax);
    EXPECT_EQ(k.m_weeklyStats[CKontor::STAT_OFFICE_TAX][0], 0);

    // Company value: money, the office away from home with its buildings and stock; no ships.
    const int32_t stockValue = static_cast<int32_t>(150000.0f * g_GoodBasePrice[GOOD_GRAIN]);
    int32_t buildings = 0;
    for (uint16_t lot = 0; lot < g_Towns[1].GetLotCapacity(); ++lot)
        buildings += g_Towns[1].GetBuildingValue(lot);
    EXPECT_GT(buildings, 0);
    EXPECT_EQ(p.m_companyValue, p.m_money + CKontor::kBaseValue + buildings + stockValue);
    EXPECT_EQ(p.m_fleetCondition, 1000);
    EXPECT_EQ(p.m_fleetCapacity, 0);
    EXPECT_EQ(p.m_usableShips, 0);

    // Standing from the tenants in town 1; the company-value bonus (capped at 5) everywhere.
    EXPECT_NEAR(p.m_standingA[1], 280 * 0.003 + 140 * 0.003, 1e-4);
    EXPECT_NEAR(p.m_standingB[1], 80 * 0.006 + 140 * 0.003 + 5.0, 1e-4);
    EXPECT_FLOAT_EQ(p.m_standingA[0], 0.0f);
    EXPECT_FLOAT_EQ(p.m_standingB[0], 5.0f);
}

// Tick 0 is day 0, a multiple of 7: a new game's very first pass settles.
TEST_F(BookkeepingTest, DayZeroSettlesInTheFirstPass) {
    AddTraders();
    CTrader& p = Trader(kPlayer);
    p.m_accounts[CTrader::ACC_RENT_WEEK] = 500;
    p.m_accounts[CTrader::ACC_SHIP_WAGES_WEEK] = 800;
    p.m_experience = static_cast<uint16_t>((230 << 8) | 0x42);
    p.m_loanBlock = 3;
    const int32_t money = p.m_money;
    SetDay(0);
    p.DailyUpdate(kPlayer);
    EXPECT_EQ(p.m_money, money - 300);  // may go below what it was; nothing else happens
    EXPECT_EQ(p.m_accounts[CTrader::ACC_SHIP_WAGES_WEEK], 0);
    EXPECT_EQ(p.m_experience, (200 << 8) | 0x42);  // whole points above 200 cut back
    EXPECT_EQ(p.m_loanBlock, 2);

    // The next day is no settlement day.
    p.m_accounts[CTrader::ACC_RENT_WEEK] = 500;
    p.m_experience = static_cast<uint16_t>(230 << 8);
    SetDay(1);
    p.DailyUpdate(kPlayer);
    EXPECT_EQ(p.m_money, money - 300);
    EXPECT_EQ(p.m_accounts[CTrader::ACC_RENT_WEEK], 500);
    EXPECT_EQ(p.m_experience, 230 << 8);
    EXPECT_EQ(p.m_loanBlock, 2);
}

TEST_F(BookkeepingTest, MoneyMayFallBelowZero) {
    AddTraders();
    CTrader& p = Trader(kPlayer);
    p.m_money = 100;
    p.m_accounts[CTrader::ACC_OFFICE_TAX_WEEK] = 250;
    SetDay(7);
    p.DailyUpdate(kPlayer);
    EXPECT_EQ(p.m_money, -150);
    EXPECT_EQ(p.m_companyValue, -150);
}

// Usable ships count; those under construction or sunk only count as ships. Hull sums above
// 2,147,483 are scaled before the per-mille division.
TEST_F(BookkeepingTest, FleetFiguresAndConditionWithLargeHulls) {
    AddTraders();
    CShip& a = AddShip(kPlayer, 0);
    a.m_capacity = 300000;
    a.m_crew = 20;
    a.m_maxHull = 2000000;
    a.m_hull = 1000000;
    a.m_cargo[GOOD_WINE] = 1000;
    CShip& b = AddShip(kPlayer, 255, 5);
    b.m_capacity = 200000;
    b.m_crew = 10;
    b.m_maxHull = 2000000;
    b.m_hull = 2000000;
    AddShip(kPlayer, 0, 12).m_capacity = 999;  // under construction
    AddShip(kPlayer, 0, 15).m_maxHull = 5000;  // sunk
    CTrader& p = Trader(kPlayer);
    SetDay(1);
    p.DailyUpdate(kPlayer);
    EXPECT_EQ(p.m_shipCount, 4);
    EXPECT_EQ(p.m_usableShips, 2);
    EXPECT_EQ(p.m_fleetCapacity, 500000);
    EXPECT_EQ(p.m_fleetCrew, 30);
    EXPECT_EQ(p.m_fleetCondition, 750);
    // Two snaikkas count, one at half its hull (10439 / 2) and one whole.
    EXPECT_EQ(p.m_companyValue,
              p.m_money + static_cast<int32_t>(1000.0f * g_GoodBasePrice[GOOD_WINE]) + 5219 + 10439);
    // Fleet bonus 5 (capacity / 100,000), value bonus 5: B everywhere 10, A 0.
    EXPECT_FLOAT_EQ(p.m_standingB[7], 10.0f);
    EXPECT_FLOAT_EQ(p.m_standingA[7], 0.0f);
}

TEST_F(BookkeepingTest, HarbourGuardShipAndOfficeWorkersAddStanding) {
    AddTraders();
    CTrader& p = Trader(kPlayer);
    p.m_money = 0;
    AddShip(kPlayer, 4);
    g_Towns[4].m_harbourGuardShip = 0;
    g_Towns[5].m_harbourGuardShip = 0;
    AddShip(kComputer, 5);
    g_Towns[6].m_harbourGuardShip = 1;  // another trader's ship
    g_Fleet.m_ships.push_back(CShip());
    g_Fleet.m_ships.back().m_owner = kPlayer;  // a free entry (state 255) that was the player's
    g_Towns[7].m_harbourGuardShip = 2;
    CKontor& k = Office(kPlayer, 4);
    const uint16_t b = g_World.AllocateBusiness();
    g_World.GetBusiness(b)->Init(4, 10, 1);
    g_World.GetBusiness(b)->m_workers = 30;
    k.m_firstBusiness = b;
    SetDay(1);
    p.DailyUpdate(kPlayer);
    // Company value 22,094 gives a value bonus of 0.22094 in B.
    const float bonus = static_cast<float>(CKontor::kBaseValue) * 0.00001f;
    EXPECT_NEAR(p.m_standingA[4], 1.0f + 0.3f, 1e-5);
    EXPECT_NEAR(p.m_standingB[4], 1.0f + 0.3f + bonus, 1e-5);
    EXPECT_NEAR(p.m_standingA[5], 1.0f, 1e-5);
    EXPECT_NEAR(p.m_standingB[6], bonus, 1e-5);
    EXPECT_NEAR(p.m_standingA[7], 0.0f, 1e-6);
}

// The fading parts fade by 1 % a day; a negative total shows as 0 while the parts keep their
// values.
TEST_F(BookkeepingTest, FadingPartsAndNegativeTotals) {
    AddTraders();
    CTrader& p = Trader(kPlayer);
    p.m_money = 0;
    p.m_standingPartsA[3][0] = 2.0f;
    p.m_standingPartsA[3][1] = -10.0f;
    p.m_standingPartsB[3][0] = 1.0f;
    p.m_standingPartsB[3][1] = 4.0f;
    SetDay(1);
    p.DailyUpdate(kPlayer);
    EXPECT_FLOAT_EQ(p.m_standingPartsA[3][1], -9.9f);
    EXPECT_FLOAT_EQ(p.m_standingPartsA[3][0], 2.0f);
    EXPECT_FLOAT_EQ(p.m_standingA[3], 0.0f);
    EXPECT_FLOAT_EQ(p.m_standingB[3], 1.0f + 3.96f);
}

// The spouse's standing counts half in every town; a human trader's bonuses are scaled by the
// standing factor, a computer trader's are not.
TEST_F(BookkeepingTest, SpouseBonusAndStandingFactor) {
    AddTraders();
    g_World.m_standingFactor = 0.8f;
    for (uint16_t index : {kPlayer, kComputer}) {
        CTrader& t = Trader(index);
        t.m_money = 0;
        t.m_spouseTown = 3;
        t.m_spouseStandingA = 10;
        t.m_spouseStandingB = 6;
        SetDay(1);
        t.DailyUpdate(index);
    }
    EXPECT_FLOAT_EQ(Trader(kPlayer).m_standingA[9], 5.0f * 0.8f);
    EXPECT_FLOAT_EQ(Trader(kPlayer).m_standingB[9], 3.0f * 0.8f);
    EXPECT_FLOAT_EQ(Trader(kComputer).m_standingA[9], 5.0f);
    EXPECT_FLOAT_EQ(Trader(kComputer).m_standingB[9], 3.0f);

    // Unmarried (spouse town 20 or more): no spouse terms.
    Trader(kComputer).m_spouseTown = 255;
    Trader(kComputer).DailyUpdate(kComputer);
    EXPECT_FLOAT_EQ(Trader(kComputer).m_standingA[9], 0.0f);
    EXPECT_FLOAT_EQ(Trader(kComputer).m_standingB[9], 0.0f);
}

// Penalty drifts by 12 a day toward zero and then alternates; the day counter stops at 20.
TEST_F(BookkeepingTest, PenaltyAndDayCounterDrift) {
    struct Case {
        int16_t before;
        int16_t after;
    };
    for (Case c :
         {Case{0, 12}, Case{12, 0}, Case{1, -11}, Case{-100, -88}, Case{100, 88}, Case{-32768, -32756}}) {
        TraderTest::Clear();
        AddTraders();
        CTrader& p = Trader(kPlayer);
        p.m_penalty = c.before;
        p.m_dayCounter = 19;
        SetDay(1);
        p.DailyUpdate(kPlayer);
        EXPECT_EQ(p.m_penalty, c.after) << c.before;
        EXPECT_EQ(p.m_dayCounter, 20);
        p.DailyUpdate(kPlayer);
        EXPECT_EQ(p.m_dayCounter, 20);
    }
}

// Reputation moves one point a day toward 20 x the home rank (ranks 7 and above count
// 2 x rank - 6), lowered by the whole penalty points after the day's drift.
TEST_F(BookkeepingTest, ReputationMovesTowardTheRankTarget) {
    struct Case {
        uint8_t rank;
        int16_t penalty;  // before the day's drift of 12
        int16_t before;
        int16_t after;
    };
    const Case cases[] = {
        {0, 0, 0, 1},    // equal to the target: rises
        {0, 0, 1, 0},    // above: falls
        {3, 0, 59, 60},  // target 60
        {3, 0, 60, 61},
        {7, 0, 159, 160},  // target (2 x 7 - 6) x 20 = 160
        {7, 0, 161, 160},
        {2, 0x030C, 19, 18},  // penalty 0x0300 after the drift: target (2 - 3) x 20 = -20
        {2, 0x030C, -21, -20},
        {2, -0x0500, 39, 40},  // a negative penalty does not raise the target
    };
    for (const Case& c : cases) {
        TraderTest::Clear();
        AddTraders();
        CTrader& p = Trader(kPlayer);
        p.m_socialRank[p.m_homeTown] = c.rank;
        p.m_penalty = c.penalty;
        p.m_reputation = c.before;
        SetDay(1);
        p.DailyUpdate(kPlayer);
        EXPECT_EQ(p.m_reputation, c.after) << "rank " << int(c.rank) << " penalty " << c.penalty;
    }
}

// On the first of a month the ranks are re-examined; a human player's promotion at home is
// announced with a film (kind = new rank - 1) and the office marker shows the new rank.
TEST_F(BookkeepingTest, MonthlyPromotionIsAnnouncedToTheLocalPlayer) {
    AddTraders();
    RecordingParchment parchment;
    RecordingTownView view(0);
    Views().videoParchment = &parchment;
    Views().townView = &view;
    g_Towns[0].m_lotMap.m_points[1] = TownPoint{12, 34};
    CTrader& p = Trader(kPlayer);
    CKontor* k = g_World.FindKontor(kPlayer, 0, true);
    k->m_buildDays = 10;
    p.m_standingPartsA[0][0] = 5.0f;  // A exactly 5; B gets the value bonus of 5 (> 2)

    g_World.SetDate(31, 1300);  // 1 February
    ASSERT_EQ(g_World.m_day, 1);
    p.DailyUpdate(kPlayer);
    EXPECT_EQ(p.m_socialRank[0], 1);
    ASSERT_EQ(parchment.announced.size(), 1u);
    EXPECT_EQ(parchment.opened, 1);
    EXPECT_EQ(parchment.announced[0].kind, 0);
    EXPECT_EQ(parchment.announced[0].id1, kPlayer);
    EXPECT_EQ(parchment.announced[0].id2, 0);
    ASSERT_EQ(view.tiles.size(), 1u);
    EXPECT_EQ(view.tiles[0].a, 12);
    EXPECT_EQ(view.tiles[0].b, 34);
    EXPECT_EQ(view.tiles[0].c, 44);
    EXPECT_EQ(view.tiles[0].d, 1);  // rank class
    ASSERT_EQ(view.overlays.size(), 1u);
    EXPECT_EQ(view.overlays[0].c, 30);  // 40 - 10 build days left
    EXPECT_EQ(view.overlays[0].d, 40);

    // The next day is no month start: no second step.
    p.m_standingPartsB[0][0] = 50.0f;
    p.m_standingPartsA[0][0] = 50.0f;
    g_World.SetDate(32, 1300);
    p.DailyUpdate(kPlayer);
    EXPECT_EQ(p.m_socialRank[0], 1);
    EXPECT_EQ(parchment.announced.size(), 1u);
}

// Promotions of other players are not shown here (outside hot seat); becoming mayor (rank 6)
// is announced elsewhere.
TEST_F(BookkeepingTest, NoFilmForOtherPlayersOrTheMayorsRank) {
    AddTraders();
    g_World.AddTrader(2, 0, 0, 0);  // trader 22, a second human player at home in town 2
    RecordingParchment parchment;
    Views().videoParchment = &parchment;
    g_GameSession.m_currentPlayer = kPlayer;
    CTrader& other = Trader(22);
    other.m_standingPartsA[2][0] = 5.0f;
    g_World.SetDate(59, 1300);  // 1 March
    other.DailyUpdate(22);
    EXPECT_EQ(other.m_socialRank[2], 1);
    EXPECT_TRUE(parchment.announced.empty());

    // In a hot-seat game every player's promotion is shown at this machine.
    g_GameSession.m_flags = kSessionHotSeat;
    other.m_standingA[2] = 0;
    other.m_standingPartsB[2][0] = 10.0f;
    g_World.SetDate(90, 1300);  // 1 April
    other.DailyUpdate(22);
    EXPECT_EQ(other.m_socialRank[2], 2);
    EXPECT_EQ(parchment.announced.size(), 1u);

    // The mayor's rank.
    CTrader& p = Trader(kPlayer);
    g_Towns[0].m_council.m_mayor = kPlayer;
    g_World.SetDate(120, 1300);  // 1 May
    parchment.announced.clear();
    p.DailyUpdate(kPlayer);
    EXPECT_EQ(p.m_socialRank[0], 6);
    EXPECT_TRUE(parchment.announced.empty());
}
