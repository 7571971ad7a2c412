// The chart's mouse input and sailing orders; empty until they are written.
#include "gamescreen/NavMap.h"

void CNavMap::OnMouse(const Point3& point, int32_t code) { CDrawable::OnMouse(point, code); }

void CNavMap::UpdateWaypointMode() {}

void CNavMap::UpdateSelectionBand() {}

void CNavMap::UpdateCourseDrag() {}

bool CNavMap::SendSelectionTo(const Point3& /*point*/) { return false; }
