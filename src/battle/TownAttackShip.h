#pragma once
// A battle ship of a battle at a town, on either side: the attackers may also take the
// town's four defence positions as targets, and both sides follow flight rules of their own.
#include "battle/BattleShip.h"

class CTownAttackBattle;

class CTownAttackShip : public CBattleShip {
public:
    CTownAttackShip(uint32_t shipIndex, CShipScene* scene, uint8_t slot, uint8_t entry);

    void Update(uint8_t windDirection) override;
    void ChooseTarget() override;
    void EngageTarget(uint8_t force) override;

    // The town battle holding the ship (null outside one).
    CTownAttackBattle* TownBattle() const;
};
