// The computer traders' standing events: each trader's decision pass, and the three planners
// that found trading offices, order ships and build production businesses. The decision pass
// and the office founder change the world directly and run alike everywhere; ship orders and
// businesses are posted as commands by the machine that draws for the world.
#include <algorithm>
#include <array>
#include <cstdint>

#include "common/CommandParams.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/GameTime.h"
#include "common/Random.h"
#include "common/SessionLink.h"
#include "fleet/ControlEvent.h"
#include "fleet/EventQueue.h"
#include "world/WorldChains.h"

namespace {

// Traders in use (a count set beyond the records held counts only the records).
uint16_t TraderCount() { return std::min(g_World.GetTraderCount(), g_World.GetTraderCapacity()); }

// Founding an office and the cash tests for businesses ask for more than this; for a holk exactly
// this much is enough.
constexpr int32_t kRichCash = 40000;
constexpr uint32_t kHumanPassTicks = 31 * kTicksPerDay;
constexpr uint32_t kPlannerWaitTicks = 21 * kTicksPerDay;
constexpr uint32_t kPlannerLongWaitTicks = 36 * kTicksPerDay;
// Places that must still be free in the outgoing block before the business planner starts.
constexpr uint32_t kPlannerCommandFloor = 5;
constexpr int kFirstPlannedKind = 3;
constexpr int kPlannedKinds = 5;
constexpr uint8_t kFishingHouse = 4;
constexpr int kNoKind = -1;

// The business kind that makes each of the goods 0..19 (spices: none; train oil has its own need).
constexpr int kKindOfGood[kTradeGoodsCount] = {8,       9,  4, 5, 12, 7,  kNoKind, 15, 11, 3,
                                               kNoKind, 10, 6, 9, 14, 18, 13,      20, 16, 17};

bool LeagueOrPlanning(uint8_t town) {
    return (g_Towns[town].m_stateFlags & (TSF_LEAGUE | TSF_PLANNING)) != 0;
}

// The town's productivity for a business kind (the town business's productivity word).
uint32_t Productivity(const CTown& town, int kind) { return town.m_businesses[kind].m_next; }

uint32_t KontorsInTown(const CTown& town) {
    uint32_t n = 0;
    for (uint16_t k : TownKontors(town)) {
        (void)k;
        ++n;
    }
    return n;
}

// Workers and workplaces of the businesses of the computer-owned offices in the town.
void ComputerStaffing(const CTown& town, int64_t& workers, int64_t& workplaces) {
    workers = 0;
    workplaces = 0;
    for (uint16_t k : TownKontors(town)) {
        const CKontor& office = *g_World.GetKontor(k);
        // The range test comes first because GetTrader is dereferenced right after it.
        if (office.m_owner >= TraderCount() || g_World.GetTrader(office.m_owner)->IsHuman())
            continue;
        for (uint16_t b : KontorBusinesses(office)) {
            workers += g_World.GetBusiness(b)->m_workers;
            workplaces += g_World.GetBusiness(b)->m_finishedCapacity;
        }
    }
}

bool AnyRichTrader() {
    for (uint16_t t = 20; t < TraderCount(); ++t)
        if (g_World.GetTrader(t)->m_money > kRichCash)
            return true;
    return false;
}

int64_t LeaguePopulation() {
    int64_t population = 0;
    for (const CTown& town : g_Towns)
        population += town.m_population;
    return population;
}

// A site for a building of the type near the town centre, tried in both orientations.
bool FindBusinessSite(const CTown& town, int type, int& row, int& column, int& orientation) {
    const TownPoint centre = town.m_lotMap.m_points[0];
    // The search starts -16 to +15 lots from the centre on each axis. Both draws are made once, so
    // the second orientation starts from the same point as the first.
    const int startRow = centre.row + (g_SimRandom.Next() & 31) - 16;
    const int startColumn = centre.column + (g_SimRandom.Next() & 31) - 16;
    for (int o : {32, 224}) {
        row = startRow;
        column = startColumn;
        orientation = o;
        if (town.m_lotMap.FindBuildSite(row, column, type, orientation, false))
            return true;
    }
    return false;
}

// True means that the command was posted, not that the building stands. Without a site nothing is
// posted and the caller tries the next office.
bool PostBusiness(uint16_t owner, uint8_t townIndex, int type) {
    int row = 0, column = 0, orientation = 32;
    if (!FindBusinessSite(g_Towns[townIndex], type, row, column, orientation))
        return false;
    GameCommand cmd;
    cmd.type = CMD_BUILD_BUILDING;
    cmd.p1 = Bytes4(owner, townIndex, static_cast<uint32_t>(row), static_cast<uint32_t>(column));
    // The type fills the low byte and the orientation starts at bit 8: type 4 with orientation 32
    // gives 0x2004.
    cmd.p2 = static_cast<uint32_t>(type) | (static_cast<uint32_t>(orientation) << 8);
    PostFromSimulation(cmd);
    return true;
}

// The rest of the planner's run, on the machine that draws: where the league lacks most, a
// computer trader builds the business that makes it.
void PlanBusinesses() {
    // League-wide sums per good. Offices add to use and stock below, while production is read from
    // the towns' goods alone.
    int64_t demand[kTradeGoodsCount] = {};
    int64_t production[kTradeGoodsCount] = {};
    int64_t stock[kTradeGoodsCount] = {};
    for (const CTown& town : g_Towns) {
        for (int g = 0; g < kTradeGoodsCount; ++g) {
            demand[g] += static_cast<int64_t>(town.m_demandToday[g]) + town.m_goods.m_usedToday[g];
            production[g] += town.m_goods.m_producedToday[g];
            stock[g] += town.m_goods.m_stock[g];
        }
        for (uint16_t k : TownKontors(town)) {
            const CKontor& office = *g_World.GetKontor(k);
            for (int g = 0; g < kTradeGoodsCount; ++g) {
                demand[g] += office.m_goods.m_usedToday[g];
                stock[g] += office.m_goods.m_stock[g];
            }
        }
    }
    LeagueNeeds needs = ComputeLeagueNeeds(demand, production, stock, g_World.m_month);

    struct Rated {
        uint8_t town;
        int64_t rating;
    };
    std::vector<Rated> towns;
    for (uint8_t t = 0; t < kTownCount; ++t) {
        if (!LeagueOrPlanning(t))
            continue;
        const CTown& town = g_Towns[t];
        bool free = false;
        // A kind already under construction in one of these towns loses its need, so the planner
        // doesn't order it again meanwhile. This must run before the test for a free slot, since a
        // fully occupied town still cancels the kinds it is building.
        for (uint16_t slot : town.m_constructionSlots) {
            if (slot == kNone16)
                free = true;
            else if (slot < town.GetLotCapacity() && town.m_lots[slot].type < kWorkforceTypeCount)
                needs.kinds[town.m_lots[slot].type] = 0;
        }
        if (!free)
            continue;
        int64_t workers = 0, workplaces = 0;
        ComputerStaffing(town, workers, workplaces);
        // Below 85 % staffing more workplaces would stay empty: with 100 of them, 84 workers
        // (1,680 < 1,700) rule the town out and 85 don't. A town without such workplaces passes.
        if (workplaces != 0 && workers * 20 < workplaces * 17)
            continue;
        int64_t kinds = 0;
        for (int k = kFirstPlannedKind; k < kWorkforceTypeCount; ++k)
            kinds += Productivity(town, k) > 1000;
        const uint32_t offices = KontorsInTown(town);
        // Productive kinds per office, scaled by 1,024 to keep the fraction: 6 kinds and 4 offices
        // give 1,536. Without offices the divisor is 1.
        towns.push_back({t, kinds * 1024 / (offices ? offices : 1)});
    }
    // Stable, so towns with equal ratings stay in index order.
    std::stable_sort(towns.begin(), towns.end(),
                     [](const Rated& a, const Rated& b) { return a.rating > b.rating; });

    // Holds kind numbers, sorted by need with the greatest first; needs.kinds itself keeps its
    // order and is still indexed by kind.
    std::array<int, kWorkforceTypeCount - kFirstPlannedKind> kinds{};
    for (size_t i = 0; i < kinds.size(); ++i)
        kinds[i] = kFirstPlannedKind + static_cast<int>(i);
    std::stable_sort(kinds.begin(), kinds.end(),
                     [&needs](int a, int b) { return needs.kinds[a] > needs.kinds[b]; });

    // Train oil goes first only when its need beats the greatest of all other kinds. The run then
    // ends here, even if no owner or site was found.
    if (needs.kinds[kinds[0]] < needs.trainOil) {
        for (const Rated& r : towns) {
            if (r.rating < 1 || g_Towns[r.town].m_townWord <= 899)
                continue;
            for (uint16_t k : TownKontors(g_Towns[r.town])) {
                const uint16_t owner = g_World.GetKontor(k)->m_owner;
                if (owner >= 20 && owner < TraderCount() && !g_World.GetTrader(owner)->IsHuman() &&
                    g_World.GetTrader(owner)->m_money > kRichCash)
                    if (PostBusiness(owner, r.town, kFishingHouse))
                        return;
            }
        }
        return;
    }
    // Only the five neediest kinds are tried, and the first command posted ends the run, so a run
    // builds at most one business.
    for (int i = 0; i < kPlannedKinds; ++i) {
        const int kind = kinds[i];
        if (needs.kinds[kind] < 1)
            continue;
        const int good = GetWorkforceOutputGood(kind);
        if (good < 0)
            continue;
        for (const Rated& r : towns) {
            const CTown& town = g_Towns[r.town];
            // A productivity of 1,000 is enough here, while the rating counts only kinds above
            // 1,000. The town must also hold less of the good than its threshold T(good, 0).
            if (r.rating < 1 || Productivity(town, kind) <= 999 ||
                town.m_goods.m_stock[good] >= town.T(good, 0))
                continue;
            // Owners of the first kind who keep too little of the good, then the others.
            for (uint16_t k : TownKontors(town)) {
                const CKontor& office = *g_World.GetKontor(k);
                if (office.m_owner >= TraderCount())
                    continue;
                const CTrader& owner = *g_World.GetTrader(office.m_owner);
                // An amount to keep of 0 counts as short. With 50 to keep, a stock of 24 is short
                // and 25 is not.
                const bool short_ = office.m_keepAmount[good] == 0 ||
                                    office.m_goods.m_stock[good] < office.m_keepAmount[good] / 2;
                if (short_ && (owner.m_flags & 7) == 1 && owner.m_money > kRichCash &&
                    PostBusiness(office.m_owner, r.town, kind))
                    return;
            }
            for (uint16_t k : TownKontors(town)) {
                const CKontor& office = *g_World.GetKontor(k);
                if (office.m_owner >= TraderCount())
                    continue;
                // This second pass asks for neither cash nor a shortage; it is reached only when
                // no owner in the first pass got a command posted for this town and kind.
                if ((g_World.GetTrader(office.m_owner)->m_flags & 7) > 1 &&
                    PostBusiness(office.m_owner, r.town, kind))
                    return;
            }
        }
    }
}

}  // namespace

