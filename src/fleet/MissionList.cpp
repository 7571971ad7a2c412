/*
 * Turns mission files into checked images held in memory and hands out ids for them. A load runs
 * in a fixed order: read the whole file, let CheckImage test the statement table, then let Keep
 * append the mission and give its id. ScanFiles does this for the listed files that suit the game
 * type and then starts them, while LoadMission takes a single file and leaves starting to its
 * caller. Both read through one helper that chooses between the archive and a source folder.
 * Ending a mission empties its slot without moving the others.
 */
#include "fleet/MissionList.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "common/ByteIO.h"
#include "common/GameSettings.h"
#include "common/MessageSink.h"
#include "common/Views.h"
#include "files/ArchiveFile.h"
#include "files/ArchiveFileFind.h"
#include "fleet/EventQueue.h"
#include "fleet/MissionScript.h"
#include "world/World.h"

CMissionList g_MissionList;

namespace {

// A function-local static is built on first use, so the folder can be set even while other globals
// are being constructed.
std::string& SourceFolderName() {
    static std::string folder;
    return folder;
}

// Little-endian and read byte by byte, so the offset needs no alignment: 0C 01 00 00 gives 268.
// The caller must ensure that four bytes exist at the offset.
uint32_t ReadU32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// The mission files' names in name order ("missions\..." as the finder gives them).
std::vector<std::string> ListMissionFiles() {
    std::vector<std::string> names;
    const std::string& folder = SourceFolderName();
    if (folder.empty()) {
        CArchiveFileFind find;
        if (find.FindFile("missions\\*.kvm"))
            while (true) {
                // The result tells whether another file follows the one just reached, so the name
                // is taken before the test; testing first would lose the last file.
                const bool more = find.FindNextFile();
                names.push_back(find.GetFilePath());
                if (!more)
                    break;
            }
        return names;
    }
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::path(folder) / "missions";
    // With the error code overloads a missing or unreadable folder ends the loop instead of
    // throwing, and the names found so far are returned.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        const std::string name = it->path().filename().string();
        if (MatchFileMask("*.kvm", name.c_str()))
            names.push_back("missions\\" + name);
    }
    // Directory order is unspecified; sorting fixes the order in which missions are loaded, and
    // with it their ids.
    std::sort(names.begin(), names.end());
    return names;
}

// The whole file, or nothing when it cannot be opened or read or is empty.
std::optional<std::vector<uint8_t>> ReadMissionFile(const std::string& name) {
    std::vector<uint8_t> bytes;
    const std::string& folder = SourceFolderName();
    if (folder.empty()) {
        CArchiveFile file;
        if (!file.Open(name.c_str()))
            return std::nullopt;
        const uint32_t length = file.GetLength();
        bytes.resize(length);
        const bool whole = length != 0 && file.Read(bytes.data(), length) == length;
        // Closed before the result is tested, so a short read does not leave the file open.
        file.Close();
        if (!whole)
            return std::nullopt;
        return bytes;
    }
    std::string relative = name;
    // Names carry backslashes from either source, and outside Windows a backslash is an ordinary
    // character in a path.
    std::replace(relative.begin(), relative.end(), '\\', '/');
    std::ifstream in(std::filesystem::path(folder) / relative, std::ios::binary);
    if (!in)
        return std::nullopt;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (bytes.empty())
        return std::nullopt;
    return bytes;
}

// Whether a file of the letter belongs to the kind of game (the campaign's title test apart).
bool LetterAccepted(uint8_t gameType, uint8_t letter) {
    // Files with 'a' serve both the multiplayer types and single player. A game type not listed
    // accepts every letter, even the 0 of a title without one.
    switch (gameType) {
    case GameSettings::kHotSeat:
    case GameSettings::kLanHost:
    case GameSettings::kLanClient: return letter == 'a' || letter == 'm';
    case GameSettings::kSinglePlayer: return letter == 'a' || letter == 's';
    case GameSettings::kMission: return letter == 't';
    case GameSettings::kCampaign: return letter == 'k';
    default: return true;
    }
}

