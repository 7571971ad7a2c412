#pragma once
// One run of a mission record: the statement being executed and checked access to its
// operands. The run's files share it: the loop and stop forms, the actions, the mission letter.
#include <cstdint>
#include <string>
#include <vector>

#include "fleet/MissionList.h"

class CEventQueue;
class CTrader;
class CShip;
class CTown;
class CKontor;

// The trader's trading office in the town, without founding one; null for any index out of range.
CKontor* FindKontorOf(int32_t trader, int32_t town);

// What an opcode's operand bytes are, from byte 1: R register, B literal byte, T 16-bit program
// position, L 32-bit literal, X 32-bit text offset, _ unused byte. Null: no such opcode.
const char* MissionOperandLayout(uint8_t opcode);

// Checks the statement at the file offset: its operand bytes inside the statement area, its
// registers below the count, its targets below the table's length and its texts inside the
// file with their terminator. Null when sound, else the fault.
const char* CheckMissionStatement(const LoadedMission& mission, uint32_t at, uint32_t registerCount);

class MissionRun {
public:
    MissionRun(CEventQueue& queue, uint16_t index, uint32_t now, const LoadedMission& mission,
               uint32_t registers)
        : m_queue(queue), m_index(index), m_now(now), m_mission(mission), m_registerCount(registers) {}

    // Executes the action at the statement (checked); false when the mission must end (the
    // fault is set). A jump sets m_jumped and m_position.
    bool Execute(uint32_t at);

    // The fault that ends the mission, the first one kept.
    void Fail(const char* why) {
        if (!m_fault)
            m_fault = why;
    }
    const char* Fault() const { return m_fault; }

    uint16_t m_position = 0;
    bool m_jumped = false;

    // The letter's text built by opcode 247 (kept for the tests through the letter store).
    static constexpr uint32_t kLetterTextSize = 4096;

private:
    uint8_t B(int n) const { return m_mission.image[m_at + static_cast<uint32_t>(n)]; }
    uint16_t T(int n) const { return static_cast<uint16_t>(B(n) | B(n + 1) << 8); }
    uint32_t L(int n) const {
        return static_cast<uint32_t>(B(n)) | static_cast<uint32_t>(B(n + 1)) << 8 |
               static_cast<uint32_t>(B(n + 2)) << 16 | static_cast<uint32_t>(B(n + 3)) << 24;
    }
    // The zero-terminated text at a checked offset.
    const char* X(int n) const { return reinterpret_cast<const char*>(m_mission.image.data() + L(n)); }
    // Register access by operand byte, or by register number (checked against the count).
    int32_t& R(int n) { return Reg(B(n)); }
    int32_t& Reg(uint32_t r);

    // Checked pool access; null (with the fault set) when out of range.
    CTrader* Trader(int32_t value);
    CTown* Town(int32_t value);
    bool Good(int32_t value);

    void MissionLetter();

    CEventQueue& m_queue;
    uint16_t m_index;
    uint32_t m_now;
    const LoadedMission& m_mission;
    uint32_t m_registerCount;
    uint32_t m_at = 0;
    const char* m_fault = nullptr;
    int32_t m_scratch = 0;
};
