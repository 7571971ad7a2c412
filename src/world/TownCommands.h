#pragma once
// Handlers of the world commands that change towns and trading offices: building and
// demolishing on the town's lots, the wall, streets and church, the arsenal, founding and
// running offices, and the town-state changes the host posts for every machine alike. A check
// that fails refuses the command, which then changes nothing.
#include "common/CommandResult.h"
#include "common/GameCommand.h"

class CTown;

CommandResult CmdBuild(GameCommand& cmd);                 // 33 by building code, 34 by type
CommandResult CmdBuildWallStage(GameCommand& cmd);        // 35
CommandResult CmdPlaceBuildingOrders(GameCommand& cmd);   // 36
CommandResult CmdOrderTownWork(GameCommand& cmd);         // 37
CommandResult CmdDemolishBuilding(GameCommand& cmd);      // 38
CommandResult CmdFeedThePoor(GameCommand& cmd);           // 46
CommandResult CmdPayChurchStage(GameCommand& cmd);        // 47
CommandResult CmdDonateToChurch(GameCommand& cmd);        // 48
CommandResult CmdArsenal(GameCommand& cmd);               // 59 dismiss, 60 recruit
CommandResult CmdSetBusinessLevel(GameCommand& cmd);      // 77
CommandResult CmdFoundKontor(GameCommand& cmd);           // 80
CommandResult CmdKontorAdministrator(GameCommand& cmd);   // 81
CommandResult CmdBuildKontorExtension(GameCommand& cmd);  // 82
CommandResult CmdSetTavernGuests(GameCommand& cmd);       // 101
CommandResult CmdPlaceTraveller(GameCommand& cmd);        // 102
CommandResult CmdSetTownLoanOffer(GameCommand& cmd);      // 103
CommandResult CmdFreezeHarbour(GameCommand& cmd);         // 107

// The building code of command 33 that founds a trading office.
constexpr int kFoundOfficeCode = 44;
// The building type a building code of command 33 stands for (the highest type with that code),
// -1 for an unknown code.
int BuildingTypeOfCode(int code);

// The model operations of the wall, the streets and the church the handlers call, as one
// table: the handlers reach them through it, and tests put recorders in its place.
struct TownWorkOperations {
    void (*buildTower)(CTown& town, uint8_t payer, int row, int column);
    void (*orderWallStage)(CTown& town, int stage);
    void (*buildWallParts)(CTown& town, uint32_t payer, uint32_t gates);
    void (*paveStreets)(CTown& town, uint32_t trader);
    void (*feedThePoor)(uint32_t trader, uint8_t town, const uint16_t (&amounts)[5]);
    void (*payChurchStage)(uint32_t trader, uint8_t town, uint32_t amount);
    void (*donateToChurch)(uint32_t trader, uint8_t town, uint32_t amount);
};
TownWorkOperations& TownWork();
// Puts the model's own operations back.
void ResetTownWork();
