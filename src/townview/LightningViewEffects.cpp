// The town view's effects and map decoration: demolition dust, islands and rocks, ripples,
// the sea battle's move order from the view, the water sparkles, the overlay and unlinked
// figure lists and the random point away from the view.
#include <algorithm>

#include "2DLib/GameWindow.h"
#include "2DLib/PackedTexture.h"
#include "2DLib/ScreenList.h"
#include "battle/SeaBattle.h"
#include "common/FrameClock.h"
#include "common/Random.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "townview/AnimatedTiles.h"
#include "townview/LightningView.h"
#include "townview/ShownBattle.h"
#include "townview/TownAxes.h"
#include "townview/ViewSounds.h"
#include "townview/creatures/Creature.h"

namespace {

constexpr uint32_t kCategoryIsland = 18;
constexpr uint32_t kCategoryRock = 19;
constexpr uint32_t kCategoryWaterGround = 14;
constexpr uint16_t kFireSound = 0;
constexpr uint32_t kEffectType = 18;
constexpr uint32_t kDustCode = 36;
constexpr uint32_t kSparkleFrameMs = 100;
constexpr uint8_t kSparkleIdle = 255;
// Stored in the count itself. AddOverlayFigure refuses once the count is 254, so adding figures
// can't reach this value by accident.
constexpr uint8_t kOverlayListOff = 255;

intptr_t Handle(CMemoryTexture* texture) { return reinterpret_cast<intptr_t>(texture); }

}  // namespace

// ---- demolition ----

void CLightningView::DemolishBuilding(int row, int column) {
    // 1. The building's grid cell.
    const GridCellPos at = LotToGrid(row, column, m_attackColumn, m_attackRow);
    if (at.column < 0 || at.row < 0 || !m_grid.Contains(uint32_t(at.column), uint32_t(at.row)))
        return;
    const uint32_t c = uint32_t(at.column), r = uint32_t(at.row);
    // 2. The building's fire ends at once: every fire channel whose point lies on this building.
    IViewSoundOutput& out = ViewSoundOutput();
    for (int k = 0; k < kAmbienceChannels; ++k) {
        SoundSlot& slot = m_soundSlots[size_t(k)];
        if (!slot.active || slot.sound != kFireSound)
            continue;
        uint32_t fc = 0, fr = 0;
        // The slot's point is moved half a tile right and half a tile up before the lookup.
        // FindObjectBaseCell then replaces the cell found with the base cell of the object on it,
        // so a fire on another cell of the building still matches c and r.
        if (!MapToCell(slot.x + m_tileSize[0] / 2, slot.y - m_tileSize[1] / 2, &fc, &fr))
            continue;
        FindObjectBaseCell(&fc, &fr, kObjectLayer);
        if (fc != c || fr != r)
            continue;
        // The sample must be ended and released before the slot is reset, because the reset drops
        // the only pointer to it held here.
        if (slot.sample) {
            out.EndSample(slot.sample);
            out.ReleaseSample(slot.sample);
        }
        slot = SoundSlot{};
    }
    // 3. The footprint goes unless the building still stands in its overlay (burning, built).
    InvalidateView(true);
    TownCell* cell = CellAt(c, r, kObjectLayer);
    const CIsoAnim* tile = cell ? TileOf(*cell) : nullptr;
    // With no tile on the cell the fires have still been ended, but there is no footprint to clear
    // and neither dust nor sound follows.
    if (!tile)
        return;
    const uint32_t w = tile->GetFootprintWidth(), h = tile->GetFootprintHeight();
    // An overlay state above 1 keeps the footprint in the grid; the dust and the collapse sound
    // follow in both cases.
    if (tile->GetOverlayState() <= 1)
        ClearFootprint(c, r, cell->index, kObjectLayer, 0);
    // 4. and 5.
    DustOnFootprint(c, r, w, h);
    int32_t mx = 0, my = 0;
    CellToMap(c, r, &mx, &my);
    PlayCollapseSound(mx, my);
}

