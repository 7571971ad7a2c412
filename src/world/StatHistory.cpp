#include "world/StatHistory.h"

CStatHistory g_StatHistory;

// Filled in with the history's samples and averages.
void CStatHistory::DailySample() {}

void CStatHistory::Clear() {}
