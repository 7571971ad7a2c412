/*
 * Advances a height field one generation per Step and bends and shades a finished 32-bit picture
 * with it. Three equal places share one ring buffer: the current heights, the previous ones and a
 * spare that Scroll needs when a plane would cross the ring's end. Disturb writes into the current
 * plane and lists the block, Step overwrites the previous plane with the new generation and swaps
 * the two, and Draw reads the generation Step started from. Resize has to come first, since the
 * planes, bits and lookup tables get their sizes there.
 */
#include "townview/WaterRippleField.h"

#include <algorithm>
#include <cstring>

#include "2DLib/Graphics.h"
#include "pixmoor/device2d/core/DodExports.h"

uint8_t RippleClampTable[767];

namespace {

void FillClampTable() {
    // The bounds fit the users: UpdateBlock yields -253 to 507, and Draw adds a shade of -255..255
    // to a byte. A change to either formula must stay in this range, because RippleClamp does no
    // check of its own.
    for (int32_t i = -255; i <= 511; ++i)
        RippleClampTable[i + 255] = static_cast<uint8_t>(std::clamp(i, 0, 255));
}

// The part of a rectangle inside another; empty when right <= left or bottom <= top.
DodRect Intersect(const DodRect& a, const DodRect& b) {
    return DodRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                   std::min(a.bottom, b.bottom)};
}

