// The computer traders' own decisions: the pass the event queue runs for each of them about
// once a day (stock targets, fleet marks, emergency loans, houses, guilds), and their answers
// to the ship auctions and to the league's request for ships. Stock targets and fleet marks
// are set in the records on every machine; what starts something in the world is posted as a
// command, and only by the machine that draws for the world.
#include <algorithm>
#include <cstdint>

#include "common/CommandParams.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/GameTime.h"
#include "common/SessionLink.h"
#include "fleet/ControlEvent.h"
#include "fleet/EventQueue.h"
#include "world/MessageList.h"
#include "world/ShipValue.h"
#include "world/WorldChains.h"

namespace {

// Payload of the decision record, by offset within the record.
constexpr int kPassTraderAt = 8;
constexpr int kFourPassAt = 16;
constexpr int kMonthPassAt = 17;

constexpr int32_t kLowMoney = 5000;
// No planner posts while this many of the outgoing block's places are taken.
constexpr uint32_t kPlannerQueueLimit = 43;
constexpr uint8_t kCitizenLender = 255;
constexpr uint8_t kNoLoanOfferSlot = 255;
// Three building types per citizen class: 21 to 23 for the first, 24 to 26 for the second, 27 to
// 29 for the third. AIPlanBuildings relies on this both when it maps a type to a class and when it
// picks the type to build.
constexpr int kFirstHouseType = 21;
constexpr int kLastHouseType = 29;
constexpr uint32_t kShipLarge = 0x02;

// Asked at the start of each planner, before any search, so a crowded outgoing block costs neither
// the work nor a command. The loan request does not ask it.
bool PlannersHaveRoom() { return QueuedCommandCount() < kPlannerQueueLimit; }

}  // namespace

// Runs one decision pass and returns a day's ticks plus the trader's caution, so passes of traders
// with different caution drift apart. The counters live in the event record, not in the trader.
// Everything above the DrawsForWorld test runs on every machine and must stay free of
// machine-dependent choices, or the records would differ.
uint32_t CTrader::RunAI(uint16_t eventIndex) {
    EventRecord* record = g_EventQueue.GetRecord(eventIndex);
    if (!record)
        return kTicksPerDay;
    const uint16_t index = record->U16(kPassTraderAt);

    // Counts 0 to 3: a stored 3 becomes 4, wraps to 0 and sets the stock targets, so this happens
    // on every fourth pass.
    uint8_t four = static_cast<uint8_t>(record->U8(kFourPassAt) + 1);
    if (four > 3) {
        four = 0;
        AISetStockTargets();
    }
    record->SetU8(kFourPassAt, four);

    // Same scheme with a longer round: a stored 30 wraps to 0, so the review comes on every 31st
    // pass.
    uint8_t month = static_cast<uint8_t>(record->U8(kMonthPassAt) + 1);
    if (month > 30) {
        month = 0;
        if (IsLimitedComputer())
            AIReviewFleet(index);
        else
            AIReviewKontors();
    }
    record->SetU8(kMonthPassAt, month);

    const uint32_t result = kTicksPerDay + m_caution;
    if (m_money < kLowMoney)
        RequestEmergencyLoan(index);
    // Limited computer traders stop here on every machine: they neither build nor join guilds.
    if (IsLimitedComputer() || !DrawsForWorld())
        return result;

    // Posting schedules nothing, but the record is fetched again by index all the same.
    record = g_EventQueue.GetRecord(eventIndex);
    // A stored 255 wraps to 0 and suppresses building for this one pass; the 0 written back lets
    // the next pass plan again. Any other value plans at once.
    const uint8_t skip = static_cast<uint8_t>(record->U8(kTraderPassBuildSkipAt) + 1);
    if (skip != 0) {
        AIPlanBuildings(index);
        record = g_EventQueue.GetRecord(eventIndex);
        record->SetU8(kTraderPassBuildSkipAt, 0);
    } else {
        record->SetU8(kTraderPassBuildSkipAt, skip);
    }
    AIJoinGuild(index);
    return result;
}

