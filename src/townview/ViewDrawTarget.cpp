/*
 * Draws the town view's ground, either straight to the current render destination or through a
 * buffer that survives between frames. For the buffer, Scroll and InvalidateAll collect dirty
 * areas in its clipper, BeginDraw opens a pass limited to them, and the blits are shifted by the
 * wrap origin. FinishDraw restores the render settings but leaves the dirty state alone, so
 * Validate must follow once the ground is complete. BeginPresent, Present and EndPresent then copy
 * the buffer out, undoing the wrap.
 */
#include "townview/ViewDrawTarget.h"

#include <cstdlib>
#include <cstring>

#include "pixmoor/device2d/core/DodExports.h"

namespace {

intptr_t Handle(CMemoryTexture* texture) { return reinterpret_cast<intptr_t>(texture); }

// Both limits are needed while drawing into the buffer: the clipper holds the dirty part, and the
// rectangle selects one wrapped piece.
constexpr int32_t kClipperAndRect = 3;
constexpr int32_t kLockReadWrite = 3;
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

// Brings a wrap coordinate back into 0..size - 1 (the moves are below the size).
int32_t Wrap(int32_t value, int32_t size) {
    // One correction is enough because Scroll refuses moves over two thirds of the size: with size
    // 300, 250 + 100 = 350 becomes 50.
    if (value < 0)
        return value + size;
    if (value >= size)
        return value - size;
    return value;
}

}  // namespace

// ---- direct ----

void CDirectViewTarget::Init(int32_t, int32_t, int32_t x, int32_t y) {
    m_x = x;
    m_y = y;
}

void CDirectViewTarget::Blit(CMemoryTexture* texture, int32_t x, int32_t y, int32_t srcX, int32_t srcY,
                             int32_t w, int32_t h) {
    dod_SetRenderSource(Handle(texture));
    dod_DrawBitmapRect(srcX, srcY, x, y, w, h);
}

void CDirectViewTarget::StretchBlit(CMemoryTexture* texture, int32_t x, int32_t y, int32_t srcX, int32_t srcY,
                                    int32_t dstW, int32_t dstH, int32_t srcW, int32_t srcH) {
    dod_SetRenderSource(Handle(texture));
    // The library call takes the source size before the destination size, the reverse of this
    // method's parameters.
    dod_StretchBitmapRect(srcX, srcY, x, y, srcW, srcH, dstW, dstH);
}

// ---- offscreen ----

COffscreenViewTarget::~COffscreenViewTarget() {
    if (m_buffer)
        dod_FreeMemoryTexture(m_buffer);
    if (m_clipper)
        dod_FreeClipper(m_clipper);
}

void COffscreenViewTarget::Init(int32_t width, int32_t height, int32_t x, int32_t y) {
    m_x = x;
    m_y = y;
    // An unchanged size keeps the buffer with its picture, wrap origin and dirty part; only the
    // screen position changes.
    if (width == m_width && height == m_height && m_buffer)
        return;
    if (m_buffer)
        dod_FreeMemoryTexture(m_buffer);
    // Cleared so that a zero or negative size leaves no buffer, which BeginDraw and BeginPresent
    // then refuse.
    m_buffer = nullptr;
    m_width = width;
    m_height = height;
    if (width > 0 && height > 0)
        m_buffer = dod_CreateMemoryTexture(width, height, 1);
    // The clipper outlives size changes, and it must exist before Reset, whose InvalidateAll does
    // nothing without it.
    if (!m_clipper)
        m_clipper = dod_CreateClipper();
    Reset();
}

void COffscreenViewTarget::Reset() {
    InvalidateAll();
    if (!m_buffer)
        return;
    TextureLockRecord record{};
    if (!dod_LockTexture(Handle(m_buffer), &record, kLockReadWrite))
        return;
    if (record.pixels && record.pitch > 0) {
        // The pitch is in bytes at four per pixel, so a row holds at most pitch / 4 pixels; the
        // smaller of that and the width keeps the fill inside the row.
        const int32_t perRow = (record.pitch / 4) < record.width ? record.pitch / 4 : record.width;
        for (int32_t row = 0; row < record.height; ++row) {
            auto* pixels = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(record.pixels) +
                                                       static_cast<size_t>(row) * (record.pitch & ~3));
            for (int32_t i = 0; i < perRow; ++i)
                pixels[i] = kOpaqueBlack;
        }
    }
    dod_UnlockTexture(Handle(m_buffer));
}

