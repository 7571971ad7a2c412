#pragma once
// The lobby, player set-up and synchronisation commands (127..135, 141, 142, 147): the
// network set-up screen's slots and chat, the human players' traders and their names, and
// the round in which every machine reports a digest of its world.
#include <cstdint>
#include <string>

#include "common/CommandResult.h"
#include "common/GameCommand.h"

CommandResult CmdLobbyPlayer(GameCommand& cmd);
CommandResult CmdLobbyChat(GameCommand& cmd);
CommandResult CmdLobbySlots(GameCommand& cmd);
CommandResult CmdLobbyResetSlot(GameCommand& cmd);
CommandResult CmdCreatePlayerTrader(GameCommand& cmd);
CommandResult CmdTakeOverTrader(GameCommand& cmd);
CommandResult CmdRequestPlayerTraders(GameCommand& cmd);
CommandResult CmdSetTraderFirstName(GameCommand& cmd);
CommandResult CmdSetTraderSurname(GameCommand& cmd);
CommandResult CmdNameTrader(GameCommand& cmd);
CommandResult CmdSyncRound(GameCommand& cmd);
CommandResult CmdShowSyncFailure(GameCommand& cmd);

// The start capital of each option of 131.
constexpr int32_t kStartCapital[3] = {30000, 10000, 1000};
// At most this many ships for a new player; a larger count is cut to it.
constexpr uint32_t kMostStartShips = 3;
// A player's name holds at most 23 characters.
constexpr size_t kPersonNameMax = 23;

// Posts a name for the trader as pieces of command 134 or 135: p1 the trader with the piece's
// character offset (0, 12, ...) in the high half, 12 characters from p2. The piece that holds
// the end of the name is always posted, so a name of exactly 12 characters ends with an empty
// piece. Names are cut to 23 characters. False when a piece could not be queued.
bool PostNamePieces(uint32_t type, uint16_t trader, const std::string& name);

// The values of command 131 for a new player: the slot, the equipment (difficulty) byte, the
// home town, the capital option, the ship count, the sex and the drawn day and word.
GameCommand MakeCreatePlayerCommand(uint32_t slot, uint8_t equipment, uint8_t homeTown, uint8_t capital,
                                    uint8_t ships, bool male, uint16_t day, uint16_t word);
