#pragma once
// The driver's --auctions lines: once a day the guild auctions planned and not yet begun, the
// auctions that began, the ships they sold and left unsold, the trials held and their
// convictions, the charges waiting; the run's totals at the end. The watch
// stands in for the guild window while it is installed.
#include <cstdint>
#include <map>

#include "common/Views.h"

class CourtAuctionWatch : public IGuildParchmentView {
public:
    void BeginAuction() override { ++m_held; }
    void AddAuctionBid(uint8_t highestBidder, uint16_t ship, uint32_t price) override;

    // Before it, a line per trial held: "trial day D  accused A  charge C  convicted|acquitted  fine F".
    // "auctions day D  planned P  held H  sold S  unsold U  trials T  convicted C  charges waiting W"
    void Day(uint32_t day);
    // "auctions run  held H  sold S  unsold U  trials T  convicted C  money M"
    void PrintRun() const;

private:
    struct Totals {
        uint32_t held = 0, sold = 0, unsold = 0, trials = 0, convicted = 0;
        uint64_t money = 0;
    };
    uint32_t m_held = 0, m_sold = 0, m_unsold = 0;
    uint64_t m_money = 0;
    // The charges awaiting their trial, by record index.
    struct Charge {
        uint32_t due = 0;
        uint8_t accused = 0;
        uint8_t charge = 0;
    };
    std::map<uint16_t, Charge> m_pending;
    Totals m_run;
};
