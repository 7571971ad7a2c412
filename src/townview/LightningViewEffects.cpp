// The town view's effects and map decoration: demolition dust, islands and rocks, ripples,
// the water sparkles, the overlay and unlinked figure lists, the fishermen's boats and the
// random point away from the view.
#include <algorithm>

#include "townview/LightningView.h"
#include "townview/creatures/Creature.h"

void CLightningView::DemolishBuilding(int, int) {}
void CLightningView::PlaceIslandTile(int, int, int, int) {}
void CLightningView::PlaceRockTile(int, int, int, int) {}
void CLightningView::MoveShipsToViewPoint(int32_t, int32_t) {}
void CLightningView::MakeRipple(int32_t, int32_t) {}
void CLightningView::ResetSparkles() {}
void CLightningView::InvalidateSparkle(int) {}
bool CLightningView::AddOverlayFigure(CCreature*) { return false; }
void CLightningView::RemoveOverlayFigure(CCreature*) {}
bool CLightningView::AddUnlinkedFigure(CCreature*) { return false; }
void CLightningView::RemoveUnlinkedFigure(CCreature*) {}
void CLightningView::DrawUnlinkedFigures() {}
bool CLightningView::RandomPointAwayFromView(int32_t, int32_t, int32_t*, int32_t*) { return false; }
void CLightningView::SetDisplayOptions(uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t) {}
void CLightningView::ApplyDisplayOptions(const uint8_t*) {}
std::array<uint8_t, 6> CLightningView::DetailLevelOptions(int) { return {1, 1, 1, 1, 1, 1}; }
void CLightningView::AddShipFigure(uint16_t) {}
void CLightningView::RemoveShipFigure(uint16_t) {}
IShipFigure* CLightningView::AsShip(CCreature* figure) { return dynamic_cast<IShipFigure*>(figure); }
void CLightningView::OnCreatureClick(uint16_t, int32_t) {}
void CLightningView::CitizenSpeech(uint8_t, uint16_t) {}
void CLightningView::SoldierSpeech(uint16_t) {}
bool CLightningView::ShowSpeechBubble(const std::string&, uint16_t) { return false; }
void CLightningView::PlaceSpeechBubble(int, const int32_t*) {}
void CLightningView::InvalidateSpeechBubble(int) {}
void CLightningView::UpdateDragRect(int32_t, int32_t) {}
void CLightningView::SelectShipsInRect() {}
uint32_t CLightningView::FishLimit() const { return 0; }
void CLightningView::SpawnFish() {}
void CLightningView::SpawnGlitter() {}
void CLightningView::ForgetAmbientFigure(uint16_t, uint32_t) {}
void CLightningView::RemoveFogClouds() {}
std::string CLightningView::CitizenRemark(uint8_t) const { return {}; }
std::string CLightningView::SoldierRemark() const { return {}; }
bool CLightningView::IsSelectableShip(uint16_t) { return false; }
void CLightningView::PlayShipSelSound() {}
void CLightningView::DropFogTexture() {}
void CLightningView::ClearFogClouds() {}
void CLightningView::DustOnFootprint(uint32_t, uint32_t, uint32_t, uint32_t) {}
void CLightningView::PlaceDecorationTile(uint32_t, int, int, int, int) {}
