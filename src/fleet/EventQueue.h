#pragma once
// The timed events of the world, sorted by due tick.
#include <cstdint>

class CEventQueue {
public:
    // Runs every event that is due at the tick.
    void Dispatch(uint32_t tick);
    // True when a town feast of the town is waiting; only then are host and due written.
    bool FindTownFeast(uint8_t town, uint8_t* host, uint32_t* due) const;
};

extern CEventQueue g_EventQueue;
