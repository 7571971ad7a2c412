// The trade events: the pepper ship that brings spices to the league, the towns' delivery
// offers and the delivery orders taken from them, the traveller on a player's ship, and the
// watch over an offer between two players.
#include <algorithm>
#include <cstdint>

#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/GameTime.h"
#include "common/Goods.h"
#include "common/Random.h"
#include "common/SessionLink.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "fleet/ShipStates.h"
#include "world/MessageList.h"
#include "world/PlayerOffer.h"
#include "world/Town.h"
#include "world/World.h"

namespace {
// --- pepper ---
constexpr int kPepperNextAt = 8;
// Byte offsets for the record's U8, U16 and U32 accessors; the amount is a 32-bit field filling
// bytes 12 to 15, so the town follows at 16.
constexpr int kPepperAmountAt = 12;
constexpr int kPepperTownAt = 16;
constexpr uint8_t kPepperFallbackTown = 14;
// The draw picks an entry with a mask of 3, so the table must keep exactly four towns.
constexpr uint8_t kPepperTowns[4] = {7, 15, 16, 14};
constexpr uint32_t kPepperInterval = 2560;
constexpr uint32_t kPepperSpread = 1023;
constexpr int64_t kPepperDemandFactor = 40;

// --- delivery offers ---
constexpr int kOffersCursorAt = 8;
constexpr int kOffersStepAt = 12;
// 23 is prime, so a step that is no multiple of it reaches each position once in 23 moves,
// whatever the cursor starts at.
constexpr uint32_t kOfferPositions = 23;
// The goods a town may ask to have delivered, by mask bit.
constexpr uint8_t kOfferGoods[8] = {GOOD_GRAIN, GOOD_BEER, GOOD_FISH, GOOD_TIMBER,
                                    GOOD_WOOL,  GOOD_MEAT, GOOD_WINE, GOOD_CLOTH};
// An offer keeps its amount in one byte, so this cap has to stay at 255 or below.
constexpr int32_t kMaxOfferAmount = 250;
constexpr int kLargeOffersFrom = 4;  // entries 5 to 7 ask more for less
constexpr uint32_t kOffersInterval = 1792;

// --- delivery order ---
constexpr int kOrderTownAt = 8;
constexpr int kOrderGoodAt = 9;
constexpr int kOrderClientFirstAt = 10;
constexpr int kOrderClientFamilyAt = 11;
constexpr int kOrderMissingAt = 16;
constexpr int kOrderUnitsAt = 18;
constexpr int kOrderRewardAt = 20;
constexpr int kOrderTraderAt = 22;
constexpr int kOrderBindingAt = 23;
// Marks an order already settled: TraderAt finds no trader under 255 as long as there are no more
// than 255 traders.
constexpr uint8_t kNoTrader = 255;
constexpr int32_t kOrderReputation = 61;
constexpr int32_t kBrokenOrderPenalty = 66;
constexpr uint8_t kLetterOrderFulfilled = 90;
constexpr uint8_t kLetterOrderBroken = 91;

// --- traveller ---
constexpr int kTravellerShipAt = 8;
constexpr int kTravellerWhoAt = 10;
constexpr int kTravellerDestinationAt = 11;
constexpr int kTravellerFareAt = 12;
constexpr int kTravellerDeadlineAt = 16;
constexpr uint8_t kLetterTravellerArrived = 24;
constexpr uint32_t kLatenessLimit = 1024;

// --- offer watch ---
constexpr int kWatchIdAt = 8;
constexpr int kWatchSellerAt = 16;
constexpr int kWatchBuyerAt = 20;
constexpr uint32_t kWatchInterval = 64;

// Null for an index past the trader count, so callers test the result instead of checking the
// range themselves.
CTrader* TraderAt(uint32_t index) {
    return index < g_World.GetTraderCount() ? g_World.GetTrader(static_cast<uint16_t>(index)) : nullptr;
}

bool IsNetworkGame() { return (CurrentSession().m_flags & (kSessionNetwork | kSessionInternet)) != 0; }
}  // namespace

// --- the pepper ship ---

