#pragma once
// The driver's view of the shipyards: ships ordered (new on the stocks), built (launched into
// the port list) and repaired (back from a repair list, extensions included), counted from a
// scan of the towns' shipyard lists after each day, per month and over the run.
#include <cstdint>
#include <set>

class ShipyardWatch {
public:
    // Takes the lists as they stand before the run.
    void Start();
    // Counts the day's changes.
    void Day();
    // The month's line ("shipyards MONTH YEAR  ordered N built N repaired N"), then the month's
    // counts start again.
    void PrintMonth(const char* month, uint32_t year);
    // The run's totals.
    void PrintRun() const;

private:
    struct Counts {
        uint32_t ordered = 0, built = 0, repaired = 0;
    };
    static std::set<uint16_t> OnStocks();
    static std::set<uint16_t> InRepair();
    std::set<uint16_t> m_building, m_repairing;
    Counts m_month, m_run;
};
