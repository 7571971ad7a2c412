#pragma once
// A check of the fleet's lists against each other, for loaders and tests: every list ends
// within its pool, no entry lies in two lists that exclude each other, free lists hold only
// free entries, every live ship of a trader is in that trader's list, and the sea chain is
// linked both ways in ascending x.
#include <string>

class CFleet;

// True when the lists of the fleet (with the traders' and towns' heads) are sound; otherwise
// false and error names the first fault found. A loader checks a fleet it has just read
// before it takes it over.
bool CheckFleetLists(const CFleet& fleet, std::string* error = nullptr);
// The same for g_Fleet.
bool CheckFleetLists(std::string* error = nullptr);
