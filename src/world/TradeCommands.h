#pragma once
// Handlers of the world commands that move goods and money between ships, convoys, trading
// offices and town markets. Each checks its indexes and amounts first and does nothing when
// one fails; none posts anything or reports anything.
#include "common/GameCommand.h"

void CmdSellFromShip(GameCommand& cmd);         // 1
void CmdBuyIntoShip(GameCommand& cmd);          // 2
void CmdShipKontorGoods(GameCommand& cmd);      // 8
void CmdShipKontorWeapons(GameCommand& cmd);    // 9
void CmdArmCrew(GameCommand& cmd);              // 13
void CmdTransferHandWeapons(GameCommand& cmd);  // 18
void CmdConvoyTrade(GameCommand& cmd);          // 26 sell, 27 buy
void CmdConvoyKontorGoods(GameCommand& cmd);    // 28
void CmdTavernBuyGoods(GameCommand& cmd);       // 66
void CmdBuyWeaponsTavern(GameCommand& cmd);     // 69
void CmdDeliverOrder(GameCommand& cmd);         // 70
void CmdSellFromKontor(GameCommand& cmd);       // 75
void CmdBuyIntoKontor(GameCommand& cmd);        // 76
void CmdSetKontorAutotrade(GameCommand& cmd);   // 78
void CmdKontorWeaponsTown(GameCommand& cmd);    // 79
void CmdSmithWeaponTrade(GameCommand& cmd);     // 85
