/*
 * Loads frame sets from tile files and draws or invalidates their frames relative to one strip of
 * a tile. Load reads parameters, offset, frames and texture in the file's fixed order and refuses
 * frames outside the texture, which the drawing relies on. Both drawing paths get their source and
 * destination from ClipToStrip; invalidation uses the same placement but the whole frame. The
 * plain methods pass the set's own offset to the At variants, which do the work.
 */
#include "townview/SpriteFrameSet.h"

#include "pixmoor/device2d/core/DodExports.h"
#include "townview/LetWriter.h"
#include "townview/TileBase.h"
#include "townview/TileFile.h"
#include "townview/TileGraphics.h"
#include "townview/TileTextureCache.h"

namespace {

intptr_t Handle(CMemoryTexture* texture) { return reinterpret_cast<intptr_t>(texture); }

// The part of frame i that strip r shows when drawn at (x, y): source x, destination x and
// y, width; false when the frame does not reach the strip's columns.
struct FramePiece {
    int32_t srcX, srcY, dstX, dstY, w, h;
};

// The offset (ox, oy) and the strip r share the tile picture's coordinates. Strip column 64, width
// 64, drawn at x 200, with a frame at offset 50, width 40 and source x 300: the frame would start
// at 186, so 14 columns are cut, leaving source 314, destination 200 and width 26.
bool ClipToStrip(const CSpriteFrameSet& set, int32_t ox, int32_t oy, int32_t x, int32_t y, const TileRect& r,
                 uint32_t i, FramePiece* piece) {
    const FrameRect* frame = set.GetFrame(i);
    if (!frame || !set.m_texture)
        return false;
    const int64_t rx = r.x;
    const int64_t rw = r.w;
    // Compared in 64 bits, because an offset and width read from a file could overflow a 32-bit
    // sum. A frame that merely touches the strip's edge is not in it.
    if (int64_t(ox) + frame->w <= rx || int64_t(ox) >= rx + rw)
        return false;
    int32_t dstX = x + ox - static_cast<int32_t>(r.x);
    int32_t srcX = frame->x;
    int32_t width = frame->w;
    if (dstX < x) {
        srcX += x - dstX;
        width -= x - dstX;
        dstX = x;
    }
    if (dstX + width > x + static_cast<int32_t>(r.w))
        width = x + static_cast<int32_t>(r.w) - dstX;
    // Only columns are clipped; the frame keeps its full height. As y is the strip's bottom edge,
    // y 500, offset 30, strip height 100 and strip top 10 put the frame's top at 500 + 30 - 100 -
    // 10 = 420.
    if (width <= 0 || frame->h <= 0)
        return false;
    *piece = {srcX,  frame->y, dstX, y + oy - static_cast<int32_t>(r.h) - static_cast<int32_t>(r.y),
              width, frame->h};
    return true;
}

}  // namespace

// The texture pointer is only dropped here, not released.
void CSpriteFrameSet::Clear() {
    m_x = 0;
    m_y = 0;
    m_frames.clear();
    m_frames.shrink_to_fit();
    m_texture = nullptr;
    m_params.clear();
    m_params.shrink_to_fit();
}

// The count is checked against the data before the resize, so that a damaged count cannot ask for
// a huge allocation.
void CSpriteFrameSet::ReadParams(LetCursor& cursor) {
    const uint32_t n = cursor.ReadU32();
    if (!cursor.Fits(n, 4))
        return;
    m_params.resize(n);
    for (auto& value : m_params)
        value = cursor.ReadU32();
}

// An empty result also stands for the default texture, so callers must ask the cursor whether
// loading failed. After a failure the set may keep the fields read so far.
std::string CSpriteFrameSet::Load(LetCursor& cursor, CMemoryTexture* defaultTexture, int32_t loadMode) {
    Clear();
    ReadParams(cursor);
    m_x = cursor.ReadI32();
    m_y = cursor.ReadI32();
    const uint32_t count = cursor.ReadU32();
    if (!cursor.Fits(count, 16))
        return {};
    m_frames.resize(count);
    for (auto& frame : m_frames) {
        frame.x = cursor.ReadI32();
        frame.y = cursor.ReadI32();
        frame.w = cursor.ReadI32();
        frame.h = cursor.ReadI32();
    }
    const uint32_t length = cursor.ReadU32();
    std::string name;
    if (length == 0) {
        m_texture = defaultTexture;
    } else {
        // The extra 4 bytes are the colour key after the name; the 64-bit sum keeps a length near
        // the 32-bit limit from wrapping.
        if (!cursor.Fits(uint64_t(length) + 4, 1))
            return {};
        name = cursor.ReadName(length);
        const uint32_t colourKey = cursor.ReadU32();
        if (!name.empty())
            TileTextureCache::GetOrLoad(name.c_str(), &m_texture, colourKey, 0, loadMode);
    }
    if (cursor.Failed())
        return {};
    // Frames are drawn straight from the texture: one outside it refuses the file.
    if (m_texture) {
        TextureInfoRecord info{};
        dod_GetTextureInfo(m_texture, &info);
        for (const auto& frame : m_frames)
            if (!RectInsideTexture(frame.x, frame.y, frame.w, frame.h, info.width, info.height)) {
                // One bad frame refuses the whole body, even if the others fit.
                cursor.Fail();
                return {};
            }
    }
    return name;
}

