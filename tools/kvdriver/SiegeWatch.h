#pragma once
// The driver's siege lines: after each game day one line per town whose siege ran that day,
// "siege day D  town T  phase P  attackers S A C M K  defenders S A C M towers W  gate G"
// (the phase march, battle, occupation, withdrawal or idle; units whole; gate open or shut),
// and the day it ends, one line with phase idle.
#include <cstdint>

class SiegeWatch {
public:
    void Day(uint32_t day);

private:
    bool m_running[20] = {};
};
