// A ship lying in a town: the end of its arrival, the decisions of a computer owner (sell,
// deliver, buy, hire, arm, repair, where to sail next) and the automatic trade route.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/NoticeKinds.h"
#include "common/SessionLink.h"
#include "common/SimMath.h"
#include "fleet/Fleet.h"
#include "fleet/Ship.h"
#include "world/Kontor.h"
#include "world/MessageList.h"
#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/TradeRoutePool.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {

// How much a computer trader likes to carry each trade good; the hand weapons are not traded.
constexpr uint8_t kGoodTradeWeight[kTradeGoodsCount] = {11, 9,  9,  9, 8,  9, 9, 9, 9, 9,
                                                        9,  11, 11, 9, 11, 8, 8, 9, 9, 8};
// Expected amount of a trip below which a good is not worth carrying.
constexpr int32_t kWorthLoadGood = 6000;
constexpr int32_t kWorthBarrelGood = 1000;
// Town state flags that close a harbour to small and to large ships.
constexpr uint32_t kClosedToSmallShips = 0xE01;
// The small ships' flags plus 0x20, the same bit as kLargeShipsBarred.
constexpr uint32_t kClosedToLargeShips = 0xE21;
constexpr uint16_t kShipStateWaiting = 1;
constexpr uint16_t kShipStateLeaving = 2;
constexpr uint16_t kShipStateToShipyard = 4;
constexpr uint8_t kLetterShipSunk = 27;
constexpr uint8_t kRouteStopRepair = TradeRouteStop::kRepair;
constexpr uint8_t kLargeShipsBarred = 0x20;

// Goods measured in loads need a larger expected amount than the rest before a trip with them is
// considered.
int32_t WorthThreshold(int good) {
    return GoodUnitSize(good) == kUnitsPerLoad ? kWorthLoadGood : kWorthBarrelGood;
}

CTrader* TraderOf(uint8_t owner) {
    return owner < g_World.GetTraderCount() ? g_World.GetTrader(owner) : nullptr;
}

// Owners without a trader, such as pirates, get caution 0: they wait the shortest time and go to
// the shipyard at the first damage.
uint8_t CautionOf(uint8_t owner) {
    const CTrader* trader = TraderOf(owner);
    return trader ? trader->m_caution : 0;
}

// What is missing of an amount, never below 0 (stocks read from a save may be far out).
int32_t Lack(int32_t wanted, int32_t held) {
    // The difference is taken in 64 bits, as two far-out 32-bit values could overflow.
    return SimClamp32(std::max<int64_t>(0, int64_t{wanted} - held));
}

// What the owner's office in the town lacks of the good below its keep amount; 0 without one.
int32_t OfficeLack(uint8_t owner, uint8_t town, int good) {
    // Destinations may hold 255 for no town, so this check lets callers pass them unchecked.
    if (town >= kTownCount)
        return 0;
    const CKontor* office = g_World.FindKontor(owner, town, false);
    if (!office)
        return 0;
    return Lack(office->m_keepAmount[good], office->m_goods.m_stock[good]);
}

// Sailors hired from a town's beggars: never the last one.
int32_t TakeBeggars(CTown& town, int32_t wanted) {
    // With 6 beggars and 10 wanted, 5 go; with one beggar or none, nobody does. A negative wish
    // counts as 0, which also keeps the bounds of the clamp in order. The hired leave the town's
    // population too.
    const int32_t n = std::clamp(town.m_citizens[CITIZENS_BEGGARS] - 1, 0, std::max(0, wanted));
    town.m_citizens[CITIZENS_BEGGARS] -= n;
    town.m_population -= n;
    return n;
}

// Takes a fraction, not a percentage: 1000 with 5 and 6 gives 833. The product is 64 bits wide and
// the result is held within 32.
int32_t Percent(int64_t value, int numerator, int denominator) {
    return static_cast<int32_t>(std::clamp<int64_t>(value * numerator / denominator, INT32_MIN, INT32_MAX));
}

// The expected amount of a trip from one town to another and the estimate's price figure.
struct TradeEstimate {
    int32_t amount = 0;
    float price = 0.0f;
};

TradeEstimate Estimate(uint8_t from, uint8_t to, int good, uint32_t days) {
    TradeEstimate e;
    e.amount = g_PriceTable.EstimateTradeProfit(from, to, good, static_cast<int>(days), e.price);
    return e;
}

}  // namespace

