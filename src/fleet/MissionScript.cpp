// The mission interpreter's loop and stop forms, the set-up of a new mission, and the checks of
// a statement before it runs.
#include "fleet/MissionScript.h"

#include <cstring>
#include <string>

#include "common/MessageSink.h"
#include "fleet/EventQueue.h"
#include "fleet/MissionList.h"
#include "fleet/MissionRun.h"

// Read anew at each step, so a changed limit applies even to a run in progress.
uint32_t g_missionStatementLimit = kMissionStatementLimit;

namespace {

MissionTrace g_missionTrace;

// Opcodes 0 and 253 to 255 are the stop forms, so "not 0 and below 253" is how the loops below
// recognize an action.
constexpr uint8_t kWaitUntil = 0;
constexpr uint8_t kSetRegister = 10;
constexpr uint8_t kWait = 253;
constexpr uint8_t kRepeat = 254;
constexpr uint8_t kEnd = 255;
// The set-up holds at most this many statements.
constexpr uint32_t kMostSetUpStatements = 255;

// Indexed by opcode, one character for each operand. "RRTT" makes a statement of seven bytes: the
// opcode, two registers and two 16-bit positions.
const char* const kSpecs1[57] = {
    "R",                                                                          // 0 wait until
    "RR",  "R",   "RRR",  "R",    "R",    "RR",   "RR",   "R",    "RR",  "RL",    // 1..10
    "RRR", "RRR", "RRR",  "RRR",  "R",    "RR",   "RR",   "RR",   "RR",  "RR",    // 11..20
    "RR",  "RR",  "RRTT", "RRTT", "RRTT", "RRTT", "RRTT", "RRTT", "T",   "RR",    // 21..30
    "RRR", "R",   "R",    "R",    "RR",   "R",    "RR",   "RRR",  "RRR", "RR",    // 31..40
    "RR",  "RRR", "RRRR", "RRR",  "RR",   "RRRR", "RRRR", "RRRR", "RR",  "BRRR",  // 41..50
    "RR",  "RR",  "R",    "RR",   "XX",   "RRR",                                  // 51..56
};
// Indexed by opcode minus 234. The entries for the stop forms must match the operand bytes that
// RunMissionScript reads directly.
const char* const kSpecs2[22] = {
    "R",  "RR",    "R",         "R",  "RRRRR", "R", "RR", "RRR",   "RR", "RR", "RRR",  // 234..244
    "RX", "RRRRB", "BRBRRRBBX", "RR", "RR_R",  "R", "RR", "BBBBR", "RT", "R",  "",     // 245..255
};

// Reads the mission, so it must be called before EndMission frees it. The position is an index
// into the statement table, not a file offset.
void Report(const LoadedMission& mission, uint32_t position, const char* why) {
    ReportMessage("mission " + std::to_string(mission.number) +
                  std::string(1, static_cast<char>(mission.letter)) + " at position " +
                  std::to_string(position) + ": " + why + "; the mission ends");
}

}  // namespace

// Handing back the old trace lets a caller put it back later.
MissionTrace SetMissionTrace(MissionTrace trace) {
    MissionTrace before = std::move(g_missionTrace);
    g_missionTrace = std::move(trace);
    return before;
}

// Opcodes 57 to 233 lie between the tables; their null becomes a fault in CheckMissionStatement.
const char* MissionOperandLayout(uint8_t opcode) {
    if (opcode <= 56)
        return kSpecs1[opcode];
    if (opcode >= 234)
        return kSpecs2[opcode - 234];
    return nullptr;
}

const char* CheckMissionStatement(const LoadedMission& mission, uint32_t at, uint32_t registerCount) {
    const std::vector<uint8_t>& image = mission.image;
    if (at >= mission.areaEnd)
        return "a statement lies outside the statement area";
    const char* layout = MissionOperandLayout(image[at]);
    if (!layout)
        return "an undefined opcode";
    // Opcode 50 lists its towns' registers behind its fixed operands.
    std::string operands = layout;
    // The count byte is read before the loop has checked its range, hence the extra test; if it
    // fails, the loop reports the overrun at the first operand. A count of 3 makes seven operands
    // and a statement of eight bytes.
    if (image[at] == 50 && at + 1 < mission.areaEnd)
        operands.append(image[at + 1], 'R');
    uint32_t n = 1;
    for (char kind : operands) {
        const uint32_t width = kind == 'T' ? 2 : kind == 'L' || kind == 'X' ? 4 : 1;
        // Tested before the operand is touched. With areaEnd 24, an "RRTT" statement at 20 passes
        // its two registers but fails at the first position, since 20 + 3 + 2 is 25.
        if (at + n + width > mission.areaEnd)
            return "a statement runs past the statement area";
        const uint8_t* p = &image[at + n];
        switch (kind) {
        case 'R':
            if (p[0] >= registerCount)
                return "a register beyond the mission's registers";
            break;
        case 'T':
            if (static_cast<uint32_t>(p[0] | p[1] << 8) >= mission.statementCount)
                return "a jump past the statement table";
            break;
        case 'X': {
            const uint32_t offset = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                    static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
            // The offset is tested first, so the length given to memchr cannot wrap. Finding the
            // zero byte lets the text be used as a C string; it may lie anywhere in the file.
            if (offset >= image.size() || !std::memchr(&image[offset], 0, image.size() - offset))
                return "a text outside the file or without its end";
            break;
        }
        // Literals and the unused byte may hold any value; only their width is checked.
        default: break;
        }
        n += width;
    }
    return nullptr;
}

