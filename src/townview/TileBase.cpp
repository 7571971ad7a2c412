/*
 * Draws a tile's picture, shadow and strips and marks the screen areas they cover as dirty. The
 * static functions do the work on whatever record they are given; the virtual methods only pass on
 * the record m_graphics points at, so a kind can switch records without touching the drawing.
 * Positions come in as the front cell's x and the y of the bottom edge. The invalidating functions
 * compute the same rectangles as the drawing ones, so a change to the placement in one must be
 * made in the other too.
 */
#include "townview/TileBase.h"

#include <algorithm>

#include "2DLib/ScreenList.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "townview/LightningView.h"
#include "townview/SpriteFrameSet.h"

namespace {

intptr_t Handle(CMemoryTexture* texture) { return reinterpret_cast<intptr_t>(texture); }

int32_t I(uint32_t value) { return static_cast<int32_t>(value); }

// The left edge of the whole picture for a front cell at x: fw - 1 strips of strip 0's width
// further left.
int32_t PictureLeft(const CTileGraphics& g, int32_t x) {
    const int32_t width0 = g.m_strips.empty() ? 0 : I(g.m_strips[0].w);
    // With x = 300, a footprint width of 3 and strip 0 being 60 wide, the picture starts at 300 -
    // 2 * 60 = 180. The test for 0 keeps the unsigned subtraction from wrapping on a cleared
    // record.
    return x - I(g.m_footprintWidth > 0 ? g.m_footprintWidth - 1 : 0) * width0;
}

}  // namespace

TileViewFrame GetTileViewFrame() {
    TileViewFrame frame;
    // Without a view the frame keeps its zeros, and AddTileDirtyRect then clips every rectangle
    // away.
    if (!g_TownView)
        return frame;
    frame.x = g_TownView->GetX();
    frame.y = g_TownView->GetY();
    frame.width = g_TownView->GetWidth();
    frame.height = g_TownView->GetHeight();
    frame.scrollX = g_TownView->m_scrollX;
    frame.scrollY = g_TownView->m_scrollY;
    return frame;
}

void AddTileDirtyRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const TileViewFrame view = GetTileViewFrame();
    // With a view reaching from 0 to 800, a rectangle from 780 to 840 is cut to 780 to 800. One
    // from 810 to 870 becomes 810 to 800, and the test for left >= right drops it.
    left = std::max(left, view.x);
    top = std::max(top, view.y);
    right = std::min(right, view.x + view.width);
    bottom = std::min(bottom, view.y + view.height);
    if (left >= right || top >= bottom)
        return;
    g_ScreenList.AddDirtyRect(DodRect{left, top, right, bottom});
}

// ---- the operations on a record ----

void CTileBase::DrawStrip(const CTileGraphics& g, int32_t x, int32_t y, uint32_t strip) {
    const TileRect* r = g.GetStrip(strip);
    if (!r || !g.m_texture)
        return;
    dod_SetRenderSource(Handle(g.m_texture));
    // y is the bottom edge, so strips of different heights stand on one line: a strip 90 high at y
    // = 400 is drawn from 310 down.
    dod_DrawBitmapRect(I(r->x), I(r->y), g.StripScreenX(strip, x), y - I(r->h), I(r->w), I(r->h));
}

void CTileBase::DrawStripMasked(const CTileGraphics& g, int32_t x, int32_t y, uint32_t strip) {
    const TileRect* r = g.GetStrip(strip);
    // A tile file loads successfully even when its fog mask does not, so the mask needs a test of
    // its own.
    if (!r || !g.m_texture || !g.m_fogMask)
        return;
    dod_SetRenderSource(Handle(g.m_texture));
    dod_DrawBitmapRectWithAlphaMask(Handle(g.m_fogMask), I(r->x), I(r->y), g.StripScreenX(strip, x),
                                    y - I(r->h), I(r->w), I(r->h));
}

void CTileBase::DrawWholeOf(const CTileGraphics& g, int32_t x, int32_t y, uint32_t colour) {
    if (!g.m_texture)
        return;
    // The constant colour is device state that outlasts this call. It is put back after the
    // drawing, and the return for a missing texture comes before it is changed.
    const uint32_t old = dod_SetConstantColor(colour);
    dod_SetRenderSource(Handle(g.m_texture));
    const TileRect& p = g.m_picture;
    dod_DrawBitmapRect(I(p.x), I(p.y), PictureLeft(g, x), y - I(p.h), I(p.w), I(p.h));
    dod_SetConstantColor(old);
}

void CTileBase::InvalidateWholeOf(const CTileGraphics& g, int32_t x, int32_t y) {
    const int32_t left = PictureLeft(g, x);
    // A cleared record has a picture of 0 by 0, which gives an empty rectangle that
    // AddTileDirtyRect ignores.
    const int32_t top = y - I(g.m_picture.h);
    AddTileDirtyRect(left, top, left + I(g.m_picture.w), top + I(g.m_picture.h));
}

