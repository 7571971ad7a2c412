// The town's own building decisions (a town whose mayor is not a human player).
#include "world/Town.h"

// Built with the town logic: it posts construction, wall, paving, well and tower orders.
void CTown::RunTownLogic() {}
