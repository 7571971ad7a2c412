/*
 * Carries out the world commands that put timed events into the event queue or act on events
 * waiting there, along with the letters and player offers tied to them. A handler unpacks its
 * parameter words, checks indexes and rules, and answers with kDone or a refusal. New events are
 * records with a due tick, whose payload starts at byte 8; later commands name such a record by
 * its index, and its type is checked before its fields are used. Where an event goes with money or
 * a town's offer, the record is obtained first, so that a full queue leaves both untouched.
 */
#include "fleet/EventCommands.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "common/CommandParams.h"
#include "common/CommandTypes.h"
#include "common/GameTime.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "world/LoanRecord.h"
#include "world/MessageList.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

constexpr CommandResult kBadParameter = Refuse(CommandRefusal::BadParameter);
constexpr CommandResult kNoRecord = Refuse(CommandRefusal::NoSuchRecord);
constexpr CommandResult kNoRoom = Refuse(CommandRefusal::NoRoom);
constexpr CommandResult kNotAllowed = Refuse(CommandRefusal::NotAllowed);

// Shortest notice for an auction that CmdScheduleAuction accepts.
constexpr uint32_t kAuctionLeadTicks = 40 * kTicksPerDay;
constexpr uint8_t kNoBidder = 0xFF;
// Higher charge numbers in a command are lowered to this one.
constexpr uint8_t kMaxCharge = 7;
// The town logic's order list: eight places before the random bytes.
constexpr int kTownOrderPlaces = 8;
// Slots 0 to 5 belong to the town's own offers. A loan with a higher slot number is not checked
// against the town.
constexpr uint8_t kLoanOfferSlots = 6;
constexpr uint8_t kMaxLoanClass = 4;

// The range is tested on the full 32-bit word before narrowing, so 0x10001 cannot pass for trader
// 1. Null means that no trader has this index.
CTrader* TraderOf(uint32_t index) {
    return index < g_World.GetTraderCount() ? g_World.GetTrader(static_cast<uint16_t>(index)) : nullptr;
}
bool IsTown(uint32_t town) { return town < static_cast<uint32_t>(kTownCount); }
uint32_t Now() { return g_World.GetTick(); }
// Years and days both count from zero, so day 0 is the first of January.
uint32_t DayStartTick(uint32_t year, uint32_t day) { return (year * kDaysPerYear + day) * kTicksPerDay; }

// The parameter words in order as a record's 16 payload bytes.
void CopyParameters(EventRecord& r, const GameCommand& cmd) {
    r.SetU32(8, cmd.p1);
    r.SetU32(12, cmd.p2);
    r.SetU32(16, cmd.p3);
    r.SetU32(20, cmd.p4);
}

EventRecord* ScheduleRecord(uint32_t due, uint16_t type) { return g_EventQueue.Schedule(due, type); }

CommandResult ScheduleWithParameters(uint32_t due, uint16_t type, const GameCommand& cmd) {
    EventRecord* r = ScheduleRecord(due, type);
    if (!r)
        return kNoRoom;
    CopyParameters(*r, cmd);
    return kDone;
}

// An index alone does not tell what kind of event sits there. Since payload bytes mean different
// things for each type, a record of another type is treated like a missing one.
EventRecord* RecordOfType(uint32_t index, uint16_t type) {
    EventRecord* r = g_EventQueue.GetRecord(index);
    return r && r->m_type == type ? r : nullptr;
}

// Slots 0 to 2 are loans the citizens offer, 3 to 5 loans they ask for; slot 4 is
// m_depositRequests[1]. The caller must have checked that the slot is below 6.
TownLoanOffer* OfferSlot(uint8_t town, int slot) {
    CTown& t = g_Towns[town];
    return slot < 3 ? &t.m_loanOffers[slot] : &t.m_depositRequests[slot - 3];
}

