/*
 * Draws a building that is under construction or on fire in place of its finished picture, and
 * moves its flames on. SetState stores the progress and a frame for each fire point, Draw and
 * DrawMasked turn the progress into visible rows strip by strip, and Tick steps the frames and
 * marks the flames for redrawing. The value m_fire[2] stands for the fire as a whole: none,
 * burning or burnt out. While the overlay is inactive its drawing methods return false, and
 * CBuiltTile draws the ordinary strip instead. The fire frame sets are shared by all overlays and
 * may be missing.
 */
#include "townview/BuildingOverlay.h"

#include <algorithm>

#include "common/FrameClock.h"
#include "common/Random.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "townview/SpriteFrameSet.h"

std::unique_ptr<CSpriteFrameSet> g_FireFrameSets[2];

namespace {

intptr_t Handle(CMemoryTexture* texture) { return reinterpret_cast<intptr_t>(texture); }

int32_t I(uint32_t value) { return static_cast<int32_t>(value); }

constexpr uint32_t kFireDarkening = 0x282828;

// A random frame of a fire set's burning loop (parameter 1 is its first frame).
int8_t RandomLoopFrame(const CSpriteFrameSet* set) {
    if (!set)
        return 0;
    const int32_t first = static_cast<int32_t>(set->GetParam(1));
    const int32_t count = static_cast<int32_t>(set->GetFrameCount());
    // No loop frames beyond the first: this also keeps the modulo below from dividing by zero.
    // Otherwise a loop starting at 8 in a set of 20 gives 8..19. The limit of 127 is what the
    // stored int8_t can hold.
    if (count <= first)
        return static_cast<int8_t>(std::clamp(first, 0, 127));
    return static_cast<int8_t>(std::min(first + g_UiRandom.Next() % (count - first), 127));
}

// The texture position of fire point i's frames: the point's foot at the frame's bottom middle.
bool FireOffset(const CTileGraphics& g, uint32_t i, const CSpriteFrameSet& fire, int32_t* ox, int32_t* oy) {
    int32_t px = 0;
    int32_t py = 0;
    // Frame 0 sets the position for the whole set, so the flame's anchor stays put from frame to
    // frame.
    const FrameRect* frame0 = fire.GetFrame(0);
    if (!g.m_site || !frame0 || !g.GetFirePoint(i, &px, &py))
        return false;
    *ox = g.m_site->m_x + px - frame0->w / 2;
    *oy = g.m_site->m_y + py - frame0->h;
    return true;
}

// Draws the lower `rows` rows of a strip and the fade band above them, plainly or through a
// mask; startAlpha is the band's full alpha.
void DrawBuiltPart(const CTileGraphics& g, const TileRect& r, int32_t x, int32_t y, int32_t v,
                   int32_t startAlpha, CMemoryTexture* mask) {
    const int32_t h = I(r.h);
    dod_SetRenderSource(Handle(g.m_texture));
    auto blit = [&](int32_t srcY, int32_t dstY, int32_t rows) {
        if (mask)
            dod_DrawBitmapRectWithAlphaMask(Handle(mask), I(r.x), srcY, x, dstY, I(r.w), rows);
        else
            dod_DrawBitmapRect(I(r.x), srcY, x, dstY, I(r.w), rows);
    };
    // v counts the finished rows measured from the strip's bottom. It can exceed the strip's
    // height, or be negative when the building ends below this strip.
    const int32_t rows = std::min(v, h);
    // y is the strip's bottom edge on screen: with 60 rows and v = 20, source rows 40..59 land at
    // y - 20 and below.
    if (rows > 0)
        blit(I(r.y) + h - rows, y - rows, rows);
    const uint32_t colour = dod_GetConstantColor();
    // Can be 0 when startAlpha is less than the number of fade rows. The alpha then never falls,
    // and the strip's height ends the loop.
    const int32_t step = startAlpha / kOverlayFadeRows;
    int32_t alpha = startAlpha - step;
    // Row k of the band lies v + k rows above the strip's bottom.
    for (int32_t k = 0; alpha >= 1 && v + k < h; ++k, alpha -= step) {
        const int32_t fromBottom = v + k;
        // Such a row lies below this strip. It is skipped, but the alpha still drops, so the band
        // runs on evenly from one strip to the next.
        if (fromBottom < 0)
            continue;
        dod_SetConstantColor((colour & 0x00FFFFFFu) | (uint32_t(alpha) << 24));
        blit(I(r.y) + h - fromBottom - 1, y - fromBottom - 1, 1);
        if (step == 0 && k > h)
            break;
    }
    // The constant colour is shared renderer state, so the caller's value has to be put back.
    dod_SetConstantColor(colour);
}

}  // namespace

// Points 0 and 1 use the first set, the others the second. The result may be null.
CSpriteFrameSet* FireSetOfPoint(uint32_t point) { return g_FireFrameSets[point < 2 ? 0 : 1].get(); }

