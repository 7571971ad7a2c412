// Ship auctions of the towns' guilds: a guild member's ship entered into an auction soon held,
// or a new auction opened on free days; the auction's states from the guild's new ship to the
// closing; the computer traders following an auction; and what the guild window reads.
#include <algorithm>
#include <cstdio>

#include "common/GameSettings.h"
#include "common/GameTime.h"
#include "common/SessionLink.h"
#include "common/Views.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "world/MessageList.h"
#include "world/Town.h"
#include "world/TownNames.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {

// Marks a new auction nobody has bid in. AskForBid also stops short of it, since trader numbers
// are kept in one byte.
constexpr uint8_t kNoBidder = 255;
// Ticks in a row without a bid before the call moves on one state. Three calling states lie before
// the knock-down, so a lot nobody raises takes 3 x 17 = 51 ticks.
constexpr uint32_t kRoundsWithoutBid = 17;
constexpr uint16_t kMaxPrice = 0xFFFF;
constexpr uint32_t kGuildWaitingTicks = 30 * kTicksPerDay;
constexpr uint32_t kLotPauseTicks = 25;
constexpr uint32_t kEntryLeadTicks = 769;  // to the first tick of the day 4 days on
constexpr uint32_t kEntryHorizonTicks = 50 * kTicksPerDay;
// The busy-day map of a new auction: days from today, and the days an auction keeps busy.
constexpr int kBusyMapDays = 400;
// This is 380 days of 256 ticks. The last day let in is 379, and its six busy days end at 384,
// inside the 400-day map.
constexpr uint32_t kBusyHorizonTicks = 97280;
constexpr int kBusyDaysPerAuction = 6;
constexpr int kLastSearchDay = 395;
// The waiting time is a u16 of days x 256.
constexpr uint32_t kMostWaitingDays = 255;
constexpr uint32_t kFirstWaitingDays = 30;
constexpr uint32_t kNoticeAuction = 1;
constexpr uint8_t kHotSeatGame = 0;

// The mask works because a day is a power of two: with 256 ticks, tick 1000 gives 768.
uint32_t DayStart(uint32_t tick) { return tick & ~(kTicksPerDay - 1); }

// A lot names a live ship of the pool; anything else is an empty slot.
bool IsLot(uint32_t ship) { return ship < g_Fleet.GetShipCapacity() && g_Fleet.m_ships[ship].IsLive(); }

uint16_t Lot(const EventRecord& r, int slot) { return r.U16(kAuctionLotAt + 2 * slot); }
void SetLot(EventRecord& r, int slot, uint16_t ship) { r.SetU16(kAuctionLotAt + 2 * slot, ship); }

// Drops the empty slots and moves the lots forward; true when a lot is left.
bool MoveLotsForward(EventRecord& r) {
    // The live lots are copied out before the slots are rewritten, so their order is kept: empty,
    // 12, 40 becomes 12, 40, empty. When a lot is left, slot 0 holds the one to sell next.
    uint16_t lots[kAuctionLots];
    int n = 0;
    for (int slot = 0; slot < kAuctionLots; ++slot)
        if (IsLot(Lot(r, slot)))
            lots[n++] = Lot(r, slot);
    for (int slot = 0; slot < kAuctionLots; ++slot)
        SetLot(r, slot, slot < n ? lots[slot] : kNone16);
    return n > 0;
}

// The tick the auction begins, as the guild window shows it.
int32_t BeginTick(const EventRecord& r) {
    // A waiting record keeps its waiting ticks in the price field, so they are added in that state
    // alone. The extra day is the one Eve adds before it opens the auction.
    const uint8_t state = r.U8(kAuctionStateAt);
    uint32_t begin = r.m_due;
    if (state <= AUCTION_EVE)
        begin += kTicksPerDay;
    if (state == AUCTION_WAITING)
        begin += r.U16(kAuctionPriceAt);
    return static_cast<int32_t>(begin);
}