// The campaign position: campaign and mission number with two digits each ("0103").
std::string CampaignPosition() {
    const int c = Views().missionScreen->CampaignNumber();
    const int m = Views().missionScreen->MissionNumber();
    char text[32];
    std::snprintf(text, sizeof text, "%s%i%s%i", c < 10 ? "0" : "", c, m < 10 ? "0" : "", m);
    return text;
}

}  // namespace

// With areaEnd 24, statement 2 is read from bytes 32 to 35. The index is not tested here.
uint32_t LoadedMission::StatementAt(uint32_t k) const {
    return ReadU32(image, areaEnd + 4 * static_cast<size_t>(k));
}

void CMissionList::SetSourceFolder(std::string folder) { SourceFolderName() = std::move(folder); }
const std::string& CMissionList::SourceFolder() { return SourceFolderName(); }

std::unique_ptr<LoadedMission> CMissionList::CheckImage(std::vector<uint8_t> image, std::string* why) {
    auto fail = [why](const char* reason) -> std::unique_ptr<LoadedMission> {
        if (why)
            *why = reason;
        return nullptr;
    };
    if (image.size() < 4)
        return fail("shorter than its header");
    // The header is two 16-bit values, the count of 4-byte units and the register count. Five
    // units put areaEnd at 24; the largest count gives 262144, so the sum cannot overflow.
    const uint32_t units = static_cast<uint32_t>(image[0] | image[1] << 8);
    const uint32_t areaEnd = 4 + 4 * units;
    if (image.size() < areaEnd)
        return fail("shorter than its statement area");
    auto mission = std::make_unique<LoadedMission>();
    mission->registers = static_cast<uint16_t>(image[2] | image[3] << 8);
    mission->areaEnd = areaEnd;
    // The table runs to the end of the file; a piece shorter than an entry is not one.
    mission->statementCount = static_cast<uint32_t>(std::min<size_t>((image.size() - areaEnd) / 4, 0xFFFF));
    // A 35-byte file with areaEnd 24 has two entries, and its last three bytes are ignored. An
    // empty table passes here but makes StartMission fail at position 0.
    for (uint32_t k = 0; k < mission->statementCount; ++k) {
        const uint32_t at = ReadU32(image, areaEnd + 4 * static_cast<size_t>(k));
        // Below 4 lies the header and from areaEnd on the table itself. Later code indexes the
        // image with these offsets and relies on this test.
        if (at < 4 || at >= areaEnd)
            return fail("a statement table entry lies outside the statement area");
    }
    mission->image = std::move(image);
    return mission;
}

// The id is the size after appending, so the first mission gets 1.
uint32_t CMissionList::Keep(std::unique_ptr<LoadedMission> mission) {
    m_missions.push_back(std::move(mission));
    return static_cast<uint32_t>(m_missions.size());
}

// The pointer survives later appends, because the vector moves only the owning pointers, but not
// EndMission or Clear.
const LoadedMission* CMissionList::GetMission(uint32_t id) const {
    return id != 0 && id <= m_missions.size() ? m_missions[id - 1].get() : nullptr;
}

void CMissionList::EndMission(uint32_t id) {
    if (id != 0 && id <= m_missions.size())
        m_missions[id - 1].reset();
}

void CMissionList::HashInto(ByteWriter& out) const {
    std::vector<const LoadedMission*> live;
    for (const std::unique_ptr<LoadedMission>& m : m_missions)
        if (m)
            live.push_back(m.get());
    // Comparing contents rather than addresses makes the order repeatable. Missions equal in all
    // three keys write the same bytes, so their mutual order does not matter.
    std::sort(live.begin(), live.end(), [](const LoadedMission* a, const LoadedMission* b) {
        return a->number != b->number   ? a->number < b->number
               : a->letter != b->letter ? a->letter < b->letter
                                        : a->image < b->image;
    });
    out.U32(static_cast<uint32_t>(live.size()));
    for (const LoadedMission* m : live) {
        out.U16(m->number);
        out.U8(m->letter);
        out.U32(static_cast<uint32_t>(m->image.size()));
        out.Bytes(m->image.data(), m->image.size());
    }
}

