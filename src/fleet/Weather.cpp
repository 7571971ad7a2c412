// The weather areas at sea. Filled in with the weather objects; until then the sea is calm.
#include "fleet/Fleet.h"

void CFleet::WeatherPass() {}
