// The town view's grid: the map files (grid, spawn and node files, the shader picture), the
// footprints of tiles in the ground and object layers with their overdraw counts, and the draw
// target the ground is drawn through.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "2DLib/GraphicsArchives.h"
#include "common/MessageSink.h"
#include "common/Random.h"
#include "files/ArchiveFile.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "townview/IsoFootprint.h"
#include "townview/LightningView.h"
#include "townview/TownGrid.h"
#include "townview/TownMap.h"
#include "townview/ViewDrawTarget.h"

namespace {

// Far above the largest grid file the bounds allow; a bigger file is no map file.
constexpr uint32_t kMaxMapFileSize = 16u << 20;
// Load flags of the shader picture.
constexpr uint32_t kShaderLoadFlags = 0x5000010;

// A whole file of the archive container; false when it cannot be opened. A file beyond the
// size bound reads as empty.
bool ReadWholeFile(const std::string& name, std::vector<uint8_t>& data) {
    // Emptied before the open, so a file that is not there leaves no bytes of an earlier one:
    // LoadMapFiles reads the grid, spawn and node files through the same vector.
    data.clear();
    CArchiveFile file;
    if (!file.Open(name.c_str()))
        return false;
    const uint32_t length = file.GetLength();
    if (length > 0 && length <= kMaxMapFileSize) {
        data.resize(length);
        // A short read drops the whole buffer, yet the result stays true. Callers that need bytes
        // must therefore test for empty data as well as for the return value.
        if (file.Read(data.data(), length) != length)
            data.clear();
    }
    file.Close();
    return true;
}

// SetCellTile puts tiles of these categories into the ground layer and every other category into
// the object layer.
bool IsGroundCategory(uint32_t category) {
    switch (category) {
    case 14:
    case 16:
    case 17:
    case 19:
    case 23:
    case 24:
    case 25:
    case 40: return true;
    default: return false;
    }
}

}  // namespace

// The folder and the extension both come from m_paths. The id is printed unsigned, so map 5 gives
// "5." and the extension, while -1 would give 4294967295; LoadShaderTexture turns negative ids
// away before it gets here.
std::string CLightningView::MapFileName(int32_t mapId, int extensionKey, char separator) const {
    return m_paths[kTownPath] + separator + std::to_string(static_cast<uint32_t>(mapId)) + "." +
           m_paths[static_cast<size_t>(extensionKey)];
}

// ---- cells and tiles ----

TownCell* CLightningView::CellAt(uint32_t column, uint32_t row, int layer) {
    return m_grid.At(layer, column, row);
}

const TownCell* CLightningView::CellAt(uint32_t column, uint32_t row, int layer) const {
    return m_grid.At(layer, column, row);
}

// Index 0 marks an empty cell and is answered without asking the registry.
CIsoAnim* CLightningView::TileOf(const TownCell& cell) const {
    return cell.index ? m_tiles.Get(cell.index) : nullptr;
}

// Gives kNoStrip for a cell that draws nothing itself: one without a tile, an inner cell of a
// footprint, or a strip number past the tile's count. Any other result is below GetStripCount(),
// which is what lets callers index GetStripRects() with it.
uint8_t CLightningView::DrawnStrip(const TownCell& cell, const CIsoAnim* tile) {
    if (!tile || cell.strip == kNoStrip || cell.strip >= tile->GetStripCount())
        return kNoStrip;
    return cell.strip;
}

// Drops only the cells and the lists read from the map files. The map id, the pixel size and the
// tile instances are left to FreeGrid.
void CLightningView::FreeGridData() {
    m_grid.Clear();
    for (auto& cells : m_spawnCells)
        cells.clear();
    for (auto& paths : m_nodePaths)
        paths.clear();
    m_fishingPathFree.clear();
}

// ---- map files ----