int32_t CBuildingOverlay::GetState() const {
    // Adds two conditions: 0 is finished and not burnt out, 1 means one of them holds, 2 is both
    // unfinished and burnt out.
    return (m_done != m_total ? 1 : 0) + (m_fire[2] >= kBurntOut ? 1 : 0);
}

uint32_t CBuildingOverlay::GetBuiltHeight(const CTileGraphics& graphics) const {
    // No total: nothing to build, the building stands finished.
    if (m_total == 0)
        return graphics.m_picture.h;
    // Widened before multiplying: 50 of 200 on a picture 80 high gives 20 rows.
    return static_cast<uint32_t>(uint64_t(m_done) * graphics.m_picture.h / m_total);
}

void CBuildingOverlay::InvalidateFirePoints(int32_t x, int32_t y, const TileRect& strip,
                                            const CTileGraphics& graphics) const {
    for (uint32_t i = 0; i < kFirePointCount; ++i) {
        const CSpriteFrameSet* fire = FireSetOfPoint(i);
        int32_t ox = 0;
        int32_t oy = 0;
        if (fire && m_fire[i] >= 0 && FireOffset(graphics, i, *fire, &ox, &oy))
            fire->InvalidateFrameAt(ox, oy, x, y, strip, static_cast<uint32_t>(m_fire[i]));
    }
}

void CBuildingOverlay::SetState(uint16_t done, uint16_t total, int32_t x, int32_t y, bool burning,
                                CIsoAnim& tile, const CTileGraphics& graphics) {
    // The burning flag is looked at only when one of the two numbers changes.
    if (done == m_done && total == m_total)
        return;
    m_total = total;
    m_done = done;
    // (x, y) is the front cell's position: its strip places the fire points.
    const TileRect* front = graphics.GetStrip(graphics.m_footprintWidth - 1);
    // Works from the frames stored at that moment, so it is called before they change, to clear
    // the old flames, and after, to show the new ones.
    auto invalidateFire = [&] {
        if (front)
            InvalidateFirePoints(x, y, *front, graphics);
    };
    if (burning && m_fire[2] == kNoFire) {
        invalidateFire();
        // From 50 up the fire breaks out now, and 50 is taken off the progress: 60 is kept as 10,
        // while exactly 50 stays. Below 50 it is taken to be burning already, so each point joins
        // the loop at a random frame.
        if (done >= 50) {
            // The ignition frames from the start.
            std::fill(std::begin(m_fire), std::end(m_fire), int8_t(0));
            if (done > 50)
                m_done = static_cast<uint16_t>(done - 50);
        } else {
            for (uint32_t i = 0; i < kFirePointCount; ++i)
                m_fire[i] = RandomLoopFrame(FireSetOfPoint(i));
        }
        invalidateFire();
    } else if (burning) {
        if (done == 0) {
            // Must come before the fill, which overwrites the frames that tell where the flames
            // were.
            invalidateFire();
            std::fill(std::begin(m_fire), std::end(m_fire), kBurntOut);
        }
    } else if (GetState() != 0) {
        // An unfinished building is shown a tenth of the total lower: 50 of 200 becomes 30. The
        // signed sum and the floor at 0 keep 10 of 200 from wrapping round.
        const int32_t lowered = int32_t(m_done) - int32_t(m_total) / 10;
        m_done = static_cast<uint16_t>(lowered > 0 ? lowered : 0);
    }
    tile.InvalidateWhole(x, y);
}

bool CBuildingOverlay::Draw(const CTileGraphics& graphics, const TileRect& strip, int32_t x,
                            int32_t y) const {
    if (!IsActive())
        return false;
    const TileRect& p = graphics.m_picture;
    // The built height carried over to this strip: if the strip ends at the picture's bottom, v is
    // the built height itself, and if it ends 20 rows higher, v is 20 less.
    const int32_t v = I(strip.y) + I(strip.h) + I(GetBuiltHeight(graphics)) - I(p.y) - I(p.h);
    const uint32_t colour = dod_GetConstantColor();
    if (graphics.m_site) {
        if (m_fire[2] >= kBurntOut)
            dod_SetConstantColor((colour & 0xFF000000u) | kFireDarkening);
        graphics.m_site->DrawFrame(x, y, strip, 0);
        dod_SetConstantColor(colour);
    }
    // Nothing is left standing once burnt out. The band reaches above v, so a strip with a
    // slightly negative v still gets part of it.
    if (m_fire[2] != kBurntOut && v + kOverlayFadeRows > 0 && graphics.m_texture)
        DrawBuiltPart(graphics, strip, x, y, v, static_cast<int32_t>(colour >> 24), nullptr);
    if (m_fire[2] >= 0) {
        for (uint32_t i = 0; i < kFirePointCount; ++i) {
            const CSpriteFrameSet* fire = FireSetOfPoint(i);
            int32_t ox = 0;
            int32_t oy = 0;
            if (fire && m_fire[i] >= 0 && FireOffset(graphics, i, *fire, &ox, &oy))
                fire->DrawFrameAt(ox, oy, x, y, strip, static_cast<uint32_t>(m_fire[i]));
        }
    }
    return true;
}

