// The town view's object layer: tile strips and figure slices row by row, the tall strips and
// figures standing below the view in their depth order, the ghost tiles, and the fog drawn over
// it all with the objects again through their masks.
#include <algorithm>

#include "pixmoor/device2d/core/DodExports.h"
#include "townview/LightningViewDrawRows.h"

namespace {

intptr_t Handle(CMemoryTexture* texture) { return reinterpret_cast<intptr_t>(texture); }

constexpr uint32_t kWhite = 0xFFFFFFFFu;
// The object layer dimmed while a building to be placed is shown over it.
constexpr uint32_t kObjectShade = 0x69FFFFFFu;
constexpr uint32_t kGhostColour = 0xB4FFFFFFu;
// The fog texture's side and the side it is stretched to.
constexpr int32_t kFogTextureSide = 256;
constexpr int32_t kFogTileSide = 1024;
constexpr int32_t kFogBands = 20;
constexpr int32_t kFogCloudsDrawnPerBand = 3;

// One more entry than the list holds: an unused entry is all ones.
constexpr CLightningView::DepthStrip kUnusedDepthStrip{-1, -1, nullptr, 0xFFFF, 0xFFFF, 0xFF, 0xFF};
constexpr size_t kDepthStripGrowth = 20;

}  // namespace

void CLightningView::DrawFigureChain(const TownCell* figureCell, uint32_t shade) {
    if (!figureCell || figureCell->index == 0)
        return;
    // Figures are drawn in their own colours, also while the objects are dimmed.
    dod_SetConstantColor(kWhite);
    DrawFigureSlice(figureCell->index, figureCell->strip);
    dod_SetConstantColor(shade);
}

void CLightningView::DrawRowStrips(const RowWalk& row, StripMode mode, uint32_t shade) {
    const int layer = mode == StripMode::kGround ? kGroundLayer : kObjectLayer;
    const bool figures = mode == StripMode::kObject;
    if (row.row < 0 || uint32_t(row.row) >= m_grid.rows)
        return;
    // A figure standing on the cell left of the first one reaches into the view.
    if (figures && row.column > 0)
        DrawFigureChain(m_grid.At(kFigureLayer, uint32_t(row.column - 1), uint32_t(row.row)), shade);
    ForEachRowCell(row, GetX() + GetWidth(), [&](int32_t column, int32_t x) {
        if (figures)
            DrawFigureChain(m_grid.At(kFigureLayer, uint32_t(column), uint32_t(row.row)), shade);
        const TownCell* cell = m_grid.At(layer, uint32_t(column), uint32_t(row.row));
        CIsoAnim* tile = cell ? TileOf(*cell) : nullptr;
        const uint8_t strip = cell ? DrawnStrip(*cell, tile) : kNoStrip;
        if (!tile || strip == kNoStrip)
            return;
        EnterCell(cell);
        switch (mode) {
        case StripMode::kGround: tile->DrawToTarget(m_drawTarget, x, row.y, strip); break;
        case StripMode::kObject: tile->Draw(x, row.y, strip); break;
        case StripMode::kMasked: tile->DrawMasked(x, row.y, strip); break;
        }
    });
}

void CLightningView::CollectTallStrips(const RowWalk& row, int layer) {
    if (row.row < 0 || uint32_t(row.row) >= m_grid.rows)
        return;
    const int32_t pairHeight = m_tileSize[1] + 1;
    const int32_t bottom = GetY() + GetHeight();
    ForEachRowCell(row, GetX() + GetWidth(), [&](int32_t column, int32_t x) {
        const TownCell* cell = m_grid.At(layer, uint32_t(column), uint32_t(row.row));
        const uint32_t reach = cell ? cell->overdraw : 0;
        for (uint32_t j = 1; j <= reach; ++j) {
            const uint32_t below = uint32_t(row.row) + 2 * j;
            if (below >= m_grid.rows)
                break;
            const TownCell* standing = m_grid.At(layer, uint32_t(column), below);
            const CIsoAnim* tile = TileOf(*standing);
            const uint8_t strip = DrawnStrip(*standing, tile);
            if (!tile || strip == kNoStrip)
                continue;
            const int32_t y = row.y + int32_t(j) * pairHeight;
            if (y - int32_t(tile->GetStripRects()[strip].h) <= bottom)
                InsertDepthStrip({x, y, standing, standing->index, 0, strip, 0});
        }
    });
}

void CLightningView::DrawCollectedStrips(StripMode mode) {
    for (size_t i = 0; i < m_depthCount; ++i) {
        const DepthStrip& entry = m_depthStrips[i];
        CIsoAnim* tile = entry.tile != 0 ? m_tiles.Get(entry.tile) : nullptr;
        if (!tile)
            continue;
        EnterCell(entry.cell);
        if (mode == StripMode::kGround)
            tile->DrawToTarget(m_drawTarget, entry.x, entry.y, entry.strip);
        else
            tile->DrawMasked(entry.x, entry.y, entry.strip);
    }
}

void CLightningView::InsertDepthStrip(const DepthStrip& entry) {
    if (m_depthCount == m_depthStrips.size())
        m_depthStrips.resize(m_depthStrips.size() + kDepthStripGrowth, kUnusedDepthStrip);
    size_t at = m_depthCount;
    while (at > 0 && m_depthStrips[at - 1].y > entry.y)
        --at;
    std::copy_backward(m_depthStrips.begin() + long(at), m_depthStrips.begin() + long(m_depthCount),
                       m_depthStrips.begin() + long(m_depthCount) + 1);
    m_depthStrips[at] = entry;
    ++m_depthCount;
}

