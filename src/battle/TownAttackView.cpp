// The local player's side of a battle at a town: the town's attack map shown, and the order
// to attack a defence position given by clicking its tower.
#include "battle/BattleShip.h"
#include "battle/SeaBattleList.h"
#include "battle/TownAttackBattle.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/SessionLink.h"
#include "common/Views.h"

void CTownAttackBattle::ShowMap() { Views().townView->ShowTownAttackMap(m_town); }

void CTownAttackBattle::EnterView() {
    PostFromSimulation(GameCommand(CMD_BATTLE_DECISION, m_slot, LocalPlayer(), 0));
    g_SeaBattleList.m_shownBattle = static_cast<uint8_t>(m_slot);
    ShowAttackMap();
}

void CTownAttackBattle::OnViewClick(int32_t column, int32_t row) {
    if (Selection().empty())
        return;
    Views().townView->FindObjectBaseCell(column, row);
    uint8_t target = CBattleShip::kNoTarget;
    for (int j = 0; j < kBatteryCount; ++j) {
        if (column - m_mapOffsetColumn == m_batteryRow[j] && row - m_mapOffsetRow == m_batteryColumn[j]) {
            target = static_cast<uint8_t>(CBattleShip::kFirstDefenceTarget + j);
            break;
        }
    }
    // Every selected ship is addressed, whoever commands it and whether it boards or not.
    SlotMasks masks;
    for (const CBattleShip* ship : Selection())
        masks.Mark(ship->m_slot);
    PostMaskedOrder(CMD_BATTLE_SET, target, masks);
}