// Takes back what PutShipToSea booked, so it must run before m_destTown or the cargo changes.
// Goods under way stop at 0, while the trade balance may go negative.
void CShip::Dock() {
    m_changeFlags |= SHIP_CHANGED_STATE;
    m_state = kShipStateInPort;
    m_speedFigure = 0;
    m_arrivalTick = g_World.GetTick();
    if (m_currentTown < kTownCount)
        ++g_Towns[m_currentTown].m_shipCounter;
    if (m_destTown < kTownCount) {
        for (int g = 0; g < kGoodsCount; ++g) {
            int32_t& transit = g_GoodsEnRoute[m_destTown][g];
            transit = Lack(transit, m_cargo[g]);
            int32_t& balance = g_Towns[m_destTown].m_tradeBalance[g];
            balance = SimClamp32(int64_t{balance} - m_cargo[g]);
        }
    }
    const CTrader* trader = TraderOf(m_owner);
    // Ships in a convoy or on an automatic route arrive without this notice.
    if (trader && trader->IsHuman() && (m_flags & SHIP_AUTO_ROUTE) == 0 && m_convoy == kNone16)
        SessionEvents().InterruptForEvent(m_owner, 0, 0, m_currentTown, kNoticeShipArrived, GetIndex());
    m_stateTimer = 0;
}

// Works in two rounds, told apart by origin and destination. After an arrival the ship picks its
// next towns, unloads, makes this town its origin and waits. The next call finds the origin here
// and the destination elsewhere, so it buys cargo and leaves. If no destination was found, the
// arrival round is repeated.
void CShip::DecideInPort() {
    if (m_currentTown >= kTownCount)
        return;
    CTown& town = g_Towns[m_currentTown];
    const uint8_t caution = CautionOf(m_owner);
    if (m_flags & SHIP_FITTED_TO_FIGHT) {
        SellAllCargo();
        Arm(town.m_goods.m_shipWeapons);
    }
    HireCrew();

    // Leaving: buy for the target, and for the destination too while much room is left.
    if (m_originTown == m_currentTown && m_destTown != m_currentTown) {
        if (!IsSeaworthy()) {
            PrepareOrWait();
            return;
        }
        BuyGoodsFor(m_finalDest);
        // UpdateLoad returns the free room. With at most a quarter left the ship skips the stop on
        // the way and sails straight to its final destination; with more, the rest is filled for
        // the stop and m_destTown stays.
        if (UpdateLoad() <= (m_capacity >> 2)) {
            m_state = kShipStateLeaving;
            m_destTown = m_finalDest;
        } else {
            BuyGoodsFor(m_destTown);
            m_state = kShipStateLeaving;
        }
        return;
    }

    // Arrived: the towns open to this ship, without the one it lies in.
    const uint32_t closed = IsLarge() ? kClosedToLargeShips : kClosedToSmallShips;
    // One bit per town; the current town is left out, so it can't be picked as target or stop.
    uint32_t open = 0;
    for (int t = 0; t < kTownCount; ++t)
        if (t != m_currentTown && (g_Towns[t].m_stateFlags & closed) == 0)
            open |= 1u << t;

    // At the final destination a ship that is home picks a new target and any other turns for
    // home. Elsewhere it is still under way, and the final destination stands.
    const bool sellAll = m_currentTown == m_finalDest;
    if (sellAll) {
        if (m_currentTown == m_homeTown) {
            ChooseBestTarget(open);
        } else {
            m_finalDest = m_homeTown;
            m_destTown = m_homeTown;
        }
    } else {
        m_destTown = m_finalDest;
    }
    // Has to come after the final destination is set and before unloading, since the unloading
    // methods hold goods back for both towns.
    ChooseWaypoint(open);
    if (sellAll)
        SellAllCargo();
    else if (m_finalDest == m_homeTown)
        UnloadOnWayHome();
    else
        UnloadAndSell();

    // Right after arrival a worn ship goes to the shipyard instead of waiting.
    bool toShipyard = false;
    // True only in the first round after an arrival, so a ship back from the shipyard is not sent
    // there again at once.
    if (m_originTown != m_currentTown) {
        m_originTown = m_currentTown;
        // The hull share that sends a ship to the shipyard falls with caution: at 0 any damage is
        // enough, at 128 less than three quarters must be left.
        if (m_hull < (512 - int64_t{caution}) * m_maxHull / 512) {
            m_state = kShipStateToShipyard;
            m_stateTimer = 0;
            // With the destination here, the next call goes through the arrival round again and
            // picks anew.
            m_destTown = m_currentTown;
            toShipyard = true;
        }
    }
    if (!toShipyard) {
        m_state = kShipStateWaiting;
        m_stateTimer = static_cast<uint16_t>(caution + 64);
    }
}