// The first tick of the day the auction sells, for the busy-day map.
uint32_t SaleDayStart(const EventRecord& r) {
    switch (r.U8(kAuctionStateAt)) {
    // The record has no waiting time of its own yet, so the constant that MakeGuildShip will write
    // is added.
    case AUCTION_GUILD_SHIP: return r.m_due + kGuildWaitingTicks + 2 * kTicksPerDay;
    case AUCTION_WAITING: return r.m_due + r.U16(kAuctionPriceAt) + 2 * kTicksPerDay;
    case AUCTION_EVE: return r.m_due + 2 * kTicksPerDay;
    default: return r.m_due;
    }
}

void ParkForAuction(CShip& ship) {
    ship.m_changeFlags |= SHIP_CHANGED_STATE;
    ship.m_state = kShipStateLaidUp;
}

// --- the states ---

// State 0: the guild's shipyard builds the ship it sells.
void MakeGuildShip(EventRecord& r, uint32_t now) {
    // While the auction waits, the price field holds ticks and not money. HandleAuction adds them
    // to the due tick and then zeroes the field.
    r.SetU16(kAuctionPriceAt, static_cast<uint16_t>(kGuildWaitingTicks));
    r.SetU8(kAuctionStateAt, AUCTION_WAITING);
    r.SetU8(kAuctionInterestAt, 0);
    uint8_t town = r.U8(kAuctionTownAt);
    if (town >= kTownCount) {
        town = static_cast<uint8_t>((r.m_due & 0xFFFF) % kTownCount);
        r.SetU8(kAuctionTownAt, town);
    }
    uint16_t index = kNone16;
    CShip* ship = g_Fleet.CreateShip(index, town, NEW_SHIP_LAID_UP);
    SetLot(r, 0, index);
    SetLot(r, 1, kNone16);
    SetLot(r, 2, kNone16);
    r.m_due += 1;
    // State and due tick are already set, so a failed creation leaves a waiting auction, which Eve
    // ends if it still has no live lot.
    if (!ship)
        return;
    const CTown& yard = g_Towns[town];
    // The low bits of the tick choose a variant from 0 to 3, or from 0 to 1 where the town builds
    // no large ships.
    yard.SetNewShipSpecs(index, static_cast<int>(now & ((yard.m_stateFlags & TSF_NO_LARGE_SHIPS) ? 1 : 3)));
    ship->InitWeaponSlots();
    ship->UpdateLoad();
    ship->m_changeFlags |= SHIP_CHANGED_OWNER;
    ship->m_owner = kNone8;
    ship->m_nextOfOwner = kNone16;
    // The factor runs from 129 to 256, so the hull starts between just over half and the whole of
    // its maximum. The product is taken in 64 bits before the division.
    ship->m_hull = static_cast<int32_t>(
        (static_cast<int64_t>(((now + (now >> 8)) & 127) + 129) * ship->m_maxHull) / 256);
    g_Fleet.GiveShipName(index);
}

void TellInterestedPlayers(const EventRecord& r) {
    const uint8_t town = r.U8(kAuctionTownAt);
    const uint8_t mask = r.U8(kAuctionInterestAt);
    const SessionState& session = CurrentSession();
    for (uint16_t t = kTownCount; t < g_World.GetTraderCount(); ++t) {
        const int32_t bit = HumanVoterBit(t);
        // The interest mask is a single byte, so a voter bit outside 0 to 7 has no place in it.
        if (bit < 0 || bit >= 8 || !(mask & (1u << bit)))
            continue;
        if (session.m_speedMode == kSpeedFast) {
            SessionEvents().InterruptForEvent(t, 0, 0, town, kNoticeAuction, town);
        } else if (t == session.m_currentPlayer) {
            char text[96];
            std::snprintf(text, sizeof text, "An auction begins in %s tomorrow.", GetTownName(town));
            Views().gameScreen->ShowMessage(text);
        }
    }
}