// Picks the computer trader with the most money per office, or kNone16 if none scores above
// 40,000. With 150,000, three offices score 50,000 and qualify, while four score 37,500 and don't.
// More than five offices score 0. The loop runs downward and replaces only on a higher score, so
// ties go to the highest index.
uint16_t FindNewKontorTrader() {
    uint16_t winner = kNone16;
    int64_t best = kRichCash;
    for (int t = TraderCount() - 1; t >= 20; --t) {
        const CTrader& trader = *g_World.GetTrader(static_cast<uint16_t>(t));
        if (trader.IsHuman() || trader.m_money <= kRichCash)
            continue;
        int64_t offices = 0;
        for (uint16_t k : TraderKontors(trader)) {
            (void)k;
            ++offices;
        }
        const int64_t score = offices == 0 ? trader.m_money : offices > 5 ? 0 : trader.m_money / offices;
        if (score > best) {
            best = score;
            winner = static_cast<uint16_t>(t);
        }
    }
    return winner;
}

// Returns -1 for a town that is out of the question and 0 for one with no productive kind;
// HandleNewKontor accepts neither. Otherwise it is 1,000 per productive kind, shared among the
// offices: 5 kinds and 2 offices give 2,500.
int32_t ScoreNewKontorTown(uint8_t townIndex) {
    if (townIndex >= kTownCount || !LeagueOrPlanning(townIndex))
        return -1;
    const CTown& town = g_Towns[townIndex];
    int64_t workers = 0, workplaces = 0;
    ComputerStaffing(town, workers, workplaces);
    // About 70 % staffing in whole-number steps: for 100 workplaces, 69 workers give 9 < 10 and
    // fail, 70 give 10 and pass.
    if (workplaces != 0 && workers / 7 < workplaces / 10)
        return -1;
    int32_t score = 0;
    for (int k = 2; k < kWorkforceTypeCount; ++k)
        if (Productivity(town, k) > 1000)
            score += 1000;
    const uint32_t offices = KontorsInTown(town);
    return offices ? score / static_cast<int32_t>(offices) : score;
}