// Sets for each office and good the amount to keep back, as a number of days of today's use
// rounded up to whole units. Goods without use today get 0, so an old target does not linger.
void CTrader::AISetStockTargets() {
    for (uint16_t k : TraderKontors(*this)) {
        CKontor& office = *g_World.GetKontor(k);
        const uint32_t flags = office.m_town < kTownCount ? g_Towns[office.m_town].m_stateFlags : 0;
        // The days to cover: 35 if any of the 0x0E00 flags is set, else 28 for any of 0x19, else
        // 14. The first group wins when both are present, and an office with an invalid town
        // counts as having no flags.
        const int64_t m = (flags & 0x0E00) ? 35 : (flags & 0x19) ? 28 : 14;
        for (int good = 0; good < kGoodsCount; ++good) {
            const int64_t need = office.m_goods.m_usedToday[good];
            if (need < 1) {
                office.m_keepAmount[good] = 0;
                continue;
            }
            // An exact multiple of the unit still gains one unit.
            const int64_t unit = g_GoodIsBarrel[good] ? 200 : 2000;
            // With a barrel good, a use of 100 and 14 days, 1400 / 200 gives 7, plus 1 is 8 units,
            // so 1600 is kept. The 64-bit product is clamped on the next line before it goes into
            // the 32-bit field.
            const int64_t keep = (need * m / unit + 1) * unit;
            office.m_keepAmount[good] = keep > INT32_MAX ? INT32_MAX : static_cast<int32_t>(keep);
        }
        office.m_flags |= CKontor::KF_STOCK_BALANCING;
    }
}

// Marks at most one more ship per review as fitted to fight, until a quarter of the fleet is
// marked.
void CTrader::AIReviewFleet(uint16_t /*index*/) {
    int32_t ships = 0;
    int32_t fitted = 0;
    for (uint16_t s : TraderShips(*this)) {
        ++ships;
        fitted += (g_Fleet.m_ships[s].m_flags & SHIP_FITTED_TO_FIGHT) != 0;
    }
    // The division rounds down: seven ships need one fitted, eight need two, and a fleet of fewer
    // than four never gets a mark. Snaikkas count toward the fleet here although they are passed
    // over below.
    if (fitted >= ships / 4)
        return;
    for (uint16_t s : TraderShips(*this)) {
        CShip& ship = g_Fleet.m_ships[s];
        if ((ship.m_class & 3) == SHIP_SNAIKKA || (ship.m_flags & SHIP_FITTED_TO_FIGHT))
            continue;
        ship.m_flags |= SHIP_FITTED_TO_FIGHT;
        if (ship.m_level < 2)
            ++ship.m_level;
        return;
    }
}

void CTrader::AIReviewKontors() {
    // Per town the office's surplus of production over need and of stock over keep amounts,
    // per home town of the ships their capacity and condition. Nothing acts on the sums yet.
    int64_t surplus[kTownCount] = {};
    int64_t capacity[kTownCount] = {};
    for (uint16_t k : TraderKontors(*this)) {
        const CKontor& office = *g_World.GetKontor(k);
        if (office.m_town >= kTownCount)
            continue;
        for (int good = 0; good < kGoodsCount; ++good)
            surplus[office.m_town] += static_cast<int64_t>(office.m_goods.m_producedToday[good]) -
                                      office.m_goods.m_usedToday[good] + office.m_keepAmount[good] -
                                      office.m_goods.m_stock[good];
    }
    for (uint16_t s : TraderShips(*this)) {
        const CShip& ship = g_Fleet.m_ships[s];
        if (ship.m_homeTown < kTownCount)
            capacity[ship.m_homeTown] += ship.m_capacity;
    }
    (void)surplus;
    (void)capacity;
}

// Posts a loan grant for a trader short of money. Limited traders get fixed terms of 50000 for one
// week; for the others the amount follows the company value, and a negative value or a running
// m_loanBlock, which DailyUpdate lowers weekly, rules the loan out.
void CTrader::RequestEmergencyLoan(uint16_t index) {
    if (!DrawsForWorld() || g_World.GetTraderCount() <= 20)
        return;
    int32_t amount = 50000;
    int32_t repay = 0;
    uint32_t weeks = 1;
    if (!IsLimitedComputer()) {
        if (m_companyValue < 0 || m_loanBlock != 0)
            return;
        // A value of 40000 gives an amount of 10000 and a repay figure of 1250 * 7 = 8750. Above
        // 100000 the amount stays at 25000.
        amount = m_companyValue <= 100000 ? m_companyValue / 4 : 25000;
        repay = amount / 8 * 7;
        weeks = 12;
    }
    const uint8_t home = m_homeTown < kTownCount ? m_homeTown : 0;
    GameCommand cmd;
    cmd.type = CMD_GRANT_LOAN;
    cmd.p1 = static_cast<uint32_t>(m_socialRank[home]) << 8;  // weekly rate 0
    // Amount and repay share one word, 16 bits each. The largest amount, 50000, still fits;
    // anything above 65535 would lose its high bits.
    cmd.p2 = (static_cast<uint32_t>(amount) & 0xFFFF) | (static_cast<uint32_t>(repay) << 16);
    cmd.p3 =
        weeks | (static_cast<uint32_t>(kCitizenLender) << 16) | (static_cast<uint32_t>(index & 0xFF) << 24);
    cmd.p4 = home | (static_cast<uint32_t>(kNoLoanOfferSlot) << 8);
    PostFromSimulation(cmd);
}

