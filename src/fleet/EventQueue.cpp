#include "fleet/EventQueue.h"

CEventQueue g_EventQueue;

// Filled in with the queue and its dispatcher.
void CEventQueue::Dispatch(uint32_t /*tick*/) {}
bool CEventQueue::FindTownFeast(uint8_t /*town*/, uint8_t* /*host*/, uint32_t* /*due*/) const { return false; }
