#include "battle/TownAttackShip.h"

#include "battle/TownAttackBattle.h"

// The defence positions, the town's flight rules and the targets they add are kept in the
// shared conduct and combat code, chosen by the town-attack mark set here.
CTownAttackShip::CTownAttackShip(uint32_t shipIndex, CShipScene* scene, uint8_t slot, uint8_t entry)
    : CBattleShip(shipIndex, scene, slot, entry) {
    m_townAttack = true;
}

void CTownAttackShip::Update(uint8_t windDirection) { CBattleShip::Update(windDirection); }
void CTownAttackShip::ChooseTarget() { CBattleShip::ChooseTarget(); }
void CTownAttackShip::EngageTarget(uint8_t force) { CBattleShip::EngageTarget(force); }

CTownAttackBattle* CTownAttackShip::TownBattle() const {
    CSeaBattle* b = Battle();
    return b && b->IsTownAttack() ? static_cast<CTownAttackBattle*>(b) : nullptr;
}
