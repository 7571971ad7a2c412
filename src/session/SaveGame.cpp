// Saved games: the save command writes the packed world image (".kvg") and the packed
// statistics history (".kvh") into the folder of the kind of game; a load reads both back
// from the data container or the game folder; the load screen reads the settings record.
//
// The save name arrives in a command that any peer of a LAN game can send and is joined into
// a path, so only a plain file name is taken. A failed save is reported and never destroys
// the previous save of its name; a failed load leaves the running game as it was.
#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/ByteIO.h"
#include "common/FrameClock.h"
#include "common/GameSettings.h"
#include "common/LzPacker.h"
#include "common/MessageSink.h"
#include "common/Paths.h"
#include "common/Random.h"
#include "common/Views.h"
#include "files/ArchiveFile.h"
#include "files/ArchiveFileImage.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "session/GameSession.h"
#include "session/RunningGame.h"
#include "session/SaveFiles.h"
#include "world/ExplorationMap.h"
#include "world/MessageList.h"
#include "world/NameGenerator.h"
#include "world/PriceTable.h"
#include "world/StatHistory.h"
#include "world/Town.h"
#include "world/TradeRoutePool.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {
constexpr int kSaveNameLength = 12;
constexpr uint32_t kAutomaticSave = 0x80000000u;
constexpr uint16_t kFirstPlayerTrader = 20;
// A human trader of a loaded game is played by the computer until a player takes it over.
constexpr uint16_t kTakenOverByComputer = 0x8001;
constexpr uint8_t kNoGameType = 255;

// Where a kind of game writes its saves. A mission game saves into a folder of its own
// inside "Save"; its start states come from "MISSAV".
const char* WriteFolder(uint8_t gameType) {
    switch (gameType) {
    case GameSettings::kHotSeat:
    case GameSettings::kLanHost:
    case GameSettings::kLanClient: return "Save\\Mehr";
    case GameSettings::kSinglePlayer: return "Save\\Ein";
    case GameSettings::kMission: return "Save\\Mis";
    case GameSettings::kCampaign: return "Save\\Kam";
    default: return nullptr;
    }
}

// Where a kind of game looks for a saved game, in order: a mission's start states, then the
// mission games the player saved.
std::vector<std::string> ReadFolders(uint8_t gameType) {
    if (gameType == GameSettings::kMission)
        return {"MISSAV", WriteFolder(gameType)};
    if (const char* folder = WriteFolder(gameType))
        return {folder};
    return {};
}

// The save name as a plain file name: at most 12 characters, cut at the first zero; no
// folder separators, drive colons, ".." or control characters, and not empty.
bool CheckSaveName(const char* raw, std::string& name, std::string& why) {
    name.assign(raw ? raw : "", raw ? strnlen(raw, kSaveNameLength) : 0);
    if (name.empty()) {
        why = "the save name is empty";
        return false;
    }
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            why = "the save name holds a control character";
            return false;
        }
        if (c == '\\' || c == '/' || c == ':') {
            why = "the save name \"" + name + "\" is not a plain file name";
            return false;
        }
    }
    if (name.find("..") != std::string::npos) {
        why = "the save name \"" + name + "\" is not a plain file name";
        return false;
    }
    return true;
}

// The path of the file in the folder (both resolved in the game folder); false when it would
// lie anywhere else.
bool PathInFolder(const std::string& folderPath, const std::string& folder, const std::string& file,
                  std::string& path, std::string& why) {
    namespace fs = std::filesystem;
    path = ResolveGamePath(folder + "\\" + file);
    std::error_code ec1, ec2;
    const fs::path parent = fs::weakly_canonical(fs::path(path).parent_path(), ec1);
    const fs::path expected = fs::weakly_canonical(fs::path(folderPath), ec2);
    if (ec1 || ec2 || parent != expected) {
        why = "the file " + file + " would lie outside " + folder;
        return false;
    }
    return true;
}

// A buffer of n bytes; false when the memory cannot be had.
bool Allocate(std::vector<uint8_t>& buffer, size_t n) {
    try {
        buffer.assign(n, 0);
        return true;
    } catch (const std::bad_alloc&) {
        buffer = {};
        return false;
    }
}