// State 2: the town's guild holds one auction at a time; this one waits for the other.
uint32_t Eve(CEventQueue& queue, uint16_t index) {
    EventRecord& r = queue.m_records[index];
    if (!MoveLotsForward(r))
        return 0;
    CTown& town = g_Towns[r.U8(kAuctionTownAt)];
    const EventRecord* running = queue.GetRecord(town.m_auctionRecord);
    // The stored index is tested for its type as well, so a record that is no auction does not
    // hold this one back.
    const bool otherRuns =
        running && town.m_auctionRecord != index && running->m_type == EREIGNIS_VERSTEIGERUNG;
    // The due tick moves to the next day in both cases: a blocked auction stays on its eve and
    // tries again then, a free one opens its first lot.
    r.m_due = DayStart(r.m_due) + kTicksPerDay;
    if (otherRuns)
        return 1;
    town.m_auctionRecord = index;
    r.SetU8(kAuctionStateAt, AUCTION_OPEN_LOT);
    TellInterestedPlayers(r);
    Views().guildParchment->BeginAuction();
    return 1;
}

void OpenLot(EventRecord& r) {
    // A town's number in the bidder field means that nobody has bid yet; KnockDown tests for it.
    r.SetU8(kAuctionBidderAt, r.U8(kAuctionTownAt));
    r.m_due += 1;
    r.SetU16(kAuctionRoundsAt, 0);
    r.SetU8(kAuctionStateAt, AUCTION_BIDDING);
    const int32_t price = std::clamp<int32_t>(CEventQueue::GetAuctionStartPrice(Lot(r, 0)), 0, kMaxPrice);
    r.SetU16(kAuctionPriceAt, static_cast<uint16_t>(price));
    // The step is set once for the lot and added unchanged to later bids, in AskForBid and in
    // HandleAuctionFollower. The first bid is thus the start price plus one step.
    r.SetU16(kAuctionStepAt, AuctionBidStep(static_cast<uint32_t>(price)));
}

// States 4 to 6: the trader whose turn the tick is may bid one step more.
void AskForBid(EventRecord& r) {
    const uint8_t state = r.U8(kAuctionStateAt);
    if (state == AUCTION_BIDDING)
        Views().guildParchment->Redraw();
    // The due tick names the trader asked: with 60 traders, tick 1000 asks number 1000 % 60 = 40,
    // and the next tick asks number 41.
    const uint32_t tick = r.m_due;
    r.m_due += 1;
    const uint16_t count = g_World.GetTraderCount();
    const uint32_t asked = count ? tick % count : 0;
    const uint32_t bid = static_cast<uint32_t>(r.U16(kAuctionPriceAt)) + r.U16(kAuctionStepAt);
    // A bid past the 16-bit price is not taken: the rounds then run out at the last price.
    const CTrader* trader = asked < kNoBidder ? g_World.FindTrader(asked) : nullptr;
    if (trader && asked != r.U8(kAuctionBidderAt) && bid <= kMaxPrice) {
        const int32_t offer =
            trader->GetAuctionBid(static_cast<uint16_t>(asked), Lot(r, 0), r.U8(kAuctionTownAt));
        // A negative offer counts as no bid. The price rises by one step and not to the offer: at
        // 9300 with a step of 400, an offer of 12000 makes it 9700.
        if (offer >= 0 && static_cast<uint32_t>(offer) >= bid) {
            r.SetU16(kAuctionPriceAt, static_cast<uint16_t>(bid));
            r.SetU8(kAuctionBidderAt, static_cast<uint8_t>(asked));
            r.SetU16(kAuctionRoundsAt, 0);
            // A bid starts the calls afresh, even during the last one before the knock-down.
            r.SetU8(kAuctionStateAt, AUCTION_BIDDING);
            Views().guildParchment->Redraw();
            return;
        }
    }
    const uint16_t rounds = static_cast<uint16_t>(r.U16(kAuctionRoundsAt) + 1);
    if (rounds >= kRoundsWithoutBid) {
        // The calling states are numbered in a row, so adding one leads to the next call, and from
        // the last call to the knock-down.
        r.SetU8(kAuctionStateAt, static_cast<uint8_t>(state + 1));
        r.SetU16(kAuctionRoundsAt, 0);
    } else {
        r.SetU16(kAuctionRoundsAt, rounds);
    }
}

