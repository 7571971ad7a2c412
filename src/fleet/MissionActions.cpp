// The mission statements' actions (opcodes 1..56 and 234..252); the mission letter, 247, is in
// MissionLetter.cpp.
#include <algorithm>
#include <climits>
#include <cstring>

#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/GameSettings.h"
#include "common/Goods.h"
#include "common/Random.h"
#include "common/SessionLink.h"
#include "common/Views.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "fleet/MissionPoints.h"
#include "fleet/MissionRun.h"
#include "fleet/MissionScript.h"
#include "fleet/Ship.h"
#include "world/Kontor.h"
#include "world/MessageList.h"
#include "world/NameGenerator.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

// Carries out one mission statement per call of Execute, whose switch covers reading world state
// into registers, register arithmetic, jumps, and changes to ships, traders, offices and letters.
// Operands are resolved through bounds-checked lookups; a failed check that counts as a script
// error calls Fail, and Execute then returns false. Plague, fire, siege and pirate attacks are not
// applied here but posted as commands, and their g_SimRandom draws happen only after
// DrawsForWorld() agrees. Several other choices that look random are computed from town figures or
// the tick, which leaves the generator untouched.
const uint8_t TownOrder[20] = {19, 15, 14, 7, 3, 12, 13, 10, 11, 0, 6, 1, 5, 2, 4, 8, 18, 16, 17, 9};
const uint8_t MissionGoodAmounts[20] = {50, 10, 20, 150, 200, 80,  0,  40, 40, 15,
                                        80, 50, 40, 40,  10,  200, 10, 20, 40, 70};

namespace {

// Wrapping register arithmetic (no signed overflow).
int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }
// The operands are widened to 64 bits before the sum, so 2147483647 + 1 wraps to -2147483648
// instead of being undefined. Sub and Mul work the same way.
int32_t Add(int32_t a, int32_t b) { return Wrap(static_cast<int64_t>(a) + b); }
int32_t Sub(int32_t a, int32_t b) { return Wrap(static_cast<int64_t>(a) - b); }
int32_t Mul(int32_t a, int32_t b) { return Wrap(static_cast<int64_t>(a) * b); }
// Total division for mission registers: no pair of operands can trap. The quotient is cut toward
// zero, so -7 / 2 gives -3.
int32_t Div(int32_t a, int32_t b) {
    if (b == 0)
        return 0;
    // The true quotient, 2147483648, does not fit 32 bits; the value returned is what Wrap would
    // make of it.
    if (a == INT32_MIN && b == -1)
        return INT32_MIN;
    return a / b;
}
// Signed remainder; 0 for a divisor of 0 (and of -1, where the quotient would overflow).
int32_t Rem(int64_t a, int64_t b) { return b == 0 ? 0 : static_cast<int32_t>(a % b); }

// P, S and V index the towns and goods without a check, so pass them only constants or values
// already checked.
int32_t P(int t) { return g_Towns[t].m_population; }
int32_t S(int t, int g) { return g_Towns[t].m_goods.m_stock[g]; }
int32_t V(int t, int g) { return g_Towns[t].m_demandToday[g]; }
// Mixes one population and three stocks into a number. The same world state gives the same number,
// and asking twice changes nothing. The wrapped sum can be negative.
int32_t Mix() { return Wrap(static_cast<int64_t>(P(0)) + S(1, 11) + S(2, 15) + S(3, 3)); }
// P(0) mod n as a non-negative remainder.
uint32_t PickBelow(uint32_t n) { return static_cast<uint32_t>(((static_cast<int64_t>(P(0)) % n) + n) % n); }

// Size of one trade unit in the stock and cargo figures: 3 units are 600 for a barrel good and
// 6000 for another. The good must have passed Good() first.
int32_t GoodUnit(int good) { return g_GoodIsBarrel[good] ? 200 : 2000; }

// The unsigned cast turns -1 into 4294967295, so one comparison rejects negative and too large
// indices. A null result raises no fault here; each opcode decides whether a missing ship is an
// error or an ordinary answer.
CShip* ShipAt(int32_t value) {
    return static_cast<uint32_t>(value) < g_Fleet.GetShipCapacity()
               ? &g_Fleet.m_ships[static_cast<uint32_t>(value)]
               : nullptr;
}

// Walks the linked list that starts at the trader's m_firstShip and continues through
// m_nextOfOwner. Searches below that take the first match therefore depend on the chain's order,
// not on ship indices.
auto OwnerChain(const CTrader& trader) {
    return g_Fleet.ShipChain(trader.m_firstShip, &CShip::m_nextOfOwner);
}

