#pragma once
// Handlers of the world commands that move goods and money between ships, convoys, trading
// offices and town markets. Each checks its indexes and amounts first and, when one fails,
// changes nothing and returns the reason; none posts anything.
#include "common/CommandResult.h"
#include "common/GameCommand.h"

CommandResult CmdSellFromShip(GameCommand& cmd);        // 1
CommandResult CmdBuyIntoShip(GameCommand& cmd);         // 2
CommandResult CmdShipKontorGoods(GameCommand& cmd);     // 8
CommandResult CmdShipKontorWeapons(GameCommand& cmd);   // 9
CommandResult CmdConvoyTrade(GameCommand& cmd);         // 26 sell, 27 buy
CommandResult CmdConvoyKontorGoods(GameCommand& cmd);   // 28
CommandResult CmdTavernBuyGoods(GameCommand& cmd);      // 66
CommandResult CmdBuyWeaponsTavern(GameCommand& cmd);    // 69
CommandResult CmdDeliverOrder(GameCommand& cmd);        // 70
CommandResult CmdSellFromKontor(GameCommand& cmd);      // 75
CommandResult CmdBuyIntoKontor(GameCommand& cmd);       // 76
CommandResult CmdSetKontorAutotrade(GameCommand& cmd);  // 78
CommandResult CmdKontorWeaponsTown(GameCommand& cmd);   // 79
CommandResult CmdSmithWeaponTrade(GameCommand& cmd);    // 85