// Walks the footprint from its base cell and starts dust effects at random points of each cell. A
// footprint of 2 by 3 cells inside the grid gets 18 tries, and tries that hit an opaque mouse map
// pixel give no dust.
void CLightningView::DustOnFootprint(uint32_t column, uint32_t row, uint32_t w, uint32_t h) {
    const int32_t tw = m_tileSize[0], th = m_tileSize[1];
    if (tw <= 0 || th <= 0)
        return;
    // Three tries per footprint cell inside the grid (w cells up-left per row, h rows
    // up-right); the dust rises where the mouse map's cell shape is open.
    const iso::Grid grid = CellGrid();
    // The start of the current footprint row is kept apart from the inner walk's c and r, so the
    // next row steps from this start and not from where the last row ended. Once a step leaves the
    // grid, rowInside stays false and the later rows are skipped.
    uint32_t rowColumn = column, rowRow = row;
    bool rowInside = true;
    for (uint32_t i = 0; i < h; ++i) {
        if (i > 0)
            rowInside = rowInside && iso::StepCell(grid, rowColumn, rowRow, iso::kUpRight);
        uint32_t c = rowColumn, r = rowRow;
        bool inside = rowInside;
        for (uint32_t j = 0; j < w && inside; ++j) {
            if (j > 0 && !iso::StepCell(grid, c, r, iso::kUpLeft))
                break;
            if (!m_grid.Contains(c, r))
                break;
            int32_t mx = 0, my = 0;
            CellToMap(c, r, &mx, &my);
            for (int k = 0; k < 3; ++k) {
                const int32_t rx = g_UiRandom.Next() % tw;
                const int32_t ry = g_UiRandom.Next() % th;
                if (IsOpaquePixel(m_mouseMap, rx + 1, ry + 1))
                    continue;
                // Creature positions are 16.16 fixed point: map pixel 3 is passed as 196608.
                // Shifting as unsigned keeps negative coordinates well defined.
                AddCreature(int32_t(uint32_t(mx + rx) << 16), int32_t(uint32_t(my + ry) << 16), kEffectType,
                            kDustCode, 0x20, 0, nullptr);
            }
        }
    }
}

// ---- islands and rocks ----

void CLightningView::PlaceIslandTile(int column, int row, int width, int height) {
    PlaceDecorationTile(kCategoryIsland, column, row, width, height);
}

void CLightningView::PlaceRockTile(int column, int row, int width, int height) {
    PlaceDecorationTile(kCategoryRock, column, row, width, height);
}

// Puts one decoration of the given footprint at the cell, or fills the area cell by cell when no
// tile has that exact size. A bad size or a cell outside the grid changes nothing.
void CLightningView::PlaceDecorationTile(uint32_t category, int column, int row, int width, int height) {
    if (column < 0 || row < 0 || width <= 0 || height <= 0 ||
        !m_grid.Contains(uint32_t(column), uint32_t(row)))
        return;
    const uint32_t c = uint32_t(column), r = uint32_t(row);
    // 1. The tiles of exactly this footprint; the cell picks one of them.
    std::vector<uint16_t> fits;
    for (uint16_t id : m_tiles.GetCategoryList(category)) {
        const CIsoAnim* tile = m_tiles.Get(id);
        if (tile && tile->GetFootprintWidth() == uint32_t(width) &&
            tile->GetFootprintHeight() == uint32_t(height))
            fits.push_back(id);
    }
    if (!fits.empty()) {
        // The choice depends on the cell alone, so the same cell gets the same tile each time the
        // list is the same. Column 6, row 5 with four fitting tiles gives 30 % 4 = 2, the third
        // one. The product is 64 bits wide so that it can't overflow.
        const uint16_t id = fits[(uint64_t(c) * r) % fits.size()];
        WriteFootprint(c, r, id, kObjectLayer);
        // Only a CRiff tile brings its own ground. The cast gives null for other tiles, and their
        // ground layer is left as it was.
        if (const auto* island = dynamic_cast<const CRiff*>(m_tiles.Get(id)))
            if (const uint16_t ground = island->GetCompanionTileId(); ground != 0 && m_tiles.Get(ground))
                WriteFootprint(c, r, ground, kGroundLayer);
    } else {
        // 2. None fits: the area is filled with the category's plain tile over water.
        const uint16_t fill = FindTile(category, 0x10001, 1);
        const uint16_t ground = FindTile(kCategoryWaterGround, 0, 1);
        // Both tiles must be found, otherwise neither layer is touched.
        if (fill != 0 && ground != 0) {
            FillArea(c, r, uint32_t(width), uint32_t(height), kGroundLayer, ground, ground);
            FillArea(c, r, uint32_t(width), uint32_t(height), kObjectLayer, fill, fill);
        }
    }
    // 3.
    InvalidateView(true);
}

