// The league's politics as event records: the yearly alderman election counted vote by vote
// through its day, the diet that votes on a blockade, and the blockade it turns into.
#include <algorithm>
#include <climits>

#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/GameTime.h"
#include "common/SessionLink.h"
#include "common/Views.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "world/MessageList.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"
#include "world/WorldChains.h"

namespace {
constexpr uint32_t kNoticeLeagueMeeting = 13;
constexpr uint32_t kNoticeAldermanElected = 17;
constexpr int kAldermanFilm = 6;
constexpr uint32_t kBlockadeFlags = TSF_BLOCKADE_1 | TSF_BLOCKADE_2;
// A ship put into this state keeps its captain for the time being: HandleCaptainLeaves puts the
// leave off by 64 ticks in its case 9.
constexpr uint16_t kBlockadeShipState = 9;
constexpr uint16_t kBreakerShipState = 3;

// A home town out of range gives rank 0, which fails the rank 4 test for a vote, so callers need
// no check of their own.
uint8_t HomeRank(const CTrader& trader) {
    return trader.m_homeTown < kTownCount ? trader.m_socialRank[trader.m_homeTown] : 0;
}

// The sum is formed in 32 bits and clamped before it goes back into a byte, so a count of 255 plus
// 1 stays 255 instead of wrapping to 0.
uint8_t AddCapped(uint8_t value, int32_t add, int32_t cap = 255) {
    return static_cast<uint8_t>(std::clamp<int32_t>(value + add, 0, cap));
}
}  // namespace

// The bit is the number of human traders before this one, whatever their rank. If the first human
// has rank 3 and the second rank 5, the second still gets bit 1 and the mask becomes binary 10.
// The bit is worked out anew at each call, so a stored mask keeps its meaning only while the same
// traders are human. Callers must check the upper limit against the width of their own mask.
int32_t HumanVoterBit(uint16_t trader) {
    const uint16_t count = g_World.GetTraderCount();
    if (trader < kTownCount || trader >= count || !g_World.GetTrader(trader)->IsHuman())
        return -1;
    int32_t bit = 0;
    for (uint16_t t = kTownCount; t < trader; ++t)
        if (g_World.GetTrader(t)->IsHuman())
            ++bit;
    return bit;
}

// --- alderman election ----------------------------------------------------------------------

