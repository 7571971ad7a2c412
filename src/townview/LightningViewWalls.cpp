// The town view's side of the fortifications: finding tower, wall and gate tiles by key in the
// shown region group, placing a gate's three pieces and previewing them.
#include "townview/LightningView.h"
#include "townview/TownAxes.h"
#include "townview/WallTiles.h"

namespace {
// A gate's pieces stand two cells apart along its direction.
constexpr uint32_t kGatePieceCount = 3;
constexpr int kStepsPerPiece = 2;
constexpr uint8_t kGateFlags = 255;
}  // namespace

// Returns the tile's own id for the first match in list order, so list order decides between
// duplicates. Ids below minIndex are passed over, and 0 means that nothing matched.
uint16_t CLightningView::FindWallTile(uint32_t category, uint32_t key, uint16_t minIndex) const {
    const uint32_t group = uint32_t(m_regionGroup);
    for (uint16_t candidate : m_tiles.GetCategoryList(category)) {
        const CIsoAnim* tile = m_tiles.Get(candidate);
        if (candidate >= minIndex && tile && WallTileMatches(*tile, category, key, group))
            return tile->GetTileId();
    }
    return 0;
}

bool CLightningView::PlaceWallGate(int row, int column, uint32_t direction) {
    const GridCellPos start = LotToGrid(row, column, m_attackColumn, m_attackRow);
    if (start.column < 0 || start.row < 0)
        return false;
    uint32_t gridColumn = uint32_t(start.column), gridRow = uint32_t(start.row);
    bool placed = false;
    for (uint32_t piece = 0; piece < kGatePieceCount; ++piece) {
        // The walk runs in grid cells while PlaceLotTile wants lot cells, so each piece is
        // converted back. The unsigned pair is only what StepCell takes.
        const LotCellPos at = GridToLot(int32_t(gridColumn), int32_t(gridRow), m_attackColumn, m_attackRow);
        // The key holds the direction in the high 16 bits and the piece number in the low ones:
        // direction 2, piece 1 gives 0x20001.
        placed = PlaceLotTile(at.row, at.column, int(kCategoryWallGate), (direction & 0xFFFF) << 16 | piece,
                              kGateFlags);
        for (int k = 0; k < kStepsPerPiece; ++k)
            StepCell(&gridColumn, &gridRow, uint8_t(direction));
    }
    return placed;
}

void CLightningView::FillWallGatePieces(WallPieceRecord (&entry)[3]) {
    // entry[0] is both input and output. Its direction, in the low byte of tileId, and its
    // position must be read before the loop overwrites it.
    const uint8_t direction = uint8_t(entry[0].tileId & 0xFF);
    uint32_t column = uint32_t(entry[0].x), row = uint32_t(entry[0].y);
    for (uint32_t piece = 0; piece < kGatePieceCount; ++piece) {
        entry[piece] = {int32_t(column), int32_t(row),
                        FindTile(kCategoryWallGate, uint32_t(direction) << 16 | piece, 1)};
        for (int k = 0; k < kStepsPerPiece; ++k)
            StepCell(&column, &row, direction);
    }
}

void CLightningView::StepPortTowerMarkers() { CPortTowerTile::StepMarkers(); }
