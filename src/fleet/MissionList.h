#pragma once
// The mission files of the running game. Each loaded file is kept whole, with the offset of its
// statement table (the block holds no pointer). Mission records of the event queue name their
// loaded mission by a 32-bit id into this list (entry + 1); 0 is none. An entry is emptied when
// no record can run it any more (its mission ended, or its record was freed); the list is not
// compacted, so ids stay valid.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ByteWriter;
class CEventQueue;

// Payload of a mission record beyond EventQueue.h's: the program position.
constexpr int kMissionPositionAt = 20;

struct LoadedMission {
    uint16_t number = 0;
    uint8_t letter = 0;
    uint16_t registers = 0;       // r
    uint32_t areaEnd = 0;         // 4 + 4n: the end of the statement area
    uint32_t statementCount = 0;  // entries of the statement table
    std::vector<uint8_t> image;   // the whole file

    // The file offset of statement k (k below the count).
    uint32_t StatementAt(uint32_t k) const;
};

class CMissionList {
public:
    CMissionList() = default;
    virtual ~CMissionList() = default;
    CMissionList(const CMissionList&) = delete;
    CMissionList& operator=(const CMissionList&) = delete;

    // Loads every mission file of the kind of game being started, runs each set-up and
    // schedules each mission's first run. The list is emptied first.
    void ScanFiles();
    // The id of the mission with the number and letter, read anew from its file and appended;
    // 0 when the file is missing or fails the checks.
    uint32_t LoadMission(uint16_t number, uint8_t letter);
    // Frees every loaded mission.
    void Clear();

    // The mission of an id; null for 0, an unknown id or an ended mission.
    const LoadedMission* GetMission(uint32_t id) const;
    // Frees the mission of the id and empties its entry.
    void EndMission(uint32_t id);
    uint32_t GetCount() const { return static_cast<uint32_t>(m_missions.size()); }
    // The digest's view: number, letter and file of each loaded mission, sorted, so a
    // loaded game (which reads its missions in record order) hashes as the game that saved it.
    void HashInto(ByteWriter& out) const;

    // Checks a file image as the loader does: at least 4 + 4n bytes, every table entry inside
    // the statement area. The mission, or null with the reason.
    static std::unique_ptr<LoadedMission> CheckImage(std::vector<uint8_t> image, std::string* why);

    // Where the files come from: the data container (or the game folder's plain files), or,
    // when set, the "missions" folder of that folder (the driver's fixture, tests).
    static void SetSourceFolder(std::string folder);
    static const std::string& SourceFolder();

    std::vector<std::unique_ptr<LoadedMission>> m_missions;

private:
    // Appends a checked mission; its id.
    uint32_t Keep(std::unique_ptr<LoadedMission> mission);
};

extern CMissionList g_MissionList;

// The register of a mission record (an event index of type 27); null when the record is no
// mission record or the register is not below its count.
int32_t* MissionRegister(CEventQueue& queue, uint16_t eventIndex, uint32_t reg);