// ---- ripples and the battle's move order ----

void CLightningView::MakeRipple(int32_t x, int32_t y) {
    if (!m_displayOptions[kOptionRipples] || !m_rippleField)
        return;
    // ry includes the view's top edge while rx counts from the view's left, which is why the two
    // are tested against different bounds.
    const int32_t rx = x - m_scrollX;
    const int32_t ry = y + GetY() - m_scrollY;
    if (rx < 0 || rx > GetWidth() || ry < GetY() || ry >= g_ScreenHeight)
        return;
    m_rippleField->Disturb(rx, ry, 255);
}

void CLightningView::MoveShipsToViewPoint(int32_t x, int32_t y) {
    CSeaBattle* battle = shown_battle::Get();
    const int32_t rowPair = m_tileSize[1] + 1;
    if (!battle || rowPair <= 0)
        return;
    const int32_t px = std::min(x, GetWidth() - 1) + m_scrollX;
    // Map y is stretched by tile width over row pair height before it goes to the battle. With a
    // tile of 64 by 31, rowPair is 32 and a map y of 100 becomes 200. Multiplying first keeps the
    // precision that an early division would lose.
    const int32_t py = (m_scrollY + std::max(y, GetY()) - GetY()) * m_tileSize[0] / rowPair;
    battle->OrderShipsToPoint(px, py, 1);
}

// Only x is made relative to the view here; MoveShipsToViewPoint takes GetY() off y itself.
void CLightningView::OrderBattleShipsToMouse() { MoveShipsToViewPoint(m_mouse.x - GetX(), m_mouse.y); }

// ---- water sparkles ----

void CLightningView::ResetSparkles() {
    const uint32_t now = FrameClock::Now();
    for (Sparkle& sparkle : m_sparkles) {
        // This has to come before the reset, since InvalidateSparkle reads the position that the
        // reset wipes.
        if (sparkle.frame != kSparkleIdle)
            InvalidateSparkle(int(&sparkle - m_sparkles.data()));
        sparkle = Sparkle{};
        sparkle.next = now;
    }
}

void CLightningView::SetSparklesIdle() { ResetSparkles(); }

// Moves each sparkle that is due by one step: an idle one tries a random map point and starts if
// it hits water, a running one goes to its next frame and turns idle after the last. With four
// frames it shows 0 to 3.
void CLightningView::UpdateSparkles() {
    const uint32_t now = FrameClock::Now();
    const int32_t frames = m_waterSparkleTexture ? m_waterSparkleTexture->GetRectCount() : 0;
    for (size_t i = 0; i < m_sparkles.size(); ++i) {
        Sparkle& s = m_sparkles[i];
        // The signed difference survives the clock's wrap: with next at 0xFFFFFFF0 and now at 0x10
        // it is 32, so the sparkle is due.
        if (int32_t(now - s.next) < 0)
            continue;
        if (s.frame == kSparkleIdle) {
            // A new sparkle on a random water cell.
            if (m_pixelWidth > 0 && m_pixelHeight > 0) {
                s.x = g_UiRandom.Next() % m_pixelWidth;
                s.y = g_UiRandom.Next() % m_pixelHeight;
                uint32_t c = 0, r = 0;
                if (frames > 0 && MapToCell(s.x, s.y, &c, &r) &&
                    GroundCategory(r * m_grid.columns + c) == kCategoryWaterGround) {
                    s.frame = 0;
                    InvalidateSparkle(int(i));
                }
            }
            // A failed try also waits a full frame time before the next one.
            s.next = now + kSparkleFrameMs;
        } else {
            InvalidateSparkle(int(i));
            ++s.frame;
            // Counted from the due time and not from now, so a sparkle that fell behind catches up
            // by one frame per call.
            s.next += kSparkleFrameMs;
            if (int32_t(s.frame) >= frames)
                s.frame = kSparkleIdle;
        }
    }
}