// The first ship of the trader's owner chain that fits; -1 when none does.
template <class Fits> int32_t FirstShipOf(const CTrader& trader, Fits fits) {
    for (uint16_t s : OwnerChain(trader))
        if (fits(g_Fleet.m_ships[s]))
            return s;
    return -1;
}

void Post(const GameCommand& cmd) { PostFromSimulation(cmd); }

}  // namespace

CKontor* FindKontorOf(int32_t trader, int32_t town) {
    // Checked before the casts to 16 bits, since 65536 would otherwise become 0 and find the
    // office of another trader or town.
    if (static_cast<uint32_t>(trader) > 0xFFFF || static_cast<uint32_t>(town) > 0xFFFF)
        return nullptr;
    return g_World.FindKontor(static_cast<uint16_t>(trader), static_cast<uint16_t>(town), false);
}

// Gives a reference, so one call serves for reading and for writing a register. On a bad index it
// faults and hands out m_scratch, which lets the running statement finish its write without
// touching another value. Do not keep the reference across anything that may resize the register
// block.
int32_t& MissionRun::Reg(uint32_t r) {
    std::vector<uint32_t>* block = m_queue.GetRegisters(m_index);
    if (!block || r >= m_registerCount || r >= block->size()) {
        Fail("a register beyond the mission's registers");
        return m_scratch;
    }
    return reinterpret_cast<int32_t&>((*block)[r]);
}

// Faults by itself on a bad index, so callers need only test for null and leave. Use it where a
// missing trader is a script error; opcodes 31 and 37 compare with GetTraderCount() instead
// because they answer such an index normally.
CTrader* MissionRun::Trader(int32_t value) {
    if (static_cast<uint32_t>(value) >= g_World.GetTraderCount()) {
        Fail("a trader index outside the traders");
        return nullptr;
    }
    return g_World.GetTrader(static_cast<uint16_t>(value));
}

// Same contract as Trader: null means the fault is already recorded. Negative values fail the
// unsigned comparison too.
CTown* MissionRun::Town(int32_t value) {
    if (static_cast<uint32_t>(value) >= static_cast<uint32_t>(kTownCount)) {
        Fail("a town index outside the towns");
        return nullptr;
    }
    return &g_Towns[value];
}

// Must come before a good is used as an index into cargo, stock or GoodUnit, none of which check
// it here.
bool MissionRun::Good(int32_t value) {
    if (static_cast<uint32_t>(value) >= static_cast<uint32_t>(kGoodsCount)) {
        Fail("a good outside the goods");
        return false;
    }
    return true;
}

