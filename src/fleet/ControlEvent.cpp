// The control event, every 10 days: the goods under way are recounted and the captains age
// and learn on every machine; then, on the machine that draws for the world, the random
// happenings start (pirate bands, tavern guests, travellers, plague and fire, charges against
// rich lenders, computer traders' feasts, the year's auctions) as commands to every machine.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/GameTime.h"
#include "common/Random.h"
#include "common/SessionLink.h"
#include "fleet/BandPositions.h"
#include "fleet/ControlEvent.h"
#include "fleet/EventQueue.h"
#include "world/TavernTables.h"
#include "world/WorldChains.h"

namespace {

// Traders in use (a count set beyond the records held counts only the records).
uint16_t TraderCount() { return std::min(g_World.GetTraderCount(), g_World.GetTraderCapacity()); }

// Commands already queued count against this, so with 40 waiting one captain pass posts at most 4
// more.
constexpr uint32_t kCaptainBudget = 44;
constexpr uint32_t kCaptainRunsPerYear = 32;
constexpr int kMaxBandSlots = 5;
constexpr int kGuestPairs = 8;
constexpr uint8_t kNoGuest = 255;
constexpr uint8_t kTravellerMinDistance = 70;

// The band's id: the index of its home among the sixteen band positions; -1 for none.
int BandId(const CPirateBand& band) {
    for (int i = 0; i < kBandPositionCount; ++i)
        if (band.m_homeX == kBandPositions[i].x && band.m_homeY == kBandPositions[i].y)
            return i;
    return -1;
}

bool BandIsIdle(const CPirateBand& band) {
    return band.m_firstShip == kNone16 && band.m_firstWaitingConvoy == kNone16;
}

uint32_t PirateShipCount() {
    uint32_t n = 0;
    for (const CPirateBand& band : g_Fleet.m_bands)
        for (uint16_t s : g_Fleet.ShipChain(band.m_firstShip, &CShip::m_nextOfOwner)) {
            (void)s;
            ++n;
        }
    return n;
}

// The region of the guest of town j and the towns of that region, as the tavern tables hold
// them (20 marks an empty place).
const uint8_t* GuestRegionTowns(int j) {
    // Towns 1 to 16 fall into four groups of four, so town 6 gives (6 - 1) / 4 = 1; town 0 and
    // those above 16 use group 4.
    int region = 4;
    if (j >= 1 && j <= 16)
        region = (j - 1) / 4;
    return g_TownGroups[region];
}

// The cycle, the recount and the captain pass run on every machine; what follows the DrawsForWorld
// test belongs to the drawing machine, which posts commands. The record is fetched by index in
// short blocks, so no reference to it is held while RunCaptainPass schedules events.
void RunControl(CEventQueue& queue, uint16_t index) {
    const uint32_t now = g_World.GetTick();
    {
        EventRecord& record = queue.m_records[index];
        uint32_t cycle = record.U32(kControlCycleAt) + 1;
        // The values run 0, 1, 2: plague may strike on 0, fire on 1, neither on 2.
        if (cycle > 2)
            cycle = 0;
        record.SetU32(kControlCycleAt, cycle);
    }
    g_Fleet.RecountGoodsInTransit();
    RunCaptainPass(index, now);
    // The captain pass stands above this test because human owners' captains change on every
    // machine. With 20 traders or fewer nobody holds index 20 or higher, and no happenings start.
    if (!DrawsForWorld() || TraderCount() <= 20)
        return;

    {
        EventRecord& record = queue.m_records[index];
        record.SetU32(kControlBandCountersAt, RunPirateBandCounters(record.U32(kControlBandCountersAt)));
    }
    PlaceTavernGuests();
    PlaceTraveller(now);
    const uint32_t cycle = queue.m_records[index].U32(kControlCycleAt);
    if (cycle == 0)
        PlagueChance(now);
    else if (cycle == 1)
        FireChance(now);
    {
        EventRecord& record = queue.m_records[index];
        record.SetU32(kControlLenderCursorAt, RunLenderCheck(record.U32(kControlLenderCursorAt)));
    }
    GameCommand feast;
    if (g_World.ScheduleComputerFeast(static_cast<uint16_t>(CurrentSession().m_currentPlayer), feast))
        PostFromSimulation(feast);
    if (g_World.m_dayOfYear < 10)
        PlanYearAuctions();
    const bool networked = (CurrentSession().m_flags & (kSessionNetwork | kSessionInternet)) != 0;
    if (networked && QueuedCommandCount() < kOutgoingBlockPlaces)
        PostFromSimulation(GameCommand(CMD_SYNC_ROUND, 0, 0, 0, 0));
}

}  // namespace

