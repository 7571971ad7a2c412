#pragma once
// Handlers of a trader's dealings with the town's people: the guild, the council, the league
// meetings, the bath house, moving house, the tavern's contacts, travellers, weddings, suitors
// and feasts. Each checks everything first; a refused command changes nothing.
#include <cstdint>

#include "common/CommandResult.h"
#include "common/GameCommand.h"

CommandResult CmdJoinGuild(GameCommand& cmd);          // 53
CommandResult CmdVisitBathHouse(GameCommand& cmd);     // 55
CommandResult CmdMoveHomeTown(GameCommand& cmd);       // 57
CommandResult CmdLeagueVote(GameCommand& cmd);         // 58
CommandResult CmdBribeCouncillor(GameCommand& cmd);    // 61
CommandResult CmdBribeRefused(GameCommand& cmd);       // 62
CommandResult CmdStandForElection(GameCommand& cmd);   // 64
CommandResult CmdBuyInformation(GameCommand& cmd);     // 65
CommandResult CmdHirePirateCaptain(GameCommand& cmd);  // 67
CommandResult CmdHireBurglar(GameCommand& cmd);        // 68
CommandResult CmdTavernContact(GameCommand& cmd);      // 71
CommandResult CmdTakeTraveller(GameCommand& cmd);      // 72
CommandResult CmdScheduleWedding(GameCommand& cmd);    // 84
CommandResult CmdHoldCelebration(GameCommand& cmd);    // 86
CommandResult CmdSendSuitor(GameCommand& cmd);         // 96

// The tick two days on in the second half of the day: where the accusations of shady deals
// fall.
uint32_t AccusationTick(uint32_t now, uint32_t days = 2);