namespace {
// Phase 0: candidates, the human voters called, and the votes of the rest of the league
// pending by each candidate's strength.
void OpenAldermanElection(EventRecord& r) {
    const uint8_t aldermanTown = g_World.m_aldermanTown;
    r.SetU8(kElectionOldTownAt, aldermanTown);
    const CouncilCandidates list = ListAldermanCandidates();
    for (int i = 0; i < 4; ++i) {
        r.SetU8(kElectionTownsAt + i, list.candidates[i]);
        r.SetU8(kElectionCountedAt + i, 0);
        r.SetU8(kElectionPendingAt + i, 0);
    }
    const uint32_t seats = std::min<uint32_t>(CountOccupiedSeats(), 255);
    r.SetU8(kElectionSeatsAt, static_cast<uint8_t>(seats));

    // All votes of the league come out of this budget. Human voters are taken off first, then the
    // occupied seats, and the remainder is spread over the candidates. With one voter of rank 4,
    // one of rank 6 and 20 occupied seats, 38 - 1 - 2 leaves 35, the seats take 20 and rest is 15.
    int32_t budget = 38;
    uint8_t mask = 0;
    const uint16_t count = g_World.GetTraderCount();
    for (uint16_t t = kTownCount; t < count; ++t) {
        const CTrader& trader = *g_World.GetTrader(t);
        const uint8_t rank = HomeRank(trader);
        if (!trader.IsHuman() || rank < 4)
            continue;
        // The mask holds eight voters; a human beyond them has no vote here.
        const int32_t bit = HumanVoterBit(t);
        if (bit < 0 || bit >= 8)
            continue;
        mask = static_cast<uint8_t>(mask | (1u << bit));
        // Ranks 4 and 5 cost one vote, rank 6 two and higher ranks three. Eight voters can take at
        // most 24, so the budget stays at 14 or more.
        budget -= rank <= 5 ? 1 : (rank == 6 ? 2 : 3);
        SessionEvents().InterruptForEvent(t, 0, 0, aldermanTown, kNoticeLeagueMeeting, aldermanTown);
    }
    r.SetU8(kElectionMaskAt, mask);
    const int32_t perSeat =
        std::clamp<int32_t>(std::min<int32_t>(budget, static_cast<int32_t>(seats)), 0, 255);
    r.SetU8(kElectionSeatVotesAt, static_cast<uint8_t>(perSeat));
    const int32_t rest = std::max(0, budget - perSeat);

    // Built-in mayors stand by their town's size between the smallest and the largest.
    int32_t largest = 64, smallest = INT32_MAX;
    for (uint8_t t : list.candidates) {
        if (t >= kTownCount || IsTraderByte(g_Towns[t].m_council.m_mayor))
            continue;
        largest = std::max(largest, g_Towns[t].m_population);
        smallest = std::min(smallest, g_Towns[t].m_population);
    }
    // m is the population at which a built-in mayor's strength reaches zero. With towns of 2000
    // and 3000, m is 1000, and the strengths are 1000/2000 and 2000/2000 of kBuiltInLeagueScore.
    // When no candidate has a built-in mayor, m stays 0 and is not used for a strength.
    int32_t m = 0;
    // INT32_MAX means that no built-in mayor was found. It has to be ruled out before the
    // addition, which would overflow.
    if (smallest != INT32_MAX && smallest + 1 >= largest)
        m = largest / 2 - 1;
    else if (smallest < 32)
        m = 16;
    else if (smallest != INT32_MAX)
        m = smallest / 2;
    double strength[4] = {};
    double sum = 0.0;
    for (int i = 0; i < 4; ++i) {
        const uint8_t t = list.candidates[i];
        if (t >= kTownCount)
            continue;
        const uint8_t mayor = g_Towns[t].m_council.m_mayor;
        double s = 0.0;
        if (IsTraderByte(mayor))
            s = g_World.GetTrader(mayor)->GetLeagueStandingScore();
        else if (largest > m)
            s = static_cast<double>(int64_t{kBuiltInLeagueScore} * (g_Towns[t].m_population - m) /
                                    (largest - m));
        // A town smaller than m gives a negative value. Cut to zero, it gets no votes and does not
        // distort the sum.
        strength[i] = std::max(0.0, s);
        sum += strength[i];
    }
    // The shares are rounded down, so a few votes can be lost: strengths 3, 1, 0 and 0 with a rest
    // of 15 give 11 and 3 votes, 14 in all. With a sum of zero the pending votes keep the zeros
    // written above.
    if (sum > 0.0)
        for (int i = 0; i < 4; ++i)
            r.SetU8(kElectionPendingAt + i, static_cast<uint8_t>(std::min(255.0, strength[i] * rest / sum)));
}

// Ends the count and hands over the office. The order matters: leftover votes are added before the
// winner is sought, and the new alderman is in g_World before ranks are updated and the result is
// posted.
void CloseAldermanElection(EventRecord& r) {
    uint8_t towns[4], counted[4];
    for (int i = 0; i < 4; ++i) {
        towns[i] = r.U8(kElectionTownsAt + i);
        // Votes that did not come in during the day are counted in one go here, so the result does
        // not depend on how far the tick by tick count got.
        counted[i] = AddCapped(r.U8(kElectionCountedAt + i), r.U8(kElectionPendingAt + i));
        r.SetU8(kElectionCountedAt + i, counted[i]);
        r.SetU8(kElectionPendingAt + i, 0);
    }
    // The seats of all towns are emptied even if no winner is found below.
    for (CTown& town : g_Towns)
        for (uint8_t& seat : town.m_council.m_seats)
            seat = 255;
    int winner = -1;
    for (int i = 0; i < 4; ++i)
        if (towns[i] < kTownCount && (winner < 0 || counted[i] > counted[winner]))
            winner = i;
    if (winner < 0)
        return;

    const uint8_t oldTown = r.U8(kElectionOldTownAt);
    const uint8_t newTown = towns[winner];
    const uint8_t mayor = g_Towns[newTown].m_council.m_mayor;
    if (IsTraderByte(mayor) && g_World.GetTrader(mayor)->IsHuman()) {
        // The notice goes to the player at this machine whoever he is, while the parchment with
        // the film opens only for the winner himself.
        const uint32_t local = CurrentSession().m_currentPlayer;
        if (local < g_World.GetTraderCount())
            SessionEvents().InterruptForEvent(local, 0, 0, oldTown, kNoticeAldermanElected, mayor);
        IVideoParchmentView* parchment = Views().videoParchment;
        if (local == mayor && parchment->Exists()) {
            parchment->Open();
            parchment->Announce(kAldermanFilm, mayor, newTown, nullptr, nullptr);
        }
    }
    // The old holder is saved before the overwrite because his ranks must be updated too, now that
    // g_World names his successor.
    const uint8_t oldAlderman = g_World.m_alderman;
    g_World.m_alderman = mayor;
    g_World.m_aldermanTown = newTown;
    if (IsTraderByte(oldAlderman))
        g_World.GetTrader(oldAlderman)->UpdateSocialRanks(oldAlderman);
    if (IsTraderByte(mayor))
        g_World.GetTrader(mayor)->UpdateSocialRanks(mayor);
    for (CTown& town : g_Towns)
        town.ResetCouncilRanks();
    PostAldermanElectionResult(towns, counted, oldTown, newTown);
}
}  // namespace