void COffscreenViewTarget::InvalidateAll() {
    if (!m_clipper)
        return;
    CClipRegion* previous = dod_SetActiveClipper(m_clipper);
    dod_AddClipRect_4i(0, 0, m_width, m_height);
    dod_SetActiveClipper(previous);
    // With everything to be redrawn, the old pixel layout no longer matters and the origin can
    // return to zero.
    m_wrapX = m_wrapY = 0;
    m_dirty = true;
}

void COffscreenViewTarget::Validate() {
    if (m_clipper) {
        CClipRegion* previous = dod_SetActiveClipper(m_clipper);
        dod_ResetClipper();
        dod_SetActiveClipper(previous);
    }
    m_dirty = false;
}

// Pixels stay where they are in the buffer, so areas already dirty remain correct and only the
// strips that come into view are added.
void COffscreenViewTarget::Scroll(int32_t sx, int32_t sy) {
    if (!m_buffer || !m_clipper || (sx == 0 && sy == 0))
        return;
    if (std::abs(sx) > (2 * m_width) / 3 || std::abs(sy) > (2 * m_height) / 3) {
        InvalidateAll();
        return;
    }
    CClipRegion* previous = dod_SetActiveClipper(m_clipper);
    // The origin moves first because the strips are placed from the new one. With width 300,
    // origin 250 and sx 100, the origin becomes 50 and the strip starts at 250, covering 250 to
    // 299 and 0 to 49.
    m_wrapX = Wrap(m_wrapX + sx, m_width);
    m_wrapY = Wrap(m_wrapY + sy, m_height);
    if (sx > 0)
        AddDirtyWrapped(Wrap(m_wrapX - sx, m_width), m_wrapY, sx, m_height);
    else if (sx < 0)
        AddDirtyWrapped(m_wrapX, m_wrapY, -sx, m_height);
    if (sy > 0)
        AddDirtyWrapped(m_wrapX, Wrap(m_wrapY - sy, m_height), m_width, sy);
    else if (sy < 0)
        AddDirtyWrapped(m_wrapX, m_wrapY, m_width, -sy);
    dod_SetActiveClipper(previous);
    m_dirty = true;
}

// Adds to whichever clipper is active, so the caller must activate the buffer's own first. A
// rectangle ending exactly at an edge recurses with a zero size, which the last test drops.
void COffscreenViewTarget::AddDirtyWrapped(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (x + w >= m_width) {
        AddDirtyWrapped(0, y, x + w - m_width, h);
        w = m_width - x;
    }
    if (y + h >= m_height) {
        AddDirtyWrapped(x, 0, w, y + h - m_height);
        h = m_height - y;
    }
    if (w > 0 && h > 0)
        dod_AddClipRect_4i(x, y, x + w, y + h);
}

bool COffscreenViewTarget::BeginDraw() {
    // A clean buffer also returns false, so an unchanged ground costs no drawing. Call FinishDraw
    // only after a true result.
    if (!m_buffer || (m_state & (kDrawing | kPresenting)) || !m_dirty)
        return false;
    m_savedSource = dod_SetRenderSource(0);
    m_savedDest = dod_SetRenderDest(Handle(m_buffer));
    m_savedClipMode = dod_Set2dClippingMode(kClipperAndRect);
    m_savedClipper = dod_SetActiveClipper(m_clipper);
    dod_GetClipRect_4i(&m_savedClip[0], &m_savedClip[1], &m_savedClip[2], &m_savedClip[3]);
    m_state |= kDrawing;
    return true;
}

