#include "BattleReport.h"

#include <cstdio>

namespace {
CSeaBattleList::Totals Since(const CSeaBattleList::Totals& before) {
    const CSeaBattleList::Totals& now = g_SeaBattleList.m_totals;
    return {now.begun - before.begun, now.ended - before.ended, now.sunk - before.sunk,
            now.captured - before.captured};
}
}  // namespace

void PrintSeaBattleDay(uint32_t day, CSeaBattleList::Totals& before) {
    const CSeaBattleList::Totals d = Since(before);
    before = g_SeaBattleList.m_totals;
    if (d.begun == 0 && d.ended == 0)
        return;
    std::printf("sea battles day %u  begun %u ended %u  ships sunk %u captured %u  running %u\n", day,
                d.begun, d.ended, d.sunk, d.captured, g_SeaBattleList.GetBattleCount());
}

void PrintSeaBattleRun(const CSeaBattleList::Totals& atStart) {
    const CSeaBattleList::Totals d = Since(atStart);
    std::printf("sea battles begun %u ended %u  ships sunk %u captured %u\n", d.begun, d.ended, d.sunk,
                d.captured);
}
