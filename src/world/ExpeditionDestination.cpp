/*
 * Runs the far destinations of expeditions: what they offer and want, how prices follow their
 * stocks, how a convoy trades there and how far they lie. Init fills a destination from four
 * bytes, and Discover claims it once for a convoy's owner. TradeWithConvoy sells the wanted goods
 * first, so that the emptied holds and the money earned serve the purchases that follow. Sales
 * raise the holdings and purchases lower the stocks, RefillDaily works against both, and
 * GetPriceIntegral turns these levels into prices. The functions at the end measure routes on the
 * chart by zones and waypoints.
 */
#include "world/ExpeditionDestination.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "common/BoundedText.h"
#include "common/ByteIO.h"
#include "common/Goods.h"
#include "common/NoticeKinds.h"
#include "common/SaveVersions.h"
#include "common/Views.h"
#include "fleet/Fleet.h"
#include "fleet/FleetRules.h"
#include "world/MessageList.h"

namespace {
constexpr int kTradingPlaces = CExpeditionDestination::kTradingPlaceCount;
// Kind and default type of the trading places 0..20.
constexpr uint8_t kPlaceKind[kTradingPlaces] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                2, 3, 3, 4, 4, 4, 5, 5, 5, 5};
// Used by Init when its type byte is neither 0 nor 1.
constexpr uint8_t kPlaceType[kTradingPlaces] = {1, 0, 1, 0, 1, 1, 0, 0, 1, 0, 0,
                                                1, 0, 1, 1, 1, 0, 0, 1, 0, 1};
// Per kind the offered pair, then the three wanted candidates; read as one flat table so that
// candidate 3 of a kind is the first candidate of the next kind's row (grain after kind 6).
constexpr uint8_t kOffered[7][2] = {{GOOD_WINE, GOOD_POTTERY},
                                    {GOOD_WINE, GOOD_CLOTH},
                                    {GOOD_CLOTH, GOOD_POTTERY},
                                    {GOOD_CLOTH, GOOD_POTTERY},
                                    {GOOD_SPICES, GOOD_POTTERY},
                                    {GOOD_SPICES, GOOD_CLOTH},
                                    {255, 255}};
constexpr uint8_t kWantedFlat[7 * 3 + 1] = {
    GOOD_BEER,       GOOD_PITCH, GOOD_SKINS, GOOD_BEER,       GOOD_PITCH, GOOD_SKINS,
    GOOD_BEER,       GOOD_PITCH, GOOD_SKINS, GOOD_IRON_GOODS, GOOD_HONEY, GOOD_PITCH,
    GOOD_IRON_GOODS, GOOD_HONEY, GOOD_PITCH, GOOD_IRON_GOODS, GOOD_HONEY, GOOD_PITCH,
    GOOD_IRON_GOODS, GOOD_WINE,  GOOD_WINE,  GOOD_GRAIN};

const char* const kPlaceNames[kTradingPlaces] = {
    "Bordeaux",  "Santander", "Porto",  "Lisbon", "Cadiz",      "Valencia", "Barcelona",
    "Marseille", "Genoa",     "Pisa",   "Rome",   "Naples",     "Palermo",  "Syracuse",
    "Candia",    "Saloniky",  "Chenoa", "Beirut", "Alexandria", "Tunis",    "Algiers"};

// The chart point of every destination id.
struct ChartPoint {
    int16_t x, y;
};
// Indexed by destination id, so the first 21 points must keep the order of kPlaceNames, kPlaceKind
// and kPlaceType.
constexpr ChartPoint kPositions[CExpeditionDestination::kIdCount] = {
    {250, 22}, {236, 29}, {219, 40}, {216, 51}, {227, 61}, {249, 46}, {259, 37}, {273, 28}, {286, 23},
    {294, 28}, {301, 36}, {310, 41}, {305, 56}, {309, 59}, {347, 74}, {341, 42}, {347, 69}, {394, 74},
    {371, 90}, {289, 60}, {261, 64}, {93, 8},   {88, 16},  {80, 19},  {73, 22},  {66, 25},  {61, 31},
    {56, 36},  {45, 42},  {40, 45},  {38, 51},  {31, 53},  {32, 64},  {26, 68},  {19, 72},  {12, 77},
    {4, 84},   {1, 96},   {3, 110},  {17, 137}, {40, 144}};

