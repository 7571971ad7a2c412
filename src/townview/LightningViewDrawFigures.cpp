// The figures' and effects' share of the town view's frame. The figures, birds, ships, fog
// clouds, ripples, sparkles, markers and battle effects are not on the map yet: their steps
// draw nothing, except figure slices through the stand-in a test installs.
#include "townview/LightningView.h"

void CLightningView::DrawFigureSlice(uint16_t figure, uint8_t slice) {
    if (m_figureStandIn)
        m_figureStandIn(figure, slice, false);
}

void CLightningView::DrawFigureShadow(uint16_t figure, uint8_t slice) {
    if (m_figureStandIn)
        m_figureStandIn(figure, slice, true);
}

void CLightningView::DrawSparkles() {}
void CLightningView::DrawShipsAndRipples() {}
void CLightningView::DrawOverlayFigures() {}
void CLightningView::DrawBirdShadows() {}
void CLightningView::DrawShipLabelsBirdsAndOverlays() {}
void CLightningView::DrawMarkersAndBattleEffects() {}
void CLightningView::DrawFogCloud(int32_t, int32_t) {}
void CLightningView::ScrollRipples(int32_t, int32_t) {}
