#pragma once
// A ship's captain (20 bytes): in the captain pool, serving on a ship, in a tavern list or
// serving as an office administrator.
#include <cstdint>

#include "common/Indexes.h"

struct CCaptain {
    uint16_t m_link = kNone16;  // free list or tavern list; 0xFFFF while serving on a ship
    uint8_t m_firstName = 0;
    uint8_t m_familyName = 0;
    uint32_t m_birthTick = 0;
    int32_t m_wage = 0;
    uint8_t m_tavern = 0;
    uint8_t m_skills[3] = {};  // summing to at most 600
    uint16_t m_word = 0;
    uint8_t m_flag = 0;
    uint8_t m_reservedFor = kNone8;  // player the captain is reserved for
};