template <class DrawPiece> void COffscreenViewTarget::DrawWrapped(int32_t x, int32_t y, DrawPiece&& draw) {
    // Relative to the view, then moved by the wrap origin: the parts that fall beyond the
    // buffer's right and bottom edges continue at its left and top.
    x -= m_x;
    y -= m_y;
    // Each piece draws the whole picture and lets the clip rectangle cut it. With width 300 and
    // wrap origin 50, view x 280 lands at 280 + 50 - 300 = 30 in the left piece.
    if (m_wrapY > 0) {
        dod_SetClipRect_4i(0, 0, m_wrapX, m_wrapY);
        draw(x + m_wrapX - m_width, y + m_wrapY - m_height);
        dod_SetClipRect_4i(m_wrapX, 0, m_width, m_wrapY);
        draw(x + m_wrapX, y + m_wrapY - m_height);
    }
    if (m_wrapX > 0) {
        dod_SetClipRect_4i(0, m_wrapY, m_wrapX, m_height);
        draw(x + m_wrapX - m_width, y + m_wrapY);
    }
    dod_SetClipRect_4i(m_wrapX, m_wrapY, m_width, m_height);
    draw(x + m_wrapX, y + m_wrapY);
}

void COffscreenViewTarget::Blit(CMemoryTexture* texture, int32_t x, int32_t y, int32_t srcX, int32_t srcY,
                                int32_t w, int32_t h) {
    // Blits outside BeginDraw and FinishDraw are dropped, since the render destination would not
    // be the buffer.
    if (m_state != kDrawing)
        return;
    dod_SetRenderSource(Handle(texture));
    DrawWrapped(x, y, [&](int32_t dx, int32_t dy) { dod_DrawBitmapRect(srcX, srcY, dx, dy, w, h); });
}

void COffscreenViewTarget::StretchBlit(CMemoryTexture* texture, int32_t x, int32_t y, int32_t srcX,
                                       int32_t srcY, int32_t dstW, int32_t dstH, int32_t srcW, int32_t srcH) {
    if (m_state != kDrawing)
        return;
    dod_SetRenderSource(Handle(texture));
    DrawWrapped(x, y, [&](int32_t dx, int32_t dy) {
        dod_StretchBitmapRect(srcX, srcY, dx, dy, srcW, srcH, dstW, dstH);
    });
}

void COffscreenViewTarget::FinishDraw() {
    if (!(m_state & kDrawing))
        return;
    m_state &= static_cast<uint8_t>(~kDrawing);
    dod_SetRenderSource(m_savedSource);
    dod_SetRenderDest(m_savedDest);
    dod_Set2dClippingMode(m_savedClipMode);
    dod_SetActiveClipper(m_savedClipper);
    dod_SetClipRect_4i(m_savedClip[0], m_savedClip[1], m_savedClip[2], m_savedClip[3]);
}

bool COffscreenViewTarget::BeginPresent(intptr_t surface) {
    // Presenting and drawing exclude each other because they share the saved source and
    // destination. A dirty buffer can still be presented.
    if (!m_buffer || (m_state & (kDrawing | kPresenting)))
        return false;
    m_savedSource = dod_SetRenderSource(Handle(m_buffer));
    m_savedDest = dod_SetRenderDest(surface);
    m_state |= kPresenting;
    return true;
}

void COffscreenViewTarget::EndPresent() {
    if (!(m_state & kPresenting))
        return;
    m_state &= static_cast<uint8_t>(~kPresenting);
    dod_SetRenderSource(m_savedSource);
    dod_SetRenderDest(m_savedDest);
}

void COffscreenViewTarget::Present(int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t w, int32_t h) {
    if (!(m_state & kPresenting) || m_width <= 0 || m_height <= 0)
        return;
    // The remainder of a negative number is negative in C++, hence the second step: -10 with width
    // 300 becomes 290. The size test above prevents division by zero.
    srcX = ((srcX + m_wrapX) % m_width + m_width) % m_width;
    srcY = ((srcY + m_wrapY) % m_height + m_height) % m_height;
    PresentWrapped(x, y, srcX, srcY, w, h);
}

void COffscreenViewTarget::PresentWrapped(int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t w,
                                          int32_t h) {
    if (srcX + w > m_width) {
        // The overflow is passed on before w is cut, as it needs the full width: srcX 250 and w
        // 100 in a 300 buffer send 50 columns from 0 to x + 50, and 50 remain here.
        PresentWrapped(x + (m_width - srcX), y, 0, srcY, srcX + w - m_width, h);
        w = m_width - srcX;
    }
    if (srcY + h > m_height) {
        PresentWrapped(x, y + (m_height - srcY), srcX, 0, w, srcY + h - m_height);
        h = m_height - srcY;
    }
    if (w > 0 && h > 0)
        dod_DrawBitmapRect(srcX, srcY, x, y, w, h);
}