uint16_t FindShipOrderCandidate() {
    uint16_t candidate = kNone16;
    int64_t fewest = 1000;
    for (uint16_t t = 20; t < TraderCount(); ++t) {
        const CTrader& trader = *g_World.GetTrader(t);
        if (trader.IsHuman())
            continue;
        int64_t ships = 0;
        for (uint16_t s : TraderShips(trader)) {
            (void)s;
            ++ships;
        }
        // Fewer than 1,000 ships; ties go to the highest index.
        if (ships < 1000 && (candidate == kNone16 || ships <= fewest)) {
            fewest = ships;
            candidate = t;
        }
    }
    return candidate;
}

// The candidate must be a valid index, as it is dereferenced unchecked; HandleShipOrder rules out
// kNone16 first. The type drops by at most one step when the home yard can't build it, and the
// smaller type is not tested again here.
int ChooseShipOrderType(uint16_t candidate) {
    const CTrader& trader = *g_World.GetTrader(candidate);
    const uint8_t home = trader.m_homeTown < kTownCount ? trader.m_homeTown : 0;
    int type = SHIP_HOLK;
    if (trader.m_money < kRichCash || (g_Towns[home].m_stateFlags & TSF_NO_LARGE_SHIPS))
        type = SHIP_CRAYER;
    if (!g_Towns[home].CanBuildShipType(type))
        --type;
    return type;
}

