// The build preview: the building chosen in the build menu follows the pointer over the town,
// tinted by whether it may stand there, over the shaded objects and the highlighted lots; the
// button going up orders it by command 33.
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/SessionLink.h"
#include "gamescreen/BuildMenu.h"
#include "session/GameSession.h"
#include "townview/DwellingTile.h"
#include "townview/LightningView.h"
#include "townview/TownMap.h"
#include "world/Town.h"

namespace {

constexpr uint32_t kPreviewAllowed = 0xB4FFFFFFu;
constexpr uint32_t kPreviewRefused = 0xFF808080u;
constexpr uint32_t kLargeWellCategory = 95;
constexpr uint32_t kLargeWellKeys[2] = {96, 160};
// Command 33 carries the cell as bytes.
constexpr int32_t kLargestByteCell = 255;

bool IsDwellingCategory(uint32_t category) { return category == 42 || category == 80 || category == 81; }

}  // namespace

uint32_t CLightningView::PreviewTintAt(int32_t column, int32_t row) const {
    // The lot map's row is the grid's column.
    if (!g_BuildMenu || m_mapId < 0 || m_mapId >= kFirstNonTownMap)
        return kPreviewRefused;
    return g_BuildMenu->CanPlaceAt(m_mapId, column, row) ? kPreviewAllowed : kPreviewRefused;
}

void CLightningView::ReplaceSiteOverlay() {
    m_siteOverlay.clear();
    if (g_BuildMenu && m_mapId >= 0 && m_mapId < kFirstNonTownMap && !m_grid.Empty()) {
        // The build menu's sites run lot column after lot column, and the lot map's row is the
        // grid's column: one byte per grid cell, row after row, of a grid as wide as the lot
        // map has rows.
        const std::vector<uint8_t> sites = g_BuildMenu->FindBuildSites(m_mapId);
        const CTownLotMap& lots = g_Towns[m_mapId].m_lotMap;
        const size_t width = size_t(lots.m_rows);
        if (!sites.empty() && sites.size() == width * size_t(lots.m_columns)) {
            m_siteOverlay.assign(size_t(m_grid.columns) * m_grid.rows, 0);
            for (uint32_t r = 0; r < m_grid.rows && r < uint32_t(lots.m_columns); ++r)
                for (uint32_t c = 0; c < m_grid.columns && c < width; ++c)
                    m_siteOverlay[size_t(r) * m_grid.columns + c] = sites[size_t(r) * width + c] != 0 ? 1 : 0;
        }
    }
    if (g_TownMap)
        g_TownMap->SetSiteOverlay(m_siteOverlay.empty() ? nullptr : &m_siteOverlay);
}

void CLightningView::ClearSiteOverlay() {
    m_siteOverlay.clear();
    if (g_TownMap)
        g_TownMap->SetSiteOverlay(nullptr);
}

void CLightningView::SetBuildPreview(uint16_t tileId) {
    // 1.
    if (tileId == m_previewTile)
        return;
    // 2. The old picture goes.
    if (m_previewTile != 0)
        if (CIsoAnim* old = m_tiles.Get(m_previewTile)) {
            int32_t x = 0, y = 0;
            CellToScreen(m_previewColumn - m_originColumn, m_previewRow - m_originRow, &x, &y);
            old->InvalidateWhole(x, y);
        }
    m_previewTile = tileId;
    if (tileId != 0) {
        // 3. The tint asks the build menu, which may pick another tile for a house's facing
        // (and set it here at once).
        m_previewTint = PreviewTintAt(m_previewColumn, m_previewRow);
        ReplaceSiteOverlay();
        InvalidateView(true);
        if (!m_objectShading) {
            if (m_ownBuildingsTint) {
                m_ownBuildingsTint = false;
                InvalidateView(true);
            }
            m_objectShading = true;
            InvalidateView(true);
        }
        return;
    }
    // 4.
    if (!m_siteOverlay.empty()) {
        InvalidateView(true);
        ClearSiteOverlay();
    }
    m_objectShading = false;
    InvalidateView(true);
}

