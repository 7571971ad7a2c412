#pragma once
// The names of the 20 towns in town order: the one table every text that names a town reads.
#include "common/Indexes.h"

extern const char* const g_TownNames[kTownCount];

// The town's name; an empty text for an index that is no town.
inline const char* GetTownName(int town) { return town >= 0 && town < kTownCount ? g_TownNames[town] : ""; }