// Runs the statement at the given offset and returns false once m_fault is set. Only the jump
// opcodes, 23 to 29, write m_position here, and they set m_jumped with it. Nothing in this method
// clears m_fault, so an earlier fault also makes it return false.
bool MissionRun::Execute(uint32_t at) {
    m_at = at;
    const uint8_t op = B(0);
    const uint32_t tick = m_now;
    switch (op) {
    case 1:
        if (CTrader* t = Trader(R(1)))
            R(2) = t->m_money;
        break;
    // Elapsed time in whole steps of 256 ticks: 1000 ticks after the start gives 3. Opcode 6 uses
    // the same step to turn a count back into a future tick.
    case 2: R(1) = static_cast<int32_t>((tick - g_World.m_startTick) / 256); break;
    case 3:
        if (CTrader* t = Trader(R(1))) {
            const int32_t cls = R(2);
            uint32_t n = 0;
            for (uint16_t s : OwnerChain(*t))
                n += cls >= 4 || g_Fleet.m_ships[s].m_class == cls;
            // The count is kept to one byte: 300 ships would be reported as 44.
            R(3) = static_cast<int32_t>(n % 256);
        }
        break;
    case 4: {
        std::vector<uint16_t> humans;
        // Indices below 20 are never considered, and a trader qualifies only with m_flags equal to
        // 0.
        for (uint16_t i = 20; i < g_World.GetTraderCount(); ++i)
            if (g_World.GetTrader(i)->m_flags == 0)
                humans.push_back(i);
        // The empty case must be settled first, because PickBelow(0) would divide by zero.
        R(1) = humans.empty() ? -1 : humans[PickBelow(static_cast<uint32_t>(humans.size()))];
        break;
    }
    case 5: R(1) = static_cast<int32_t>(tick); break;
    case 6: R(2) = static_cast<int32_t>(tick + static_cast<uint32_t>(R(1)) * 256u); break;
    case 7:
        if (CTrader* t = Trader(R(1)))
            R(2) = t->m_homeTown;
        break;
    case 8: R(1) = static_cast<int32_t>(CurrentSession().m_currentPlayer); break;
    // The remainder takes the sign of Mix(), so it can be negative when the sum has wrapped. A
    // divisor of 0 yields 0.
    case 9: R(2) = Rem(Mix(), R(1)); break;
    case 10: R(1) = static_cast<int32_t>(L(2)); break;
    case 11: R(3) = Add(R(1), R(2)); break;
    case 12: R(3) = Sub(R(1), R(2)); break;
    case 13: R(3) = Mul(R(1), R(2)); break;
    case 14: R(3) = Div(R(1), R(2)); break;
    case 15: R(1) = static_cast<int32_t>(g_Fleet.CountBandShips()); break;
    case 16:
        if (CTrader* t = Trader(R(1))) {
            // The search has two modes. The first ship stronger than w wins at once, even if a
            // later one is stronger still; if none exceeds w, the strongest is taken, with
            // capacity breaking ties. With strengths 30, 60, 90 in chain order, w = 50 picks 60
            // and w = 100 picks 90.
            const int32_t w = g_Fleet.MeasureTradersWeaponStrength();
            int32_t best = -1;
            for (uint16_t s : OwnerChain(*t)) {
                const CShip& ship = g_Fleet.m_ships[s];
                if (ship.m_weaponStrength > w) {
                    best = s;
                    break;
                }
                // Makes best a valid index before it is used to look up the ship to compare with.
                if (best < 0)
                    best = s;
                const CShip& b = g_Fleet.m_ships[static_cast<uint32_t>(best)];
                if (ship.m_weaponStrength > b.m_weaponStrength ||
                    (ship.m_weaponStrength == b.m_weaponStrength && ship.m_capacity > b.m_capacity))
                    best = s;
            }
            R(2) = best;
        }
        break;
    case 17:
        if (CTrader* t = Trader(R(1)))
            R(2) = t->m_familyNameIndex;
        break;
    case 18:
        if (CTrader* t = Trader(R(1)))
            R(2) = t->m_firstNameIndex;
        break;
    case 19:
        if (CTrader* t = Trader(R(1)))
            R(2) = t->m_male != 0;
        break;
    case 20:
        if (CTrader* t = Trader(R(1)))
            R(2) = t->GetRankLevel();
        break;
    case 21:
        if (CTrader* t = Trader(R(1)))
            R(2) = t->m_homeTown < kTownCount ? t->m_socialRank[t->m_homeTown] : 0;
        break;
    case 22:
        if (const EventRecord* e = m_queue.GetRecord(static_cast<uint32_t>(R(1))))
            R(2) = e->U16(8);
        else
            Fail("an event index outside the event pool");
        break;
    case 23:
    case 24:
    case 25:
    case 26:
    case 27:
    case 28: {
        // Both operands are compared as signed values. Either outcome sets a target, so a
        // comparison never just runs on to the statement after it.
        const int32_t a = R(1), b = R(2);
        const bool taken = op == 23   ? a < b
                           : op == 24 ? a <= b
                           : op == 25 ? a == b
                           : op == 26 ? a != b
                           : op == 27 ? a >= b
                                      : a > b;
        m_position = taken ? T(3) : T(5);
        m_jumped = true;
        break;
    }
    case 29:
        m_position = T(1);
        m_jumped = true;
        break;
    case 30: {
        const CShip* s = ShipAt(R(1));
        // 255 is the answer for a ship index that names no ship; it is not a fault.
        R(2) = s ? s->m_currentTown : 255;
        break;
    }
    case 31: {
        const uint32_t point = static_cast<uint32_t>(R(2));
        if (point >= static_cast<uint32_t>(kMissionPointCount)) {
            Fail("a chart point outside the mission points");
            break;
        }
        const MissionPoint& p = MissionPoints[point];
        // A trader outside the range gives -1, the same answer as a trader with no ship near the
        // point, while a bad point is a fault.
        R(3) = static_cast<uint32_t>(R(1)) < g_World.GetTraderCount()
                   ? FirstShipOf(*g_World.GetTrader(static_cast<uint16_t>(R(1))),
                                 [&p](const CShip& ship) {
                                     // The shift drops the 16 fraction bits of the ship's
                                     // position, so the distance is measured in whole chart units.
                                     const int64_t dx = (ship.m_x >> 16) - p.x, dy = (ship.m_y >> 16) - p.y;
                                     // Compares the squared distance: offsets 5 and 1 give 26 and
                                     // fit, 5 and 2 give 29 and do not.
                                     return dx * dx + dy * dy < 27;
                                 })
                   : -1;
        break;
    }
    case 32: R(1) = g_Fleet.AdvanceShipNameCursor(); break;
    case 33:
        // Unsigned arithmetic keeps the result within 0..19 even when the sum wraps. Opcode 34
        // does likewise for 0..99.
        R(1) = static_cast<int32_t>((static_cast<uint32_t>(P(1)) + tick + static_cast<uint32_t>(P(0))) % 20u);
        break;
    case 34:
        R(1) = static_cast<int32_t>(
            ((tick + static_cast<uint32_t>(P(1))) * (static_cast<uint32_t>(P(3)) + 3u)) % 100u);
        break;
    case 35: {
        // The multiplication binds before the mask, so the wrapped product is cut to 24 bits.
        // Demands of 10, 20 and 300 give 30 * 300 = 9000.
        const uint32_t v = (static_cast<uint32_t>(V(5, 2)) + static_cast<uint32_t>(V(6, 3))) *
                               static_cast<uint32_t>(V(7, 14)) &
                           0xFFFFFF;
        const int32_t sex = R(1);
        // Female is asked for by 2 or by bit 7, and a female result carries bit 7 as well, so a
        // result can be fed back to ask for the same sex. With v = 9000 and 70 female names the
        // result is 40 | 0x80 = 168.
        if (sex == 2 || (sex & 0x80)) {
            const uint32_t n = g_NameGenerator.GetFemaleCount();
            R(2) = static_cast<int32_t>((n ? v % n : 0) | 0x80);
        } else {
            const uint32_t n = g_NameGenerator.GetMaleCount();
            R(2) = static_cast<int32_t>(n ? v % n : 0);
        }
        break;
    }
    case 36: {
        const uint32_t v = (static_cast<uint32_t>(V(5, 2)) + static_cast<uint32_t>(V(6, 3)) +
                            static_cast<uint32_t>(V(7, 14))) *
                               (tick & 0xFFFF) &
                           0xFFFFFFF;
        // An empty list of family names yields 0, since Rem accepts a zero divisor.
        R(1) = Rem(v, g_NameGenerator.GetFamilyCount());
        break;
    }
    case 37: {
        const uint32_t t = static_cast<uint32_t>(R(1));
        // The range test must stay on the left: it keeps GetTrader from being called with an index
        // outside the traders. Such an index answers 0.
        R(2) = t < g_World.GetTraderCount() &&
               g_Letters.HasMissionLetter(g_World.GetTrader(static_cast<uint16_t>(t))->m_firstLetter);
        break;
    }
    case 38:
    case 39: {
        CTrader* t = Trader(R(1));
        if (!t || !Good(R(2)))
            break;
        const int32_t good = R(2);
        R(3) = FirstShipOf(*t, [op, good](const CShip& ship) {
            // Opcode 38 wants a ship in port with a crew of at least 2; opcode 39 wants one at sea
            // and ignores the crew. Both then need some of the good aboard.
            const bool fits = op == 38 ? ship.m_state == kShipStateInPort && ship.m_crew >= 2
                                       : ship.m_state == kShipStateAtSea;
            return fits && ship.m_cargo[good] != 0;
        });
        break;
    }
    case 40: {
        const CShip* s = ShipAt(R(1));
        // A ship with no hull left, as opcode 234 leaves it, is answered like a missing one: with
        // the trader count, which is one past the last valid trader index.
        R(2) = s && s->m_hull >= 1 ? s->m_owner : g_World.GetTraderCount();
        break;
    }
    case 41:
        // The cast catches negative indices too. Index 3, for example, gives town 7.
        if (static_cast<uint32_t>(R(1)) >= 20)
            Fail("an index outside the town order");
        else
            R(2) = TownOrder[R(1)];
        break;
    case 42: {
        const CShip* s = ShipAt(R(2));
        static constexpr uint16_t kStates[] = {0, 1, 4, 5, 6, 7, 8, 14};
        // Only the low byte of the town register is compared. The result is 1 when the ship is in
        // that town and in one of the listed states, otherwise 0.
        R(3) = s && s->m_currentTown == (static_cast<uint32_t>(R(1)) & 0xFF) &&
               std::find(std::begin(kStates), std::end(kStates), s->m_state) != std::end(kStates);
        break;
    }
    case 43: {
        CTrader* t = Trader(R(1));
        if (!t)
            break;
        int32_t best = -1, bestFree = 0;
        for (uint16_t s : OwnerChain(*t)) {
            CShip& ship = g_Fleet.m_ships[s];
            // Ships elsewhere, in state 4 or above, or on an automatic route are passed over.
            if (static_cast<int32_t>(ship.m_currentTown) != R(2) || ship.m_state >= 4 ||
                (ship.m_flags & SHIP_AUTO_ROUTE))
                continue;
            const int32_t free = ship.UpdateLoad();
            // The first candidate is accepted even with no room, so a found ship may report 0.
            // Equal room keeps the ship earlier in the chain.
            if (best < 0 || free > bestFree) {
                best = s;
                bestFree = free;
            }
        }
        R(3) = best;
        // Room is reported in whole units of 2000: 45000 gives 22.
        R(4) = best < 0 ? 0 : bestFree / 2000;
        break;
    }
    case 44: R(3) = g_Letters.CheckShipLetter(R(1), R(2)); break;
    case 45:
        if (CTrader* t = Trader(R(1)))
            R(2) = t->m_companyValue;
        break;
    case 46: {
        CTrader* t = Trader(R(1));
        if (!t || !Town(R(2)))
            break;
        const float standing = R(3) != 0 ? t->m_standingB[R(2)] : t->m_standingA[R(2)];
        // A NaN is the only value unequal to itself and becomes 0. The clamp is needed because
        // converting a float outside the int32_t range is undefined.
        R(4) = standing == standing ? static_cast<int32_t>(std::clamp(standing, -2.0e9f, 2.0e9f)) : 0;
        break;
    }
    case 47: {
        CTown* town = Town(R(1));
        // The trader is looked up only when the town is valid, so the null test below covers both.
        CTrader* t = town ? Trader(R(2)) : nullptr;
        if (!t)
            break;
        uint32_t g = town->FindScarcestGood();
        // Good 7 stands in when the town names no valid good; it also keeps the table index in
        // range.
        if (g >= 20)
            g = 7;
        const float a = MissionGoodAmounts[g];
        // Half of the activity setting plus one, shifted by a fraction that stays below 0.4.
        // Setting 1 with a remainder of 50 gives 1 + 0.2 = 1.2.
        const float f = static_cast<float>(g_GameSettings.m_lordsActivity + 1) / 2.0f +
                        static_cast<float>(Rem(Mix(), 100)) / 100.0f * 0.4f;
        // Scales the base amount by the trader's wealth. A company value of 400000 gives 0.5; with
        // f = 1.2 and good 7 (base 40) that is 1.7 * 40 = 68. The cap is three times the base,
        // here 120. The 64-bit subtraction cannot overflow.
        const float x =
            (static_cast<float>(static_cast<int64_t>(t->m_companyValue) - 200000) / 400000.0f + f) * a;
        int32_t b = x >= 3.0f * a ? static_cast<int32_t>(3 * MissionGoodAmounts[g])
                    : x < 1.0f    ? 0
                                  : static_cast<int32_t>(x);
        // Poor traders can reach zero or less; they get a tenth of the base, 4 for a base of 40.
        // Good 6 has base 0 and stays at 0.
        if (b < 1)
            b = static_cast<int32_t>(a * 0.1f);
        R(3) = static_cast<int32_t>(g);
        R(4) = b;
        break;
    }
    case 48: {
        CTown* town = Town(R(1));
        if (!town || !Good(R(2)))
            break;
        if (static_cast<uint32_t>(R(3)) > 3) {
            Fail("a stock threshold outside 0..3");
            break;
        }
        // Converts to whole units, rounding toward zero: 5000 of a good with unit 2000 gives 2.
        R(4) = town->T(R(2), R(3)) / GoodUnit(R(2));
        break;
    }
    case 49:
        if (CTrader* t = Trader(R(1)))
            R(2) = static_cast<int8_t>(static_cast<uint16_t>(t->m_penalty) >> 8);
        break;
    case 50: {
        CTrader* t = Trader(R(2));
        if (!t)
            break;
        const uint8_t count = B(1);
        // Finds the first ship in port whose town is not among the count registers from 5 onward.
        // With a count of 0 the first ship in port fits.
        const int32_t found = FirstShipOf(*t, [this, count](const CShip& ship) {
            if (ship.m_state != kShipStateInPort)
                return false;
            for (int k = 0; k < count; ++k)
                if (R(5 + k) == ship.m_currentTown)
                    return false;
            return true;
        });
        R(3) = found < 0 ? -1 : g_Fleet.m_ships[static_cast<uint32_t>(found)].m_currentTown;
        R(4) = found;
        break;
    }
    case 51: {
        CTrader* t = Trader(R(1));
        if (!t)
            break;
        R(2) = FirstShipOf(*t, [](const CShip& ship) { return ship.CanLeadConvoy(); });
        break;
    }
    case 52:
        if (CTown* town = Town(R(1)))
            R(2) = town->m_population;
        break;
    case 53: R(1) = g_GameSettings.m_lordsActivity; break;
    case 54: {
        CTrader* t = Trader(R(1));
        if (!t)
            break;
        std::vector<uint16_t> usable;
        for (uint16_t s : OwnerChain(*t)) {
            const CShip& ship = g_Fleet.m_ships[s];
            // A convoy index at or beyond the capacity names no convoy, so this admits only ships
            // sailing alone. They must also have hull and crew left.
            if (ship.m_convoy >= g_Fleet.GetConvoyCapacity() && ship.m_hull >= 1 &&
                (ship.m_state < 4 || ship.m_state == kShipStateAtSea) && ship.m_crew != 0)
                usable.push_back(s);
        }
        R(2) = usable.empty() ? -1 : usable[PickBelow(static_cast<uint32_t>(usable.size()))];
        break;
    }
    case 55:
        Views().videoParchment->Open();
        Views().videoParchment->Announce(22, 0, 0, X(1), X(5));
        break;
    case 56: R(3) = FindKontorOf(R(1), R(2)) != nullptr; break;

    case 234:
        // A missing ship, or one whose m_currentTown is 0, is silently left as it is.
        if (CShip* s = ShipAt(R(1)); s && s->m_currentTown != 0) {
            s->m_hull = 0;
            s->UpdateLoad();
        }
        break;
    case 235:
        if (CShip* s = ShipAt(R(1))) {
            s->m_crew = static_cast<uint16_t>(R(2));
            s->UpdateLoad();
        }
        break;
    case 236: {
        CTown* town = Town(R(1));
        // Nothing may be drawn from g_SimRandom before this test: a session that does not draw for
        // the world must leave without drawing or posting. A town that already has the plague gets
        // no second one.
        if (!town || !DrawsForWorld() || (town->m_stateFlags & TSF_PLAGUE))
            break;
        // Counts 0 to 2 shortfalls: less than 75 percent of the street cells paved, and fewer than
        // 8 hospitals per 50000 people. At 12500 people two hospitals suffice and one does not.
        const int32_t d =
            (town->m_pavedStreetCells * 100 < town->m_streetCells * 75) +
            (static_cast<int64_t>(town->m_hospitals) * 50000 < static_cast<int64_t>(town->m_population) * 8);
        uint32_t chars = 0;
        // Packs four draws, each in 49..80, with the first in the lowest byte. Adding, removing or
        // reordering draws changes the later numbers of the shared generator.
        for (int k = 0; k < 4; ++k)
            chars |= static_cast<uint32_t>((g_SimRandom.Next() & 31) + 49) << (8 * k);
        const int32_t tenth = g_SimRandom.Next() % 10;
        const int32_t r = (g_SimRandom.Next() & 3) + 1;
        GameCommand cmd;
        cmd.type = CMD_START_PLAGUE;
        cmd.p1 = chars;
        // With d = 2, tenth = 3 and r = 1 this lies 24 * 256 = 6144 ticks ahead.
        cmd.p2 = tick + static_cast<uint32_t>(10 * d + tenth + r) * 256u;
        cmd.p3 = static_cast<uint32_t>(town->m_population / 40) << 16;
        // The low half holds the day of the year moved on by r, the high half the town. The same r
        // is part of p2.
        cmd.p4 = ((g_World.m_dayOfYear + static_cast<uint32_t>(r)) & 0xFFFF) | static_cast<uint32_t>(R(1))
                                                                                   << 16;
        Post(cmd);
        break;
    }
    case 237: {
        CTown* town = Town(R(1));
        if (!town || !DrawsForWorld() || (town->m_stateFlags & TSF_FIRE))
            break;
        const int64_t pop = town->m_population;
        // The threshold is 8 wells per 5000 people. At 2400 people, 4 wells reach it and give 2400
        // / 300 = 8, while 3 wells give 2400 / 800 = 3.
        const int32_t h = static_cast<int32_t>(
            static_cast<int64_t>(town->m_wells) * 5000 >= pop * 8 ? pop / 300 : pop / 800);
        // Between 1 and 64 lots are looked at, cut to the capacity so that GetLot stays within the
        // town's lots.
        const uint32_t looked =
            std::min<uint32_t>(static_cast<uint32_t>(g_SimRandom.Next() & 63) + 1, town->GetLotCapacity());
        const TownLot* chosen = nullptr;
        for (uint16_t i = 0; i < looked; ++i) {
            const TownLot& lot = *town->GetLot(i);
            // Each fitting lot replaces the one before, so the last fitting lot among those looked
            // at is chosen. If none fits, no command is posted.
            if (lot.type < 30 && lot.row < town->m_lotMap.m_rows && lot.column < town->m_lotMap.m_columns &&
                lot.remaining == 0)
                chosen = &lot;
        }
        if (chosen) {
            GameCommand cmd;
            cmd.type = CMD_START_FIRE;
            cmd.p1 = tick + 10;
            cmd.p2 = static_cast<uint32_t>(h) << 16;
            cmd.p3 =
                chosen->row | static_cast<uint32_t>(chosen->column) << 8 | static_cast<uint32_t>(R(1)) << 16;
            Post(cmd);
        }
        break;
    }
    case 238: {
        if (!Good(R(3)))
            break;
        CKontor* kontor = FindKontorOf(R(1), R(2));
        if (!kontor) {
            R(5) = 0;
            break;
        }
        // The amount is signed: positive adds to the office's stock, negative takes from it. It is
        // multiplied in 64 bits, since a register value times 2000 can exceed 32.
        const int64_t u = GoodUnit(R(3));
        const int64_t q = static_cast<int64_t>(R(4)) * u;
        int32_t& stock = kontor->m_goods.m_stock[R(3)];
        int64_t moved;
        if (q >= 0) {
            // Limits the addition so the stock cannot pass INT32_MAX. A negative stock counts as 0
            // here and below.
            const int64_t room = INT32_MAX - static_cast<int64_t>(std::max(stock, 0));
            moved = std::min(q, room);
            stock = static_cast<int32_t>(std::max<int64_t>(stock, 0) + moved);
        } else if (stock < -q) {
            moved = std::max(stock, 0);
            stock = 0;
        } else {
            moved = -q;
            stock = static_cast<int32_t>(stock + q);
        }
        // Reports how much really moved, positive in both directions and in whole units. Taking 5
        // units of 2000 from a stock of 7000 empties it and reports 3.
        R(5) = static_cast<int32_t>(moved / u);
        break;
    }
    case 239:
        Views().videoParchment->Open();
        if (R(1) != 0) {
            Views().videoParchment->Announce(25, static_cast<uint16_t>(CurrentSession().m_currentPlayer), 0,
                                             "", "");
            Views().missionScreen->RecordMissionWon();
        } else {
            Views().videoParchment->Announce(26, g_World.GetTraderCount(), 0, "", "");
        }
        break;
    case 240: g_Letters.RemoveMissionTargetLetters(R(1), static_cast<uint32_t>(R(2))); break;
    case 241:
        if (CShip* s = ShipAt(R(1))) {
            const int64_t n = R(2);
            // Boarding is all or nothing, with 255 loads as the limit: with 250 aboard, 6 are
            // refused before AddPassengerLoads is called. Zero or less removes loads and leaves
            // register 3 unchanged.
            if (n >= 1)
                R(3) = n <= 255 - s->m_passengerLoads && s->AddPassengerLoads(static_cast<int32_t>(n));
            else
                s->RemovePassengerLoads(static_cast<int32_t>(std::min<int64_t>(-n, 255)));
        } else {
            Fail("a ship index outside the ships");
        }
        break;
    case 242:
        if (CShip* s = ShipAt(R(1))) {
            s->m_travellerFlag = R(2) >= 1;
            s->m_changeFlags |= SHIP_CHANGED_CARGO;
        } else {
            Fail("a ship index outside the ships");
        }
        break;
    case 243:
        if (CShip* s = ShipAt(R(1))) {
            // Replaces the high byte and keeps the low one: readiness 0x1234 with register value
            // 0x56 becomes 0x5634.
            s->m_readiness = static_cast<int16_t>((static_cast<uint16_t>(R(2)) & 0xFF) << 8 |
                                                  (static_cast<uint16_t>(s->m_readiness) & 0xFF));
            s->m_changeFlags |= SHIP_CHANGED_READINESS;
        } else {
            Fail("a ship index outside the ships");
        }
        break;
    case 244: {
        CShip* s = ShipAt(R(1));
        if (!s) {
            Fail("a ship index outside the ships");
            break;
        }
        if (!Good(R(2)))
            break;
        const int64_t q = static_cast<int64_t>(R(3)) * GoodUnit(R(2));
        int32_t& cargo = s->m_cargo[R(2)];
        if (q >= 0) {
            // UpdateLoad supplies the room left, and an overloaded ship counts as having none.
            // Loading 1000 with room for 700 adds 700; the shortfall is not reported to the
            // script.
            const int64_t room = std::max<int64_t>(0, s->UpdateLoad());
            cargo = static_cast<int32_t>(std::min<int64_t>(INT32_MAX, cargo + std::min(q, room)));
        } else {
            cargo = static_cast<int32_t>(std::max<int64_t>(0, cargo + q));
        }
        // The call above ran before the cargo changed, so the load has to be worked out again.
        // Unloading needs it as well.
        s->UpdateLoad();
        s->m_changeFlags |= SHIP_CHANGED_CARGO;
        break;
    }
    case 245:
        // Only the session whose current player is the addressed trader shows the parchment; for
        // others the statement does nothing.
        if (static_cast<uint32_t>(R(1)) == CurrentSession().m_currentPlayer) {
            ParchmentRequest request;
            request.text = X(2);
            request.aspect = 0.5f;
            Views().parchment->Show(request);
        }
        break;
    case 246: {
        const uint32_t point = static_cast<uint32_t>(R(1));
        if (point >= static_cast<uint32_t>(kMissionPointCount)) {
            Fail("a chart point outside the mission points");
            break;
        }
        // Point and trader are both checked before AddLetter, so a fault leaves no half-filled
        // letter in the list.
        if (!Trader(R(2)))
            break;
        CMessage* letter = nullptr;
        g_Letters.AddLetter(R(2), (B(5) & 1) ? kLetterMap : kLetterLocation, letter);
        if (letter) {
            letter->m_subKind = static_cast<uint8_t>(R(4));
            letter->SetPayloadU16(0, 0);
            letter->SetPayloadU16(2, static_cast<uint16_t>(R(3)));
            letter->SetPayloadU16(4, static_cast<uint16_t>(MissionPoints[point].x));
            letter->SetPayloadU16(6, static_cast<uint16_t>(MissionPoints[point].y));
        }
        break;
    }
    case 247: MissionLetter(); break;
    case 248:
        if (CTrader* t = Trader(R(1))) {
            // The sign selects the account, and Spend receives a positive sum. Negating in 64 bits
            // keeps the lowest int32_t value valid.
            const int32_t amount = R(2);
            if (amount >= 0)
                t->Earn(CTrader::ACC_OTHER_INCOME, amount);
            else
                t->Spend(CTrader::ACC_OTHER_EXPENSES, -static_cast<int64_t>(amount));
        }
        break;
    case 249: {
        if (DrawsForWorld()) {
            const uint32_t names = static_cast<uint32_t>(R(1));
            GameCommand cmd;
            cmd.type = CMD_PIRATE_ATTACK;
            // The low half holds register 2. The two low bytes of names follow in swapped order:
            // 0x1234 puts 0x12 in bits 16..23 and 0x34 in bits 24..31.
            cmd.p1 =
                (static_cast<uint32_t>(R(2)) & 0xFFFF) | ((names >> 8) & 0xFF) << 16 | (names & 0xFF) << 24;
            cmd.p2 = m_index | static_cast<uint32_t>(B(4)) << 16 |
                     static_cast<uint32_t>(g_SimRandom.Next() % 3) << 24;
            Post(cmd);
        }
        // Set whether or not a command was posted, so the register has the same value in sessions
        // that draw and in those that do not.
        R(4) = -1;
        break;
    }
    case 250: {
        // The town is tested first so that a bad index faults in each session, not only in one
        // that draws for the world.
        if (!Town(R(1)) || !DrawsForWorld())
            break;
        const uint32_t year = g_World.m_year;
        GameCommand cmd;
        cmd.type = CMD_START_SIEGE;
        cmd.p1 = static_cast<uint32_t>(R(1));
        cmd.p2 = g_GameSettings.m_lordsActivity;
        // The range widens with the years: 0 before 1310, 0 or 1 up to 1319, and 0 to 2 from 1320
        // on. It comes from the tick, not from g_SimRandom.
        cmd.p3 = year < 1310 ? 0 : year < 1320 ? (tick & 1) : tick % 3;
        cmd.p4 = PickBelow(256);
        Post(cmd);
        break;
    }
    case 251:
    case 252: {
        EventRecord* e = m_queue.Schedule(tick + 1);
        if (!e) {
            Fail("no event record could be had");
            break;
        }
        // Clears the payload before the fields are written, so bytes not set below read as 0.
        std::memset(e->m_payload, 0, sizeof e->m_payload);
        const uint16_t made = m_queue.IndexOf(e);
        if (op == 251) {
            e->m_type = EREIGNIS_MISSERNTE;
            e->SetU32(12, static_cast<uint32_t>(R(2)));
            e->SetU16(16, static_cast<uint16_t>(R(1)));
        } else {
            e->m_type = EREIGNIS_REISENDER;
            e->SetU8(10, B(1));
            e->SetU8(11, B(2));
            e->SetU16(12, B(4));
            e->SetU32(16, tick + static_cast<uint32_t>(B(3)) * 256u);
            // Only opcode 252 hands the new event's index back to the script, which can then name
            // it in opcode 22.
            R(5) = made;
        }
        break;
    }
    default: Fail("an undefined opcode"); break;
    }
    return m_fault == nullptr;
}
