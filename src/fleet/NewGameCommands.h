#pragma once
// Handlers of the world commands by which a new game sets the pirates' difficulty and the
// expedition destinations.
#include "common/CommandResult.h"
#include "common/GameCommand.h"

CommandResult CmdSetDifficulty(GameCommand& cmd);        // 137
CommandResult CmdSetExpeditionTarget(GameCommand& cmd);  // 138
