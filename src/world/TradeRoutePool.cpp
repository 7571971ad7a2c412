/*
 * Keeps the stops of automatic trade routes and carries out the trading when a ship calls at one.
 * All stops lie in one vector and link to each other by index: the stops of a route form a closed
 * ring, the free ones a list that starts at m_freeHead and ends at an index past the vector. Ships
 * hold the index of their current stop, so a stop taken out of use has to be replaced in the fleet
 * as well. StopHasWork judges a stop from orders, cargo and room, while TradeAtStop sells and
 * unloads first, then buys and loads. Save writes used and free records alike, which keeps every
 * index valid after Load.
 */
#include "world/TradeRoutePool.h"

#include <algorithm>
#include <utility>

#include "common/ByteIO.h"
#include "common/Goods.h"
#include "common/NoticeKinds.h"
#include "common/SessionLink.h"
#include "common/SimMath.h"
#include "fleet/Fleet.h"
#include "world/Kontor.h"
#include "world/MessageList.h"
#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/World.h"

CTradeRoutePool g_TradeRoutePool;

namespace {
using fields::Member;
using fields::Wire;
using R = TradeRouteStop;

// The order and widths here make up the stop's record in the save, and Load relies on kSaveSize
// matching them.
constexpr fields::Field<R> kStopFields[] = {
    Member<&R::m_next>(Wire::U16), Member<&R::m_town>(Wire::U8),        Member<&R::m_flags>(Wire::U8),
    Member<&R::m_goods>(Wire::U8), Member<&R::m_priceLimit>(Wire::I32), Member<&R::m_amount>(Wire::I32),
};

// The section's head.
struct PoolHeader {
    // An index, not a number of free stops; a value at or past count means that the free list is
    // empty.
    uint16_t freeHead = 0;
    uint16_t count = 0;
};
constexpr fields::Field<PoolHeader> kHeaderFields[] = {
    Member<&PoolHeader::freeHead>(Wire::U16),
    Member<&PoolHeader::count>(Wire::U16),
};
fields::Layout<PoolHeader> HeaderLayout() { return kHeaderFields; }

// The pool's count stays below none.
constexpr uint32_t kCountLimit = 0xFFFF;
// A purchase above this cost is divided first, so that cost times factor stays in 32 bits.
constexpr int32_t kLargeCost = 800000;
constexpr int32_t kFactorBase = 2560;
// StopHasWork applies this bit to convoys of more than one ship; the size of a ship is not looked
// at.
constexpr uint8_t kLargeShipsBarred = 0x20;

int32_t RoundToUnits(int64_t amount, int good) {
    const int32_t unit = GoodUnitSize(good);
    // The division drops the remainder: with a unit of 200, an amount of 1150 becomes 1000, and
    // anything below 200 becomes 0.
    return static_cast<int32_t>(amount / unit * unit);
}

// The cost charged for a purchase with the captain's factor.
int32_t ChargedCost(int32_t cost, int32_t factor) {
    // Dividing first loses the remainder: a cost of 1000000 with factor 2460 gives 390 * 2460 =
    // 959400, where the exact figure would be 960937.
    if (cost > kLargeCost)
        return cost / kFactorBase * factor;
    // The factor is at most 2560, so the product reaches at most 800000 * 2560 = 2048000000, which
    // still fits.
    return cost * factor / kFactorBase;
}

// Sells amount of the good from the ship to its town, for the owner.
void SellToTown(CShip& ship, CTrader& trader, int good, uint8_t town, int32_t amount) {
    // One revenue figure, taken before the stock changes, goes to the trader's money, the ship's
    // trip balance and the books, so the three agree.
    const int32_t revenue = g_PriceTable.GetSaleRevenue(good, town, amount);
    trader.AddMoney(revenue);
    ship.m_tradeBalance = SimClamp32(int64_t{ship.m_tradeBalance} + revenue);
    trader.BookSale(town, static_cast<uint8_t>(good), revenue, amount, true);
    g_Towns[town].m_goods.m_stock[good] += amount;
    ship.m_cargo[good] -= amount;
    ship.m_changeFlags |= SHIP_CHANGED_CARGO;
}
}  // namespace

