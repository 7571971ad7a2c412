#pragma once
// Handlers of the fight commands that act on the fleet and the towns: a pirate set beside a
// ship, a siege, the plunder of a town, the capture of a ship and the start of a sea battle.
// Each checks everything first; a refused command changes nothing.
#include <cstdint>

#include "common/CommandResult.h"
#include "common/GameCommand.h"

CommandResult CmdPirateAttack(GameCommand& cmd);    // 110
CommandResult CmdStartSiege(GameCommand& cmd);      // 112
CommandResult CmdPlunderTown(GameCommand& cmd);     // 113
CommandResult CmdCaptureShip(GameCommand& cmd);     // 114
CommandResult CmdStartSeaBattle(GameCommand& cmd);  // 122

// An office owner's share of a plunder of the sum, by the owner's company value: never below
// 0, at most 65,500, in steps of 100.
int32_t PlunderShare(int32_t companyValue, int64_t sum);
