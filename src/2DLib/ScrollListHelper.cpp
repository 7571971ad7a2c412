/*
 * Turns the pixel position of a scroll bar into a range of rows. SetRowCount sizes the bar, Update
 * reads its position once per frame, and UpdateRows derives the row fields from it; Snap then
 * moves a resting position to a row boundary and writes it back to the bar.
 */
#include "2DLib/ScrollListHelper.h"

#include <algorithm>
#include <climits>

CScrollListHelper::CScrollListHelper() = default;

CScrollListHelper::~CScrollListHelper() = default;

void CScrollListHelper::Reset() {
    m_shown = false;
    m_rowCount = m_position = m_firstRow = m_endRow = m_remainder = m_lastDelta = 0;
}

void CScrollListHelper::SetRowCount(int32_t rows) {
    // Hidden by its owner in the meantime.
    if (m_shown && !m_bar.IsVisible())
        m_shown = false;
    const int32_t visible = VisibleRows();
    if (m_shown && rows <= visible) {
        m_bar.SetVisible(false);
        m_shown = false;
    } else if (!m_shown && rows > visible) {
        m_bar.SetVisible(true);
        m_shown = true;
    } else if (rows == m_rowCount) {
        return;
    }
    m_rowCount = rows;
    const int64_t content = int64_t{rows} * RowHeight();
    m_bar.SetContentSize(int32_t(std::clamp<int64_t>(content, 0, INT32_MAX)));
    // Read back because the bar may have adjusted its position to the new content size.
    m_position = m_bar.GetScrollPosition(nullptr);
    UpdateRows();
}

void CScrollListHelper::UpdateRows() {
    const int32_t height = RowHeight();
    const int32_t content = m_bar.GetContentSize();
    if (content == 0 || height <= 0) {
        Reset();
        return;
    }
    // With rows of 20 pixels, position 50 and 5 visible rows, the first row is 2, the remainder 10
    // and the end row 2 + 5 + 1 = 8, if that many rows exist.
    m_firstRow = m_position / height;
    m_remainder = m_position - m_firstRow * height;
    m_rowCount = content / height;
    // A partly shown row at the bottom counts as visible.
    const int64_t end = int64_t{m_firstRow} + VisibleRows() + (m_remainder != 0 ? 1 : 0);
    m_endRow = int32_t(std::min<int64_t>(end, m_rowCount));
}

bool CScrollListHelper::Snap(int32_t* old) {
    *old = m_position;
    const int32_t height = RowHeight();
    if (height <= 0 || m_remainder == 0)
        return false;
    // More than half a row scrolled out moves on to the next row.
    if (m_remainder > height / 2)
        ++m_firstRow;
    // For content 240 and page 105 the furthest position is 135; row 7 would start at 140, so row
    // 6 at 120 is taken.
    const int32_t last = std::max(0, m_bar.GetContentSize() - m_bar.GetPageSize());
    if (int64_t{m_firstRow} * height > last)
        m_firstRow = last / height;
    m_position = m_firstRow * height;
    m_endRow = int32_t(std::min<int64_t>(int64_t{m_firstRow} + VisibleRows(), m_rowCount));
    m_remainder = 0;
    m_bar.SetScrollPosition(m_position);
    return true;
}

bool CScrollListHelper::SnapToRow() {
    int32_t old = 0;
    return Snap(&old);
}

bool CScrollListHelper::Update() {
    if (!m_shown)
        return false;
    const int32_t old = m_position;
    bool changed = false;
    m_position = m_bar.GetScrollPosition(&changed);
    // A position that Snap itself wrote equals the old one here and is not reported a second time.
    if (changed && m_position != old) {
        m_lastDelta = m_position - old;
        UpdateRows();
        return true;
    }
    int32_t from = 0;
    if (m_snap && m_remainder != 0 && !m_bar.IsDragging() && Snap(&from)) {
        m_lastDelta = m_position - from;
        return true;
    }
    return false;
}
