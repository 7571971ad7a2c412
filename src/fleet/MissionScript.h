#pragma once
// The mission interpreter: runs a mission's statements when its event record falls due, until a
// stop form puts the mission to sleep or ends it. Mission files are outside input: every operand
// is checked before use, and a failed check (or an opcode without meaning, or a run longer than
// the statement limit) ends the mission with one report naming its number and position.
//
// Register arithmetic is defined for every value: sums, differences and products wrap in two's
// complement; a quotient goes toward zero, a divisor of 0 gives 0 and INT32_MIN / -1 gives
// INT32_MIN; remainders by 0 (opcodes 9, 35, 36) give 0; a human trader asked of a game without
// one (opcode 4) and a usable ship asked of a trader without one (opcode 54) give -1.
#include <cstdint>
#include <functional>

class CEventQueue;

// Tables the statements index.
extern const uint8_t TownOrder[20];
extern const uint8_t MissionGoodAmounts[20];
extern const char* const MissionTavernNames[20];

// Runs the set-up of the loaded mission of that id (registers := literals, then its stop form)
// and schedules its first run; a mission whose set-up fails the checks or whose start has passed
// is dropped (its entry emptied).
void StartMission(CEventQueue& queue, uint32_t id, uint32_t now);

// The handler of mission records: keep (1) or free (0).
uint32_t RunMissionScript(CEventQueue& queue, uint16_t index, uint32_t now);

// The most statements one run executes; past it the mission ends (a program that jumps in a
// loop without a stop form would never return).
constexpr uint32_t kMissionStatementLimit = 100000;
extern uint32_t g_missionStatementLimit;

// Each statement a mission runs, before it runs (the driver prints them).
struct MissionStep {
    uint16_t number;
    uint8_t letter;
    uint16_t position;
    uint8_t opcode;
    uint16_t record;
    uint32_t tick;
};
using MissionTrace = std::function<void(const MissionStep&)>;
// Installs a trace and returns the one it replaces; an empty one traces nothing.
MissionTrace SetMissionTrace(MissionTrace trace);