void CLightningView::MergeFigureStrip(int32_t x, int32_t y, const TownCell* cell, uint16_t figure,
                                      uint8_t slice) {
    // A tile strip of the same cell takes the figure along: the figure is drawn before it.
    size_t at = m_depthCount;
    while (at > 0 && m_depthStrips[at - 1].y > y)
        --at;
    for (size_t i = at; i > 0 && m_depthStrips[i - 1].y == y; --i)
        if (m_depthStrips[i - 1].x == x) {
            m_depthStrips[i - 1].figure = figure;
            m_depthStrips[i - 1].slice = slice;
            return;
        }
    InsertDepthStrip({x, y, cell, 0, figure, 0, slice});
}

int32_t CLightningView::DrawViewRows(StripMode mode, uint32_t shade) {
    m_currentLayer = kObjectLayer;
    const int32_t bottom = GetY() + GetHeight();
    int32_t r = 0;
    for (; VisibleRow(r).y < bottom; ++r)
        DrawRowStrips(VisibleRow(r), mode, shade);
    m_depthCount = 0;
    for (; VisibleRow(r).y < bottom + m_tileSize[1]; ++r) {
        DrawRowStrips(VisibleRow(r), mode, shade);
        CollectTallStrips(VisibleRow(r), kObjectLayer);
    }
    return r;
}

void CLightningView::DrawObjectPass() {
    if (!HasRowGeometry())
        return;
    // 1.
    const uint32_t shade = m_previewTile != 0 ? kObjectShade : kWhite;
    dod_SetConstantColor(shade);
    // 2. and 3. The visible rows, then the rows below the view; the tall strips standing further
    // down.
    int32_t r = DrawViewRows(StripMode::kObject, shade);
    // 4. Figures standing further down whose slices reach up into the view.
    const int32_t figureRows = 2 * std::max(m_maxCreatureStripHeight, 0);
    for (int32_t k = 0; k < figureRows; ++k, ++r) {
        RowWalk row = VisibleRow(r);
        if (uint32_t(row.row) >= m_grid.rows)
            break;
        if (m_originColumn != 0) {
            --row.column;
            row.x -= m_tileSize[0];
        }
        ForEachRowCell(row, GetX() + GetWidth(), [&](int32_t column, int32_t x) {
            const TownCell* figures = m_grid.At(kFigureLayer, uint32_t(column), uint32_t(row.row));
            if (figures && figures->index != 0)
                MergeFigureStrip(x, row.y, figures, figures->index, figures->strip);
        });
    }
    // 5. and 6.
    DrawSortedStrips();
    DrawGhostTiles();
    m_currentCell = nullptr;
}

void CLightningView::DrawSortedStrips() {
    const uint32_t shade = m_previewTile != 0 ? kObjectShade : kWhite;
    dod_SetConstantColor(shade);
    for (size_t i = 0; i < m_depthCount; ++i) {
        const DepthStrip& entry = m_depthStrips[i];
        if (entry.figure != 0) {
            dod_SetConstantColor(kWhite);
            DrawFigureSlice(entry.figure, entry.slice);
            dod_SetConstantColor(shade);
        }
        CIsoAnim* tile = entry.tile != 0 ? m_tiles.Get(entry.tile) : nullptr;
        if (!tile)
            continue;
        EnterCell(entry.cell);
        tile->Draw(entry.x, entry.y, entry.strip);
    }
}

void CLightningView::DrawGhostTiles() {
    for (const PlacedGhost& ghost : GetGhostTiles()) {
        CIsoAnim* tile = ghost.tile != 0 ? m_tiles.Get(ghost.tile) : nullptr;
        if (!tile)
            continue;
        int32_t x = 0, y = 0;
        CellToScreen(ghost.column - m_originColumn, ghost.row - m_originRow, &x, &y);
        tile->DrawWhole(x, y, kGhostColour);
    }
}

void CLightningView::DrawFogPass() {
    if (!m_fogTexture)
        return;
    // 1. The fog picture, moving with the map.
    const intptr_t oldSource = dod_SetRenderSource(Handle(m_fogTexture));
    dod_SetConstantColor(m_fogTint);
    for (int32_t ty = ((-m_scrollY) & (kFogTileSide - 1)) - kFogTileSide; ty < GetHeight();
         ty += kFogTileSide)
        for (int32_t tx = ((-m_scrollX) & (kFogTileSide - 1)) - kFogTileSide; tx < GetWidth();
             tx += kFogTileSide)
            dod_StretchBitmapRect(0, 0, GetX() + tx, GetY() + ty, kFogTextureSide, kFogTextureSide,
                                  kFogTileSide, kFogTileSide);
    dod_SetRenderSource(oldSource);

    // 2. The objects again through their masks; figures stay under the fog.
    if (!HasRowGeometry())
        return;
    const uint32_t shade = m_previewTile != 0 ? kObjectShade : kWhite;
    dod_SetConstantColor(shade);
    DrawViewRows(StripMode::kMasked, shade);
    DrawCollectedStrips(StripMode::kMasked);
    m_currentCell = nullptr;

    // 3. The clouds of the bands in view: three of each band's five, and never those of the
    // last band.
    if (!m_displayOptions[kOptionRipples])
        return;
    const int32_t band = m_pixelHeight / kFogBands;
    if (band <= 0)
        return;
    const int32_t first = m_scrollY / band;
    const int32_t last = std::min((m_scrollY + GetHeight()) / band + 1, kFogBands - 1);
    for (int32_t b = first; b < last; ++b)
        for (int32_t cloud = 0; cloud < kFogCloudsDrawnPerBand; ++cloud)
            DrawFogCloud(b, cloud);
}
