#pragma once
// The driver's view of the statistics history. The daily sample closes the towns' ship
// counters and the traders' period accounts, so the driver's running counts of ships docked
// and escort fees add what each day's sample took to what has come in since. At the end one
// line per average: the newest weekly and monthly town snapshots.
#include <cstdint>

class StatsWatch {
public:
    // After each game day (each day brings one sample): adds what the sample took.
    void Day();
    // Ships docked so far (16-bit, as the towns' counters) and escort fees received so far.
    uint16_t ArrivalsSoFar() const;
    int64_t EscortFeesSoFar() const;
    // "statistics  days D weeks W months M years Y  trader histories H", then
    // "statistics week|month  population P  stock S  docked N  demand Q  production R".
    static void PrintSummary();

private:
    uint16_t m_arrivals = 0;
    int64_t m_fees = 0;
};
