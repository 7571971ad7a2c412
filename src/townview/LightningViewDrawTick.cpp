// The town view's per-frame work around its drawing: the tick of the visible tiles, and the
// scroll blit that moves the picture already on screen after a scroll instead of drawing it
// again.
#include <cmath>
#include <cstdlib>

#include "2DLib/Animation2D.h"
#include "2DLib/GameWindow.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "gamescreen/GameScreen.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "townview/LightningViewDrawRows.h"

namespace {

// The surface the screen picture is kept on between frames.
constexpr intptr_t kScreenSurface = -3;
constexpr uint32_t kScrollBlitFlags = 4;

DodRect Moved(const DodRect& rect, int32_t dx, int32_t dy) {
    return {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

// Adds a rectangle and its copy that the scroll blit moved by (-sx, -sy).
void InvalidateBoth(const DodRect& rect, int32_t sx, int32_t sy) {
    g_ScreenList.AddDirtyRect(rect);
    g_ScreenList.AddDirtyRect(Moved(rect, -sx, -sy));
}

}  // namespace

void CLightningView::TickCell(int32_t column, int32_t row, int32_t x, int32_t y, bool anyStrip) {
    const TownCell* cell = m_grid.At(kObjectLayer, uint32_t(column), uint32_t(row));
    CIsoAnim* tile = cell ? TileOf(*cell) : nullptr;
    const uint8_t strip = cell ? DrawnStrip(*cell, tile) : kNoStrip;
    if (!tile || strip == kNoStrip || (!anyStrip && strip != 0))
        return;
    EnterCell(cell);
    tile->Tick(strip >= tile->GetFootprintWidth() ? x + m_downVector[0] : x, y, strip);
}

void CLightningView::TickVisibleTiles() {
    const int32_t w = m_tileSize[0];
    const int32_t pairHeight = m_tileSize[1] + 1;
    if (w <= 0 || pairHeight <= 0 || m_grid.Empty())
        return;
    m_currentLayer = kObjectLayer;
    const int32_t columns = int32_t(std::ceil(double(GetWidth() + m_downVector[0]) / double(w)));
    const int32_t rows = int32_t(std::ceil(2.0 * double(GetHeight() + m_downVector[1]) / double(pairHeight)));
    const int32_t gridRows = int32_t(m_grid.rows);
    const int32_t gridColumns = int32_t(m_grid.columns);
    // Calls f (column, x) for cells 0 .. C - 1 of a visible row inside the grid.
    const auto forCells = [&](const RowWalk& row, int32_t from, auto&& f) {
        if (row.row < 0 || row.row >= gridRows)
            return;
        for (int32_t i = from; i < columns; ++i) {
            const int32_t column = row.column + i;
            if (column >= gridColumns)
                break;
            f(i, column, row.x + i * w);
        }
    };

    // 1. The origin row: its first cell, and the front-left edges cut by the top.
    if (rows > 0) {
        const RowWalk row = VisibleRow(0);
        forCells(row, 0, [&](int32_t i, int32_t column, int32_t x) {
            if (i == 0) {
                TickCell(column, row.row, x, row.y, true);
                return;
            }
            const TownCell* cell = m_grid.At(kObjectLayer, uint32_t(column), uint32_t(row.row));
            const CIsoAnim* tile = cell ? TileOf(*cell) : nullptr;
            const uint8_t strip = cell ? DrawnStrip(*cell, tile) : kNoStrip;
            if (tile && strip != kNoStrip && strip < tile->GetFootprintWidth())
                TickCell(column, row.row, x, row.y, true);
        });
    }
    // 2. Inside the view every tile from its strip 0; on an even row the first cell is cut by
    // the left edge and ticks through any strip.
    for (int32_t r = 1; r <= rows - 3; ++r) {
        const RowWalk row = VisibleRow(r);
        const bool even = (row.row & 1) == 0;
        forCells(row, 0, [&](int32_t i, int32_t column, int32_t x) {
            TickCell(column, row.row, x, row.y, even && i == 0);
        });
    }
    // 3. The last two rows: every cell and the cells below it, for tall tiles standing below
    // the view.
    const int32_t reach = std::max(m_shadowClipCorrect, 0);
    for (int32_t r = std::max(rows - 2, 1); r <= rows - 1; ++r) {
        const RowWalk row = VisibleRow(r);
        forCells(row, 0, [&](int32_t, int32_t column, int32_t x) {
            for (int32_t j = 0; j <= reach && row.row + 2 * j < gridRows; ++j)
                TickCell(column, row.row + 2 * j, x, row.y + j * pairHeight, true);
        });
    }
    m_currentCell = nullptr;
}

void CLightningView::ScrollBlit() {
    // 1.
    if (m_originColumn == m_prevOriginColumn && m_originRow == m_prevOriginRow) {
        m_scrollBlit = true;
        return;
    }
    // 2. and 3. The ground buffer and the ripples follow the map.
    const int32_t sx = (m_originColumn - m_prevOriginColumn) * m_tileSize[0];
    const int32_t sy = (m_originRow - m_prevOriginRow) * m_downVector[1];
    if (m_drawTarget)
        m_drawTarget->Scroll(sx, sy);
    if (m_displayOptions[kOptionRipples])
        ScrollRipples(sx, sy);
    if (!m_scrollBlit || !IsVisible()) {
        // 5. The next scroll may reuse the picture drawn in this frame.
        m_scrollBlit = true;
        return;
    }

    // 4. The part of the screen picture that is still valid moves by one copy.
    const int32_t width = GetWidth() - std::abs(sx);
    const int32_t height = GetHeight() - std::abs(sy);
    if (width <= 0 || height <= 0)
        return;
    const int32_t srcX = sx > 0 ? GetX() + sx : GetX();
    const int32_t dstX = sx > 0 ? GetX() : GetX() - sx;
    const int32_t srcY = sy > 0 ? GetY() + sy : GetY();
    const int32_t dstY = sy > 0 ? GetY() : GetY() - sy;
    const intptr_t oldSource = dod_SetRenderSource(kScreenSurface);
    const intptr_t oldDest = dod_SetRenderDest(kScreenSurface);
    const int32_t copied = dod_Blt(srcX, srcY, dstX, dstY, width, height, kScrollBlitFlags);
    dod_SetRenderSource(oldSource);
    dod_SetRenderDest(oldDest);
    // A failed copy leaves the whole view dirty from the scroll.
    if (copied != 0)
        return;
    g_ScreenList.SubtractDirtyRect({dstX, dstY, dstX + width, dstY + height});
    InvalidateFixedOverlays(sx, sy);
}

void CLightningView::InvalidateFixedOverlays(int32_t sx, int32_t sy) {
    const DodRect view{GetX(), GetY(), GetX() + GetWidth(), GetY() + GetHeight()};
    const auto overView = [&](const DodRect& r) {
        return r.left < view.right && r.right > view.left && r.top < view.bottom && r.bottom > view.top;
    };
    // The selection rectangle's outline, as drawn on the screen.
    for (const DodRect& map : {m_selectRect, m_prevSelectRect}) {
        if (m_rectSelectState <= 1)
            break;
        const DodRect screen{map.left - m_scrollX, map.top + GetY() - m_scrollY, map.right - m_scrollX,
                             map.bottom + GetY() - m_scrollY};
        InvalidateRectOutline(screen);
        InvalidateRectOutline(Moved(screen, -sx, -sy));
    }
    // The mouse cursor, wherever its hot spot lies in it.
    if (C2DAnimation* cursor = g_ScreenList.GetCurrentCursor()) {
        const int32_t w = cursor->GetWidth();
        const int32_t h = cursor->GetHeight();
        const DodRect around{g_MouseX - w, g_MouseY - h, g_MouseX + w, g_MouseY + h};
        if (overView(around))
            InvalidateBoth(around, sx, sy);
    }
    // The game screen's tooltip and every panel, button and side area over the view.
    if (CGameScreen* screen = TheGameScreen()) {
        if (screen->IsTooltipShown()) {
            DodRect tooltip{};
            screen->GetTooltipRect(&tooltip);
            if (overView(tooltip))
                InvalidateBoth(tooltip, sx, sy);
        }
        for (int32_t i = 0; i < screen->GetChildCount(); ++i) {
            CDrawable* child = screen->GetChildAt(i);
            if (!child || child == this || !child->IsVisible())
                continue;
            Point3 at{};
            child->GetPosition(&at);
            const DodRect rect{at.x, at.y, at.x + child->GetWidth(), at.y + child->GetHeight()};
            if (overView(rect))
                InvalidateBoth(rect, sx, sy);
        }
    }
    // The build preview at its place and where the copy moved its old picture.
    if (CIsoAnim* preview = m_previewTile != 0 ? m_tiles.Get(m_previewTile) : nullptr) {
        int32_t x = 0, y = 0;
        CellToScreen(m_previewColumn - m_originColumn, m_previewRow - m_originRow, &x, &y);
        preview->InvalidateWhole(x, y);
        if (m_previewDrawn)
            preview->InvalidateWhole(m_previewDrawnX - sx, m_previewDrawnY - sy);
    }
}