// Picks the town and citizen class with the tightest housing among the towns where the trader has
// an office, then posts one house there if a site is found.
void CTrader::AIPlanBuildings(uint16_t index) {
    if (!PlannersHaveRoom())
        return;
    // The score is citizens as a percentage of housing, so only 99 or more starts a house: 990
    // citizens on 1000 places pass, 980 do not.
    int32_t best = 98;
    int chosen = -1;
    int houseType = 0;
    for (uint16_t k : TraderKontors(*this)) {
        const uint16_t t = g_World.GetKontor(k)->m_town;
        if (t >= kTownCount)
            continue;
        const CTown& town = g_Towns[t];
        int32_t need[3] = {100, 100, 100};
        bool free = false;
        for (uint16_t slot : town.m_constructionSlots) {
            if (slot < town.GetLotCapacity()) {
                const int type = town.m_lots[slot].type;
                // A house already under construction sets its class's need to 0, so no second one
                // for that class is started in the town meanwhile.
                if (type >= kFirstHouseType && type <= kLastHouseType)
                    need[(type - kFirstHouseType) / 3] = 0;
            } else if (slot == kNone16) {
                free = true;
            }
            // Any other value is a paving job: neither a house nor a free slot.
        }
        if (!free)
            continue;
        for (int c = 0; c < 3; ++c) {
            int64_t s = static_cast<int64_t>(town.m_citizens[c]) * need[c];
            // Housing of 10 or less is not divided by, which avoids a division by zero and gives
            // such a class a very high score.
            if (town.m_housing[c] > 10)
                s /= town.m_housing[c];
            if (s > best) {
                best = static_cast<int32_t>(s);
                chosen = t;
                houseType = kFirstHouseType + 3 * c;
            }
        }
    }
    if (chosen < 0)
        return;
    CTown& town = g_Towns[chosen];
    const int orientation = town.m_houseBalance > 0 ? 224 : 32;
    const TownPoint church = town.m_lotMap.m_points[3];
    // The search starts 2 to 5 fields beyond the church in both directions, varied by day and tick
    // so that houses do not all begin from one spot.
    int row = church.row - (g_World.m_day & 3) + 5;
    int column = church.column - static_cast<int>(g_World.GetTick() & 3) + 5;
    const bool inside = (town.m_stateFlags & TSF_SIEGE) != 0;
    if (!town.m_lotMap.FindBuildSite(row, column, houseType, orientation, inside))
        return;
    GameCommand cmd;
    cmd.type = CMD_BUILD_BUILDING;
    cmd.p1 = Bytes4(index, static_cast<uint32_t>(chosen), static_cast<uint32_t>(row),
                    static_cast<uint32_t>(column));
    cmd.p2 = static_cast<uint32_t>(houseType) | (static_cast<uint32_t>(orientation) << 8);
    PostFromSimulation(cmd);
}

// Considers only the town with the highest combined standing above 1.0 where the trader has an
// office and no membership. If its fee is too high, no second choice is tried.
void CTrader::AIJoinGuild(uint16_t index) {
    if (!PlannersHaveRoom() || index < 20 || m_firstKontor == kNone16)
        return;
    int town = -1;
    float best = 1.0f;
    for (uint16_t k : TraderKontors(*this)) {
        const uint16_t t = g_World.GetKontor(k)->m_town;
        if (t >= kTownCount || (m_guildMask & (1u << t)))
            continue;
        const float standing = m_standingA[t] + m_standingB[t];
        if (standing > best) {
            best = standing;
            town = t;
        }
    }
    if (town < 0)
        return;
    const int32_t fee = g_Towns[town].GetGuildEntryFee(index);
    // The full fee must fit in a quarter of the money, though only half is charged: with 6000, a
    // fee of 1500 passes and 750 is posted.
    if (fee > (m_money >> 2))
        return;
    // Computer traders pay half the fee.
    PostFromSimulation(
        GameCommand(CMD_JOIN_GUILD, index, static_cast<uint32_t>(town), static_cast<uint32_t>(fee / 2)));
}

