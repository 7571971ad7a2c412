// The hot-seat record: one per human player of a hot-seat game. It makes sure that every
// player has the turn about once a day: a player without a turn for more than a day is called
// to it through the session.
#include "common/GameTime.h"
#include "common/NoticeKinds.h"
#include "common/Random.h"
#include "common/SessionLink.h"
#include "fleet/EventQueue.h"
#include "world/World.h"

namespace {
constexpr int kLastTurnAt = kHotSeatLastTurnAt;
constexpr int kPlayerAt = kHotSeatPlayerAt;
// A call is pushed back by up to this many ticks, unless it falls late in the day.
constexpr uint32_t kLateMask = 15;
constexpr uint32_t kLateTickOfDay = 240;
// Queues the player without touching the speed.
constexpr uint32_t kQueueOnly = 0xFF;
}  // namespace

// Drawn from the simulation's generator: a hot-seat game runs on one machine, but a replay of
// its command stream must give the same turns.
uint32_t HandleHotSeatPlayer(CEventQueue& queue, uint16_t index, uint32_t /*now*/) {
    const EventRecord* record = queue.GetRecord(index);
    if (!record)
        return 0;
    const uint16_t player = record->U16(kPlayerAt);
    if (player >= g_World.GetTraderCount() || !g_World.GetTrader(player)->IsHuman())
        return 0;
    const uint32_t last = record->U32(kLastTurnAt);
    const uint32_t due = record->m_due;
    if (last + kTicksPerDay >= due) {
        // The player had the turn within the last day: look again a day after it.
        queue.GetRecord(index)->m_due =
            last + kTicksPerDay + (static_cast<uint32_t>(g_SimRandom.Next()) & kLateMask);
        return 1;
    }
    SessionEvents().InterruptForEvent(player, kQueueOnly, 0, g_World.GetTrader(player)->m_homeTown,
                                      kNoticeNormalTurn, 0);
    EventRecord* again = queue.GetRecord(index);
    again->SetU32(kLastTurnAt, due);
    uint32_t next = due + kTicksPerDay;
    if (next % kTicksPerDay < kLateTickOfDay)
        next += static_cast<uint32_t>(g_SimRandom.Next()) & kLateMask;
    again->m_due = next;
    return 1;
}

void CEventQueue::ResetHotSeatTimer(uint16_t player) {
    for (uint16_t i : Chain(m_head)) {
        EventRecord& record = m_records[i];
        if (record.m_type == EREIGNIS_HOTSEATSPIELER && record.U16(kPlayerAt) == player) {
            record.SetU32(kLastTurnAt, g_World.GetTick());
            return;
        }
    }
}