bool CLightningView::LoadMapFiles() {
    // Emptying the view keeps the map id being loaded.
    const int32_t mapId = m_mapId;
    FreeGrid();
    // FreeGrid returns early when the grid is empty, so the spawn and node lists are emptied here
    // in that case too.
    FreeGridData();
    m_mapId = mapId;
    m_attackColumn = m_attackRow = 0;
    m_centreColumn = m_centreRow = 0;
    std::vector<uint8_t> data;
    const std::string gridName = MapFileName(m_mapId, kTownFormat);
    bool haveGrid = false;
    if (ReadWholeFile(gridName, data)) {
        TownGridFile file;
        std::string why;
        if (ReadTownGridFile(data.data(), data.size(), file, &why)) {
            m_grid = std::move(file.grid);
            haveGrid = true;
            m_centreColumn = file.centreColumn;
            m_centreRow = file.centreRow;
            // Puts the file's centre cell in the middle of the view: with centre column 60 and 20
            // visible columns the origin column becomes 50.
            ScrollTo(file.centreColumn - GetVisibleColumns() / 2, file.centreRow - GetVisibleRows() / 2);
            // The attack offset counts only for ids with bit 0x80 set; for the others it stays at
            // the zeros set above.
            if ((m_mapId & 0x80) && file.hasAttackOffset) {
                m_attackColumn = file.attackColumn;
                m_attackRow = file.attackRow;
            }
        } else {
            ReportMessage("The town grid file " + gridName + " is not used (" + why +
                          "); the default grid is shown.");
        }
    }
    if (!haveGrid) {
        const int32_t mapWidth = g_TownMap ? g_TownMap->GetWidth() : 0;
        const int32_t mapHeight = g_TownMap ? g_TownMap->GetHeight() : 0;
        // Both sizes are clamped at zero and rounded down to even numbers. A town map 101 wide and
        // 75 high gives 101 / 2 - 1 = 49, so 48 columns, and 74 rows; without a town map the grid
        // is 0 by 0.
        const int32_t a = std::max(mapWidth / 2 - 1, 0) & ~1;
        const int32_t b = std::max(mapHeight, 0) & ~1;
        CreateDefaultGrid(static_cast<uint32_t>(a), static_cast<uint32_t>(b));
        ScrollTo(0, 0);
    }
    // The offsets follow the origin also when it did not move.
    RecomputeScrollOffsets();
    // Rows are counted in pairs, each pair taking the tile height plus one pixel: 100 rows of
    // tiles 31 high make 50 * 32 = 1600 pixels. MakeGrid uses the same formula, and the two must
    // agree.
    m_pixelWidth = static_cast<int32_t>(m_grid.columns) * m_tileSize[0];
    m_pixelHeight = static_cast<int32_t>(m_grid.rows / 2) * (m_tileSize[1] + 1);

    // A missing or empty spawn or node file is no error: the lists stay as empty as FreeGridData
    // left them.
    if (ReadWholeFile(MapFileName(m_mapId, kSpawnFormat), data) && !data.empty())
        ReadSpawnFile(data.data(), data.size(), m_spawnCells);
    if (ReadWholeFile(MapFileName(m_mapId, kNodesFormat), data) && !data.empty())
        ReadNodeFile(data.data(), data.size(), m_nodePaths, m_fishingPathFree);
    return true;
}

void CLightningView::LoadNodePaths(uint8_t town, uint32_t nodeClass, uint32_t* count,
                                   std::vector<NodePath>* paths) const {
    std::vector<uint8_t> data;
    std::vector<NodePath> found;
    if (ReadWholeFile(MapFileName(town, kNodesFormat), data))
        found = ReadNodeClass(data.data(), data.size(), nodeClass);
    // The count is taken before the list is moved out below. Either pointer may be null, and a
    // file that cannot be opened gives a count of 0 and an empty list.
    if (count)
        *count = static_cast<uint32_t>(found.size());
    if (paths)
        *paths = std::move(found);
}

std::vector<NodePath> CLightningView::LoadNodePaths(int map, int nodeClass) const {
    std::vector<NodePath> paths;
    // The range test comes before the cast to a byte, where map 256 would turn into map 0.
    if (map < 0 || map > 255 || nodeClass < 0)
        return paths;
    LoadNodePaths(static_cast<uint8_t>(map), static_cast<uint32_t>(nodeClass), nullptr, &paths);
    return paths;
}

std::vector<uint32_t> CLightningView::LoadSpawnCells(int town, int spawnClass) const {
    std::vector<uint32_t> cells;
    std::vector<uint8_t> data;
    // The file is read last in this condition, so a town or class out of range never opens one.
    if (town < 0 || town > 255 || spawnClass < 0 || spawnClass >= kSpawnClassCount ||
        !ReadWholeFile(MapFileName(town, kSpawnFormat), data))
        return cells;
    SpawnLists lists;
    // The lists come from the file of the town asked for, but the indexes below use the width of
    // the grid now shown: column 3, row 2 in a grid of 40 columns becomes 83.
    ReadSpawnFile(data.data(), data.size(), lists);
    // Cells as indexes of the shown grid; a cell outside it is left out.
    for (const SpawnCell& cell : lists[static_cast<size_t>(spawnClass)])
        if (m_grid.Contains(static_cast<uint32_t>(cell.column), static_cast<uint32_t>(cell.row)) &&
            cell.column >= 0 && cell.row >= 0)
            cells.push_back(static_cast<uint32_t>(cell.column) +
                            static_cast<uint32_t>(cell.row) * m_grid.columns);
    return cells;
}

