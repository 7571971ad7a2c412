// The lookout: for the human players' ships at sea, which other ships and weather areas are
// in sight. It runs on one machine for its own players only.
#include "fleet/Fleet.h"

void CFleet::UpdateNearbyShips() {}

void CFleet::UpdateLookout(uint16_t, bool) {}