void CSpriteFrameSet::DrawFrame(int32_t x, int32_t y, const TileRect& strip, uint32_t frame) const {
    DrawFrameAt(m_x, m_y, x, y, strip, frame);
}

void CSpriteFrameSet::DrawFrameMasked(int32_t x, int32_t y, const TileRect& strip, uint32_t frame,
                                      CMemoryTexture* mask) const {
    DrawFrameMaskedAt(m_x, m_y, x, y, strip, frame, mask);
}

void CSpriteFrameSet::InvalidateFrame(int32_t x, int32_t y, const TileRect& strip, uint32_t frame) const {
    InvalidateFrameAt(m_x, m_y, x, y, strip, frame);
}

void CSpriteFrameSet::DrawFrameAt(int32_t offsetX, int32_t offsetY, int32_t x, int32_t y,
                                  const TileRect& strip, uint32_t frame) const {
    FramePiece piece{};
    if (!ClipToStrip(*this, offsetX, offsetY, x, y, strip, frame, &piece))
        return;
    // The draw call names no texture, so the source must be set right before it.
    dod_SetRenderSource(Handle(m_texture));
    dod_DrawBitmapRect(piece.srcX, piece.srcY, piece.dstX, piece.dstY, piece.w, piece.h);
}

void CSpriteFrameSet::DrawFrameMaskedAt(int32_t offsetX, int32_t offsetY, int32_t x, int32_t y,
                                        const TileRect& strip, uint32_t frame, CMemoryTexture* mask) const {
    FramePiece piece{};
    // Without a mask nothing is drawn, rather than the frame unmasked.
    if (!mask || !ClipToStrip(*this, offsetX, offsetY, x, y, strip, frame, &piece))
        return;
    dod_SetRenderSource(Handle(m_texture));
    dod_DrawBitmapRectWithAlphaMask(Handle(mask), piece.srcX, piece.srcY, piece.dstX, piece.dstY, piece.w,
                                    piece.h);
}

// Needs neither a texture nor an overlap with the strip, which serves only to place the frame.
void CSpriteFrameSet::InvalidateFrameAt(int32_t offsetX, int32_t offsetY, int32_t x, int32_t y,
                                        const TileRect& strip, uint32_t frame) const {
    const FrameRect* f = GetFrame(frame);
    if (!f)
        return;
    const int32_t left = x + offsetX - static_cast<int32_t>(strip.x);
    const int32_t top = y + offsetY - static_cast<int32_t>(strip.h) - static_cast<int32_t>(strip.y);
    AddTileDirtyRect(left, top, left + f->w, top + f->h);
}

// The set joins the list before loading and stays there even if loading fails. The list owns it;
// the returned pointer survives growth of the list, but not FreeFrameSetList.
CSpriteFrameSet* AppendFrameSet(FrameSetList& list, LetCursor& cursor, CMemoryTexture* defaultTexture) {
    list.push_back(std::make_unique<CSpriteFrameSet>());
    CSpriteFrameSet* set = list.back().get();
    set->Load(cursor, defaultTexture, -1);
    return set;
}

void FreeFrameSetList(FrameSetList& list) {
    list.clear();
    list.shrink_to_fit();
}

bool SkipLetRecord(LetCursor& cursor) { return SkipLetFrameSet(cursor); }

// The strip's screen x is derived from the cell's x, while y is passed on unchanged; a strip
// without a rectangle marks nothing.
void InvalidateTileFrame(int32_t x, int32_t y, uint32_t strip, const CSpriteFrameSet& set,
                         const CTileGraphics& graphics, uint32_t frame) {
    const TileRect* r = graphics.GetStrip(strip);
    if (!r)
        return;
    set.InvalidateFrame(graphics.StripScreenX(strip, x), y, *r, frame);
}
