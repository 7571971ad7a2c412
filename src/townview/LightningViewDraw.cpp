// The town view's frame: the passes in their order, the ground and its lot overlay, the
// shadows, and what is drawn over the map (speech bubbles, the selection rectangle, the build
// preview).
#include <algorithm>

#include "2DLib/AnimButton.h"
#include "2DLib/GameWindow.h"
#include "2DLib/SGLFont.h"
#include "2DLib/ScreenList.h"
#include "gamescreen/GameTutorial.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "townview/AnimState.h"
#include "townview/LightningViewDrawRows.h"
#include "townview/creatures/IsoShip.h"

namespace {

// Composes one frame of the town view from back to front. Draw saves the render state, narrows the
// clipping to the view, and runs the passes so that later ones cover earlier ones: ground, overlay
// or shadows, water, objects, weather, labels and finally bubbles, selection and preview. The
// ground is kept in m_drawTarget and redrawn only when that target asks for it, while the other
// passes run on each drawn frame. The passes share the constant colour, m_currentLayer and
// m_currentCell, so their order matters. The Invalidate methods mark what a later frame has to
// redraw.
intptr_t Handle(CMemoryTexture* texture) { return reinterpret_cast<intptr_t>(texture); }

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kShadowColour = 0x64FFFFFFu;
constexpr uint32_t kBubbleBack = 0xC8FFFFFFu;
constexpr uint32_t kBubbleInk = 0xFF000000u;
constexpr uint32_t kSelectionColour = 0xFF646464u;
constexpr uint32_t kShadowBlend = 2;
constexpr uint32_t kSelectionBlend = 3;
// The surface the frame is composed on.
constexpr intptr_t kComposedFrame = -4;

}  // namespace

// Converts a row counted from the view's top into a map row and its starting point on the screen.
// The y is the tiles' lower edge: with the view at 0 and a down step of 16, r = 0 gives 16 and r =
// 3 gives 64. Even map rows start one m_downVector[0] further left, which produces the staggered
// pattern, so the parity must come from the map row and not from r.
CLightningView::RowWalk CLightningView::VisibleRow(int32_t r) const {
    RowWalk row;
    row.row = m_originRow + r;
    row.y = GetY() + m_downVector[1] + r * m_downVector[1];
    row.column = m_originColumn;
    row.x = (row.row & 1) ? GetX() : GetX() - m_downVector[0];
    return row;
}

// Sets the drawing state back to empty: no collected strips, bubbles, lot overlay, selection
// rectangle or preview remain to be drawn.
void CLightningView::ResetDrawState() {
    m_depthStrips.clear();
    m_depthCount = 0;
    for (SpeechBubble& bubble : m_speechBubbles) {
        bubble.inUse = false;
        bubble.text.Reset();
        bubble.figure = 0;
    }
    m_siteOverlay.clear();
    m_fogTexture = nullptr;
    m_rectSelectState = 0;
    m_selectRect = m_prevSelectRect = {};
    m_previewDrawn = false;
    m_currentCell = nullptr;
}

// Makes a cell current and reports its position to the tile pass. The position is worked out from
// the cell's address inside m_currentLayer, so that layer must be set first: with 100 columns,
// index 250 is column 50, row 2. For null or a cell of another layer the pointer is still stored,
// but the tile pass keeps its previous position.
void CLightningView::EnterCell(const TownCell* cell) {
    m_currentCell = cell;
    const std::vector<TownCell>& layer = m_grid.layers[size_t(m_currentLayer)];
    if (!cell || m_grid.columns == 0 || layer.empty() || cell < layer.data() ||
        cell >= layer.data() + layer.size())
        return;
    const size_t at = size_t(cell - layer.data());
    SetTilePassCell(uint32_t(at % m_grid.columns), uint32_t(at / m_grid.columns));
}