void ControlEventPart(CEventQueue& queue, uint16_t index) { RunControl(queue, index); }

// Captains of human owners are changed directly and without random numbers, so every machine
// reaches the same result; a draw in that branch would make them drift apart. Captains of computer
// traders change only through commands from the drawing machine.
void RunCaptainPass(uint16_t controlIndex, uint32_t now) {
    // Signed, since 50 queued commands give -6, and the tests for a budget above 0 then post
    // nothing.
    int32_t budget = static_cast<int32_t>(kCaptainBudget) - static_cast<int32_t>(QueuedCommandCount());
    uint32_t counter = 0;
    {
        EventRecord& record = g_EventQueue.m_records[controlIndex];
        if (g_World.m_dayOfYear > 9) {
            counter = record.U32(kControlCaptainCounterAt) + 1;
            record.SetU32(kControlCaptainCounterAt, counter);
            // From counter 32 on the pass rests until a run in a year's first days sets the
            // counter back to 0.
            if (counter >= kCaptainRunsPerYear)
                return;
        } else {
            record.SetU32(kControlCaptainCounterAt, 0);
        }
    }
    // Training reaches the captains whose index ends in these three bits: counter 10 gives phase 2
    // and so captains 2, 10, 18.
    const uint32_t phase = counter & 7;
    const bool draws = DrawsForWorld();
    for (int t = TraderCount() - 1; t >= 20; --t) {
        const CTrader& owner = *g_World.GetTrader(static_cast<uint16_t>(t));
        for (uint16_t s : TraderShips(owner)) {
            const CShip& ship = g_Fleet.m_ships[s];
            const uint16_t c = ship.m_captain;
            CCaptain* captain = g_Fleet.GetCaptain(c);
            if (!captain || ship.m_state == kShipStateSunk)
                continue;
            // A birth tick ahead of now counts as age 0; the plain unsigned difference would wrap
            // to a huge age.
            const uint32_t age = now > captain->m_birthTick ? now - captain->m_birthTick : 0;
            if (age > kCaptainRetireAge && !captain->m_flag) {
                if (owner.IsHuman()) {
                    captain->m_flag = 1;
                    EventRecord* leave = g_EventQueue.Schedule(now + 32);
                    if (leave) {
                        leave->m_type = EREIGNIS_KAPITAEN_ABSCHIED;
                        std::memset(leave->m_payload, 0, sizeof leave->m_payload);
                        leave->SetU32(8, s);
                        leave->SetU32(12, c);
                    }
                    captain = g_Fleet.GetCaptain(c);
                } else if (draws) {
                    const uint64_t r = static_cast<uint32_t>(g_SimRandom.Next()) & 1023u;
                    // The chance grows with age. At 50 years age >> 13 is 570, and even r = 1023
                    // gives only 583110; at 60 years it is 684, so r from 882 up passes, about 14
                    // in 100.
                    if ((age >> 13) * r > 603135u) {
                        // The number is drawn before the budget is looked at, so a full queue
                        // drops the command without shifting the random sequence.
                        if (budget > 0)
                            PostFromSimulation(GameCommand(CMD_CAPTAIN_LEAVES, s, c, 0, 0));
                        --budget;
                    }
                }
            }
            if ((c & 7u) != phase)
                continue;
            if (owner.IsHuman()) {
                // A skill of 245 rises to 253; from 246 on it stays, so the byte cannot wrap to a
                // low value.
                for (uint8_t& skill : captain->m_skills)
                    if (skill < 246)
                        skill = static_cast<uint8_t>(skill + 8);
            } else if (draws) {
                const uint32_t r = static_cast<uint32_t>(g_SimRandom.Next());
                // About two in three pass. The same number supplies the parameters: r = 5 gives 5
                // & 3 = 1 and ((5 >> 2) & 3) + 3 = 4.
                if ((r & 1023u) < 678u) {
                    if (budget > 0)
                        PostFromSimulation(
                            GameCommand(CMD_TRAIN_CAPTAIN, s, r & 3u, ((r >> 2) & 3u) + 3u, 0));
                    --budget;
                }
            }
        }
    }
}