void PostSellerLetter(uint8_t seller, uint8_t buyer, uint8_t town, const CShip& ship, uint32_t price) {
    const CTrader& b = *g_World.GetTrader(buyer);
    CMessage letter;
    letter.m_kind = seller == buyer ? kLetterOwnShipBought : kLetterShipAuctioned;
    letter.m_subKind = town;
    letter.m_payload[0] = b.m_firstNameIndex;
    letter.m_payload[1] = b.m_familyNameIndex;
    letter.SetPayloadU16(2, ship.m_nameIndex);
    // The letter splits the price into nine tenths and one tenth: 9700 gives 8730 and 970.
    letter.SetPayloadU16(4, static_cast<uint16_t>(price * 9 / 10));
    letter.SetPayloadU16(6, static_cast<uint16_t>(price / 10));
    g_Letters.Post(seller, letter);
}

void PostBuyerLetter(uint8_t buyer, uint8_t seller, uint8_t town, uint16_t shipIndex, uint32_t price,
                     uint32_t now) {
    const CShip& ship = g_Fleet.m_ships[shipIndex];
    CMessage letter;
    letter.m_kind = kLetterShipBought;
    letter.m_subKind = town;
    if (const CTrader* s = g_World.FindTrader(seller)) {
        letter.m_payload[0] = s->m_familyNameIndex;
        letter.m_payload[1] = s->m_firstNameIndex;
    } else {
        // The guild's own ship: a made-up seller.
        letter.m_payload[0] = static_cast<uint8_t>((now + shipIndex) & 63);
        letter.m_payload[1] = static_cast<uint8_t>(now & 63);
    }
    letter.SetPayloadU16(2, ship.m_nameIndex);
    letter.m_payload[4] = static_cast<uint8_t>(ship.Class());
    letter.SetPayloadU16(6, static_cast<uint16_t>(price / 10));
    g_Letters.Post(buyer, letter);
}

// State 7: the lot goes to the highest bidder, or back to port without one.
void KnockDown(EventRecord& r, uint32_t now) {
    const uint16_t shipIndex = Lot(r, 0);
    // Emptied first, so that MoveLotsForward below brings up the next lot. HandleAuction has
    // already made sure that slot 0 names a live ship.
    SetLot(r, 0, kNone16);
    const uint8_t buyer = r.U8(kAuctionBidderAt);
    const uint8_t town = r.U8(kAuctionTownAt);
    const uint32_t price = r.U16(kAuctionPriceAt);
    CShip& ship = g_Fleet.m_ships[shipIndex];
    // Nobody bid, or the bidder is no longer found: the ship keeps its owner and is released from
    // being laid up.
    if (buyer < kTownCount || !g_World.FindTrader(buyer)) {
        ship.m_state = kShipStateInPort;
        ship.m_changeFlags |= SHIP_CHANGED_STATE;
    } else {
        // The seller is read, and his letter posted, before ChangeShipOwner replaces the owner. At
        // a price of 9700 that call is given 8730 and the full 9700.
        const uint8_t seller = ship.m_owner;
        const CTrader* sellerTrader = g_World.FindTrader(seller);
        if (sellerTrader && sellerTrader->IsHuman())
            PostSellerLetter(seller, buyer, town, ship, price);
        g_Fleet.ChangeShipOwner(shipIndex, buyer, static_cast<int32_t>(price * 9 / 10),
                                static_cast<int32_t>(price), town);
        PostBuyerLetter(buyer, sellerTrader ? seller : kNone8, town, shipIndex, price, now);
    }
    Views().guildParchment->AddAuctionBid(buyer, shipIndex, price);
    Views().guildParchment->Redraw();
    if (MoveLotsForward(r)) {
        r.SetU8(kAuctionStateAt, AUCTION_OPEN_LOT);
        r.m_due += kLotPauseTicks;
    } else {
        r.SetU8(kAuctionStateAt, AUCTION_CLOSING);
        // Setting the low bits gives the last tick of the same day, 1000 becoming 1023, so the
        // town stays taken until then.
        r.m_due |= kTicksPerDay - 1;
    }
}

