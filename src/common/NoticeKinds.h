#pragma once
// The kinds of notice with which the simulation interrupts the session for a trader (the event
// parchment's subject).
#include <cstdint>

enum NoticeKind : uint32_t {
    kNoticeRouteInterrupted = 0,     // the captain interrupts the automatic route
    kNoticeNormalTurn = 2,           // a hot-seat player's daily turn: no line
    kNoticeConvoyArrived = 3,        // a convoy reached a town, or halted at sea
    kNoticeExpeditionBack = 4,       // an expedition convoy is back on the chart
    kNoticeShipArrived = 5,          // a ship reached its destination
    kNoticeShipBuilt = 6,            // a new ship left the stocks
    kNoticeShipRepaired = 7,         // a ship or convoy left the shipyard repaired
    kNoticeShipUpgraded = 10,        // a ship left the shipyard upgraded
    kNoticeGameEnd = 12,             // the game's objective decided the game
    kNoticeRank = 16,                // a rise in social rank
    kNoticeDistraint = 21,           // goods or money seized for an overdue loan
    kNoticeShipSunk = 22,            // a ship sank at sea
    kNoticeFamine = 25,              // famine in a town
    kNoticeExpeditionLosses = 29,    // ships lost on an expedition
    kNoticeConvoyRouteStopped = 30,  // a convoy's automatic route stops: its leader may not sail
    kNoticeRouteShipWorn = 31,       // the route ends: the ship is in too bad a condition
    kNoticeRouteNoDestination = 32,  // the route ends: no stop has work for the ship
    kNoticeConvoyRouteNoWork = 33,   // a convoy's automatic route ends: no stop has work
    kNoticeKindCount = 34,
};
