#pragma once
// Handlers of the world commands that create, answer and settle timed affairs: loans and
// shares, auction bids, delivery orders, offers between players, the letters, the mission
// registers, and the timed events the host orders for every machine alike. Each schedules or
// changes an event record; a check that fails refuses the command, which then changes nothing.
#include <cstdint>

#include "common/CommandResult.h"
#include "common/GameCommand.h"

CommandResult CmdGrantLoan(GameCommand& cmd);           // 39
CommandResult CmdRepayLoan(GameCommand& cmd);           // 40
CommandResult CmdBuyShares(GameCommand& cmd);           // 41
CommandResult CmdBidAtAuction(GameCommand& cmd);        // 49
CommandResult CmdSetAuctionInterest(GameCommand& cmd);  // 50
CommandResult CmdAuctionFollowUp(GameCommand& cmd);     // 51
CommandResult CmdStartShipAuction(GameCommand& cmd);    // 52
CommandResult CmdScheduleAuction(GameCommand& cmd);     // 54
CommandResult CmdAcceptDelivery(GameCommand& cmd);      // 56
CommandResult CmdAssignMissionShip(GameCommand& cmd);   // 73
CommandResult CmdRenewMissionLetter(GameCommand& cmd);  // 74
CommandResult CmdMakePlayerOffer(GameCommand& cmd);     // 83
CommandResult CmdLetter(GameCommand& cmd);              // 92 read, 93 delete, 94 settings, 95 expire
CommandResult CmdSetMissionValue(GameCommand& cmd);     // 98
CommandResult CmdAnswerPlayerOffer(GameCommand& cmd);   // 99
CommandResult CmdStartPlague(GameCommand& cmd);         // 104
CommandResult CmdStartFire(GameCommand& cmd);           // 105
CommandResult CmdScheduleTownLogic(GameCommand& cmd);   // 106
CommandResult CmdUpdateAccusation(GameCommand& cmd);    // 108
CommandResult CmdScheduleAccusation(GameCommand& cmd);  // 109
CommandResult CmdSchedulePepper(GameCommand& cmd);      // 111
CommandResult CmdSetEndCondition(GameCommand& cmd);     // 136

// The acting trader of a mission answer (98): the owner of letter p4 when that letter is a
// mission question whose detail block names record p1 and register p2; otherwise none
// (0xFFFFFFFF), so a client can set only the register its own question asks for.
uint32_t MissionAnswerOwner(const GameCommand& cmd);
