// Operations of the town view that later parts fill: tiles and drawing, clicks and sounds,
// walkers, effects, fog and bells, the minimap's ripples and ship figures, soldiers. Each is
// called from its place in the view's loading, map switching, tick and mouse handling, and
// does nothing yet.
#include "townview/LightningView.h"

void CLightningView::AnimateHarbourOrBattle() {}
void CLightningView::SelectBattleShips() {}
