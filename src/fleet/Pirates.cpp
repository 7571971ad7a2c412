// Pursuit, sea battles and the pirates, as far as the fleet tick calls them. They are filled in
// with the battles and the pirate bands; until then nobody chases, attacks or is routed.
#include "fleet/Fleet.h"

bool CFleet::PursueTarget(uint16_t /*ship*/) { return false; }
void CFleet::StartPirateAttack(uint16_t /*convoy*/) {}
bool CFleet::StartSeaBattle(uint16_t /*shipA*/, uint16_t /*shipB*/) { return false; }
void CFleet::ReturnConvoyFromBattle(uint16_t /*convoy*/, uint8_t /*lost*/, uint8_t /*otherOwner*/) {}
void CFleet::ScheduleAccusation(uint16_t /*convoyA*/, uint16_t /*convoyB*/) {}
uint16_t CFleet::LaunchHarbourGuard(uint8_t /*town*/) { return 0xFFFF; }
bool CFleet::AcquireTarget(uint16_t /*leader*/) { return false; }
int CFleet::DecideChase(uint16_t /*leader*/) { return 0; }
bool CFleet::RoutePirateConvoy(uint16_t /*convoy*/) { return false; }
void CPirateBand::Tick() {}
