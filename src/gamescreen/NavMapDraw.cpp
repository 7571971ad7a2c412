#include "gamescreen/NavMap.h"

void CNavMap::Draw(intptr_t /*target*/, Point3 /*origin*/) {}

void CNavMap::UpdateVisibleShips() {}

void CNavMap::DrawSelectedRoutes() {}

void CNavMap::DrawFadingShips() {}

void CNavMap::DrawTownButtons() {}
void CNavMap::DrawBattleMarkers() {}
void CNavMap::DrawTownNames() {}
void CNavMap::DrawEventIcons() {}
void CNavMap::DrawHarbourMarkers() {}
void CNavMap::DrawBand() {}
void CNavMap::DrawWaypointLabels() {}
void CNavMap::DrawShips() {}
void CNavMap::InvalidateMarkerAreas() {}
