// The dispatcher that runs the due events each tick, the inline handling of the types that
// have no handler of their own, and the standing events of a new game.
#include <cstring>
#include <string>
#include <vector>

#include "common/GameTime.h"
#include "common/MessageSink.h"
#include "common/SessionLink.h"
#include "fleet/EventQueue.h"
#include "world/Town.h"
#include "world/World.h"
#include "world/WorldDate.h"

namespace {

// Whether the outcome keeps the record.
bool Keeps(EventOutcome outcome, uint32_t result) {
    switch (outcome) {
    case EventOutcome::Result: return result != 0;
    case EventOutcome::Keep: return true;
    case EventOutcome::Free: return false;
    case EventOutcome::HotSeat: return result != 0 && CurrentSession().IsHotSeat();
    }
    return false;
}

// Runs of the records that ran more than once in one pass.
struct RunCount {
    uint16_t index;
    uint32_t runs;
};

}  // namespace

void CEventQueue::Dispatch(uint32_t now) {
    std::vector<RunCount> reruns;
    while (m_head < m_records.size() && m_records[m_head].m_due <= now) {
        const uint16_t index = m_head;
        const uint16_t type = m_records[index].m_type;
        EventOutcome outcome = EventOutcome::Free;
        uint32_t result = 0;
        if (type < kEventTypeCount) {
            const EventTypeEntry& entry = g_EventTable.types[type];
            outcome = entry.outcome;
            if (entry.handler)
                result = entry.handler(*this, index, now);
        }
        // The handling may have scheduled (the pool moved) or taken the record off the list
        // itself: the record is fetched again by index and found wherever it stands.
        if (index >= m_records.size())
            continue;
        const bool onDueList = m_head == index || UnlinkFromDueList(index);
        if (m_head == index)
            m_head = m_records[index].m_next;
        if (!onDueList)
            continue;  // freed by its own handling
        if (!Keeps(outcome, result)) {
            PushFree(index);
            continue;
        }
        EventRecord& record = m_records[index];
        if (record.m_due <= now) {
            // A record kept without moving past the tick runs again in this pass; a handler
            // that never moves it would hold the pass for ever.
            RunCount* count = nullptr;
            for (RunCount& c : reruns)
                if (c.index == index)
                    count = &c;
            if (!count)
                count = &reruns.emplace_back(RunCount{index, 0});
            if (++count->runs >= kMaxRunsPerPass) {
                ReportMessage("event queue: a record of type " + std::to_string(type) + " ran " +
                              std::to_string(count->runs) + " times at tick " + std::to_string(now) +
                              " without moving on; it waits until the next tick");
                record.m_due = now + 1;
            }
        }
        LinkSorted(index);
    }
}

uint32_t CEventQueue::HandleMayorElection(uint16_t index, uint32_t /*now*/) {
    const EventRecord& record = m_records[index];
    const uint32_t day = record.U16(8);
    const uint8_t town = record.U8(14);
    const uint32_t today = g_World.m_dayOfYear;
    const uint32_t year = g_World.m_year;
    if (today == day)
        g_EventTable.parts.holdMayorElection(town);
    const uint32_t dueYear = today < day ? year : year + 1;
    m_records[index].m_due = (kDaysPerYear * dueYear + day) * kTicksPerDay + 250;
    return 1;
}

uint32_t CEventQueue::HandleControl(uint16_t index, uint32_t /*now*/) {
    g_EventTable.parts.control(*this, index);
    m_records[index].m_due += 10 * kTicksPerDay;
    return 1;
}

uint32_t CEventQueue::HandleShipyardQuality(uint16_t index, uint32_t /*now*/) {
    g_EventTable.parts.shipyardQuality(*this);
    m_records[index].m_due += kTicksPerWeek;
    return 1;
}

uint32_t CEventQueue::HandleWeatherControl(uint16_t index, uint32_t /*now*/) {
    const uint32_t day = g_World.m_dayOfYear;
    if (day < 120 || day > 300) {
        m_records[index].m_due += kTicksPerDay;
        g_EventTable.parts.winter(*this);
    } else {
        m_records[index].m_due += 3 * kTicksPerDay;
    }
    // Only the machine that draws decides the weather at sea; its commands reach every machine.
    if (CurrentSession().m_role == 0 && g_World.GetTraderCount() > 20) {
        if (day >= 70 && day <= 307) {
            g_EventTable.parts.storm(*this);
        } else {
            g_EventTable.parts.iceberg(*this);
            g_EventTable.parts.ice(*this);
        }
    }
    return 1;
}

uint32_t CEventQueue::HandleIceEnd(uint16_t index, uint32_t /*now*/) {
    const uint32_t town = m_records[index].U32(8);
    if (town < static_cast<uint32_t>(kTownCount))
        g_Towns[town].m_stateFlags &= ~static_cast<uint32_t>(TSF_ICE);
    return 0;
}

