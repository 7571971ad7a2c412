/*
 * Passes the town view's frame and pointer events on to the battle marked as shown, looked up
 * afresh on each call so that no pointer outlives its battle here.
 */
#include "townview/ShownBattle.h"

#include "battle/SeaBattle.h"
#include "battle/SeaBattleList.h"
#include "battle/TownAttackBattle.h"

namespace shown_battle {

CSeaBattle* Get() { return g_SeaBattleList.GetBattle(g_SeaBattleList.m_shownBattle); }

void Frame() {
    if (CSeaBattle* battle = Get())
        battle->HandleInput();
}

// Adding 11, half of 22, rounds to the nearest plane row: view y 1 gives 45 / 22 = 2, where 34 /
// 22 would give 1.
void PointAtWater(int32_t viewX, int32_t viewY, bool click) {
    // View y is plane y x 22 / 34; back to the plane as the repeated order does it.
    if (CSeaBattle* battle = Get())
        battle->OrderShipsToPoint(viewX, (viewY * 34 + 11) / 22, click ? 1 : 0);
}

void ClickFigure(uint32_t figure) {
    if (CSeaBattle* battle = Get())
        battle->OrderAttackOnShip(figure);
}

// The cast checks nothing itself, so IsTownAttack must be asked first.
void ClickBuilding(int32_t column, int32_t row) {
    CSeaBattle* battle = Get();
    if (battle && battle->IsTownAttack())
        static_cast<CTownAttackBattle*>(battle)->OnViewClick(column, row);
}

void DrawEffects() {
    if (CSeaBattle* battle = Get())
        battle->DrawEffects();
}

}  // namespace shown_battle
