#include "fleet/EventQueue.h"

CEventQueue g_EventQueue;

// Filled in with the queue and its dispatcher.
void CEventQueue::Dispatch(uint32_t /*tick*/) {}
bool CEventQueue::FindTownFeast(uint8_t /*town*/, uint8_t* /*host*/, uint32_t* /*due*/) const { return false; }
// No loan records exist until the queue does.
void CEventQueue::SumLoansOfTrader(uint16_t /*trader*/, int32_t* net, int32_t* debt) const {
    *net = 0;
    *debt = 0;
}