void CLightningView::Draw(intptr_t target, Point3 origin) {
    // 1. Nothing outside the frame's dirty region.
    DodRect area{};
    // This return comes before any state is changed, so there is nothing to restore.
    if (!VisibleAreaAt(*this, origin, &area))
        return;
    m_drawing = true;
    const intptr_t oldDest = dod_SetRenderDest(target);
    const intptr_t oldSource = dod_SetRenderSource(0);
    const uint32_t oldColour = dod_GetConstantColor();

    // 2. The view's own clipper: the frame's dirty region less the parchments and everything
    // outside the view's rectangle.
    CClipRegion* previous = nullptr;
    if (m_rectClipper) {
        previous = dod_SetActiveClipper(m_rectClipper);
        // The view's clipper is active by now, so the frame's region is copied into it and the
        // cuts below leave the frame's own clipper untouched.
        dod_CopyClipper(previous);
        CParchmentBase::ExcludeAllFromClip();
        const int32_t right = GetX() + GetWidth();
        const int32_t bottom = GetY() + GetHeight();
        const int32_t screenRight = std::max(g_ScreenWidth, right);
        const int32_t screenBottom = std::max(g_ScreenHeight, bottom);
        // Four bands around the view are cut away. For a view at 200,50 of 600 by 500 on a 1024 by
        // 768 screen they are 0,0 to 1024,50; 800,50 to 1024,768; 0,550 to 800,768; and 0,50 to
        // 200,550.
        dod_SubClipRect_4i(0, 0, screenRight, GetY());
        dod_SubClipRect_4i(right, GetY(), screenRight, screenBottom);
        dod_SubClipRect_4i(0, bottom, right, screenBottom);
        dod_SubClipRect_4i(0, GetY(), GetX(), bottom);
    }

    // 3. and 4. The ground, and with the offscreen target its copy onto the frame.
    DrawGroundPass();
    if (m_drawTarget && m_drawTarget->BeginPresent(kComposedFrame)) {
        dod_SetConstantColor(kWhite);
        m_drawTarget->Present(GetX(), GetY(), 0, 0, GetWidth(), GetHeight());
        m_drawTarget->EndPresent();
    }
    // The ground was drawn through its own target, so the destination is set again for the passes
    // that follow.
    dod_SetRenderDest(target);

    // 5. to 8. Sparkles, the lot overlay or the shadows, the water's ships and ripples, the
    // flat figures of the overlay list.
    if (m_displayOptions[kOptionSparkles])
        DrawSparkles();
    // A lot overlay takes the place of the shadows; the two are not drawn in the same frame.
    if (!m_siteOverlay.empty())
        DrawSiteOverlay();
    else if (m_displayOptions[kOptionShadows])
        DrawShadowPass();
    if (m_displayOptions[kOptionRipples])
        DrawShipsAndRipples();
    // DrawShadowPass restores the blend mode but not the constant colour, so white is set again
    // before the flat figures.
    dod_SetConstantColor(kWhite);
    DrawOverlayFigures();
    CIsoShip::DrawCourseArrow();

    // 9. to 13. Objects and figures, birds' shadows, fog, labels and birds, markers and battle
    // effects.
    DrawObjectPass();
    dod_SetConstantColor(kShadowColour);
    if (m_displayOptions[kOptionAmbientFigures])
        DrawBirdShadows();
    if (m_weather)
        DrawFogPass();
    CIsoShip::DrawOwnLabel(target);
    DrawShipLabelsBirdsAndOverlays();
    CIsoShip::DrawOverlay(target);
    DrawMarkersAndBattleEffects();

    // 14. to 16. Over the map.
    DrawSpeechBubbles(target);
    DrawRectSelection();
    DrawBuildPreview();

    // 17. The frame's clipper again.
    if (m_rectClipper)
        dod_SetActiveClipper(previous);
    dod_SetConstantColor(oldColour);
    dod_SetRenderSource(oldSource);
    dod_SetRenderDest(oldDest);
    m_currentCell = nullptr;
    m_drawing = false;
    // The tutorial speaks only once the view it talks about has been drawn.
    if (g_TutorialOverlay)
        g_TutorialOverlay->SetSpeechAllowed(true);
}