// Each of the first five bands owns four bits of the word; band 2 uses bits 8 to 11. The caller
// must store the returned word, or the idle runs are forgotten.
uint32_t RunPirateBandCounters(uint32_t counters) {
    const int bands = static_cast<int>(g_Fleet.m_bands.size());
    for (int n = std::min(bands, kMaxBandSlots) - 1; n >= 0; --n) {
        const uint32_t shift = 4u * static_cast<uint32_t>(n);
        uint32_t h = (counters >> shift) & 15u;
        // The limit is drawn anew for each idle run, from 3 to 6. Counting from 0, a band is
        // therefore raised on its fourth to seventh idle run in a row.
        if (!BandIsIdle(g_Fleet.m_bands[n])) {
            h = 0;
        } else if (h < (static_cast<uint32_t>(g_SimRandom.Next()) & 3u) + 3u) {
            ++h;
        } else {
            // A fresh id: moved on while some band has it (at most once round the sixteen).
            uint32_t id = static_cast<uint32_t>(g_SimRandom.Next()) & 15u;
            // The stored home of every band counts as taken, the idle band's own included. Id 15
            // is followed by 0; with all sixteen taken the walk ends on the drawn id.
            for (int round = 0; round < kBandPositionCount; ++round) {
                bool taken = false;
                for (const CPirateBand& band : g_Fleet.m_bands)
                    taken = taken || BandId(band) == static_cast<int>(id);
                if (!taken)
                    break;
                id = (id + 1) & 15u;
            }
            PostFromSimulation(GameCommand(CMD_CREATE_PIRATE_BAND, static_cast<uint32_t>(n), id,
                                           bands < 6 ? static_cast<uint32_t>(bands) : 3u, 0));
            h = 0;
        }
        counters = (counters & ~(15u << shift)) | (h << shift);
    }
    return counters;
}

// Works on a local copy of the taverns, since the towns are not written here. Clearing duplicates
// and placing absent guests share the same eight pairs of town and guest, which leave as one
// command.
void PlaceTavernGuests() {
    uint8_t pairs[2 * kGuestPairs];
    std::memset(pairs, kNoGuest, sizeof pairs);
    int made = 0;
    uint8_t guest[kTownCount];
    bool placed[kTownCount] = {};
    for (int t = 0; t < kTownCount; ++t) {
        guest[t] = g_Towns[t].m_tavern.informant;
        const uint8_t g = guest[t];
        if (g >= kTownCount)
            continue;
        // The lowest town index keeps the guest: if towns 3 and 9 both hold guest 5, the pair (9,
        // 255) empties town 9 for the next step.
        if (!placed[g]) {
            placed[g] = true;
        } else if (made < kGuestPairs) {
            // A guest held by an earlier town leaves this one.
            pairs[2 * made] = static_cast<uint8_t>(t);
            pairs[2 * made + 1] = kNoGuest;
            guest[t] = kNoGuest;
            ++made;
        }
    }
    for (int j = 0; j < kTownCount && made < kGuestPairs; ++j) {
        if (placed[j])
            continue;
        const uint8_t* towns = GuestRegionTowns(j);
        int target = -1;
        for (int i = 0; i < kTownGroupSize; ++i)
            if (towns[i] < kTownCount && guest[towns[i]] == kNoGuest) {
                target = towns[i];
                break;
            }
        bool last = false;
        // With no empty tavern in the region a place is drawn, and the guest there may be pushed
        // out. The loop ends after one such move, so a later run can seat the displaced guest; a
        // drawn empty-place marker just skips guest j.
        if (target < 0) {
            const uint8_t pick = towns[static_cast<uint32_t>(g_SimRandom.Next()) % kTownGroupSize];
            if (pick >= kTownCount)
                continue;
            target = pick;
            last = true;
        }
        pairs[2 * made] = static_cast<uint8_t>(target);
        pairs[2 * made + 1] = static_cast<uint8_t>(j);
        guest[target] = static_cast<uint8_t>(j);
        placed[j] = true;
        ++made;
        if (last)
            break;
    }
    GameCommand cmd;
    cmd.type = CMD_SET_TAVERN_GUESTS;
    uint32_t* params[4] = {&cmd.p1, &cmd.p2, &cmd.p3, &cmd.p4};
    // Byte i goes to parameter i / 4, so bytes 4 and 5, the third pair, fill the low half of p2.
    // Unused pairs go out as 255, 255.
    for (int i = 0; i < 16; ++i)
        *params[i / 4] |= static_cast<uint32_t>(pairs[i]) << (8 * (i % 4));
    PostFromSimulation(cmd);
}

