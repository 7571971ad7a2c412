#include "world/StatHistory.h"

CStatHistory g_StatHistory;

// Filled in with the history's samples and averages.
void CStatHistory::DailySample() {}

void CStatHistory::Clear() {}

void CStatHistory::InitNewGame() {}

CTraderHistory* CStatHistory::GetTraderHistory(uint16_t) { return nullptr; }
