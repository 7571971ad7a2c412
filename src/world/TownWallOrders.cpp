// The town's wall, tower and paving orders; they come with the town wall and its streets.
#include "world/Town.h"

void CTown::BuildTower(uint8_t /*payer*/, int /*row*/, int /*column*/) {}
void CTown::OrderWallStage(int /*stage*/) {}
void CTown::BuildWallParts(uint32_t /*payer*/, uint32_t /*gates*/) {}
void CTown::PaveStreets(uint32_t /*trader*/) {}