// Numbering starts again at 1 afterwards, so an id kept from before may name a different mission.
void CMissionList::Clear() {
    m_missions.clear();
    m_missions.shrink_to_fit();
}

// Number 103 with letter 'a' reads "missions\000103_a.kvm". An unreadable file gives 0 silently, a
// malformed one is also reported. Loading the same pair twice makes two entries with separate ids.
uint32_t CMissionList::LoadMission(uint16_t number, uint8_t letter) {
    char name[32];
    std::snprintf(name, sizeof name, "missions\\%06u_%c.kvm", static_cast<unsigned>(number), letter);
    std::optional<std::vector<uint8_t>> bytes = ReadMissionFile(name);
    if (!bytes)
        return 0;
    std::string why;
    std::unique_ptr<LoadedMission> mission = CheckImage(std::move(*bytes), &why);
    if (!mission) {
        ReportMessage(std::string("mission file ") + name + ": " + why + "; not loaded");
        return 0;
    }
    mission->number = number;
    mission->letter = letter;
    return Keep(std::move(mission));
}

void CMissionList::ScanFiles() {
    Clear();
    const uint8_t gameType = g_GameSettings.m_gameType;
    const std::string position = gameType == GameSettings::kCampaign ? CampaignPosition() : std::string();

    std::vector<uint32_t> kept;
    for (const std::string& name : ListMissionFiles()) {
        const std::string title = FileTitleOf(name);
        const size_t cut = title.find('_');
        // For the title "000103_a" the cut is at 6 and the number is 103. Without an underscore
        // the whole title is parsed and the letter becomes 0.
        const uint16_t number = static_cast<uint16_t>(std::atoi(title.substr(0, cut).c_str()));
        const uint8_t letter =
            cut != std::string::npos && cut + 1 < title.size()
                ? static_cast<uint8_t>(std::tolower(static_cast<unsigned char>(title[cut + 1])))
                : 0;
        if (!LetterAccepted(gameType, letter))
            continue;
        // Only the first four characters count: position "0103" admits "010302_k" but not
        // "010402_k".
        if (gameType == GameSettings::kCampaign && title.compare(0, 4, position, 0, 4) != 0)
            continue;
        std::optional<std::vector<uint8_t>> bytes = ReadMissionFile(name);
        if (!bytes)
            continue;
        std::string why;
        std::unique_ptr<LoadedMission> mission = CheckImage(std::move(*bytes), &why);
        if (!mission) {
            ReportMessage("mission file " + name + ": " + why + "; skipped");
            continue;
        }
        mission->number = number;
        mission->letter = letter;
        kept.push_back(Keep(std::move(mission)));
    }

    // Missions start in file order once all are loaded. StartMission may empty an entry, which
    // leaves the remaining ids valid.
    for (uint32_t id : kept)
        StartMission(g_EventQueue, id, g_World.GetTick());
}

// The type is tested before the payload is read as a register count. The pointer leads into the
// queue's block, so it must not be kept once that block is freed or resized.
int32_t* MissionRegister(CEventQueue& queue, uint16_t eventIndex, uint32_t reg) {
    const EventRecord* record = queue.GetRecord(eventIndex);
    if (!record || record->m_type != EREIGNIS_MISSION || reg >= record->U16(kMissionRegisterCountAt))
        return nullptr;
    std::vector<uint32_t>* block = queue.GetRegisters(eventIndex);
    if (!block || reg >= block->size())
        return nullptr;
    return reinterpret_cast<int32_t*>(&(*block)[reg]);
}
