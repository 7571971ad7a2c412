// A ship lying in a town: the end of its arrival, the decisions of a computer owner (sell,
// deliver, buy, hire, arm, repair, where to sail next) and the automatic trade route.
#include "fleet/Fleet.h"
#include "fleet/Ship.h"

void CShip::Dock() {}

void CShip::DecideInPort() {}

void CShip::TradeRouteStep() {}

void CShip::DecideOnArrival() {}

void CShip::PostSunkLetter(uint16_t) {}

void CShip::PrepareOrWait() {}

void CShip::HireCrew() {}

int32_t CShip::Arm(uint16_t[kShipWeaponKinds]) { return UpdateLoad(); }

void CShip::SellAllCargo() {}

void CShip::UnloadOnWayHome() {}

void CShip::UnloadAndSell() {}

void CShip::BuyGoodsFor(uint8_t) {}

void CShip::ChooseBestTarget(uint32_t) {}

void CShip::ChooseWaypoint(uint32_t) {}
