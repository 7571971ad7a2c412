// The town view's tiles as the town code sees them: finding a loaded tile by category and key,
// placing tiles on lot cells with their owner, the ghost tiles of wall sites and the winter
// whitening of the tile palettes.
#include <algorithm>

#include "common/Random.h"
#include "townview/LightningView.h"
#include "townview/ProductionTiles.h"
#include "townview/PublicTiles.h"
// --- t5-public ---
#include "townview/DwellingTile.h"
// --- end of t5-public ---
#include "townview/TileTextureCache.h"
#include "townview/TownAxes.h"
// --- t5-walls ---
#include "townview/WallTiles.h"
// --- end of t5-walls ---
#include "world/World.h"

namespace {

// The whitening amount of each winter level.
constexpr int32_t kWinterAmounts[5] = {0, 40, 70, 90, 110};
constexpr int kHighestWinterLevel = 4;
// A gate's pieces stand two cells apart along its direction.
constexpr uint32_t kGatePieces = 3;

// --- t5-public ---
// A house answers its facing << 16 | size variant in the view's region, or in region 2 when
// that region's first house record has no picture.
bool MatchesDwellingKey(const CIsoAnim& tile, uint32_t key, int group) {
    const auto* house = dynamic_cast<const CDwellingTile*>(&tile);
    if (!house || key != (house->GetFacing() << 16 | house->GetVariant()))
        return false;
    uint32_t region =
        group >= 0 && uint32_t(group) < kDwellingRegions ? uint32_t(group) : kDwellingFallbackRegion;
    if (!CDwellingTile::HasGraphics(region * 18))
        region = kDwellingFallbackRegion;
    return house->GetRegion() == region;
}
// --- end of t5-public ---

// Whether a loaded tile of the category answers the key.
bool MatchesKey(const CIsoAnim& tile, uint32_t category, uint32_t key, int regionGroup) {
    switch (category) {
    // --- t5-public ---
    case 42:
    case 80:
    case 81: return MatchesDwellingKey(tile, key, regionGroup);
    // --- end of t5-public ---
    case 4: {
        const auto* church = dynamic_cast<const CStadtKirche*>(&tile);
        return church && church->GetKey() == key;
    }
    case 44: {
        const auto* office = dynamic_cast<const CKontorTile*>(&tile);
        return office && office->GetKey() == key;
    }
    // --- t5-prod ---
    case kLargeWellCategory: {
        const auto* well = dynamic_cast<const CLargeWellTile*>(&tile);
        return well && well->GetKey() == key;
    }
    // --- end of t5-prod ---
    // Islands and rocks by their footprint.
    case 18:
    case 19: return key == (tile.GetFootprintHeight() << 16 | (tile.GetFootprintWidth() & 0xFFFF));
    // Towers, houses, walls, gates and the large well show one picture per category while they
    // are made as the default kind: the first tile at or above the minimum index.
    default: return true;
    }
}

}  // namespace

uint16_t CLightningView::FindTile(uint32_t category, uint32_t key, uint16_t minIndex) {
    const std::vector<uint16_t>& list = m_tiles.GetCategoryList(category);
    if (list.empty())
        return 0;
    uint16_t index = 0;
    // --- t5-walls ---
    if (category == kCategoryPortTower || category == kCategoryWall || category == kCategoryWallGate)
        return FindWallTile(category, key, minIndex);
    // --- end of t5-walls ---
    switch (category) {
    case kCategoryWater: index = list[size_t(g_UiRandom.Next()) % list.size()]; break;
    case 23:
    case 25: index = list[key % list.size()]; break;
    default:
        for (uint16_t candidate : list) {
            const CIsoAnim* tile = m_tiles.Get(candidate);
            if (candidate >= minIndex && tile && MatchesKey(*tile, category, key, m_regionGroup)) {
                index = candidate;
                break;
            }
        }
    }
    const CIsoAnim* tile = m_tiles.Get(index);
    return tile ? tile->GetTileId() : 0;
}

void CLightningView::PlaceTile(int row, int column, int category, uint32_t key, uint8_t flags) {
    PlaceLotTile(row, column, category, key, flags);
}