void CTileBase::DrawShadowOf(const CTileGraphics& g, int32_t x, int32_t y, uint32_t strip) {
    const TileRect* r = g.GetStrip(strip);
    const CSpriteFrameSet* shadow = g.m_shadow.get();
    const FrameRect* frame = shadow ? shadow->GetFrame(0) : nullptr;
    if (!r || !frame || !shadow->m_texture)
        return;
    // Taking the strip's place in the texture off its place on screen gives the point where the
    // texture's own corner would lie, and the shadow's offset counts from there. A strip at (60,
    // 20), 90 high, drawn at x = 300 and y = 400 puts that corner at (240, 290); an offset of (5,
    // 70) then places the shadow at (245, 360).
    const int32_t dstX = g.StripScreenX(strip, x) - I(r->x) + shadow->m_x;
    const int32_t dstY = y - I(r->y) - I(r->h) + shadow->m_y;
    dod_SetRenderSource(Handle(shadow->m_texture));
    dod_DrawBitmapRect(frame->x, frame->y, dstX, dstY, frame->w, frame->h);
}

void CTileBase::InvalidateShadowOf(const CTileGraphics& g, int32_t x, int32_t y, uint32_t strip) {
    const TileRect* r = g.GetStrip(strip);
    const CSpriteFrameSet* shadow = g.m_shadow.get();
    const FrameRect* frame = shadow ? shadow->GetFrame(0) : nullptr;
    if (!r || !frame)
        return;
    // Same placement as in DrawShadowOf.
    const int32_t left = g.StripScreenX(strip, x) - I(r->x) + shadow->m_x;
    const int32_t top = y - I(r->y) - I(r->h) + shadow->m_y;
    AddTileDirtyRect(left, top, left + frame->w, top + frame->h);
}

void CTileBase::InvalidateStripOf(const CTileGraphics& g, uint32_t strip, int32_t x, int32_t y) {
    const TileRect* r = g.GetStrip(strip);
    if (!r)
        return;
    const int32_t left = g.StripScreenX(strip, x);
    AddTileDirtyRect(left, y - I(r->h), left + I(r->w), y);
}

// ---- the slots ----

void CTileBase::ReleaseGraphics() { m_graphics->Clear(); }
void CTileBase::Draw(int32_t x, int32_t y, uint32_t strip) { DrawStrip(*m_graphics, x, y, strip); }
void CTileBase::DrawMasked(int32_t x, int32_t y, uint32_t strip) {
    DrawStripMasked(*m_graphics, x, y, strip);
}
void CTileBase::DrawWhole(int32_t x, int32_t y, uint32_t colour) { DrawWholeOf(*m_graphics, x, y, colour); }
void CTileBase::InvalidateWhole(int32_t x, int32_t y) { InvalidateWholeOf(*m_graphics, x, y); }
bool CTileBase::HasShadow() const { return m_graphics->m_shadow != nullptr; }
void CTileBase::DrawShadow(int32_t x, int32_t y, uint32_t strip) { DrawShadowOf(*m_graphics, x, y, strip); }
void CTileBase::InvalidateShadow(int32_t x, int32_t y, uint32_t strip) {
    InvalidateShadowOf(*m_graphics, x, y, strip);
}
void CTileBase::InvalidateStrip(uint32_t strip, int32_t x, int32_t y) {
    InvalidateStripOf(*m_graphics, strip, x, y);
}
// Refills the record in place. The loader calls the virtual ReadParams and ReadRecord on this
// object, so a kind's own overrides take part.
bool CTileBase::LoadFile(const char* name) { return ReadTileFile(name, *m_graphics); }
uint32_t CTileBase::GetFootprintWidth() const { return m_graphics->m_footprintWidth; }
uint32_t CTileBase::GetFootprintHeight() const { return m_graphics->m_footprintHeight; }
uint32_t CTileBase::GetCategory() const { return m_graphics->m_category; }
// The pointer leads into the record's vector and is valid only until the record is cleared or
// loaded again.
const TileRect* CTileBase::GetStripRects() const {
    return m_graphics->m_strips.empty() ? nullptr : m_graphics->m_strips.data();
}
uint16_t CTileBase::GetTileId() const { return m_graphics->m_tileId; }
CMemoryTexture* CTileBase::GetTexture() const { return m_graphics->m_texture; }

CMemoryTexture* CTileBase::GetSecondSprite(TileRect* rect) const {
    const CSpriteFrameSet* site = m_graphics->m_site.get();
    // Without a site set rect is left as it was, so the returned pointer has to be tested before
    // rect is used.
    if (!site)
        return nullptr;
    if (rect) {
        // Frame 0's rectangle in the site texture (the view's pixel test reads its size).
        const FrameRect* frame = site->GetFrame(0);
        *rect = frame ? TileRect{static_cast<uint32_t>(frame->x), static_cast<uint32_t>(frame->y),
                                 static_cast<uint32_t>(frame->w), static_cast<uint32_t>(frame->h)}
                      : TileRect{};
    }
    return site->m_texture;
}

uint32_t CTileBase::GetPictureWidth() const { return m_graphics->m_picture.w; }
uint32_t CTileBase::GetPictureHeight() const { return m_graphics->m_picture.h; }
uint32_t CTileBase::GetBuiltHeight() const { return m_graphics->m_picture.h; }
