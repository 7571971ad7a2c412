#pragma once
// The statistics history of the towns and traders, sampled once a game day.
class CStatHistory {
public:
    // Daily snapshot from the world tick's new-day step.
    void DailySample();
};

extern CStatHistory g_StatHistory;
