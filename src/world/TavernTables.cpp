/*
 * Tables read by position: informants refer to town groups by row, and groups to towns by name
 * index, so reordering one table means renumbering what points to it.
 */
#include "world/TavernTables.h"

// Each ordered pair of different groups occurs once: 5 x 4 = 20 rows.
const InformantRow g_Informants[kInformantCount] = {
    {4, 3, 12, 10}, {0, 1, 11, 11}, {0, 2, 18, 12}, {0, 3, 0, 13},  {0, 4, 7, 14},
    {1, 0, 20, 15}, {1, 2, 13, 16}, {1, 3, 4, 17},  {1, 4, 23, 18}, {2, 0, 12, 19},
    {2, 1, 30, 20}, {2, 3, 1, 21},  {2, 4, 2, 22},  {3, 0, 19, 23}, {3, 1, 12, 24},
    {3, 2, 29, 25}, {3, 4, 25, 26}, {4, 0, 5, 27},  {4, 1, 27, 28}, {4, 2, 31, 29},
};

// Each town index 0..19 stands in exactly one group.
const uint8_t g_TownGroups[kTownGroupCount][kTownGroupSize] = {
    {15, 14, 19, 20, 20, 20}, {12, 13, 10, 11, 8, 2}, {7, 16, 3, 0, 6, 20},
    {1, 5, 17, 20, 20, 20},   {4, 18, 9, 20, 20, 20},
};

// The other rows are the sword's times 0.8, 1.2 and 1.4: base 180 gives 144, 216 and 252.
const HandWeaponPrices g_HandWeaponPrices[kHandWeaponKinds] = {
    {{180, 80, 60}, {350, 250, 70}},   // sword
    {{144, 64, 48}, {280, 200, 56}},   // bow
    {{216, 96, 72}, {420, 300, 84}},   // crossbow
    {{252, 112, 84}, {490, 350, 98}},  // carbine
};

const char* const g_TownNames[kTownCount] = {
    "Lubeck", "Stetin",    "Bisbee",   "Hamburg", "Riga",  "Gdansk",    "Rostock",
    "Bremen", "Stockholm", "Novgorod", "Aalborg", "Malmo", "Bergen",    "Oslo",
    "Bruges", "London",    "Cologne",  "Thorn",   "Reval", "Edinburgh",
};