void CLightningView::LoadShaderTexture() {
    if (m_shaderTexture)
        dod_FreeMemoryTexture(m_shaderTexture);
    // Cleared before the early returns below, so none of them leaves a pointer to the freed
    // texture. SetDisplayOptions also takes a null texture as the sign that the offscreen target
    // has to be set up.
    m_shaderTexture = nullptr;
    int32_t id = m_mapId;
    if (m_mapId == kSeaBattleMap) {
        // Without sea-battle shaders configured there is none to choose from.
        if (m_seaBattleShaderCnt < 1)
            return;
        // The sea-battle shaders are numbered downwards from kSeaBattleMap: with 4 configured, a
        // draw of 10 gives 10 % 4 = 2 and so the id kSeaBattleMap - 2.
        id = kSeaBattleMap - g_UiRandom.Next() % m_seaBattleShaderCnt;
    }
    if (id < 0)
        return;
    const std::string name = MapFileName(id, kShaderFormat, '\\');
    m_shaderTexture = LoadMemoryTextureFromArchive(name.c_str(), kShaderLoadFlags);
}

// ---- footprints ----

template <class F>
bool CLightningView::ForEachFootprintCell(uint32_t column, uint32_t row, uint32_t w, uint32_t h,
                                          F&& f) const {
    // Starts at the base cell, the footprint's front corner. Each of the h rows begins one step
    // further up-right, and the w cells of a row run up-left. The callback gets the cell, then the
    // row number i and the place j in the row; for w = 3 and h = 2 these run from (0, 0) to (1,
    // 2).
    const iso::Grid grid = CellGrid();
    bool inside = m_grid.Contains(column, row);
    uint32_t rowColumn = column;
    uint32_t rowRow = row;
    for (uint32_t i = 0; i < h; ++i) {
        if (i > 0)
            inside = iso::StepCell(grid, rowColumn, rowRow, iso::kUpRight);
        uint32_t c = rowColumn;
        uint32_t r = rowRow;
        // A step within the row that leaves the grid makes the rest of the row outside; the
        // next row starts from the unclipped walk.
        bool out = false;
        for (uint32_t j = 0; j < w; ++j) {
            if (j > 0) {
                inside = iso::StepCell(grid, c, r, iso::kUpLeft);
                out = out || !inside;
            }
            // The first cell of a row is reached without a step of the inner loop, so out says
            // nothing about it and Contains has to test it.
            if (!out && m_grid.Contains(c, r))
                f(c, r, i, j);
        }
    }
    // This is the outcome of the last step taken, or of the base cell's test for a 1 by 1
    // footprint. It does not tell whether every cell was inside.
    return inside;
}

void CLightningView::InvalidateTilePicture(CIsoAnim* tile, uint32_t column, uint32_t row) {
    int32_t x = 0;
    int32_t y = 0;
    CellToScreen(static_cast<int32_t>(column) - m_originColumn, static_cast<int32_t>(row) - m_originRow, &x,
                 &y);
    tile->InvalidateWhole(x, y);
    if (tile->HasShadow())
        tile->InvalidateShadow(x, y, tile->GetFootprintWidth() - 1);
}

std::vector<IsoRect> CLightningView::StripRectsOf(const CIsoAnim* tile) {
    std::vector<IsoRect> rects;
    const TileRect* strips = tile->GetStripRects();
    const uint32_t count = tile->GetStripCount();
    if (!strips)
        return rects;
    rects.reserve(count);
    for (uint32_t k = 0; k < count; ++k)
        rects.push_back({static_cast<int32_t>(strips[k].x), static_cast<int32_t>(strips[k].y),
                         static_cast<int32_t>(strips[k].w), static_cast<int32_t>(strips[k].h)});
    return rects;
}

