// Read-only questions the windows, the town logic and the events ask of the fleet.
#include "fleet/Fleet.h"

std::vector<uint16_t> CFleet::ListTraderShipsInTown(uint16_t, uint8_t, int, int32_t) { return {}; }

ShipChainStats CFleet::SumShipChainStats(uint16_t) const { return {}; }

void CFleet::CountTraderShips(uint16_t) {}

void CFleet::RecountGoodsInTransit() {}

void CFleet::ReplaceRouteStop(uint16_t, uint16_t) {}
