// The siege's figures as the town view holds them: their fields for the view side of the
// siege, and their leaving the siege's lists when they leave the view.
#include "townview/LightningView.h"
#include "townview/TownSiegeView.h"
#include "townview/creatures/Creature.h"
#include "townview/creatures/CreatureRegistry.h"
#include "townview/creatures/SoldierWorld.h"

SiegeFigureFields* CLightningView::SiegeFigure(uint32_t figure) {
    ISiegeFigure* siege = figure != 0 ? dynamic_cast<ISiegeFigure*>(m_creatures.Get(figure)) : nullptr;
    return siege ? &siege->SiegeFields() : nullptr;
}

void CLightningView::ForgetSiegeFigure(CCreature* figure) {
    ISiegeFigure* siege = dynamic_cast<ISiegeFigure*>(figure);
    if (!siege)
        return;
    const uint8_t town = siege->SiegeFields().town;
    if (town >= 20)
        return;
    const uint32_t type = figure->GetTypeId();
    // Soldiers 8..11 are the siege's kinds 0..3, the trebuchet 4 and the ram 5.
    int kind = -1;
    if (type >= 8 && type <= 11)
        kind = static_cast<int>(type - 8);
    else if (type == 21)
        kind = CTownSiegeView::kCatapult;
    else if (type == 22)
        kind = CTownSiegeView::kRam;
    if (kind >= 0)
        g_TownSiegeViews[town].RemoveCreature(figure->m_id, kind);
}
