#pragma once
// A record of the steps the library's start-up and shutdown ran, in order, so the order
// can be checked without a debugger. Cleared at the start of each start-up.
#include <string>
#include <vector>

void ClearStartupLog();
void LogStartupStep(const char* step);
const std::vector<std::string>& GetStartupLog();
