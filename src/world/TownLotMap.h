#pragma once
// A town's ground as a byte grid (rows x columns cells, row after row) with its fixed points.
// Authored per town layout in a .tow file, kept in the town record, saved as the same image.
// Cell byte: bit 7 inside the wall, bit 6 search mark, bit 5 free building ground with the
// lot-class bits 0..4, otherwise bits 0..4 are a ground code (street, wall, occupied, ...).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/FieldLayout.h"

class ByteReader;
class ByteWriter;

struct TownPoint {
    uint8_t row = 255;
    uint8_t column = 255;
    bool operator==(const TownPoint&) const = default;
    static fields::Layout<TownPoint> SaveLayout();
};

// One piece of a traced wall stage: a wall part (kind 36) or a gate (kinds 37, 38).
struct WallPathEntry {
    uint8_t row = 0;
    uint8_t column = 0;
    uint8_t kind = 0;
    uint8_t orientation = 0;
};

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
    // Whether a file or save image of that size holds a map we take (see kMaxSide).
    static bool IsValidSize(int32_t rows, int32_t columns);
    // New size; the overlapping part is kept, new cells are free ground without class bits.
    // Points 0..3 that no longer fit become 255; a size of 0 clears the wall entry points too.
    // False, keeping the grid, for a size outside the limits.
    bool Resize(int32_t rows, int32_t columns);

    // total = street cells inside the wall (values 128..131), paved = those of value 128 or 129.
    void CountStreetCells(uint16_t& total, uint16_t& paved) const;
    // Opens the building sites around a gate (after a gate is built, and for old saves).
    void OpenGateSites(int row, int column, int type);
    // The pieces of wall stage s along its wall line, from its entry point; empty when the
    // entry point is gone.
    void TraceWallPath(int stage, std::vector<WallPathEntry>& path) const;
    // Marks a cell as built wall.
    void MarkWallCells(int row, int column);

    // Whether wall entry point i (0..3) is still there; an entry point is used up (255/255)
    // once its stage is ordered.
    bool HasEntryPoint(int i) const {
        return i >= 0 && i < 4 && !(m_entryPoints[i].row == 255 && m_entryPoints[i].column == 255);
    }
    bool InGrid(int row, int column) const {
        return row >= 0 && column >= 0 && row < m_rows && column < m_columns;
    }
    uint8_t& Cell(int row, int column) { return m_cells[static_cast<size_t>(row) * m_columns + column]; }

    bool operator==(const CTownLotMap&) const = default;

    int32_t m_changed = 1;
    int32_t m_rows = 0;
    int32_t m_columns = 0;
    TownPoint m_entryPoints[4];  // start cells of the wall stages 0..3
    TownPoint m_points[8];       // 0 centre, 1 office site, 2 rivals' marker, 3 church, 4..7 kept
    std::vector<uint8_t> m_cells;
};