// In 64 bits: a rich trader's money times the amount passes 32 bits.
int32_t MoneyLimitedAmount(int32_t money, int32_t amount, int32_t charged, int good) {
    // Guards the division below; a purchase that costs nothing is not limited by money.
    if (charged <= 0)
        return amount;
    // With money 500, amount 1000, charge 2000 and a unit of 200, the share is 250, rounded down
    // to 200.
    return RoundToUnits(int64_t{money} * amount / charged, good);
}

fields::Layout<TradeRouteStop> TradeRouteStop::SaveLayout() { return kStopFields; }

// The sign of a price limit chooses the order: positive sells to the town, negative buys up to
// that price, zero moves goods to or from the office. Limits are per trading unit. The slots of
// m_goods give only the order of handling; m_priceLimit and m_amount are indexed by the good
// itself. These defaults are sell orders with amount 0, so they move nothing.
void TradeRouteStop::SetDefaultContents() {
    for (int g = 0; g < kSlots; ++g) {
        m_goods[g] = static_cast<uint8_t>(g);
        // The single-precision price times the unit, exact in double, then truncated.
        m_priceLimit[g] = static_cast<int32_t>(static_cast<double>(g_GoodBasePrice[g]) * GoodUnitSize(g));
        m_amount[g] = 0;
    }
}

// Takes the head of the free list, growing the pool when the list is empty, and returns none when
// the index range is used up. Growing may move the records, so a pointer or reference to a stop
// obtained earlier must not be used after this call.
uint16_t CTradeRoutePool::AllocateStop() {
    if (m_freeHead >= m_stops.size()) {
        const size_t old = m_stops.size();
        if (old + kGrowth >= kCountLimit)
            return kNone16;
        m_stops.resize(old + kGrowth);
        for (size_t i = old; i < m_stops.size(); ++i) {
            m_stops[i] = TradeRouteStop();
            // The last new record links to the new size, which lies outside the pool and so ends
            // the list. Growth happens only when the list is empty, so no older end mark can turn
            // into a valid index.
            m_stops[i].m_next = static_cast<uint16_t>(i + 1);
        }
        // A loaded head may lie anywhere past the old end; the new records start the list.
        m_freeHead = static_cast<uint16_t>(old);
    }
    const uint16_t index = m_freeHead;
    TradeRouteStop& s = m_stops[index];
    m_freeHead = s.m_next;
    // A new stop is a ring of one, so the ring walks and FreeRoute work on it at once.
    s.m_next = index;
    s.m_town = 0;
    s.m_flags = 0;
    s.SetDefaultContents();
    return index;
}

// The walk tests the starting stop too, and in a ring of one a stop is its own predecessor. The
// step bound ends the walk when damaged links circle without meeting the stop.
uint16_t CTradeRoutePool::FindPredecessor(uint16_t stop, uint16_t from) const {
    uint16_t at = from;
    for (uint32_t steps = 0; steps <= m_stops.size() && at < m_stops.size(); ++steps) {
        if (m_stops[at].m_next == stop)
            return at;
        at = m_stops[at].m_next;
    }
    return kNone16;
}

bool CTradeRoutePool::RingHolds(uint16_t from, uint16_t stop) const {
    uint16_t at = from;
    for (uint32_t steps = 0; steps <= m_stops.size() && at < m_stops.size(); ++steps) {
        if (at == stop)
            return true;
        at = m_stops[at].m_next;
        // Back at the start, the whole ring has been seen; the step bound covers links that circle
        // without returning here.
        if (at == from)
            return false;
    }
    return false;
}

bool CTradeRoutePool::IsFree(uint16_t stop) const {
    uint16_t at = m_freeHead;
    for (uint32_t steps = 0; steps <= m_stops.size() && at < m_stops.size(); ++steps) {
        if (at == stop)
            return true;
        at = m_stops[at].m_next;
    }
    return false;
}