bool Pack(const std::vector<uint8_t>& image, std::vector<uint8_t>& packed, std::string& why) {
    if (!Allocate(packed, LzPackCapacity(static_cast<uint32_t>(image.size())))) {
        why = "no memory for packing";
        return false;
    }
    CLzPacker packer;
    uint32_t size = 0;
    const LzStatus status =
        packer.Pack(image.data(), packed.data(), static_cast<uint32_t>(image.size()), packed.size(), &size);
    if (status != LzStatus::Ok) {
        why = std::string("packing failed: ") + LzStatusText(status);
        return false;
    }
    packed.resize(size);
    return true;
}

// The content of a packed file, the header's size capped before anything is allocated.
bool Unpack(const uint8_t* data, size_t size, std::vector<uint8_t>& image, std::string& why) {
    const LzStatus status = LzUnpackImage(data, size, &image);
    if (status != LzStatus::Ok)
        why = LzStatusText(status);
    return status == LzStatus::Ok;
}

// Opens the file of the first folder that has it: from the data container, else from the
// game folder.
bool OpenSaved(CArchiveFileImage& file, const std::vector<std::string>& folders, const std::string& name) {
    for (const std::string& folder : folders) {
        const std::string path = folder + "\\" + name;
        if (g_GameArchiveContainer && file.Create(g_GameArchiveContainer, path.c_str()))
            return true;
        if (file.Create(nullptr, path.c_str()))
            return true;
    }
    return false;
}

void ReportSaveFailure(const std::string& why) {
    const std::string text = "The game was not saved: " + why;
    Views().gameScreen->ShowMessage(text.c_str());
    ReportMessage(text);
}

}  // namespace

SaveResult CGameSession::SaveGame(const GameCommand& cmd) {
    if ((cmd.p1 & kAutomaticSave) != 0 && !m_autosaveOn)
        return SaveResult::Skipped;
    char raw[kSaveNameLength + 1] = {};
    UnpackCommandText(cmd, 2, raw, sizeof raw);
    std::string name, why;
    if (!CheckSaveName(raw, name, why)) {
        ReportSaveFailure(why);
        return SaveResult::Failed;
    }
    const char* folder = WriteFolder(g_GameSettings.m_gameType);
    if (!folder) {
        ReportSaveFailure("a game of type " + std::to_string(g_GameSettings.m_gameType) +
                          " has no save folder");
        return SaveResult::Failed;
    }
    ISaveFileWriter& writer = SaveFileWriter();
    const std::string folderPath = ResolveGamePath(folder);
    std::string worldPath, historyPath;
    if (!writer.MakeFolder(folderPath, why) ||
        !PathInFolder(folderPath, folder, name + ".kvg", worldPath, why) ||
        !PathInFolder(folderPath, folder, name + ".kvh", historyPath, why)) {
        ReportSaveFailure(why);
        return SaveResult::Failed;
    }

    // The world image and the history, both packed and written whole before either replaces a
    // file of the previous save.
    std::vector<uint8_t> image, packedWorld, packedHistory;
    bool ok = true;
    try {
        image.reserve(GetStateSize());
        ByteWriter out(image);
        SaveState(out);
    } catch (const std::bad_alloc&) {
        why = "no memory for the world image";
        ok = false;
    }
    ok = ok && Pack(image, packedWorld, why) && WriteTempSaveFile(worldPath, packedWorld, why);
    if (!ok) {
        ReportSaveFailure(name + ".kvg: " + why);
        return SaveResult::Failed;
    }
    try {
        image = g_StatHistory.SaveImage();
    } catch (const std::bad_alloc&) {
        why = "no memory for the statistics history";
        ok = false;
    }
    if (!ok || !Pack(image, packedHistory, why) || !WriteTempSaveFile(historyPath, packedHistory, why)) {
        RemoveTempSaveFile(worldPath);
        ReportSaveFailure(name + ".kvh: " + why);
        return SaveResult::Failed;
    }
    if (!ReplaceWithTempSaveFile(worldPath, why)) {
        RemoveTempSaveFile(historyPath);
        ReportSaveFailure(name + ".kvg: " + why);
        return SaveResult::Failed;
    }
    if (!ReplaceWithTempSaveFile(historyPath, why)) {
        ReportSaveFailure(name + ".kvh: " + why);
        return SaveResult::Failed;
    }
    return SaveResult::Written;
}