// The low byte of the due tick is the state of the election. Phase 0 opens it and jumps to 10,
// phases 10 to 251 move at most one vote per tick, and phase 252 closes it. A record must
// therefore be scheduled with a low byte of 0, or the opening is skipped.
uint32_t CEventQueue::HandleAldermanElection(uint16_t index, uint32_t /*now*/) {
    // Nothing here schedules, so the record stays where it is.
    EventRecord& r = m_records[index];
    const uint32_t phase = r.m_due & 0xFF;
    if (phase == 0) {
        OpenAldermanElection(r);
        r.m_due += 10;
        return 1;
    }
    if (phase < 252) {
        // Early on only the leading candidate's votes come in; later everyone's.
        const int i = static_cast<int>(phase & 3);
        const uint8_t pending = r.U8(kElectionPendingAt + i);
        bool moves = pending > 0;
        // Leading here means having the most votes still pending, not the most counted. With 11,
        // 3, 0 and 0 pending, the first candidate gets a vote every fourth tick until he too has 3
        // left, and then both advance in turn. From phase 192 on, each candidate with pending
        // votes gets one at his own tick.
        if (phase < 192)
            for (int j = 0; j < 4 && moves; ++j)
                moves = pending >= r.U8(kElectionPendingAt + j);
        if (moves) {
            r.SetU8(kElectionPendingAt + i, static_cast<uint8_t>(pending - 1));
            r.SetU8(kElectionCountedAt + i, AddCapped(r.U8(kElectionCountedAt + i), 1));
        }
        r.m_due += 1;
        return 1;
    }
    CloseAldermanElection(r);
    // Clearing the low byte puts next year's election at phase 0, where it opens again.
    r.m_due = (r.m_due + kTicksPerYear) & ~0xFFu;
    r.SetU8(kElectionOldTownAt, g_World.m_aldermanTown);
    return 1;
}

// --- diet -----------------------------------------------------------------------------------