// Repeats serve as weights: a far town is listed once, and each of the two flag tests adds it
// again, so an even draw from the list favours it.
std::vector<uint8_t> TravellerDestinations(uint8_t from) {
    std::vector<uint8_t> list;
    if (from >= kTownCount)
        return list;
    for (int i = 0; i < kTownCount; ++i) {
        if (g_TownTravelTable[from][i] <= kTravellerMinDistance)
            continue;
        const uint32_t flags = g_Towns[i].m_stateFlags;
        list.push_back(static_cast<uint8_t>(i));
        if (flags & 0x0E00)
            list.push_back(static_cast<uint8_t>(i));
        if (flags & TSF_BLOCKADE_2)
            list.push_back(static_cast<uint8_t>(i));
    }
    return list;
}

void PlaceTraveller(uint32_t now) {
    const uint8_t from = static_cast<uint8_t>(static_cast<uint32_t>(g_SimRandom.Next()) % kTownCount);
    const std::vector<uint8_t> list = TravellerDestinations(from);
    if (list.empty())
        return;
    // Scales 0 to 255 down to the list: with 12 entries, 255 gives 3060 >> 8 = 11, so the index
    // stays below the size.
    const size_t pick = (list.size() * (static_cast<uint32_t>(g_SimRandom.Next()) & 255u)) >> 8;
    const uint8_t to = list[pick];
    // now | 255 is the last tick of today and 2816 ticks are 11 days, so the term closes with a
    // day, 11 to 14 days ahead.
    const uint32_t until = (static_cast<uint32_t>(g_SimRandom.Next()) & 3u) * 256u + (now | 255u) + 2816u;
    const uint32_t s = (g_SimRandom.Next() & 8) ? 24u : 16u;
    // The rate per unit of distance rises with the pirates: none and s = 16 give 16, while 32
    // ships and s = 24 give 64 * 24 / 32 = 48.
    const uint32_t fare = g_TownTravelTable[from][to] * ((PirateShipCount() + 32u) * s / 32u);
    PostFromSimulation(GameCommand(CMD_PLACE_TRAVELLER, from, to, until, fare));
}

void PlagueChance(uint32_t now) {
    const uint32_t t = static_cast<uint32_t>(g_SimRandom.Next()) % kTownCount;
    const CTown& town = g_Towns[t];
    if (town.m_stateFlags & TSF_PLAGUE)
        return;
    const int64_t population = town.m_population;
    // Counts the town's shortcomings: each lifts the chance by 2 in 100, from 1 to at most 5, and
    // moves the tick in p2 back by 10 days.
    uint32_t e = 0;
    if (static_cast<int64_t>(town.m_pavedStreetCells) * 100 < static_cast<int64_t>(town.m_streetCells) * 75)
        ++e;
    if (static_cast<int64_t>(town.m_hospitals) * 50000 < population * 8)
        ++e;
    if (static_cast<uint32_t>(g_SimRandom.Next()) % 100 >= 2 * e + 1)
        return;
    GameCommand cmd;
    cmd.type = CMD_START_PLAGUE;
    for (int i = 0; i < 4; ++i)
        cmd.p1 |= ((static_cast<uint32_t>(g_SimRandom.Next()) & 31u) + 49u) << (8 * i);
    const uint32_t days = static_cast<uint32_t>(g_SimRandom.Next()) % 10;
    const uint32_t f = (static_cast<uint32_t>(g_SimRandom.Next()) & 3u) + 1;
    cmd.p2 = now + (days + f + 10 * e) * kTicksPerDay;
    cmd.p3 = static_cast<uint32_t>(population / 40) << 16;
    cmd.p4 = ((g_World.m_dayOfYear + f) & 0xFFFFu) | (t << 16);
    PostFromSimulation(cmd);
}