bool CGameSession::LoadGame(const char* name, uint32_t expectedTick, bool keepRawCopies, uint8_t gameType,
                            std::string* error) {
    std::string saveName, why;
    auto fail = [&](const std::string& reason) {
        const std::string text = "The game " + saveName + " was not loaded: " + reason;
        ReportMessage(text);
        if (error)
            *error = text;
        return false;
    };
    if (!CheckSaveName(name, saveName, why))
        return fail(why);
    const std::vector<std::string> folders = ReadFolders(gameType);
    if (folders.empty())
        return fail("a game of type " + std::to_string(gameType) + " has no save folder");

    // Both files are read and unpacked before anything of the running game changes.
    std::vector<uint8_t> image, keptWorld, keptHistory, history;
    std::string historyFault;
    {
        CArchiveFileImage file;
        if (!OpenSaved(file, folders, saveName + ".kvg"))
            return fail(saveName + ".kvg is missing");
        if (!Unpack(file.Data(), file.Size(), image, why))
            return fail(saveName + ".kvg: " + why);
        if (keepRawCopies)
            keptWorld.assign(file.Data(), file.Data() + file.Size());
    }
    {
        // A history that is missing or cannot be unpacked leaves the loaded game without one.
        CArchiveFileImage file;
        if (!OpenSaved(file, folders, saveName + ".kvh")) {
            historyFault = saveName + ".kvh is missing";
        } else {
            if (!Unpack(file.Data(), file.Size(), history, why))
                historyFault = saveName + ".kvh: " + why;
            if (keepRawCopies)
                keptHistory.assign(file.Data(), file.Data() + file.Size());
        }
    }
    // The ship loader builds the towns' fixed routes again.
    if (const RouterLoadResult router = EnsureSeaRouter(); !router.ok)
        return fail("the sea routes are not loaded: " + router.reason);

    RunningGame running(*this);
    m_running = 0;
    m_hotSeat = 0;
    ResetWorldStores();
    if (!LoadState(image.data(), image.size(), &why)) {
        running.Restore();
        return fail(saveName + ".kvg: " + why);
    }
    m_stepPending = 0;
    for (uint16_t t = kFirstPlayerTrader; t < g_World.GetTraderCount(); ++t)
        if (g_World.GetTrader(t)->IsHuman())
            g_World.GetTrader(t)->m_flags = kTakenOverByComputer;
    if (expectedTick != 0 && g_World.GetTick() != expectedTick) {
        running.Restore();
        return fail("the saved world stands at tick " + std::to_string(g_World.GetTick()) + ", not at " +
                    std::to_string(expectedTick));
    }

    running.KeepRandom();
    if (keepRawCopies)
        StartSharedGame();
    ResetSessionSide();
    Views().navMap->ClearKontorMarks();
    if (historyFault.empty()) {
        g_StatHistory.LoadImage(history, saveName + ".kvh");
    } else {
        g_StatHistory.Clear();
        ReportMessage("The statistics history starts empty: " + historyFault);
    }
    if (keepRawCopies) {
        // Under the network thread's lock: a thread still ending frees the kept files.
        std::lock_guard<std::mutex> lock(m_netMutex);
        m_keptWorldState = std::move(keptWorld);
        m_keptStatistics = std::move(keptHistory);
    }
    m_flags |= kSessionGameRunning;
    m_nextAutosave = FrameClock::Now() + m_autosaveInterval;
    return true;
}

bool CGameSession::ReadSaveHeader(const char* name, uint8_t out[GameSettings::kSaveSize], uint8_t gameType) {
    std::string saveName, why;
    if (gameType == kNoGameType || !CheckSaveName(name, saveName, why))
        return false;
    CArchiveFileImage file;
    if (!OpenSaved(file, ReadFolders(gameType), saveName + ".kvg"))
        return false;
    // The header word, the version word and the record.
    constexpr size_t kHead = 8 + GameSettings::kSaveSize;
    ByteReader in(file.Data(), file.Size());
    const int32_t header = in.I32();
    if (header < 1) {
        if (file.Size() < kHead)
            return false;
        std::memcpy(out, file.Data() + 8, GameSettings::kSaveSize);
        return true;
    }
    std::vector<uint8_t> image;
    if (!Unpack(file.Data(), file.Size(), image, why) || image.size() < 4)
        return false;
    const uint32_t version = static_cast<uint32_t>(image[2] | (image[3] << 8));
    if (version <= 4) {
        std::memset(out, 0, GameSettings::kSaveSize);
        return true;
    }
    if (image.size() < 4 + GameSettings::kSaveSize)
        return false;
    std::memcpy(out, image.data() + 4, GameSettings::kSaveSize);
    return true;
}