// A loan of a town's offer slot takes its terms from the town, not from the posting machine:
// a loan the citizens offer is the one the borrower is offered now (amount, term, rate and
// repayment), a loan they ask for keeps the slot's amount and term with the rate and repayment
// of the interest class chosen. False when the slot offers no such loan.
bool TermsOfOfferSlot(LoanRecord& loan) {
    const CTown& town = g_Towns[loan.town];
    if (loan.slot < LoanRecord::kFirstRequestSlot) {
        // In these slots the citizens are the lender and a trader must borrow; the request slots
        // further down demand the reverse.
        if (loan.lender != kLoanCitizens || loan.borrower == kLoanCitizens)
            return false;
        LoanRecord offers[3];
        bool changed = false;
        const int count = town.GetLoanOffersOf(loan.borrower, offers, changed);
        for (int i = 0; i < count; ++i) {
            // Offers are matched by the slot number they carry, not by their place in the list.
            if (offers[i].slot == loan.slot) {
                loan = offers[i];
                return true;
            }
        }
        return false;
    }
    const TownLoanOffer& request = town.m_depositRequests[loan.slot - LoanRecord::kFirstRequestSlot];
    // An amount of zero marks an empty slot, which is how CmdGrantLoan leaves one it has used.
    if (loan.borrower != kLoanCitizens || loan.lender == kLoanCitizens || request.amount == 0 ||
        request.term == 0)
        return false;
    loan.amount = request.amount;
    loan.term = request.term;
    // The class is capped before the repayment is computed, so rate and repayment belong to a
    // class that exists.
    loan.kind = std::min<uint8_t>(loan.kind, kMaxLoanClass);
    CTown::ComputeLoanRepayment(loan);
    return true;
}

}  // namespace

// --- loans and shares ---

CommandResult CmdGrantLoan(GameCommand& cmd) {
    LoanRecord loan = LoanRecord::FromCommand(cmd);
    if (!IsTown(loan.town))
        return kBadParameter;
    // The record is written from this copy. For a slot loan it is overwritten with the town's
    // terms; for other loans it stays as the command gave it.
    GameCommand terms = cmd;
    if (loan.slot < kLoanOfferSlots) {
        if (!TermsOfOfferSlot(loan))
            return kNotAllowed;
        loan.ToCommand(terms);
    }
    CTrader* lender = TraderOf(loan.lender);
    CTrader* borrower = TraderOf(loan.borrower);
    // Without a trader behind it, a side is accepted only if it is the citizens. They have no
    // purse here: money is checked and moved just for the sides that are traders.
    if ((!lender && loan.lender != kLoanCitizens) || (!borrower && loan.borrower != kLoanCitizens))
        return kNoRecord;
    if (lender && lender->m_money < loan.amount)
        return Refuse(CommandRefusal::NoMoney);
    const uint32_t now = Now();
    // The loan falls due its term in weeks from now. Past this point nothing can be refused, so
    // money and offer change together with the record.
    EventRecord* r = ScheduleRecord(now + loan.term * kTicksPerWeek, EREIGNIS_KREDITE);
    if (!r)
        return kNoRoom;
    CopyParameters(*r, terms);
    // One word holds both the tick, rounded down to a multiple of 256, and the town in the low
    // byte: tick 1000 and town 5 give 768 + 5 = 773. It must follow CopyParameters, which fills
    // the whole payload.
    r->SetU32(kLoanTickAt, (now & ~0xFFu) | loan.town);
    // Emptying the slot keeps the same offer from being taken a second time.
    if (loan.slot < kLoanOfferSlots)
        OfferSlot(loan.town, loan.slot)->amount = 0;
    if (borrower)
        borrower->AddMoney(loan.amount);
    if (lender)
        lender->GrantLoan(loan.town, std::min<uint8_t>(loan.kind, kMaxLoanClass), loan.amount);
    return kDone;
}

