/*
 * Defines the table that turns a town index into its name: 0 gives Lubeck.
 */
#include "world/TownNames.h"

const char* const g_TownNames[kTownCount] = {
    "Lubeck", "Stetin",    "Bisbee",   "Hamburg", "Riga",  "Gdansk",    "Rostock",
    "Bremen", "Stockholm", "Novgorod", "Aalborg", "Malmo", "Bergen",    "Oslo",
    "Bruges", "London",    "Cologne",  "Thorn",   "Reval", "Edinburgh",
};
