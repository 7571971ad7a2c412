/*
 * Reports sea battles and town attacks as differences between the running totals of
 * g_SeaBattleList and a copy the caller took earlier. The daily report moves that copy forward, so
 * successive calls cover successive stretches; the run report leaves its copy alone. Both go
 * through the same subtraction, so a new counter has to be added there before either can print it.
 */
#include "BattleReport.h"

#include <cstdio>

namespace {
CSeaBattleList::Totals Since(const CSeaBattleList::Totals& before) {
    const CSeaBattleList::Totals& now = g_SeaBattleList.m_totals;
    CSeaBattleList::Totals d;
    d.begun = now.begun - before.begun;
    d.ended = now.ended - before.ended;
    d.sunk = now.sunk - before.sunk;
    d.captured = now.captured - before.captured;
    d.townAttacks = now.townAttacks - before.townAttacks;
    d.townsPlundered = now.townsPlundered - before.townsPlundered;
    d.defencesHeld = now.defencesHeld - before.defencesHeld;
    return d;
}
}  // namespace

void PrintSeaBattleDay(uint32_t day, CSeaBattleList::Totals& before) {
    const CSeaBattleList::Totals d = Since(before);
    // Taken after the difference and before any return, so a day without a line still moves the
    // starting point.
    before = g_SeaBattleList.m_totals;
    if (d.townAttacks != 0 || d.townsPlundered != 0 || d.defencesHeld != 0)
        std::printf("town attacks day %u  begun %u  plundered %u held %u\n", day, d.townAttacks,
                    d.townsPlundered, d.defencesHeld);
    // Sinkings and captures alone print no line; a battle has to begin or end that day.
    if (d.begun == 0 && d.ended == 0)
        return;
    // The last figure is the number of battles going on at this moment, not a difference.
    std::printf("sea battles day %u  begun %u ended %u  ships sunk %u captured %u  running %u\n", day,
                d.begun, d.ended, d.sunk, d.captured, g_SeaBattleList.GetBattleCount());
}

void PrintSeaBattleRun(const CSeaBattleList::Totals& atStart) {
    const CSeaBattleList::Totals d = Since(atStart);
    std::printf("sea battles begun %u ended %u  ships sunk %u captured %u\n", d.begun, d.ended, d.sunk,
                d.captured);
    std::printf("town attacks begun %u  plundered %u held %u\n", d.townAttacks, d.townsPlundered,
                d.defencesHeld);
}