void CLightningView::DrawSparkles() {
    dod_SetConstantColor(0xFFFFFFFFu);
    if (!m_waterSparkleTexture)
        return;
    for (const Sparkle& s : m_sparkles) {
        CMemoryTexture* texture = nullptr;
        TexRect rect{};
        // The idle value 255 is caught by this bound too, so idle sparkles are never looked up in
        // the texture.
        if (s.frame >= 128 || !m_waterSparkleTexture->GetFrame(s.frame, &texture, &rect))
            continue;
        const intptr_t old = dod_SetRenderSource(Handle(texture));
        dod_DrawBitmapRect(rect.x, rect.y, s.x - m_scrollX, s.y + GetY() - m_scrollY, rect.width,
                           rect.height);
        dod_SetRenderSource(old);
    }
}

void CLightningView::InvalidateSparkle(int index) {
    // The rectangle of frame 0 stands for whichever frame is showing, so the dirty area keeps one
    // size through a sparkle's run.
    TexRect rect{};
    if (index < 0 || index >= kSparkleCount || !m_waterSparkleTexture ||
        !m_waterSparkleTexture->GetRect(0, &rect))
        return;
    const Sparkle& s = m_sparkles[size_t(index)];
    const int32_t x = s.x - m_scrollX, y = s.y + GetY() - m_scrollY;
    g_ScreenList.AddDirtyRect({x, y, x + rect.width, y + rect.height});
}

// ---- the overlay list ----

bool CLightningView::AddOverlayFigure(CCreature* figure) {
    // Duplicates are not checked: a figure added twice is drawn twice, and one RemoveOverlayFigure
    // call takes out one entry. The list holds plain pointers that DrawOverlayFigures follows
    // unchecked, so a figure has to be removed before it is destroyed.
    if (!figure || m_overlayCount >= kOverlayListOff - 1)
        return false;
    m_overlayFigures[m_overlayCount++] = figure;
    return true;
}

void CLightningView::RemoveOverlayFigure(CCreature* figure) {
    if (m_overlayCount == kOverlayListOff)
        return;
    for (uint8_t i = 0; i < m_overlayCount; ++i)
        if (m_overlayFigures[i] == figure) {
            // The last entry fills the gap, so the drawing order can change: removing A from A, B,
            // C leaves C, B.
            --m_overlayCount;
            m_overlayFigures[i] = m_overlayFigures[m_overlayCount];
            m_overlayFigures[m_overlayCount] = nullptr;
            return;
        }
}

void CLightningView::DrawOverlayFigures() {
    dod_SetConstantColor(0xFFFFFFFFu);
    // Without this test the off value would be taken as a count of 255 entries.
    if (m_overlayCount == kOverlayListOff)
        return;
    for (uint8_t i = 0; i < m_overlayCount; ++i)
        m_overlayFigures[i]->DrawSlice(0);
}

// ---- a random point away from the view ----

bool CLightningView::RandomPointAwayFromView(int32_t marginX, int32_t marginY, int32_t* x, int32_t* y) {
    const int32_t width = m_pixelWidth, height = m_pixelHeight;
    // Also keeps the modulo below from dividing by zero. On every false return x and y are left
    // unwritten.
    if (width <= 0 || height <= 0 || !x || !y)
        return false;
    int32_t px = g_UiRandom.Next() % width;
    int32_t py = g_UiRandom.Next() % height;
    const int32_t left = m_scrollX, top = m_scrollY;
    const bool nearX = px >= left - marginX && px < left + GetWidth() + marginX;
    const bool nearY = py >= top - marginY && py < top + GetHeight() + marginY;
    // A point is too close only when it is near on both axes; one far to the side at the view's
    // own height is kept.
    if (nearX && nearY) {
        // The far side of the map from the view.
        px = width / 4 + (left < width / 2 ? width / 2 : 0);
        // Each axis takes the middle of the half away from the view's top-left corner. On a map of
        // 4000 by 2000 with the view at 500, 300 the point is 3000, 1500.
        py = top > height / 2 ? height / 4 : height / 2 + height / 4;
        // A map no larger than the view with its margins has no such point.
        if (px >= left - marginX && px < left + GetWidth() + marginX && py >= top - marginY &&
            py < top + GetHeight() + marginY)
            return false;
    }
    *x = px;
    *y = py;
    return true;
}
