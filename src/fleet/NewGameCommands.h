#pragma once
// Handlers of the world commands by which a new game sets the pirates' difficulty and the
// expedition destinations, makes the pirate bands and sends their convoys out.
#include "common/CommandResult.h"
#include "common/GameCommand.h"

CommandResult CmdSetDifficulty(GameCommand& cmd);        // 137
CommandResult CmdSetExpeditionTarget(GameCommand& cmd);  // 138
CommandResult CmdCreatePirateBand(GameCommand& cmd);     // 139
CommandResult CmdPirateBandSail(GameCommand& cmd);       // 140