// Turns the league's sums into one need per business kind, with train oil kept apart. Works on a
// copy of the demand, so the caller's array is unchanged.
LeagueNeeds ComputeLeagueNeeds(const int64_t demandIn[20], const int64_t production[20],
                               const int64_t stock[20], int month) {
    int64_t d[kTradeGoodsCount];
    std::copy(demandIn, demandIn + kTradeGoodsCount, d);
    // The eighth is added before wine is halved below: a wine demand of 800 becomes 900, then 450.
    for (int g : {GOOD_GRAIN, GOOD_HONEY, GOOD_WINE, GOOD_HEMP})
        d[g] += d[g] / 8;
    if (month < 2 || month >= 11)
        for (int g : {GOOD_GRAIN, GOOD_HEMP, GOOD_HONEY})
            d[g] = 0;
    d[GOOD_WINE] /= 2;
    d[GOOD_SALT] /= 2;

    LeagueNeeds needs;
    // Goods 1 and 13 share kind 9. Counting down writes good 1 last, so its need is the one that
    // stands; counting up would change the result.
    for (int g = kTradeGoodsCount - 1; g >= 0; --g) {
        // A margin of 3/32 on top of production: 1,600 counts as 1,750. A demand of 1,749 is then
        // covered and gives need 0, while 1,750 gives 1,750 / 16 = 109.
        const int64_t p = production[g] + production[g] / 16 + production[g] / 32;
        int64_t need = 0;
        if (!(d[g] < stock[g] / 32 || d[g] < p))
            need = production[g] > 100 ? d[g] / (production[g] / 100) : 100;
        const int32_t value = static_cast<int32_t>(std::min<int64_t>(need, INT32_MAX));
        if (g == GOOD_TRAIN_OIL)
            needs.trainOil = value;
        else if (kKindOfGood[g] != kNoKind)
            needs.kinds[kKindOfGood[g]] = value;
    }
    return needs;
}

void PlannerRate(int64_t population, uint32_t& runs, uint32_t& interval) {
    // An empty league would divide by zero: no runs, and the planner looks again in a year.
    if (population <= 0) {
        runs = 0;
        interval = kTicksPerYear;
        return;
    }
    // The runs share 1,121,280,000 / 12,000 = 93,440 ticks. A population of 60,000 gives 35 runs,
    // one every 2,670 ticks; the added 1 keeps the interval from ever being 0.
    runs = static_cast<uint32_t>(population * 7 / 12000);
    interval = static_cast<uint32_t>(int64_t{1121280000} / (population * 7) + 1);
}

// Runs one trader's decision pass and sets when the next is due. The trader's number is read from
// the event record; if it is out of range the result is 0 and the due tick stays as it was.
uint32_t CEventQueue::HandleTraderPass(uint16_t index, uint32_t now) {
    const uint16_t trader = m_records[index].U16(8);
    if (trader >= TraderCount())
        return 0;
    CTrader& t = *g_World.GetTrader(trader);
    const uint32_t delay = t.IsHuman() ? kHumanPassTicks : t.RunAI(index);
    // Fetched again by index: the pass may have moved the pool.
    EventRecord& record = m_records[index];
    // Counted from the old due tick, not from now, so a late pass doesn't shift the rhythm. If
    // that still isn't in the future, the next tick is taken, so the event can't fall due again at
    // once.
    record.m_due += delay;
    if (record.m_due <= now)
        record.m_due = now + 1;
    return 1;
}