CommandResult CmdRepayLoan(GameCommand& cmd) {
    EventRecord* r = RecordOfType(cmd.p2, EREIGNIS_KREDITE);
    CTrader* borrower = TraderOf(cmd.p1);
    if (!r || !borrower)
        return kNoRecord;
    // Only the borrower named in the record can repay it.
    if (r->U8(kLoanBorrowerAt) != cmd.p1)
        return kNotAllowed;
    const uint16_t sum = r->U16(kLoanToRepayAt);
    borrower->AddMoney(-static_cast<int64_t>(sum));
    // The record stays in the queue, but the citizens now stand in for both sides. A repeated
    // command therefore fails the borrower check and moves no money.
    r->SetU8(kLoanBorrowerAt, kLoanCitizens);
    if (CTrader* lender = TraderOf(r->U8(kLoanLenderAt))) {
        lender->AddMoney(sum);
        r->SetU8(kLoanLenderAt, kLoanCitizens);
    }
    return kDone;
}

CommandResult CmdBuyShares(GameCommand& cmd) {
    // The four bytes of p1 and the signed amount in p2 go on unchecked; BuyShares decides, and
    // whatever its reason, a failure is reported as not allowed.
    const bool traded = g_EventQueue.BuyShares(Byte(cmd.p1, 0), Byte(cmd.p1, 1), Byte(cmd.p1, 2),
                                               Byte(cmd.p1, 3), Signed(cmd.p2));
    return traded ? kDone : kNotAllowed;
}

// --- auctions ---

CommandResult CmdBidAtAuction(GameCommand& cmd) {
    EventRecord* r = RecordOfType(cmd.p2, EREIGNIS_VERSTEIGERUNG);
    CTrader* bidder = TraderOf(cmd.p1);
    if (!r || !bidder)
        return kNoRecord;
    const uint8_t state = r->U8(kAuctionStateAt);
    // Bids count only in states 4 to 6, and the highest bidder cannot raise his own bid.
    if (state < 4 || state > 6 || r->U8(kAuctionBidderAt) == cmd.p1)
        return kNotAllowed;
    // The price is a 16-bit field: a bid beyond it is no bid.
    if (cmd.p3 > 0xFFFF || cmd.p3 <= r->U16(kAuctionPriceAt))
        return kBadParameter;
    // The price is known to fit 16 bits by now, so the cast cannot turn it negative. The money is
    // only checked here, not taken.
    if (bidder->m_money < static_cast<int32_t>(cmd.p3))
        return Refuse(CommandRefusal::NoMoney);
    r->SetU16(kAuctionPriceAt, Lo16(cmd.p3));
    r->SetU8(kAuctionBidderAt, static_cast<uint8_t>(cmd.p1));
    // A new bid sets the auction back to state 4 with no rounds counted, even if it had already
    // reached 5 or 6.
    r->SetU8(kAuctionStateAt, 4);
    r->SetU16(kAuctionRoundsAt, 0);
    return kDone;
}

CommandResult CmdSetAuctionInterest(GameCommand& cmd) {
    EventRecord* r = RecordOfType(cmd.p2, EREIGNIS_VERSTEIGERUNG);
    const CTrader* trader = TraderOf(cmd.p1);
    if (!r || !trader)
        return kNoRecord;
    // Only human traders have an interest bit, and they start at index 20.
    if (g_World.GetTraderCount() <= 20 || cmd.p1 < 20 || !trader->IsHuman())
        return kNotAllowed;
    // The human traders from index 20 up are counted 0, 1, 2 ... in index order.
    uint32_t bit = 0;
    // The bit number is how many humans come before this trader. If 20, 22 and 23 are human and 21
    // is not, trader 23 gets bit 2, mask value 4.
    for (uint16_t t = 20; t < cmd.p1; ++t)
        bit += g_World.GetTrader(t)->IsHuman() ? 1 : 0;
    // The mask is one byte, so a ninth human trader has no place in it.
    if (bit >= 8)
        return kNotAllowed;
    uint8_t mask = r->U8(kAuctionInterestAt);
    // A nonzero p3 sets the trader's bit and zero clears it; the others' bits are kept.
    mask = cmd.p3 != 0 ? static_cast<uint8_t>(mask | 1u << bit) : static_cast<uint8_t>(mask & ~(1u << bit));
    r->SetU8(kAuctionInterestAt, mask);
    return kDone;
}

