// The town view's figures for the battles and the harbour traffic: made, moved and removed by
// handle (the figure's registry id); the ship figures' class-wide steps in the view's frame.
#include "townview/LightningView.h"
#include "townview/creatures/Creature.h"
#include "townview/creatures/IsoShip.h"

uint32_t CLightningView::AddCreature(int32_t x, int32_t y, int kind, uint32_t parameter, uint32_t flags,
                                     uint32_t id) {
    if (kind < 0)
        return 0;
    // A ship's figure parameter: the ship index, its type, its sail level (which takes no part).
    uint32_t placed = parameter;
    if (kind == int(CIsoShip::kTypeId))
        placed = (id & 0xFFFF) | (parameter & 0xFF) << 16 | ((parameter >> 8) & 0xFF) << 24;
    // --- t8-soldiers ---
    // The siege's figures take their flags as their direction (a shot: its kind).
    const bool siegeKind = (kind >= 8 && kind <= 11) || (kind >= 21 && kind <= 25);
    const uint8_t direction = siegeKind ? static_cast<uint8_t>(flags) : 0;
    // --- end of t8-soldiers ---
    CCreature* figure = AddCreature(x, y, uint32_t(kind), placed, direction, 0, nullptr);
    return figure ? figure->m_id : 0;
}

bool CLightningView::HasFigure(uint32_t figure) const {
    return figure != 0 && GetCreature(figure) != nullptr;
}

void CLightningView::RemoveFigure(uint32_t figure) {
    if (CCreature* held = figure != 0 ? GetCreature(figure) : nullptr)
        OnCreatureRemoved(held);
}

CIsoShip* CLightningView::ShipFigure(uint32_t figure) const {
    return figure != 0 ? dynamic_cast<CIsoShip*>(GetCreature(figure)) : nullptr;
}

bool CLightningView::SetShipPosition(uint32_t figure, int32_t x, int32_t y, uint8_t heading,
                                     uint8_t sailLevel) {
    CIsoShip* ship = ShipFigure(figure);
    if (!ship)
        return false;
    ship->SetPosition(x, y, heading, sailLevel);
    return true;
}

bool CLightningView::SetCourseArrow(uint32_t figure, int32_t fromX, int32_t fromY, int32_t toX, int32_t toY,
                                    bool temporary) {
    CIsoShip* ship = ShipFigure(figure);
    if (!ship)
        return false;
    ship->SetCourseArrow(fromX, fromY, toX, toY, temporary ? 1 : 0);
    return true;
}

int32_t CLightningView::ShipFigureHeading(uint32_t figure) const {
    const CIsoShip* ship = ShipFigure(figure);
    return ship ? ship->m_direction : -1;
}
