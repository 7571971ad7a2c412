// The fishermen's boats of the town view.
#include "townview/LightningView.h"

// The view has no fishing boats yet: a house that asks gets none and works without one.
CCreature* CLightningView::SpawnFishingBoat(int32_t, int32_t) { return nullptr; }
