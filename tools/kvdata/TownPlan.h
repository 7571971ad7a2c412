#pragma once
// The town plans: one generated plan per town from data/towns/towns.txt and the tile catalogue
// data/art/tiles.txt. A plan is the town's ground as the simulation keeps it (a lot map of 96
// rows and 192 columns) together with what the town view shows on it (ground and object tiles,
// the animals' spawn cells and the walkers' paths); the files of both are made from it.
//
// Axes: the lot map staggers its columns, the view's grid its rows, so lot cell (row, column) is
// grid cell (column = lot row, row = lot column), and a lot anchor is the grid's front cell;
// a lot class's A is the tile's footprint width (up-left), its B the footprint height (up-right).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "townview/IsoFootprint.h"
#include "world/TownLotMap.h"

// One tile of the catalogue.
struct TileInfo {
    uint16_t id = 0;
    uint32_t category = 0;
    uint32_t key = 0;
    uint32_t fw = 1;
    uint32_t fh = 1;
    int32_t height = kIsoTileHeight;
    std::string name;
};

class TileCatalogue {
public:
    // "ID CATEGORY KEY FW FH HEIGHT NAME" lines; '#' comments. False with the line and reason for
    // a malformed line, an id of 0 or used twice, a name used twice, a footprint of 0 or above 8.
    bool Read(const std::string& text, int& line, std::string& why);
    const std::vector<TileInfo>& Tiles() const { return m_tiles; }
    const TileInfo* ById(uint16_t id) const;
    const TileInfo* ByName(const std::string& name) const;
    // The catalogue's tiles of a category, in id order.
    std::vector<const TileInfo*> OfCategory(uint32_t category) const;

private:
    std::vector<TileInfo> m_tiles;  // in id order
};

// Categories the town view walks on, and those that stand on the ground without blocking.
bool IsWalkableGroundCategory(uint32_t category);
bool IsBlockingObjectCategory(uint32_t category);

// One town's line of towns.txt.
struct TownSource {
    int index = 0;
    bool water[4] = {};  // N, E, S, W
    bool river = false;
    int layout = 0;  // 0..3
    uint32_t seed = 0;
    int size = 2;  // 1..3
};

// "town INDEX EDGES RIVER TEMPLATE SEED SIZE" lines. False with the line and reason for a malformed
// line, an index given twice or outside 0..19, a town without water; the 20 towns must all be there.
bool ReadTownSources(const std::string& text, std::vector<TownSource>& towns, int& line, std::string& why);

constexpr int kPlanLotRows = 96;
constexpr int kPlanLotColumns = 192;
constexpr uint32_t kPlanGridColumns = kPlanLotRows;
constexpr uint32_t kPlanGridRows = kPlanLotColumns;

// What lies on a lot cell, for the view's ground layer.
// Road: the way to the gates outside the wall and the cells under the gates' openings.
enum class PlanGround : uint8_t { Ground, Sand, Water, Street, Square, Road };

// A tile of the object layer, anchored at a lot cell (the grid's front cell).
struct PlanObject {
    uint16_t tile = 0;
    int row = 0;
    int column = 0;
};

// A grid cell (column, row) of the view.
struct GridCell {
    int32_t column = 0;
    int32_t row = 0;
};

struct TownPlan {
    int town = 0;
    CTownLotMap lots;
    std::vector<PlanGround> ground;  // per lot cell, row after row
    std::vector<PlanObject> objects;
    uint16_t church = 0;  // the church's tile, at point 3 (the view places it; the plan keeps its lots)
    GridCell centre;
    // Spawn cells per class 0..4 (class 4: the siege's camp sites).
    std::array<std::vector<GridCell>, 5> spawn;
    // Node paths per class 0..5: points in map pixels (column = x, row = y).
    std::array<std::vector<std::vector<GridCell>>, 6> nodes;
    // --- t8p ---
    // A river town's river: its middle runs at q = riverQ + RiverBend(seed, p) in the lot map's
    // diagonal axes (p = (x + y) / 2, q = (x - y) / 2); the far bank lies at smaller q.
    bool river = false;
    uint32_t seed = 0;
    int riverQ = 0;
    // --- end of t8p ---
};

// --- t8p ---
int RiverBend(uint32_t seed, int p);
// --- end of t8p ---

// Builds the plan of one town. False with the reason when the catalogue lacks a tile the plan
// needs or the town's buildings find no room.
bool MakeTownPlan(const TownSource& source, const TileCatalogue& tiles, TownPlan& plan, std::string& why);

// The view's two tile layers of a plan (kPlanGridColumns x kPlanGridRows cells each), written
// through the footprint writer.
struct PlanGrid {
    uint32_t columns = 0;
    uint32_t rows = 0;
    std::vector<TownCell> layers[2];
    int32_t centreColumn = 0;
    int32_t centreRow = 0;
};
PlanGrid MakePlanGrid(const TownPlan& plan, const TileCatalogue& tiles);

// The files of one map id.
std::vector<uint8_t> EncodeGridFile(const PlanGrid& grid);
std::vector<uint8_t> EncodeSpawnFile(const TownPlan& plan);
std::vector<uint8_t> EncodeNodeFile(const TownPlan& plan);
// Reads a grid file back (exact size, as the data writes them); false when it is not one.
bool DecodeGridFile(const std::vector<uint8_t>& bytes, PlanGrid& grid);
// Reads spawn or node records back: per class its cell lists (spawn) or paths (nodes).
bool DecodeSpawnFile(const std::vector<uint8_t>& bytes, std::array<std::vector<GridCell>, 5>& spawn);
bool DecodeNodeFile(const std::vector<uint8_t>& bytes,
                    std::array<std::vector<std::vector<GridCell>>, 6>& nodes);

// The map pixel anchor of a grid cell in the view's geometry (34 x 21, down vector 17, 11).
GridCell GridCellToMap(GridCell cell);
// The grid cell of a map pixel; false when outside the plan's grid.
bool MapToGridCell(GridCell pixel, GridCell& cell);

// The checks every shipped plan passes: objects only on occupied, barrier or water lots, free
// lots walkable and empty, points 0..3 on free or reserved cells, three arrival and three
// through paths on walkable cells, spawn classes 0..2 filled, at least 5 walkable inside cells.
// False with the first fault.
bool CheckTownFiles(const CTownLotMap& lots, const PlanGrid& grid,
                    const std::array<std::vector<GridCell>, 5>& spawn,
                    const std::array<std::vector<std::vector<GridCell>>, 6>& nodes,
                    const TileCatalogue& tiles, std::string& why);
