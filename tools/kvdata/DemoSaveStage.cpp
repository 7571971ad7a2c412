// The demo save: a new single-player game run headless for a few days over the data this build
// made, saved by the game's own save command as "DEMO" in the single-player save folder.
//
// The simulation reads its data from the game folder (the current folder), so the outputs so
// far are written loose into a scratch folder laid out as the game folder, the run goes there,
// and the two files the save writes are taken back as outputs under the names the game gave
// them. Nothing of the run reads a clock: the frames advance the game's own clock from 0 and
// the new game draws from a fixed seed, so every build writes the same bytes.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "CprWriter.h"
#include "DataStages.h"
#include "battle/TownSiege.h"
#include "common/CommandTypes.h"
#include "common/GameSettings.h"
#include "common/GameTime.h"
#include "files/IniCache.h"
#include "fleet/MissionList.h"
#include "fleet/SeaRouter.h"
#include "kvdriver/DemoRun.h"
#include "kvdriver/DemoWorld.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "world/ExplorationMap.h"
#include "world/NameGenerator.h"
#include "world/World.h"

namespace fs = std::filesystem;

namespace {
constexpr uint32_t kDemoYear = 1300;
constexpr uint32_t kDemoSeed = 1;
constexpr uint8_t kDemoHomeTown = 0;
constexpr uint32_t kDemoDays = 10;
// The siege save: the town's guard is left to its own weekly management for four months, in
// which it takes on bow units by the size of its wall; then the siege is posted. The longest
// march takes 19 days; the battle runs a few ticks before the save, so that the army stands at
// the gate, the ram has begun and the town's guard still stands whole on the wall.
constexpr uint32_t kSiegeDay = 120;
constexpr uint32_t kSiegeMaxDays = kSiegeDay + 30;
constexpr uint32_t kSiegeBattleTicks = 8;

// What the run needs of the build: the navigation, the names and the town maps. A data set
// with none of them has no demo save.
const char* const kNeeded[] = {"scripts/scrollmaps.ini", "scripts/Namen.ini", "iso/towns/stadtplatz00.tow"};

bool EndsWithNoCase(const std::string& s, const char* suffix) {
    const std::string x = suffix;
    if (s.size() < x.size())
        return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - x.size() + i])) != x[i])
            return false;
    return true;
}

// Pictures and sounds: the simulation reads none of them.
bool IsMedia(const std::string& name) {
    for (const char* ext : {".tga", ".bmp", ".jpg", ".png", ".wav", ".ogg"})
        if (EndsWithNoCase(name, ext))
            return true;
    return false;
}

bool WriteFile(const fs::path& p, const std::vector<uint8_t>& data) {
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    out.close();
    return static_cast<bool>(out);
}

// The run's folder and the program's state it touches, put back when the scope ends: the
// current folder, the INI cache, the sea router, the name lists' and exploration points'
// caches and the simulation itself.
class DemoRunFolder {
public:
    explicit DemoRunFolder(fs::path folder) : m_folder(std::move(folder)) {
        std::error_code ec;
        m_before = fs::current_path(ec);
        fs::remove_all(m_folder, ec);
    }
    bool Enter(std::string& why) {
        std::error_code ec;
        fs::current_path(m_folder, ec);
        if (ec) {
            why = "cannot run in " + m_folder.string() + ": " + ec.message();
            return false;
        }
        m_entered = true;
        Forget();
        return true;
    }
    ~DemoRunFolder() {
        std::error_code ec;
        if (m_entered) {
            ResetSimulation();
            Forget();
            fs::current_path(m_before, ec);
        }
        fs::remove_all(m_folder, ec);
    }
    DemoRunFolder(const DemoRunFolder&) = delete;
    DemoRunFolder& operator=(const DemoRunFolder&) = delete;
    const fs::path& Path() const { return m_folder; }

private:
    static void Forget() {
        g_IniCache.Clear();
        g_SeaRouter.FreeArrays();
        CExplorationMap::ForgetPointTable();
    }
    fs::path m_folder;
    fs::path m_before;
    bool m_entered = false;
};