void CLightningView::MovePreviewTo(const Point3& point) {
    uint32_t column = 0, row = 0;
    if (!MapToCell(point.x + m_tileSize[0] - m_downVector[0] - GetX(),
                   point.y + m_tileSize[1] - GetY() - m_downVector[1], &column, &row))
        return;
    const int32_t c = int32_t(column) + m_originColumn;
    const int32_t r = int32_t(row) + m_originRow;
    if (c == m_previewColumn && r == m_previewRow)
        return;
    // The old and the new place are drawn again.
    if (CIsoAnim* tile = m_tiles.Get(m_previewTile)) {
        int32_t x = 0, y = 0;
        CellToScreen(m_previewColumn - m_originColumn, m_previewRow - m_originRow, &x, &y);
        tile->InvalidateWhole(x, y);
        CellToScreen(c - m_originColumn, r - m_originRow, &x, &y);
        tile->InvalidateWhole(x, y);
    }
    m_previewColumn = c;
    m_previewRow = r;
}

void CLightningView::UpdatePreviewTint() {
    if (m_previewTile == 0)
        return;
    MovePreviewTo(m_mouse);
    const uint32_t tint = PreviewTintAt(m_previewColumn, m_previewRow);
    if (tint != m_previewTint)
        if (CIsoAnim* tile = m_tiles.Get(m_previewTile)) {
            int32_t x = 0, y = 0;
            CellToScreen(m_previewColumn - m_originColumn, m_previewRow - m_originRow, &x, &y);
            tile->InvalidateWhole(x, y);
        }
    m_previewTint = tint;
}

void CLightningView::RebuildSiteOverlay() {
    if (m_siteOverlay.empty() || m_mapId < 0 || m_mapId >= kFirstNonTownMap)
        return;
    // Once per change: not every site mask clears the town's flag.
    const bool changed = g_Towns[m_mapId].m_lotMap.m_changed != 0;
    const bool seen = m_lotChangeSeen;
    m_lotChangeSeen = changed;
    if (!changed || seen)
        return;
    ReplaceSiteOverlay();
    m_lotChangeSeen = g_Towns[m_mapId].m_lotMap.m_changed != 0;
    InvalidateView(true);
}

uint8_t CLightningView::PreviewVariant(const CIsoAnim& tile) {
    const uint32_t category = tile.GetCategory();
    // A house's facing is its preview tile's: the build menu finds the tile by the facing the
    // lot allows.
    if (IsDwellingCategory(category)) {
        const auto* house = dynamic_cast<const CDwellingTile*>(&tile);
        return uint8_t(house ? house->GetFacing() : kFacingWest);
    }
    // The large well's key is the one that finds its tile.
    if (category == kLargeWellCategory) {
        for (uint32_t key : kLargeWellKeys)
            if (FindTile(category, key, 1) == tile.GetTileId())
                return uint8_t(key);
        return uint8_t(kLargeWellKeys[1]);
    }
    return 0;
}

void CLightningView::PostBuildCommand() {
    const CIsoAnim* tile = m_previewTile != 0 ? m_tiles.Get(m_previewTile) : nullptr;
    if (!tile || m_previewTint != kPreviewAllowed)
        return;
    // The cell travels as two bytes: a cell beyond them orders nothing.
    if (m_previewColumn < 0 || m_previewRow < 0 || m_previewColumn > kLargestByteCell ||
        m_previewRow > kLargestByteCell)
        return;
    GameCommand cmd;
    cmd.type = CMD_BUILD_BY_CODE;
    cmd.p1 = (CurrentSession().m_currentPlayer & 0xFF) | (uint32_t(m_mapId) & 0xFF) << 8 |
             uint32_t(m_previewColumn) << 16 | uint32_t(m_previewRow) << 24;
    cmd.p2 = (tile->GetCategory() & 0xFF) | uint32_t(PreviewVariant(*tile)) << 8;
    static_cast<void>(g_GameSession.PostCommand(cmd));
}
