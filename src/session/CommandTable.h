#pragma once
// The one place where world commands (types 0..148) are carried out.
#include <functional>

#include "common/CommandResult.h"
#include "common/GameCommand.h"

// Runs one world command and returns what became of it: done, refused with the reason (a
// type above 148 is refused as a bad parameter) or not built (the type's handler is still to
// be written). Some handlers rewrite the command in place before handing it on to a related
// handler.
CommandResult ExecuteCommand(GameCommand& cmd);

// Test hook: when set, sees every world command ExecuteCommand is given (types 0..148).
void SetCommandObserver(std::function<void(const GameCommand&)> observer);