// Treats one obstacle at a time: a hull below a quarter, then low readiness, then the crew. The
// crew step leaves m_state alone, and DecideInPort checks seaworthiness again when next called.
void CShip::PrepareOrWait() {
    if (int64_t{m_hull} * 4 < m_maxHull) {
        m_state = kShipStateToShipyard;
        m_stateTimer = 0;
        return;
    }
    const uint8_t caution = CautionOf(m_owner);
    if (static_cast<int8_t>(static_cast<uint16_t>(m_readiness) >> 8) < 1) {
        m_state = kShipStateWaiting;
        m_stateTimer = static_cast<uint16_t>(3 * caution);
        return;
    }
    if (m_currentTown >= kTownCount)
        return;
    CTown& town = g_Towns[m_currentTown];
    const int32_t minCrew = g_MinCrewByClass[Class()];
    if (m_crew < minCrew)
        m_crew = static_cast<uint16_t>(m_crew + TakeBeggars(town, minCrew - m_crew));
    m_changeFlags |= SHIP_CHANGED_CREW;
    if (CConvoy* convoy = g_Fleet.GetConvoy(m_convoy))
        convoy->m_changeFlags |= CONVOY_CHANGED_CARGO;
    // Sailors above the minimum go back to the beggars and into the population, the reverse of
    // TakeBeggars. Fighting ships keep them.
    if (m_crew > minCrew && (m_flags & SHIP_FITTED_TO_FIGHT) == 0) {
        const int32_t surplus = m_crew - minCrew;
        town.m_citizens[CITIZENS_BEGGARS] += surplus;
        town.m_population += surplus;
        m_crew = static_cast<uint16_t>(minCrew);
    }
}

void CShip::HireCrew() {
    if (m_destTown >= kTownCount)
        return;
    const int32_t minCrew = g_MinCrewByClass[Class()];
    // A trading ship simply gets its class minimum, which also cuts a larger crew; no town's
    // beggars are touched. A fighting ship hires for its free berths and never ends below the
    // minimum.
    if ((m_flags & SHIP_FITTED_TO_FIGHT) == 0) {
        m_crew = static_cast<uint16_t>(minCrew);
    } else {
        const int32_t hired = TakeBeggars(g_Towns[m_destTown], GetCrewRoom());
        m_crew = static_cast<uint16_t>(std::max(m_crew + hired, minCrew));
    }
    m_changeFlags |= SHIP_CHANGED_CREW;
}