void FireChance(uint32_t now) {
    const uint32_t t = static_cast<uint32_t>(g_SimRandom.Next()) % kTownCount;
    const CTown& town = g_Towns[t];
    if (town.m_stateFlags & TSF_FIRE)
        return;
    const int64_t population = town.m_population;
    // Few means less than one well per 625 people, which lifts the chance from 1 to 5 in 100.
    const bool fewWells = static_cast<int64_t>(town.m_wells) * 5000 < population * 8;
    if (static_cast<uint32_t>(g_SimRandom.Next()) % 100 >= (fewWells ? 5u : 1u))
        return;
    const uint32_t start = now + 512 + (static_cast<uint32_t>(g_SimRandom.Next()) & 4095u);
    const int64_t size = fewWells ? population / 800 : population / 300;
    // The last lot that may burn among the first few of the town's lots.
    const uint32_t examined = (static_cast<uint32_t>(g_SimRandom.Next()) & 63u) + 1;
    // At most the first 64 lots are looked at. A later match replaces an earlier one, and with no
    // match there is no fire although the chance came up.
    int found = -1;
    for (uint32_t i = 0; i < examined && i < town.m_lots.size(); ++i) {
        const TownLot& lot = town.m_lots[i];
        if (lot.type < 30 && lot.row < town.m_lotMap.m_rows && lot.column < town.m_lotMap.m_columns &&
            lot.remaining == 0)
            found = static_cast<int>(i);
    }
    if (found < 0)
        return;
    const TownLot& lot = town.m_lots[found];
    PostFromSimulation(GameCommand(CMD_START_FIRE, start, static_cast<uint32_t>(size) << 16,
                                   lot.row | (static_cast<uint32_t>(lot.column) << 8) | (t << 16), 0));
}

uint32_t RunLenderCheck(uint32_t cursor) {
    const uint32_t count = TraderCount();
    if (count == 0)
        return cursor;
    // Steps by 1 or 2 as that stock is even or odd, and wraps: from 29 of 30 traders a step of 2
    // leads to 1. The remainder is why a zero count is turned away above.
    cursor = (cursor + 1 + (static_cast<uint32_t>(g_Towns[0].m_goods.m_stock[15]) & 1u)) % count;
    const CTrader& trader = *g_World.GetTrader(static_cast<uint16_t>(cursor));
    // With 36 traders the limit is 205, about one in five. It grows with the count, as the cursor
    // then takes longer to come round.
    if (trader.m_companyValue > 100000 &&
        (static_cast<uint32_t>(g_SimRandom.Next()) & 1023u) <= count * 205 / 36) {
        const uint32_t charge = 5 + (static_cast<uint32_t>(g_SimRandom.Next()) & 3u);
        const uint32_t delay = 256 + (static_cast<uint32_t>(g_SimRandom.Next()) & 1023u);
        PostFromSimulation(GameCommand(CMD_SCHEDULE_ACCUSATION, cursor, charge, delay, trader.m_homeTown));
    }
    return cursor;
}

// Dates go on from the last auction met on the queue's chain, or from now without one, so the gap
// also holds across calls. Planning stops at the year's end or with one place left in the outgoing
// block.
void PlanYearAuctions() {
    constexpr uint32_t kFullBlock = kOutgoingBlockPlaces - 1;
    constexpr uint32_t kLeastGap = 31488;  // 123 days
    constexpr uint32_t kAuctionTownFlag = 64;
    uint32_t t = g_World.GetTick();
    for (uint16_t i : g_EventQueue.Chain(g_EventQueue.m_head))
        if (g_EventQueue.m_records[i].m_type == EREIGNIS_VERSTEIGERUNG)
            t = g_EventQueue.m_records[i].m_due;
    const uint64_t nextYear = (static_cast<uint64_t>(g_World.m_year) + 1) * kTicksPerYear;
    while (QueuedCommandCount() < kFullBlock) {
        // Gaps run from 123 to just under 251 days. Three of the shortest make 94464 ticks, more
        // than a 365-day year, so at most two dates fit into it.
        t += kLeastGap + (static_cast<uint32_t>(g_SimRandom.Next()) & 32767u);
        if (t >= nextYear)
            break;
        // The drawn town, or the nearest one before it whose flag byte is 64 or more; with no
        // such town this date gets no auction.
        uint32_t town = static_cast<uint32_t>(g_SimRandom.Next()) % kTownCount;
        bool found = false;
        for (int tried = 0; tried < kTownCount && !found; ++tried) {
            // At least 64 means bit 6 or bit 7 of the low byte is set: 0x45 passes, 0x3F does not.
            found = (g_Towns[town].m_stateFlags & 0xFFu) >= kAuctionTownFlag;
            if (!found)
                town = town == 0 ? kTownCount - 1 : town - 1;
        }
        if (found)
            PostFromSimulation(GameCommand(CMD_SCHEDULE_AUCTION, t, town, 0, 0));
    }
}
