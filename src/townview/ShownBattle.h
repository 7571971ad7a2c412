#pragma once
// What the town view hands to the battle it shows: the frame update, the player pointing at
// or clicking the water, a click on a ship figure or on a building's tile, and the cloud layer
// while it draws a battle map. Each call goes to the battle list's shown battle and does
// nothing while none is shown; the battle turns it into commands and view figures only.
#include <cstdint>

class CSeaBattle;

namespace shown_battle {

// The battle the local player watches, null when none.
CSeaBattle* Get();
// Once per frame of the town view.
void Frame();
// The pointer over the water at a view point: course arrows only (click false), or the
// move order given (click true).
void PointAtWater(int32_t viewX, int32_t viewY, bool click);
// A click on the figure of that handle: an attack order when it is a participant's ship.
void ClickFigure(uint32_t figure);
// A right click on the tile at a cell of an attack map: the order at a defence position.
void ClickBuilding(int32_t column, int32_t row);
// The clouds and their shadows over a battle map.
void DrawEffects();

}  // namespace shown_battle