// Per type: capacity, daily refill, low and high price factor.
struct TypeRow {
    int32_t capacity;
    int32_t refill;
    float low;
    float high;
};
// Rows 0 and 1 serve the trading places, row 2 the ids after them. The high factor applies when
// little is in store, the low one when the store is well filled.
constexpr TypeRow kTypes[3] = {
    {200000, 2000, 1.0f, 2.0f}, {400000, 6000, 0.9f, 1.7f}, {100000, 600, 1.5f, 3.0f}};

// A type byte read from elsewhere may lie outside the table; it counts as the last row.
const TypeRow& RowOf(uint8_t type) { return kTypes[std::min<uint8_t>(type, 2)]; }

// Film kinds of the discovery of a trading place and of a tribe.
constexpr int kPlaceFilm = 8;
constexpr int kTribeFilm = 24;

int32_t ClampToI32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The format has to take its values in exactly this order and with these types: count, unit
// letter, goods name, average, total. Text beyond 159 characters is cut.
std::string Format(const char* format, uint32_t a, char b, const char* c, uint32_t d, uint32_t e) {
    char line[160];
    std::snprintf(line, sizeof line, format, a, b, c, d, e);
    return line;
}
}  // namespace

// The id wraps at kIdCount. Ids past the trading places get kind 6 and type 2 whatever s1 says,
// and with them the offered pair 255, 255.
void CExpeditionDestination::Init(uint8_t s0, uint8_t s1, uint8_t s2, uint8_t s3) {
    m_id = static_cast<uint8_t>(s0 % kIdCount);
    int kind;
    if (m_id < kTradingPlaces) {
        kind = kPlaceKind[m_id];
        m_type = (s1 == 0 || s1 == 1) ? s1 : kPlaceType[m_id];
    } else {
        kind = 6;
        m_type = 2;
    }
    m_offered[0] = kOffered[kind][0];
    m_offered[1] = kOffered[kind][1];
    m_discoverer = 255;
    m_spare = 0;
    // The highest tick lies after the current one, which IsAtPosition reads as not yet discovered.
    m_discoveryTick = 0xFFFFFFFFu;
    m_stock[0] = m_stock[1] = 0;
    m_holding[0] = m_holding[1] = 0;
    const uint8_t* candidates = &kWantedFlat[kind * 3];
    m_wanted[0] = candidates[s2 % 3];
    // The mask allows 3, one past the kind's own three candidates, where the flat table continues
    // with the next row.
    m_wanted[1] = candidates[s3 & 3];
    // Both wanted slots must differ, or one good would be sold into two holdings. For kind 0, s2 =
    // 0 and s3 = 3 both pick beer, so the search passes over beer and takes pitch.
    if (m_wanted[1] == m_wanted[0]) {
        for (int i = 0; i < 3; ++i) {
            if (candidates[i] < kGoodsCount && candidates[i] != m_wanted[0]) {
                m_wanted[1] = candidates[i];
                break;
            }
        }
    }
}

const char* CExpeditionDestination::GetName(uint32_t id) {
    return id < kTradingPlaces ? kPlaceNames[id] : "";
}

// For an id out of range, x and y are left as they were.
bool CExpeditionDestination::GetPosition(uint32_t id, int16_t& x, int16_t& y) {
    if (id >= kIdCount)
        return false;
    x = kPositions[id].x;
    y = kPositions[id].y;
    return true;
}

bool CExpeditionDestination::IsAtPosition(int32_t x, int32_t y) const {
    if (m_id >= kIdCount)
        return false;
    const int32_t dx = x - kPositions[m_id].x, dy = y - kPositions[m_id].y;
    // Before the discovery a convoy need only come within less than 5 chart points: an offset of
    // 3, 3 counts, 3, 4 does not. Afterwards it must stand on the exact point. The squares are
    // summed in 64 bits so that large offsets cannot overflow.
    if (m_discoveryTick > g_World.GetTick())
        return int64_t{dx} * dx + int64_t{dy} * dy < 25;
    return dx == 0 && dy == 0;
}