// Moves a whole ring to the free list by relinking only its last stop. With ring 3, 5, 8 and free
// head 12, stop 8 is linked to 12 and the head becomes 3. If the stop is already free, the walk
// runs off the end of the free list, no last stop is found and nothing is linked twice.
void CTradeRoutePool::FreeRoute(uint16_t a, bool detach) {
    if (a >= m_stops.size())
        return;
    const uint32_t count = GetCount();
    uint16_t at = a;
    uint16_t last = kNone16;
    for (uint32_t steps = 0; steps < count && at < count; ++steps) {
        // With detach, ships at this stop lose it before the record can be handed out again;
        // without it, the fleet is not told.
        if (detach)
            g_Fleet.ReplaceRouteStop(at, kNone16);
        m_stops[at].m_flags = 0;
        if (m_stops[at].m_next == a) {
            last = at;
            break;
        }
        at = m_stops[at].m_next;
    }
    // A broken ring is left where it is.
    if (last == kNone16)
        return;
    m_stops[last].m_next = m_freeHead;
    m_freeHead = a;
}

void CTradeRoutePool::RemoveStop(uint16_t a) {
    if (a >= m_stops.size())
        return;
    // Putting a free stop on the list a second time would turn the list into a circle.
    if (IsFree(a)) {
        g_Fleet.ReplaceRouteStop(a, kNone16);
        return;
    }
    TradeRouteStop& s = m_stops[a];
    const uint16_t next = s.m_next;
    // Ships heading for the removed stop go on to the one after it; the only stop of a ring leaves
    // them with none.
    g_Fleet.ReplaceRouteStop(a, next == a ? kNone16 : next);
    if (next != a) {
        // Starting at the next stop takes the search round the ring, so the predecessor is the
        // last one reached.
        const uint16_t before = FindPredecessor(a, next);
        if (before == kNone16)
            return;
        m_stops[before].m_next = next;
    }
    s.m_next = m_freeHead;
    m_freeHead = a;
}

// Places stop a directly after stop b in the ring that holds current. If b is not in that ring, a
// is taken out and freed instead. In ring 1, 2, 3, moving 1 behind 2 gives 2, 1, 3. Only the
// caller's current is adjusted; unlike RemoveStop, this does not touch the fleet.
void CTradeRoutePool::MoveStop(uint16_t& current, uint16_t a, uint16_t b, bool balance) {
    const uint32_t count = GetCount();
    if (a >= count)
        return;
    // The balance mark goes to stop a alone among the ring's stops.
    auto markBalance = [&](uint16_t from) {
        uint16_t at = from;
        for (uint32_t steps = 0; steps < count && at < count; ++steps) {
            m_stops[at].m_flags &= static_cast<uint8_t>(~TradeRouteStop::kBalance);
            at = m_stops[at].m_next;
            if (at == from)
                break;
        }
        // Set after the walk, because the walk clears the mark on stop a as well.
        m_stops[a].m_flags |= TradeRouteStop::kBalance;
    };
    // Stop a already stands where it is wanted, so at most the mark changes.
    if (a == b || (b < count && m_stops[b].m_next == a)) {
        if (balance)
            markBalance(a);
        return;
    }
    const uint16_t before = current < count ? FindPredecessor(a, current) : kNone16;
    if (before == kNone16)
        return;
    TradeRouteStop& s = m_stops[a];
    // The only stop of its ring is leaving, so no route remains and current becomes none.
    if (before == a && a == current) {
        s.m_flags = 0;
        s.m_next = m_freeHead;
        m_freeHead = a;
        current = kNone16;
        return;
    }
    const uint16_t next = s.m_next;
    // The mark passes to the following stop, so the route keeps its report even if a is freed
    // below.
    if (s.m_flags & TradeRouteStop::kBalance) {
        s.m_flags &= static_cast<uint8_t>(~TradeRouteStop::kBalance);
        m_stops[next].m_flags |= TradeRouteStop::kBalance;
    }
    // Unlinking comes first, so that RingHolds looks through the remaining ring without a.
    m_stops[before].m_next = next;
    if (b < count && RingHolds(next, b)) {
        s.m_next = m_stops[b].m_next;
        m_stops[b].m_next = a;
        if (balance)
            markBalance(a);
        return;
    }
    s.m_flags = 0;
    s.m_next = m_freeHead;
    m_freeHead = a;
    if (current == a)
        current = next;
}

