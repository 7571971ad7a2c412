// The world tick and the world's periodic happenings.
#include <vector>

#include "battle/TownSiege.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/GameTime.h"
#include "common/Random.h"
#include "common/SessionLink.h"
#include "common/Views.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "world/MessageList.h"
#include "world/StatHistory.h"
#include "world/Town.h"
#include "world/TownOffices.h"
#include "world/World.h"

namespace {
constexpr int kExpeditionFeatFilm = 7;
}  // namespace

void CWorld::DailyKontorPass(bool weekly) {
    for (int t = 0; t < kTownCount; ++t)
        ForEachTownKontor(g_Towns[t], [weekly](CKontor& kontor, uint16_t) {
            kontor.ChargeDailyCosts();
            if (weekly)
                kontor.ShiftWeeklyStatistics();
        });
}

// The schedule below is part of the lockstep contract: every machine runs it in this order.
void CWorld::Tick(uint32_t target, uint32_t guard) {
    ViewTable& views = Views();
    while (m_tick < target) {
        if (guard != 0 && CurrentSession().m_speedMode != guard)
            return;
        ++m_tick;
        uint32_t slot = m_tick % kTicksPerDay;
        if (slot == 0) {
            UpdateDate();
            DailyKontorPass(m_tick % kTicksPerWeek == 0);
            g_StatHistory.DailySample();
            m_townInfo.DailyUpdate(m_tick);
        }
        if (slot < m_traderCount)
            m_traders[slot].DailyUpdate(static_cast<uint16_t>(slot));
        if (slot % 8 == 7) {
            uint32_t s = slot / 8;
            if (s < static_cast<uint32_t>(kTownCount))
                g_Towns[s].DailyUpdate(m_dayOfYear);
            else
                m_destinations[s - kTownCount].RefillDaily();
        }
        g_Fleet.Tick(m_tick);
        g_EventQueue.Dispatch(m_tick);
        views.harbourTraffic->Tick();
        views.seaBattles->Tick();
        for (CTownSiege& siege : g_TownSieges)
            siege.Tick();
    }
    CapTradersMoney();
    g_Letters.Validate();
}

// Money changes only through assignment and the trader's money operations, and those note a
// value above the cap, so the traders are walked only after such a note.
void CWorld::CapTradersMoney() {
    if (!m_moneyAboveCap)
        return;
    m_moneyAboveCap = false;
    for (uint16_t i = 0; i < m_traderCount; ++i)
        m_traders[i].CapMoney(kMaxMoney);
}

bool CWorld::ScheduleComputerFeast(uint16_t localPlayer, GameCommand& command) {
    if (m_tick <= m_feastDueTick)
        return false;
    uint8_t town = m_feastTown < kTownCount ? m_feastTown : 0;
    uint8_t host = static_cast<uint8_t>(localPlayer);
    uint32_t due = 0;
    if (g_EventQueue.FindTownFeast(town, &host, &due)) {
        m_feastDueTick = m_tick + static_cast<uint32_t>(13 + town) * kTicksPerDay;
        return false;
    }
    std::vector<uint16_t> list = ListRivalKontors(town, localPlayer);
    int n = list[0];
    bool anyComputer = false;
    for (int i = 0; i < n; ++i)
        if (!m_traders[list[1 + i]].IsHuman())
            anyComputer = true;
    // A host that is no trader counts as human: a computer giver must be found.
    uint16_t giver = host;
    while (giver >= m_traderCount || m_traders[giver].IsHuman()) {
        int k = g_SimRandom.Below(n);
        // No computer trader among the listed ones: nobody gives a feast this time.
        if (n == 0 || !anyComputer) {
            DrawFeastTown();
            return false;
        }
        giver = list[1 + k];
    }
    int32_t population = g_Towns[town].m_population > 0 ? g_Towns[town].m_population : 0;
    uint32_t ahead = static_cast<uint32_t>(population % 11 + 5);
    command = GameCommand(CMD_HOLD_CELEBRATION, giver, m_tick + ahead * 2 * kTicksPerDay, town, 0);
    DrawFeastTown();
    return true;
}

bool CWorld::PostExpeditionFeat(uint8_t trader, const char* firstText, const char* secondText) {
    if (m_expeditionFeatDone)
        return false;
    bool valid = trader < m_traderCount;
    if (valid) {
        Views().videoParchment->Open();
        Views().videoParchment->Announce(kExpeditionFeatFilm, trader, 0, firstText, secondText);
        m_traders[trader].AddExpeditionFame(trader);
    }
    m_expeditionFeatDone = 1;
    CMessage letter;
    letter.m_kind = kLetterExpeditionFeat;
    letter.m_subKind = valid ? m_traders[trader].m_homeTown : kNone8;
    letter.SetPayloadU16(0, trader);
    g_Letters.Post(CMessageList::kToChronicle, letter);
    return valid;
}
