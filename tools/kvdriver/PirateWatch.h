#pragma once
// The driver's pirate lines (--pirate-lines): after each game day the watch checks the fleet's
// lists (CheckFleetLists) and notes the pirate convoys at sea; every chase the pirates decide on
// is counted once per leader and target. At the start of a month it prints
//   "pirates <month> <year>  at sea A most M  waiting W  band ships S  chases C  attacks tried K
//    fleet checks failed F"
// for the month just ended, and after the run
//   "pirates in the run  chases C  attacks tried K  most at sea M  most waiting W
//    fleet checks failed F" (the most waiting at home after any day).
// A day whose check fails prints "pirates fleet check day D  <fault>" at once. The lines are
// the same on every machine of a network game and for equal seeds.
#include <cstdint>
#include <vector>

class PirateWatch {
public:
    // Installs the chase count; the destructor removes it.
    PirateWatch();
    ~PirateWatch();
    PirateWatch(const PirateWatch&) = delete;
    PirateWatch& operator=(const PirateWatch&) = delete;

    // After each game day (1-based day of the run); prints the month's line on the first day
    // of a month.
    void Day(uint32_t day);
    void PrintRun() const;

private:
    void OnChase(uint16_t leader, uint16_t target, bool attack);

    std::vector<uint16_t> m_lastTarget;  // by leader: the target of its last chase
    uint32_t m_chases = 0, m_attacks = 0, m_mostAtSea = 0, m_failed = 0;
    uint32_t m_runChases = 0, m_runAttacks = 0, m_runMostAtSea = 0, m_runMostWaiting = 0, m_runFailed = 0;
};

// The pirate convoys at sea (in the convoy list) and those waiting at their bands' homes.
uint32_t PirateConvoysAtSea();
uint32_t PirateConvoysWaiting();
