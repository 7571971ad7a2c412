#pragma once
// The town view's map: a staggered isometric grid of cells in three layers (ground, objects,
// figures), and the per-map lists that come with it (the animals' spawn cells and the walkers'
// node paths). The readers here take the grid, spawn and node files apart; every count they
// read is checked against what the file holds before anything is allocated or indexed.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "townview/IsoFootprint.h"
#include "townview/TownViewPorts.h"

// Cells compare by their four bytes.
inline bool operator==(const TownCell& a, const TownCell& b) {
    return a.index == b.index && a.strip == b.strip && a.overdraw == b.overdraw;
}

constexpr int kGroundLayer = 0;
constexpr int kObjectLayer = 1;
constexpr int kFigureLayer = 2;
constexpr int kTownGridLayers = 3;
// Limits of a grid file: far above any town, and columns that fit into a byte (the tile
// placement command and the minimap carry a column in one).
constexpr uint32_t kMaxGridCells = 1u << 20;
constexpr uint32_t kMaxGridColumns = 256;

struct TownGrid {
    uint32_t columns = 0;
    uint32_t rows = 0;
    std::array<std::vector<TownCell>, kTownGridLayers> layers;

    bool Empty() const { return columns == 0 || rows == 0; }
    bool Contains(uint32_t column, uint32_t row) const { return column < columns && row < rows; }
    // The cell (column, row) of a layer; null outside the grid or for a layer that is none.
    TownCell* At(int layer, uint32_t column, uint32_t row);
    const TownCell* At(int layer, uint32_t column, uint32_t row) const;
    // Three zeroed layers of w x h cells.
    void Allocate(uint32_t w, uint32_t h);
    void Clear();
};

// A spawn cell (grid column and row) and the five spawn classes: 0 forest animals, 1 town
// animals, 4 the siege camp sites.
struct SpawnCell {
    int32_t column = 0;
    int32_t row = 0;
    bool operator==(const SpawnCell&) const = default;
};
constexpr int kTownSpawnClasses = 5;
using SpawnLists = std::array<std::vector<SpawnCell>, kTownSpawnClasses>;

// The six node classes of a map, each a list of paths of map points. Class 4, the fishing
// boat's paths, also keeps one "free" byte per path.
constexpr int kTownNodeClasses = 6;
constexpr int kNodeClassOfficial = 3;
constexpr int kNodeClassFishingBoat = 4;
using NodeClassLists = std::array<std::vector<NodePath>, kTownNodeClasses>;

// What a grid file holds beyond its two layers.
struct TownGridFile {
    TownGrid grid;
    int32_t centreColumn = 0;
    int32_t centreRow = 0;
    bool hasCentre = false;
    int32_t attackColumn = 0;
    int32_t attackRow = 0;
    bool hasAttackOffset = false;
};

// Reads a grid file: two unread bytes, u32 columns, u32 rows, layers 0 and 1 of 4-byte cells
// row by row, then the centre pair and (attack maps) the attack offset pair, each taken only
// when the file holds it whole. False, with the reason in why, when the file is too short for
// its layers or its size is none or out of bounds; out is then left empty.
bool ReadTownGridFile(const uint8_t* data, size_t size, TownGridFile& out, std::string* why);

// Records of u32 class, u32 n and n (i32 column, i32 row) pairs up to the end of the file,
// appended to their class. A record whose count runs past the end ends the reading there (the
// records before it stay); a record of a class above 4 is passed over.
void ReadSpawnFile(const uint8_t* data, size_t size, SpawnLists& out);

// Records of u32 class, u32 path count, then per path u32 point count and its (i32 x, i32 y)
// points, up to the end of the file, appended to their class; class 4's paths each get a free
// byte of 1. A record running past the end ends the reading there, the whole records before it
// stay; a record of a class above 5 is passed over.
void ReadNodeFile(const uint8_t* data, size_t size, NodeClassLists& out,
                  std::vector<uint8_t>& fishingBoatFree);

// The paths of the first record of one class, walking over the others; none when the file has
// no whole record of that class.
std::vector<NodePath> ReadNodeClass(const uint8_t* data, size_t size, uint32_t nodeClass);