// Redraws the ground into the offscreen target in two stages, so that tall strips from rows below
// the view end up on top of the visible rows.
void CLightningView::DrawGroundPass() {
    CViewDrawTarget* target = m_drawTarget;
    // 1. A clean offscreen buffer keeps its picture.
    if (!target || !HasRowGeometry() || !target->BeginDraw())
        return;
    const int32_t bottom = GetY() + GetHeight();
    m_currentLayer = kGroundLayer;

    // 2. The visible rows.
    dod_SetConstantColor(kWhite);
    int32_t r = 0;
    for (; VisibleRow(r).y < bottom; ++r)
        DrawRowStrips(VisibleRow(r), StripMode::kGround, kWhite);
    // 3. and 4. The rows below the view, and the tall strips reaching up into it.
    m_depthCount = 0;
    // Goes on from the r where the first loop stopped. With the view from 0 to 96, a down step of
    // 16 and tiles 32 high, the first loop draws rows 0 to 4 and this one rows 5 and 6, whose
    // lower edges lie at 96 and 112.
    for (; VisibleRow(r).y < bottom + m_tileSize[1]; ++r) {
        DrawRowStrips(VisibleRow(r), StripMode::kGround, kWhite);
        CollectTallStrips(VisibleRow(r), kGroundLayer);
    }
    // Drawn after both loops; drawn inside them, a tall strip would be painted over by the rows
    // that follow.
    DrawCollectedStrips(StripMode::kGround);
    // 5.
    target->FinishDraw();

    // 6. The map's shader picture over the whole map.
    if (m_displayOptions[kOptionOffscreen] && m_shaderTexture && target->BeginDraw()) {
        TextureInfoRecord info{};
        dod_GetTextureInfo(m_shaderTexture, &info);
        target->StretchBlit(m_shaderTexture, GetX() - m_scrollX, GetY() - m_scrollY, 0, 0,
                            m_pixelWidth + m_downVector[0], m_pixelHeight + m_downVector[1], info.width,
                            info.height);
        target->FinishDraw();
    }
    // 7.
    target->Validate();
    m_currentCell = nullptr;
}

void CLightningView::DrawSiteOverlay() {
    if (!m_sampleTile || m_grid.Empty() || !HasRowGeometry())
        return;
    const int32_t w = m_tileSize[0];
    const int32_t h = m_tileSize[1];
    const uint32_t oldColour = dod_SetConstantColor(static_cast<uint32_t>(m_siteColor));
    const intptr_t oldSource = dod_SetRenderSource(Handle(m_sampleTile));
    // Tiles are drawn upwards from their lower edge, so rows up to one tile height below the view
    // can still reach into it.
    const int32_t limit = GetY() + h + GetHeight();
    for (int32_t r = 0; VisibleRow(r).y < limit; ++r) {
        const RowWalk row = VisibleRow(r);
        ForEachRowCell(row, GetX() + GetWidth(), [&](int32_t column, int32_t x) {
            // The overlay holds one entry per map cell, row by row: with 100 columns, row 3 and
            // column 7 give entry 307. A shorter overlay leaves the remaining cells unmarked.
            const size_t at = size_t(row.row) * m_grid.columns + size_t(column);
            if (at < m_siteOverlay.size() && m_siteOverlay[at] != 0)
                dod_DrawBitmapRect(0, 0, x, row.y - h, w, h);
        });
    }
    dod_SetRenderSource(oldSource);
    dod_SetConstantColor(oldColour);
}