// Sums the price factor over the store levels from..to; the caller multiplies by the base price.
// The factor is H up to a quarter of the capacity, falls evenly to L at three quarters, stays at L
// up to the capacity and is 0.8 L beyond. For type 0, levels 0 to 100000 give 100000 + 87500 =
// 187500. If from is not below to, the sum is 0.
float CExpeditionDestination::GetPriceIntegral(int32_t from, int32_t to) const {
    const TypeRow& row = RowOf(m_type);
    const int32_t c = row.capacity, d = c >> 2;
    const float L = row.low, H = row.high;
    const float a = static_cast<float>(from), b = static_cast<float>(to);
    const float fd = static_cast<float>(d), f3d = static_cast<float>(3 * d), fc = static_cast<float>(c);
    float sum = 0.0f;
    // Each segment's share of [a, b].
    auto part = [&](float lo, float hi, auto&& integral) {
        const float u = std::max(a, lo), v = std::min(b, hi);
        if (v > u)
            sum += integral(u, v);
    };
    part(-INFINITY, fd, [&](float u, float v) { return H * (v - u); });
    part(fd, f3d, [&](float u, float v) {
        // p(x) = H - (x - d) (H - L) / 2d, integrated from u to v.
        const float slope = (H - L) / (2.0f * fd);
        return H * (v - u) - slope * ((v - fd) * (v - fd) - (u - fd) * (u - fd)) * 0.5f;
    });
    part(f3d, fc, [&](float u, float v) { return L * (v - u); });
    part(fc, INFINITY, [&](float u, float v) { return 0.8f * L * (v - u); });
    return sum;
}

// Sells as much cargo as the holding has room for, lowers the caller's cargo and returns the
// revenue. An invalid good returns 0 and leaves the cargo alone.
int32_t CExpeditionDestination::SellGood(int slot, int32_t& cargo, int32_t* sold) {
    if (sold)
        *sold = 0;
    const int good = m_wanted[slot & 1];
    if (!IsValidGood(good))
        return 0;
    int32_t& holding = m_holding[slot & 1];
    // A holding above the capacity (read from elsewhere) leaves no room, not a negative one.
    const int32_t room =
        static_cast<int32_t>(std::clamp<int64_t>(int64_t{RowOf(m_type).capacity} - holding, 0, INT32_MAX));
    int32_t amount;
    if (cargo < room) {
        amount = cargo;
        cargo = 0;
    } else {
        amount = room;
        const int32_t unit = GoodUnitSize(good);
        // What stays aboard is cut to whole units: cargo 1250 with room 1000 and a unit of 200
        // leaves 200.
        cargo = (cargo - room) / unit * unit;
    }
    // Valued before the holding is raised, because the price runs from the old level to the new
    // one. Each sale thus lowers the price for the next ship.
    const float value = GetPriceIntegral(holding, holding + amount) * g_GoodBasePrice[good];
    holding += amount;
    if (sold)
        *sold = amount;
    return static_cast<int32_t>(value);
}

