#pragma once
// The statistics history of the towns and traders, sampled once a game day.
class CStatHistory {
public:
    // Daily snapshot from the world tick's new-day step.
    void DailySample();
    // Empties the history (a new game, a load without a history of its own).
    void Clear();
};

extern CStatHistory g_StatHistory;