// Draws object and figure shadows together, row by row, over an area wider than the view. It
// leaves the constant colour at kShadowColour for the caller to replace.
void CLightningView::DrawShadowPass() {
    const int32_t w = m_tileSize[0];
    const int32_t dx = m_downVector[0];
    const int32_t dy = m_downVector[1];
    if (w <= 0 || dy <= 0 || m_grid.Empty())
        return;
    // 1.
    const uint32_t oldBlend = dod_SetBlendMode(kShadowBlend);
    dod_SetConstantColor(kShadowColour);
    m_currentLayer = kObjectLayer;
    // 2. A few cells beyond the view's top and left, whose shadows fall into it.
    const int32_t k = m_shadowClipCorrect;
    // The margin shrinks near the map's edge so that no negative column or row is visited: with a
    // margin of 4 and origin column 1, only one extra column is taken.
    const int32_t kc = std::min(m_originColumn, k);
    const int32_t kr = std::min(m_originRow, k);
    const int32_t limitY = GetY() + GetHeight() + (k + 1) * dy;
    // 3. The right limit, not beyond the map.
    const int32_t right = std::min(GetX() + GetWidth() + w * (kc / 2), m_pixelWidth - m_scrollX);
    int32_t row = m_originRow - kr;
    for (int32_t y = GetY() + (1 - kr) * dy; y < limitY && row >= 0 && uint32_t(row) < m_grid.rows;
         y += dy, ++row) {
        RowWalk walk;
        walk.row = row;
        walk.y = y;
        walk.column = m_originColumn - kc;
        // The same stagger as in VisibleRow, moved left by the extra columns; both must agree, or
        // shadows would part from their tiles.
        walk.x = GetX() - kc * w - ((row & 1) ? 0 : dx);
        // 4. Front strips with a shadow, then the figures' shadows.
        ForEachRowCell(walk, right, [&](int32_t column, int32_t x) {
            const TownCell* cell = m_grid.At(kObjectLayer, uint32_t(column), uint32_t(row));
            CIsoAnim* tile = cell ? TileOf(*cell) : nullptr;
            const uint8_t strip = cell ? DrawnStrip(*cell, tile) : kNoStrip;
            // Only the strip at footprint width minus one casts the shadow, so a building three
            // strips wide does it once, at strip 2.
            if (tile && strip != kNoStrip && strip == tile->GetFootprintWidth() - 1 && tile->HasShadow()) {
                EnterCell(cell);
                tile->DrawShadow(x, y, strip);
            }
            const TownCell* figures = m_grid.At(kFigureLayer, uint32_t(column), uint32_t(row));
            // Index 0 means the cell's figure list is empty; otherwise the entry at its head is
            // passed on.
            if (figures && figures->index != 0)
                DrawFigureShadow(figures->index, figures->strip);
        });
    }
    // 5.
    dod_SetBlendMode(oldBlend);
    m_currentCell = nullptr;
}

void CLightningView::DrawSpeechBubbles(intptr_t target) {
    for (const SpeechBubble& bubble : m_speechBubbles) {
        if (!bubble.inUse)
            continue;
        const int32_t bx = bubble.x - m_scrollX;
        const int32_t by = bubble.y - m_scrollY;
        const int32_t w = bubble.w;
        const int32_t h = bubble.h;
        dod_SetConstantColor(kBubbleBack);
        // The pale fill starts one pixel inside, and the four ink lines drawn after it form the
        // frame.
        dod_FillSolidRect(bx + 1, by + 1, w - 1, h - 1);
        dod_SetConstantColor(kBubbleInk);
        dod_FillSolidRect(bx, by, w, 1);
        dod_FillSolidRect(bx, by + h - 1, w, 1);
        dod_FillSolidRect(bx, by, 1, h);
        dod_FillSolidRect(bx + w - 1, by, 1, h);
        int32_t y = by + 2;
        for (int32_t i = 0; i < bubble.text.GetLineCount(); ++i) {
            const TextLine& line = bubble.text.GetLine(i);
            int32_t margin = 2;
            if (line.alignment == kAlignCentre)
                margin = (w - line.width) / 2 + 2;
            else if (line.alignment == kAlignRight)
                margin = w - line.width + 2;
            for (const TextRun& run : line.textRuns)
                if (run.font < kFontCount)
                    g_Fonts[run.font].DrawText(target, run.x + bx + margin, y, run.text.c_str(), 1);
            y += line.height;
        }
    }
}

