// Operations of the town view that later parts fill: tiles and drawing, clicks and sounds,
// walkers, effects, fog and bells, the minimap's ripples and ship figures, soldiers. Each is
// called from its place in the view's loading, map switching, tick and mouse handling, and
// does nothing yet.
#include "townview/LightningView.h"

void CLightningView::UpdateChurchBells() {}
void CLightningView::ReleaseChurchBell() {}
void CLightningView::UpdateRectSelection() {}
void CLightningView::ToggleOwnBuildingsView() {}
void CLightningView::CenterOnNextOwnShip() {}
void CLightningView::OrderBattleShipsToMouse() {}
void CLightningView::StepRipples() {}
void CLightningView::UpdateGlitterAndFish() {}
void CLightningView::UpdateSpeechBubbles() {}
void CLightningView::AnimateHarbourOrBattle() {}
void CLightningView::UpdateSparkles() {}
void CLightningView::SpawnBirds() {}
void CLightningView::SpawnAnimals() {}
void CLightningView::SetSparklesIdle() {}
void CLightningView::SelectBattleShips() {}
void CLightningView::PrefetchEffectTextures() {}
void CLightningView::RemoveAmbientFigures() {}
void CLightningView::DetachSpeechBubbles() {}
void CLightningView::OnFigureClick(uint16_t) {}
void CLightningView::StartRectSelection(const Point3&) {}
bool CLightningView::EndRectSelection(const Point3&) { return false; }
void CLightningView::UpdateFog() {}