bool IsEmpty(const DodRect& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

CWaterRippleField::CWaterRippleField() { FillClampTable(); }

void CWaterRippleField::Resize(int32_t width, int32_t height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    // The ring test lets the first call through even for 0 x 0, which equals the initial size.
    if (width == m_width && height == m_height && !m_ring.empty())
        return;
    m_width = width;
    m_height = height;
    // The extra cell on either side gives the wave rule neighbours to read at the field's edge.
    m_stride = width + 2;
    m_planeSize = static_cast<size_t>(m_stride) * static_cast<size_t>(height + 2);
    m_ring.assign(3 * m_planeSize, 0);
    m_cur = 0;
    m_prev = m_draw = m_planeSize;
    m_spare = 2 * m_planeSize;
    m_rx = m_ry = 0;
    // A row of bits holds the whole blocks plus one column on either side, rounded up to bytes:
    // width 800 has 100 blocks, so 102 bits, and (100 + 9) / 8 = 13 bytes.
    m_rowBytes = (width / 8 + 9) / 8;
    m_bits.assign(static_cast<size_t>(height / 8 + 2) * static_cast<size_t>(m_rowBytes), 0);
    m_active.clear();
    m_active.reserve(kMaxActive);
    m_cleared.clear();
    m_cleared.reserve(kMaxCleared);
    m_offsetX.assign(static_cast<size_t>(width) + 510, 0);
    m_offsetY.assign(static_cast<size_t>(height) + 510, 0);
    // No picture that Draw accepts has pitch 0, so the next drawing rebuilds the tables for the
    // new size.
    m_tablePitch = 0;
}

void CWaterRippleField::Clear() {
    m_active.clear();
    m_cleared.clear();
    if (m_ring.empty())
        return;
    // The spare place may keep old bytes, since Scroll fills a whole plane there before using it.
    ZeroPlane(m_cur);
    ZeroPlane(m_prev);
}

void CWaterRippleField::ZeroPlane(size_t plane) { std::memset(&m_ring[plane], 0, m_planeSize); }

// The highest bit of a byte is the leftmost block, an order CollectDirtyRects relies on. An index
// outside the array reads as unset.
bool CWaterRippleField::TestBit(int32_t bit) const {
    const size_t byte = static_cast<size_t>(bit) / 8;
    return byte < m_bits.size() && (m_bits[byte] & (0x80u >> (bit % 8))) != 0;
}

void CWaterRippleField::SetBit(int32_t bit) {
    const size_t byte = static_cast<size_t>(bit) / 8;
    if (byte < m_bits.size())
        m_bits[byte] = static_cast<uint8_t>(m_bits[byte] | (0x80u >> (bit % 8)));
}

bool CWaterRippleField::IsBitSet(int32_t bx, int32_t by) const {
    // Column and row are checked separately, because a column past the row's end would land on a
    // bit of the next row.
    if (bx < -1 || by < -1 || bx > 8 * m_rowBytes - 2 || by > m_height / 8)
        return false;
    return TestBit(BitIndex(bx, by));
}

void CWaterRippleField::AppendActive(int32_t bx, int32_t by) {
    // A full list drops the block. The activity bit is left to the caller, so Disturb can list a
    // block twice until Step removes the duplicate.
    if (static_cast<int32_t>(m_active.size()) < kMaxActive)
        m_active.push_back(ActiveBlock{static_cast<int16_t>(bx), static_cast<int16_t>(by), BitIndex(bx, by)});
}

void CWaterRippleField::Disturb(int32_t x, int32_t y, int32_t height) {
    if (IsOff())
        return;
    // Scroll moves the planes in whole blocks and keeps the rest in m_rx and m_ry, which turn a
    // screen point into a field cell.
    x = std::clamp(x + m_rx, 0, m_width - 1);
    y = std::clamp(y + m_ry, 0, m_height - 1);
    m_ring[Cell(m_cur, x, y)] = static_cast<uint8_t>(std::clamp(height, 0, 255));
    AppendActive(x / 8, y / 8);
}

// A cell becomes a quarter of its eight neighbours' sum less its own height one generation back,
// written over that old height. A lone 255 in still water gives its neighbours 255 >> 2 = 63 and
// its own cell 0.
int32_t CWaterRippleField::UpdateBlock(int32_t bx, int32_t by) {
    const uint8_t* c = &m_ring[Cell(m_cur, 0, 0)];
    uint8_t* p = &m_ring[Cell(m_prev, 0, 0)];
    const int32_t s = m_stride;
    // A block that reaches past a size that is not a multiple of 8 keeps to the field.
    const int32_t x0 = 8 * bx;
    const int32_t y0 = 8 * by;
    const int32_t columns = std::min(8, m_width - x0);
    const int32_t rows = std::min(8, m_height - y0);
    if (columns <= 0 || rows <= 0)
        return 0;
    int32_t sum = 0;
    bool top = false;
    bool bottom = false;
    bool left = false;
    bool right = false;
    for (int32_t j = 0; j < rows; ++j) {
        const int32_t row = (y0 + j) * s;
        for (int32_t i = 0; i < columns; ++i) {
            const int32_t at = row + x0 + i;
            const int32_t around = c[at - s - 1] + c[at - s] + c[at - s + 1] + c[at - 1] + c[at + 1] +
                                   c[at + s - 1] + c[at + s] + c[at + s + 1];
            int32_t v = (around >> 2) - p[at];
            // Damping takes off about 1/128: 300 becomes 298, while 0..127 lose nothing.
            v -= v >> 7;
            const uint8_t result = RippleClamp(v);
            p[at] = result;
            sum += result;
            if (result != 0) {
                // A nonzero result on an edge means the wave may pass into the next block. A block
                // cut short by the field's end has no row or column 7 on that side and so does not
                // spread there.
                top |= j == 0;
                bottom |= j == 7;
                left |= i == 0;
                right |= i == 7;
            }
        }
    }
    if (sum == 0)
        return 0;
    const auto activate = [this](int32_t nx, int32_t ny) {
        const int32_t bit = BitIndex(nx, ny);
        // The bit keeps a block from being worked twice in one generation; a second run would
        // subtract the fresh result as if it were the old height.
        if (TestBit(bit))
            return;
        AppendActive(nx, ny);
        SetBit(bit);
    };
    if (top && by > 0)
        activate(bx, by - 1);
    // Spreading ends at the last whole block; a partial one at the far edge is listed only through
    // Disturb.
    if (bottom && by + 1 < m_height / 8)
        activate(bx, by + 1);
    if (left && bx > 0)
        activate(bx - 1, by);
    if (right && bx + 1 < m_width / 8)
        activate(bx + 1, by);
    return sum;
}

void CWaterRippleField::Step(uint32_t) {
    m_cleared.clear();
    if (m_active.empty()) {
        m_draw = m_prev;
        return;
    }
    // The activity bits from the list; a block listed twice keeps its first entry.
    std::fill(m_bits.begin(), m_bits.end(), uint8_t{0});
    for (size_t i = 0; i < m_active.size();) {
        if (TestBit(m_active[i].bit)) {
            // The last entry fills the gap and is tested next, so i stays.
            m_active[i] = m_active.back();
            m_active.pop_back();
            continue;
        }
        SetBit(m_active[i].bit);
        ++i;
    }
    // Blocks activated on the way join this same pass.
    for (size_t i = 0; i < m_active.size();) {
        // A copy, because the slot is overwritten below while the position is still needed.
        const ActiveBlock block = m_active[i];
        if (UpdateBlock(block.bx, block.by) != 0) {
            ++i;
            continue;
        }
        m_active[i] = m_active.back();
        m_active.pop_back();
        // The results are all 0, but the current plane still holds the block's last heights. Left
        // there, they would survive the swap and feed into a later wave.
        const int32_t x0 = 8 * block.bx;
        const int32_t y0 = 8 * block.by;
        const int32_t columns = std::min(8, m_width - x0);
        for (int32_t j = 0; j < 8 && y0 + j < m_height && columns > 0; ++j)
            std::memset(&m_ring[Cell(m_cur, x0, y0 + j)], 0, static_cast<size_t>(columns));
        if (static_cast<int32_t>(m_cleared.size()) < kMaxCleared)
            m_cleared.push_back(ClearedBlock{block.bx, block.by});
    }
    std::swap(m_cur, m_prev);
    // The plane the step started from is shown, so a height set by Disturb appears in full after
    // the next step.
    m_draw = m_prev;
}

void CWaterRippleField::CollectDirtyRects(int32_t dx, int32_t dy, const DodRect& clip,
                                          std::vector<DodRect>* out) const {
    const auto add = [&](const DodRect& r) {
        const DodRect cut = Intersect(r, clip);
        if (!IsEmpty(cut))
            out->push_back(cut);
    };
    const int32_t rows = static_cast<int32_t>(m_bits.size()) / std::max(m_rowBytes, 1);
    for (int32_t k = 0; k < rows; ++k) {
        for (int32_t n = 0; n < m_rowBytes; ++n) {
            const uint32_t byte = m_bits[static_cast<size_t>(k * m_rowBytes + n)];
            // Runs of set bits, from the highest bit (the leftmost block) down; a full byte is
            // one run of eight.
            int32_t u = 0;
            while (u < 8) {
                if ((byte & (0x80u >> u)) == 0) {
                    ++u;
                    continue;
                }
                int32_t v = u;
                while (v < 8 && (byte & (0x80u >> v)) != 0)
                    ++v;
                // Bit 0 of a row stands for block -1, hence the - 8. Without offsets, byte 0x60 at
                // n = 0, k = 1 gives u = 1, v = 3 and the rectangle (0, 0) to (16, 8), which is
                // blocks 0 and 1.
                add(DodRect{64 * n + 8 * u - 8 - m_rx - dx, 8 * k - 8 - m_ry - dy,
                            64 * n + 8 * v - 8 - m_rx - dx, 8 * k - m_ry - dy});
                u = v;
            }
        }
    }
    for (const ClearedBlock& block : m_cleared) {
        const int32_t x = 8 * block.bx - m_rx - dx;
        const int32_t y = 8 * block.by - m_ry - dy;
        add(DodRect{x, y, x + 8, y + 8});
    }
}

void CWaterRippleField::MarkDirty(CClipRegion* clipper, int32_t dx, int32_t dy, const DodRect& clip) {
    std::vector<DodRect> rects;
    CollectDirtyRects(dx, dy, clip, &rects);
    CClipRegion* previous = dod_SetActiveClipper(clipper);
    for (const DodRect& r : rects)
        dod_AddClipRect_4i(r.left, r.top, r.right, r.bottom);
    dod_SetActiveClipper(previous);
}

void CWaterRippleField::MarkDirty(const DodRect& viewRect) {
    if (CClipRegion* clipper = g_BackBufferClippers[g_CurrentBackBuffer])
        MarkDirty(clipper, 0, 0, viewRect);
}

// Entry 255 + i is the byte offset of column or row i, held to the picture's edges: negative i
// stay 0 and those past the end repeat the last. At width 800, i = 850 gives 4 * 799 = 3196.
void CWaterRippleField::BuildOffsetTables(int32_t pitch) {
    std::fill(m_offsetX.begin(), m_offsetX.end(), 0);
    std::fill(m_offsetY.begin(), m_offsetY.end(), 0);
    for (int32_t i = 0; i < m_width + 255; ++i)
        m_offsetX[static_cast<size_t>(255 + i)] = 4 * std::min(i, m_width - 1);
    for (int32_t j = 0; j < m_height + 255; ++j)
        m_offsetY[static_cast<size_t>(255 + j)] = pitch * std::min(j, m_height - 1);
    m_tablePitch = pitch;
}

void CWaterRippleField::Draw(uint8_t* pixels, int32_t dx, int32_t dy, const DodRect& clip, int32_t pitch) {
    // The picture is taken to be the field's size: with a shorter pitch nothing is drawn, and no
    // pixel outside it is read or written.
    if (IsOff() || !pixels || pitch < 4 * m_width || m_active.empty())
        return;
    if (pitch != m_tablePitch)
        BuildOffsetTables(pitch);
    const DodRect frame = Intersect(clip, DodRect{0, 0, m_width, m_height});
    const int32_t* tx = m_offsetX.data() + 255;
    const int32_t* ty = m_offsetY.data() + 255;
    for (const ActiveBlock& block : m_active) {
        const int32_t bx = 8 * block.bx - m_rx - dx;
        const int32_t by = 8 * block.by - m_ry - dy;
        const DodRect r = Intersect(DodRect{bx, by, bx + 8, by + 8}, frame);
        if (IsEmpty(r))
            continue;
        for (int32_t y = r.top; y < r.bottom; ++y) {
            const int32_t cy = y + m_ry + dy;
            // Part of a block cut short by the field's end can still fall inside the picture when
            // m_ry or dy shifts it, but it has no heights.
            if (cy < 0 || cy >= m_height)
                continue;
            uint8_t* row = pixels + static_cast<ptrdiff_t>(y) * pitch;
            for (int32_t x = r.left; x < r.right; ++x) {
                const int32_t cx = x + m_rx + dx;
                if (cx < 0 || cx >= m_width)
                    continue;
                const size_t at = Cell(m_draw, cx, cy);
                const int32_t h = m_ring[at];
                // In the last column and row these two reads reach the zero border.
                const int32_t hr = m_ring[at + 1];
                const int32_t hb = m_ring[at + static_cast<size_t>(m_stride)];
                // With h = 40, hr = 80 and hb = 20 the source lies 2 * (40 / 4) = 20 columns to
                // the right and 10 rows up, and the colour bytes gain 20. The shifts stay within
                // 126 columns and 127 rows, inside the tables' margin of 255.
                const uint8_t* source = pixels + tx[x + 2 * ((hr - h) / 4)] + ty[y + (hb - h) / 2];
                uint8_t* dest = row + 4 * x;
                const int32_t shade = h - hb;
                dest[0] = RippleClamp(source[0] + shade);
                dest[1] = RippleClamp(source[1] + shade);
                dest[2] = RippleClamp(source[2] + shade);
            }
        }
    }
}

// Once an origin has moved, former inner cells can lie under the border, and UpdateBlock would
// read them as waves coming from outside.
void CWaterRippleField::ZeroBorders(size_t plane) {
    const int32_t h = m_height;
    std::memset(&m_ring[Cell(plane, -1, -1)], 0, static_cast<size_t>(m_stride));
    std::memset(&m_ring[Cell(plane, -1, h)], 0, static_cast<size_t>(m_stride));
    for (int32_t y = 0; y < h; ++y) {
        m_ring[Cell(plane, -1, y)] = 0;
        m_ring[Cell(plane, m_width, y)] = 0;
    }
}

void CWaterRippleField::ZeroScrolledIn(size_t plane, int32_t x8, int32_t y8) {
    const int32_t w = m_width;
    const int32_t h = m_height;
    const int32_t rowsIn = std::min(std::abs(y8), h);
    // A positive move opens the strip at the bottom or right, a negative one at the top or left:
    // x8 = 16 at width 800 clears columns 784 to 799.
    const int32_t firstRow = y8 < 0 ? 0 : h - rowsIn;
    for (int32_t y = firstRow; y < firstRow + rowsIn; ++y)
        std::memset(&m_ring[Cell(plane, 0, y)], 0, static_cast<size_t>(w));
    const int32_t columnsIn = std::min(std::abs(x8), w);
    if (columnsIn == 0)
        return;
    const int32_t firstColumn = x8 < 0 ? 0 : w - columnsIn;
    for (int32_t y = 0; y < h; ++y)
        std::memset(&m_ring[Cell(plane, firstColumn, y)], 0, static_cast<size_t>(columnsIn));
}

void CWaterRippleField::Scroll(int32_t dx, int32_t dy) {
    const int32_t sx = dx + m_rx;
    const int32_t sy = dy + m_ry;
    // The remainder is 0..7 for negative moves too: dx = -3 with m_rx = 0 gives remainder 5 and
    // bxMove -1, as -8 + 5 = -3.
    m_rx = sx & 7;
    m_ry = sy & 7;
    const int32_t bxMove = sx >> 3;
    const int32_t byMove = sy >> 3;
    if (bxMove == 0 && byMove == 0)
        return;
    const int32_t x8 = 8 * bxMove;
    const int32_t y8 = 8 * byMove;

    // 1. The active blocks stay on their water; those scrolled out leave the list.
    const int32_t bitMove = bxMove + byMove * 8 * m_rowBytes;
    for (size_t i = 0; i < m_active.size();) {
        ActiveBlock& block = m_active[i];
        const int32_t nx = block.bx - bxMove;
        const int32_t ny = block.by - byMove;
        if (nx < 0 || ny < 0 || nx >= m_width / 8 || ny >= m_height / 8) {
            block = m_active.back();
            m_active.pop_back();
            continue;
        }
        block.bx = static_cast<int16_t>(nx);
        block.by = static_cast<int16_t>(ny);
        block.bit -= bitMove;
        ++i;
    }
    m_cleared.clear();
    if (IsOff())
        return;

    // 3. A jump of the whole size or more leaves still water.
    if (std::abs(x8) >= m_width || std::abs(y8) >= m_height) {
        ZeroPlane(m_cur);
        ZeroPlane(m_prev);
        m_draw = m_prev;
        return;
    }

    // 2. The planes' origins move within the ring; a plane that would cross the ring's end is
    // copied, in its two pieces, into the spare plane's place, whose old place becomes spare.
    const int64_t ring = static_cast<int64_t>(m_ring.size());
    const int64_t plane = static_cast<int64_t>(m_planeSize);
    // Shifting the origin makes the old cell (x + x8, y + y8) readable as (x, y) without moving
    // the bytes.
    const int64_t move = x8 + static_cast<int64_t>(m_stride) * y8;
    const auto wrap = [ring](int64_t at) { return static_cast<size_t>(((at % ring) + ring) % ring); };
    // The three places tile the ring and shift together, so at most one crosses its end; if that
    // is a plane in use, the spare lies whole. After a fresh 16 x 16 Resize (planes of 324, ring
    // of 972), x8 = -8 takes the current origin to 964: 8 bytes go to 640 and the other 316 to
    // 648.
    m_spare = wrap(static_cast<int64_t>(m_spare) + move);
    for (size_t* role : {&m_cur, &m_prev}) {
        const size_t at = wrap(static_cast<int64_t>(*role) + move);
        if (static_cast<int64_t>(at) + plane <= ring) {
            *role = at;
            continue;
        }
        const size_t head = m_ring.size() - at;
        std::memmove(&m_ring[m_spare], &m_ring[at], head);
        std::memmove(&m_ring[m_spare + head], &m_ring[0], m_planeSize - head);
        // The place the copy left (across the ring's end) is the spare now; it is written only
        // once it lies whole inside the ring again.
        *role = m_spare;
        m_spare = at;
    }
    for (size_t role : {m_cur, m_prev}) {
        ZeroScrolledIn(role, x8, y8);
        ZeroBorders(role);
    }
    // The draw origin still names the place before the move and has to follow.
    m_draw = m_prev;
}