namespace {
// Calls the voters and fixes the outcome of the votes that are not cast by players. HandleDiet
// then only moves these from pending to counted.
void OpenDiet(EventRecord& r, uint8_t town) {
    const uint8_t aldermanTown = g_World.m_aldermanTown;
    r.SetU8(kDietHostAt, aldermanTown);
    uint32_t mask = 0;
    int32_t weight = 0;
    const uint16_t count = g_World.GetTraderCount();
    for (uint16_t t = kTownCount; t < count; ++t) {
        const CTrader& trader = *g_World.GetTrader(t);
        if (!trader.IsHuman())
            continue;
        const uint8_t rank = HomeRank(trader);
        // The weight is added before the voting test, so humans without a vote also reduce the
        // number of votes cast by the rest of the league.
        weight += rank >= 6 ? 2 : 1;
        const int32_t bit = HumanVoterBit(t);
        if (rank < 4 || bit < 0 || bit >= 32)
            continue;
        mask |= 1u << bit;
        SessionEvents().InterruptForEvent(t, 0, 0, aldermanTown, kNoticeLeagueMeeting, aldermanTown);
    }
    r.SetU32(kDietMaskAt, mask);
    const int32_t seats = static_cast<int32_t>(std::min<uint32_t>(CountOccupiedSeats(), 255));
    r.SetU8(kDietSeatsAt, static_cast<uint8_t>(seats));
    // With 20 seats and a weight of 3, c is 15. The low five bits of the day's grain demand then
    // serve as the draw: a value of 16 gives 16 * 15 / 32 = 7 yes and 8 no. As the factor is at
    // most 31/32, at least one vote is always a no.
    const int32_t c = std::max(10, 38 - seats - weight);
    const int32_t yes = (g_Towns[town].m_demandToday[GOOD_GRAIN] & 31) * c / 32;
    r.SetU8(kDietPendingAt, static_cast<uint8_t>(yes));
    r.SetU8(kDietPendingAt + 1, static_cast<uint8_t>(c - yes));
    r.SetU8(kDietCountedAt, 0);
    r.SetU8(kDietCountedAt + 1, 0);
    r.SetU8(kDietAbstainedAt, 0);
    r.SetU8(kDietAbstainPendingAt, 0);
}

// Moves a single vote and does nothing when none is pending, so it can be called on every tick.
void MoveDietVote(EventRecord& r, int pendingAt, int countedAt) {
    const uint8_t pending = r.U8(pendingAt);
    if (pending == 0)
        return;
    r.SetU8(pendingAt, static_cast<uint8_t>(pending - 1));
    r.SetU8(countedAt, AddCapped(r.U8(countedAt), 1));
}

// The accepted diet: the town is blockaded from two weeks on, with two ships each from the
// two traders who stand best with the league.
void StartBlockade(CEventQueue& queue, uint16_t index, uint8_t town, uint32_t now) {
    // The start is the last tick of its 256-tick block. The end has its low byte cleared and
    // replaced by the town number, which is where HandleBlockade reads the town from; the record
    // has no other field for it.
    const uint32_t start = (now + 14 * kTicksPerDay) | 0xFF;
    const uint32_t end = ((start + 21 * kTicksPerDay) & ~0xFFu) | town;
    g_Towns[town].m_stateFlags |= TSF_BLOCKADE_1;

    struct Provider {
        double score = -1.0;
        int32_t trader = -1;
        uint16_t ships[2] = {kNone16, kNone16};
    } best, second;
    const uint16_t count = g_World.GetTraderCount();
    // The loop runs from the highest trader down and compares strictly, so of two equal scores the
    // higher trader number keeps the better place.
    for (int32_t t = count - 1; t >= 0; --t) {
        const CTrader& trader = *g_World.GetTrader(static_cast<uint16_t>(t));
        Provider p;
        if (!trader.FindShipsForLeague(p.ships[0], p.ships[1], town) && p.ships[0] == kNone16)
            continue;
        if (p.ships[0] == kNone16)
            continue;
        p.trader = t;
        if (IsTraderByte(g_World.m_alderman) && t == g_World.m_alderman) {
            // The value puts a trader who is alderman ahead of ordinary scores, even after the
            // division by four below.
            p.score = static_cast<double>(0x3FFFFFFF);
        } else {
            const float score = trader.GetLeagueStandingScore();
            // A score of zero or less is raised to 1, which is above the starting value of -1, so
            // a trader in poor standing can still be chosen when there are no better ones.
            p.score = score > 0.0f ? score : 1.0;
        }
        // A computer trader counts a quarter: his 400 becomes 100 and loses to a human's 101.
        if (!trader.IsHuman())
            p.score /= 4;
        if (p.score > best.score) {
            second = best;
            best = p;
        } else if (p.score > second.score) {
            second = p;
        }
    }
    for (const Provider* p : {&best, &second})
        if (p->trader >= 0)
            g_World.GetTrader(static_cast<uint16_t>(p->trader))
                ->RequestLeagueShips(p->ships, p->trader, town, 7);

    // The record is looked up by index after the ship requests, because a reference taken earlier
    // would not hold if a call scheduled an event and the records moved.
    EventRecord& r = *queue.GetRecord(index);
    r.m_type = EREIGNIS_BLOCKADE;
    // The diet becomes the blockade in the same record. Its old payload must be wiped, or vote
    // counts would be read as blockade fields.
    std::fill(std::begin(r.m_payload), std::end(r.m_payload), uint8_t{0});
    r.SetU32(kBlockadeStartAt, start);
    r.SetU32(kBlockadeEndAt, end);
    r.SetU16(kBlockadeShipsAt, best.ships[0]);
    r.SetU16(kBlockadeShipsAt + 2, best.ships[1]);
    r.SetU16(kBlockadeShipsAt + 4, second.ships[0]);
    r.SetU16(kBlockadeShipsAt + 6, second.ships[1]);
    r.m_due += kTicksPerDay;
}
}  // namespace

