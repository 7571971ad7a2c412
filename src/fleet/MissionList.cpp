#include "fleet/MissionList.h"

CMissionList g_MissionList;

uint32_t CMissionList::LoadMission(uint16_t /*number*/, uint8_t /*letter*/) { return 0; }
