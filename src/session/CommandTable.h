#pragma once
// The one place where world commands (types 0..148) are carried out.
#include <functional>

#include "common/GameCommand.h"

// Runs one world command. Types above 148 and types without a handler do nothing. Some
// handlers rewrite the command in place before handing it on to a related handler.
void ExecuteCommand(GameCommand& cmd);

// Test hook: when set, sees every world command ExecuteCommand is given (types 0..148).
void SetCommandObserver(std::function<void(const GameCommand&)> observer);
