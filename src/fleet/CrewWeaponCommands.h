#pragma once
// Handlers of the world commands that move swords between a ship's cargo and crews.
#include "common/CommandResult.h"
#include "common/GameCommand.h"

CommandResult CmdArmCrew(GameCommand& cmd);              // 13
CommandResult CmdTransferHandWeapons(GameCommand& cmd);  // 18