uint32_t Close(CEventQueue& queue, uint16_t index) {
    const EventRecord& r = queue.m_records[index];
    const uint8_t town = r.U8(kAuctionTownAt);
    // The town is released only when the claim is this auction's own, so another auction's claim
    // stands.
    if (town < kTownCount && g_Towns[town].m_auctionRecord == index)
        g_Towns[town].m_auctionRecord = kNone16;
    Views().guildParchment->EndAuction(town);
    return 0;
}

}  // namespace

uint16_t AuctionBidStep(uint32_t price) {
    // The step starts at 100 plus 100 for each full 5000 and grows until it is at least a
    // twenty-fifth of the price. For 9300 it starts at 200, is below 372, and doubles to 400.
    uint32_t step = price / 5000 * 100 + 100;
    bool doubleNext = true;
    while (step < price / 25) {
        if (doubleNext) {
            step *= 2;
            doubleNext = step >= 20000;
        } else {
            step = step * 5 / 2;
            doubleNext = true;
        }
    }
    return static_cast<uint16_t>(std::min<uint32_t>(step, kMaxPrice));
}

int32_t CEventQueue::GetAuctionStartPrice(uint32_t shipIndex) {
    const CShip* ship = g_Fleet.GetLiveShip(shipIndex);
    if (!ship)
        return 0;
    // Level and hold choose one of three sums for the class. A snaikka of level 1 with 18 loads
    // has d = 21 and base 2700 + 9358 = 12058. Undamaged, that makes 8441 after the factor 0.7 and
    // a price of 8400.
    const int32_t l = ship->m_level;
    const int32_t c = ship->m_capacity / kUnitsPerLoad;
    int32_t base = 0;
    switch (ship->Class()) {
    case SHIP_SNAIKKA: {
        const int32_t d = c + 3 * l;
        base = 2700 * l + (d < 19 ? 8550 : d > 22 ? 10012 : 9358);
        break;
    }
    case SHIP_CRAYER: {
        const int32_t d = c + 5 * l;
        base = 4500 * l + (d <= 30 ? 13655 : d > 33 ? 15015 : 14113);
        break;
    }
    case SHIP_COG: {
        const int32_t d = c + 8 * l;
        base = 7200 * l + (d < 48 ? 18983 : d > 51 ? 20282 : 19134);
        break;
    }
    default: {
        const int32_t d = c + 10 * l;
        base = 9000 * l + (d <= 58 ? 22143 : d > 64 ? 24335 : 22572);
        break;
    }
    }
    // The division comes first, so only full 2800s of lost hull count: 8000 lost take off 2 x 150
    // = 300.
    const int32_t wear = (ship->m_maxHull - ship->m_hull) / 2800 * 150;
    const float value = static_cast<float>(base - wear) * 0.7f + 0.5f;
    const int32_t price = static_cast<int32_t>(value);
    return price > 0 ? price / 100 * 100 : 0;
}

