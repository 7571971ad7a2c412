#pragma once
// The statistics history of the towns and traders, sampled once a game day.
#include <cstdint>

class CTraderHistory;

class CStatHistory {
public:
    // Daily snapshot from the world tick's new-day step.
    void DailySample();
    // Empties every sample and trader history (world reset, new game).
    void Clear();
    // Fills the rings from the new world's first day.
    void InitNewGame();
    // The trader's history node, made when it has none; null when none can be had.
    CTraderHistory* GetTraderHistory(uint16_t trader);
};

extern CStatHistory g_StatHistory;
