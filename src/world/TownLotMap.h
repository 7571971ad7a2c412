#pragma once
// A town's ground as a byte grid (rows x columns cells, row after row) with its fixed points.
// Authored per town layout in a .tow file, kept in the town record, saved as the same image.
// Cell byte: bit 7 inside the wall, bit 6 search mark, bit 5 free building ground with the
// lot-class bits 0..4, otherwise bits 0..4 are a ground code (street, wall, occupied, ...).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/FieldLayout.h"
#include "fleet/WaypointList.h"

class ByteReader;
class ByteWriter;

struct TownPoint {
    uint8_t row = 255;
    uint8_t column = 255;
    bool operator==(const TownPoint&) const = default;
    static fields::Layout<TownPoint> SaveLayout();
};

// One piece of a traced wall stage: a wall part (kind 36) or a gate (kinds 37, 38), with the
// orientation code of its tile.
using WallPathEntry = WaypointEntry;

class CTownLotMap {
public:
    static constexpr int kHeaderSize = 32;
    // Grid limits of every map taken from a file or a save: points are bytes (255 none), and the
    // stagger geometry needs an even column count. So every cell index fits in 16 bits.
    static constexpr int32_t kMaxSide = 254;
    // Version argument of Load for the .tow file image: every version gate passes.
    static constexpr int32_t kNewestVersion = -1;

    // Frees the cells; rows and columns 0, every point and entry point 255, changed flag 1.
    void Clear();
    uint32_t GetSaveSize() const { return kHeaderSize + static_cast<uint32_t>(m_cells.size()); }
    void Save(ByteWriter& w) const;
    // Reads the image of the given section version (kNewestVersion for a .tow file). Fails,
    // changing nothing, when the sizes are negative or the cells run past the input.
    [[nodiscard]] bool Load(ByteReader& r, int32_t version);
    static fields::Layout<CTownLotMap> SaveLayout();

    // Loads the ground of a layout from "iso/towns/stadtplatzNN.tow"; a missing or malformed
    // file falls back to layout 0, and without a usable layout 0 the grid is empty. False when
    // the grid ends up empty.
    bool LoadFromFile(int layout);
    // Where LoadFromFile looks: empty (the start) for the game folder through its archives, else
    // a folder of plain files laid out like a game folder (the headless runs' own town set).
    static void SetLayoutFolder(std::string folder);
    static const std::string& LayoutFolder();
    // Whether a file or save image of that size holds a map we take (see kMaxSide).
    static bool IsValidSize(int32_t rows, int32_t columns);
    // New size; the overlapping part is kept, new cells are free ground without class bits.
    // Points 0..3 that no longer fit become 255; a size of 0 clears the wall entry points too.
    // False, keeping the grid, for a size outside the limits.
    bool Resize(int32_t rows, int32_t columns);

    // --- site searches: true with the cell written back; false leaves it as given ---
    // Searches rings round the start (point 0 when it lies outside the grid) for a site of the
    // type; the fisherman's house looks for a fishing site.
    bool FindBuildSite(int& row, int& column, int type, int orientation, bool inside) const;
    bool FindShoreSite(int& row, int& column) const;
    // A free house-lot triple (three cells of value 132).
    bool FindNearestFreeLot(int& row, int& column) const;
    // The large-well site of the lowest index, with its orientation (160 or 96); row and
    // column 255 when there is none.
    bool FindLargeWellSite(int& row, int& column, int& orientation) const;

    // --- placement tests ---
    // The build command's test.
    bool IsSiteFreeFor(int row, int column, int type, int orientation) const;
    // The build menu's test; for houses bit 0 for orientation 32 and bit 1 for 224.
    int IsCellFreeFor(int type, int row, int column, bool inside) const;
    // Whether a footprint of the class anchored at the cell lies in the grid on free ground.
    bool CanPlaceFootprint(int row, int column, int lotClass) const;

    // --- changes ---
    // Occupies a building's footprint and joins it to the streets; nothing when the site is
    // not free for it.
    void OccupyFootprint(int row, int column, bool streetFlag, int type, int orientation);
    // Gives a removed building's ground back.
    void ClearFootprint(int row, int column, int type, int orientation);
    void MarkTowerCells(int row, int column);
    // Marks a cell as built wall.
    void MarkWallCells(int row, int column);
    // The inside bit of every cell from a flood fill out of point 0, stopped by walls. With
    // leastRoom given, the fewest free places its ring queue had during the fill (0: the queue
    // ran full and wrapped over entries not yet taken).
    void MarkInsideWall(uint32_t* leastRoom = nullptr);
    // Opens the building sites around a gate (after a gate is built, and for old saves).
    void OpenGateSites(int row, int column, int type);
    // Paves up to 16 unpaved street cells nearest point 0; the number paved.
    int PaveStreetCells(bool showFlag);

