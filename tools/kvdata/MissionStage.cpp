// The mission files: every source of data/missions assembled into "missions/<number>_<letter>.kvm".
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "CprWriter.h"
#include "DataStages.h"
#include "MissionAssembler.h"

namespace fs = std::filesystem;

// Assembles the sources in name order and stops at the first failure; outputs added before that
// stay in ctx. A data folder without a missions directory is no error: the stage then adds nothing
// and succeeds.
bool StageMissions(BuildContext& ctx, SourceError& error) {
    const fs::path root = ctx.dataDir / "missions";
    std::error_code ec;
    if (!fs::is_directory(root, ec))
        return true;
    std::vector<fs::path> sources;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".kvs")
            sources.push_back(it->path());
    // Directory order is unspecified, so sorting keeps the notes in the same order on each run and
    // makes a duplicate always be reported against the later file name.
    std::sort(sources.begin(), sources.end());
    std::map<std::string, std::string> made;  // file name -> source
    for (const fs::path& p : sources) {
        const std::string shown = "data/missions/" + p.filename().string();
        std::vector<uint8_t> bytes;
        if (!ReadFileBytes(p, bytes))
            return error.Set(shown, 0, "cannot read");
        AssembledMission mission;
        if (!AssembleMission(shown, std::string(bytes.begin(), bytes.end()), mission, error, &ctx.warnings))
            return false;
        const std::string name = mission.FileName();
        // The output name comes from the mission, not from the source's file name, so two
        // differently named sources can collide here.
        if (made.count(name))
            return error.Set(shown, 0, "mission " + name + " is also made by " + made[name]);
        made.emplace(name, shown);
        std::string why;
        if (!ctx.outputs.Add(name, std::move(mission.bytes), why))
            return error.Set(shown, 0, why);
        // Only the bytes were moved away above; the two counts are still valid.
        ctx.notes.push_back("mission " + name + ": " + std::to_string(mission.statements) + " statements, " +
                            std::to_string(mission.registers) + " registers");
    }
    return true;
}
