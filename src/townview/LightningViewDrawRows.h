/*
 * Walks one grid row rightwards in steps of the tile width, handing f each cell's column and x
 * until the right edge or the grid ends.
 */
#pragma once
// The row walk the town view's drawing passes share.
#include "townview/LightningView.h"

template <class F> void CLightningView::ForEachRowCell(const RowWalk& row, int32_t right, F&& f) const {
    const int32_t w = m_tileSize[0];
    if (w <= 0 || row.row < 0 || uint32_t(row.row) >= m_grid.rows)
        return;
    const int32_t columns = static_cast<int32_t>(m_grid.columns);
    int32_t column = row.column;
    // Negative columns are skipped but still advance x, so column 0 lands in its proper place.
    for (int32_t x = row.x; x < right && column < columns; x += w, ++column)
        if (column >= 0)
            f(column, x);
}