void CLightningView::WriteFootprint(uint32_t column, uint32_t row, uint16_t tileId, int layer) {
    CIsoAnim* tile = m_tiles.Get(tileId);
    if (!tile || layer < 0 || layer > kObjectLayer || m_grid.Empty())
        return;
    // The ground is drawn through the draw target, so what that holds is out of date after a
    // ground change. A change in the object layer leaves it valid.
    if (layer == kGroundLayer)
        InvalidateDrawTarget();
    InvalidateTilePicture(tile, column, row);
    const std::vector<IsoRect> strips = StripRectsOf(tile);
    WriteFootprintCells(m_grid.layers[static_cast<size_t>(layer)], m_grid.columns, m_grid.rows, column, row,
                        tileId, tile->GetFootprintWidth(), tile->GetFootprintHeight(), strips, m_tileSize[1]);
}

void CLightningView::ClearFootprint(uint32_t column, uint32_t row, uint16_t tileId, int layer,
                                    uint16_t replacement) {
    if (tileId == 0 || layer < 0 || layer > kObjectLayer)
        return;
    CIsoAnim* tile = m_tiles.Get(tileId);
    if (!tile) {
        // A tile nobody registered has no footprint: only its own cell is emptied.
        if (TownCell* cell = CellAt(column, row, layer))
            *cell = {replacement, 0, cell->overdraw};
        return;
    }
    InvalidateTilePicture(tile, column, row);
    ForEachFootprintCell(column, row, tile->GetFootprintWidth(), tile->GetFootprintHeight(),
                         [&](uint32_t c, uint32_t r, uint32_t, uint32_t) {
                             TownCell* cell = CellAt(c, r, layer);
                             // The tile is looked up from the cell, which may by now hold another
                             // one than tileId; the overdraw to take back is that of the strip
                             // actually standing there.
                             const CIsoAnim* owner = TileOf(*cell);
                             const uint8_t strip = DrawnStrip(*cell, owner);
                             if (strip != kNoStrip)
                                 RecountOverdraw(owner->GetStripRects()[strip], c, r, layer);
                             cell->index = replacement;
                             cell->strip = 0;
                         });
    // Given up only after the walk, which still finds the tile through the cells' indexes.
    m_tiles.Remove(tileId, false);
}

// Takes back the overdraw a tall strip put on the cells above it in its column. A strip no higher
// than one tile reaches over nothing and changes no count.
void CLightningView::RecountOverdraw(const TileRect& strip, uint32_t column, uint32_t row, int layer) {
    const int32_t tileHeight = m_tileSize[1];
    const int32_t height = static_cast<int32_t>(strip.h);
    if (tileHeight <= 0 || height <= tileHeight || layer < 0 || layer > kObjectLayer)
        return;
    // Cells straight above each other are two rows apart. With tiles 30 high, a strip of 100 gives
    // n = 70 / 30 = 2 and top = row - 6; from row 20 the walk visits rows 14, 16 and 18. The sums
    // are signed 64-bit because an unsigned row would wrap when the reach passes the top of the
    // grid.
    const int64_t n = (height - tileHeight) / tileHeight;
    const int64_t top = static_cast<int64_t>(row) - 2 * (n + 1);
    if (top < 0)
        return;
    auto& cells = m_grid.layers[static_cast<size_t>(layer)];
    for (int64_t i = 0; i <= n; ++i) {
        const uint32_t r = static_cast<uint32_t>(top + 2 * i);
        TownCell* cell = CellAt(column, r, layer);
        if (!cell)
            break;
        // This strip's mark on a cell is its distance in steps of two rows: 3, 2 and 1 for rows
        // 14, 16 and 18 in the example above. Another value comes from a different strip and must
        // stay.
        if (cell->overdraw == n + 1 - i)
            cell->overdraw = 0;
        // A tall strip on the walk reaches over the cells above it again.
        const CIsoAnim* owner = TileOf(*cell);
        const uint8_t drawn = DrawnStrip(*cell, owner);
        if (drawn != kNoStrip)
            RaiseOverdraw(cells, m_grid.columns, m_grid.rows, column, r,
                          static_cast<int32_t>(owner->GetStripRects()[drawn].h), tileHeight);
    }
}

// Cells inside the area get fill. An object that only partly lies in the area is removed whole,
// and its cells outside the area keep fillCut.
bool CLightningView::FillArea(uint32_t column, uint32_t row, uint32_t w, uint32_t h, int layer, uint16_t fill,
                              uint16_t fillCut) {
    if (layer < 0 || layer > kObjectLayer)
        return false;
    return ForEachFootprintCell(column, row, w, h, [&](uint32_t c, uint32_t r, uint32_t, uint32_t) {
        TownCell* cell = CellAt(c, r, layer);
        if (const CIsoAnim* tile = TileOf(*cell)) {
            if (tile->GetFootprintWidth() > 1 || tile->GetFootprintHeight() > 1) {
                uint32_t baseColumn = c;
                uint32_t baseRow = r;
                if (FindObjectBaseCell(&baseColumn, &baseRow, layer))
                    ClearFootprint(baseColumn, baseRow, cell->index, layer, fillCut);
            }
            // Where the cut above has covered this cell, its index is fillCut by now, and a
            // fillCut of 0 makes this call return at once.
            ClearFootprint(c, r, cell->index, layer, fill);
        }
        cell->index = fill;
        cell->strip = 0;
    });
}