// Has no DrawsForWorld test: every machine founds the office itself, so the choice may rest only
// on state they share and must not draw random numbers.
uint32_t CEventQueue::HandleNewKontor(uint16_t index, uint32_t /*now*/) {
    const uint16_t trader = FindNewKontorTrader();
    if (trader == kNone16) {
        m_records[index].m_due += kPlannerWaitTicks;
        return 1;
    }
    int town = -1;
    int32_t best = 0;
    for (uint8_t t = 0; t < kTownCount; ++t) {
        const int32_t score = ScoreNewKontorTown(t);
        // Starting from 0 leaves out the scores -1 and 0; among equal scores the lowest town index
        // wins.
        if (score > best) {
            best = score;
            town = t;
        }
    }
    if (town < 0) {
        m_records[index].m_due += kPlannerLongWaitTicks;
        return 1;
    }
    g_World.FindKontor(trader, static_cast<uint16_t>(town), true);
    // The wait varies without a random draw: town 3 and trader 25 give 148 * 72 = 10,656 ticks.
    m_records[index].m_due += (static_cast<uint32_t>(town) + trader + 120) * 72;
    return 1;
}

uint32_t CEventQueue::HandleShipOrder(uint16_t index, uint32_t /*now*/) {
    const int64_t population = LeaguePopulation();
    int64_t ships = 0;
    for (uint16_t t = 0; t < TraderCount(); ++t) {
        const CTrader& trader = *g_World.GetTrader(t);
        // Computer traders' ships are counted along their chains; for the others the m_usableShips
        // count is taken.
        if (t >= 20 && !trader.IsHuman()) {
            for (uint16_t s : TraderShips(trader)) {
                (void)s;
                ++ships;
            }
        } else {
            ships += trader.m_usableShips;
        }
    }
    const uint16_t candidate = FindShipOrderCandidate();
    // Orders stop at one ship per 400 people: a population of 60,000 allows a new order only below
    // 150 ships.
    if (ships * 400 >= population || candidate == kNone16) {
        m_records[index].m_due += kPlannerWaitTicks;
        return 1;
    }
    // The due tick moves before the DrawsForWorld test, so the machines that post nothing keep the
    // same schedule as the one that does.
    m_records[index].m_due += kPlannerLongWaitTicks;
    if (!DrawsForWorld())
        return 1;
    const int type = ChooseShipOrderType(candidate);
    const uint8_t home = g_World.GetTrader(candidate)->m_homeTown % kTownCount;
    // Starts at the candidate's home town and wraps round all towns; the first that can give the
    // costs gets the single order. The type was chosen for the home town and stays the same for
    // the others.
    for (int i = 0; i < kTownCount; ++i) {
        const uint8_t town = static_cast<uint8_t>((home + i) % kTownCount);
        ShipBuildCostRecord costs;
        if (g_Towns[town].GetShipBuildCosts(costs, type, candidate)) {
            PostFromSimulation(GameCommand(CMD_ORDER_SHIP, static_cast<uint32_t>(type), candidate, town, 1));
            break;
        }
    }
    return 1;
}

uint32_t CEventQueue::HandleBusinessPlanner(uint16_t index, uint32_t /*now*/) {
    {
        EventRecord& record = m_records[index];
        // The rate is worked out again only when the year changes and is kept in the record, so
        // population shifts during a year don't alter the interval.
        if (record.U32(kPlannerYearAt) != g_World.m_year) {
            uint32_t runs = 0, interval = 0;
            PlannerRate(LeaguePopulation(), runs, interval);
            record.SetU32(kPlannerRunsAt, runs);
            record.SetU32(kPlannerIntervalAt, interval);
            record.SetU32(kPlannerYearAt, g_World.m_year);
        }
        record.m_due += record.U32(kPlannerIntervalAt);
    }
    // The schedule above has already advanced on every machine; from here on only the drawing one
    // continues. The cheap tests spare it the league-wide count when the block is nearly full or
    // no trader from index 20 on has more than 40,000.
    if (!DrawsForWorld() || QueuedCommandCount() + kPlannerCommandFloor > kOutgoingBlockPlaces ||
        !AnyRichTrader())
        return 1;
    PlanBusinesses();
    return 1;
}