bool CEventQueue::ScheduleStartEvents(uint32_t now, uint8_t seed) {
    Clear();
    // Each record is fetched, filled and left before the next is scheduled (the pool moves).
    auto schedule = [this](uint32_t due, uint16_t type) -> EventRecord* {
        EventRecord* record = Schedule(due);
        if (!record) {
            ReportMessage("event queue: no room for the standing events of a new game");
            return nullptr;
        }
        record->m_type = type;
        std::memset(record->m_payload, 0, sizeof record->m_payload);
        return record;
    };

    if (!schedule((now + 90 * kTicksPerDay + seed) / kTicksPerDay * kTicksPerDay, EREIGNIS_AELDERMANNWAHL))
        return false;

    // The league towns' mayor elections, at least a week apart from each other.
    std::vector<uint32_t> electionDays;
    uint32_t b = seed % kDaysPerYear;
    if (b < 20)
        b = 21;
    const uint32_t year = now / kTicksPerYear;
    for (int town = 0; town < kTownCount; ++town) {
        if (!(g_Towns[town].m_stateFlags & TSF_LEAGUE))
            continue;
        // Moves of 14 days visit every day of the year (14 and 365 share no factor), and the
        // elections leave free days, so the search ends within a year's worth of moves.
        for (uint32_t tries = 0; tries <= kDaysPerYear; ++tries) {
            bool near = false;
            for (uint32_t d : electionDays) {
                const uint32_t apart = b > d ? b - d : d - b;
                if (apart <= 6) {
                    near = true;
                    break;
                }
            }
            if (!near)
                break;
            b = (b + 14) % kDaysPerYear;
        }
        electionDays.push_back(b);
        uint32_t due = (kDaysPerYear * year + b) * kTicksPerDay - kTicksPerWeek;
        if (static_cast<int64_t>(kDaysPerYear * year + b) * kTicksPerDay - kTicksPerWeek < now)
            due += kTicksPerYear;
        EventRecord* record = schedule(due, EREIGNIS_BM_WAHL);
        if (!record)
            return false;
        uint8_t month = 0;
        while (month < 11 && kMonthStart[month + 1] <= b)
            ++month;
        record->SetU16(8, static_cast<uint16_t>(b));
        record->SetU8(14, static_cast<uint8_t>(town));
        record->SetU8(15, static_cast<uint8_t>(b - kMonthStart[month] + 1));
        record->SetU8(16, static_cast<uint8_t>(month + 1));
        b = (seed + b + 14) % kDaysPerYear;
    }

    EventRecord* r = nullptr;
    if (!(r = schedule(now + 3, EREIGNIS_PFEFFER)))
        return false;
    r->SetU8(16, 14);
    if (!schedule(now + 5, EREIGNIS_CONTROL))
        return false;
    if (!schedule(now + 289, EREIGNIS_WERFTQUALITAET))
        return false;
    if (!schedule(now + 10, EREIGNIS_KREDITUPDATER))
        return false;
    if (!(r = schedule(now + 12, EREIGNIS_KAPITAENUPDATE)))
        return false;
    r->SetU32(8, seed & 15u);
    r->SetU32(12, seed >> 1);
    if (!schedule(now + 20, EREIGNIS_WETTERKONTROLLE))
        return false;
    if (!(r = schedule(now + 128, EREIGNIS_WERBER)))
        return false;
    const float broker = static_cast<float>(static_cast<double>(seed >> 2) / 1987.0);
    uint32_t brokerBits = 0;
    std::memcpy(&brokerBits, &broker, sizeof brokerBits);
    r->SetU32(8, brokerBits);
    r->SetU32(12, ((now + seed) * 1987u) & 0xFFFFu);
    if (!schedule((now | 255u) + 256, EREIGNIS_NEUESEELEUTE))
        return false;
    if (!(r = schedule(now + 90 * kTicksPerDay, EREIGNIS_STADTANGEBOTE)))
        return false;
    r->SetU32(8, (now & 1023u) % 20);
    r->SetU32(12, seed % 22u + 1);
    if (!schedule(now + 270 * kTicksPerDay, EREIGNIS_CT_NEW_KONTOR))
        return false;
    if (!schedule(now + 90 * kTicksPerDay, EREIGNIS_CT_SHIP_ORDER))
        return false;
    if (!(r = schedule(now + 90 * kTicksPerDay, EREIGNIS_CT_BUSINESSES)))
        return false;
    r->SetU32(8, 12);
    r->SetU32(12, (seed & 127u) + 8000);
    r->SetU32(16, g_World.m_year);
    return true;
}