CommandResult CmdAuctionFollowUp(GameCommand& cmd) {
    const EventRecord* auction = RecordOfType(cmd.p2, EREIGNIS_VERSTEIGERUNG);
    const uint8_t bidder = Byte(cmd.p4, 0);
    if (!auction || !TraderOf(bidder))
        return kNoRecord;
    // The top bit is dropped, which keeps the limit within the positive range of a signed word.
    const uint32_t value = cmd.p1 & 0x7FFFFFFFu;
    const uint8_t town = auction->U8(kAuctionTownAt);
    uint32_t limit = 0;
    const uint16_t found = g_EventQueue.FindAuctionBid(bidder, town, Lo16(cmd.p3), &limit);
    // A bidder has one follow-up for a given town and ship. If it is already waiting, only its
    // limit is replaced and no second record is made.
    if (EventRecord* follow = g_EventQueue.GetRecord(found)) {
        follow->SetU32(kFollowLimitAt, value);
        return kDone;
    }
    EventRecord* r = ScheduleRecord(Now() + 1, EREIGNIS_CT_AUCTION_BID);
    if (!r)
        return kNoRoom;
    r->SetU32(kFollowLimitAt, value);
    r->SetU16(kFollowAuctionAt, Lo16(cmd.p2));
    r->SetU16(kFollowShipAt, Lo16(cmd.p3));
    r->SetU8(kFollowBidderAt, bidder);
    r->SetU8(kFollowTownAt, town);
    return kDone;
}

CommandResult CmdStartShipAuction(GameCommand& cmd) {
    return g_EventQueue.StartShipAuction(cmd.p1) == kNone16 ? kNotAllowed : kDone;
}

CommandResult CmdScheduleAuction(GameCommand& cmd) {
    // The sum is formed in 64 bits, because near the top of the tick range a 32-bit sum would wrap
    // to a small number and let the date pass.
    if (static_cast<uint64_t>(cmd.p1) < static_cast<uint64_t>(Now()) + kAuctionLeadTicks)
        return kNotAllowed;
    EventRecord* r = ScheduleRecord(cmd.p1, EREIGNIS_VERSTEIGERUNG);
    if (!r)
        return kNoRoom;
    // All three lots start empty, marked with kNone16.
    for (int lot = 0; lot < 3; ++lot)
        r->SetU16(kAuctionLotAt + 2 * lot, kNone16);
    r->SetU8(kAuctionStateAt, 0);
    // The remainder turns any word into a valid town; kTownCount itself gives town 0.
    r->SetU8(kAuctionTownAt, static_cast<uint8_t>(cmd.p2 % kTownCount));
    r->SetU8(kAuctionBidderAt, kNoBidder);
    return kDone;
}

// --- delivery orders ---

