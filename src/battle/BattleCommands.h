#pragma once
// The commands of the running sea battles: the local player's orders to the ships it
// commands (115, 116, 118, 120, 121), a player's decision (119) and the time step (117).
#include <cstdint>

#include "common/CommandResult.h"
#include "common/GameCommand.h"

CommandResult CmdBattleOrder(GameCommand& cmd);       // 115
CommandResult CmdBattleSetTarget(GameCommand& cmd);   // 116
CommandResult CmdStepSeaBattles(GameCommand& cmd);    // 117
CommandResult CmdBattleMoveTo(GameCommand& cmd);      // 118
CommandResult CmdBattleDecision(GameCommand& cmd);    // 119
CommandResult CmdBattleBoardOrder(GameCommand& cmd);  // 120
CommandResult CmdBattleSailLevel(GameCommand& cmd);   // 121

// The trader whose participants an order marks (all of them must fight for that trader's
// entries), or 0xFFFFFFFF when the order names no battle, no participant or several traders.
uint32_t BattleOrderTrader(const GameCommand& cmd);