    // --- build-menu masks: rows x columns bytes, column after column, 1 on highlighted cells;
    // each clears the changed flag. Empty for a type without a placement mask. ---
    std::vector<uint8_t> BuildPlacementMask(int type, bool inside);
    std::vector<uint8_t> BuildHouseLotMask();
    std::vector<uint8_t> BuildFishingSiteMask();
    std::vector<uint8_t> BuildShipyardSiteMask();

    // total = street cells inside the wall (values 128..131), paved = those of value 128 or 129.
    void CountStreetCells(uint16_t& total, uint16_t& paved) const;
    // The pieces of wall stage s along its wall line, from its entry point, with the gate count
    // as the list's second counter; empty when the entry point is gone or its cell is no plain
    // wall line. The list gets room for 2 x (rows + columns) pieces: a wall line that runs in
    // a circle ends there (reported). The grid itself is not changed.
    void TraceWallPath(int stage, CWaypointList& list) const;

    // Whether wall entry point i (0..3) is still there; an entry point is used up (255/255)
    // once its stage is ordered.
    bool HasEntryPoint(int i) const {
        return i >= 0 && i < 4 && !(m_entryPoints[i].row == 255 && m_entryPoints[i].column == 255);
    }
    bool InGrid(int row, int column) const {
        return row >= 0 && column >= 0 && row < m_rows && column < m_columns;
    }
    uint8_t& Cell(int row, int column) { return m_cells[static_cast<size_t>(row) * m_columns + column]; }
    uint8_t Cell(int row, int column) const { return m_cells[static_cast<size_t>(row) * m_columns + column]; }

    // One entry of the table of sites opened next to a new building: the target's lot class
    // and its steps from the anchor (d1 down-right, negative up-left; then d2 up-right,
    // negative down-left).
    struct NeighbourSite {
        int8_t lotClass;
        int8_t d1;
        int8_t d2;
    };
    // The table's entries for a placed building of the class (none for classes 2, 5 and up).
    static const NeighbourSite* NeighbourSites(int lotClass, int& count);

    bool operator==(const CTownLotMap&) const = default;

    int32_t m_changed = 1;
    int32_t m_rows = 0;
    int32_t m_columns = 0;
    TownPoint m_entryPoints[4];  // start cells of the wall stages 0..3
    TownPoint m_points[8];       // 0 centre, 1 office site, 2 rivals' marker, 3 church, 4..7 kept
    std::vector<uint8_t> m_cells;
    // The cell bit of the cells inside the town wall (where citizens walk).
    static constexpr uint8_t kInsideWall = 0x80;

private:
    // Cell reads and writes by index; outside the cell array a cell reads as barrier ground
    // (blocked for every operation) and writes are dropped.
    static constexpr uint8_t kOutside = 12;
    int Size() const { return static_cast<int>(m_cells.size()); }
    uint8_t At(int index) const { return index >= 0 && index < Size() ? m_cells[index] : kOutside; }
    void Put(int index, uint8_t value) {
        if (index >= 0 && index < Size())
            m_cells[index] = value;
    }
    int Index(int row, int column) const { return row * m_columns + column; }
    // The cell dx columns and dy half rows away (doubled-row steps); false outside the grid.
    bool Step(int row, int column, int dx, int dy, int& toRow, int& toColumn) const;
    template <class F> bool RingSearch(int& row, int& column, F&& test) const;
    template <class F> void ForEachFootprintCell(int row, int column, int a, int b, F&& f) const {
        for (int i = 0; i < a; ++i)
            for (int j = 0; j < b; ++j) {
                int r, c;
                if (Step(row, column, -i - j, -i + j, r, c))
                    f(r, c);
            }
    }
    void SetFootprint(int row, int column, int a, int b, uint8_t value, uint8_t keep);
    void ClearClassBitsAround(int row, int column, int a, int b);
    void ReopenClassBitsAround(int row, int column, int a, int b);
    void ConnectFootprintToStreets(int row, int column, int lotClass);
    std::vector<int> SearchStreet(const std::vector<int>& starts);
    void LayStreetAt(int index);
    void ConnectSidesToStreets(int row, int column, int lotClass);
    void ConnectCellToStreets(int index);
    void OpenNeighbourSites(int row, int column, int lotClass);
    void MarkPairedSites(int row);
    void MarkOutsideGround();
    void MaskFootprint(std::vector<uint8_t>& mask, int row, int column, int lotClass) const;
};