// The phase is again the low byte of the due tick: 0 opens, 10 to 231 count, 232 brings in the
// remainder and 233 gives the result. The branches that return 0 end the event without setting a
// new due tick.
uint32_t CEventQueue::HandleDiet(uint16_t index, uint32_t now) {
    EventRecord& r = m_records[index];
    const uint32_t phase = r.m_due & 0xFF;
    const uint8_t town = r.U8(kDietTownAt);
    if (town >= kTownCount)
        return 0;
    if (phase == 0) {
        if (g_Towns[town].m_stateFlags & TSF_LEAGUE)
            return 0;
        OpenDiet(r, town);
        r.m_due += 10;
        return 1;
    }
    if (phase < 232) {
        const int side = static_cast<int>(phase & 1);
        // Even ticks serve yes and odd ticks no. A side moves once pending * phase reaches 232, so
        // 8 pending votes start at phase 29 and 2 have to wait for phase 116. The last vote of a
        // side would need phase 232 and is left to the sweep below.
        if (r.U8(kDietPendingAt + side) * phase / 232 >= 1)
            MoveDietVote(r, kDietPendingAt + side, kDietCountedAt + side);
        MoveDietVote(r, kDietAbstainPendingAt, kDietAbstainedAt);
        r.m_due += 1;
        return 1;
    }
    if (phase == 232) {
        for (int side = 0; side < 2; ++side)
            while (r.U8(kDietPendingAt + side) > 0)
                MoveDietVote(r, kDietPendingAt + side, kDietCountedAt + side);
        while (r.U8(kDietAbstainPendingAt) > 0)
            MoveDietVote(r, kDietAbstainPendingAt, kDietAbstainedAt);
        r.m_due += 1;
        return 1;
    }

    const uint8_t yes = r.U8(kDietCountedAt), no = r.U8(kDietCountedAt + 1);
    auto fill = [&](CMessage& letter) {
        letter.m_kind = kLetterDiet;
        letter.m_subKind = town;
        letter.m_payload[0] = r.U8(kDietHostAt);
        letter.m_payload[1] = town;
        letter.m_payload[2] = r.U8(kDietKindAt);
        letter.m_payload[3] = yes;
        letter.m_payload[4] = no;
    };
    const uint16_t count = g_World.GetTraderCount();
    for (uint16_t t = kTownCount; t < count; ++t) {
        CMessage letter;
        fill(letter);
        g_Letters.Post(t, letter);
    }
    CMessage entry;
    fill(entry);
    g_Letters.Post(CMessageList::kToChronicle, entry);
    // A tie rejects the blockade. The letters and the chronicle entry are already posted by then,
    // so a rejected diet is reported as well.
    if (yes <= no)
        return 0;
    StartBlockade(*this, index, town, now);
    return 1;
}

// --- blockade -------------------------------------------------------------------------------

namespace {
bool LiesIn(const CShip* ship, uint8_t town) { return ship && ship->m_currentTown == town; }
}  // namespace