uint32_t CEventQueue::StartShipAuction(uint32_t shipIndex) {
    CShip* ship = g_Fleet.GetLiveShip(shipIndex);
    // The refusals come before anything is changed. The result is the slot the ship was given,
    // which is 0 in a new auction, or kNone16 on refusal.
    if (!ship || ship->m_convoy != kNone16 || ship->m_currentTown >= kTownCount || ship->m_state >= 4)
        return kNone16;
    const uint8_t town = ship->m_currentTown;
    const CTrader* owner = g_World.FindTrader(ship->m_owner);
    if (!owner || !(owner->m_guildMask & (1u << town)))
        return kNone16;
    const uint32_t now = g_World.GetTick();
    // At tick 1000, in day 3, this is 1023 + 769 = 1792, the first tick of day 7. The sums are
    // 64-bit so that they cannot wrap.
    const uint64_t limit = static_cast<uint64_t>(now | (kTicksPerDay - 1)) + kEntryLeadTicks;
    const uint64_t horizon = static_cast<uint64_t>(now) + kEntryHorizonTicks;
    const bool hotSeat = g_GameSettings.m_gameType == kHotSeatGame;
    // An auction of the town soon held takes the ship into its first empty slot: one still
    // waiting to be planned (hot seat only), else one on its eve.
    for (uint16_t i : Chain(m_head)) {
        EventRecord& r = m_records[i];
        // Stopping here relies on the chain running in order of due tick.
        if (r.m_due > horizon)
            break;
        if (r.m_type != EREIGNIS_VERSTEIGERUNG || r.U8(kAuctionTownAt) != town)
            continue;
        // An eve that falls before the limit is too close: the state wanted there is the waiting
        // one, so that auction takes no more ships.
        const uint8_t wanted = r.m_due < limit ? AUCTION_WAITING : AUCTION_EVE;
        if (r.U8(kAuctionStateAt) != wanted || (wanted == AUCTION_WAITING && !hotSeat))
            continue;
        for (int slot = 0; slot < kAuctionLots; ++slot) {
            if (IsLot(Lot(r, slot)))
                continue;
            SetLot(r, slot, static_cast<uint16_t>(shipIndex));
            ParkForAuction(*ship);
            return static_cast<uint32_t>(slot);
        }
    }

    // A new auction on the first six free days from a month on.
    bool busy[kBusyMapDays] = {};
    for (uint16_t i : Chain(m_head)) {
        const EventRecord& r = m_records[i];
        if (r.m_type != EREIGNIS_VERSTEIGERUNG)
            continue;
        const uint32_t sale = SaleDayStart(r);
        // The order of the tests matters: for a sale already past, the unsigned difference would
        // wrap to a huge number.
        if (sale < now || sale - now >= kBusyHorizonTicks)
            continue;
        const uint32_t first = (sale - now) / kTicksPerDay;
        for (uint32_t d = first; d < first + kBusyDaysPerAuction && d < static_cast<uint32_t>(kBusyMapDays);
             ++d)
            busy[d] = true;
    }
    // The tick and the ship's number spread the first day tried over 30 to 36.
    int h = static_cast<int>((now & 3) + (shipIndex & 3) + kFirstWaitingDays);
    while (h < kLastSearchDay) {
        int found = -1;
        // The six days are read from the last backwards, so the search can jump past the latest
        // busy one: from day 35 with day 38 busy it goes on at 39. The highest start, 394, reads
        // up to day 399, the end of the map.
        for (int d = h + kBusyDaysPerAuction - 1; d >= h && found < 0; --d)
            if (busy[d])
                found = d;
        if (found < 0)
            break;
        h = found + 1;
    }
    // The waiting time's 16 bits hold 255 days at most: a later free day is not waited for.
    const uint32_t waiting = std::min<uint32_t>(static_cast<uint32_t>(h), kMostWaitingDays) * kTicksPerDay;
    // Due on the next tick, when HandleAuction turns the waiting time into a day. The ship is
    // still unchanged, so a failed Schedule leaves nothing to undo.
    EventRecord* r = Schedule(now + 1, EREIGNIS_VERSTEIGERUNG);
    if (!r)
        return kNone16;
    SetLot(*r, 0, static_cast<uint16_t>(shipIndex));
    SetLot(*r, 1, kNone16);
    SetLot(*r, 2, kNone16);
    r->SetU16(kAuctionPriceAt, static_cast<uint16_t>(waiting));
    r->SetU8(kAuctionStateAt, AUCTION_WAITING);
    r->SetU8(kAuctionTownAt, town);
    r->SetU8(kAuctionBidderAt, kNoBidder);
    ParkForAuction(g_Fleet.m_ships[shipIndex]);
    return 0;
}

