#pragma once
// Handlers of the world commands that sail ships, man them, form convoys and name them.
#include <cstdint>

#include "common/CommandResult.h"
#include "common/GameCommand.h"

class CShip;

// --- sailing (SailCommands.cpp) ---
CommandResult CmdShipSailTo(GameCommand& cmd);        // 0
CommandResult CmdRemoveShip(GameCommand& cmd);        // 10
CommandResult CmdSetShipWaypoints(GameCommand& cmd);  // 11
CommandResult CmdSetAttackMode(GameCommand& cmd);     // 14
CommandResult CmdChaseShip(GameCommand& cmd);         // 15
CommandResult CmdHireHarbourGuard(GameCommand& cmd);  // 63
// A ship (or the convoy it belongs to) queued at its town's shipyard comes back into port.
void LeaveRepairQueue(CShip& s, uint16_t ship);

// --- automatic trade routes (RouteCommands.cpp) ---
CommandResult CmdStartTradeRoute(GameCommand& cmd);   // 87
CommandResult CmdSetRouteStopGood(GameCommand& cmd);  // 88
CommandResult CmdEditRouteStop(GameCommand& cmd);     // 89
CommandResult CmdMoveRouteStop(GameCommand& cmd);     // 90
CommandResult CmdAddRouteStop(GameCommand& cmd);      // 91
// The ship that acts for a ship: a convoy member's leader, else the ship; none when the ship
// or its convoy's leader is not live.
uint16_t RouteActingShip(uint32_t ship);

// --- crews, captains and names (CrewCommands.cpp) ---
CommandResult CmdHireSailors(GameCommand& cmd);      // 4
CommandResult CmdDismissSailors(GameCommand& cmd);   // 5
CommandResult CmdHireCaptain(GameCommand& cmd);      // 6
CommandResult CmdDismissCaptain(GameCommand& cmd);   // 7
CommandResult CmdSwapCaptains(GameCommand& cmd);     // 16
CommandResult CmdTransferSailors(GameCommand& cmd);  // 17
CommandResult CmdTrainCaptain(GameCommand& cmd);     // 19
CommandResult CmdCaptainLeaves(GameCommand& cmd);    // 20
CommandResult CmdSetShipName(GameCommand& cmd);      // 43
CommandResult CmdAppendShipName(GameCommand& cmd);   // 44

// --- convoys (ConvoyCommands.cpp) ---
CommandResult CmdCreateConvoy(GameCommand& cmd);        // 22
CommandResult CmdDissolveConvoy(GameCommand& cmd);      // 23
CommandResult CmdLeaveConvoy(GameCommand& cmd);         // 24
CommandResult CmdJoinConvoy(GameCommand& cmd);          // 25
CommandResult CmdConvoySailTo(GameCommand& cmd);        // 29
CommandResult CmdSendExpedition(GameCommand& cmd);      // 31
CommandResult CmdSetConvoyDeparture(GameCommand& cmd);  // 32

// --- the shipyard (ShipyardCommands.cpp) ---
CommandResult CmdRepairShip(GameCommand& cmd);       // 3
CommandResult CmdShipyardRepair(GameCommand& cmd);   // 12
CommandResult CmdRepairConvoy(GameCommand& cmd);     // 30
CommandResult CmdOrderShip(GameCommand& cmd);        // 42
CommandResult CmdCancelShipOrder(GameCommand& cmd);  // 45

// --- weather (Weather.cpp) ---
// A storm or iceberg at a chart point; a point off the chart is refused.
CommandResult CmdAddWeather(GameCommand& cmd);  // 100

// The waypoint list of a trader: 16-bit words, word 0 the capacity, word 1 the length used
// (4 when empty), words 2 and 3 the start point, then one (x, y) pair per waypoint. The
// capacity starts at 64 words and doubles; an append that would pass kWaypointListCap words
// frees the list instead, as a failed allocation does.
constexpr uint16_t kWaypointListStart = 64;
constexpr uint16_t kWaypointListCap = 1024;
// Waypoints in a list (0 for none).
int32_t WaypointCount(const uint16_t* list);

// A point a command names lies on the chart: 0..2400 across, 0..1800 down.
bool IsChartPoint(int32_t x, int32_t y);