// Fills the slots from the highest weapon kind down and takes each piece out of the array passed
// in, which is the town's own stock. The result is the free cargo room afterwards. A snaikka
// carries no weapons and loses its fighting mark.
int32_t CShip::Arm(uint16_t townWeapons[kShipWeaponKinds]) {
    if (Class() == SHIP_SNAIKKA) {
        m_flags &= static_cast<uint16_t>(~SHIP_FITTED_TO_FIGHT);
        return UpdateLoad();
    }
    for (int kind = kShipWeaponKinds - 1; kind >= 0; --kind) {
        while (townWeapons[kind] > 0) {
            int slot = -1;
            if (IsHeavyWeapon(kind)) {
                // A heavy weapon needs both slots of a pair starting at an even index; the second
                // is marked as taken. If no pair is free the kind is given up, but lighter kinds
                // may still find single slots.
                for (int i = 0; i + 1 < kWeaponSlotCount && slot < 0; i += 2)
                    if (m_weaponSlots[i] == kSlotEmpty && m_weaponSlots[i + 1] == kSlotEmpty)
                        slot = i;
                if (slot < 0)
                    break;
                m_weaponSlots[slot + 1] = kSlotHeavySecondHalf;
            } else {
                // Light weapons first take slots whose partner doesn't exist, which no heavy
                // weapon could use, and break up a free pair only after that.
                for (int i = 0; i + 1 < kWeaponSlotCount && slot < 0; i += 2)
                    if (m_weaponSlots[i] == kSlotEmpty && m_weaponSlots[i + 1] == kSlotNone)
                        slot = i;
                for (int i = 0; i < kWeaponSlotCount && slot < 0; ++i)
                    if (m_weaponSlots[i] == kSlotEmpty)
                        slot = i;
                if (slot < 0)
                    break;
            }
            m_weaponSlots[slot] = static_cast<uint8_t>(kind);
            --townWeapons[kind];
        }
    }
    if (m_currentTown >= kTownCount)
        return UpdateLoad();
    CTown& town = g_Towns[m_currentTown];
    if (m_captain >= g_Fleet.GetCaptainCapacity()) {
        const uint16_t captain = town.FindTavernCaptain(kNoPlayer);
        // The captain counts as hired only if the tavern really gave him up, so he can't be in
        // both places.
        if (CCaptain* c = g_Fleet.GetCaptain(captain); c && town.RemoveTavernCaptain(captain)) {
            m_captain = captain;
            c->m_link = kNone16;  // serving on a ship
        }
    }
    // Swords for the crew from the town's stock, 10 units a sword.
    if (m_armedCrew < m_crew) {
        const int32_t missing = m_crew - m_armedCrew;
        int32_t& stock = town.m_goods.m_stock[GOOD_SWORD];
        // With 6 swords missing and 45 units in stock, 4 sailors are armed, 40 units are taken and
        // 5 remain. Stock below 0 arms nobody.
        if (stock < int64_t{missing} * kUnitsPerWeapon) {
            const int32_t swords = std::max(0, stock / kUnitsPerWeapon);
            m_armedCrew = static_cast<uint16_t>(m_armedCrew + swords);
            stock -= swords * kUnitsPerWeapon;
        } else {
            m_armedCrew = m_crew;
            stock -= missing * kUnitsPerWeapon;
        }
    }
    return UpdateLoad();
}

// The owner's money changes by 6/5 of the revenue; the trip result by the revenue itself.
static void SellToTown(CShip& ship, int good, int32_t amount) {
    // The amount is not checked against the cargo here, unlike in DeliverToOffice, so the caller
    // must keep it within what is on board.
    if (amount <= 0 || ship.m_currentTown >= kTownCount)
        return;
    const uint8_t town = ship.m_currentTown;
    // Priced before the town's stock grows by the amount.
    const int32_t revenue = g_PriceTable.GetSaleRevenue(good, town, amount);
    ship.m_tradeBalance = SimClamp32(int64_t{ship.m_tradeBalance} + revenue);
    // A ship without a trader still moves its goods into the town and keeps its trip result; only
    // the money and the books are left out.
    if (CTrader* trader = TraderOf(ship.m_owner)) {
        trader->AddMoney(int64_t{revenue} * 6 / 5);
        trader->BookSale(town, static_cast<uint8_t>(good), revenue, amount, true);
    }
    int32_t& stock = g_Towns[town].m_goods.m_stock[good];
    stock = SimClamp32(int64_t{stock} + amount);
    ship.m_cargo[good] -= amount;
}

// The owner's office in a town takes up to the amount of the good from the cargo.
static void DeliverToOffice(CShip& ship, uint8_t town, int good, int32_t amount) {
    amount = std::min(amount, ship.m_cargo[good]);
    if (amount <= 0 || town >= kTownCount)
        return;
    CKontor* office = g_World.FindKontor(ship.m_owner, town, false);
    if (!office)
        return;
    // No money moves: the goods enter the office at the average price the ship holds them at.
    office->AddStockAtUnitPrice(good, amount, ship.m_avgPrice[good]);
    ship.m_cargo[good] -= amount;
}

void CShip::SellAllCargo() {
    for (int g = 0; g < kGoodsCount; ++g) {
        if (m_cargo[g] <= 0)
            continue;
        DeliverToOffice(*this, m_homeTown, g, OfficeLack(m_owner, m_homeTown, g));
        // The cargo is read again, so only what the delivery left over is sold.
        SellToTown(*this, g, m_cargo[g]);
    }
    RecountAfterTrade();
}