void CLightningView::DrawRectSelection() {
    if (m_rectSelectState <= 1)
        return;
    // The rectangle may have been dragged in any direction, so its corners are sorted before use.
    const int32_t left = std::min(m_selectRect.left, m_selectRect.right) - m_scrollX;
    const int32_t right = std::max(m_selectRect.left, m_selectRect.right) - m_scrollX;
    const int32_t top = std::min(m_selectRect.top, m_selectRect.bottom) + GetY() - m_scrollY;
    const int32_t bottom = std::max(m_selectRect.top, m_selectRect.bottom) + GetY() - m_scrollY;
    const uint32_t oldBlend = dod_SetBlendMode(kSelectionBlend);
    dod_SetConstantColor(kSelectionColour);
    // Both end pixels belong to the outline: from 10 to 30 the width is 21.
    const int32_t w = right - left + 1;
    const int32_t h = bottom - top + 1;
    dod_FillSolidRect(left, top, w, 1);
    dod_FillSolidRect(right, top, 1, h);
    dod_FillSolidRect(left, bottom, w, 1);
    dod_FillSolidRect(left, top, 1, h);
    dod_SetBlendMode(oldBlend);
}

// Draws the tile being placed, if there is one, and records whether and where it was drawn. The
// position kept is in screen coordinates, so it stays that of the drawn picture even when the view
// scrolls afterwards.
void CLightningView::DrawBuildPreview() {
    CIsoAnim* tile = m_previewTile != 0 ? m_tiles.Get(m_previewTile) : nullptr;
    if (!tile) {
        m_previewDrawn = false;
        return;
    }
    int32_t x = 0, y = 0;
    CellToScreen(m_previewColumn - m_originColumn, m_previewRow - m_originRow, &x, &y);
    tile->DrawWhole(x, y, m_previewTint);
    m_previewDrawn = true;
    m_previewDrawnX = x;
    m_previewDrawnY = y;
}

// Cancels a pending scroll by making the previous origin equal to the current one. Without redraw
// that is all it does.
void CLightningView::InvalidateView(bool redraw) {
    m_prevOriginColumn = m_originColumn;
    m_prevOriginRow = m_originRow;
    m_scrollBlit = false;
    if (!redraw)
        return;
    InvalidateWholeView();
    // The dirty rectangle alone would not be enough, because a clean ground target would be copied
    // to the frame with its old picture.
    if (m_drawTarget)
        m_drawTarget->InvalidateAll();
}

void CLightningView::InvalidateWholeView() {
    g_ScreenList.AddDirtyRect({GetX(), GetY(), GetX() + GetWidth(), GetY() + GetHeight()});
}

// Marks just the four edges, one pixel thick, and not the inside. Right and bottom are exclusive,
// hence the added 1: an edge from 10 to 30 is marked as 10 to 31.
void CLightningView::InvalidateRectOutline(const DodRect& rect) {
    const int32_t left = std::min(rect.left, rect.right);
    const int32_t right = std::max(rect.left, rect.right);
    const int32_t top = std::min(rect.top, rect.bottom);
    const int32_t bottom = std::max(rect.top, rect.bottom);
    g_ScreenList.AddDirtyRect({left, top, right + 1, top + 1});
    g_ScreenList.AddDirtyRect({left, bottom, right + 1, bottom + 1});
    g_ScreenList.AddDirtyRect({left, top, left + 1, bottom + 1});
    g_ScreenList.AddDirtyRect({right, top, right + 1, bottom + 1});
}
