// The town's yearly mayor election, which its election event runs; it holds none until the
// town council's code lands.
#include "world/Town.h"

void CTown::HoldMayorElection() {}
