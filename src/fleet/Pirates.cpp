// Pursuit, sea battles and the pirates, as far as the fleet tick calls them. They are filled in
// with the battles and the pirate bands; until then nobody chases, attacks or is routed.
#include "fleet/Fleet.h"

bool CFleet::PursueTarget(uint16_t /*ship*/) { return false; }
void CFleet::StartPirateAttack(uint16_t /*convoy*/) {}
bool CFleet::AcquireTarget(uint16_t /*leader*/) { return false; }
int CFleet::DecideChase(uint16_t /*leader*/) { return 0; }
bool CFleet::RoutePirateConvoy(uint16_t /*convoy*/) { return false; }
void CPirateBand::Tick() {}
