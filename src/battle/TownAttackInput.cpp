// The local player's frame of a battle at a town: the damaged defence positions smoke and burn
// in the view, then the ships, salvos and orders go as in a sea battle.
#include "battle/TownAttackBattle.h"
#include "common/Views.h"

void CTownAttackBattle::HandleInput() {
    Views().battleFigures->UpdateBatteryFigures(*this);
    CSeaBattle::HandleInput();
}
