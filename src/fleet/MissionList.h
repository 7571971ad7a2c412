#pragma once
// The mission files of the running game. Mission records of the event queue name their loaded
// mission by a 32-bit id into this list; 0 is none.
#include <cstdint>

class CMissionList {
public:
    // The id of the mission with the number and letter, loaded when needed; 0 when its file is
    // missing. No mission file is read yet, so every mission is missing.
    uint32_t LoadMission(uint16_t number, uint8_t letter);
};

extern CMissionList g_MissionList;