uint32_t HandlePepper(CEventQueue& queue, uint16_t index, uint32_t /*now*/) {
    // A run first lands the cargo the record carries, then works out the next ship and writes it
    // into the same record, or posts it as a command in a network game.
    EventRecord* record = queue.GetRecord(index);
    if (!record)
        return 0;
    uint8_t townIndex = record->U8(kPepperTownAt);
    if (townIndex >= kTownCount)
        townIndex = kPepperFallbackTown;
    CTown& town = g_Towns[townIndex];
    // The 16-bit counter stops at 65535 instead of wrapping to 0.
    if (town.m_shipCounter < 0xFFFF)
        ++town.m_shipCounter;
    // Goes in before the stocks are summed below, so this cargo already lowers the size of the
    // next one.
    AddToStock(town.m_goods.m_stock[GOOD_SPICES], record->U32(kPepperAmountAt));
    if (!DrawsForWorld())
        return 0;

    // The next ship brings what the league's citizens want of spices for 40 days, less what
    // the towns hold.
    int64_t demand = 0, stock = 0;
    for (const CTown& t : g_Towns) {
        demand += t.m_demandToday[GOOD_SPICES];
        stock += t.m_goods.m_stock[GOOD_SPICES];
    }
    // With a demand of 10 and a stock of 150 the next ship brings 40 * 10 - 150 = 250; with a
    // stock of 500 the result is negative and becomes 0, and the ship still comes, empty.
    const auto amount =
        static_cast<uint32_t>(std::clamp<int64_t>(kPepperDemandFactor * demand - stock, 0, INT32_MAX));
    // Counted from the due tick, not from the current one, so a late run does not shift the
    // schedule. The gap is 2560 to 3583 ticks. This draw comes before the one for the town, and
    // swapping them would change both results.
    const uint32_t next =
        record->m_due + kPepperInterval + (static_cast<uint32_t>(g_SimRandom.Next()) & kPepperSpread);
    const uint8_t nextTown = kPepperTowns[static_cast<uint32_t>(g_SimRandom.Next()) & 3u];
    if (IsNetworkGame()) {
        // Every machine schedules the next ship from the command.
        PostFromSimulation(GameCommand(CMD_SCHEDULE_PEPPER, next, amount, nextTown, 0));
        return 0;
    }
    // The due tick is kept twice, in m_due and in the record's own data, and both must change
    // together.
    record->m_due = next;
    record->SetU32(kPepperNextAt, next);
    record->SetU32(kPepperAmountAt, amount);
    record->SetU8(kPepperTownAt, nextTown);
    return 1;
}

// --- the towns' delivery offers ---