// Runs in three stages: before the start it gathers the promised ships, on the start tick it
// punishes traders whose ships stayed away, and until the end it looks for human traders who break
// the blockade.
uint32_t CEventQueue::HandleBlockade(uint16_t index, uint32_t now) {
    const uint8_t town = m_records[index].U8(kBlockadeEndAt);
    if (town >= kTownCount)
        return 0;
    CTown& place = g_Towns[town];
    // Reads the slot through the index at each call, so a change made to the record in the loop
    // below is seen at once.
    auto shipAt = [this, index](int k) { return m_records[index].U16(kBlockadeShipsAt + 2 * k); };
    const uint32_t start = m_records[index].U32(kBlockadeStartAt);
    const uint32_t end = m_records[index].U32(kBlockadeEndAt);

    if (now < start) {
        EventRecord& r = m_records[index];
        r.SetU32(kBlockadeStartAt, start | 0xFF);
        place.m_stateFlags |= kBlockadeFlags;
        for (int k = 0; k < 4; ++k) {
            CShip* ship = g_Fleet.GetLiveShip(shipAt(k));
            // A ship that has already joined is in state 9 and fails the state test, so later
            // calls leave it alone.
            if (!LiesIn(ship, town) || ship->m_state >= 2 || ship->m_convoy != kNone16)
                continue;
            ship->m_flags &= static_cast<uint16_t>(~SHIP_AUTO_ROUTE);
            ship->m_changeFlags |= SHIP_CHANGED_STATE;
            ship->m_state = kBlockadeShipState;
            ship->m_destTown = town;
            ship->m_finalDest = town;
            ship->m_stateTimer = 0;
            // One ship of each pair holds the blockade; its partner is let go.
            r.SetU16(kBlockadeShipsAt + 2 * (k ^ 1), kNone16);
        }
        // The cap makes the last of these calls fall due exactly on the start tick, which the
        // equality test below depends on.
        r.m_due = std::min(r.m_due + kTicksPerDay, start | 0xFF);
        return 1;
    }
    if (now == start) {
        place.m_stateFlags |= kBlockadeFlags;
        for (int pair = 0; pair < 2; ++pair) {
            const uint16_t first = shipAt(2 * pair), other = shipAt(2 * pair + 1);
            const CShip* ship = g_Fleet.GetLiveShip(first);
            // Two filled slots mean that neither ship of the pair joined, since joining empties
            // the partner's slot. The record holds no traders, so the one to blame is found
            // through the owner of the first ship.
            if (first == kNone16 || other == kNone16 || !ship || !IsTraderByte(ship->m_owner))
                continue;
            CTrader* owner = g_World.GetTrader(ship->m_owner);
            owner->LowerStandingForAttack(255);
            if (!owner->IsHuman())
                continue;
            const CShip* second = g_Fleet.GetLiveShip(other);
            CMessage letter;
            letter.m_kind = kLetterBlockadeAbsent;
            letter.m_subKind = town;
            letter.m_payload[0] = g_World.m_aldermanTown;
            letter.m_payload[1] = town;
            letter.SetPayloadU16(2, ship->m_nameIndex);
            letter.SetPayloadU16(4, second ? second->m_nameIndex : kNone16);
            g_Letters.Post(ship->m_owner, letter);
        }
        m_records[index].m_due += 62;
        return 1;
    }
    // Lifts the blockade, releases the ships still holding it and writes to each human trader. The
    // letter names the first recorded ship that he owns, or kNone16 if he has none.
    if (now >= end) {
        place.m_stateFlags &= ~kBlockadeFlags;
        for (int k = 0; k < 4; ++k) {
            CShip* ship = g_Fleet.GetLiveShip(shipAt(k));
            if (LiesIn(ship, town) && ship->m_state == kBlockadeShipState) {
                ship->m_state = kBreakerShipState;
                ship->m_changeFlags |= SHIP_CHANGED_STATE;
            }
        }
        const uint16_t count = g_World.GetTraderCount();
        for (uint16_t t = kTownCount; t < count; ++t) {
            if (!g_World.GetTrader(t)->IsHuman())
                continue;
            CMessage letter;
            letter.m_kind = kLetterBlockadeEnd;
            letter.m_subKind = town;
            letter.m_payload[0] = g_World.m_aldermanTown;
            letter.m_payload[1] = town;
            letter.SetPayloadU16(2, kNone16);
            letter.SetPayloadU16(4, kNone16);
            for (int k = 0; k < 4; ++k) {
                const CShip* ship = g_Fleet.GetLiveShip(shipAt(k));
                if (ship && ship->m_owner == t) {
                    letter.SetPayloadU16(2, ship->m_nameIndex);
                    letter.SetPayloadU16(4, shipAt(k));
                    break;
                }
            }
            g_Letters.Post(t, letter);
        }
        return 0;
    }

    place.m_stateFlags |= kBlockadeFlags;
    const uint16_t count = g_World.GetTraderCount();
    if (count <= kTownCount) {
        m_records[index].m_due += 69;
        return 1;
    }
    // Every machine finds the same breakers, so the due tick agrees; only the drawing machine
    // posts the charges.
    bool charged = false;
    for (uint16_t t = kTownCount; t < count; ++t) {
        const CTrader& trader = *g_World.GetTrader(t);
        if (!trader.IsHuman())
            continue;
        bool breaks = false;
        for (uint16_t s : TraderShips(trader)) {
            const CShip& ship = g_Fleet.m_ships[s];
            // Ships that hold the blockade are in kBlockadeShipState and do not match here. One
            // match is enough, so a trader gets one charge per check however many of his ships are
            // in the town.
            if (ship.m_currentTown == town && ship.m_state == kBreakerShipState) {
                breaks = true;
                break;
            }
        }
        if (!breaks)
            continue;
        charged = true;
        if (DrawsForWorld())
            PostFromSimulation(GameCommand(CMD_SCHEDULE_ACCUSATION, t, 1, kTicksPerDay, town));
    }
    EventRecord& r = m_records[index];
    // After a charge the next check waits for the next 256-tick block. From a low byte of 61 it
    // falls on 64 of the following block, while without a charge it comes 69 ticks later, at 130
    // of the same one.
    r.m_due = charged ? (r.m_due | 0xFF) + 65 : r.m_due + 69;
    return 1;
}