bool CBuildingOverlay::DrawMasked(const CTileGraphics& graphics, const TileRect& strip, int32_t x,
                                  int32_t y) const {
    if (!IsActive())
        return false;
    const TileRect& p = graphics.m_picture;
    const int32_t v = I(strip.y) + I(strip.h) + I(GetBuiltHeight(graphics)) - I(p.y) - I(p.h);
    const uint32_t colour = dod_GetConstantColor();
    if (graphics.m_site && graphics.m_siteFogMask) {
        if (m_fire[2] >= kBurntOut)
            dod_SetConstantColor((colour & 0xFF000000u) | kFireDarkening);
        graphics.m_site->DrawFrameMasked(x, y, strip, 0, graphics.m_siteFogMask);
        dod_SetConstantColor(colour);
    }
    // Under the mask the band starts from four fifths of the alpha, 204 for 255. Flames are not
    // drawn in this variant.
    if (m_fire[2] != kBurntOut && v + kOverlayFadeRows > 0 && graphics.m_texture && graphics.m_fogMask)
        DrawBuiltPart(graphics, strip, x, y, v, static_cast<int32_t>(colour >> 24) / 5 * 4,
                      graphics.m_fogMask);
    return true;
}

bool CBuildingOverlay::Tick(int32_t x, int32_t y, uint32_t strip, const CTileGraphics& graphics) {
    if (!IsActive())
        return false;
    // Active but without fire: there is nothing to step, yet the overlay still counts as active.
    if (m_fire[2] < 0)
        return true;
    const uint32_t now = FrameClock::Now();
    if (now > m_nextFireTime) {
        for (uint32_t i = 0; i < kFirePointCount; ++i) {
            const CSpriteFrameSet* fire = FireSetOfPoint(i);
            int32_t px = 0;
            int32_t py = 0;
            if (!fire || m_fire[i] < 0 || !graphics.GetFirePoint(i, &px, &py))
                continue;
            const int32_t first = static_cast<int32_t>(fire->GetParam(1));
            const int32_t count = static_cast<int32_t>(fire->GetFrameCount());
            int32_t frame = m_fire[i] + 1;
            // Frames below first are the ignition. With first = 8 and 20 frames, frame 6 is
            // followed by a random one from 8..19, so the points fall out of step, and 19 goes
            // back to 8.
            if (frame == first - 1)
                frame = RandomLoopFrame(fire);
            else if (frame >= count)
                frame = first;
            m_fire[i] = static_cast<int8_t>(std::clamp(frame, 0, 127));
        }
        const CSpriteFrameSet* set1 = g_FireFrameSets[0].get();
        // The first set's parameter 0 times all points, including those that use the second set.
        // Without that set the pause is 0.
        m_nextFireTime = now + (set1 ? set1->GetParam(0) : 0);
        // (x, y) is where this strip is drawn; any strip places the fire points alike.
        if (const TileRect* r = graphics.GetStrip(strip))
            InvalidateFirePoints(x, y, *r, graphics);
    }
    return true;
}

// ---- the tile slots ----

void CBuiltTile::Draw(int32_t x, int32_t y, uint32_t strip) {
    const TileRect* r = m_graphics->GetStrip(strip);
    if (!r)
        return;
    // The overlay needs the strip's own screen x, while DrawStrip takes the tile's x unchanged.
    if (!CBuildingOverlay::Draw(*m_graphics, *r, m_graphics->StripScreenX(strip, x), y))
        DrawStrip(*m_graphics, x, y, strip);
}

void CBuiltTile::DrawMasked(int32_t x, int32_t y, uint32_t strip) {
    const TileRect* r = m_graphics->GetStrip(strip);
    if (!r)
        return;
    // False means the overlay is inactive. An active one without its masks draws nothing here and
    // still suppresses the ordinary strip.
    if (!CBuildingOverlay::DrawMasked(*m_graphics, *r, m_graphics->StripScreenX(strip, x), y))
        DrawStripMasked(*m_graphics, x, y, strip);
}

void CBuiltTile::Tick(int32_t x, int32_t y, uint32_t strip) {
    CBuildingOverlay::Tick(x, y, strip, *m_graphics);
}

void CBuiltTile::SetOverlay(uint16_t done, uint16_t total, int32_t x, int32_t y, bool burning) {
    // The object passes itself twice over: as the overlay that holds the state and as the tile to
    // be redrawn.
    SetState(done, total, x, y, burning, *this, *m_graphics);
}

uint32_t CBuiltTile::GetBuiltHeight() const { return CBuildingOverlay::GetBuiltHeight(*m_graphics); }