// The pass selects which of the convoy's two choice bytes steers the purchases and, for trading
// places, the wording of the report.
void CExpeditionDestination::TradeWithConvoy(uint16_t convoy, int pass, CBoundedText& text) {
    CFleet& fleet = g_Fleet;
    CConvoy* c = fleet.GetLiveConvoy(convoy);
    if (!c)
        return;
    CTrader* owner = TraderOf(c->m_owner);
    if (!owner && g_World.GetTraderCount() > 0)
        owner = g_World.GetTrader(0);
    int64_t gold = c->m_voyageMoney;

    // Selling the two wanted goods, ship by ship.
    int32_t soldAmount[2] = {}, soldTotal[2] = {};
    int64_t free = 0;
    for (uint16_t m : fleet.ShipChain(c->m_firstMember, &CShip::m_nextInList)) {
        CShip& s = fleet.m_ships[m];
        if (s.m_hull <= 0)
            continue;
        for (int j = 0; j < 2; ++j) {
            const int good = m_wanted[j];
            if (!IsValidGood(good))
                continue;
            int32_t& cargo = s.m_cargo[good];
            if (cargo > 0) {
                int32_t sold = 0;
                const int32_t revenue = SellGood(j, cargo, &sold);
                gold += revenue;
                if (owner)
                    owner->BookToAccount(CTrader::ACC_AUTO_SALES, revenue);
                soldAmount[j] = ClampToI32(int64_t{soldAmount[j]} + sold);
                soldTotal[j] = ClampToI32(int64_t{soldTotal[j]} + revenue);
            }
            if (cargo <= 0)
                cargo = 0;
        }
        s.m_changeFlags |= SHIP_CHANGED_CARGO;
        const int32_t room = s.UpdateLoad();
        // An overloaded ship adds nothing, so it cannot use up the room of the others.
        if (room > 0)
            free += room;
    }

    // Buying the offered goods in up to three steps, the choice byte picking the first.
    int32_t boughtAmount[2] = {}, boughtTotal[2] = {};
    const uint8_t choice = c->m_expeditionChoice[pass & 1];
    // Steps 0 and 2 take the chosen good, step 1 the other. With 9000 free, the first step aims at
    // 6000 and leaves 3000 for the other good; if that runs short, the last step fills up with the
    // first good again. Less than 200 free room ends the buying.
    for (int k = 0; k < 3 && free >= 200; ++k) {
        const int slot = (choice + k) & 1;
        const int good = m_offered[slot];
        if (!IsValidGood(good))
            continue;
        const int32_t unit = GoodUnitSize(good);
        int64_t wanted = k == 0 ? free * 2 / 3 : free;
        wanted = std::min<int64_t>(wanted, std::max(0, m_stock[slot]));
        // The amount shrinks until the gold on board pays for it.
        int64_t amount = 0, cost = 0;
        // When the cost exceeds the gold, the amount is scaled by gold / cost: 1000 for 2000 with
        // 500 gold becomes 250, then is cut to whole units. The new amount is always below the old
        // one, so the loop ends.
        for (;;) {
            amount = wanted / unit * unit;
            if (amount <= 0) {
                amount = cost = 0;
                break;
            }
            // Buying runs down from the present stock, so the price rises as the stock empties.
            cost = static_cast<int64_t>(
                GetPriceIntegral(m_stock[slot] - static_cast<int32_t>(amount), m_stock[slot]) *
                g_GoodBasePrice[good]);
            if (cost > 0 && cost > gold) {
                wanted = std::max<int64_t>(gold, 0) * amount / cost;
                continue;
            }
            break;
        }
        if (amount == 0)
            continue;
        // Loaded ship by ship; a ship with less room takes its share of the price.
        int64_t leftAmount = amount, leftCost = cost;
        for (uint16_t m : fleet.ShipChain(c->m_firstMember, &CShip::m_nextInList)) {
            if (leftAmount <= 0)
                break;
            CShip& s = fleet.m_ships[m];
            if (s.m_hull <= 0)
                continue;
            const int32_t room = std::max(0, s.UpdateLoad()) / unit * unit;
            if (room <= 0)
                continue;
            // The last ship takes the whole remaining cost, so the shares add up exactly to the
            // price despite rounding.
            if (room >= leftAmount) {
                s.AddCargo(good, static_cast<int32_t>(leftAmount), static_cast<int32_t>(leftCost));
                leftAmount = leftCost = 0;
            } else {
                // Rounded up: room for 300 of 1000 at a remaining cost of 1001 pays 301, and 700
                // for 700 is left to the next ship.
                const int64_t share = (room * leftCost + leftAmount - 1) / leftAmount;
                s.AddCargo(good, room, static_cast<int32_t>(share));
                leftCost -= share;
                leftAmount -= room;
            }
            s.UpdateLoad();
        }
        // Goods no ship had whole-unit room for stay with the destination and are not paid.
        amount -= leftAmount;
        cost -= leftCost;
        free -= amount;
        gold -= cost;
        if (owner)
            owner->BookToAccount(CTrader::ACC_AUTO_PURCHASES, cost);
        // Lowered only after the cost is settled, since the price was taken from the old stock. A
        // third step then sees the reduced stock and pays more.
        m_stock[slot] -= static_cast<int32_t>(amount);
        boughtAmount[slot] = ClampToI32(boughtAmount[slot] + amount);
        boughtTotal[slot] = ClampToI32(boughtTotal[slot] + cost);
    }
    c->m_voyageMoney = ClampToI32(gold);
    for (uint16_t m : fleet.ShipChain(c->m_firstMember, &CShip::m_nextInList)) {
        CShip& s = fleet.m_ships[m];
        if (s.m_hull > 0) {
            s.m_changeFlags |= SHIP_CHANGED_CARGO;
            s.UpdateLoad();
        }
    }

    // The report.
    if (soldAmount[0] <= 0 && soldAmount[1] <= 0 && boughtAmount[0] <= 0 && boughtAmount[1] <= 0)
        return;
    if (m_type == kIndianTribe) {
        text.Append("\nWith the Indian tribe");
        text.Append(" the following transaction was made:\n");
    } else {
        text.Append("\nIn ");
        text.Append(GetName(m_id));
        text.Append(pass == 0 ? " the following transaction was made:\n"
                              : " the following transaction took place:\n");
    }
    auto line = [&](const char* format, int good, int32_t amount, int32_t total) {
        if (amount <= 0)
            return;
        const int32_t unit = GoodUnitSize(good);
        const uint32_t count = static_cast<uint32_t>(amount / unit);
        const uint32_t sum = static_cast<uint32_t>(std::max(total, 0));
        // Rounded to the nearest coin: 1001 for 3 units shows 334, 1000 shows 333. An amount below
        // one unit has a count of 0 and shows the total instead of dividing by it.
        const uint32_t average = count ? (sum + count / 2) / count : sum;
        text.Append(Format(format, count, g_GoodIsBarrel[good] ? 'B' : 'L', g_GoodNames[good], average, sum));
    };
    for (int j = 0; j < 2; ++j)
        if (IsValidGood(m_wanted[j]))
            line("%u\\%c %s sold at %u\\C (total: %u\\C)\n", m_wanted[j], soldAmount[j], soldTotal[j]);
    for (int j = 0; j < 2; ++j)
        if (IsValidGood(m_offered[j]))
            line("%u\\%c %s bought at %u\\C (total: %u\\C)\n", m_offered[j], boughtAmount[j], boughtTotal[j]);
}

