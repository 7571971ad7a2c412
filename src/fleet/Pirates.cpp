// The pirates, as far as the fleet tick calls them. They are filled in with the pirate bands;
// until then no pirate looks for a target or is routed.
#include "fleet/Fleet.h"

bool CFleet::AcquireTarget(uint16_t /*leader*/) { return false; }
int CFleet::DecideChase(uint16_t /*leader*/) { return 0; }
bool CFleet::RoutePirateConvoy(uint16_t /*convoy*/) { return false; }
void CPirateBand::Tick() {}
