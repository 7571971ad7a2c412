#include "world/TownSetup.h"

void ResetTownTables() {}

void SetupDefaultTowns(uint32_t /*startTick*/) {}

void SetupSeededTowns(uint32_t /*startTick*/, uint32_t /*seed*/) {}

void PrimeTownEconomies(uint32_t /*dayOfYear*/) {}

void InitTownsForStartYear(uint32_t /*year*/) {}

void PlaceInitialTownBuildings(uint32_t /*seed*/) {}

void BalanceGoodsAcrossTowns() {}

void FinishTownSetup() {}
