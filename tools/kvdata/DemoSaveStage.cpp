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
#include <string>
#include <system_error>
#include <vector>

#include "CprWriter.h"
#include "DataStages.h"
#include "files/IniCache.h"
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
}  // namespace

bool StageDemoSave(BuildContext& ctx, SourceError& error) {
    const auto& made = ctx.outputs.Files();
    const size_t present = std::count_if(std::begin(kNeeded), std::end(kNeeded),
                                         [&](const char* n) { return made.count(n) != 0; });
    if (present == 0)
        return true;
    if (present != std::size(kNeeded))
        return error.Set(kDemoSaveName, 0, "the demo save needs the navigation, the names and the towns");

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

    const std::vector<std::string> files = SavedFiles(run.Path(), kDemoSaveName);
    if (files.size() != 2)
        return error.Set(kDemoSaveName, 0, "the save did not write its two files");
    for (const std::string& name : files) {
        std::vector<uint8_t> bytes;
        if (!ReadFileBytes(run.Path() / name, bytes))
            return error.Set(name, 0, "cannot read the saved file");
        if (!ctx.outputs.Add(name, std::move(bytes), why))
            return error.Set(name, 0, why);
    }
    ctx.notes.push_back("demo save " + std::string(kDemoSaveName) + ": " + std::to_string(kDemoDays) +
                        " days from " + std::to_string(kDemoYear) + ", saved on " + std::to_string(day) +
                        "." + std::to_string(month) + "." + std::to_string(year) + " as " + files[0] +
                        " and " + files[1]);
    return true;
}
