// The town stage: each town's ground drawn as text rows (data/towns/townNN.txt) becomes its
// map file iso/towns/stadtplatzNN.tow, which a new game loads for town NN.
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "CprWriter.h"
#include "DataStages.h"
#include "TownMapWriter.h"

namespace {
constexpr int kLayouts = 100;

// "townNN.txt" gives layout NN; -1 for any other name.
int LayoutOfSource(const std::string& name) {
    if (name.size() != 10 || name.compare(0, 4, "town") != 0 || name.compare(6, 4, ".txt") != 0)
        return -1;
    if (name[4] < '0' || name[4] > '9' || name[5] < '0' || name[5] > '9')
        return -1;
    return (name[4] - '0') * 10 + (name[5] - '0');
}
}  // namespace

bool StageTowns(BuildContext& ctx, SourceError& error) {
    namespace fs = std::filesystem;
    const fs::path dir = ctx.dataDir / "towns";
    std::error_code ec;
    if (!fs::exists(dir, ec))
        return true;
    std::set<std::string> sources;  // in name order, so the build does not follow the listing
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file())
            sources.insert(it->path().filename().string());
    if (ec)
        return error.Set("data/towns", 0, "cannot list: " + ec.message());
    bool haveFirst = false;
    for (const std::string& name : sources) {
        const std::string shown = "data/towns/" + name;
        if (name == "README")
            continue;
        const int layout = LayoutOfSource(name);
        if (layout < 0 || layout >= kLayouts)
            return error.Set(shown, 0, "a town map's source is named townNN.txt");
        std::vector<uint8_t> bytes;
        if (!ReadFileBytes(dir / name, bytes))
            return error.Set(shown, 0, "cannot read");
        TownMapDrawing drawing;
        int line = 0;
        std::string why;
        if (!ReadTownMapSource(std::string(bytes.begin(), bytes.end()), drawing, line, why))
            return error.Set(shown, line, why);
        if (drawing.points[0] == TownPoint{} || drawing.points[3] == TownPoint{})
            return error.Set(shown, 0, "points 0 and 3 start the town's building searches and must be given");
        CTownLotMap map = DrawTownMap(drawing);
        KeepLotsOffTheWallLine(map);
        for (int stage = 0; stage < 4; ++stage) {
            if (!map.HasEntryPoint(stage))
                continue;
            CWaypointList path;
            map.TraceWallPath(stage, path);
            // A siege attacks a gate of the wall; a stage without one could never be besieged.
            if (path.Count() == 0 || path.m_second == 0)
                return error.Set(shown, 0,
                                 "wall stage " + std::to_string(stage) +
                                     (path.Count() == 0 ? " does not start on a wall line cell ('L')"
                                                        : " has no gate (three 'X', 'Y' or 'Z' cells in a "
                                                          "straight diagonal of the wall line)"));
        }
        char file[48];
        std::snprintf(file, sizeof file, "iso/towns/stadtplatz%.2d.tow", layout);
        if (!ctx.outputs.Add(file, EncodeTownMap(map), why))
            return error.Set(shown, 0, why);
        haveFirst = haveFirst || layout == 0;
    }
    // A town without a map of its own falls back to the first one.
    if (!sources.empty() && !haveFirst)
        return error.Set("data/towns", 0, "town00.txt, the map every other town falls back to, is missing");
    return true;
}