// The order is taken only as the town offers it: a posting machine cannot make up an order
// (the delivery pays units x reward later).
CommandResult CmdAcceptDelivery(GameCommand& cmd) {
    const uint8_t town = Byte(cmd.p1, 0), good = Byte(cmd.p1, 1);
    const uint8_t traderIndex = Byte(cmd.p4, 2);
    const uint16_t units = Hi16(cmd.p3);
    const uint32_t now = Now();
    // The due tick must lie in the future, and town and good are checked before they are used as
    // indexes.
    if (!IsTown(town) || good >= kGoodsCount || cmd.p2 <= now)
        return kBadParameter;
    if (!TraderOf(traderIndex))
        return kNoRecord;
    bool offered = false;
    // Every term has to match one and the same offer. The units appear in both halves of p3 and
    // both must agree. The offer's due tick is compared with its low byte filled up: 1000 becomes
    // 1023.
    for (const TownDeliveryOffer& o : g_World.m_deliveryOffers)
        offered = offered || (o.m_town == town && o.m_good == good && o.m_amount == units &&
                              Lo16(cmd.p3) == units && o.m_price == Lo16(cmd.p4) &&
                              (o.m_dueTick | 0xFFu) == cmd.p2 && o.m_flag == Byte(cmd.p4, 3));
    if (!offered)
        return kNotAllowed;
    uint16_t* slot = nullptr;
    // The first free place in the tavern's list is taken. It is looked for before scheduling, so
    // no record is created that the tavern could not hold.
    for (uint16_t& s : g_Towns[town].m_tavern.deliveryOrders)
        if (s == kNone16 && !slot)
            slot = &s;
    if (!slot)
        return kNoRoom;
    EventRecord* r = ScheduleRecord(cmd.p2, EREIGNIS_LIEFERUNG);
    if (!r)
        return kNoRoom;
    CopyParameters(*r, cmd);
    *slot = g_EventQueue.IndexOf(r);

    // The due date as day of month + 32 x months since January of the start year.
    const uint32_t day = cmd.p2 / kTicksPerDay;
    const uint32_t year = day / kDaysPerYear, dayOfYear = day % kDaysPerYear;
    // Days before each month in a year without a leap day.
    static constexpr uint16_t kMonthStart[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    uint32_t month = 0;
    // Day 45 of the year stops at month 1, since March starts at 59. The bound of 11 keeps the
    // look-ahead inside the table.
    while (month < 11 && kMonthStart[month + 1] <= dayOfYear)
        ++month;
    const uint32_t startYear = g_World.m_startTick / kTicksPerYear;
    // Counted from January of the start year; a due year before it counts as zero years instead of
    // wrapping.
    const uint32_t months = (year >= startYear ? year - startYear : 0) * 12 + month;
    CMessage letter;
    letter.m_kind = kLetterDeliveryOrder;
    letter.m_subKind = town;
    letter.SetPayloadU16(0, static_cast<uint16_t>(cmd.p1 >> 16));
    letter.m_payload[2] = good;
    letter.SetPayloadU16(4, units);
    // Day 45 in the start year is 45 - 31 + 1 = 15 in month 1, stored as 15 + 32 = 47. A year
    // later it is month 13 and 15 + 416 = 431.
    letter.SetPayloadU16(6, static_cast<uint16_t>(dayOfYear - kMonthStart[month] + 1 + 32 * months));
    g_Letters.Post(traderIndex, letter);

    // All offers of this town go, not just the accepted one, so sending the command again finds
    // nothing to match.
    for (TownDeliveryOffer& o : g_World.m_deliveryOffers)
        if (o.m_town == town)
            o.Clear();
    return kDone;
}

// --- missions ---

CommandResult CmdAssignMissionShip(GameCommand& cmd) {
    const uint16_t shipIndex = Lo16(cmd.p1);
    const CShip* ship = g_Fleet.GetLiveShip(shipIndex);
    if (!ship)
        return kNoRecord;
    if (!IsTown(Byte(cmd.p3, 0)) || !IsTown(Byte(cmd.p3, 1)))
        return kBadParameter;
    const uint16_t mission = Hi16(cmd.p3);
    const int16_t reg = g_Letters.TakeLetter(ship->m_owner, Byte(cmd.p3, 0), mission);
    std::vector<uint32_t>* registers = g_EventQueue.GetRegisters(mission);
    const EventRecord* record = g_EventQueue.GetRecord(mission);
    // The letter yields the number of the register that receives the ship. It is used only if it
    // lies within both the record's count and the actual list; otherwise nothing is stored and the
    // command still counts as done.
    if (reg >= 0 && registers && reg < record->U16(kMissionRegisterCountAt) &&
        static_cast<size_t>(reg) < registers->size())
        (*registers)[static_cast<size_t>(reg)] = shipIndex;
    return kDone;
}

CommandResult CmdRenewMissionLetter(GameCommand& cmd) {
    if (!TraderOf(cmd.p1))
        return kNoRecord;
    // p4 is packed: the low five bits are the town and the bits above them a number for the
    // letter. 101, for example, is town 5 and number 3.
    g_Letters.RenewMissionLetter(static_cast<int>(cmd.p1), Lo16(cmd.p2), Signed(cmd.p3),
                                 static_cast<uint16_t>(cmd.p4 >> 5));
    const uint32_t town = cmd.p4 & 31u;
    if (IsTown(town))
        g_Towns[town].m_tavern.informant = 255;
    return kDone;
}

CommandResult CmdSetMissionValue(GameCommand& cmd) {
    const EventRecord* record = RecordOfType(cmd.p1, EREIGNIS_MISSION);
    std::vector<uint32_t>* registers = g_EventQueue.GetRegisters(static_cast<uint16_t>(cmd.p1));
    if (!record || !registers)
        return kNoRecord;
    // The register must exist by the record's count as well as by the list's real size.
    if (cmd.p2 >= record->U16(kMissionRegisterCountAt) || cmd.p2 >= registers->size())
        return kBadParameter;
    (*registers)[cmd.p2] = cmd.p3;
    // A p4 above 0xFFFF means that no letter goes with the value. A letter of another kind under
    // that index is left alone.
    if (CMessage* letter = cmd.p4 <= 0xFFFF ? g_Letters.GetLetter(static_cast<uint16_t>(cmd.p4)) : nullptr)
        if (letter->m_kind >= kLetterMissionFirst && letter->m_kind <= kLetterMissionLast)
            letter->SetDetailValue(0);
    return kDone;
}

// Finds the trader who holds the mission letter this answer refers to, or 0xFFFFFFFF if the letter
// is gone, is of another kind or does not fit the command.
uint32_t MissionAnswerOwner(const GameCommand& cmd) {
    constexpr uint32_t kNone = 0xFFFFFFFFu;
    const CMessage* letter = cmd.p4 <= 0xFFFF ? g_Letters.GetLetter(static_cast<uint16_t>(cmd.p4)) : nullptr;
    if (!letter || letter->m_kind < kLetterMissionFirst || letter->m_kind > kLetterMissionLast)
        return kNone;
    const uint8_t* detail = letter->Detail();
    // The letter stores the record number low byte first, so 0x34 and 0x12 mean 0x1234. Record and
    // register must both equal the command's, otherwise an answer could be credited to the holder
    // of an unrelated letter.
    const uint32_t record = detail[8] | static_cast<uint32_t>(detail[9]) << 8;
    if (record != cmd.p1 || detail[10] != cmd.p2)
        return kNone;
    // A letter does not name its holder here, so each trader's chain is walked until the index
    // turns up.
    for (uint16_t t = 0; t < g_World.GetTraderCount(); ++t)
        for (uint16_t at : g_Letters.Chain(g_World.GetTrader(t)->m_firstLetter))
            if (at == cmd.p4)
                return t;
    return kNone;
}

// --- offers between players ---

// The parameter block is the offer: number, price, (seller, buyer, town, kind) and the object.
CommandResult CmdMakePlayerOffer(GameCommand& cmd) {
    CPlayerOffer offer;
    offer.m_id = cmd.p1;
    offer.m_price = Signed(cmd.p2);
    offer.m_seller = Byte(cmd.p3, 0);
    offer.m_buyer = Byte(cmd.p3, 1);
    offer.m_town = Byte(cmd.p3, 2);
    offer.m_kind = Byte(cmd.p3, 3);
    for (int i = 0; i < 4; ++i)
        offer.m_object[i] = Byte(cmd.p4, i);
    return g_World.CreatePlayerOffer(offer) ? kDone : kNotAllowed;
}

CommandResult CmdAnswerPlayerOffer(GameCommand& cmd) {
    // Seller and buyer are trader indexes: a wider word must not stand for another trader.
    if (cmd.p2 > 0xFF || cmd.p3 > 0xFF)
        return kBadParameter;
    const uint32_t id = cmd.p1;
    const uint8_t seller = static_cast<uint8_t>(cmd.p2), buyer = static_cast<uint8_t>(cmd.p3);
    // Zero in p4 accepts the offer and anything else declines it. Accepting has to come first,
    // because the offer is withdrawn in both cases.
    if (cmd.p4 == 0)
        g_World.AcceptPlayerOffer(id, seller, buyer);
    g_World.WithdrawPlayerOffer(id, seller, buyer);
    // The seller's memo and the buyer's offer letter of this offer go.
    for (auto [trader, kind] : {std::pair{seller, kLetterSellerMemo}, std::pair{buyer, kLetterOffer}}) {
        // A letter may already have been deleted by its owner; then there is nothing to remove.
        const uint16_t at = CPlayerOffer::FindLetter(trader, kind, id, seller, buyer);
        if (at != kNone16)
            g_Letters.DeleteLetter(trader, at);
    }
    return kDone;
}

// --- letters ---

CommandResult CmdLetter(GameCommand& cmd) {
    const uint32_t type = CommandTypeOf(cmd);
    // The settings command needs the upper half of p1 for its first two settings, so only the
    // lower half is the trader. Elsewhere the whole word is, and an oversized one is refused.
    const uint32_t trader = type == CMD_SET_LETTER_SETTINGS ? Lo16(cmd.p1) : cmd.p1;
    if (!TraderOf(trader))
        return kNoRecord;
    const int t = static_cast<int>(trader);
    switch (type) {
    case CMD_MARK_LETTER_READ: g_Letters.MarkRead(t, Lo16(cmd.p2)); break;
    case CMD_DELETE_LETTER: g_Letters.DeleteLetter(t, Lo16(cmd.p2)); break;
    case CMD_SET_LETTER_SETTINGS: {
        const uint8_t settings[8] = {Byte(cmd.p1, 2), Byte(cmd.p1, 3), Byte(cmd.p2, 0), Byte(cmd.p2, 1),
                                     Byte(cmd.p2, 2), Byte(cmd.p2, 3), Byte(cmd.p3, 0), Byte(cmd.p3, 1)};
        g_Letters.SetTraderLetterSettings(settings, t, Byte(cmd.p3, 2));
        break;
    }
    default:
        // Any other command type handled here expires the trader's old letters, with a validation
        // beforehand if p2 is nonzero.
        if (cmd.p2 != 0)
            g_Letters.Validate();
        g_Letters.ExpireLetters(t);
        break;
    }
    return kDone;
}

// --- timed events ordered by the host ---

CommandResult CmdStartPlague(GameCommand& cmd) {
    const uint32_t day = Lo16(cmd.p4);
    const uint32_t now = Now();
    // A day already past this year starts the plague at the next multiple of 256 ticks, so tick
    // 1000 gives 1024. Otherwise it starts with the day named.
    const uint32_t due = day < g_World.m_dayOfYear ? (now | 0xFFu) + 1 : DayStartTick(g_World.m_year, day);
    return ScheduleWithParameters(due, EREIGNIS_SEUCHEINDERSTADT, cmd);
}

CommandResult CmdStartFire(GameCommand& cmd) {
    // A tick already past is moved up to now.
    return ScheduleWithParameters(std::max(Now(), cmd.p1), EREIGNIS_FEUERINDERSTADT, cmd);
}

// The towns outside the league, in town order, at most eight of them (the list has eight
// places before the random bytes); places left over hold 255. The random words then shuffle
// the eight places, and their low halves fill the last eight bytes.
CommandResult CmdScheduleTownLogic(GameCommand& cmd) {
    const uint32_t words[4] = {cmd.p1, cmd.p2, cmd.p3, cmd.p4};
    // The event belongs to early March, where day 59 is the first. Once day 58 is over, the next
    // year's date is used.
    const uint32_t year = g_World.m_dayOfYear > 58 ? g_World.m_year + 1u : g_World.m_year;
    // The low four bits of p1 pick a day from 59 to 74 and a byte of p2 the tick within it.
    const uint32_t due = DayStartTick(year, 59 + (cmd.p1 & 15u)) + Byte(cmd.p2, 0);
    uint8_t order[kTownOrderPlaces];
    std::fill(std::begin(order), std::end(order), uint8_t{255});
    int placed = 0;
    for (int t = 0; t < kTownCount && placed < kTownOrderPlaces; ++t)
        if ((g_Towns[t].m_stateFlags & TSF_LEAGUE) == 0)
            order[placed++] = static_cast<uint8_t>(t);
    // A clear bit swaps, a set bit leaves the pair alone. For word 0 the pairs are 0 and 4, 0 and
    // 1, 0 and 7; for word 3 they are 3 and 7, 6 and 7, 3 and 4. Each swap works on the result of
    // the one before, so their order must stay for the same words to give the same list.
    for (int j = 0; j < 4; ++j) {
        if ((words[j] & 1u) == 0)
            std::swap(order[j], order[j + 4]);
        if ((words[j] & 2u) == 0)
            std::swap(order[2 * j], order[2 * j + 1]);
        if ((words[j] & 4u) == 0)
            std::swap(order[j], order[7 - j]);
    }
    EventRecord* r = ScheduleRecord(due, EREIGNIS_STADTLOGIK);
    if (!r)
        return kNoRoom;
    std::memcpy(r->m_payload, order, sizeof order);
    // These eight bytes follow directly on the town list, which takes up bytes 8 to 15.
    for (int j = 0; j < 4; ++j)
        r->SetU16(16 + 2 * j, Lo16(words[j]));
    return kDone;
}

CommandResult CmdUpdateAccusation(GameCommand& cmd) {
    EventRecord* r = RecordOfType(cmd.p1, EREIGNIS_ANKLAGE);
    if (!r)
        return kNoRecord;
    // Only a charge already announced waits for its draws.
    if (r->U8(kAccusationStageAt) != kAccusationAnnounced)
        return kNotAllowed;
    r->SetU16(kVerdictDrawAt, Lo16(cmd.p2));
    r->SetU16(kFineDrawAt, Lo16(cmd.p3));
    return kDone;
}

CommandResult CmdScheduleAccusation(GameCommand& cmd) {
    const CTrader* trader = TraderOf(cmd.p1);
    if (!trader)
        return kNoRecord;
    const uint32_t now = Now();
    // The tick is rounded down to a multiple of 256 and 384 is added, one and a half such spans.
    // Tick 1000 with no delay gives 768 + 384 = 1152.
    EventRecord* r = ScheduleRecord(((now + cmd.p3) & ~0xFFu) + 384, EREIGNIS_ANKLAGE);
    if (!r)
        return kNoRoom;
    r->SetU8(8, static_cast<uint8_t>(cmd.p1));
    r->SetU8(9, Byte(cmd.p4, 0));
    r->SetU8(10, 0);
    r->SetU8(11, trader->m_homeTown);
    // The tick at which the charge was brought is kept next to the later due tick.
    r->SetU32(12, now);
    r->SetU8(16, static_cast<uint8_t>(std::min<uint32_t>(cmd.p2, kMaxCharge)));
    r->SetU8(17, 0);
    return kDone;
}

CommandResult CmdSchedulePepper(GameCommand& cmd) {
    EventRecord* r = ScheduleRecord(cmd.p1, EREIGNIS_PFEFFER);
    if (!r)
        return kNoRoom;
    // The due tick is stored in the payload too, beside the record's own date.
    r->SetU32(8, cmd.p1);
    r->SetU32(12, cmd.p2);
    r->SetU8(16, Byte(cmd.p3, 0));
    return kDone;
}

CommandResult CmdSetEndCondition(GameCommand& cmd) {
    // The letters of all traders are cleared before the end condition is set for one day ahead.
    g_Letters.Clear();
    EventRecord* r = ScheduleRecord(Now() + kTicksPerDay, EREIGNIS_ENDBEDINGUNG);
    if (!r)
        return kNoRoom;
    r->SetU16(8, Lo16(cmd.p1));
    r->SetU16(10, Lo16(cmd.p2));
    return kDone;
}
