// The chart's tooltips; empty until they are written.
#include "gamescreen/NavMap.h"

void CNavMap::UpdateTravelTimeTooltip() {}

void CNavMap::UpdateEventIconTooltips() {}

void CNavMap::UpdateHarbourMarkerTooltips() {}