// Returns the trader's bid, or 0 for none. Bids are made only in the home town or where the trader
// has an office.
int32_t CTrader::GetAuctionBid(uint16_t /*index*/, uint16_t ship, uint8_t town) const {
    const CShip* s = g_Fleet.m_ships.size() > ship ? &g_Fleet.m_ships[ship] : nullptr;
    if (IsHuman() || !s || town >= kTownCount)
        return 0;
    const bool homeBlocksLarge =
        m_homeTown < kTownCount && (g_Towns[m_homeTown].m_stateFlags & TSF_NO_LARGE_SHIPS);
    if ((s->m_class & kShipLarge) && (homeBlocksLarge || IsLimitedComputer()))
        return 0;
    if (town != m_homeTown) {
        bool office = false;
        for (uint16_t k : TraderKontors(*this))
            office = office || g_World.GetKontor(k)->m_town == town;
        if (!office)
            return 0;
    }
    const int64_t target = m_fleetTarget;
    if (target < 1)
        return 0;
    // The factor is in 1024ths of the estimated value. Without capacity it is 1200, so a ship
    // worth 10000 draws 11718. Below the target it grows with the shortfall up to 1250; from the
    // target on it falls as capacity grows.
    const int64_t cap = m_fleetCapacity;
    int64_t factor;
    if (cap < 1)
        factor = 1200;
    else if (cap < target)
        factor = std::min<int64_t>(static_cast<int64_t>(m_boldness) * 2 * target / cap + 800, 1250);
    else
        factor = (500 - static_cast<int64_t>(m_caution)) * target / cap + 400 + m_boldness;
    return static_cast<int32_t>(static_cast<int64_t>(EstimateShipValue(town, ship)) * factor >> 10);
}

// Finds the two strongest available ships in one pass. On false, first may still hold a ship, so
// callers must check the result.
bool CTrader::FindShipsForLeague(uint16_t& first, uint16_t& second, uint8_t town) const {
    first = kNone16;
    second = kNone16;
    const bool townBlocksLarge = town < kTownCount && (g_Towns[town].m_stateFlags & TSF_NO_LARGE_SHIPS);
    for (uint16_t s : TraderShips(*this)) {
        const CShip& ship = g_Fleet.m_ships[s];
        const uint16_t state = ship.m_state;
        const bool stateFits = state <= 6 || state == 11 || state == 13 || state == 14;
        if (ship.m_hull <= 0 || !stateFits || ship.m_convoy != kNone16)
            continue;
        if ((ship.m_class & kShipLarge) && townBlocksLarge)
            continue;
        if (first == kNone16 || ship.m_weaponStrength > g_Fleet.m_ships[first].m_weaponStrength) {
            // The former best moves down before it is replaced: strengths 5, 9, 7 end with 9 and
            // 7. Equal strengths keep the ship met earlier.
            second = first;
            first = s;
        } else if (second == kNone16 || ship.m_weaponStrength > g_Fleet.m_ships[second].m_weaponStrength) {
            second = s;
        }
    }
    return first != kNone16 && second != kNone16;
}

// A computer trader's ships are ordered to the town at once; a human only receives a letter and
// decides alone.
void CTrader::RequestLeagueShips(const uint16_t ships[2], int receiver, uint8_t town, uint32_t days) {
    if (!IsHuman()) {
        // Every machine runs the league's diet; the orders are posted by one of them only.
        if (!DrawsForWorld())
            return;
        for (int i = 0; i < 2; ++i)
            if (ships[i] < g_Fleet.m_ships.size())
                PostFromSimulation(GameCommand(CMD_SHIP_SAIL_TO, ships[i], town, 0, 0));
        return;
    }
    CMessage letter;
    letter.m_kind = kLetterLeagueShips;
    letter.m_subKind = g_World.m_aldermanTown;
    letter.SetPayloadU16(0, static_cast<uint16_t>((m_firstNameIndex << 8) | m_familyNameIndex));
    // The town takes the low five bits and the day the rest: day 100 plus 14 days for town 5 gives
    // 114 * 32 + 5 = 3653.
    letter.SetPayloadU16(2, static_cast<uint16_t>((days + g_World.m_dayOfYear) * 32 + town));
    for (int i = 0; i < 2; ++i) {
        const uint16_t name = ships[i] < g_Fleet.m_ships.size() ? g_Fleet.m_ships[ships[i]].m_nameIndex : 0;
        letter.SetPayloadU16(4 + 2 * i, name);
    }
    g_Letters.Post(receiver, letter);
}