// --- finders --------------------------------------------------------------------------------

int32_t CEventQueue::FindLeagueMeetingToday(uint32_t now) const {
    for (uint16_t i : Chain(m_head)) {
        const EventRecord& r = m_records[i];
        if ((r.m_type == EREIGNIS_AELDERMANNWAHL || r.m_type == EREIGNIS_HANSETAG) &&
            r.m_due / kTicksPerDay == now / kTicksPerDay)
            return i;
    }
    return -1;
}

// The pointer leads into m_records, so it should not be kept across a call that schedules events.
const EventRecord* CEventQueue::FindDietEvent() const {
    for (uint16_t i : Chain(m_head))
        if (m_records[i].m_type == EREIGNIS_HANSETAG)
            return &m_records[i];
    return nullptr;
}

const EventRecord* CEventQueue::FindAldermanElectionEvent() const {
    for (const EventRecord& r : m_records)
        if (r.m_type == EREIGNIS_AELDERMANNWAHL)
            return &r;
    return nullptr;
}

// The rank is tested as it is now, but the mask dates from the opening. A trader who rises to rank
// 4 during the meeting gets no vote, and one who falls below it loses his.
bool CEventQueue::CanLocalPlayerVote(uint32_t now) const {
    const uint32_t local = CurrentSession().m_currentPlayer;
    if (local >= g_World.GetTraderCount())
        return false;
    if (HomeRank(*g_World.GetTrader(static_cast<uint16_t>(local))) < 4)
        return false;
    const int32_t meeting = FindLeagueMeetingToday(now);
    const int32_t bit = HumanVoterBit(static_cast<uint16_t>(local));
    if (meeting < 0 || bit < 0)
        return false;
    const EventRecord& r = m_records[static_cast<uint32_t>(meeting)];
    if (r.m_type == EREIGNIS_AELDERMANNWAHL)
        return bit < 8 && (r.U8(kElectionMaskAt) >> bit) & 1;
    // The width test must come before the shift, because shifting a 32-bit value by 32 or more is
    // undefined.
    return bit < 32 && (r.U32(kDietMaskAt) >> bit) & 1;
}