bool CLightningView::PlaceLotTile(int row, int column, int category, uint32_t key, uint8_t owner) {
    const GridCellPos at = LotToGrid(row, column, m_attackColumn, m_attackRow);
    if (at.column < 0 || at.row < 0 || !m_grid.Contains(uint32_t(at.column), uint32_t(at.row)))
        return false;
    if (category == int(kCategoryWallGate) && (key & 0xFFFF) == 0xFFFF)
        return PlaceWallGate(row, column, key >> 16);
    // --- t5-walls ---
    CIsoAnim* placed = nullptr;
    // --- end of t5-walls ---
    uint16_t index = 0;
    if (std::unique_ptr<CIsoAnim> tile = CreateIsoAnim(uint32_t(category), key, false)) {
        // A kind with state of its own: this placement's object, above the loaded tiles.
        index = m_tiles.NextFreeIndex();
        placed = tile.get();
        if (!m_tiles.Add(std::move(tile), index))
            return false;
    } else {
        index = FindTile(uint32_t(category), key, 1);
        if (index == 0)
            return false;
    }
    SetCellTile(uint32_t(at.column), uint32_t(at.row), index);
    MarkOwner(uint32_t(at.column), uint32_t(at.row), index, owner);
    // --- t5-walls ---
    // The towers of attack maps and the sea battle can carry a target marker.
    if (auto* tower = dynamic_cast<CPortTowerTile*>(placed); tower && m_mapId >= kFirstNonTownMap)
        tower->AddToTowerList();
    // --- end of t5-walls ---
    return true;
}

void CLightningView::MarkOwner(uint32_t column, uint32_t row, uint16_t tileId, uint8_t owner) {
    const CIsoAnim* tile = m_tiles.Get(tileId);
    if (!tile || owner >= g_World.GetTraderCount() || !m_grid.Contains(column, row))
        return;
    // The footprint as it is written: w cells up-left per row, h rows up-right.
    const iso::Grid grid = CellGrid();
    uint32_t rowColumn = column;
    uint32_t rowRow = row;
    bool rowInside = true;
    for (uint32_t i = 0; i < tile->GetFootprintHeight(); ++i) {
        if (i > 0)
            rowInside = iso::StepCell(grid, rowColumn, rowRow, iso::kUpRight);
        uint32_t c = rowColumn;
        uint32_t r = rowRow;
        bool inside = rowInside;
        for (uint32_t j = 0; j < tile->GetFootprintWidth(); ++j) {
            if (j > 0)
                inside = inside && iso::StepCell(grid, c, r, iso::kUpLeft);
            if (!inside)
                break;
            if (TownCell* cell = CellAt(c, r, kFigureLayer))
                cell->overdraw = owner;
        }
    }
}

void CLightningView::SetGhostTiles(const std::vector<GhostTile>& tiles) {
    InvalidateView(true);
    m_ghostTiles.clear();
    for (const GhostTile& ghost : tiles) {
        const GridCellPos at = LotToGrid(ghost.row, ghost.column, m_attackColumn, m_attackRow);
        if (at.column < 0 || at.row < 0)
            continue;
        uint32_t column = uint32_t(at.column);
        uint32_t row = uint32_t(at.row);
        uint32_t key = ghost.key;
        uint16_t tile = 0;
        if (ghost.category == kCategoryWallGate) {
            // --- t5-walls ---
            // A gate's records name their piece; each piece stands further along the direction.
            const uint32_t piece = key & 0xFFFF;
            if (piece >= kGatePieces)
                continue;
            WallPieceRecord pieces[kGatePieces] = {
                {int32_t(column), int32_t(row), uint16_t(key >> 16 & 0xFF)}};
            FillWallGatePieces(pieces);
            if (pieces[piece].x < 0 || pieces[piece].y < 0)
                continue;
            column = uint32_t(pieces[piece].x);
            row = uint32_t(pieces[piece].y);
            tile = pieces[piece].tileId;
            // --- end of t5-walls ---
        } else {
            tile = FindTile(ghost.category, key, 1);
        }
        if (!m_grid.Contains(column, row))
            continue;
        const PlacedGhost placed{int32_t(column), int32_t(row), tile};
        // A tower's pieces all name the one tower: it is shown once.
        if (std::find(m_ghostTiles.begin(), m_ghostTiles.end(), placed) == m_ghostTiles.end())
            m_ghostTiles.push_back(placed);
    }
}

void CLightningView::SetWinterLevel(int level) {
    // The weather keeps its own levels; anything beyond the table counts as the deepest winter.
    level = std::clamp(level, 0, kHighestWinterLevel);
    const int32_t amount = kWinterAmounts[level];
    if (amount == TileTextureCache::GetWinterAmount())
        return;
    TileTextureCache::ApplyWinter(amount);
    InvalidateView(true);
    InvalidateDrawTarget();
    m_winterLevel = level;
}