void StartMission(CEventQueue& queue, uint32_t id, uint32_t now) {
    const LoadedMission* mission = g_MissionList.GetMission(id);
    if (!mission)
        return;
    // Values gather in this local copy and reach the queue only after a record has been obtained,
    // so a failed set-up leaves nothing there to undo.
    std::vector<uint32_t> registers(mission->registers, 0);
    // Usable only after CheckMissionStatement has passed, since neither the operand byte nor the
    // register number is tested here.
    auto reg = [&](uint32_t at) -> uint32_t& { return registers[mission->image[at + 1]]; };
    uint32_t position = 0;
    for (;; ++position) {
        const char* fault = nullptr;
        if (position >= kMostSetUpStatements)
            fault = "the set-up runs past 255 statements";
        else if (position >= mission->statementCount)
            fault = "the set-up runs past the statement table";
        // After a fault the offset and opcode are mere placeholders; the fault branch returns
        // before either is used.
        const uint32_t at = fault ? 0 : mission->StatementAt(position);
        const uint8_t opcode = fault ? 0 : mission->image[at];
        if (!fault && opcode != kSetRegister && opcode != kWaitUntil && opcode < kWait)
            fault = "a set-up statement other than a register set-up or a stop form";
        if (!fault)
            fault = CheckMissionStatement(*mission, at, mission->registers);
        if (fault) {
            Report(*mission, position, fault);
            g_MissionList.EndMission(id);
            return;
        }
        if (opcode == kSetRegister) {
            const uint8_t* p = &mission->image[at + 2];
            reg(at) = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                      static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
            continue;
        }
        uint32_t due = 0;
        if (opcode == kWaitUntil) {
            // With now at 1000, a start at 1255 gives 999 and is dropped without a report, while
            // 1256 gives 1000 and is kept.
            due = reg(at);
            // A start less than a day ahead (or past) drops the mission.
            if (due - 256u < now) {
                g_MissionList.EndMission(id);
                return;
            }
        } else if (opcode == kWait) {
            // Only the register is used here. The target position of opcode 253 is checked but
            // plays no part in the set-up, as the first run begins behind this statement.
            due = now + reg(at);
        } else {
            // 254 and 255 schedule nothing: such a mission never runs, and no record names it.
            g_MissionList.EndMission(id);
            return;
        }
        EventRecord* record = queue.Schedule(due);
        if (!record) {
            Report(*mission, position, "no event record could be had");
            g_MissionList.EndMission(id);
            return;
        }
        const uint16_t index = queue.IndexOf(record);
        record->m_type = EREIGNIS_MISSION;
        // Must precede the field writes, or it would wipe the id and position.
        std::memset(record->m_payload, 0, sizeof record->m_payload);
        record->SetU32(kMissionIdAt, id);
        record->SetU16(kMissionNumberAt, mission->number);
        // A stop form at position 4 makes the first run begin at 5.
        record->SetU16(kMissionPositionAt, static_cast<uint16_t>(position + 1));
        record->SetU8(kMissionLetterAt, mission->letter);
        queue.AllocateRegisters(index, mission->registers);
        if (std::vector<uint32_t>* block = queue.GetRegisters(index))
            *block = registers;
        return;
    }
}

namespace {

// Ends the running mission: its block is freed and its entry emptied, its registers freed.
uint32_t EndRunningMission(CEventQueue& queue, uint16_t index, uint32_t id) {
    // The mission is destroyed here, so callers must be done with its image and must have reported
    // any fault. The 0 returned is the handler's answer to free the record.
    g_MissionList.EndMission(id);
    queue.FreeRegisters(index);
    return 0;
}

// Whether another record of type 27 with the same mission number waits in the due list.
bool OtherCopyQueued(const CEventQueue& queue, uint16_t index, uint16_t number) {
    // The count includes the running record, so exactly one means it is alone. Letters are not
    // compared: missions with the same number but different letters count as copies.
    uint32_t copies = 0;
    for (uint16_t at : queue.Chain(queue.m_head)) {
        const EventRecord& r = queue.m_records[at];
        copies += r.m_type == EREIGNIS_MISSION && r.U16(kMissionNumberAt) == number;
    }
    return copies != 1 || queue.m_records[index].m_type != EREIGNIS_MISSION;
}

}  // namespace

