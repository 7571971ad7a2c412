#pragma once
// The driver's --expeditions lines: the foreign destinations, what the single player knows of
// the exploration chart and its fog picture, and the expedition letters; and the chart's point
// table for a game folder without one.
#include <cstdint>
#include <string>

// Writes scripts/Expeditionen.dat below the folder: 100 points over the chart's eastern part,
// then 100 over the rest. False with a reason when it cannot be written.
bool WriteExplorationFixture(const std::string& folder, std::string* error);

// Lines starting with "expedition <when>": per destination its id, type, chart point,
// discoverer, stocks and holdings; the player's discovered points with the fog picture's byte
// at each; the player's expedition reports and the chronicle's discoveries; and the text of the
// player's newest report, line by line ("expedition report | ...").
void PrintExpeditions(const char* when, uint16_t trader);
