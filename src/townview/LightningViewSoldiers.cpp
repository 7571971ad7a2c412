// The siege's figures as the town view holds them: their fields for the view side of the
// siege, and their leaving the siege's lists when they leave the view.
#include "townview/LightningView.h"
#include "townview/TownSiegeView.h"
#include "townview/creatures/Creature.h"
#include "townview/creatures/CreatureRegistry.h"
#include "townview/creatures/Projectiles.h"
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

// --- t8m ---
bool CLightningView::MoveFigure(uint32_t figure, int32_t x, int32_t y, int32_t height) {
    CCreature* held = figure != 0 ? m_creatures.Get(figure) : nullptr;
    if (!held)
        return false;
    const int32_t mx = static_cast<int16_t>(static_cast<uint32_t>(x) >> 16);
    const int32_t my = static_cast<int16_t>(static_cast<uint32_t>(y) >> 16);
    if (CCannonBall* ball = dynamic_cast<CCannonBall*>(held))
        ball->SetPosition(mx, my, ball->m_direction, height);
    else
        held->MoveTo(mx, my, held->m_direction);
    return true;
}
// --- end of t8m ---