// Moves the given cell to the base cell of the object on it and returns the footprint's width, or
// 0 when no tile is found. The cell may have moved down even then, so FillArea passes copies.
uint32_t CLightningView::FindObjectBaseCell(uint32_t* column, uint32_t* row, int layer) const {
    const iso::Grid grid = CellGrid();
    const TownCell* cell = CellAt(*column, *row, layer);
    // From an inner cell straight down to the footprint's front edges.
    while (cell && TileOf(*cell) && DrawnStrip(*cell, TileOf(*cell)) == kNoStrip) {
        uint32_t c = *column;
        uint32_t r = *row;
        if (!iso::StepCell(grid, c, r, iso::kDown))
            break;
        *column = c;
        *row = r;
        cell = CellAt(c, r, layer);
    }
    const CIsoAnim* tile = cell ? TileOf(*cell) : nullptr;
    const uint8_t s = cell ? DrawnStrip(*cell, tile) : kNoStrip;
    if (!tile || s == kNoStrip)
        return 0;
    // Strips 0 to w - 1 run along the left front edge and end at the base cell; higher ones climb
    // the right edge. With w = 3, strip 0 is two steps down-right from the base, strip 2 is the
    // base itself, and strip 3 is one step down-left from it.
    const uint32_t w = tile->GetFootprintWidth();
    const uint8_t direction = s >= w ? iso::kDownLeft : iso::kDownRight;
    const uint32_t steps = s >= w ? s - w + 1 : w - 1 - s;
    for (uint32_t k = 0; k < steps; ++k)
        iso::StepCell(grid, *column, *row, direction);
    return w;
}

// True means the tile went into the ground layer; false means an object or an unregistered tile
// id.
bool CLightningView::SetCellTile(uint32_t column, uint32_t row, uint16_t tileId) {
    CIsoAnim* tile = m_tiles.Get(tileId);
    if (!tile)
        return false;
    const uint32_t w = tile->GetFootprintWidth();
    const uint32_t h = tile->GetFootprintHeight();
    const uint32_t category = tile->GetCategory();
    m_minimapRefresh = true;
    if (IsGroundCategory(category)) {
        // Clearing must come before writing, or it would wipe the new tile. Larger ground tiles
        // cut by the area leave default ground on their remaining cells, so no hole shows beside
        // the new tile.
        FillArea(column, row, w, h, kGroundLayer, 0, FindTile(kCategoryDefaultGround, 0, 1));
        WriteFootprint(column, row, tileId, kGroundLayer);
        // These two ground categories also clear away the objects standing on their area.
        if (category == 23 || category == 25)
            FillArea(column, row, w, h, kObjectLayer, 0, 0);
        return true;
    }
    FillArea(column, row, w, h, kObjectLayer, 0, 0);
    WriteFootprint(column, row, tileId, kObjectLayer);
    return false;
}

// ---- the draw target ----

void CLightningView::CreateDrawTarget(bool offscreen) {
    // The view owns its target through a plain pointer, so the old one is deleted first. The new
    // one has no size yet; SetDisplayOptions calls InitDrawTarget right after this.
    DeleteDrawTarget();
    if (offscreen)
        m_drawTarget = new COffscreenViewTarget;
    else
        m_drawTarget = new CDirectViewTarget;
}

void CLightningView::DeleteDrawTarget() {
    delete m_drawTarget;
    // Init, Reset and InvalidateAll are skipped while the pointer is null, so the view can be
    // without a target.
    m_drawTarget = nullptr;
}

void CLightningView::InitDrawTarget(int32_t width, int32_t height, int32_t x, int32_t y) {
    if (m_drawTarget)
        m_drawTarget->Init(width, height, x, y);
}

void CLightningView::ResetDrawTarget() {
    if (m_drawTarget)
        m_drawTarget->Reset();
}

void CLightningView::InvalidateDrawTarget() {
    if (m_drawTarget)
        m_drawTarget->InvalidateAll();
}