void CShip::UnloadOnWayHome() {
    if (m_currentTown >= kTownCount)
        return;
    const CTown& here = g_Towns[m_currentTown];
    for (int g = 0; g < kGoodsCount; ++g) {
        if (m_cargo[g] <= 0)
            continue;
        // Keep on board what home and the offices ahead still lack.
        int64_t m = m_cargo[g];
        // Example: of 100 on board the home town lacks 30 and the home office 20, leaving m = 50.
        // If the office here takes 10 and the town lacks 25, then 25 are sold, subject to
        // rounding, and the rest stays on board.
        if (m_homeTown < kTownCount)
            m -= Lack(g_Towns[m_homeTown].T(g, 1), g_Towns[m_homeTown].m_goods.m_stock[g]);
        m -= OfficeLack(m_owner, m_homeTown, g);
        // Skipped when the next stop is home, or the home office's need would be held back twice.
        if (m_destTown != m_homeTown)
            m -= OfficeLack(m_owner, m_destTown, g);
        if (m <= 0)
            continue;
        const int32_t before = m_cargo[g];
        DeliverToOffice(*this, m_currentTown, g,
                        static_cast<int32_t>(std::min<int64_t>(m, OfficeLack(m_owner, m_currentTown, g))));
        // Subtracts what the office really took, which is 0 when there is none.
        m -= before - m_cargo[g];
        const int32_t townLack = Lack(here.T(g, 1), here.m_goods.m_stock[g]);
        SellToTown(*this, g,
                   RoundToUnit(static_cast<int32_t>(std::min<int64_t>(m, townLack)), ShipCargoUnit(g)));
    }
    RecountAfterTrade();
}

// Unlike UnloadOnWayHome, it sells everything not held back, without regard to what the town
// lacks. The cargo kept is what the owner's offices at the final destination and at the next stop
// are short of.
void CShip::UnloadAndSell() {
    for (int g = 0; g < kGoodsCount; ++g) {
        if (m_cargo[g] <= 0)
            continue;
        int64_t copy = int64_t{m_cargo[g]} - OfficeLack(m_owner, m_finalDest, g);
        if (copy <= 0)
            continue;
        const int32_t unit = ShipCargoUnit(g);
        const int32_t before = m_cargo[g];
        DeliverToOffice(*this, m_currentTown, g,
                        static_cast<int32_t>(std::min<int64_t>(
                            copy, RoundToUnit(OfficeLack(m_owner, m_currentTown, g), unit))));
        copy -= before - m_cargo[g];
        // The next stop's office is served after the one here, and left out when it is the final
        // destination, already counted above.
        if (m_finalDest != m_destTown)
            copy -= OfficeLack(m_owner, m_destTown, g);
        if (copy > 0)
            SellToTown(*this, g, static_cast<int32_t>(copy));
    }
    RecountAfterTrade();
}

// Rates each good for the trip first, then buys greedily in order of score until the room or the
// candidates run out. Estimates are made once at the start, so purchases don't change the ranking.
void CShip::BuyGoodsFor(uint8_t town) {
    if (m_currentTown >= kTownCount || town >= kTownCount)
        return;
    const uint32_t days = GetTravelDays(town);
    bool candidate[kTradeGoodsCount] = {};
    float score[kTradeGoodsCount] = {};
    int32_t expected[kTradeGoodsCount] = {};
    for (int g = 0; g < kTradeGoodsCount; ++g) {
        const TradeEstimate e = Estimate(m_currentTown, town, g, days);
        if (e.amount <= 0 || e.amount < WorthThreshold(g))
            continue;
        candidate[g] = true;
        score[g] = static_cast<float>(kGoodTradeWeight[g]) * e.price;
        expected[g] = e.amount;
    }
    CTown& here = g_Towns[m_currentTown];
    CTrader* trader = TraderOf(m_owner);
    int32_t free = UpdateLoad();
    while (free > 0) {
        int best = -1;
        for (int g = 0; g < kTradeGoodsCount; ++g)
            if (candidate[g] && (best < 0 || score[g] > score[best]))
                best = g;
        if (best < 0)
            break;
        // Struck off before the amount is known: a good that can't be bought must not be picked
        // again, or the loop would not end.
        candidate[best] = false;
        int32_t& stock = here.m_goods.m_stock[best];
        const int32_t amount = RoundToUnit(std::min({expected[best], free, stock}), GoodUnitSize(best));
        if (amount <= 0)
            continue;
        // Priced at the stock before the purchase.
        const int32_t cost = g_PriceTable.GetPurchaseCost(best, m_currentTown, amount);
        // Counterpart of the 6/5 on sales: for a cost of 600 the owner pays 500, while the trip
        // result and the books take the full 600.
        const int32_t paid = Percent(cost, 5, 6);
        AddCargo(best, amount, paid);
        stock -= amount;
        m_tradeBalance = SimClamp32(int64_t{m_tradeBalance} - cost);
        if (trader) {
            trader->AddMoney(-int64_t{paid});
            trader->BookPurchase(m_currentTown, static_cast<uint8_t>(best), cost, amount, true);
        }
        free -= amount;
    }
    RecountAfterTrade();
}

