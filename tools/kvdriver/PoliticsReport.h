#pragma once
// The driver's --politics lines: every mayor election with each candidate's votes, every
// alderman election's result, and each day's changes of the council seats.
#include <cstdint>

// Hooks the report into the event table's mayor and alderman elections; the day number the
// lines carry is read from runDay. RemovePoliticsReport puts the game's handlers back.
void InstallPoliticsReport(const uint32_t* runDay);
void RemovePoliticsReport();
// One line per town whose council seats changed since the last call.
void PrintCouncilSeatChanges(uint32_t day);