void CEventQueue::GetShipAuctionInfo(uint32_t ship, int32_t* price, int32_t* begin) const {
    *price = GetAuctionStartPrice(ship);
    *begin = -1;
    for (uint16_t i : Chain(m_head)) {
        const EventRecord& r = m_records[i];
        if (r.m_type != EREIGNIS_VERSTEIGERUNG)
            continue;
        // The ship must be live as well, or the mark of an empty slot could be taken for a match.
        for (int slot = 0; slot < kAuctionLots; ++slot)
            if (Lot(r, slot) == ship && IsLot(ship)) {
                *begin = BeginTick(r);
                return;
            }
    }
}

std::vector<AuctionListEntry> CEventQueue::ListShipAuctions() const {
    std::vector<AuctionListEntry> list;
    const bool hotSeat = g_GameSettings.m_gameType == kHotSeatGame;
    for (uint16_t i : Chain(m_head)) {
        if (list.size() >= static_cast<size_t>(kAuctionLots))
            break;
        const EventRecord& r = m_records[i];
        const uint8_t state = r.U8(kAuctionStateAt);
        // Waiting auctions are listed in a hot-seat game alone, where StartShipAuction can still
        // add a ship to them. An auction drops off the list while a lot is being called.
        if (r.m_type != EREIGNIS_VERSTEIGERUNG ||
            !(state == AUCTION_EVE || state == AUCTION_OPEN_LOT || (state == AUCTION_WAITING && hotSeat)))
            continue;
        AuctionListEntry& entry = list.emplace_back();
        entry.begin = BeginTick(r);
        entry.town = r.U8(kAuctionTownAt);
        entry.record = i;
        for (int slot = 0; slot < kAuctionLots; ++slot) {
            const uint16_t ship = Lot(r, slot);
            if (!IsLot(ship))
                continue;
            entry.ships[slot] = ship;
            ++entry.typeCounts[g_Fleet.m_ships[ship].Class()];
        }
    }
    return list;
}

bool CEventQueue::HasLocalPlayerBid(uint32_t index) const {
    if (index >= m_records.size() || m_records[index].m_type != EREIGNIS_VERSTEIGERUNG)
        return false;
    const uint32_t local = CurrentSession().m_currentPlayer;
    // The bit is the one TellInterestedPlayers tests; a player without a bit from 0 to 7 counts as
    // not having bid.
    const int32_t bit = local < 0xFFFF ? HumanVoterBit(static_cast<uint16_t>(local)) : -1;
    return bit >= 0 && bit < 8 && (m_records[index].U8(kAuctionInterestAt) & (1u << bit)) != 0;
}

uint16_t CEventQueue::FindAuctionBid(uint8_t bidder, uint8_t town, uint16_t ship, uint32_t* limit) const {
    for (uint16_t i : Chain(m_head)) {
        const EventRecord& r = m_records[i];
        if (r.m_type == EREIGNIS_CT_AUCTION_BID && r.U8(kFollowBidderAt) == bidder &&
            r.U8(kFollowTownAt) == town && r.U16(kFollowShipAt) == ship) {
            *limit = r.U32(kFollowLimitAt);
            return i;
        }
    }
    *limit = 0;
    return kNone16;
}