// Neither prices nor stocks are asked, so true means that an order could apply, not that goods
// will move.
bool CTradeRoutePool::StopHasWork(uint16_t index) {
    CFleet& fleet = g_Fleet;
    if (index >= fleet.GetShipCapacity())
        return false;
    CShip& ship = fleet.m_ships[index];
    const TradeRouteStop* stop = GetStop(ship.m_routeStop);
    // A stop without a town (a damaged save) has no work.
    if (!stop || stop->m_town >= kTownCount)
        return false;
    const uint8_t town = stop->m_town;
    if (const CConvoy* convoy = fleet.GetLiveConvoy(ship.m_convoy)) {
        int members = 0;
        for ([[maybe_unused]] uint16_t m : fleet.ShipChain(convoy->m_firstMember, &CShip::m_nextInList))
            ++members;
        if (members > 1 && (g_Towns[town].m_stateFlags & kLargeShipsBarred))
            return false;
    }
    for (int g = 0; g < kGoodsCount; ++g)
        if (stop->m_priceLimit[g] > 0 && stop->m_amount[g] > 0 && ship.m_cargo[g] > 0)
            return true;
    // Loading from the office needs room, so it is only noted here and decided after the room is
    // known; an unloading order counts at once.
    bool load = false;
    if (ship.m_owner < g_World.GetTraderCount() && g_World.FindKontor(ship.m_owner, town, false)) {
        for (int g = 0; g < kGoodsCount; ++g) {
            if (stop->m_priceLimit[g] != 0)
                continue;
            if (stop->m_amount[g] < 0)
                return true;
            if (stop->m_amount[g] > 0)
                load = true;
        }
    }
    // The result serves as the free room; without any, neither loading nor buying can happen.
    if (ship.UpdateLoad() <= 0)
        return false;
    if (load)
        return true;
    stop = GetStop(ship.m_routeStop);
    for (int g = 0; g < kGoodsCount; ++g)
        if (stop->m_priceLimit[g] < 0 && stop->m_amount[g] > 0)
            return true;
    return false;
}