// Called only in the home town, so the days GetTravelDays counts from the current town also hold
// for trips from home. If nothing scores, the current town remains the target, which means no
// voyage.
void CShip::ChooseBestTarget(uint32_t townMask) {
    uint8_t chosen = m_currentTown;
    float bestScore = -1.0f;
    for (int t = 0; t < kTownCount; ++t) {
        if ((townMask & (1u << t)) == 0 || t == m_homeTown)
            continue;
        const uint8_t town = static_cast<uint8_t>(t);
        const uint32_t days = GetTravelDays(town);
        for (int g = 0; g < kTradeGoodsCount; ++g) {
            TradeEstimate e = Estimate(m_homeTown, town, g, days);
            // A good not worth taking out may be worth bringing back, so the return trip is tried.
            if (e.amount <= 0)
                e = Estimate(town, m_homeTown, g, days);
            // An amount below the threshold still counts if it exceeds the ship's capacity: 5000
            // of a load good passes for a ship that holds 4000.
            if (e.amount < WorthThreshold(g) && e.amount <= m_capacity)
                continue;
            const float score = std::abs(static_cast<float>(kGoodTradeWeight[g]) * e.price);
            if (score > bestScore) {
                bestScore = score;
                chosen = town;
            }
        }
    }
    m_finalDest = chosen;
    m_destTown = chosen;
}

void CShip::ChooseWaypoint(uint32_t townMask) {
    if (m_currentTown >= kTownCount || m_finalDest >= kTownCount)
        return;
    // A stop may lengthen the way by less than a fifth. From town 0 to 2 the direct figure is 41
    // and the limit 49: town 6 with 4 + 38 = 42 fits, town 1 with 17 + 37 = 54 does not. If open,
    // the final destination itself competes, as its detour is 0. Without a fitting town m_destTown
    // stays.
    const int32_t direct = g_TownTravelTable[m_currentTown][m_finalDest];
    const int32_t limit = direct + direct / 5;
    int bestScore = -1;
    for (int c = 0; c < kTownCount; ++c) {
        if ((townMask & (1u << c)) == 0)
            continue;
        if (g_TownTravelTable[m_currentTown][c] + g_TownTravelTable[c][m_finalDest] >= limit)
            continue;
        // Works as a varied but repeatable pick: the same hull and populations give the same stop.
        // On equal scores the later town wins.
        const int score = static_cast<int>(
            (static_cast<uint32_t>(m_hull) + static_cast<uint32_t>(g_Towns[c].m_population)) & 255);
        if (score >= bestScore) {
            bestScore = score;
            m_destTown = static_cast<uint8_t>(c);
        }
    }
}

void CShip::DecideOnArrival() {
    // Set before unloading, because that holds goods back according to the final destination.
    m_finalDest = m_destTown;
    if (m_finalDest == m_homeTown)
        UnloadOnWayHome();
    else
        UnloadAndSell();
    BuyGoodsFor(m_finalDest);
}

void CShip::PostSunkLetter(uint16_t ship) {
    const CTrader* trader = TraderOf(m_owner);
    if (!trader || !trader->IsHuman())
        return;
    CMessage letter;
    letter.m_kind = kLetterShipSunk;
    letter.m_subKind = trader->m_homeTown;
    // Whole chart pixels at offsets 0 and 2 and the ship's number at 4, so the letter has to be
    // posted while owner and position are still valid.
    letter.SetPayloadU16(0, static_cast<uint16_t>(m_x >> 16));
    letter.SetPayloadU16(2, static_cast<uint16_t>(m_y >> 16));
    letter.SetPayloadU16(4, ship);
    g_Letters.Post(m_owner, letter);
}

