#include "world/TradeRoutePool.h"

CTradeRoutePool g_TradeRoutePool;

uint16_t CTradeRoutePool::AllocateStop() { return kNone16; }

void CTradeRoutePool::FreeRoute(uint16_t, bool) {}

void CTradeRoutePool::RemoveStop(uint16_t) {}

bool CTradeRoutePool::StopHasWork(uint16_t) { return false; }

void CTradeRoutePool::TradeAtStop(uint16_t, CKontor*) {}

void CTradeRoutePool::Clear() {}
