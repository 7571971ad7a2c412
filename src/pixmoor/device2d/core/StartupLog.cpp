/*
 * Keeps the log in a function-local static, built at first use, so static initialisers elsewhere
 * can log too.
 */
#include "pixmoor/device2d/core/StartupLog.h"

namespace {
std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}
}  // namespace

void ClearStartupLog() { Log().clear(); }
void LogStartupStep(const char* step) { Log().emplace_back(step); }
const std::vector<std::string>& GetStartupLog() { return Log(); }
