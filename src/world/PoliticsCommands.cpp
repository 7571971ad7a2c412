// The politics and society commands: guild, council seats and bribes, the league vote, moving
// house and standing for election.
#include "world/PoliticsCommands.h"

#include <algorithm>

#include "common/CommandParams.h"
#include "fleet/EventQueue.h"
#include "world/MessageList.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {
// The three refusals sort the failures: NoSuchRecord when no suitable trader answers to the index,
// BadParameter for a value out of range, NotAllowed when the values are well formed but the state
// of the game forbids the deed.
constexpr CommandResult kBadParameter = Refuse(CommandRefusal::BadParameter);
constexpr CommandResult kNoSuchRecord = Refuse(CommandRefusal::NoSuchRecord);
constexpr CommandResult kNotAllowed = Refuse(CommandRefusal::NotAllowed);

// The comparison is unsigned, so a negative number sent as a parameter is out of range too.
// Passing it is what makes the later casts to a byte and the indexing of g_Towns lossless.
bool IsTown(uint32_t town) { return town < static_cast<uint32_t>(kTownCount); }
// A trader who can sit in a council seat (its index fits the seat byte, 255 stays empty).
bool IsSeatTrader(uint32_t index) { return index < g_World.GetTraderCount() && index < 252; }
// The rank is kept per town, so the home byte is tested before it serves as an index; a trader
// without a valid home counts as rank 0.
uint8_t HomeRank(const CTrader& trader) {
    return trader.m_homeTown < kTownCount ? trader.m_socialRank[trader.m_homeTown] : 0;
}
}  // namespace

CommandResult CmdJoinGuild(GameCommand& cmd) {
    CTrader* trader = g_World.FindTrader(cmd.p1);
    if (!trader)
        return kNoSuchRecord;
    if (!IsTown(cmd.p2) || Signed(cmd.p3) < 0)
        return kBadParameter;
    // The remaining conditions for membership belong to JoinGuild; its false is passed on as a
    // refusal.
    if (!trader->JoinGuild(static_cast<uint16_t>(cmd.p1), static_cast<uint8_t>(cmd.p2), Signed(cmd.p3)))
        return kNotAllowed;
    return kDone;
}

CommandResult CmdVisitBathHouse(GameCommand& cmd) {
    CTrader* trader = g_World.FindTrader(cmd.p1);
    if (!trader)
        return kNoSuchRecord;
    trader->m_reserved = Signed(cmd.p2);
    return kDone;
}

CommandResult CmdMoveHomeTown(GameCommand& cmd) {
    // Indices below the town count are turned away here before the lookup, as they are for the
    // league vote.
    CTrader* trader = cmd.p1 >= static_cast<uint32_t>(kTownCount) ? g_World.FindTrader(cmd.p1) : nullptr;
    if (!trader)
        return kNoSuchRecord;
    if (!IsTown(cmd.p2) || Signed(cmd.p3) < 0)
        return kBadParameter;
    if (cmd.p2 == trader->m_homeTown)
        return kNotAllowed;
    // Kept before the field is overwritten below, because the chronicle entry names the old home
    // and the rank held there.
    const uint8_t oldHome = trader->m_homeTown;
    CMessage entry;
    entry.m_kind = kLetterMove;
    entry.m_subKind = static_cast<uint8_t>(cmd.p2);
    entry.SetPayloadU16(0, static_cast<uint16_t>(cmd.p1));
    entry.SetPayloadU16(2, oldHome);
    entry.SetPayloadU16(4, oldHome < kTownCount ? trader->m_socialRank[oldHome] : 0);
    g_Letters.Post(CMessageList::kToChronicle, entry);
    trader->m_homeTown = static_cast<uint8_t>(cmd.p2);
    // A mayor who leaves hands the office to built-in member 0 (mayor byte 255).
    for (CTown& town : g_Towns) {
        // The whole list of towns is searched, not just the old home, so an office held elsewhere
        // is given up as well.
        if (town.m_council.m_mayor != cmd.p1)
            continue;
        town.m_council.m_mayor = 255;
        town.m_council.m_rankBytes[0] = 6;
    }
    trader->UpdateSocialRanks(static_cast<uint16_t>(cmd.p1));
    trader->Spend(CTrader::ACC_OTHER_EXPENSES, Signed(cmd.p3));
    return kDone;
}