uint32_t HandleDeliveryOffers(CEventQueue& queue, uint16_t index, uint32_t now) {
    EventRecord* record = queue.GetRecord(index);
    if (!record)
        return 1;
    // Offers from the previous run end here, whether or not their due tick has passed.
    for (TownDeliveryOffer& offer : g_World.m_deliveryOffers)
        offer.Clear();

    // The towns are visited in a stride through 23 positions (those of 20 and up stand for no
    // town); each short of one of the offer goods may give one entry.
    uint32_t cursor = record->U32(kOffersCursorAt) % kOfferPositions;
    const uint32_t step = record->U32(kOffersStepAt);
    int entries = 0;
    for (uint32_t n = 0; n < kOfferPositions; ++n) {
        const uint32_t position = cursor;
        cursor = static_cast<uint32_t>((uint64_t{cursor} + step) % kOfferPositions);
        if (position >= static_cast<uint32_t>(kTownCount) || entries >= CWorld::kDeliveryOfferCount)
            continue;
        const CTown& town = g_Towns[position];
        for (int j = 0; j < 8; ++j) {
            // The masks date from the end of the previous run, so a good counts only if the town
            // had run out then and, by the test below, has none now either.
            if (!(g_World.m_shortageMasks[position] & (1u << j)))
                continue;
            const uint8_t good = kOfferGoods[j];
            const bool barrel = g_GoodIsBarrel[good] != 0;
            const int32_t threshold = town.m_thresholds[good][0];
            // Production today also rules a good out, as does a small threshold: it must exceed
            // 10000 for barrel goods and 20000 for the others.
            if (town.m_goods.m_stock[good] != 0 || town.m_goods.m_producedToday[good] != 0 ||
                threshold <= (barrel ? 10000 : 20000))
                continue;
            const int32_t unit = GoodUnitSize(good);
            TownDeliveryOffer& offer = g_World.m_deliveryOffers[entries];
            offer.m_town = static_cast<uint8_t>(position);
            offer.m_good = good;
            offer.m_flag = (town.m_demandToday[GOOD_GRAIN] & 3) < ((g_World.m_dayOfYear + position) & 3u);
            // The masked terms add 0 to 40, so l lies between 180 and 220 and the reward below
            // comes to 1.8 to 2.2 times the base price of one unit. The spread comes from town
            // figures and uses up no random number.
            const int32_t l = (town.m_demandToday[GOOD_MEAT] & 15) + (town.m_population & 15) +
                              (town.m_demandToday[GOOD_GRAIN] & 7) + (good & 3) + 180;
            int64_t reward = static_cast<int64_t>(static_cast<double>(l) * unit *
                                                  static_cast<double>(g_GoodBasePrice[good]) * 0.01);
            reward = std::max<int64_t>(reward, 1);
            int64_t amount = int64_t{threshold} * 3 / 2;
            // Entries count from 0, so this starts with the fifth: a reward of 1000 drops to 772,
            // while the amount rises from 1.5 to 4 times the threshold.
            if (entries >= kLargeOffersFrom) {
                reward = reward * 170 / 220;
                amount = int64_t{threshold} * 4;
            }
            offer.m_price = static_cast<int32_t>(std::min<int64_t>(reward, INT32_MAX));
            // From stock measure to whole barrels or loads, rounded down: a threshold of 60000 and
            // a unit size of 2000 would give 90000 / 2000 = 45.
            offer.m_amount = static_cast<uint8_t>(std::clamp<int64_t>(amount / unit, 0, kMaxOfferAmount));
            // Gives 9 to 15 days. If good and position add up to 6 and n is 5, that is 2 + 1 + 9 =
            // 12.
            const uint32_t days = ((good + position) & 3u) + (n & 3u) + 9;
            offer.m_dueTick = now + days * kTicksPerDay;
            ++entries;
            // The first good that qualifies wins, so the order of kOfferGoods is a ranking: grain
            // goes before beer.
            break;
        }
    }
    record = queue.GetRecord(index);
    record->SetU32(kOffersCursorAt, cursor);

    // Must follow the offer loop, which still needs the masks of the previous run.
    for (int t = 0; t < kTownCount; ++t) {
        uint8_t mask = 0;
        for (int j = 0; j < 8; ++j)
            if (g_Towns[t].m_goods.m_stock[kOfferGoods[j]] <= 0)
                mask = static_cast<uint8_t>(mask | (1u << j));
        g_World.m_shortageMasks[t] = mask;
    }
    // The next run comes 1792 ticks later plus 0 to 3 days, taken from the first town's
    // population.
    record->m_due += kOffersInterval + static_cast<uint32_t>(g_Towns[0].m_population & 3) * kTicksPerDay;
    return 1;
}

// --- a delivery order ---

