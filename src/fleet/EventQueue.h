#pragma once
// The timed events of the world, sorted by due tick.
#include <cstdint>

class CEventQueue {
public:
    // Runs every event that is due at the tick.
    void Dispatch(uint32_t tick);
    // True when a town feast of the town is waiting; only then are host and due written.
    bool FindTownFeast(uint8_t town, uint8_t* host, uint32_t* due) const;
    // Over the running loans: net = lent minus borrowed by the trader, debt = borrowed.
    void SumLoansOfTrader(uint16_t trader, int32_t* net, int32_t* debt) const;
};

extern CEventQueue g_EventQueue;
