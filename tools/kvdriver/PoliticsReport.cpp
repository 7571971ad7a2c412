/*
 * Puts reporting functions in place of two election handlers in g_EventTable and keeps a copy of
 * the council seats to find changes. The mayor's function holds the election itself and prints
 * around it; the alderman's passes the event on to the saved handler and prints only for some due
 * values. InstallPoliticsReport must come first, since it saves that handler and the starting
 * seats. The state is global, so there is one report at a time.
 */
#include "PoliticsReport.h"

#include <cstdio>
#include <cstring>

#include "fleet/EventQueue.h"
#include "world/Town.h"
#include "world/TownNames.h"
#include "world/World.h"

namespace {
const uint32_t* g_runDay = nullptr;
EventHandler g_aldermanHandler = nullptr;
uint8_t g_seats[kTownCount][4];

uint32_t Day() { return g_runDay ? *g_runDay : 0; }

// A council byte as the lines show it: a trader's index, or the built-in member.
void Who(uint8_t town, uint8_t mayor, char* out, size_t size) {
    const char *first = nullptr, *family = nullptr;
    GetMayorNames(town, mayor, first, family);
    // The text is cut to fit size and stays zero-terminated, so a long name cannot overrun the
    // caller's buffer.
    if (IsTraderByte(mayor))
        std::snprintf(out, size, "trader %u %s %s", mayor, first, family);
    else
        std::snprintf(out, size, "member %d %s %s", BuiltInMember(mayor), first, family);
}

void ReportMayorElection(uint8_t town) {
    if (town >= kTownCount)
        return;
    CTown& place = g_Towns[town];
    // votes[i] is printed beside list.candidates[i], so this list must have the order in which the
    // election counts its votes.
    const CouncilCandidates list = place.ChooseMayorCandidates();
    uint8_t seatsBefore[4];
    // A copy is needed because m_seats is read again after the election for the second half of the
    // line.
    std::memcpy(seatsBefore, place.m_council.m_seats, sizeof seatsBefore);
    uint32_t votes[4] = {};
    place.HoldMayorElection(votes);
    char winner[96];
    Who(town, place.m_council.m_mayor, winner, sizeof winner);
    const uint8_t* seats = place.m_council.m_seats;
    std::printf("mayor election day %u  town %u %s  winner %s  terms %u  seats before %u %u %u %u  after %u "
                "%u %u %u\n",
                Day(), town, GetTownName(town), winner, place.m_council.m_terms, seatsBefore[0],
                seatsBefore[1], seatsBefore[2], seatsBefore[3], seats[0], seats[1], seats[2], seats[3]);
    for (int i = 0; i < 4; ++i) {
        char who[96];
        Who(town, list.candidates[i], who, sizeof who);
        std::printf("  candidate %s  votes %u\n", who, votes[i]);
    }
}

uint32_t ReportAldermanElection(CEventQueue& queue, uint16_t index, uint32_t now) {
    // Read before the handler runs, so that a change it makes to m_due cannot alter the answer.
    // Low bytes 252 to 255 print: 0x1FC does, 0x1FB does not.
    const bool result = (queue.GetRecord(index)->m_due & 0xFF) >= 252;
    const uint32_t keep = g_aldermanHandler(queue, index, now);
    if (!result)
        return keep;
    // Fetched by index after the handler, so no reference is held across that call.
    const EventRecord& r = *queue.GetRecord(index);
    const uint8_t town = g_World.m_aldermanTown;
    char winner[96];
    Who(town, g_World.m_alderman, winner, sizeof winner);
    std::printf("alderman election day %u  town %u %s  winner %s\n", Day(), town, GetTownName(town), winner);
    for (int i = 0; i < 4; ++i) {
        const uint8_t t = r.U8(kElectionTownsAt + i);
        if (t < kTownCount)
            std::printf("  candidate town %u %s  votes %u\n", t, GetTownName(t),
                        r.U8(kElectionCountedAt + i));
    }
    return keep;
}
}  // namespace

void InstallPoliticsReport(const uint32_t* runDay) {
    g_runDay = runDay;
    for (int t = 0; t < kTownCount; ++t)
        std::memcpy(g_seats[t], g_Towns[t].m_council.m_seats, 4);
    g_EventTable.parts.holdMayorElection = ReportMayorElection;
    // The old handler must be saved before the slot is overwritten. A second install without a
    // removal in between would save ReportAldermanElection itself, which would then call itself
    // without end.
    g_aldermanHandler = g_EventTable.types[EREIGNIS_AELDERMANNWAHL].handler;
    g_EventTable.types[EREIGNIS_AELDERMANNWAHL].handler = ReportAldermanElection;
}

void RemovePoliticsReport() {
    RestoreEventTable();
    // From here on Day() yields 0, so the caller's day counter need not outlive this call.
    g_runDay = nullptr;
}

void PrintCouncilSeatChanges(uint32_t day) {
    for (int t = 0; t < kTownCount; ++t) {
        const uint8_t* seats = g_Towns[t].m_council.m_seats;
        // Only the net change counts: seats that change and change back between two calls print
        // nothing.
        if (std::memcmp(seats, g_seats[t], 4) == 0)
            continue;
        std::memcpy(g_seats[t], seats, 4);
        std::printf("council day %u  town %d %s  seats %u %u %u %u\n", day, t, GetTownName(t), seats[0],
                    seats[1], seats[2], seats[3]);
    }
}
