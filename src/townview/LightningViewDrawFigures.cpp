// The figures' and effects' share of the town view's frame. The birds, ships, fog clouds,
// ripples, sparkles, markers and battle effects are not on the map yet: their steps draw
// nothing. (The figures' slices and shadows are in LightningViewCreatures.cpp.)
#include "townview/LightningView.h"
// --- t5-walls ---
#include "townview/WallTiles.h"
// --- end of t5-walls ---

void CLightningView::DrawBirdShadows() {}
void CLightningView::DrawShipLabelsBirdsAndOverlays() {}
// --- t5-walls ---
void CLightningView::DrawMarkersAndBattleEffects() { CPortTowerTile::DrawMarkers(m_scrollX, m_scrollY); }
// --- end of t5-walls ---
