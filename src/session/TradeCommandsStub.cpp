/*
 * Empty handlers for the trade commands: each takes its command by reference, leaves it and the
 * game unchanged and returns nothing, so running one moves no goods, weapons or money.
 */
#include "session/TradeCommands.h"
void CmdSellFromShip(GameCommand&) {}
void CmdBuyIntoShip(GameCommand&) {}
void CmdShipKontorGoods(GameCommand&) {}
void CmdShipKontorWeapons(GameCommand&) {}
void CmdArmCrew(GameCommand&) {}
void CmdTransferHandWeapons(GameCommand&) {}
void CmdConvoyTrade(GameCommand&) {}
void CmdConvoyKontorGoods(GameCommand&) {}
void CmdTavernBuyGoods(GameCommand&) {}
void CmdBuyWeaponsTavern(GameCommand&) {}
void CmdDeliverOrder(GameCommand&) {}
void CmdSellFromKontor(GameCommand&) {}
void CmdBuyIntoKontor(GameCommand&) {}
void CmdSetKontorAutotrade(GameCommand&) {}
void CmdKontorWeaponsTown(GameCommand&) {}
void CmdSmithWeaponTrade(GameCommand&) {}