// Resumes at the position saved in the record and executes statements until a stop form or a
// fault. Register values live in the queue's block and so last from one run to the next.
uint32_t RunMissionScript(CEventQueue& queue, uint16_t index, uint32_t now) {
    EventRecord* record = queue.GetRecord(index);
    if (!record)
        return 0;
    const uint32_t id = record->U32(kMissionIdAt);
    const LoadedMission* mission = g_MissionList.GetMission(id);
    if (!mission) {
        queue.FreeRegisters(index);
        return 0;
    }
    const std::vector<uint32_t>* block = queue.GetRegisters(index);
    // Taking the smaller of the two counts means that a register number passing the check is also
    // accepted by MissionRegister.
    const uint32_t registers = std::min<uint32_t>(record->U16(kMissionRegisterCountAt),
                                                  block ? static_cast<uint32_t>(block->size()) : 0);
    MissionRun run(queue, index, now, *mission, registers);
    run.m_position = record->U16(kMissionPositionAt);

    for (uint32_t steps = 0;; ++steps) {
        // The table holds at most 65535 entries, so position 65535 always faults before the 16-bit
        // counter could wrap to 0.
        const uint32_t position = run.m_position;
        const char* fault = nullptr;
        if (steps >= g_missionStatementLimit)
            fault = "the run passes the statement limit without a stop";
        else if (position >= mission->statementCount)
            fault = "the program position lies past the statement table";
        const uint32_t at = fault ? 0 : mission->StatementAt(position);
        if (!fault)
            fault = CheckMissionStatement(*mission, at, registers);
        const uint8_t opcode = fault ? 0 : mission->image[at];
        // Comes after the check and before execution, so stop forms are traced but faulty
        // statements are not.
        if (!fault && g_missionTrace)
            g_missionTrace(
                {mission->number, mission->letter, static_cast<uint16_t>(position), opcode, index, now});
        if (!fault && opcode != kWaitUntil && opcode < kWait) {
            // One run object serves all statements; a flag left over from an earlier jump would
            // keep the position from advancing.
            run.m_jumped = false;
            if (run.Execute(at)) {
                if (!run.m_jumped)
                    ++run.m_position;
                continue;
            }
            fault = run.Fault();
        }
        if (fault) {
            // Reported first, because ending the mission frees the number and letter that the
            // report prints.
            Report(*mission, position, fault);
            return EndRunningMission(queue, index, id);
        }

        // The stop forms; the record is taken again by index (actions may have moved the pool).
        record = queue.GetRecord(index);
        // The check above has verified the register, so the pointer is not null. Opcode 255 is
        // left out because it reads no register.
        const int32_t a = opcode == kEnd ? 0 : *MissionRegister(queue, index, mission->image[at + 1]);
        switch (opcode) {
        case kWaitUntil:
            if (static_cast<uint32_t>(a) - 256u < now)
                return EndRunningMission(queue, index, id);
            // The same record is reused: it gets a new due tick and resume position, and returning
            // 1 keeps it with its registers.
            record->m_due = static_cast<uint32_t>(a);
            record->SetU16(kMissionPositionAt, static_cast<uint16_t>(position + 1));
            return 1;
        case kWait:
            record->m_due = now + static_cast<uint32_t>(a);
            // Unlike opcode 0, this resumes at the statement's own target, already checked against
            // the table.
            record->SetU16(kMissionPositionAt,
                           static_cast<uint16_t>(mission->image[at + 2] | mission->image[at + 3] << 8));
            return 1;
        case kRepeat:
            if (OtherCopyQueued(queue, index, record->U16(kMissionNumberAt))) {
                // The other copy runs on with a block of its own; this one's is named by no record.
                g_MissionList.EndMission(id);
                queue.FreeRegisters(index);
                return 0;
            }
            // The register counts in units of 256 ticks, so 3 means 768 ticks from now. Position 0
            // is the first set-up statement, so the next run passes through the set-up again.
            record->m_due = now + static_cast<uint32_t>(a) * 256u;
            record->SetU16(kMissionPositionAt, 0);
            return 1;
        // Opcode 255 arrives here and ends the mission without a report.
        default: return EndRunningMission(queue, index, id);
        }
    }
}