uint32_t HandleDeliveryOrder(CEventQueue& queue, uint16_t index, uint32_t /*now*/) {
    // The first run settles with the trader, by reputation, letter and money; that run and the
    // later ones each put one unit on the market until the units are used up.
    EventRecord* record = queue.GetRecord(index);
    if (!record)
        return 0;
    const uint8_t townIndex = record->U8(kOrderTownAt);
    const uint16_t units = record->U16(kOrderUnitsAt);
    if (townIndex >= kTownCount || units == 0)
        return 0;
    CTown& town = g_Towns[townIndex];
    // The tavern refers to the order by its event index, so the reference has to go before the
    // record ends and the index could mean another event.
    for (uint16_t& slot : town.m_tavern.deliveryOrders)
        if (slot == index)
            slot = kNone16;

    const uint8_t good = record->U8(kOrderGoodAt);
    if (CTrader* trader = TraderAt(record->U8(kOrderTraderAt))) {
        const bool binding = record->U8(kOrderBindingAt) != 0;
        // Capped at the units ordered, so that units - missing below cannot turn negative.
        const uint16_t missing = std::min(record->U16(kOrderMissingAt), units);
        int32_t reputation = trader->m_reputation;
        CMessage letter;
        letter.m_subKind = townIndex;
        letter.m_payload[6] = trader->m_familyNameIndex;
        letter.m_payload[7] = trader->m_firstNameIndex;
        if (missing > 0) {
            // A binding order counts as broken even if one unit is missing. Without the bond, the
            // part delivered still earns its share: 6 of 10 units give 6 * 61 / 10 = 36 points.
            if (binding) {
                letter.m_kind = kLetterOrderBroken;
                letter.SetPayloadU16(0, units);
                letter.SetPayloadU16(2, good);
                letter.m_payload[4] = record->U8(kOrderClientFirstAt);
                letter.m_payload[5] = record->U8(kOrderClientFamilyAt);
                if (trader->IsHuman())
                    g_Letters.Post(record->U8(kOrderTraderAt), letter);
                // The limits near 30000 here and below keep the sum within the 16-bit m_reputation
                // after a full step of 66 or 61.
                if (reputation >= -29999)
                    reputation -= kBrokenOrderPenalty;
            } else if (reputation <= 29999) {
                reputation += (units - missing) * kOrderReputation / units;
            }
            record = queue.GetRecord(index);
            record->SetU16(kOrderMissingAt, 0);
        } else {
            if (reputation < 30000)
                reputation += kOrderReputation;
            if (binding) {
                const uint16_t reward = record->U16(kOrderRewardAt);
                // Widened first, since two 16-bit factors can exceed 32 signed bits.
                trader->Earn(CTrader::ACC_OTHER_INCOME, int64_t{units} * reward);
                letter.m_kind = kLetterOrderFulfilled;
                letter.SetPayloadU16(0, reward);
                letter.SetPayloadU16(2, good);
                letter.SetPayloadU16(4, units);
                if (trader->IsHuman())
                    g_Letters.Post(record->U8(kOrderTraderAt), letter);
            }
        }
        trader->m_reputation = static_cast<int16_t>(reputation);
        record = queue.GetRecord(index);
        // Keeps the later daily runs from settling the order a second time.
        record->SetU8(kOrderTraderAt, kNoTrader);
    }

    // The delivered goods reach the town's market one barrel or load a day.
    if (IsValidGood(good))
        AddToStock(town.m_goods.m_stock[good], GoodUnitSize(good));
    record->m_due += kTicksPerDay;
    record->SetU16(kOrderUnitsAt, static_cast<uint16_t>(units - 1));
    // An order of 3 units runs three times, returning 1, 1 and then 0.
    return units > 1 ? 1 : 0;
}

// --- a traveller on a player's ship ---

namespace {
// The traveller leaves the ship: its mark goes unless another traveller of the same ship
// waits later in the due list.
void LeaveShip(CEventQueue& queue, uint16_t index, uint16_t shipIndex) {
    // The caller must have checked shipIndex, as the ship is used here without a test. The walk
    // starts behind this record, so the leaving traveller does not count itself.
    const EventRecord* record = queue.GetRecord(index);
    for (uint16_t i : queue.Chain(record->m_next)) {
        const EventRecord& other = *queue.GetRecord(i);
        if (other.m_type == EREIGNIS_REISENDER && other.U16(kTravellerShipAt) == shipIndex)
            return;
    }
    CShip& ship = *g_Fleet.GetShip(shipIndex);
    ship.m_travellerFlag = 0;
    ship.m_changeFlags |= SHIP_CHANGED_CARGO;
}

void PostArrival(const CShip& ship, uint8_t outcome, uint16_t payment, uint8_t traveller) {
    // A ship whose owner is not in the trader table gets no letter.
    if (!TraderAt(ship.m_owner))
        return;
    CMessage letter;
    letter.m_kind = kLetterTravellerArrived;
    letter.m_subKind = ship.m_currentTown;
    // 0 is on time, 1 late at a reduced fare, 2 too late or in the wrong town, without pay.
    letter.m_payload[0] = outcome;
    letter.SetPayloadU16(2, payment);
    letter.SetPayloadU16(4, traveller);
    g_Letters.Post(ship.m_owner, letter);
}
}  // namespace