// The automatic route stops for the owner's player with the notice's reason.
static void EndTradeRoute(CShip& ship, uint32_t notice) {
    // Clearing the flag also brings back the arrival notices in Dock. The current stop is left as
    // it is.
    ship.m_flags &= static_cast<uint16_t>(~SHIP_AUTO_ROUTE);
    ship.m_changeFlags |= SHIP_CHANGED_ROUTE_STOPPED;
    SessionEvents().InterruptForEvent(ship.m_owner, 0, 0, ship.m_currentTown, notice, ship.GetIndex());
}

// One decision of a ship on its automatic route. If its stop is in another town it leaves for it;
// if it is here the ship repairs, trades, starts a wait and looks for the next stop with work. It
// leaves on the call after that, when the new stop turns out to be elsewhere.
void CShip::TradeRouteStep() {
    if (m_currentTown >= kTownCount)
        return;
    g_World.m_townInfo.MarkTownSeen(m_currentTown, m_owner);
    CTradeRoutePool& pool = g_TradeRoutePool;
    // Freed stops left in the ring are dropped as the ship meets them.
    for (uint32_t steps = 0; steps <= pool.GetCount(); ++steps) {
        const TradeRouteStop* stop = pool.GetStop(m_routeStop);
        if (!stop || stop->m_town < kTownCount)
            break;
        const uint16_t old = m_routeStop;
        // A stop that links to itself was the last of its ring, so nothing is left to go to.
        const uint16_t next = stop->m_next == old ? kNone16 : stop->m_next;
        m_routeStop = next;
        // Ships pointing at the old stop are moved on before it is removed, so none keeps the
        // number of a freed entry.
        g_Fleet.ReplaceRouteStop(old, next);
        pool.RemoveStop(old);
    }
    const TradeRouteStop* stop = pool.GetStop(m_routeStop);
    if (!stop || stop->m_town >= kTownCount) {
        EndTradeRoute(*this, kNoticeRouteInterrupted);
        return;
    }
    if (stop->m_town != m_currentTown) {
        m_destTown = stop->m_town;
        m_originTown = m_currentTown;
        m_state = kShipStateLeaving;
        return;
    }
    CTown& town = g_Towns[m_currentTown];
    // The origin is updated only further down, so while repairs start here a later call still
    // counts as an arrival and goes on once the hull is full.
    if ((stop->m_flags & kRouteStopRepair) && m_hull < m_maxHull && m_originTown != m_currentTown &&
        town.RepairShip(GetIndex()))
        return;
    m_originTown = m_currentTown;
    pool.TradeAtStop(GetIndex(), g_World.FindKontor(m_owner, m_currentTown, false));
    m_state = kShipStateWaiting;
    m_stateTimer = 128;
    // 0x100 is the lowest readiness IsSeaworthy accepts, so low readiness alone never ends a
    // route.
    if (static_cast<int8_t>(static_cast<uint16_t>(m_readiness) >> 8) < 1)
        m_readiness = 0x100;
    if (!IsSeaworthy()) {
        EndTradeRoute(*this, kNoticeRouteShipWorn);
        return;
    }

    // On along the ring to the next stop with work; the stop the walk began at is not asked.
    const uint16_t start = m_routeStop;
    const TradeRouteStop* from = pool.GetStop(start);
    uint16_t at = from ? from->m_next : kNone16;
    for (uint32_t steps = 0;; ++steps) {
        const TradeRouteStop* s = pool.GetStop(at);
        // Back at the start means no other stop has work. The step limit ends the walk if the
        // links never lead back there.
        if (!s || at == start || steps > pool.GetCount()) {
            m_routeStop = start;
            EndTradeRoute(*this, kNoticeRouteNoDestination);
            return;
        }
        // Moved on before the question, since StopHasWork is told only the ship and not the stop.
        m_routeStop = at;
        if (pool.StopHasWork(GetIndex()))
            break;
        at = s->m_next;
    }
    TradeRouteStop* found = pool.GetStop(m_routeStop);
    if (IsLarge() && found->m_town < kTownCount &&
        (g_Towns[found->m_town].m_stateFlags & kLargeShipsBarred)) {
        // The stop is moved for good to a harbour large ships can reach.
        found->m_town = found->m_town == 16 ? 14 : found->m_town == 17 ? 5 : 18;
    }
    m_destTown = found->m_town;
}
