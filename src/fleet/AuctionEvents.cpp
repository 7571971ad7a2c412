// What the auction commands reach of the ship auctions: a computer trader's follow-up bid
// record, and entering a ship (the auctions themselves come with their own handler).
#include "fleet/EventQueue.h"

uint16_t CEventQueue::FindAuctionBid(uint8_t bidder, uint8_t town, uint16_t ship, uint32_t* limit) const {
    for (uint16_t i : Chain(m_head)) {
        const EventRecord& r = m_records[i];
        if (r.m_type == EREIGNIS_CT_AUCTION_BID && r.U8(kFollowBidderAt) == bidder &&
            r.U8(kFollowTownAt) == town && r.U16(kFollowShipAt) == ship) {
            *limit = r.U32(kFollowLimitAt);
            return i;
        }
    }
    *limit = 0;
    return kNone16;
}

uint32_t CEventQueue::StartShipAuction(uint32_t /*ship*/) { return kNone16; }