// The selling pass runs first, so that its money and freed room serve the buying pass. The office
// may be null, in which case orders with limit zero are skipped.
void CTradeRoutePool::TradeAtStop(uint16_t index, CKontor* office) {
    CFleet& fleet = g_Fleet;
    if (index >= fleet.GetShipCapacity())
        return;
    CShip& ship = fleet.m_ships[index];
    if (ship.m_owner >= g_World.GetTraderCount())
        return;
    const TradeRouteStop* found = GetStop(ship.m_routeStop);
    if (!found || found->m_town >= kTownCount)
        return;
    // The stop is copied: nothing below changes it.
    const TradeRouteStop stop = *found;
    const uint8_t town = stop.m_town;
    CTrader& trader = *g_World.GetTrader(ship.m_owner);
    if (ship.m_currentTown != town) {
        SessionEvents().InterruptForEvent(ship.m_owner, 0, 0, ship.m_currentTown, kNoticeRouteInterrupted,
                                          index);
        return;
    }
    const CCaptain* captain = fleet.GetCaptain(ship.m_captain);
    if (!captain) {
        // This clears every flag of the ship, the automatic route among them.
        ship.m_flags = 0;
        return;
    }
    const uint8_t skill = captain->m_skills[1];
    // A skill of 100 gives 2460, so a cost of 1000 is charged as 960.
    const int32_t factor = kFactorBase - skill;
    // Points at the live stock, so amounts already sold or bought count in the later slots.
    int32_t* stock = g_Towns[town].m_goods.m_stock;

    // Selling and unloading.
    for (int slot = 0; slot < TradeRouteStop::kSlots; ++slot) {
        const int g = stop.m_goods[slot];
        if (g >= kGoodsCount)
            continue;
        const int32_t limit = stop.m_priceLimit[g];
        const int32_t unit = GoodUnitSize(g);
        if (limit > 0) {
            // The price table gives the stock level up to which the town still pays the limit; the
            // present stock is taken off. A level of 5000 with 3200 in stock leaves 1800 to sell.
            int32_t q = g_PriceTable.GetSellableAmount(g, town, static_cast<float>(limit)) - stock[g];
            if (q <= 0)
                continue;
            // Stays true only if neither the order nor the cargo cuts the amount, so that rounding
            // alone may have held back a part the town would still pay for.
            bool whole = true;
            if (q > stop.m_amount[g]) {
                q = stop.m_amount[g];
                whole = false;
            }
            if (q > ship.m_cargo[g]) {
                q = ship.m_cargo[g];
                whole = false;
            }
            q = RoundToUnits(q, g);
            if (q > 0)
                SellToTown(ship, trader, g, town, q);
            // One more unit while it still fetches more than the limit.
            if (whole && ship.m_cargo[g] >= unit && g_PriceTable.GetSaleRevenue(g, town, unit) > limit)
                SellToTown(ship, trader, g, town, unit);
        } else if (limit == 0 && office && stop.m_amount[g] < 0) {
            // Negated in 64 bits, since the lowest 32-bit value has no positive counterpart. An
            // order of -600 with 500 aboard and a unit of 200 unloads 400.
            const int32_t x = RoundToUnits(std::min<int64_t>(-int64_t{stop.m_amount[g]}, ship.m_cargo[g]), g);
            if (x > 0) {
                // The goods keep the ship's average price as their cost, and no money is booked.
                office->AddStockAtUnitPrice(g, x, ship.m_avgPrice[g]);
                ship.m_cargo[g] -= x;
                ship.m_changeFlags |= SHIP_CHANGED_CARGO;
            }
        }
    }

    // The trip report; a convoy's is made by the convoy.
    if ((stop.m_flags & TradeRouteStop::kBalance) && ship.m_convoy == kNone16) {
        CMessage letter;
        letter.m_kind = kLetterRouteReport;
        letter.m_subKind = town;
        letter.SetPayloadU16(0, ship.m_nameIndex);
        letter.SetPayloadU16(2, static_cast<uint16_t>(captain->m_firstName << 8 | captain->m_familyName));
        letter.SetPayloadU32(4, static_cast<uint32_t>(ship.m_tradeBalance));
        g_Letters.Post(ship.m_owner, letter);
        ship.m_tradeBalance = 0;
    }

    // Buying and loading.
    int32_t room = std::max(0, ship.UpdateLoad());
    for (int slot = 0; slot < TradeRouteStop::kSlots; ++slot) {
        const int g = stop.m_goods[slot];
        if (g >= kGoodsCount)
            continue;
        const int32_t limit = stop.m_priceLimit[g];
        if (limit < 0) {
            const float most = static_cast<float>(-int64_t{limit});
            // Here the table's figure is the stock level down to which the price stays within the
            // limit: 5000 in stock and a level of 4200 allow 800.
            int64_t q = int64_t{stock[g]} - g_PriceTable.GetBuyableAmount(g, town, most, skill);
            q = std::min<int64_t>({q, stop.m_amount[g], room});
            if (q <= 0)
                continue;
            int32_t amount = RoundToUnits(q, g);
            int32_t charged = ChargedCost(g_PriceTable.GetPurchaseCost(g, town, amount), factor);
            const int32_t money = trader.m_money;
            if (money < charged) {
                if (money <= 0)
                    continue;
                amount = MoneyLimitedAmount(money, amount, charged, g);
                // Priced afresh, because the cost of a smaller amount need not shrink in
                // proportion.
                charged = ChargedCost(g_PriceTable.GetPurchaseCost(g, town, amount), factor);
            }
            if (amount <= 0)
                continue;
            stock[g] = std::max(0, stock[g] - amount);
            ship.AddCargo(g, amount, charged);
            room -= amount;
            trader.AddMoney(-int64_t{charged});
            ship.m_tradeBalance = SimClamp32(int64_t{ship.m_tradeBalance} - charged);
            trader.BookPurchase(town, static_cast<uint8_t>(g), charged, amount, true);
        } else if (limit == 0 && office && stop.m_amount[g] > 0) {
            const int32_t x =
                RoundToUnits(std::min<int64_t>({stop.m_amount[g], office->m_goods.m_stock[g], room}), g);
            if (x > 0) {
                ship.AddCargoAtUnitPrice(g, x, office->m_averagePrice[g]);
                office->m_goods.m_stock[g] -= x;
                room -= x;
                ship.m_changeFlags |= SHIP_CHANGED_CARGO;
            }
        }
    }

    // The stop is traded in full before the last-stop mark ends the automatic route.
    if (stop.m_flags & TradeRouteStop::kLastStop)
        ship.m_flags &= static_cast<uint16_t>(~SHIP_AUTO_ROUTE);
    if (ship.m_changeFlags & SHIP_CHANGED_CARGO)
        ship.UpdateLoad();
    // The tenth is a whole number: with a maximum of 450, a hull of 44 stops the route and 45 does
    // not.
    if (ship.m_hull < ship.m_maxHull / 10) {
        ship.m_flags &= static_cast<uint16_t>(~SHIP_AUTO_ROUTE);
        ship.m_changeFlags |= SHIP_CHANGED_ROUTE_STOPPED;
        SessionEvents().InterruptForEvent(ship.m_owner, 0, 0, ship.m_currentTown, kNoticeRouteShipWorn,
                                          index);
    }
}