// Runs one step of the auction. It returns 1 once the record is set up for its next step, or 0
// when the auction is over or its record cannot be used.
uint32_t HandleAuction(CEventQueue& queue, uint16_t index, uint32_t now) {
    if (!queue.GetRecord(index))
        return 0;
    EventRecord& r = queue.m_records[index];
    uint8_t state = r.U8(kAuctionStateAt);
    if (state > AUCTION_CLOSING)
        return 0;
    if (state != AUCTION_GUILD_SHIP && r.U8(kAuctionTownAt) >= kTownCount)
        return 0;
    // A lot on sale whose ship has gone makes room for the next one.
    if (state >= AUCTION_BIDDING && state <= AUCTION_KNOCK_DOWN && !IsLot(Lot(r, 0))) {
        // The new state is run by the switch below in this same call, so the next lot opens
        // without a pause.
        state = MoveLotsForward(r) ? AUCTION_OPEN_LOT : AUCTION_CLOSING;
        r.SetU8(kAuctionStateAt, state);
    }
    switch (state) {
    case AUCTION_GUILD_SHIP: MakeGuildShip(r, now); return 1;
    case AUCTION_WAITING:
        // A record due at tick 1001 with 7680 ticks to wait comes to 8681, which is cut back to
        // the start of that day, 8448.
        r.m_due = DayStart(r.m_due + r.U16(kAuctionPriceAt));
        r.SetU16(kAuctionPriceAt, 0);
        r.SetU8(kAuctionStateAt, AUCTION_EVE);
        return 1;
    case AUCTION_EVE: return Eve(queue, index);
    case AUCTION_OPEN_LOT:
        if (!MoveLotsForward(r))
            return Close(queue, index);
        OpenLot(r);
        return 1;
    case AUCTION_KNOCK_DOWN: KnockDown(r, now); return 1;
    case AUCTION_CLOSING: return Close(queue, index);
    default: AskForBid(r); return 1;
    }
}

// Bids for one trader on one ship up to a fixed limit, writing straight into the auction's record.
// It returns 0 once there is nothing left to follow.
uint32_t HandleAuctionFollower(CEventQueue& queue, uint16_t index, uint32_t now) {
    EventRecord* follower = queue.GetRecord(index);
    if (!follower)
        return 0;
    EventRecord* auction = queue.GetRecord(follower->U16(kFollowAuctionAt));
    const uint8_t bidder = follower->U8(kFollowBidderAt);
    // The stored index may by now name some other record, so type and town are compared again
    // before its fields are used.
    if (!auction || auction->m_type != EREIGNIS_VERSTEIGERUNG ||
        auction->U8(kAuctionTownAt) != follower->U8(kFollowTownAt) || auction->m_due < now ||
        auction->U8(kAuctionStateAt) > AUCTION_KNOCK_DOWN || !g_World.FindTrader(bidder))
        return 0;
    const uint8_t state = auction->U8(kAuctionStateAt);
    if (state <= AUCTION_OPEN_LOT) {
        // One tick after the auction's own step, so that the result of that step can be read.
        follower->m_due = auction->m_due + 1;
        return 1;
    }
    if (Lot(*auction, 0) != follower->U16(kFollowShipAt)) {
        // Another lot is in front, so the follower looks again three ticks later.
        follower->m_due += 3;
        return 1;
    }
    const uint32_t bid = static_cast<uint32_t>(auction->U16(kAuctionPriceAt)) + auction->U16(kAuctionStepAt);
    // The next step is tested even while this trader leads. With a limit of 9700 and a step of 400
    // he raises 9300 to 9700; then 10100 is too much and the follower ends, but his bid stands.
    if (bid > follower->U32(kFollowLimitAt))
        return 0;
    if (auction->U8(kAuctionBidderAt) != bidder && state != AUCTION_KNOCK_DOWN && bid <= kMaxPrice) {
        auction->SetU16(kAuctionPriceAt, static_cast<uint16_t>(bid));
        auction->SetU8(kAuctionBidderAt, bidder);
        auction->SetU8(kAuctionStateAt, AUCTION_BIDDING);
        auction->SetU16(kAuctionRoundsAt, 0);
    }
    follower->m_due += 1;
    return 1;
}
