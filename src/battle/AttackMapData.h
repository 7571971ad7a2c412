#pragma once
// What a battle at a town reads of the town view's data files itself, so that every machine
// (a headless one too) builds the same battle: the view's cell geometry and file names from
// "./scripts/iso.ini", the attack map's offset inside the town's map from the attack map's
// grid file, and the shore path from its node file. Every file is outside input: reads are
// bounded, and a file that is missing or does not hold what is asked gives nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "common/IsoGeometry.h"

namespace attackmap {

constexpr const char* kIniFile = "./scripts/iso.ini";
constexpr const char* kSection = "LIGHTNINGVIEW0";
// An attack map's id is its town's with this bit.
constexpr uint32_t kAttackMapBit = 0x80;
// The node class of an attack map's shore paths.
constexpr uint32_t kShoreClass = 5;

struct Settings {
    std::string townPath;
    std::string townFormat;
    std::string nodesFormat;
    iso::Grid grid;  // tile size and down vector; the grid size stays 0
    // Whether the tile size can place cells (both keys give positive sizes).
    bool HasGeometry() const { return grid.tileWidth > 0 && grid.tileHeight >= 0; }
};

struct MapPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const MapPoint&) const = default;
};
using NodePath = std::vector<MapPoint>;

// The keys TownPath, TownFormat, NodesFormat, TileSize and DownVector (missing: empty, 0).
Settings ReadSettings();
// "%s/%u.%s": the folder, the map id and the extension.
std::string MapFileName(const std::string& folder, uint32_t mapId, const std::string& extension);
// The attack offset of the town's attack map: the two i32 after the centre pair of its grid
// file; (0, 0) when the file is missing or ends before them.
void ReadAttackOffset(const Settings& settings, uint8_t town, int32_t& column, int32_t& row);
// The paths of one class of a map's node file, each with at most maxPoints points; none when
// the file is missing, holds no such class or is cut short before the class is read whole.
std::vector<NodePath> ReadNodePaths(const Settings& settings, uint32_t mapId, uint32_t nodeClass,
                                    size_t maxPoints);

}  // namespace attackmap