// The save's two files as the game named them, relative to the folder ('/' separated).
std::vector<std::string> SavedFiles(const fs::path& folder, const std::string& title) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (!it->is_regular_file(ec) || p.stem().string() != title)
            continue;
        if (EndsWithNoCase(p.filename().string(), ".kvg") || EndsWithNoCase(p.filename().string(), ".kvh"))
            names.push_back(fs::relative(p, folder, ec).generic_string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Takes the save's two files as outputs: under their own names, or into the folder given.
bool TakeSavedFiles(BuildContext& ctx, const DemoRunFolder& run, const std::string& title, const char* into,
                    std::vector<std::string>& files, SourceError& error) {
    files = SavedFiles(run.Path(), title);
    if (files.size() != 2)
        return error.Set(title, 0, "the save did not write its two files");
    std::string why;
    for (const std::string& name : files) {
        std::vector<uint8_t> bytes;
        if (!ReadFileBytes(run.Path() / name, bytes))
            return error.Set(name, 0, "cannot read the saved file");
        const std::string as = into ? std::string(into) + fs::path(name).filename().string() : name;
        if (!ctx.outputs.Add(as, std::move(bytes), why))
            return error.Set(name, 0, why);
        std::error_code ec;
        fs::remove(run.Path() / name, ec);
    }
    return true;
}

// The demo's new game with its home town besieged: command 112 posted on the siege's day as the
// developer window posts it (strength 1, composition 0, variation 127), the days run until the
// march has ended and the battle at the gate has gone on for a while, then saved.
bool MakeSiegeSave(BuildContext& ctx, const DemoRunFolder& run, SourceError& error) {
    DemoNewGame game;
    game.year = kDemoYear;
    game.seed = kDemoSeed;
    DemoPlayer player;
    player.homeTown = kDemoHomeTown;
    if (StartDemoPlayerGame(game, player) == 0xFFFF)
        return error.Set(kSiegeSaveName, 0, "no new game was started");
    const CTownSiege& siege = g_TownSieges[kDemoHomeTown];
    bool posted = false;
    auto besiege = [&](uint32_t day) {
        if (day == kSiegeDay)
            posted = g_GameSession.PostCommand(GameCommand(CMD_START_SIEGE, kDemoHomeTown, 1, 0, 127));
    };
    uint32_t battleFrom = 0;
    bool battle = false;
    auto untilBattle = [&]() {
        if (siege.GetPhase() != SiegePhase::Battle)
            return !battle;  // a battle that ended before its ticks ran stops the run as well
        if (!battle)
            battleFrom = g_World.GetTick();
        battle = true;
        return g_World.GetTick() - battleFrom < kSiegeBattleTicks;
    };
    if (!RunDemoDays(kSiegeMaxDays, {}, besiege, untilBattle) || !posted)
        return error.Set(kSiegeSaveName, 0, "the besieged game did not run");
    std::string why;
    if (siege.GetPhase() != SiegePhase::Battle)
        return error.Set(kSiegeSaveName, 0, "the siege did not reach its battle");
    if (!SaveDemoGame(kSiegeSaveName, &why))
        return error.Set(kSiegeSaveName, 0, why);
    std::vector<std::string> files;
    if (!TakeSavedFiles(ctx, run, kSiegeSaveName, nullptr, files, error))
        return false;
    ctx.notes.push_back(
        "siege save " + std::string(kSiegeSaveName) + ": town " + std::to_string(kDemoHomeTown) +
        " besieged from day " + std::to_string(kSiegeDay) + ", saved on day " +
        std::to_string(TickToDay(g_World.GetTick())) + " in the battle with " +
        std::to_string(siege.AttackerUnits(CTownSiege::kSwordsmen)) + " swordsmen at the gate against " +
        std::to_string(siege.DefenderUnits(CTownSiege::kArchers)) + " archer and " +
        std::to_string(siege.DefenderUnits(CTownSiege::kCrossbowmen)) + " crossbow units on the wall");
    return true;
}

// One line of data/missions/starts.txt.
struct MissionStart {
    std::string name;
    uint32_t year = 0;
    uint32_t seed = 0;
    uint8_t homeTown = 0;
    uint32_t days = 0;
    std::string mission;  // "000001_t", or empty
    int line = 0;
};

constexpr const char* kStartsTable = "data/missions/starts.txt";

bool ParseStarts(const std::string& text, std::vector<MissionStart>& starts, SourceError& error) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        MissionStart s;
        int home = -1;
        if (!(words >> s.name >> s.year >> s.seed >> home >> s.days >> s.mission))
            return error.Set(kStartsTable, lineNo, "expected: name year seed home days mission");
        if (s.name.empty() || s.name.size() > 12 || s.name.find_first_of("/\\:.") != std::string::npos)
            return error.Set(kStartsTable, lineNo,
                             "the save name must be a plain name of at most 12 characters");
        if (home < 0 || home >= 20)
            return error.Set(kStartsTable, lineNo, "the home town must be 0..19");
        if (s.days < 1 || s.days > 60)
            return error.Set(kStartsTable, lineNo, "the days must be 1..60");
        for (const MissionStart& other : starts)
            if (other.name == s.name)
                return error.Set(kStartsTable, lineNo, "start " + s.name + " is given twice");
        s.homeTown = static_cast<uint8_t>(home);
        if (s.mission == "-")
            s.mission.clear();
        s.line = lineNo;
        starts.push_back(std::move(s));
    }
    return true;
}