void CTradeRoutePool::Save(ByteWriter& out) const {
    const PoolHeader head{m_freeHead, GetCount()};
    fields::Write(HeaderLayout(), head, out, 0);
    for (const TradeRouteStop& s : m_stops)
        fields::Write(TradeRouteStop::SaveLayout(), s, out, 0);
}

// Reads into a separate pool and swaps it in only when all checks pass, so a failure leaves the
// present pool as it was and marks the reader as failed.
bool CTradeRoutePool::Load(ByteReader& in, std::string* why) {
    auto fail = [&](const std::string& reason) {
        if (why)
            *why = reason;
        in.Fail();
        return false;
    };
    PoolHeader head;
    fields::Read(HeaderLayout(), head, in, 0);
    if (in.Failed())
        return fail("the section's head is cut short");
    // Checked before the resize, so a damaged count is refused before memory is taken for it.
    if (!in.NeedRecords(head.count, TradeRouteStop::kSaveSize))
        return fail(std::to_string(head.count) + " stops do not fit into the bytes left");
    CTradeRoutePool fresh;
    fresh.m_freeHead = head.freeHead;
    fresh.m_stops.resize(head.count);
    for (TradeRouteStop& s : fresh.m_stops)
        fields::Read(TradeRouteStop::SaveLayout(), s, in, 0);
    if (in.Failed())
        return fail("a stop is cut short");
    // Every link stays inside the pool, but for the end of the free list.
    const uint32_t count = head.count;
    uint16_t listEnd = kNone16;
    std::vector<uint8_t> seen(count, 0);
    // Records the last free stop, the only one whose link may leave the pool. With an empty free
    // list, each stop has to link inside. Whether the rings close is not checked here, so the
    // walks above need their step bounds.
    for (uint16_t at = fresh.m_freeHead; at < count; at = fresh.m_stops[at].m_next) {
        if (seen[at])
            return fail("the free list of the stops runs in a circle");
        seen[at] = 1;
        listEnd = at;
    }
    for (uint32_t i = 0; i < count; ++i)
        if (i != listEnd && fresh.m_stops[i].m_next >= count)
            return fail("stop " + std::to_string(i) + " links to " + std::to_string(fresh.m_stops[i].m_next) +
                        " outside the " + std::to_string(count) + " stops");
    std::swap(*this, fresh);
    return true;
}

void CTradeRoutePool::Clear() {
    // Head 0 in an empty pool already lies past the end, so the next AllocateStop grows the pool.
    m_freeHead = 0;
    m_stops.clear();
    m_stops.shrink_to_fit();
}