uint32_t HandleTraveller(CEventQueue& queue, uint16_t index, uint32_t now) {
    EventRecord* record = queue.GetRecord(index);
    if (!record)
        return 0;
    const uint16_t shipIndex = record->U16(kTravellerShipAt);
    CShip* ship = g_Fleet.GetShip(shipIndex);
    if (!ship)
        return 0;
    ship->m_changeFlags |= SHIP_CHANGED_CARGO;
    // Set again on every run, so each path that ends the journey must go through LeaveShip to
    // clear it.
    ship->m_travellerFlag = 1;

    if (ship->m_state >= kFirstFreeShipState) {
        LeaveShip(queue, index, shipIndex);
        return 0;
    }
    // At sea the handler looks again every 32 ticks and leaves the deadline alone; that is judged
    // only in a town. A sunk or pirate ship ends the journey without letter or pay.
    if (ship->m_currentTown >= kTownCount) {
        if (ship->m_state == ShipState::kSunk || ship->m_state == kShipStatePirate) {
            LeaveShip(queue, index, shipIndex);
            return 0;
        }
        record->m_due += 32;
        return 1;
    }
    const uint32_t deadline = record->U32(kTravellerDeadlineAt);
    const uint8_t traveller = record->U8(kTravellerWhoAt);
    if (ship->m_currentTown != record->U8(kTravellerDestinationAt)) {
        // In another town the traveller stays aboard, checking daily, until the deadline has
        // passed.
        if (now <= deadline) {
            record->m_due += kTicksPerDay;
            return 1;
        }
        PostArrival(*ship, 2, 0, traveller);
        LeaveShip(queue, index, shipIndex);
        return 0;
    }
    if (ship->m_state == ShipState::kLeaving || ship->m_state == ShipState::kEntering) {
        // Waits out the rest of the 64 ticks: a timer of 50 leaves 14. At least 1 is added, so the
        // due tick always moves forward.
        record->m_due += std::max<int32_t>(64 - ship->m_stateTimer, 1);
        return 1;
    }
    const uint16_t fare = record->U16(kTravellerFareAt);
    uint8_t outcome = 0;
    int64_t payment = fare;
    if (now > deadline) {
        const uint32_t late = now - deadline;
        outcome = late < kLatenessLimit ? 1 : 2;
        // Each full day late costs a further fifth: a fare of 100 pays 80 within the first day and
        // 60 within the second. From 1024 ticks on nothing is paid.
        payment = late < kLatenessLimit ? int64_t{fare} * (4 - late / kTicksPerDay) / 5 : 0;
    }
    PostArrival(*ship, outcome, static_cast<uint16_t>(payment), traveller);
    if (CTrader* owner = TraderAt(ship->m_owner))
        owner->Earn(CTrader::ACC_OTHER_INCOME, payment);
    LeaveShip(queue, index, shipIndex);
    return 0;
}

// --- the watch over an offer between players ---

uint32_t HandlePlayerOfferWatch(CEventQueue& queue, uint16_t index, uint32_t /*now*/) {
    EventRecord* record = queue.GetRecord(index);
    if (!record)
        return 0;
    const uint32_t id = record->U32(kWatchIdAt);
    const uint32_t seller = record->U32(kWatchSellerAt), buyer = record->U32(kWatchBuyerAt);
    // Checked before the casts, which would turn 256 into player 0.
    if (seller > 0xFF || buyer > 0xFF)
        return 0;
    const auto s = static_cast<uint8_t>(seller), b = static_cast<uint8_t>(buyer);
    const uint16_t memo = CPlayerOffer::FindLetter(s, kLetterSellerMemo, id, s, b);
    const uint16_t offer = CPlayerOffer::FindLetter(b, kLetterOffer, id, s, b);
    // The offer stands only while the seller's memo, the buyer's letter and the entry in the world
    // all exist. Once one is gone, the code below clears away what is left of the others.
    if (memo != kNone16 && offer != kNone16 && CPlayerOffer::Exists(g_World.m_offers, id, s, b)) {
        record->m_due += kWatchInterval;
        return 1;
    }
    if (memo != kNone16)
        g_Letters.DeleteLetter(s, memo);
    if (offer != kNone16)
        g_Letters.DeleteLetter(b, offer);
    g_World.WithdrawPlayerOffer(id, s, b);
    return 0;
}
