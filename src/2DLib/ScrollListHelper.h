#pragma once
// A vertical scroll bar coupled with a list of rows of one height: the bar shows only when more
// rows exist than fit; its pixel position becomes the first and one-past-last visible row and
// the part of the first row scrolled out; movements are reported with their pixel change, and
// once the user lets go of the bar the position snaps to a whole row. The row height is the
// bar's step, the visible rows its steps per page.
#include "2DLib/KVScrollbar.h"

#include <cstdint>

class CScrollListHelper {
public:
    CScrollListHelper();
    virtual ~CScrollListHelper();
    CScrollListHelper(const CScrollListHelper&) = delete;
    CScrollListHelper& operator=(const CScrollListHelper&) = delete;

    // Not shown, every counter 0; the snap switch and the bar stay as they are.
    void Reset();
    // Shows the bar for more rows than fit and hides it for fewer, and sizes its content.
    void SetRowCount(int32_t rows);
    // Once per frame: true when the position moved (GetLastDelta holds the change).
    bool Update();
    // The row fields from the position; a list without content (or rows of no height) has no
    // rows.
    void UpdateRows();
    // The snap of Update alone: true when the position moved to a row boundary.
    bool SnapToRow();

    CKVScrollbar& GetScrollbar() { return m_bar; }
    void SetSnap(bool snap) { m_snap = snap; }
    bool IsSnapping() const { return m_snap; }
    bool IsShown() const { return m_shown; }
    int32_t GetRowCount() const { return m_rowCount; }
    int32_t GetPosition() const { return m_position; }
    int32_t GetFirstRow() const { return m_firstRow; }
    int32_t GetEndRow() const { return m_endRow; }
    int32_t GetRemainder() const { return m_remainder; }
    int32_t GetLastDelta() const { return m_lastDelta; }

private:
    int32_t RowHeight() const { return m_bar.GetStep(); }
    int32_t VisibleRows() const { return m_bar.GetStepsPerPage(); }
    // The snap step; the position it started from in *old.
    bool Snap(int32_t* old);

    bool m_snap = true;
    CKVScrollbar m_bar;
    bool m_shown = false;
    int32_t m_rowCount = 0;
    int32_t m_position = 0;
    int32_t m_firstRow = 0;
    int32_t m_endRow = 0;
    int32_t m_remainder = 0;
    int32_t m_lastDelta = 0;
};