// A vote works on the record of today's meeting. The voter's bit in its mask is the right to vote
// once; the personal weight goes to the counted votes and the council seats to the pending ones.
// Up to the first tally nothing is written, so a refusal leaves the record as it was.
CommandResult CmdLeagueVote(GameCommand& cmd) {
    CTrader* voter = cmd.p1 >= static_cast<uint32_t>(kTownCount) ? g_World.FindTrader(cmd.p1) : nullptr;
    if (!voter || !voter->IsHuman())
        return kNoSuchRecord;
    const uint8_t rank = HomeRank(*voter);
    const int32_t meeting = g_EventQueue.FindLeagueMeetingToday(g_World.GetTick());
    if (rank < 4 || meeting < 0)
        return kNotAllowed;
    EventRecord& r = g_EventQueue.m_records[static_cast<uint32_t>(meeting)];
    const bool election = r.m_type == EREIGNIS_AELDERMANNWAHL;
    const int32_t bit = HumanVoterBit(static_cast<uint16_t>(cmd.p1));
    // The election keeps its mask in one byte and the other meeting in 32 bits, so the highest
    // usable voter bit depends on the type of record.
    if (bit < 0 || bit >= (election ? 8 : 32))
        return kNotAllowed;
    const uint32_t mask = election ? r.U8(kElectionMaskAt) : r.U32(kDietMaskAt);
    if (!((mask >> bit) & 1))
        return kNotAllowed;
    // In an election p2 picks one of four slots, and a slot whose town byte is no town cannot be
    // voted for.
    if (election && (cmd.p2 > 3 || r.U8(kElectionTownsAt + static_cast<int>(cmd.p2)) >= kTownCount))
        return kBadParameter;

    // Ranks below 4 were refused above, so 4 and 5 give one vote, 6 gives two and anything higher
    // three.
    const int32_t weight = rank <= 5 ? 1 : (rank == 6 ? 2 : 3);
    int32_t seats = 0;
    for (const CTown& town : g_Towns)
        for (uint8_t seat : town.m_council.m_seats)
            if (seat == cmd.p1)
                ++seats;
    // Tallies are single bytes, so the sum is clamped before it is stored: 254 + 3 with a cap of
    // 255 stays 255 instead of wrapping to 1.
    auto add = [&r](int at, int32_t value, int32_t cap) {
        r.SetU8(at, static_cast<uint8_t>(std::clamp<int32_t>(r.U8(at) + value, 0, cap)));
    };
    if (election) {
        r.SetU8(kElectionMaskAt, static_cast<uint8_t>(mask & ~(1u << bit)));
        const int i = static_cast<int>(cmd.p2);
        const int32_t per = r.U8(kElectionSeatVotesAt);
        const int32_t of = std::max<int32_t>(1, r.U8(kElectionSeatsAt));
        add(kElectionCountedAt + i, weight, 255);
        // Taken after the weight was added, so counted and pending votes together stay within 255.
        // With 3 seats, per 5 and of 2 the seats bring 15 / 2 = 7 votes; if 100 are counted and
        // 150 pending, just 5 of them fit.
        const int32_t room = 255 - r.U8(kElectionCountedAt + i) - r.U8(kElectionPendingAt + i);
        add(kElectionPendingAt + i, std::min(seats * per / of, std::max(0, room)), 255);
        return kDone;
    }
    r.SetU32(kDietMaskAt, mask & ~(1u << bit));
    // Here 0 and 1 are the two sides of the vote, and 2 or anything higher is an abstention rather
    // than a bad parameter.
    if (cmd.p2 >= 2) {
        add(kDietAbstainedAt, weight, 250);
        add(kDietAbstainPendingAt, seats, 250);
    } else {
        add(kDietCountedAt + static_cast<int>(cmd.p2), weight, 255);
        add(kDietPendingAt + static_cast<int>(cmd.p2), seats, 255);
    }
    return kDone;
}

CommandResult CmdBribeCouncillor(GameCommand& cmd) {
    if (!IsSeatTrader(cmd.p2))
        return kNoSuchRecord;
    if (cmd.p1 > 3 || !IsTown(cmd.p4) || Signed(cmd.p3) < 0)
        return kBadParameter;
    CTrader* trader = g_World.GetTrader(static_cast<uint16_t>(cmd.p2));
    CTown& town = g_Towns[cmd.p4];
    // The money is taken unchecked: a bribe may leave the trader in debt.
    trader->Spend(CTrader::ACC_OTHER_EXPENSES, Signed(cmd.p3));
    trader->AddBribeStanding(static_cast<uint8_t>(cmd.p4), Signed(cmd.p3));
    // Payment and standing are settled by now; the seat changes hands only while the trader may
    // still hold another one in this town, and the command succeeds either way.
    if (town.GetSeatsLeft(static_cast<uint8_t>(cmd.p2)) > 0)
        town.m_council.m_seats[cmd.p1] = static_cast<uint8_t>(cmd.p2);
    return kDone;
}

CommandResult CmdBribeRefused(GameCommand& cmd) {
    CTrader* trader = g_World.FindTrader(cmd.p2);
    if (!trader)
        return kNoSuchRecord;
    if (cmd.p1 > 3 || !IsTown(cmd.p4))
        return kBadParameter;
    trader->LowerCitizenStanding(static_cast<uint8_t>(cmd.p4));
    uint8_t& seat = g_Towns[cmd.p4].m_council.m_seats[cmd.p1];
    // The seat is reset if it holds this trader or a number no trader has, such as the empty 255;
    // another trader's seat is left alone.
    if (seat == cmd.p2 || seat >= g_World.GetTraderCount())
        seat = 1;
    return kDone;
}

CommandResult CmdStandForElection(GameCommand& cmd) {
    CTrader* trader = g_World.FindTrader(cmd.p1);
    if (!trader)
        return kNoSuchRecord;
    trader->SetElectionCandidate(Signed(cmd.p2));
    return kDone;
}
