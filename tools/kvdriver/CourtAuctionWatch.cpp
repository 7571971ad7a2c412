/*
 * Counts guild auctions as they are reported through the view interface, and once a day reads the
 * event queue for planned auctions and court charges. Charges seen waiting are remembered by
 * record index, and a later day judges their outcome from what the same record holds then. Each
 * day's figures are printed, added to the run's and, where they are members, set back to zero.
 */
#include "CourtAuctionWatch.h"

#include <cstdio>

#include "fleet/EventQueue.h"
#include "world/World.h"

void CourtAuctionWatch::AddAuctionBid(uint8_t highestBidder, uint16_t /*ship*/, uint32_t price) {
    // Trader indices start after the towns, so only an index from kTownCount up to the trader
    // count is a buyer; any other value means the ship found none.
    if (highestBidder >= kTownCount && highestBidder < g_World.GetTraderCount()) {
        ++m_sold;
        m_money += price;
    } else {
        ++m_unsold;
    }
}

void CourtAuctionWatch::Day(uint32_t day) {
    const uint32_t now = g_World.GetTick();
    // A charge whose trial day has passed was tried: a debt at its place is a conviction.
    uint32_t trials = 0, convicted = 0;
    // Remembered charges are settled before the queue is scanned for new ones, so a charge is
    // never judged on the day it is first seen.
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        const EventRecord* r = g_EventQueue.GetRecord(it->first);
        const bool waiting =
            r && r->m_type == EREIGNIS_ANKLAGE && r->U8(kAccusationStageAt) == kAccusationAnnounced;
        // A charge stays pending only while its day lies ahead and its record is still an
        // announced accusation; a reused or vanished record counts as tried.
        if (it->second.due > now && waiting) {
            ++it;
            continue;
        }
        ++trials;
        // A loan record at the same index must also name the accused as borrower, or an unrelated
        // loan would pass for a conviction.
        const bool guilty =
            r && r->m_type == EREIGNIS_KREDITE && r->U8(kLoanBorrowerAt) == it->second.accused;
        convicted += guilty ? 1 : 0;
        std::printf("trial day %u  accused %u  charge %u  %s  fine %u\n", day, it->second.accused,
                    it->second.charge, guilty ? "convicted" : "acquitted",
                    guilty ? r->U16(kLoanToRepayAt) : 0u);
        it = m_pending.erase(it);
    }
    uint32_t charges = 0, planned = 0;
    for (uint16_t i : g_EventQueue.Chain(g_EventQueue.m_head)) {
        const EventRecord& r = g_EventQueue.m_records[i];
        planned += r.m_type == EREIGNIS_VERSTEIGERUNG && r.U8(kAuctionStateAt) == AUCTION_GUILD_SHIP ? 1 : 0;
        if (r.m_type != EREIGNIS_ANKLAGE)
            continue;
        ++charges;
        // Storing again each day refreshes the due time of a charge already known.
        if (r.U8(kAccusationStageAt) == kAccusationAnnounced)
            m_pending[i] = Charge{r.m_due, r.U8(kAccusedAt), r.U8(kChargeAt)};
    }
    std::printf("auctions day %u  planned %u  held %u  sold %u  unsold %u  trials %u  convicted %u  charges "
                "waiting %u\n",
                day, planned, m_held, m_sold, m_unsold, trials, convicted, charges);
    m_run.held += m_held;
    m_run.sold += m_sold;
    m_run.unsold += m_unsold;
    m_run.money += m_money;
    m_run.trials += trials;
    m_run.convicted += convicted;
    m_held = m_sold = m_unsold = 0;
    m_money = 0;
}

void CourtAuctionWatch::PrintRun() const {
    std::printf("auctions run  held %u  sold %u  unsold %u  trials %u  convicted %u  money %llu\n",
                m_run.held, m_run.sold, m_run.unsold, m_run.trials, m_run.convicted,
                static_cast<unsigned long long>(m_run.money));
}