// All checks come before the first change, so a false result leaves the destination untouched. A
// convoy needs a live leader with a captain, whose names go into the letter, and a destination
// already claimed refuses every later convoy.
bool CExpeditionDestination::Discover(uint16_t convoy) {
    CFleet& fleet = g_Fleet;
    const CConvoy* c = fleet.GetLiveConvoy(convoy);
    if (!c || m_discoverer != 255)
        return false;
    const CShip* leader = fleet.GetLiveShip(c->m_leader);
    const CCaptain* captain = leader ? fleet.GetCaptain(leader->m_captain) : nullptr;
    if (!captain)
        return false;
    const uint8_t owner = c->m_owner;
    m_discoverer = owner;
    m_discoveryTick = g_World.GetTick();
    CTrader* trader = TraderOf(owner);
    if (trader)
        trader->AddDiscoveryFame();

    CMessage letter;
    letter.m_kind = kLetterDiscovery;
    letter.m_subKind = static_cast<uint8_t>(leader->m_class % 20);
    letter.m_payload[0] = owner;
    letter.m_payload[1] = m_id;
    letter.m_payload[2] = captain->m_firstName;
    letter.m_payload[3] = captain->m_familyName;
    letter.m_payload[4] = m_offered[0];
    letter.m_payload[5] = m_offered[1];
    letter.m_payload[6] = m_wanted[0];
    letter.m_payload[7] = m_wanted[1];
    // The same letter goes to both lists, so the chronicle carries the same names and goods as the
    // players' copies.
    g_Letters.Post(CMessageList::kToEveryPlayer, letter);
    g_Letters.Post(CMessageList::kToChronicle, letter);

    if (trader && trader->IsHuman())
        NotifyHuman(owner, 0, trader->m_homeTown, kNoticeExpeditionBack, c->m_leader);
    // The film runs only where the owner sits at this machine or the session is a hot seat; the
    // claim and the letters above do not depend on it.
    if (IsLocalPlayer(owner) || CurrentSession().IsHotSeat()) {
        Views().videoParchment->Open();
        Views().videoParchment->Announce(m_type == kIndianTribe ? kTribeFilm : kPlaceFilm, owner, 0,
                                         trader && trader->m_firstName ? trader->m_firstName : "",
                                         trader && trader->m_familyName ? trader->m_familyName : "");
    }
    return true;
}

// Makes offered goods cheaper and wanted goods dearer again after trade. At 2000 a day a type 0
// holding of 200000 takes 100 days to empty. The sums are 64-bit so that extreme stored values do
// not overflow, and a stock above the capacity is pulled down to it.
void CExpeditionDestination::RefillDaily() {
    const TypeRow& row = RowOf(m_type);
    for (int i = 0; i < 2; ++i) {
        m_stock[i] = static_cast<int32_t>(std::min<int64_t>(int64_t{m_stock[i]} + row.refill, row.capacity));
        m_holding[i] = static_cast<int32_t>(std::max<int64_t>(int64_t{m_holding[i]} - row.refill, 0));
    }
}