// Runs one start's game and saves it; its two files as outputs "MISSAV/<name>.kvg" and ".kvh".
// A tutorial start's mission is scheduled from a folder that holds only its file, so the save
// carries that mission and no other.
bool MakeMissionStart(BuildContext& ctx, const DemoRunFolder& run, const MissionStart& start,
                      SourceError& error) {
    const std::string file = "missions/" + start.mission + ".kvm";
    DemoNewGame game;
    game.year = start.year;
    game.seed = start.seed;
    DemoPlayer player;
    player.homeTown = start.homeTown;
    if (StartDemoPlayerGame(game, player) == 0xFFFF)
        return error.Set(kStartsTable, start.line, "no new game was started");
    if (!start.mission.empty()) {
        const fs::path only = run.Path() / "start-missions" / start.name;
        if (!WriteFile(only / file, ctx.outputs.Files().at(file)))
            return error.Set(kStartsTable, start.line, "cannot write " + (only / file).string());
        CMissionList::SetSourceFolder(only.string());
        g_GameSettings.m_gameType = GameSettings::kMission;
        g_MissionList.ScanFiles();
        CMissionList::SetSourceFolder("");
        const bool scheduled = g_MissionList.GetCount() == 1 && g_MissionList.GetMission(1);
        g_GameSettings.m_gameType = GameSettings::kSinglePlayer;
        if (!scheduled)
            return error.Set(kStartsTable, start.line, "mission " + start.mission + " was not scheduled");
    }
    std::string why;
    if (!RunDemoDays(start.days))
        return error.Set(kStartsTable, start.line, "the game did not run its days");
    if (!SaveDemoGame(start.name, &why))
        return error.Set(kStartsTable, start.line, why);
    const std::vector<std::string> files = SavedFiles(run.Path(), start.name);
    if (files.size() != 2)
        return error.Set(kStartsTable, start.line, "the save did not write its two files");
    for (const std::string& name : files) {
        std::vector<uint8_t> bytes;
        if (!ReadFileBytes(run.Path() / name, bytes))
            return error.Set(name, 0, "cannot read the saved file");
        const std::string into = "MISSAV/" + fs::path(name).filename().string();
        if (!ctx.outputs.Add(into, std::move(bytes), why))
            return error.Set(kStartsTable, start.line, why);
        std::error_code ec;
        fs::remove(run.Path() / name, ec);
    }
    ctx.notes.push_back("mission start " + start.name + ": " + std::to_string(start.days) + " days from " +
                        std::to_string(start.year) +
                        (start.mission.empty() ? std::string() : ", mission " + start.mission));
    return true;
}
}  // namespace

bool StageDemoSave(BuildContext& ctx, SourceError& error) {
    const auto& made = ctx.outputs.Files();
    const size_t present = std::count_if(std::begin(kNeeded), std::end(kNeeded),
                                         [&](const char* n) { return made.count(n) != 0; });
    if (present == 0)
        return true;
    if (present != std::size(kNeeded))
        return error.Set(kDemoSaveName, 0, "the demo save needs the navigation, the names and the towns");

    // The missions' start states are checked before any game runs.
    std::vector<MissionStart> starts;
    const fs::path startsPath = ctx.dataDir / "missions" / "starts.txt";
    std::error_code exists;
    if (fs::exists(startsPath, exists)) {
        std::vector<uint8_t> table;
        if (!ReadFileBytes(startsPath, table))
            return error.Set(kStartsTable, 0, "cannot read");
        if (!ParseStarts(std::string(table.begin(), table.end()), starts, error))
            return false;
        for (const MissionStart& start : starts)
            if (!start.mission.empty() && !made.count("missions/" + start.mission + ".kvm"))
                return error.Set(kStartsTable, start.line,
                                 "no mission missions/" + start.mission + ".kvm was assembled");
    }

    DemoRunFolder run(fs::temp_directory_path() / ("kvdata_demo_" + std::to_string(::getpid())));
    for (const auto& [name, data] : made)
        if (!IsMedia(name) && !WriteFile(run.Path() / name, data))
            return error.Set(kDemoSaveName, 0, "cannot write " + (run.Path() / name).string());
    std::string why;
    if (!run.Enter(why))
        return error.Set(kDemoSaveName, 0, why);
    g_NameGenerator.LoadFromIni();

    DemoNewGame game;
    game.year = kDemoYear;
    game.seed = kDemoSeed;
    DemoPlayer player;
    player.homeTown = kDemoHomeTown;
    if (StartDemoPlayerGame(game, player) == 0xFFFF)
        return error.Set(kDemoSaveName, 0, "no new game was started");
    if (!RunDemoDays(kDemoDays))
        return error.Set(kDemoSaveName, 0, "the game did not run its days");
    if (!SaveDemoGame(kDemoSaveName, &why))
        return error.Set(kDemoSaveName, 0, why);
    const uint32_t day = g_World.m_day, month = g_World.m_month + 1, year = g_World.m_year;

    std::vector<std::string> files;
    if (!TakeSavedFiles(ctx, run, kDemoSaveName, nullptr, files, error))
        return false;
    ctx.notes.push_back("demo save " + std::string(kDemoSaveName) + ": " + std::to_string(kDemoDays) +
                        " days from " + std::to_string(kDemoYear) + ", saved on " + std::to_string(day) +
                        "." + std::to_string(month) + "." + std::to_string(year) + " as " + files[0] +
                        " and " + files[1]);

    // The missions' start states, from the same folder; then the siege save.
    for (const MissionStart& start : starts)
        if (!MakeMissionStart(ctx, run, start, error))
            return false;
    return MakeSiegeSave(ctx, run, error);
}