namespace {
using D = CExpeditionDestination;
using fields::Member;
using fields::Wire;
// No field depends on a version, so the order and widths here are the stored record; changing
// either alters what Load makes of existing data.
constexpr fields::Field<D> kLayout[] = {
    Member<&D::m_offered>(Wire::U8),
    Member<&D::m_wanted>(Wire::U8),
    Member<&D::m_id>(Wire::U8),
    Member<&D::m_type>(Wire::U8),
    Member<&D::m_discoverer>(Wire::U8),
    Member<&D::m_spare>(Wire::U8),
    Member<&D::m_discoveryTick>(Wire::U32),
    Member<&D::m_stock>(Wire::I32),
    Member<&D::m_holding>(Wire::I32),
};
}  // namespace

fields::Layout<CExpeditionDestination> CExpeditionDestination::SaveLayout() { return kLayout; }

void CExpeditionDestination::Save(ByteWriter& out) const {
    fields::Write(SaveLayout(), *this, out, kSaveVersion);
}

void CExpeditionDestination::Load(ByteReader& in) { fields::Read(SaveLayout(), *this, in, kSaveVersion); }

// --- chart geometry ----------------------------------------------------------------------------

namespace {
constexpr ChartPoint kWaypoints[3] = {{226, 13}, {216, 70}, {325, 64}};
// 29 x the distances from the exit to W0, W0 to W1 and W1 to W2.
constexpr uint32_t kToW0 = 691, kW0ToW1 = 1678, kW1ToW2 = 3165;

// 29 x the straight distance, truncated.
uint32_t Leg(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    const float dx = static_cast<float>(ax - bx), dy = static_cast<float>(ay - by);
    return static_cast<uint32_t>(29.0f * std::sqrt(dx * dx + dy * dy));
}

bool InNorth(int32_t x, int32_t y) { return y <= (260 - x) * 5 / 2; }
bool InEast(int32_t x, int32_t y) { return y <= x * 15 / 11 - 380; }
}  // namespace

// Zones are 0 west of x = 216, 1 north, 2 the middle and 3 east, tested in that order because the
// areas overlap. Bordeaux falls in 1, Rome in 2 and Candia in 3.
int ExpeditionZone(int32_t x, int32_t y) {
    if (x < 216)
        return 0;
    if (InNorth(x, y))
        return 1;
    return InEast(x, y) ? 3 : 2;
}

// Measures from the exit through the waypoints before the point's area, then straight on. Bordeaux
// is 691 + 743 = 1434, Rome 691 + 1678 + 2654 = 5023. The last leg counts double in the north area
// when x is 216 or less.
uint32_t ComputeExpeditionDistance(int16_t x, int16_t y) {
    if (InNorth(x, y))
        return kToW0 + (x > 216 ? 1 : 2) * Leg(x, y, kWaypoints[0].x, kWaypoints[0].y);
    if (!InEast(x, y))
        return kToW0 + kW0ToW1 + Leg(x, y, kWaypoints[1].x, kWaypoints[1].y);
    return kToW0 + kW0ToW1 + kW1ToW2 + Leg(x, y, kWaypoints[2].x, kWaypoints[2].y);
}

uint32_t ComputeExpeditionLegDistance(int16_t ax, int16_t ay, int16_t bx, int16_t by) {
    const int za = ExpeditionZone(ax, ay), zb = ExpeditionZone(bx, by);
    // The walk starts at the point of the lower zone and passes the waypoints up to the other.
    ChartPoint from{ax, ay}, to{bx, by};
    // Swapping makes the result the same in both directions.
    if (zb < za)
        std::swap(from, to);
    const int lo = std::min(za, zb), hi = std::max(za, zb);
    // Weights the first leg only: 2 from zone 0, otherwise the zone number. Two points both in
    // zone 3 therefore count three times their straight distance.
    uint32_t weight = lo == 0 ? 2 : static_cast<uint32_t>(lo);
    // From zone 0 to zone 2 or 3 the walk skips W0 and heads straight for W1; from zone 0 to zone
    // 1 it still passes W0.
    const int start = lo == 0 && hi > 1 ? 1 : lo;
    uint32_t sum = 0;
    for (int k = start; k <= hi; ++k) {
        // A waypoint is read only while k is below hi, so the index never exceeds 2; the last leg
        // ends at the point itself.
        const ChartPoint target = k < hi ? kWaypoints[k] : to;
        sum += Leg(from.x, from.y, target.x, target.y) * weight;
        weight = 1;
        from = target;
    }
    return sum;
}
